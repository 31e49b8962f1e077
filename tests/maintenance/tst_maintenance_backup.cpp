// Backup of the three archives into a zip archive and their restore, with
// the name rules of the backup window and zips that must change nothing.
#include "ArchiveCompaction.h"
#include "ArchiveLock.h"
#include "ArchiveUpdate.h"
#include "BackupArchive.h"
#include "BackupController.h"
#include "FullDisk.h"
#include "Maintenance.h"
#include "MaintenanceFixture.h"
#include "InterruptedWork.h"
#include "LogCapture.h"
#include "ScriptedDialogs.h"
#include "ZipArchive.h"

#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

using namespace amb;
using namespace amb::maint;

namespace {
// The questions before a backup, naming the file it writes.
QString createQuestion(const QString &zipPath)
{
    // The question is the fixed text, a line break, then the full path of the file the backup
    // writes. Tests compare the dialogs' texts with it exactly, so the path must be the name
    // actually written, extension included: "Copia" typed into a folder gives ".../Copia.ZIP".
    return QStringLiteral("Si desidera creare il file di Backup?\n") + zipPath;
}
// Asked instead of createQuestion when the file to be written already exists. The name rules' data
// show it chosen only for an exact match: "backup.zip" typed beside "Backup.zip" gets
// createQuestion, and "Backup.zip" is left as it was.
QString overwriteQuestion(const QString &zipPath)
{
    return QStringLiteral("Il File di Backup verrà sovrascritto. Continuare comunque?\n") + zipPath;
}
// The one question before a restore. It names no path, so the same text is expected every time:
// two restore() calls give it twice.
const QString kRestore = QStringLiteral("Non sarà possibile Annullare tale Operazione. Continuare comunque?");
// The order matters as well as the names: the entries of a fresh backup are compared with this
// list in this order, and archiveDigests keys its map by these names.
const QStringList kArchives = {QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb"), QStringLiteral("user.mdb")};

// Records what BackupController does to the window so the tests can check it after create() or
// restore(). The controller both reads and rewrites the directory and file name, so after a call
// they hold what it settled on, such as a trailing slash or an added ".ZIP".
class FakeBackupView : public BackupView
{
public:
    QString directory;
    // The default name, so a test that leaves fileName alone backs up into, or restores from,
    // "Backup.zip" in the chosen directory. The "empty name" case clears it.
    QString fileName = QStringLiteral("Backup.zip");
    // Every setBusy call in order: {true, false} means one busy spell that was ended. Empty means
    // the controller never went busy.
    QList<bool> busy;
    // The last total above zero seen by setProgress. It stays 0 when no progress with a total was
    // reported, as when a restore is refused before anything is unpacked.
    qint64 lastTotal = 0;
    // How many times refreshFiles was called. One successful backup calls it once.
    int refreshed = 0;

    QString directoryText() const override { return directory; }
    void setDirectoryText(const QString &text) override { directory = text; }
    QString fileNameText() const override { return fileName; }
    void setFileNameText(const QString &text) override { fileName = text; }
    void setBusy(bool value) override { busy << value; }
    void setProgress(qint64, qint64 total) override
    {
        // Calls with a total of zero or less are ignored, so lastTotal keeps the last real total.
        if (total > 0)
            lastTotal = total;
    }
    void refreshFiles() override { ++refreshed; }
};

// While set, the folder whose archives (files "*.mdb", in it or below it)
// refuse every write with the system's error `refusedError` (its own name,
// without the last slash): the program's writes come here before the system's.
QByteArray refusingFolder;
// The errno the write override reports for a refused archive, such as ENOSPC or EDQUOT. It is read
// only while refusingFolder is set.
int refusedError = 0;

// True only when the descriptor's file is open inside refusingFolder, as testfiles::isOpenIn
// reports, and its path ends in ".mdb". Writes to the zip, the work folder's marker or anything
// else still go through.
bool isRefusingArchive(int fd)
{
    return testfiles::isOpenIn(fd, refusingFolder) && testfiles::openPath(fd).endsWith(".mdb");
}

} // namespace

// Defined with C linkage in the test executable, so the program's write() calls linked into it
// land here. Refused archive writes fail with refusedError. All others go straight to the kernel
// through syscall(SYS_write): calling write() here would call this function again.
extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    if (isRefusingArchive(fd)) {
        errno = refusedError;
        return -1;
    }
    return ssize_t(::syscall(SYS_write, fd, data, size));
}

namespace {

// Digests of the three archives only, keyed by name. folder.digests() covers every file, lock
// files included, and is used where those must match too.
QMap<QString, QByteArray> archiveDigests(const MaintenanceFolder &folder)
{
    QMap<QString, QByteArray> digests;
    for (const QString &archive : kArchives)
        digests.insert(archive, folder.digest(archive));
    return digests;
}

// QVERIFY returns from this helper only: on failure the test is marked failed, but the caller goes
// on past the call.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A missing or unreadable file gives an empty array, so a comparison with expected content fails
// instead of throwing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat statusOf(const QString &path)
{
    // The stat result is not checked. On failure the zero-initialised struct comes back, so its
    // owner, group and mode all read 0 and the comparisons with the expected values fail.
    struct stat info{};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A user of the test's own, in the groups given, whose umask gives nothing away.
struct Member
{
    // A numeric uid. No account of that name need exist: the child process takes it by setuid.
    uid_t user;
    QList<gid_t> groups; // the first is the user's own group
};

// Two members of a group the tests' users share, each in a group of its own too.
constexpr gid_t kGroup = 61000;
// A fixed uid whose own group has the same number, plus kGroup. Both members share only kGroup, so
// a file of one is open to the other only through the group bits.
const Member kFirstMember{61001, {61001, kGroup}};
const Member kSecondMember{61002, {61002, kGroup}};

// Makes `folder` one the members of kGroup share: the group's and set-group-ID.
void shareWithTheGroup(const QString &folder)
{
    // Owner root, group kGroup. Mode 02770 gives read, write and search to owner and group and
    // nothing to others. The set-group-ID bit makes files and folders created inside take kGroup
    // as their group.
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, kGroup) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02770) == 0);
}

// Gives the folder and everything in it to `member`.
void giveTo(const QString &folder, const Member &member)
{
    // Only the folder itself and its plain files (hidden ones too) change owner. Subfolders are
    // not walked, so this is meant for the flat program folders the fixture makes.
    QVERIFY(::chown(QFile::encodeName(folder).constData(), member.user, member.groups.first()) == 0);
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QVERIFY(::chown(QFile::encodeName(QDir(folder).filePath(name)).constData(), member.user, member.groups.first()) == 0);
}

// The backup window's "Crea" or "Ripristina" on `zipPath` run by `member`
// on its program folder: the messages it showed.
QByteArray backupWindowAs(const Member &member, const QString &operation, const QString &folder, const QString &zipPath)
{
    // Runs the worker in a process of the member's own, so every file the program makes is made as
    // that user.
    QProcess worker;
    // Runs in the child after fork and before exec. The order matters: groups and gid first, uid
    // last, since after setuid the process may no longer change its groups. Any failure exits with
    // 90, which the non-zero exit check below turns into a "failed:" result.
    worker.setChildProcessModifier([member] {
        std::vector<gid_t> groups(member.groups.cbegin(), member.groups.cend());
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0
            || ::setuid(member.user) != 0)
            ::_exit(90);
        ::umask(077);
    });
    // The stage argument is "-", so the worker stops only at a checkpoint of that name. The last
    // argument is the zip the window names.
    worker.start(QStringLiteral(AMB_TEST_WORKER), {operation, folder, QStringLiteral("-"), zipPath});
    // At most 60 seconds. A worker that hangs is killed and reaped, and its crash exit status then
    // gives a "failed:" result.
    if (!worker.waitForFinished(60000)) {
        worker.kill();
        worker.waitForFinished();
    }
    const QByteArray said = worker.readAllStandardOutput();
    // Success needs a normal exit, code 0 and output ending in "done\n". Anything else returns the
    // output and error text behind "failed:", so the QCOMPARE shows what happened.
    if (worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0 || !said.endsWith("done\n"))
        return "failed: " + said + worker.readAllStandardError();
    // Drops the trailing "done\n" (five bytes), leaving only the "box: " lines. "box: A|B\ndone\n"
    // gives "box: A|B\n", and an empty result means no message beyond the questions answered.
    return said.chopped(5);
}
} // namespace

// Each test builds its own Maintenance, window and controller. init() gives each one fresh
// scripted dialogs and no checkpoint hook.
class TestBackup : public QObject
{
    Q_OBJECT

private:
    // The scripted dialogs for the current test, reinstalled by init(). A test queues one answer
    // per question it expects before calling create() or restore().
    ScriptedDialogs *m_dialogs = nullptr;
    // One temporary folder for all the tests' zips. init() empties it of files but leaves folders,
    // so a test that makes one must remove it itself.
    QTemporaryDir m_target;

    // Backs the folder up into `zipPath` through the window's logic.
    void backUp(MaintenanceFolder &folder, const QString &zipPath)
    {
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        // The path is split into the directory and file name boxes as a user would fill them.
        window.directory = QFileInfo(zipPath).absolutePath();
        window.fileName = QFileInfo(zipPath).fileName();
        BackupController controller(maintenance, &window);
        // One Yes, for the create question or the overwrite question, whichever the controller
        // asks.
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
    }

