// The lock files "<name>.ldb" that every connection holds beside its
// databases: held while open, removed by the last holder, stale when their
// program is gone.
#include "ArchiveLock.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
