// The lock files "<name>.ldb" that every connection holds beside its
// databases: held while open, removed by the last holder, stale when their
// program is gone.
#include "ArchiveLock.h"
#include "Database.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

using namespace amb;

namespace {
const QString kPassword = QStringLiteral("abc");
const QStringList kArchives = {QStringLiteral("user"), QStringLiteral("data"), QStringLiteral("locdata")};
} // namespace

class TestArchiveLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString lockFile(const QString &archive) const { return path(archive + QStringLiteral(".ldb")); }

    QSqlDatabase openAll(const QString &name)
    {
        return Session::openWorkstation(name, path(QStringLiteral("user.mdb")), path(QStringLiteral("data.mdb")),
                                        path(QStringLiteral("locdata.mdb")), kPassword);
    }

    QStringList heldNames() const
    {
        QStringList names;
        for (const QString &file : ArchiveLock::heldIn(m_dir.path()))
            names << QFileInfo(file).fileName();
        return names;
    }

    QStringList archivePaths() const
    {
        QStringList paths;
        for (const QString &archive : kArchives)
            paths << path(archive + QStringLiteral(".mdb"));
        return paths;
    }

    // What the second program did, run to its end (its input closed at
    // once): its exit code, what it wrote to the error output, and what it
    // said on its standard output.
    struct HolderRun
    {
        int code = -1;
        QString refusal;
        QByteArray said;
    };

    static HolderRun runHolder(const QString &program, const QStringList &arguments)
    {
        QProcess holder;
        holder.start(program, arguments);
        holder.closeWriteChannel();
        if (!holder.waitForFinished(30000)) {
            holder.kill();
            holder.waitForFinished();
            return {-1, QStringLiteral("(no answer)"), {}};
        }
        return {holder.exitCode(), QString::fromUtf8(holder.readAllStandardError()).trimmed(),
                holder.readAllStandardOutput()};
    }

    void startHolder(QProcess &holder)
    {
        holder.start(QStringLiteral(AMB_TEST_LOCKHOLDER), {m_dir.path(), kPassword});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &archive : kArchives) {
            const QString file = path(archive + QStringLiteral(".mdb"));
            QFile::remove(file);
            {
                QSqlDatabase database = Session::openFile(QStringLiteral("maker"), file, true);
                Session::stampPassword(database, db::Local, kPassword);
            }
            Session::close(QStringLiteral("maker"));
        }
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files), QStringList());
    }

    void cleanup()
    {
        ArchiveLock::setBeforeHoldHook(nullptr);
        Session::close(QStringLiteral("a"));
        Session::close(QStringLiteral("b"));
    }

    void aConnectionHoldsALockFileBesideEachDatabaseUntilClosed()
    {
        openAll(QStringLiteral("a"));
        for (const QString &archive : kArchives) {
            QVERIFY(QFile::exists(lockFile(archive)));
            QVERIFY(ArchiveLock::isHeld(lockFile(archive)));
        }
        QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));
        Session::close(QStringLiteral("a"));
        for (const QString &archive : kArchives)
            QVERIFY(!QFile::exists(lockFile(archive)));
        QVERIFY(heldNames().isEmpty());
    }

    void theLastOfTwoHandlesRemovesTheFile()
    {
        openAll(QStringLiteral("a"));
        Session::open(QStringLiteral("b"), path(QStringLiteral("data.mdb")), {}, kPassword);
        Session::close(QStringLiteral("a"));
        QVERIFY(QFile::exists(lockFile(QStringLiteral("data"))));
        QCOMPARE(heldNames(), QStringList({"data.ldb"}));
        QVERIFY(!QFile::exists(lockFile(QStringLiteral("user"))));
        Session::close(QStringLiteral("b"));
        QVERIFY(!QFile::exists(lockFile(QStringLiteral("data"))));
    }

    void aFileNobodyHoldsIsStaleAndRemoved()
    {
        for (const QString &name : {QStringLiteral("data.ldb"), QStringLiteral("Altro.LDB")}) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by a program that crashed");
        }
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("cartella.ldb")));
        QVERIFY(heldNames().isEmpty());
        QVERIFY(!QFile::exists(path(QStringLiteral("data.ldb"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("Altro.LDB"))));
        // Only ordinary files count.
        QVERIFY(QFileInfo(path(QStringLiteral("cartella.ldb"))).isDir());
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("cartella.ldb")));
        // A program opening the archive afterwards holds a new file.
        openAll(QStringLiteral("a"));
        QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));
    }

    void aCheckBetweenOpeningAndHoldingRemovesTheFileAndTheHolderTakesANewOne()
    {
        int calls = 0;
        bool checkFoundItHeld = true;
        ArchiveLock::setBeforeHoldHook([&](const QString &file) {
            if (++calls == 1)
                checkFoundItHeld = ArchiveLock::isHeld(file); // nobody holds it yet: removed
        });
        {
            ArchiveLock lock(path(QStringLiteral("data.mdb")));
            QVERIFY(!checkFoundItHeld);
            QCOMPARE(calls, 2);
            QVERIFY(QFile::exists(lockFile(QStringLiteral("data"))));
            QVERIFY(ArchiveLock::isHeld(lockFile(QStringLiteral("data"))));
        }
        QVERIFY(!QFile::exists(lockFile(QStringLiteral("data"))));
    }

    void aHolderWaitsWhileACheckHasTheFileExclusively()
    {
        const QByteArray file = QFile::encodeName(lockFile(QStringLiteral("data")));
        int checker = ::open(file.constData(), O_RDWR | O_CREAT, 0666);
        QVERIFY(checker >= 0);
        QCOMPARE(::flock(checker, LOCK_EX | LOCK_NB), 0);
        int calls = 0;
        ArchiveLock::setBeforeHoldHook([&](const QString &) {
            // The check lets go on the holder's second try.
            if (++calls == 2) {
                ::close(checker);
                checker = -1;
            }
        });
        ArchiveLock lock(path(QStringLiteral("data.mdb")));
        QCOMPARE(calls, 2);
        QVERIFY(ArchiveLock::isHeld(lockFile(QStringLiteral("data"))));
        if (checker >= 0)
            ::close(checker);
    }

    // A maintenance that ended without letting go (killed) leaves its mark
    // in the lock file. Once programs hold the file again, the mark is
    // stale: when the last of them checks whether it may remove the file, it
    // has the file exclusively for a moment, and a program opening the
    // archive just then waits for that check, as for any other.
    void aMarkLeftByAKilledMaintenanceTurnsNobodyAway()
    {
        const QString archive = path(QStringLiteral("data.mdb"));
        const QByteArray file = QFile::encodeName(lockFile(QStringLiteral("data")));
        const pid_t maintenance = ::fork();
        if (maintenance == 0) {
            ExclusiveArchiveHold hold({archive});
            ::_exit(hold.held() ? 0 : 1); // without letting go
        }
        int status = 0;
        QCOMPARE(::waitpid(maintenance, &status, 0), maintenance);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // Two programs open the archive (the second one here through its
        // own descriptor), and the first lets go.
        auto first = std::make_unique<ArchiveLock>(archive);
        struct Descriptor
        {
            int fd;
            QString lockFile;
            ~Descriptor()
            {
                if (fd >= 0)
                    ::close(fd);
                ArchiveLock::isHeld(lockFile); // removes what a failure left
            }
        } second{::open(file.constData(), O_RDWR), lockFile(QStringLiteral("data"))};
        QVERIFY(second.fd >= 0);
        QCOMPARE(::flock(second.fd, LOCK_SH | LOCK_NB), 0);
        first.reset();
        QVERIFY(QFile::exists(lockFile(QStringLiteral("data"))));

        int calls = 0;
        ArchiveLock::setBeforeHoldHook([&](const QString &) {
            ++calls;
            if (calls == 1) {
                // The second one lets go: its check has the file...
                QCOMPARE(::flock(second.fd, LOCK_EX | LOCK_NB), 0);
            } else if (calls == 2) {
                // ...and removes it.
                ::unlink(file.constData());
                ::close(second.fd);
                second.fd = -1;
            }
        });
        try {
            ArchiveLock third(archive);
            QCOMPARE(calls, 3);
            QVERIFY(ArchiveLock::isHeld(lockFile(QStringLiteral("data"))));
        } catch (const DbError &error) {
            QFAIL(qPrintable(error.message()));
        }
    }

    void anExclusiveHoldTurnsOtherProgramsAwayAtOnceWhileThisOneWorks()
    {
        {
            ExclusiveArchiveHold hold(archivePaths());
            QVERIFY(hold.held());
            hold.requireHeld();
            QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));

            // This program's own connections open, write and close as usual.
            QSqlDatabase database = openAll(QStringLiteral("a"));
            Sql::exec(database, QStringLiteral("CREATE TABLE data.Prova (Testo TEXT)"));
            database = QSqlDatabase();
            Session::close(QStringLiteral("a"));
            // Also when it names the archive through a link to its folder.
            const QString link = QDir::temp().filePath(QStringLiteral("ambrivo-link-%1").arg(::getpid()));
            QFile::remove(link);
            QVERIFY(QFile::link(m_dir.path(), link));
            Session::open(QStringLiteral("b"), QDir(link).filePath(QStringLiteral("data.mdb")), {}, kPassword);
            Session::close(QStringLiteral("b"));
            QFile::remove(link);
            {
                // Holds nest: the inner one lets go, the outer still holds.
                ExclusiveArchiveHold inner({path(QStringLiteral("data.mdb"))});
                QVERIFY(inner.held());
            }
            QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));

            // Another program is refused at its first try, without the wait
            // meant for a check that has the file for a moment.
            const auto [code, refusal, said] = runHolder(QStringLiteral(AMB_TEST_LOCKHOLDER), {m_dir.path(), kPassword});
            QCOMPARE(code, 1);
            QCOMPARE(refusal, QStringLiteral("L'archivio è in uso esclusivo da parte di un altro programma (%1)")
                                  .arg(QDir::toNativeSeparators(lockFile(QStringLiteral("locdata")))));
            QCOMPARE(said, QByteArray("tries 1\n"));
        }
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files), QStringList());
        QProcess holder;
        startHolder(holder);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
    }

    void anExclusiveHoldIsRefusedWhileAnotherProgramHasAnArchiveOpen()
    {
        QProcess holder;
        startHolder(holder);
        {
            ExclusiveArchiveHold hold(archivePaths());
            QVERIFY(!hold.held());
            try {
                hold.requireHeld();
                QFAIL("no refusal");
            } catch (const DbError &error) {
                QVERIFY2(error.message().startsWith(QStringLiteral("L'archivio è aperto da un altro programma (")),
                         qPrintable(error.message()));
            }
        }
        // Nothing of the refused hold stays: the other program keeps its own.
        QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files), QStringList());
    }

    // A lock file that cannot be created in a folder this user may not write
    // to: the reason names the folder, not what a read-only retry met. A
    // lock file there that this user may not open, in a folder it may write
    // to: the reason names the file, not the folder.
    void aLockFileThatCannotBeOpenedNamesWhatRefusedIt_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("a folder that cannot be written") << false;
        QTest::newRow("a lock file that cannot be opened") << true;
    }

    void aLockFileThatCannotBeOpenedNamesWhatRefusedIt()
    {
        QFETCH(bool, folderWritable);
        QDir(m_dir.path()).mkdir(QStringLiteral("solalettura"));
        const QString folder = path(QStringLiteral("solalettura"));
        for (const QString &archive : kArchives) {
            const QString name = archive + QStringLiteral(".mdb");
            QVERIFY(QFile::copy(path(name), QDir(folder).filePath(name)));
            if (folderWritable)
                QVERIFY(::chmod(QFile::encodeName(QDir(folder).filePath(name)).constData(), 0666) == 0);
        }
        const QString lockFile = QDir(folder).filePath(QStringLiteral("locdata.ldb"));
        if (folderWritable) {
            testfiles::writeFile(lockFile, QByteArray());
            QVERIFY(::chmod(QFile::encodeName(lockFile).constData(), 0) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderWritable ? 0777 : 0555) == 0);
        QString program = QStringLiteral(AMB_TEST_LOCKHOLDER);
        QStringList arguments = {folder, kPassword};
        if (::geteuid() == 0) {
            // The superuser writes anywhere: the program runs as nobody.
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("setpriv is needed to run the program as an ordinary user");
            QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther
                                                          | QFile::ExeOther));
            arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups"), program}
                      + arguments;
            program = setpriv;
        }
        const auto [code, refusal, said] = runHolder(program, arguments);
        QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
        QCOMPARE(code, 1);
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        if (folderWritable) {
            QCOMPARE(refusal, QStringLiteral("Impossibile aprire il file di blocco %1: l'utente non può leggerlo né "
                                             "scriverlo (errore del sistema: %2).\nDare all'utente il permesso di "
                                             "leggere e scrivere il file, oppure toglierlo quando nessun programma usa "
                                             "gli archivi; poi riprovare.")
                                  .arg(QDir::toNativeSeparators(lockFile), denied));
        } else {
            QCOMPARE(refusal, QStringLiteral("Impossibile creare il file di blocco %1: non è possibile scrivere nella "
                                             "cartella %2 (errore del sistema: %3).\nVerificare i permessi della "
                                             "cartella.")
                                  .arg(QDir::toNativeSeparators(lockFile), QDir::toNativeSeparators(folder), denied));
        }
        QVERIFY(QDir(folder).removeRecursively());
    }

    // The fair wait between workstations rests on the tickets waiters note,
    // not on anybody's clock: a wait noted since the holder last asked lets
    // the waiter in first, once.
    void aHolderLetsInFirstWhoeverWaitedSinceItLastAsked()
    {
        const QString archive = path(QStringLiteral("data.mdb"));
        ArchiveLock holder(archive);
        ArchiveLock waiter(archive);
        QVERIFY(!holder.othersWaitedSinceLastAsked());
        waiter.noteWaiting();
        QVERIFY(holder.othersWaitedSinceLastAsked());
        QVERIFY2(!holder.othersWaitedSinceLastAsked(), "one wait let in first twice");
        QVERIFY2(!waiter.othersWaitedSinceLastAsked(), "a waiter let itself in first");
        waiter.noteWaiting();
        waiter.noteWaiting();
        QVERIFY(holder.othersWaitedSinceLastAsked());
        // A hold taken after a wait was noted owes it nothing.
        ArchiveLock later(archive);
        QVERIFY(!later.othersWaitedSinceLastAsked());
    }

    void anotherProcessHoldsTheFilesUntilItCloses()
    {
        QProcess holder;
        startHolder(holder);
        QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));
        // This process shares them, and letting go leaves the other's hold.
        openAll(QStringLiteral("a"));
        Session::close(QStringLiteral("a"));
        QCOMPARE(heldNames(), QStringList({"data.ldb", "locdata.ldb", "user.ldb"}));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files), QStringList());
    }

    void aKilledProcessLeavesFilesThatNobodyHolds()
    {
        QProcess holder;
        startHolder(holder);
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files).size(), 3);
        QVERIFY(heldNames().isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.ldb")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestArchiveLock)
#include "tst_archivelock.moc"