    // A caller passes its own window to inspect it afterwards, for instance lastTotal. Otherwise a
    // local one is used and dropped.
    void restoreFrom(MaintenanceFolder &folder, const QString &zipPath, FakeBackupView *window = nullptr)
    {
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView own;
        FakeBackupView *shown = window ? window : &own;
        shown->directory = QFileInfo(zipPath).absolutePath();
        shown->fileName = QFileInfo(zipPath).fileName();
        BackupController controller(maintenance, shown);
        // One Yes, for kRestore.
        m_dialogs->answer(ui::Button::Yes);
        controller.restore();
    }

    QStringList hiddenLeftovers(const QString &folder) const
    {
        // Files and folders whose names start with a dot, hidden ones included, without "." and
        // "..". Work folders such as ".backup-…" and ".ripristino-…" show here, so an empty list
        // means none was left behind.
        return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        // Fresh dialogs per test, so earlier answers and boxes do not carry over.
        m_dialogs = ScriptedDialogs::install();
        // Clears a hook left by a test that failed before it could clear its own.
        setCheckpointHook(nullptr);
        QVERIFY(m_target.isValid());
        // Removes files only. Folders in m_target survive, which is why the test that has one made
        // removes it itself.
        for (const QString &name : QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_target.filePath(name));
    }

