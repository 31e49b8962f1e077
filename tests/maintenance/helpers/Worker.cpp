// The maintenance operations in a process of their own, for the tests that
// kill it part way: at the named checkpoint it says "stopped" and waits to be
// killed.
//
//   maintenance_worker compact <folder> <stage>
//   maintenance_worker update  <folder> <stage>
//   maintenance_worker restore <folder> <stage> <zip>
//   maintenance_worker backup  <folder> <stage> <zip>
//   maintenance_worker commit  <folder> <stage>
//   maintenance_worker window-backup  <folder> - <zip>
//   maintenance_worker window-restore <folder> - <zip>
//
// The "window-" operations run the backup window's "Crea" or "Ripristina"
// as a user would, answering Yes to every question, and print each message
// shown, one line each ("box: " and the text, its line breaks as "|").
//
// "commit" saves one change over locdata.mdb and data.mdb together, as a
// workstation's save does; its one stage, "master-journal-synced", is where
// SQLite has written and synced the master journal of that commit and has
// not yet committed.
#include "ArchiveCompaction.h"
#include "ArchiveFiles.h"
#include "ArchiveUpdate.h"
#include "BackupArchive.h"
#include "BackupController.h"
#include "Database.h"
#include "Maintenance.h"
#include "MaintenanceView.h"
#include "ProgramSettings.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

using namespace amb::maint;

namespace {

// A file system layer over SQLite's own that passes everything through and
// reports the master journal's sync, once it is done, as a checkpoint.
sqlite3_vfs *realVfs = nullptr;

struct WatchedFile
{
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<WatchedFile *>(file)->real;
}

int watchedClose(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    sqlite3_free(real);
    return rc;
}
int watchedRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int watchedWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); }
int watchedTruncate(sqlite3_file *f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int watchedSync(sqlite3_file *f, int flags)
{
    const int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    checkpoint("master-journal-synced");
    return rc;
}
int watchedFileSize(sqlite3_file *f, sqlite3_int64 *s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int watchedLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int watchedUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int watchedCheckReserved(sqlite3_file *f, int *r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int watchedControl(sqlite3_file *f, int op, void *a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int watchedSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int watchedCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

const sqlite3_io_methods watchedMethods = {
    1, watchedClose, watchedRead, watchedWrite, watchedTruncate, watchedSync, watchedFileSize, watchedLock,
    watchedUnlock, watchedCheckReserved, watchedControl, watchedSectorSize, watchedCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int watchedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    if ((flags & SQLITE_OPEN_SUPER_JOURNAL) == 0)
        return realVfs->xOpen(realVfs, name, file, flags, outFlags);
    auto *watched = reinterpret_cast<WatchedFile *>(file);
    watched->base.pMethods = nullptr;
    watched->real = static_cast<sqlite3_file *>(sqlite3_malloc(realVfs->szOsFile));
    if (!watched->real)
        return SQLITE_NOMEM;
    std::memset(watched->real, 0, size_t(realVfs->szOsFile));
    const int rc = realVfs->xOpen(realVfs, name, watched->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(watched->real);
        return rc;
    }
    watched->base.pMethods = &watchedMethods;
    return SQLITE_OK;
}

// Becomes the process's default file system layer.
void watchMasterJournals()
{
    static sqlite3_vfs watching;
    realVfs = sqlite3_vfs_find(nullptr);
    watching = *realVfs;
    watching.zName = "watching-master-journals";
    watching.szOsFile = std::max(realVfs->szOsFile, int(sizeof(WatchedFile)));
    watching.xOpen = watchedOpen;
    sqlite3_vfs_register(&watching, 1);
}

// One change over the workstation's copy and the archive in one transaction.
void commitOverTwoArchives(const QDir &folder, const QString &password)
{
    watchMasterJournals();
    QSqlDatabase database = amb::Session::open(QStringLiteral("commit"), folder.filePath(QStringLiteral("locdata.mdb")),
                                               {{amb::db::Data, folder.filePath(QStringLiteral("data.mdb"))}}, password);
    amb::Transaction transaction(database);
    amb::Sql::exec(database, QStringLiteral("CREATE TABLE main.Interrotta (Riga INTEGER)"));
    amb::Sql::exec(database, QStringLiteral("CREATE TABLE data.Interrotta (Riga INTEGER)"));
    transaction.commit();
}

// The backup window's boxes, without a window.
class ConsoleBackupView : public BackupView
{
public:
    explicit ConsoleBackupView(const QString &zipPath)
        : m_directory(QFileInfo(zipPath).absolutePath())
        , m_fileName(QFileInfo(zipPath).fileName())
    {
    }
    QString directoryText() const override { return m_directory; }
    void setDirectoryText(const QString &text) override { m_directory = text; }
    QString fileNameText() const override { return m_fileName; }
    void setFileNameText(const QString &text) override { m_fileName = text; }
    void setBusy(bool) override {}
    void setProgress(qint64, qint64) override {}
    void refreshFiles() override {}

private:
    QString m_directory;
    QString m_fileName;
};

void runBackupWindow(const QString &folder, const QString &zipPath, bool restore)
{
    ScriptedDialogs *dialogs = ScriptedDialogs::install();
    for (int i = 0; i < 4; ++i)
        dialogs->answer(amb::ui::Button::Yes);
    SilentView view;
    Maintenance maintenance(folder, &view);
    ConsoleBackupView window(zipPath);
    BackupController controller(maintenance, &window);
    if (restore)
        controller.restore();
    else
        controller.create();
    for (const ScriptedDialogs::Box &box : dialogs->boxes()) {
        if (box.buttons.testFlag(amb::ui::Button::Yes))
            continue; // a question, answered
        QString text = box.text;
        std::printf("box: %s\n", text.replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: maintenance_worker <operation> <folder> <stage> [zip]\n");
        return 2;
    }
    const QString operation = args[1];
    const QDir folder(args[2]);
    const QString stage = args[3];
    const QString password = amb::ProgramSettings(folder.path()).databasePassword().value_or(QString());
    setCheckpointHook([stage](const QString &reached) {
        if (reached != stage)
            return;
        std::printf("stopped\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    });
    try {
        if (operation == QLatin1String("compact")) {
            for (const ArchiveName &archive : archiveNames())
                ArchiveCompaction::compactInWorkFolder(folder.filePath(archive.file), archive.compactionCopy, password);
        } else if (operation == QLatin1String("update")) {
            SilentView view;
            ArchiveUpdate(folder.filePath(QStringLiteral("data.mdb")), folder.filePath(QStringLiteral("data2.mdb")),
                          password, &view)
                .run();
        } else if (operation.startsWith(QLatin1String("window-")) && args.size() == 5) {
            runBackupWindow(folder.path(), args[4], operation == QLatin1String("window-restore"));
        } else if (operation == QLatin1String("commit")) {
            commitOverTwoArchives(folder, password);
        } else if (operation == QLatin1String("backup") && args.size() == 5) {
            BackupArchive::create(folder.path(), args[4]);
        } else if (operation == QLatin1String("restore") && args.size() == 5) {
            BackupArchive::restore(folder.path(), args[4], password, [] { return true; });
        } else {
            std::fprintf(stderr, "unknown operation\n");
            return 2;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}
