// One AmbrivoV for each program folder: a second program started on a folder
// already in use says so and ends before it touches the working copy
// (locdata.mdb, which the two would share), also when the user deletes what
// looks like a lock file; a program killed outright leaves nothing that
// stops the next one.
#include "ArchiveLock.h"
#include "ProgramExit.h"
#include "ProgramFixture.h"
#include "ScriptedDialogs.h"
#include "Shell.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

using namespace amb;
using namespace amb::shell;

namespace {

void serverDataSource(const ProgramFixture &folder)
{
    QFile file(folder.path(QStringLiteral("ambrivov.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((folder.folder() + QStringLiteral("/\r\n0\r\n")).toLocal8Bit());
}

// Whether process `pid` holds an advisory lock on `path`, as the kernel lists
// it. Looking does not take the lock, so it cannot get in the program's way.
bool holdsLock(qint64 pid, const QString &path)
{
    struct stat file{};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; waiters carry "->".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> device = fields.at(5).split(':');
        if (fields.at(4).toLongLong() == pid && device.size() == 3
            && device.at(2).toULongLong() == static_cast<qulonglong>(file.st_ino))
            return true;
    }
    return false;
}

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_folder;
    std::vector<std::unique_ptr<QProcess>> m_programs;

    // Whether `program` holds the program folder: the folder itself, or its
    // lock file where the file system locks no folders.
    bool holdsFolder(const QProcess &program) const
    {
        return holdsLock(program.processId(), m_folder->folder())
            || holdsLock(program.processId(), Shell::programLockFile(m_folder->folder()));
    }

    // AmbrivoV of the temporary program folder, started without a screen.
    QProcess &startProgram()
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        program->setProcessEnvironment(environment);
        program->start(m_folder->path(QStringLiteral("AmbrivoV")), {});
        m_programs.push_back(std::move(program));
        return *m_programs.back();
    }

    // Waits (at most 30 s) until `program` holds the program folder.
    bool waitUntilHolding(QProcess &program)
    {
        if (!program.waitForStarted(30000))
            return false;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (holdsFolder(program))
                return true;
            if (program.state() != QProcess::Running) {
                qWarning() << "ended before holding the folder:" << program.readAllStandardError();
                return false;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // Where the program holds the folder itself, and where the file system
    // locks no folders and the hold falls back on the lock file.
    static void foldersLockableOrNot()
    {
        QTest::addColumn<bool>("foldersLockable");
        QTest::newRow("the folder held") << true;
        QTest::newRow("the lock file, where folders cannot be locked") << false;
    }

    // Starts a program that must refuse: it ends at once with the message.
    void expectRefusal()
    {
        QProcess &second = startProgram();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QString shown = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(shown.contains(QStringLiteral("Ambrivo V\n") + Shell::alreadyRunningText(m_folder->folder())),
                 qPrintable(shown));
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        serverDataSource(*m_folder);
    }

    void cleanup()
    {
        for (auto &program : m_programs) {
            program->kill();
            program->waitForFinished(10000);
        }
        m_programs.clear();
        m_folder.reset();
        ProgramExit::reset();
        FolderLock::setFoldersLockable(true);
    }

    void aSecondProgramOnTheSameFolderStops()
    {
        QProcess &first = startProgram();
        QVERIFY(waitUntilHolding(first));
        expectRefusal();
        // The first goes on working and still holds the folder.
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(holdsFolder(first));
    }

    void aKilledProgramDoesNotBlockTheNextStart()
    {
        QProcess &crashed = startProgram();
        QVERIFY(waitUntilHolding(crashed));
        crashed.kill();
        QVERIFY(crashed.waitForFinished(10000));
        QCOMPARE(crashed.exitStatus(), QProcess::CrashExit);

        QProcess &next = startProgram();
        QVERIFY(waitUntilHolding(next));
        expectRefusal();
    }

    // A user who deletes the lock file of the running program (or every
    // file the program does not have open) lets no second program in: where
    // the program holds the folder itself, and where the file system locks
    // no folders and the hold falls back on the lock file.
    void deletingTheLockFileLetsNoSecondProgramIn_data() { foldersLockableOrNot(); }

    void deletingTheLockFileLetsNoSecondProgramIn()
    {
        QFETCH(bool, foldersLockable);
        FolderLock::setFoldersLockable(foldersLockable);
        ScriptedDialogs *dialogs = ScriptedDialogs::install();
        ProgramExit::setHandler([](int) {});
        Shell first(m_folder->folder());
        QVERIFY(first.start());
        const QString lockFile = Shell::programLockFile(m_folder->folder());
        // The lock file is there only where the hold falls back on it.
        QCOMPARE(QFile::exists(lockFile), !foldersLockable);
        QVERIFY(!QFile::exists(lockFile) || QFile::remove(lockFile));
        for (int attempt = 0; attempt < 2; ++attempt) {
            Shell second(m_folder->folder());
            QVERIFY2(!second.start(), "a second program got in");
            QVERIFY(!second.state().base());
        }
        const QString refusal = Shell::alreadyRunningText(m_folder->folder());
        QCOMPARE(dialogs->texts(), QStringList({refusal, refusal}));
    }

    // In one process, through the dialog seam: the refusal's box, and the
    // folder free again once the first program ends, with no file left.
    void theFolderIsFreeOnceTheProgramEnds_data() { foldersLockableOrNot(); }

    void theFolderIsFreeOnceTheProgramEnds()
    {
        QFETCH(bool, foldersLockable);
        FolderLock::setFoldersLockable(foldersLockable);
        const QString lockFile = Shell::programLockFile(m_folder->folder());
        ScriptedDialogs *dialogs = ScriptedDialogs::install();
        ProgramExit::setHandler([](int) {});
        auto first = std::make_unique<Shell>(m_folder->folder());
        QVERIFY(first->start());
        QVERIFY(dialogs->boxes().isEmpty());
        {
            Shell second(m_folder->folder());
            QVERIFY(!second.start());
            QCOMPARE(dialogs->texts(), QStringList{Shell::alreadyRunningText(m_folder->folder())});
            QCOMPARE(dialogs->last().title, QStringLiteral("Ambrivo V"));
            QCOMPARE(int(dialogs->last().icon), int(ui::Icon::Warning));
            QVERIFY(!second.state().base());
        }
        QCOMPARE(QFile::exists(lockFile), !foldersLockable);
        first.reset();
        QVERIFY(!QFile::exists(lockFile));
        dialogs->clear();
        Shell again(m_folder->folder());
        QVERIFY(again.start());
        QVERIFY(dialogs->boxes().isEmpty());
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