    void aBackupRestoresTheArchivesByteForByte()
    {
        MaintenanceFolder folder;
        const auto saved = archiveDigests(folder);
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        // A name without extension: the controller writes "Copia.ZIP" and puts that name back in
        // the window.
        window.fileName = QStringLiteral("Copia");
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();

        // Exactly one question, naming the full path with the added extension.
        QCOMPARE(m_dialogs->texts(), QStringList({createQuestion(m_target.filePath(QStringLiteral("Copia.ZIP")))}));
        QCOMPARE(m_dialogs->boxes().at(0).title, Maintenance::programTitle());
        // The controller gives the directory a trailing slash when it writes it back.
        QCOMPARE(window.directory, m_target.path() + QLatin1Char('/'));
        QCOMPARE(window.fileName, QStringLiteral("Copia.ZIP"));
        // One busy spell, begun and ended.
        QCOMPARE(window.busy, QList<bool>({true, false}));
        QVERIFY(window.lastTotal > 0);
        QCOMPARE(window.refreshed, 1);
        // Only the zip is left in the target: the backup's work folder is gone.
        QCOMPARE(QDir(m_target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Copia.ZIP"}));
        {
            zip::ZipReader reader(m_target.filePath(QStringLiteral("Copia.ZIP")));
            QStringList names;
            for (const auto &entry : reader.entries())
                names << entry.name;
            // Exactly the three archives, in kArchives order.
            QCOMPARE(names, kArchives);
        }

        // The archives change, then the backup puts them back.
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Clienti")});
        folder.exec(QStringLiteral("user.mdb"), {QStringLiteral("UPDATE Azienda SET Denominazione = 'Altra'")});
        // The changes must show in the digests, or the restore below would prove nothing.
        QVERIFY(archiveDigests(folder) != saved);
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        // The same controller and window, which still name "Copia.ZIP", restore from the backup
        // just made.
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QCOMPARE(m_dialogs->boxes().at(0).title, Maintenance::programTitle());
        QCOMPARE(archiveDigests(folder), saved);
        // Only the settings file and the archives remain: no work folder, journal or lock file.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    void theNameRulesOfTheBackup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("overwrites");
        QTest::addColumn<QString>("written");
        // An extension typed in lower case is kept as typed, not turned into ".ZIP".
        QTest::newRow("lower-case extension kept") << "copia.zip" << "" << false << "copia.zip";
        QTest::newRow("existing archive") << "Backup.zip" << "Backup.zip" << true << "Backup.zip";
        // The question is of the file written, whose name has the extension.
        QTest::newRow("typed without extension beside NAME.ZIP") << "Sett" << "Sett.ZIP" << true << "Sett.ZIP";
        // On a case-sensitive file system "backup.zip" is a file of its own, so the create
        // question is asked and "Backup.zip" is left as it was.
        QTest::newRow("other letter case than the existing") << "backup.zip" << "Backup.zip" << false << "backup.zip";
    }

    void theNameRulesOfTheBackup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(bool, overwrites);
        QFETCH(QString, written);
        MaintenanceFolder folder;
        if (!existing.isEmpty())
            writeFile(m_target.filePath(existing), "previous backup");
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        // A trailing slash is typed here. The expected question uses m_target.filePath, with one
        // slash, so the controller must not double it.
        window.directory = m_target.path() + QLatin1Char('/');
        window.fileName = typed;
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
        const QString zipPath = m_target.filePath(written);
        // The overwrite question is expected only in the rows where the written name is an
        // existing file's.
        QCOMPARE(m_dialogs->texts(), QStringList({overwrites ? overwriteQuestion(zipPath) : createQuestion(zipPath)}));
        QCOMPARE(window.fileName, written);
        zip::ZipReader reader(m_target.filePath(written));
        // Whether new or over an old file, the zip holds the three archives.
        QCOMPARE(reader.entries().size(), 3);
        // Only where the existing file is another name than the one written: it must be untouched.
        if (!existing.isEmpty() && existing != written)
            QCOMPARE(readFile(m_target.filePath(existing)), QByteArray("previous backup"));
    }

    void theBackupStopsWhereTheWindowSays_data()
    {
        // setup picks what goes wrong: 0 nothing, 1 empty name, 2 an archive lock held, 3 a
        // missing folder, 4 a missing folder too long to make, 5 a relative folder, 6 a zero-width
        // space in the folder, 7 a file where the folder should be.
        QTest::addColumn<int>("setup");
        // The answers queued, in the order the questions come, and the exact texts of every box
        // expected. %1 and %2 are filled in later.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");
        // Asked when the typed directory does not exist. %1 becomes the target path.
        const QString missing = QStringLiteral("La Directory '%1/nuova/' Non Esiste.\nSi desidera Crearla?");
        const QString create = createQuestion(QStringLiteral("%1/Backup.zip"));
        // Only the create question: after No nothing is written and nothing more is said.
        QTest::newRow("No to the question") << 0 << QStringList{"No"} << QStringList{create};
        // An empty name is refused before any question.
        QTest::newRow("empty name") << 1 << QStringList{}
                                    << QStringList{"Manca il Nome dell'Archivio: scriverlo, poi premere di nuovo Crea."};
        QTest::newRow("archives in use")
            << 2 << QStringList{"Yes"}
            << QStringList{create, "I File di archiviazione non sono attualmente disponibili\n"
                                   "Riavviare il Programma prima di eseguire il Backup"};
        // What the user typed is taken, or refused with the reason.
        QTest::newRow("a folder typed that is not a whole path")
            << 5 << QStringList{}
            << QStringList{"La Directory dell'Archivio «copie» non è un percorso completo: deve iniziare con «/».\n"
                           "Il file di Backup non è stato creato."};
        QTest::newRow("a folder typed with a character that does not show")
            << 6 << QStringList{}
            << QStringList{"La Directory dell'Archivio «%1/copie<U+200B>» contiene uno spazio a larghezza zero "
                           "(U+200B), un carattere che non si vede: sarebbe un'altra cartella da quella che si legge.\n"
                           "Il file di Backup non è stato creato."};
        QTest::newRow("a file typed for the folder")
            << 7 << QStringList{}
            << QStringList{"La Directory dell'Archivio «%1/copie» non si può usare: %1/copie non è una cartella.\n"
                           "Il file di Backup non è stato creato."};
        // After No to making the folder, nothing is made and nothing more is said.
        QTest::newRow("missing folder, not created") << 3 << QStringList{"No"} << QStringList{missing};
        // The outer folder is made, the inner one cannot be: neither is left.
        QTest::newRow("missing folder that cannot be made")
            << 4 << QStringList{"Yes"}
            << QStringList{QStringLiteral("La Directory '%1/nuova/%2/' Non Esiste.\nSi desidera Crearla?"),
                           "Non è stato possibile creare la Directory. Verificare che l'Unità sia disponibile.\n\n"
                           "%1/nuova: impossibile crearvi una cartella (errore del sistema: "
                               + QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)) + ")."};
    }

    void theBackupStopsWhereTheWindowSays()
    {
        QFETCH(int, setup);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        // The lock of setup 2 stays held until the test ends.
        std::unique_ptr<ArchiveLock> held;
        if (setup == 1)
            window.fileName.clear();
        if (setup == 2)
            held = std::make_unique<ArchiveLock>(folder.path(QStringLiteral("data.mdb")));
        if (setup == 3)
            window.directory = m_target.filePath(QStringLiteral("nuova"));
        // 300 characters, more than one name may hold, so making this folder fails with
        // ENAMETOOLONG.
        const QString tooLong(300, QLatin1Char('x'));
        if (setup == 4)
            window.directory = m_target.filePath(QStringLiteral("nuova/") + tooLong);
        if (setup == 5)
            window.directory = QStringLiteral("copie");
        if (setup == 6)
            window.directory = m_target.filePath(QStringLiteral("copie\u200b"));
        // Setup 7 is the one case that leaves something in the target: the file "copie" written
        // here.
        const bool file = setup == 7;
        if (file) {
            window.directory = m_target.filePath(QStringLiteral("copie"));
            writeFile(window.directory, "not a folder");
        }
        BackupController controller(maintenance, &window);
        for (const QString &answer : answers)
            m_dialogs->answer(answer == QLatin1String("Yes") ? ui::Button::Yes : ui::Button::No);
        controller.create();
        // Texts with %2 are filled first, since they also hold %1 and arg(a, b) fills both. Texts
        // with only %1 get the target path.
        for (QString &text : texts) {
            if (text.contains(QLatin1String("%2")))
                text = text.arg(m_target.path(), tooLong);
            else if (text.contains(QLatin1String("%1")))
                text = text.arg(m_target.path());
        }
        QCOMPARE(m_dialogs->texts(), texts);
        // The program's boxes share its title, the window's refusals its caption.
        for (const auto &box : m_dialogs->boxes()) {
            // Warning boxes are the window's refusals and carry BackupController::caption(). Every
            // other box carries the program title.
            QCOMPARE(box.title, box.icon == ui::Icon::Warning ? BackupController::caption()
                                                               : Maintenance::programTitle());
        }
        // Nothing is left in the target except the file of setup 7: no zip, no made folder, no
        // work folder.
        QCOMPARE(QDir(m_target.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 file ? QStringList{QStringLiteral("copie")} : QStringList());
    }

    void aMissingFolderIsCreatedOnRequest()
    {
        MaintenanceFolder folder;
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.filePath(QStringLiteral("nuova/sotto"));
        BackupController controller(maintenance, &window);
        // The first Yes makes the missing folders, the second answers the create question.
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();
        // Two boxes, both questions: no error follows.
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QVERIFY(QFileInfo(m_target.filePath(QStringLiteral("nuova/sotto/Backup.zip"))).isFile());
        // Removed here since init() clears only files from the target.
        QDir(m_target.filePath(QStringLiteral("nuova"))).removeRecursively();
    }

    void aFailedBackupKeepsThePreviousOne_data()
    {
        QTest::addColumn<bool>("archiveMissing");
        QTest::newRow("an archive cannot be read") << true;
        QTest::newRow("the written archive fails its check") << false;
    }

    // In both rows an old "Backup.zip" stands where the new one goes, and a failure must leave it
    // as it was.
    void aFailedBackupKeepsThePreviousOne()
    {
        QFETCH(bool, archiveMissing);
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        writeFile(zipPath, "previous backup");
        if (archiveMissing) {
            // With user.mdb gone, the backup cannot read every archive.
            QVERIFY(QFile::remove(folder.path(QStringLiteral("user.mdb"))));
        } else {
            // Damage the archive after it is written, before it is checked.
            setCheckpointHook([this](const QString &stage) {
                if (stage != QLatin1String("backup-written"))
                    return;
                // The archive is written in the backup's work folder.
                for (const QString &name : hiddenLeftovers(m_target.path())) {
                    QFile file(QDir(m_target.filePath(name)).filePath(QStringLiteral("Backup.zip")));
                    QVERIFY(file.open(QIODevice::ReadWrite));
                    QVERIFY(file.resize(file.size() / 2));
                }
            });
        }
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        BackupController controller(maintenance, &window);
        m_dialogs->answer(ui::Button::Yes);
        controller.create();

        // The overwrite question, then the failure.
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QCOMPARE(m_dialogs->boxes().at(0).text, overwriteQuestion(zipPath));
        if (archiveMissing) {
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Il File %1\n non è attualmente disponibile\n"
                                                            "Riavviare il Programma prima di eseguire il Backup")
                                                 .arg(folder.path(QStringLiteral("user.mdb"))));
        } else {
            QVERIFY2(m_dialogs->last().text.startsWith(QStringLiteral("Impossibile creare il file di Backup.\n")),
                     qPrintable(m_dialogs->last().text));
            QVERIFY(m_dialogs->last().text.endsWith(QStringLiteral("\nIl file di Backup precedente non è stato modificato.")));
            QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        }
        // The old backup's content is intact, byte for byte.
        QCOMPARE(readFile(zipPath), QByteArray("previous backup"));
        // The failed backup leaves no work folder in the target.
        QCOMPARE(hiddenLeftovers(m_target.path()), QStringList());
        // Either the window never went busy or the last call ended the busy spell.
        QCOMPARE(window.busy.isEmpty() || window.busy.last() == false, true);
    }

    // A backup goes to a folder of the user's (a memory stick, a shared
    // folder): of the folders named like its work folder it removes only
    // this workstation's own work cut short, never one of the user's nor the
    // work of another workstation backing up there.
    void aBackupRemovesOnlyItsOwnWorkCutShort_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("marker"); // "" none, "this" or "other" workstation
        QTest::addColumn<bool>("removed");
        // A folder of the user's with a work folder's prefix but no marker: kept.
        QTest::newRow("the user's folder") << ".backup-foto2019" << "" << false;
        QTest::newRow("a work folder's name without the marker") << ".backup-a1B2c3" << "" << false;
        // The marker file alone does not make a folder the backup's to remove: the name must match
        // too.
        QTest::newRow("the marker in a folder of another name") << ".backup-foto2019" << "this" << false;
        // The marker names another workstation, so the folder may be another workstation's live
        // work: kept.
        QTest::newRow("another workstation's work") << ".backup-Q7w8E9" << "other" << false;
        // Name and marker both say this workstation's work cut short: removed.
        QTest::newRow("this workstation's work cut short") << ".backup-Z9y8X7" << "this" << true;
    }

    void aBackupRemovesOnlyItsOwnWorkCutShort()
    {
        QFETCH(QString, name);
        QFETCH(QString, marker);
        QFETCH(bool, removed);
        MaintenanceFolder folder;
        // A folder of its own stands for the memory stick, apart from the program folder and
        // m_target.
        QTemporaryDir stick;
        const QDir found(stick.filePath(name));
        QVERIFY(QDir(stick.path()).mkpath(name));
        // A file of the user's, so a kept folder can be shown to be kept whole.
        writeFile(found.filePath(QStringLiteral("mare.jpg")), "foto");
        if (!marker.isEmpty()) {
            // WorkFolder::markerText writes the marker's content for this workstation, or for a
            // made-up name standing for another one.
            const QString workstation = marker == QLatin1String("this") ? WorkFolder::thisWorkstation()
                                                                         : QStringLiteral("un-altro-computer");
            writeFile(found.filePath(QString::fromLatin1(WorkFolder::kMarkerFile)), WorkFolder::markerText(workstation));
        }

        backUp(folder, stick.filePath(QStringLiteral("Backup.zip")));
        QVERIFY(QFileInfo(stick.filePath(QStringLiteral("Backup.zip"))).isFile());
        // The folder is gone exactly when the row says it is removed.
        QCOMPARE(QFileInfo::exists(found.path()), !removed);
        if (!removed)
            QCOMPARE(readFile(found.filePath(QStringLiteral("mare.jpg"))), QByteArray("foto"));
        // The backup's own work folder is gone.
        QCOMPARE(hiddenLeftovers(stick.path()), removed ? QStringList() : QStringList{name});
    }

    void aZipThatIsNotABackupChangesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Three kinds of refusal. The tests check the message by its start, so each row gives the
        // fixed beginning and, where the program adds one, the entry or archive it names.
        const QString foreign = QStringLiteral("Il file Selezionato non contiene gli Archivi del Programma\n");
        const QString invalid = QStringLiteral("Il file Selezionato non è un file di Backup valido o è danneggiato:\n");
        const QString damaged = QStringLiteral("Il file Selezionato contiene un archivio danneggiato:\n");
        QTest::newRow("zip-slip name") << 0 << foreign + "Voce non ammessa: ../data.mdb";
        QTest::newRow("absolute name") << 1 << foreign + "Voce non ammessa: /data.mdb";
        QTest::newRow("name in a folder") << 2 << foreign + "Voce non ammessa: archivi/data.mdb";
        QTest::newRow("foreign entry beside the archives") << 3 << foreign + "Voce non ammessa: leggimi.txt";
        QTest::newRow("one archive twice") << 4 << foreign + "Voce ripetuta: DATA.MDB";
        QTest::newRow("empty zip") << 5 << foreign + "Nessun archivio nel file";
        QTest::newRow("truncated") << 6 << invalid;
        QTest::newRow("not a zip") << 7 << invalid;
        QTest::newRow("missing file") << 8 << invalid;
        // After "data.mdb: " comes the engine's report, which the test does not fix.
        QTest::newRow("not a database inside") << 9 << damaged + "data.mdb: ";
        QTest::newRow("another installation's database") << 10 << damaged + "data.mdb: Password non valida";
        QTest::newRow("damaged pages inside") << 11 << damaged + "data.mdb: ";
        // Every archive of the backup is checked, not only the first.
        QTest::newRow("second archive damaged") << 12 << damaged + "locdata.mdb: ";
        QTest::newRow("third archive not a database") << 13 << damaged + "user.mdb: ";
    }

    void aZipThatIsNotABackupChangesNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Ostile.zip"));
        const QString data = folder.path(QStringLiteral("data.mdb"));
        QTemporaryDir scratch;
        // Writes the zip at compression level 6 from the listed names and source files. The names
        // are the entry names as they will be read back.
        auto pack = [&](const QList<zip::ZipInput> &inputs) { zip::ZipWriter::write(zipPath, inputs, 6); };
        switch (kind) {
        case 0: pack({{QStringLiteral("../data.mdb"), data}}); break;
        case 1: pack({{QStringLiteral("/data.mdb"), data}}); break;
        case 2: pack({{QStringLiteral("archivi/data.mdb"), data}}); break;
        case 3: pack({{QStringLiteral("data.mdb"), data}, {QStringLiteral("leggimi.txt"), folder.path(QStringLiteral("ambrivo.ini"))}}); break;
        case 4: pack({{QStringLiteral("data.mdb"), data}, {QStringLiteral("DATA.MDB"), data}}); break;
        // A zip of no entries: the end-of-central-directory signature followed by 18 zero bytes,
        // 22 bytes in all.
        case 5: writeFile(zipPath, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')); break;
        case 6: {
            backUp(folder, zipPath);
            QFile file(zipPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A real backup cut to 60% of its size, so its end is missing.
            QVERIFY(file.resize(file.size() * 6 / 10));
            break;
        }
        // Starts like a zip's local header, then nothing a zip needs.
        case 7: writeFile(zipPath, "PK\x03\x04 not really a zip"); break;
        // No file is written, so the restore names a zip that does not exist.
        case 8: break;
        case 9:
            // 40,000 bytes of 'x' under an archive's name: not a database.
            writeFile(scratch.filePath(QStringLiteral("data.mdb")), QByteArray(40000, 'x'));
            pack({{QStringLiteral("data.mdb"), scratch.filePath(QStringLiteral("data.mdb"))}});
            break;
        case 10: {
            const QString other = scratch.filePath(QStringLiteral("data.mdb"));
            QFile::copy(data, other);
            {
                QSqlDatabase database = Session::openFile(QStringLiteral("other"), other, false);
                // The copy gets another password stamped, so the restore's check reports "Password
                // non valida".
                Session::stampPassword(database, db::Local, QStringLiteral("altra"));
            }
            // The connection is closed before the copy is packed, so the packed file is the one
            // the stamp left.
            Session::close(QStringLiteral("other"));
            pack({{QStringLiteral("data.mdb"), other}});
            break;
        }
        case 11:
        case 12: {
            const QString name = kind == 11 ? QStringLiteral("data.mdb") : QStringLiteral("locdata.mdb");
            const QString other = scratch.filePath(name);
            QFile::copy(folder.path(name), other);
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages past the first few: the schema still reads, the tables do not.
            for (qint64 offset = 8192; offset + 4096 < file.size(); offset += 16384) {
                file.seek(offset);
                file.write(QByteArray(512, '\xA5'));
            }
            file.close();
            if (kind == 11)
                pack({{name, other}});
            else
                pack({{QStringLiteral("data.mdb"), data}, {name, other}, {QStringLiteral("user.mdb"), folder.path(QStringLiteral("user.mdb"))}});
            break;
        }
        case 13:
            writeFile(scratch.filePath(QStringLiteral("user.mdb")), QByteArray(40000, 'x'));
            pack({{QStringLiteral("data.mdb"), data},
                  {QStringLiteral("locdata.mdb"), folder.path(QStringLiteral("locdata.mdb"))},
                  {QStringLiteral("user.mdb"), scratch.filePath(QStringLiteral("user.mdb"))}});
            break;
        }
        // Digests of every file, so any file written, renamed or left behind would show.
        const auto before = folder.digests();
        m_dialogs->clear();
        restoreFrom(folder, zipPath);

        // The restore question, then the refusal.
        QCOMPARE(m_dialogs->boxes().size(), 2);
        const auto box = m_dialogs->last();
        QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nGli Archivi del Programma non sono stati modificati.")));
        QCOMPARE(box.icon, ui::Icon::Critical);
        QCOMPARE(box.title, Maintenance::programTitle());
        QCOMPARE(folder.digests(), before);
        // Nothing was written beside or above the program folder either.
        QVERIFY(!QFile::exists(QDir(folder.folder()).filePath(QStringLiteral("../data.mdb"))));
        // The absolute entry must not have landed at the root.
        QVERIFY(!QFile::exists(QStringLiteral("/data.mdb")));
    }

    void aRestoreWhileTheArchivesAreInUseChangesNothing()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        const auto before = folder.digests();
        // The lock makes locdata.mdb in use for the restore that follows.
        ArchiveLock held(folder.path(QStringLiteral("locdata.mdb")));
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QVERIFY(m_dialogs->last().text.startsWith(QStringLiteral("I File di archiviazione non sono attualmente disponibili.")));
        // Archives in use is information, not an error.
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        auto after = folder.digests();
        // The lock file the held lock makes is left out. Every other file must match.
        after.remove(QStringLiteral("locdata.ldb"));
        QCOMPARE(after, before);
    }

    // The archives are held from the last check to the replacement: a
    // workstation opening them once the journal of the restore is written
    // is turned away at once instead of saving what the restore overwrites.
    void aWorkstationOpeningDuringTheRestoreIsRefused()
    {
        MaintenanceFolder folder;
        const auto saved = archiveDigests(folder);
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        // Filled by the save that runs at the checkpoint: whether it saved and what refusal it
        // got.
        std::optional<WorkstationSave> during;
        // At "restore-journal-written" another workstation tries to save into data.Zone while the
        // restore still holds the archives.
        saveFromAnotherWorkstationAt(QStringLiteral("restore-journal-written"), folder,
                                     QStringLiteral("INSERT INTO data.Zone (Codice) VALUES ('WS')"), during);
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        // Cleared here, so the hook does not outlive this test's restore.
        setCheckpointHook(nullptr);

        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QVERIFY(during.has_value());
        // A save that got through would be lost when the restore replaces the archive.
        QVERIFY2(!during->saved, "the workstation saved into an archive the restore replaces");
        QVERIFY2(during->refusal.startsWith(kHeldByMaintenance), qPrintable(during->refusal));
        // The archives are the backup's: neither the deleted rows nor the workstation's row are in
        // them.
        QCOMPARE(archiveDigests(folder), saved);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    void anArchiveNamedInCapitalsIsRestoredAlone()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Dati.zip"));
        // A zip of one entry, named in capitals.
        zip::ZipWriter::write(zipPath, {{QStringLiteral("DATA.MDB"), folder.path(QStringLiteral("data.mdb"))}}, 6);
        const QByteArray saved = folder.digest(QStringLiteral("data.mdb"));
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        // user.mdb changes too, so it can be shown that the restore left it alone.
        folder.exec(QStringLiteral("user.mdb"), {QStringLiteral("DELETE FROM Accessi")});
        const QByteArray user = folder.digest(QStringLiteral("user.mdb"));
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        QCOMPARE(folder.digest(QStringLiteral("data.mdb")), saved);
        // user.mdb keeps its change: only the archive in the zip was replaced.
        QCOMPARE(folder.digest(QStringLiteral("user.mdb")), user);
    }

    void aRestoreThatIsStoppedPartWayWithoutConsentDoesNothing()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        const auto before = folder.digests();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        FakeBackupView window;
        window.directory = m_target.path();
        BackupController controller(maintenance, &window);
        m_dialogs->clear();
        // No to the restore question: nothing is done and nothing more is said.
        m_dialogs->answer(ui::Button::No);
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        // No folder chosen: nothing, and nothing said.
        window.directory.clear();
        m_dialogs->answer(ui::Button::Yes);
        controller.restore();
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore, kRestore}));
        // Neither call changed any file.
        QCOMPARE(folder.digests(), before);
    }

