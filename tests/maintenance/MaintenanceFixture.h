#pragma once

// A temporary program folder for the maintenance program: the settings file
// and the demo archives (optionally the shipped update copies), a view that
// records what the operations show, and small readers of the archives.
#include "ArchiveFiles.h"
#include "IntegrityCheck.h"
#include "Database.h"
#include "MaintenanceView.h"
#include "ProgramFixture.h"
#include "ProgramSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <optional>

#include <sys/mount.h>
#include <unistd.h>
#include <QtTest>

// The refusal of the archives-free rule.
inline const QString kArchivesInUse =
    QStringLiteral("I File di archiviazione non sono attualmente disponibili.\n"
                   "Se si è su una Postazione Client, chiudere Ambrivo V.\n"
                   "Se si è su una macchina Server è possibile che siano connessi altri Utenti.");

class MaintenanceFolder
{
public:
    MaintenanceFolder()
    {
        const QDir program(ProgramFixture::builtProgramFolder());
        const QDir demo(ProgramFixture::builtDemoFolder());
        QFile::copy(program.filePath(QStringLiteral("ambrivo.ini")), path(QStringLiteral("ambrivo.ini")));
        for (const char *name : {"data.mdb", "locdata.mdb", "user.mdb"})
            QFile::copy(demo.filePath(QString::fromLatin1(name)), path(QString::fromLatin1(name)));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString password() const { return amb::ProgramSettings(folder()).databasePassword().value_or(QString()); }

    // The shipped copy `<name>2.mdb` of the build, as a new edition's update copy.
    void addUpdateCopy(const QString &name) const
    {
        QFile::copy(QDir(ProgramFixture::builtProgramFolder()).filePath(name + QStringLiteral("2.mdb")),
                    path(name + QStringLiteral("2.mdb")));
    }

    QByteArray digest(const QString &name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QMap<QString, QByteArray> digests() const
    {
        QMap<QString, QByteArray> all;
        for (const QString &name : files())
            all.insert(name, digest(name));
        return all;
    }

    // Every file of the folder, hidden ones included.
    QStringList files() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs `work` on a connection to one database of the folder.
    template<typename Work>
    auto with(const QString &name, Work &&work) const
    {
        const QString connection = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::Id128);
        struct Closer
        {
            QString name;
            ~Closer() { amb::Session::close(name); }
        } closer{connection};
        QSqlDatabase database = amb::Session::open(connection, path(name), {}, password());
        return work(database);
    }

    void exec(const QString &name, const QStringList &statements) const
    {
        with(name, [&](const QSqlDatabase &database) {
            for (const QString &statement : statements)
                amb::Sql::exec(database, statement);
            return 0;
        });
    }

    int count(const QString &name, const QString &table) const
    {
        return with(name, [&](const QSqlDatabase &database) {
            return amb::Sql::value(database, QStringLiteral("SELECT count(*) FROM main.%1").arg(table)).toInt();
        });
    }

    QVariant value(const QString &name, const QString &sql) const
    {
        return with(name, [&](const QSqlDatabase &database) { return amb::Sql::value(database, sql); });
    }

    // Why the archive does not open with the password or does not pass the
    // integrity check, with the engine's own text; empty when it is usable.
    QString whyUnusable(const QString &name) const
    {
        try {
            amb::maint::IntegrityCheck::require(path(name), password());
            return {};
        } catch (const amb::DbError &error) {
            return name + QStringLiteral(": ") + error.withEngineText();
        } catch (const std::exception &error) {
            return name + QStringLiteral(": ") + QString::fromLocal8Bit(error.what());
        }
    }

private:
    QTemporaryDir m_dir;
};

// The program folder on a disk of its own with no room left: a small tmpfs
// mounted over the folder (root only), the folder's files copied onto it and
// what room is left taken by a filler file, of which `spare` bytes are given
// back. Unmounted when it goes, which brings the folder's own files back.
class FullDisk
{
public:
    explicit FullDisk(const MaintenanceFolder &folder, qint64 spare = 0)
        : m_path(folder.folder())
    {
        if (::geteuid() != 0)
            return;
        QMap<QString, QByteArray> files;
        qint64 total = 0;
        for (const QString &name : QDir(m_path).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(folder.path(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
            total += file.size();
        }
        const QByteArray options = "mode=0700,size=" + QByteArray::number(total + (1 << 20));
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0)
            return;
        m_attached = true;
        m_mounted = true;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(folder.path(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                m_mounted = false;
        }
        QFile filler(folder.path(QStringLiteral("riempitivo")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            m_mounted = false;
        for (const QByteArray &chunk : {QByteArray(1 << 16, 'x'), QByteArray(512, 'x'), QByteArray(1, 'x')}) {
            while (filler.write(chunk) == chunk.size()) {
            }
        }
        if (spare > 0)
            filler.resize(filler.size() - spare);
    }
    ~FullDisk()
    {
        if (m_attached)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Whether a disk could be mounted there (root, with the right to mount).
    bool isMounted() const { return m_attached; }
    // Whether the folder is on the full disk.
    bool isFull() const { return m_mounted; }

private:
    QString m_path;
    bool m_attached = false;
    bool m_mounted = false;
};

// Records what the operations show in the main window.
class RecordingView : public amb::maint::MaintenanceView
{
public:
    QStringList statuses;
    QList<int> values;
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    QString status;

    void setStatus(const QString &text) override
    {
        status = text;
        statuses << text;
    }
    void setProgressRange(int min, int max) override
    {
        minimum = min;
        maximum = max;
    }
    void setProgressValue(int v) override
    {
        value = v;
        values << v;
    }
    int progressValue() const override { return value; }
};

#ifdef AMB_TEST_WORKER
// Runs an operation in a process of its own and kills it (SIGKILL) once it
// has reached `stage`. False when it never got there.
inline bool killWorkerAt(const QString &operation, const QString &folder, const QString &stage,
                         const QStringList &extra = {})
{
    QProcess worker;
    worker.start(QStringLiteral(AMB_TEST_WORKER), QStringList{operation, folder, stage} + extra);
    if (!worker.waitForStarted())
        return false;
    QByteArray output;
    while (!output.contains("stopped\n")) {
        if (!worker.waitForReadyRead(30000)) {
            worker.kill();
            worker.waitForFinished();
            qWarning() << output << worker.readAllStandardError();
            return false;
        }
        output += worker.readAllStandardOutput();
    }
    worker.kill();
    return worker.waitForFinished(10000) && worker.exitStatus() == QProcess::CrashExit;
}
#endif

#ifdef AMB_TEST_LOCKHOLDER
// What another workstation got when it opened the archives of a folder and
// saved one statement (in a process of its own, as the main program).
struct WorkstationSave
{
    bool saved = false;
    QString refusal; // what it was told, when it could not open or save
    int tries = 0;   // of the lock file it was refused on: 1 when at once
};

inline WorkstationSave saveFromAnotherWorkstation(const MaintenanceFolder &folder, const QString &statement)
{
    QProcess workstation;
    workstation.start(QStringLiteral(AMB_TEST_LOCKHOLDER), {folder.folder(), folder.password(), statement});
    workstation.closeWriteChannel(); // it lets go as soon as it has saved
    WorkstationSave result;
    if (!workstation.waitForFinished(30000)) {
        workstation.kill();
        workstation.waitForFinished();
        result.refusal = QStringLiteral("(no answer)");
        return result;
    }
    const QByteArray said = workstation.readAllStandardOutput();
    result.saved = workstation.exitCode() == 0 && said.startsWith("saved\n");
    if (said.startsWith("tries "))
        result.tries = said.mid(6).trimmed().toInt();
    result.refusal = QString::fromUtf8(workstation.readAllStandardError()).trimmed();
    return result;
}

// Has another workstation try to save `statement` the first time the
// operation run next reaches `stage`; `result` says what it got.
inline void saveFromAnotherWorkstationAt(const QString &stage, const MaintenanceFolder &folder,
                                         const QString &statement, std::optional<WorkstationSave> &result)
{
    amb::maint::setCheckpointHook([stage, &folder, statement, &result](const QString &reached) {
        if (reached == stage && !result)
            result = saveFromAnotherWorkstation(folder, statement);
    });
}

// How a workstation is refused while the maintenance holds the archives: at
// once, with the lock file named.
inline const QString kHeldByMaintenance = QStringLiteral("L'archivio è in uso esclusivo da parte di un altro programma (");
#endif