private:
    // The stages of a restore where it is cut short, and whether the
    // archives are then from the backup (the journal was written) or as before.
    static void restoreStages()
    {
        // stage is the checkpoint where the restore is cut short. fromBackup tells whether the
        // archives end up as in the backup or as before.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("fromBackup");
        // Before the journal, a cut restore is undone: the archives stay as they were.
        QTest::newRow("unpacked and checked") << "restore-unpacked" << false;
        // From the journal on, a cut restore is finished at the next start.
        QTest::newRow("journal written") << "restore-journal-written" << true;
        QTest::newRow("first archive replaced") << "restore-replaced-1" << true;
        QTest::newRow("second archive replaced") << "restore-replaced-2" << true;
        QTest::newRow("third archive replaced") << "restore-replaced-3" << true;
    }

    struct BackupStates
    {
        QString zipPath;
        // The backup is made before these digests are taken, and the backup leaves the archives
        // unchanged, so they are also what the zip holds.
        QMap<QString, QByteArray> saved;  // the archives the backup holds
        // Each of the three archives differs between saved and before, so a mix of the two can be
        // told from either.
        QMap<QString, QByteArray> before; // the archives now, all three changed since
    };

    // Backs the folder up into "Backup.zip", then changes its three archives.
    BackupStates changedSinceBackup(MaintenanceFolder &folder)
    {
        BackupStates states;
        states.zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, states.zipPath);
        states.saved = archiveDigests(folder);
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("DELETE FROM Zone")});
        folder.exec(QStringLiteral("locdata.mdb"), {QStringLiteral("CREATE TABLE Appunti (id INTEGER)")});
        folder.exec(QStringLiteral("user.mdb"), {QStringLiteral("UPDATE Azienda SET Denominazione = 'Altra'")});
        states.before = archiveDigests(folder);
        return states;
    }

    // Restores `zipPath` into the folder, cut short at `stage`: whether it
    // stopped there.
    static bool restoreCutShortAt(const QString &stage, MaintenanceFolder &folder, const QString &zipPath)
    {
        // The hook throws at the named stage only. Every other checkpoint passes.
        setCheckpointHook([stage](const QString &reached) {
            if (reached == stage)
                throw std::runtime_error("interruzione simulata");
        });
        bool interrupted = false;
        try {
            BackupArchive::restore(folder.folder(), zipPath, folder.password(), [] { return true; });
        } catch (const std::runtime_error &error) {
            // Only the hook's own exception counts as interrupted. Another runtime_error leaves
            // the result false, and exceptions of other types go up to the test.
            interrupted = QByteArray(error.what()) == "interruzione simulata";
        }
        // Cleared once the restore has returned or thrown, so later restores in the same test run
        // through.
        setCheckpointHook(nullptr);
        return interrupted;
    }

    // Torvane's start on the folder: the restore is finished or undone, the
    // leftovers go, nothing is said; the archives are all of one state.
    void startTorvaneAndCheck(MaintenanceFolder &folder, const QMap<QString, QByteArray> &expected)
    {
        m_dialogs->clear();
        RecordingView view;
        // Recovery must report success, with no box shown.
        QVERIFY(Maintenance(folder.folder(), &view).recoverInterruptedWork());
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(archiveDigests(folder), expected);
        // Only the settings file and the archives: no journal, work folder or lock file remains.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

private Q_SLOTS:
    void aRestoreCutShortIsFinishedOrUndoneAtTheNextStart_data() { restoreStages(); }

    void aRestoreCutShortIsFinishedOrUndoneAtTheNextStart()
    {
        QFETCH(QString, stage);
        QFETCH(bool, fromBackup);
        MaintenanceFolder folder;
        // Bound in BackupStates' field order: zipPath, saved, before.
        const auto [zipPath, saved, before] = changedSinceBackup(folder);
        QVERIFY(restoreCutShortAt(stage, folder, zipPath));
        // After one or two of three replacements the archives must be a mix. After the third all
        // are from the backup, so the check is skipped.
        if (stage == QLatin1String("restore-replaced-1") || stage == QLatin1String("restore-replaced-2")) {
            // Cut short between two replacements: a mix, until the next start.
            const auto mixed = archiveDigests(folder);
            QVERIFY(mixed != saved && mixed != before);
        }
        // Only once the journal is written must the maintenance refuse, and say why.
        if (fromBackup) {
            // While the restore is unfinished the maintenance refuses to work.
            RecordingView view;
            Maintenance maintenance(folder.folder(), &view);
            QVERIFY(!maintenance.archivesFree());
            QVERIFY(m_dialogs->last().text.startsWith(QStringLiteral("Il Ripristino degli Archivi non è stato completato")));
        }
        // The next start leaves every archive in one state: the backup's or the previous one.
        startTorvaneAndCheck(folder, fromBackup ? saved : before);
    }

    void aRestoreHeldByAnotherProgramKeepsTheArchivesClosed()
    {
        MaintenanceFolder folder;
        const QMap<QString, QByteArray> before = changedSinceBackup(folder).before;
        // A restore of another process, between its journal and its first
        // replacement: its journal is held.
        WorkFolder work(folder.folder(), QString::fromLatin1(InterruptedWork::kRestorePrefix));
        QVERIFY(QFile::copy(folder.path(QStringLiteral("data.mdb")), work.filePath(QStringLiteral("data.mdb"))));
        // The journal names that work folder and data.mdb. Built here, it stands for the other
        // process's restore that holds it.
        RestoreJournal journal(folder.folder(), work.name(), {QStringLiteral("data.mdb")});
        m_dialogs->clear();
        RecordingView view;
        // Recovery must fail while that restore is running, with one critical box.
        QVERIFY(!Maintenance(folder.folder(), &view).recoverInterruptedWork());
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY2(m_dialogs->last().text.startsWith(QStringLiteral("È in corso un ripristino degli Archivi")),
                 qPrintable(m_dialogs->last().text));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        // The archives stay as they were, and the other restore's work folder is kept.
        QCOMPARE(archiveDigests(folder), before);
        QVERIFY(QFile::exists(work.path()));
    }

    void aProcessKilledDuringTheRestoreLeavesOneStateAtTheNextStart_data() { restoreStages(); }

    void aProcessKilledDuringTheRestoreLeavesOneStateAtTheNextStart()
    {
        QFETCH(QString, stage);
        QFETCH(bool, fromBackup);
        MaintenanceFolder folder;
        const BackupStates states = changedSinceBackup(folder);
        // Runs the restore in the worker and kills it at the stage, so the cut is a real process
        // death, with no exception to unwind.
        QVERIFY(killWorkerAt(QStringLiteral("restore"), folder.folder(), stage, {states.zipPath}));
        startTorvaneAndCheck(folder, fromBackup ? states.saved : states.before);
    }

    // A restore cut short whose restored files are no longer all there and
    // whole is not finished from what is left: nothing more is replaced, and
    // every start says which archive is from the backup and which from
    // before, until the backup is restored again.
    void aRestoreWhoseFilesAreNoLongerWholeIsNotFinished_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QStringList>("fromBackup"); // the archives replaced before the cut
        QTest::newRow("work folder removed after the journal") << "restore-journal-written" << "remove folder" << QStringList();
        QTest::newRow("work folder removed after one replacement")
            << "restore-replaced-1" << "remove folder" << QStringList({"data.mdb"});
        QTest::newRow("a restored file removed") << "restore-journal-written" << "remove user.mdb" << QStringList();
        QTest::newRow("a restored file grown") << "restore-replaced-1" << "append user.mdb" << QStringList({"data.mdb"});
        QTest::newRow("a restored file changed, same size")
            << "restore-journal-written" << "flip locdata.mdb" << QStringList();
    }

    void aRestoreWhoseFilesAreNoLongerWholeIsNotFinished()
    {
        QFETCH(QString, stage);
        QFETCH(QString, tamper);
        QFETCH(QStringList, fromBackup);
        MaintenanceFolder folder;
        const auto [zipPath, saved, before] = changedSinceBackup(folder);
        QVERIFY(restoreCutShortAt(stage, folder, zipPath));
        // The cut restore leaves exactly one ".ripristino-" work folder.
        const QStringList work = hiddenLeftovers(folder.folder()).filter(QStringLiteral(".ripristino-"));
        QCOMPARE(work.size(), 1);
        const QDir workFolder(folder.path(work.first()));
        // The second word names the file tampered with: "remove user.mdb" gives "user.mdb". For
        // "remove folder" it is not used.
        const QString file = tamper.section(QLatin1Char(' '), 1);
        // Checked before the general "remove" case, which the same text also starts with.
        if (tamper == QLatin1String("remove folder")) {
            QVERIFY(QDir(workFolder).removeRecursively());
        } else if (tamper.startsWith(QLatin1String("remove"))) {
            QVERIFY(QFile::remove(workFolder.filePath(file)));
        } else {
            QFile restored(workFolder.filePath(file));
            QVERIFY(restored.open(QIODevice::ReadWrite));
            if (tamper.startsWith(QLatin1String("append"))) {
                QVERIFY(restored.seek(restored.size()));
                restored.write("x");
            } else {
                // The middle byte is read and written back XOR 0x5A: the size stays the same, the
                // content changes.
                QVERIFY(restored.seek(restored.size() / 2));
                char byte = 0;
                QVERIFY(restored.getChar(&byte));
                QVERIFY(restored.seek(restored.size() / 2));
                QVERIFY(restored.putChar(char(byte ^ 0x5A)));
            }
        }
        // The archives replaced before the cut are from the backup, the rest as before.
        QMap<QString, QByteArray> expected = before;
        for (const QString &archive : fromBackup)
            expected[archive] = saved.value(archive);

        // The main program's start: refused, and told which is which.
        for (int start = 0; start < 2; ++start) {
            QString problem;
            QVERIFY(!InterruptedWork::recover(folder.folder(), folder.password(), &problem));
            for (const QString &archive : kArchives) {
                const QString state = fromBackup.contains(archive) ? QStringLiteral("dal Backup ripristinato")
                                                                   : QStringLiteral("com'era prima del ripristino");
                // Each archive has a line of its own: two spaces, the name, a colon and its state.
                QVERIFY2(problem.contains(QStringLiteral("  %1: %2\n").arg(archive, state)), qPrintable(problem));
            }
            QVERIFY2(problem.contains(QStringLiteral("Ripristinare di nuovo il Backup")), qPrintable(problem));
            QCOMPARE(archiveDigests(folder), expected);
        }
        // After these refusals no restore journal file remains beside the archives.
        QVERIFY(!QFile::exists(folder.path(QString::fromLatin1(RestoreJournal::kFileName))));

        // The maintenance says so too and opens, but works on the archives
        // only to restore them.
        m_dialogs->clear();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        QVERIFY(maintenance.recoverInterruptedWork());
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY(m_dialogs->last().text.contains(QStringLiteral("non può essere completato")));
        // The maintenance opens but will not hold the archives for ordinary work.
        QVERIFY(!maintenance.holdArchives());
        // The one purpose still allowed is restoring the archives.
        QVERIFY(maintenance.archivesFree(Maintenance::Purpose::Restore));

        // Restored again, the archives are all from the backup and open.
        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        startTorvaneAndCheck(folder, saved);
    }

    // The rollback journal a program left beside an archive belongs to the
    // archive the restore replaces: played back into the restored one, it
    // would write the old archive's pages into it.
    void aHotJournalBesideAnArchiveGoesWithTheArchiveItReplaces()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        backUp(folder, zipPath);
        const QByteArray saved = folder.digest(QStringLiteral("data.mdb"));
        // The backup's row count of Zone, checked again after the restore.
        const int zones = folder.count(QStringLiteral("data.mdb"), QStringLiteral("Zone"));
        // 600 rows of 800 hex characters each (hex of 400 random bytes), enough for the update
        // below to need far more pages than the cache holds.
        folder.exec(QStringLiteral("data.mdb"),
                    {QStringLiteral("DELETE FROM Zone"), QStringLiteral("CREATE TABLE Ingombro (t TEXT)"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                    "INSERT INTO Ingombro SELECT hex(randomblob(400)) FROM n")});

        // A program that died in the middle of a transaction large enough to
        // have written into the archive: the archive and its hot journal as
        // it left them.
        const QString data = folder.path(QStringLiteral("data.mdb"));
        const QString journal = data + QStringLiteral("-journal");
        QTemporaryDir scratch;
        const QByteArray committed = folder.digest(QStringLiteral("data.mdb"));
        const bool copied = folder.with(QStringLiteral("data.mdb"), [&](const QSqlDatabase &database) {
            // A cache of ten pages makes SQLite write changed pages into the database file before
            // the transaction ends, so the rollback journal is hot.
            Sql::exec(database, QStringLiteral("PRAGMA cache_size = 10"));
            Sql::exec(database, QStringLiteral("BEGIN"));
            Sql::exec(database, QStringLiteral("UPDATE Ingombro SET t = hex(randomblob(400))"));
            // Copies the archive and its journal while the transaction is open: the state a
            // program that died there would leave.
            const bool both = QFile::copy(data, scratch.filePath(QStringLiteral("data.mdb")))
                           && QFile::copy(journal, scratch.filePath(QStringLiteral("journal")));
            // The rollback undoes the change in the live files. The copies keep the interrupted
            // state.
            Sql::exec(database, QStringLiteral("ROLLBACK"));
            return both;
        });
        QVERIFY(copied);
        QVERIFY(QFile::remove(data));
        QVERIFY(QFile::copy(scratch.filePath(QStringLiteral("data.mdb")), data));
        // The interrupted state is put back: the archive holding uncommitted pages, with its hot
        // journal beside it.
        QVERIFY(QFile::copy(scratch.filePath(QStringLiteral("journal")), journal));
        // Proves pages of the open transaction reached the archive, or the journal would have
        // nothing to undo.
        QVERIFY2(folder.digest(QStringLiteral("data.mdb")) != committed, "the transaction never reached the archive");
        QVERIFY(QFileInfo(journal).size() > 0);

        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        QCOMPARE(m_dialogs->texts(), QStringList({kRestore}));
        // Opened, the restored archive holds the backup's data, whole.
        QCOMPARE(folder.whyUnusable(QStringLiteral("data.mdb")), QString());
        QCOMPARE(folder.count(QStringLiteral("data.mdb"), QStringLiteral("Zone")), zones);
        QCOMPARE(folder.digest(QStringLiteral("data.mdb")), saved);
        // The journal went with the replaced archive and was not played into the new one.
        QVERIFY(!QFile::exists(journal));
    }

    void whatWorkCutShortLeavesGoesAtTheNextStart()
    {
        MaintenanceFolder folder;
        // A backup into the program folder, killed once the zip is written.
        QVERIFY(killWorkerAt(QStringLiteral("backup"), folder.folder(), QStringLiteral("backup-written"),
                             {folder.path(QStringLiteral("Backup.zip"))}));
        QCOMPARE(hiddenLeftovers(folder.folder()).size(), 1);
        QVERIFY(hiddenLeftovers(folder.folder()).first().startsWith(QStringLiteral(".backup-")));
        // The work folders of a restore, a compaction and an update, a
        // master journal whose databases are settled.
        const QList<QPair<const char *, const char *>> works = {{InterruptedWork::kRestorePrefix, "data.mdb"},
                                                                {InterruptedWork::kCompactionPrefix, "data3.mdb"},
                                                                {InterruptedWork::kUpdatePrefix, "user2.mdb.tmp"}};
        for (const auto &[prefix, copy] : works) {
            WorkFolder work(folder.folder(), QString::fromLatin1(prefix));
            writeFile(work.filePath(QString::fromLatin1(copy)), QByteArray(5000, 'd'));
            // Each folder stays as work cut short would leave it.
            work.keep();
        }
        // A master journal whose named rollback journals do not exist: their databases have
        // nothing to play back. Each path ends with a NUL byte.
        writeFile(folder.path(QStringLiteral("data.mdb-mj1A2B3C94D")),
                  QFile::encodeName(folder.path(QStringLiteral("data.mdb-journal"))) + '\0'
                      + QFile::encodeName(folder.path(QStringLiteral("user.mdb-journal"))) + '\0');
        const auto archives = archiveDigests(folder);

        // While a program holds a lock file, nothing goes.
        const QStringList debris = folder.files();
        {
            // A lock held on data.mdb stands for a program still using the archives.
            ArchiveLock live(folder.path(QStringLiteral("data.mdb")));
            RecordingView view;
            QVERIFY(Maintenance(folder.folder(), &view).recoverInterruptedWork());
            QStringList seen = folder.files();
            // The lock file itself appears while the lock is held. All the rest must be just as
            // before.
            seen.removeAll(QStringLiteral("data.ldb"));
            QCOMPARE(seen, debris);
        }
        // Nor the work folder of a restore still running.
        {
            // A work folder of a running restore, not kept: it is live work and must survive
            // recovery.
            WorkFolder running(folder.folder(), QString::fromLatin1(InterruptedWork::kRestorePrefix));
            RecordingView view;
            QVERIFY(Maintenance(folder.folder(), &view).recoverInterruptedWork());
            QCOMPARE(hiddenLeftovers(folder.folder()), QStringList({running.name()}));
        }
        // With no lock and no running restore, the next start removes every leftover and leaves
        // the archives as they were.
        startTorvaneAndCheck(folder, archives);
    }

    // In a folder the members of a group share (group-owned, set-group-ID),
    // a member whose umask gives nothing away backs up into a folder the
    // window makes there; another member, each a process of its own user,
    // restores that backup and backs up over it. A backup the member may not
    // read, or a folder it may not write in or make a folder in, is said to
    // be denied, never damaged or a drive to check.
    void aBackupInAFolderItsGroupSharesIsTheGroupsToUse()
    {
        if (::geteuid() != 0)
            QSKIP("two users of a group need root to be made");
        const gid_t group = kGroup;
        const Member &first = kFirstMember;
        const Member &second = kSecondMember;
        // 0755, so each member can pass through to the shared folder.
        QTemporaryDir office;
        QVERIFY(::chmod(QFile::encodeName(office.path()).constData(), 0755) == 0);
        const QString shared = office.filePath(QStringLiteral("ufficio"));
        QVERIFY(QDir().mkpath(shared));
        shareWithTheGroup(shared);
        // "bk" does not exist yet: the backup window makes it.
        const QString zipPath = shared + QStringLiteral("/bk/Backup.zip");

        MaintenanceFolder firstFolder;
        MaintenanceFolder secondFolder;
        // The first member's data differ, so a restore by the second member shows in the digests.
        firstFolder.exec(QStringLiteral("data.mdb"), {QStringLiteral("CREATE TABLE DelPrimo (Riga INTEGER)")});
        giveTo(firstFolder.folder(), first);
        giveTo(secondFolder.folder(), second);

        // An empty result means no box beyond the questions answered.
        QCOMPARE(backupWindowAs(first, QStringLiteral("window-backup"), firstFolder.folder(), zipPath), QByteArray());
        const struct stat made = statusOf(shared + QStringLiteral("/bk"));
        QCOMPARE(made.st_gid, group);
        // Despite umask 077, the made folder is set-group-ID and open to the group, and closed to
        // others.
        QCOMPARE(made.st_mode & 02077, mode_t(02070));
        // The first pass checks the backup the first member made, then has the second member
        // restore it and back up over it. The second pass checks the file the second member wrote,
        // then stops.
        for (const uid_t owner : {first.user, second.user}) {
            const struct stat backup = statusOf(zipPath);
            QCOMPARE(backup.st_uid, owner);
            QCOMPARE(backup.st_gid, group);
            // Read and write for owner and group, nothing for others, whoever wrote it last.
            QCOMPARE(backup.st_mode & 0777, mode_t(0660));
            if (owner == second.user)
                break;
            QCOMPARE(backupWindowAs(second, QStringLiteral("window-restore"), secondFolder.folder(), zipPath), QByteArray());
            QCOMPARE(archiveDigests(secondFolder), archiveDigests(firstFolder));
            QCOMPARE(backupWindowAs(second, QStringLiteral("window-backup"), secondFolder.folder(), zipPath), QByteArray());
        }

        // Its owner keeps the backup to itself: the other member is told so.
        QVERIFY(::chmod(QFile::encodeName(zipPath).constData(), 0600) == 0);
        const auto before = archiveDigests(firstFolder);
        // The first member is refused the read: the message says "permission denied", not
        // "damaged".
        const QByteArray said = backupWindowAs(first, QStringLiteral("window-restore"), firstFolder.folder(), zipPath);
        QVERIFY2(said.startsWith("box: Permesso negato: non si hanno i permessi per leggere il file Selezionato.|"),
                 said.constData());
        QVERIFY2(said.endsWith("|Gli Archivi del Programma non sono stati modificati.\n"), said.constData());
        QCOMPARE(archiveDigests(firstFolder), before);
        // A folder the member may not write in, whether the backup goes
        // there or into a folder to be made below it: the same refusal names
        // it, and nothing is made or changed.
        QVERIFY(::chmod(QFile::encodeName(shared + QStringLiteral("/bk")).constData(), 02750) == 0);
        const QByteArray denied = QByteArray("box: Permesso negato: non si hanno i permessi per scrivere nella Directory '")
                                + QFile::encodeName(shared) + "/bk/'.|Il file di Backup non è stato creato.\n";
        const QByteArray previous = readFile(zipPath);
        const auto secondsArchives = archiveDigests(secondFolder);
        // Both a zip in "bk" and a zip in folders to be made below it get the same refusal, naming
        // "bk".
        for (const QString &target : QStringList{zipPath, shared + QStringLiteral("/bk/nuova/sotto/Backup.zip")}) {
            QCOMPARE(backupWindowAs(second, QStringLiteral("window-backup"), secondFolder.folder(), target), denied);
            // Only the old zip remains in "bk": no work folder, no folders made.
            QCOMPARE(QDir(shared + QStringLiteral("/bk")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("Backup.zip")});
            QCOMPARE(readFile(zipPath), previous);
            QCOMPARE(archiveDigests(secondFolder), secondsArchives);
        }
    }

    // A program folder the members of a group share, its data archive lost:
    // a member whose umask gives nothing away restores it from a backup, and
    // the archive that comes back is the group's to read and write as the
    // others are, so that the other members open it again.
    void anArchiveRestoredInAFolderItsGroupSharesIsTheGroups()
    {
        if (::geteuid() != 0)
            QSKIP("two users of a group need root to be made");
        MaintenanceFolder folder;
        // The program folder itself becomes the group's.
        shareWithTheGroup(folder.folder());
        for (const QString &name : QDir(folder.folder()).entryList(QDir::Files)) {
            const QByteArray file = QFile::encodeName(folder.path(name));
            // Each file owned by the first member, group kGroup, mode 0660, as a shared folder's
            // files would be.
            QVERIFY(::chown(file.constData(), kFirstMember.user, kGroup) == 0);
            QVERIFY(::chmod(file.constData(), 0660) == 0);
        }
        const QString zipPath = folder.path(QStringLiteral("Backup.zip"));
        // The first member's backup goes into the program folder itself.
        QCOMPARE(backupWindowAs(kFirstMember, QStringLiteral("window-backup"), folder.folder(), zipPath), QByteArray());
        const auto saved = archiveDigests(folder);

        QVERIFY(QFile::remove(folder.path(QStringLiteral("data.mdb"))));
        // The second member, with umask 077, restores all three archives, the lost one among them.
        QCOMPARE(backupWindowAs(kSecondMember, QStringLiteral("window-restore"), folder.folder(), zipPath), QByteArray());
        QCOMPARE(archiveDigests(folder), saved);
        for (const QString &archive : kArchives) {
            const struct stat restored = statusOf(folder.path(archive));
            QCOMPARE(restored.st_gid, kGroup);
            // Each restored archive gives its group read and write, so the other members can open
            // it.
            QVERIFY2((restored.st_mode & 0660) == 0660, qPrintable(archive));
        }
    }

    // A save over the workstation's copy and the archive, killed once SQLite
    // has written and synced the master journal of its commit and before it
    // commits: the master journal SQLite left, under the name SQLite gives
    // it, goes with the clean-up once each database has played its journal
    // back, and neither database keeps anything of the save.
    void theMasterJournalOfACommitCutShortGoesOnceItsJournalsAreSettled()
    {
        MaintenanceFolder folder;
        const auto masters = [&folder] {
            // Master journals are named after their main database with "-mj" and a suffix SQLite
            // picks.
            return QDir(folder.folder()).entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
        };
        // The worker's "commit" operation, killed once the master journal is synced and before the
        // commit.
        QVERIFY(killWorkerAt(QStringLiteral("commit"), folder.folder(), QStringLiteral("master-journal-synced")));
        QCOMPARE(masters().size(), 1);
        // Named after locdata.mdb, the main database of that connection.
        QVERIFY2(masters().first().startsWith(QStringLiteral("locdata.mdb-mj")), qPrintable(masters().first()));
        // The master journal names the rollback journal of each database.
        const QByteArray named = readFile(folder.path(masters().first()));
        for (const char *journal : {"locdata.mdb-journal", "data.mdb-journal"})
            QVERIFY2(named.contains(QByteArray(QFile::encodeName(folder.path(QString::fromLatin1(journal))) + '\0')), journal);

        RecordingView view;
        // Recovery plays back each journal, then removes the master journal.
        QVERIFY(Maintenance(folder.folder(), &view).recoverInterruptedWork());
        QCOMPARE(masters(), QStringList());
        // The save created table Interrotta in both databases. Neither keeps it.
        for (const char *archive : {"locdata.mdb", "data.mdb"}) {
            QCOMPARE(folder.value(QString::fromLatin1(archive),
                                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Interrotta'"))
                         .toInt(),
                     0);
        }
    }

    // The paths in a master journal come from a file in the folder: a
    // journal naming a database outside it is not settled from there, and
    // stays with what it names.
    void aMasterJournalNamingDatabasesElsewhereIsLeftAlone_data()
    {
        QTest::addColumn<QString>("naming");
        QTest::newRow("a database elsewhere") << "elsewhere";
        QTest::newRow("one database here, one elsewhere") << "both";
        QTest::newRow("a path that climbs out of the folder") << "climbing";
        QTest::newRow("a path through a link out of the folder") << "link";
    }

    void aMasterJournalNamingDatabasesElsewhereIsLeftAlone()
    {
        QFETCH(QString, naming);
        MaintenanceFolder folder;
        QTemporaryDir elsewhere;
        const QString database = elsewhere.filePath(QStringLiteral("altro.mdb"));
        QVERIFY(QFile::copy(folder.path(QStringLiteral("data.mdb")), database));
        // A rollback journal that holds something: opening the database
        // there would play it back or drop it.
        writeFile(database + QStringLiteral("-journal"), QByteArray(4096, 'j'));
        const QByteArray journal = readFile(database + QStringLiteral("-journal"));
        const QByteArray archive = readFile(database);

        QString named = database + QStringLiteral("-journal");
        if (naming == QLatin1String("climbing")) {
            // One "/.." per slash in the folder path climbs to the root, and the absolute path is
            // added after it. "/tmp/a" gives "/tmp/a/../.." followed by the journal's path.
            QString climb = folder.folder();
            for (int i = 0; i < folder.folder().count(QLatin1Char('/')); ++i)
                climb += QStringLiteral("/..");
            named = climb + named;
        } else if (naming == QLatin1String("link")) {
            // A link inside the program folder whose path leads to the other folder.
            QVERIFY(QFile::link(elsewhere.path(), folder.path(QStringLiteral("altrove"))));
            named = folder.path(QStringLiteral("altrove/altro.mdb-journal"));
        }
        // Each named path must reach the real journal, or the row would prove nothing.
        QVERIFY(QFileInfo::exists(named));
        QByteArray content = QFile::encodeName(named) + '\0';
        // The "both" row names data.mdb's journal here first, then the one elsewhere.
        if (naming == QLatin1String("both"))
            content.prepend(QFile::encodeName(folder.path(QStringLiteral("data.mdb-journal"))) + '\0');
        const QString master = folder.path(QStringLiteral("data.mdb-mj0F0E0D90C"));
        writeFile(master, content);

        RecordingView view;
        QVERIFY(Maintenance(folder.folder(), &view).recoverInterruptedWork());
        // Elsewhere still holds just the database and its journal, both byte for byte as before,
        // and the master journal is kept.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("altro.mdb"), QStringLiteral("altro.mdb-journal")}));
        QCOMPARE(readFile(database + QStringLiteral("-journal")), journal);
        QCOMPARE(readFile(database), archive);
        QCOMPARE(readFile(master), content);
    }

    void aRestoreRefusedForWantOfRoomLeavesNothing()
    {
        MaintenanceFolder folder;
        const QString zipPath = changedSinceBackup(folder).zipPath;
        const auto before = folder.digests();
        qint64 declared = 0;
        {
            zip::ZipReader reader(zipPath);
            // The sum of the sizes the entries declare.
            declared = reader.totalSize();
        }
        // One byte short of what the entries declare; nothing is unpacked.
        BackupArchive::setFreeSpaceProbe([declared](const QString &) { return declared - 1; });
        FakeBackupView window;
        m_dialogs->clear();
        restoreFrom(folder, zipPath, &window);
        // Reset at once, so later tests probe the real free space.
        BackupArchive::setFreeSpaceProbe(nullptr);
        QCOMPARE(m_dialogs->boxes().size(), 2);
        const auto box = m_dialogs->last();
        QVERIFY2(box.text.startsWith(QStringLiteral("Spazio su disco insufficiente nella cartella del Programma per "
                                                    "ripristinare il file Selezionato:\nservono ")),
                 qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("\nGli Archivi del Programma non sono stati modificati.")));
        QCOMPARE(box.icon, ui::Icon::Critical);
        // No progress with a total was reported: nothing was unpacked.
        QCOMPARE(window.lastTotal, 0);
        QCOMPARE(folder.digests(), before);
    }

    // A disk that fills up during the restore (the room looked for was
    // there) is said first, never the backup to be damaged: before the
    // work folder is made, or while the archives are unpacked into it.
    void aDiskThatFillsUpDuringTheRestoreIsSaidFirst_data()
    {
        // spare is the room FullDisk leaves. With 0 the work folder cannot be made, with 64 KiB it
        // can, but the archives do not fit in it.
        QTest::addColumn<qint64>("spare");
        QTest::addColumn<QString>("start");
        QTest::newRow("no room for the work folder")
            << qint64(0)
            << QStringLiteral("Impossibile ripristinare il file Selezionato: gli Archivi del Programma non sono stati "
                              "modificati.\n");
        QTest::newRow("no room for the archives")
            << qint64(64 * 1024)
            << QStringLiteral("Spazio su disco insufficiente nella cartella del Programma per ripristinare il file "
                              "Selezionato:\n");
    }

    void aDiskThatFillsUpDuringTheRestoreIsSaidFirst()
    {
        QFETCH(qint64, spare);
        QFETCH(QString, start);
        MaintenanceFolder folder;
        const QString zipPath = changedSinceBackup(folder).zipPath;
        // A file system of its own, made full but for the spare bytes.
        FullDisk disk(folder, spare);
        if (!disk.isMounted())
            QSKIP("a disk of its own needs root, with the right to mount it");
        QVERIFY(disk.isFull());
        const auto before = archiveDigests(folder);
        // The probe reports 1 TiB, so the room check passes and the failure comes from the disk
        // itself.
        BackupArchive::setFreeSpaceProbe([](const QString &) { return qint64(1) << 40; });
        FakeBackupView window;
        m_dialogs->clear();
        restoreFrom(folder, zipPath, &window);
        BackupArchive::setFreeSpaceProbe(nullptr);

        const QString text = m_dialogs->last().text;
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("gli Archivi del Programma non sono stati modificati."), Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(archiveDigests(folder), before);
        // Nothing of the failed restore is left in the program folder.
        QCOMPARE(hiddenLeftovers(folder.folder()), QStringList());
    }

    // An archive the program folder takes no more of, the disk full or the
    // user's quota used up, is said as no room: never as a backup that is
    // damaged or as a failure of another kind.
    void noRoomToUnpackIsSaidSo_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("a full disk") << ENOSPC;
        QTest::newRow("the user's quota used up") << EDQUOT;
    }

    void noRoomToUnpackIsSaidSo()
    {
        QFETCH(int, error);
        MaintenanceFolder folder;
        const QString zipPath = changedSinceBackup(folder).zipPath;
        const auto before = archiveDigests(folder);
        BackupArchive::setFreeSpaceProbe([](const QString &) { return qint64(1) << 40; });
        // The folder's canonical path, with any link in the temporary folder's path resolved, for
        // the write override to compare with.
        refusingFolder = QFile::encodeName(QFileInfo(folder.folder()).canonicalFilePath());
        // The errno this row reports: ENOSPC or EDQUOT.
        refusedError = error;
        {
            // The guard clears the refusal and the probe on any exit from this block, so other
            // tests' writes are never refused.
            const auto restore = qScopeGuard([] {
                refusingFolder.clear();
                BackupArchive::setFreeSpaceProbe(nullptr);
            });
            m_dialogs->clear();
            restoreFrom(folder, zipPath);
        }
        const QString text = m_dialogs->last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Spazio su disco insufficiente nella cartella del Programma per "
                                                "ripristinare il file Selezionato:\n")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\nGli Archivi del Programma non sono stati modificati.")));
        // The archives are unchanged, and no work folder is left.
        QCOMPARE(archiveDigests(folder), before);
        QCOMPARE(hiddenLeftovers(folder.folder()), QStringList());
    }

    void anEntryThatYieldsMoreThanItDeclaresIsRefusedAsDamaged()
    {
        MaintenanceFolder folder;
        const QString zipPath = m_target.filePath(QStringLiteral("Lunga.zip"));
        zip::ZipWriter::write(zipPath, {{QStringLiteral("data.mdb"), folder.path(QStringLiteral("data.mdb"))}}, 6);
        // The local header and the central directory both declare 4,096
        // bytes, the deflated data hold the whole archive.
        constexpr quint32 kDeclared = 4096;
        QByteArray bytes = readFile(zipPath);
        // The first central directory header. With one entry it is that entry's.
        const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(bytes.startsWith(QByteArray("PK\x03\x04", 4)) && central > 0);
        // The uncompressed-size field sits at offset 22 of the local file header and at offset 24
        // of the central directory header.
        qToLittleEndian(kDeclared, bytes.data() + 22);
        qToLittleEndian(kDeclared, bytes.data() + central + 24);
        writeFile(zipPath, bytes);

        const auto before = folder.digests();
        qint64 mostUnpacked = 0;
        bool refused = false;
        try {
            BackupArchive::restore(folder.folder(), zipPath, folder.password(), [] { return true; },
                                   [&](qint64 done, qint64) {
                                       mostUnpacked = std::max(mostUnpacked, done);
                                       return true;
                                   });
        } catch (const RestoreError &error) {
            // Only a NotABackup refusal counts.
            refused = error.kind() == RestoreError::Kind::NotABackup;
        }
        QVERIFY(refused);
        // Unpacking stops by the declared size: at most 4,096 bytes come out.
        QVERIFY(mostUnpacked <= kDeclared);
        QCOMPARE(folder.digests(), before);

        m_dialogs->clear();
        restoreFrom(folder, zipPath);
        // Through the window, the same zip gets the "not a valid backup or damaged" message.
        QVERIFY2(m_dialogs->last().text.startsWith(
                     QStringLiteral("Il file Selezionato non è un file di Backup valido o è danneggiato:\n")),
                 qPrintable(m_dialogs->last().text));
        QCOMPARE(folder.digests(), before);
    }

    void anArchiveKeepsItsModeThroughCompactionRestoreAndUpdate_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("compaction") << "compaction";
        QTest::newRow("restore") << "restore";
        QTest::newRow("update") << "update";
    }

    void anArchiveKeepsItsModeThroughCompactionRestoreAndUpdate()
    {
        QFETCH(QString, operation);
        MaintenanceFolder folder;
        const QString data = folder.path(QStringLiteral("data.mdb"));
        const QString zipPath = m_target.filePath(QStringLiteral("Backup.zip"));
        if (operation == QLatin1String("restore"))
            backUp(folder, zipPath);
        // 0600, so any mode the operations give the replaced archives would show.
        for (const QString &archive : kArchives)
            QVERIFY(QFile::setPermissions(folder.path(archive), QFile::ReadOwner | QFile::WriteOwner));
        if (operation == QLatin1String("compaction")) {
            // Compacts data.mdb using data3.mdb as the copy's name.
            ArchiveCompaction::compact(data, folder.path(QStringLiteral("data3.mdb")), folder.password());
        } else if (operation == QLatin1String("restore")) {
            BackupArchive::restore(folder.folder(), zipPath, folder.password(), [] { return true; });
        } else {
            // Gives the update its new data archive to update from.
            folder.addUpdateCopy(QStringLiteral("data"));
            SilentView view;
            QCOMPARE(ArchiveUpdate(data, folder.path(QStringLiteral("data2.mdb")), folder.password(), &view).run(),
                     ArchiveUpdate::Result::Updated);
        }
        // Whatever the operation, no data2.mdb is left behind.
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("data2.mdb"))));
        for (const QString &archive : kArchives) {
            struct stat file{};
            QCOMPARE(::stat(QFile::encodeName(folder.path(archive)).constData(), &file), 0);
            // Exactly 0600, no other bit, whichever archive the operation replaced.
            QCOMPARE(file.st_mode & 07777, mode_t(0600));
        }
    }

    // The restore's message names the archive; its log also says where the
    // check of the archive failed and what the engine reported.
    void aDamagedArchiveOfARestoreIsLoggedWithTheEnginesReport()
    {
        MaintenanceFolder folder;
        QTemporaryDir scratch;
        const QString damaged = scratch.filePath(QStringLiteral("data.mdb"));
        // Not a database, so the restore's check fails in the database code.
        writeFile(damaged, QByteArray(40000, 'x'));
        const QString zipPath = m_target.filePath(QStringLiteral("Danneggiato.zip"));
        zip::ZipWriter::write(zipPath, {{QStringLiteral("data.mdb"), damaged}}, 6);
        m_dialogs->clear();
        // Captures the log written during the restore.
        LogCapture log;
        restoreFrom(folder, zipPath);
        QVERIFY2(m_dialogs->last().text.contains(QStringLiteral("data.mdb: ")), qPrintable(m_dialogs->last().text));
        const QString text = log.text();
        // The log names where the check failed, then what it was caused by, then the engine's
        // report.
        QVERIFY2(text.contains(QStringLiteral("ambrivo.maintenance: maintenance/BackupArchive.cpp:")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("caused by: common/core/Database.cpp:")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[file is not a database")), qPrintable(text));
    }
};

// Creates the application and runs every test slot of TestBackup.
QTEST_MAIN(TestBackup)
#include "tst_maintenance_backup.moc"
