#include "ArchiveLock.h"
#include "Database.h"
#include "PasswordHash.h"
#include "ProgramSettings.h"
#include "WatchedPipe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <sys/fsuid.h>
#include <thread>
#include <unistd.h>

using namespace amb;

namespace {
const QString kPassword = QStringLiteral("abc");

// Makes a database file protected by `password` with one table.
void makeDatabase(const QString &path, const QString &password, const QString &table)
{
    {
        QSqlDatabase database = Session::openFile(QStringLiteral("maker"), path, true);
        Sql::exec(database, QStringLiteral("CREATE TABLE %1 (Codice TEXT COLLATE UNOCASE PRIMARY KEY, Valore INTEGER)")
                                .arg(table));
        Session::stampPassword(database, db::Local, password);
    }
    Session::close(QStringLiteral("maker"));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QSqlDatabase openAll(const QString &name, const QString &password = kPassword)
    {
        return Session::openWorkstation(name, path(QStringLiteral("user.mdb")), path(QStringLiteral("data.mdb")),
                                        path(QStringLiteral("locdata.mdb")), password);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &name : {QStringLiteral("user.mdb"), QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb")}) {
            QFile::remove(path(name));
            makeDatabase(path(name), kPassword, QStringLiteral("T"));
        }
    }

    void cleanup()
    {
        Session::close(QStringLiteral("a"));
        Session::close(QStringLiteral("b"));
    }

    void attachesTheThreeDatabasesUnderFixedNames()
    {
        QSqlDatabase database = openAll(QStringLiteral("a"));
        Sql::exec(database, QStringLiteral("INSERT INTO usr.T VALUES ('U', 1)"));
        Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('D', 2)"));
        Sql::exec(database, QStringLiteral("INSERT INTO main.T VALUES ('L', 3)"));
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT Valore FROM usr.T")).toInt(), 1);
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT Valore FROM data.T")).toInt(), 2);
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT Valore FROM main.T")).toInt(), 3);
        QCOMPARE(Sql::tables(database, db::Data), QStringList({QStringLiteral("DbSecurity"), QStringLiteral("T")}));
        QCOMPARE(Sql::value(database, QStringLiteral("PRAGMA data.journal_mode")).toString(), QStringLiteral("delete"));
    }

    void collationIgnoresCaseAndAccentsCase()
    {
        QSqlDatabase database = openAll(QStringLiteral("a"));
        Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES (?, 1)"), {QStringLiteral("MARIO")});
        Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES (?, 2)"), {QStringLiteral("CITTÀ")});
        Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES (?, 3)"), {QStringLiteral("O\"Neil's")});
        const QString find = QStringLiteral("SELECT Valore FROM data.T WHERE Codice = ?");
        QCOMPARE(Sql::value(database, find, {QStringLiteral("mario")}).toInt(), 1);
        QCOMPARE(Sql::value(database, find, {QStringLiteral("città")}).toInt(), 2);
        QCOMPARE(Sql::value(database, find, {QStringLiteral("o\"neil'S")}).toInt(), 3);
        QVERIFY(!Sql::value(database, find, {QStringLiteral("citta")}).isValid());
        // The key is unique without regard to case.
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('Mario', 9)")));
    }

    void collationOrdersUtf8TextAsItOrdersUtf16Text()
    {
        // SQLite compares the text of a UTF-8 database with the collation's
        // UTF-8 form and that of a UTF-16 database with its UTF-16 form: both
        // must give every pair the same order, or an index would be read in
        // another order than it was written.
        const QStringList texts = {
            QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("Ab"),
            QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("abcà"), QStringLiteral("ABCÀ"),
            QStringLiteral("àbc"), QStringLiteral("Àbc"), QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("é"),
            QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("straße"), QStringLiteral("STRASSE"),
            QStringLiteral("İ"), QStringLiteral("i"), QStringLiteral("ı"), QStringLiteral("Ω"), QStringLiteral("ω"),
            QStringLiteral("日本"), QStringLiteral("a日"), QStringLiteral("A日"), QStringLiteral("\U0001D518x"),
            QStringLiteral("\U0001D518X"), QStringLiteral("Z"), QStringLiteral("_"), QStringLiteral("["),
            QStringLiteral("1"), QStringLiteral("Via Roma 1"), QStringLiteral("VIA ROMA 1 "),
            // Long common prefixes, which are compared eight bytes at a time:
            // differences of case, of letters and of length on either side of
            // the eighth and sixteenth byte, and other characters after them.
            QStringLiteral("Cliente"), QStringLiteral("Cliente "), QStringLiteral("Clienti 1"),
            QStringLiteral("Cliente 1234567"), QStringLiteral("Cliente 12345678"), QStringLiteral("cliente 12345678"),
            QStringLiteral("CLIENTE 12345678X"), QStringLiteral("Cliente 12345678x"), QStringLiteral("Cliente 12345679"),
            QStringLiteral("Cliente 1234567à"), QStringLiteral("Cliente 12345678À"), QStringLiteral("Cliente 12345678à"),
            QStringLiteral("Cliente Kelvin"), QStringLiteral("Cliente \u212Aelvin"), QStringLiteral("Cliente ſ"),
            QStringLiteral("Cliente S"), QStringLiteral("Cliente 12345 ABCDEF"), QStringLiteral("cliente 12345 abcdeg"),
            QStringLiteral("ÀÀÀÀÀÀÀÀa"), QStringLiteral("àààààààà"), QStringLiteral("ÀÀÀÀÀÀÀÀB"),
            QStringLiteral("Cliente [123456]"), QStringLiteral("Cliente {123456}"), QStringLiteral("Cliente @1234567"),
            QStringLiteral("Cliente `1234567"),
        };
        auto order = [&](const QString &file, const QString &encoding, QString *used) {
            QList<int> signs;
            {
                QSqlDatabase database = Session::openFile(QStringLiteral("order"), path(file), true);
                Sql::exec(database, QStringLiteral("PRAGMA encoding = '%1'").arg(encoding));
                Sql::exec(database, QStringLiteral("CREATE TABLE S (id INTEGER PRIMARY KEY, x TEXT COLLATE UNOCASE)"));
                for (const QString &text : texts)
                    Sql::exec(database, QStringLiteral("INSERT INTO S (x) VALUES (?)"), {text});
                const auto rows = Sql::records(database, QStringLiteral(
                    "SELECT CASE WHEN a.x < b.x THEN -1 WHEN a.x = b.x THEN 0 ELSE 1 END "
                    "FROM S a, S b ORDER BY a.id, b.id"));
                for (const QSqlRecord &row : rows)
                    signs << row.value(0).toInt();
                *used = Sql::value(database, QStringLiteral("PRAGMA encoding")).toString();
            }
            Session::close(QStringLiteral("order"));
            return signs;
        };
        QString utf8Encoding, utf16Encoding;
        const QList<int> utf8 = order(QStringLiteral("utf8.db"), QStringLiteral("UTF-8"), &utf8Encoding);
        const QList<int> utf16 = order(QStringLiteral("utf16.db"), QStringLiteral("UTF-16le"), &utf16Encoding);
        QCOMPARE(utf8Encoding, QStringLiteral("UTF-8"));
        QCOMPARE(utf16Encoding, QStringLiteral("UTF-16le"));
        QCOMPARE(utf8.size(), texts.size() * texts.size());
        QCOMPARE(utf8, utf16);
        // And it is still the order without regard to case.
        const int a = int(texts.indexOf(QStringLiteral("àbc")));
        const int b = int(texts.indexOf(QStringLiteral("Àbc")));
        QCOMPARE(utf8.at(a * texts.size() + b), 0);
    }

    void passwordIsChecked()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a"), QStringLiteral("abd")));
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a"), QString()));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("a")));
        // One database of the three with another password fails the whole open.
        QFile::remove(path(QStringLiteral("data.mdb")));
        makeDatabase(path(QStringLiteral("data.mdb")), QStringLiteral("xyz"), QStringLiteral("T"));
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a")));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("a")));
    }

    void passwordComesFromTheSettingsFile()
    {
        QTemporaryDir folder;
        ProgramSettings settings(folder.path());
        QVERIFY(!settings.databasePassword().has_value());
        settings.setDatabasePassword(kPassword);
        QCOMPARE(ProgramSettings(folder.path()).databasePassword().value_or(QString()), kPassword);
        // Each database keeps only a salted hash of it.
        QSqlDatabase database = openAll(QStringLiteral("a"));
        const QString stored = Sql::value(database, QStringLiteral("SELECT Hash FROM usr.DbSecurity")).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains(kPassword));
        QVERIFY(PasswordHash::verify(kPassword, stored));
        QVERIFY(!PasswordHash::verify(kPassword.toUpper(), stored));
    }

    void damagedForeignOrMissingFilesFailAtOpen()
    {
        QFile damaged(path(QStringLiteral("data.mdb")));
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a")));

        // A real SQLite file that is not one of ours (no password hash).
        QFile::remove(path(QStringLiteral("data.mdb")));
        {
            QSqlDatabase foreign = Session::openFile(QStringLiteral("b"), path(QStringLiteral("data.mdb")), true);
            Sql::exec(foreign, QStringLiteral("CREATE TABLE X (a)"));
        }
        Session::close(QStringLiteral("b"));
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a")));

        // A missing file is reported, never created.
        QFile::remove(path(QStringLiteral("data.mdb")));
        QVERIFY_THROWS_EXCEPTION(DbError, openAll(QStringLiteral("a")));
        QVERIFY(!QFile::exists(path(QStringLiteral("data.mdb"))));
    }

    void failedTransactionLeavesNothing()
    {
        QSqlDatabase database = openAll(QStringLiteral("a"));
        try {
            Transaction transaction(database);
            Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('A', 1)"));
            Sql::exec(database, QStringLiteral("INSERT INTO main.T VALUES ('A', 1)"));
            Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('a', 2)")); // duplicate key
            transaction.commit();
            QFAIL("the duplicate key should have failed");
        } catch (const DbError &) {
        }
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.T")).toInt(), 0);
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT count(*) FROM main.T")).toInt(), 0);
    }

    void innerTransactionBelongsToTheOuterOne()
    {
        QSqlDatabase database = openAll(QStringLiteral("a"));
        {
            Transaction outer(database);
            Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('A', 1)"));
            {
                Transaction inner(database);
                QVERIFY(inner.isNested());
                Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('B', 2)"));
                // not committed: only the inner part is undone
            }
            {
                Transaction inner(database);
                Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('C', 3)"));
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT group_concat(Codice, '') FROM "
                                                     "(SELECT Codice FROM data.T ORDER BY Codice)"))
                     .toString(),
                 QStringLiteral("AC"));

        // An inner commit does not survive the outer rollback.
        {
            Transaction outer(database);
            Transaction inner(database);
            Sql::exec(database, QStringLiteral("INSERT INTO data.T VALUES ('D', 4)"));
            inner.commit();
        }
        QCOMPARE(Sql::value(database, QStringLiteral("SELECT count(*) FROM data.T")).toInt(), 2);
    }

    // The other workstation meets the writer's lock, waits, and saves once
    // the writer commits; the writer commits only after the other has met
    // its lock, whenever the other's thread gets to run.
    void secondWorkstationWaitsForTheWriter()
    {
        QSqlDatabase first = openAll(QStringLiteral("a"));
        auto transaction = std::make_unique<Transaction>(first);
        Sql::exec(first, QStringLiteral("INSERT INTO data.T VALUES ('FIRST', 1)"));

        std::mutex mutex;
        std::condition_variable changed;
        bool waiting = false;
        Session::setBusyHook([&](int) {
            {
                std::lock_guard lock(mutex);
                waiting = true;
            }
            changed.notify_all();
        });

        // The other workstation runs on its own thread with its own connection.
        QString otherError;
        const QString locdata2 = path(QStringLiteral("locdata-b.mdb"));
        QFile::remove(locdata2);
        makeDatabase(locdata2, kPassword, QStringLiteral("T"));
        std::thread other([&] {
            try {
                QSqlDatabase second = Session::openWorkstation(QStringLiteral("b"), path(QStringLiteral("user.mdb")),
                                                               path(QStringLiteral("data.mdb")), locdata2, kPassword);
                Transaction write(second);
                Sql::exec(second, QStringLiteral("INSERT INTO data.T VALUES ('SECOND', 2)"));
                write.commit();
            } catch (const DbError &error) {
                otherError = error.message();
            }
            Session::close(QStringLiteral("b"));
        });
        bool metTheLock = false;
        {
            std::unique_lock lock(mutex);
            metTheLock = changed.wait_for(lock, std::chrono::seconds(30), [&] { return waiting; });
        }
        transaction->commit();
        transaction.reset();
        other.join();
        Session::setBusyHook(nullptr);

        QVERIFY2(metTheLock, "the other workstation never waited for the writer");
        QCOMPARE(otherError, QString());
        QCOMPARE(Sql::value(first, QStringLiteral("SELECT count(*) FROM data.T")).toInt(), 2);
    }

    // The waiter retries while the holder keeps the write lock, and gets in at
    // the first retry after the holder lets go.
    void aWaiterIsGrantedOnceTheHolderLetsGo()
    {
        QSqlDatabase holder = openAll(QStringLiteral("a"));
        QSqlDatabase waiter = openAll(QStringLiteral("b"));
        auto held = std::make_unique<Transaction>(holder);
        Sql::exec(holder, QStringLiteral("INSERT INTO data.T VALUES ('HOLDER', 1)"));
        QList<int> attempts;
        Session::setBusyHook([&](int attempt) {
            attempts << attempt;
            if (attempt == 3)
                held->commit();
        });
        try {
            Sql::exec(waiter, QStringLiteral("INSERT INTO data.T VALUES ('WAITER', 2)"));
        } catch (const DbError &error) {
            Session::setBusyHook(nullptr);
            QFAIL(qPrintable(error.message()));
        }
        Session::setBusyHook(nullptr);
        held.reset();
        QCOMPARE(attempts, QList<int>({0, 1, 2, 3}));
        QCOMPARE(Sql::value(waiter, QStringLiteral("SELECT group_concat(Codice, ' ') FROM "
                                                   "(SELECT Codice FROM data.T ORDER BY Valore)"))
                     .toString(),
                 QStringLiteral("HOLDER WAITER"));
    }

    // A holder that never lets go: the waiter gives up at the deadline, with
    // the message a user reads, and the archive keeps only the holder's work.
    void aHolderThatNeverLetsGoMakesTheWaiterGiveUp()
    {
        QSqlDatabase holder = openAll(QStringLiteral("a"));
        QSqlDatabase waiter = openAll(QStringLiteral("b"));
        Session::setBusyDeadline(300);
        int attempts = 0;
        Session::setBusyHook([&](int) { ++attempts; });
        QString message;
        bool busy = false;
        QElapsedTimer timer;
        {
            Transaction held(holder);
            Sql::exec(holder, QStringLiteral("INSERT INTO data.T VALUES ('HOLDER', 1)"));
            timer.start();
            try {
                Transaction write(waiter);
                Sql::exec(waiter, QStringLiteral("INSERT INTO data.T VALUES ('WAITER', 2)"));
                write.commit();
            } catch (const DbError &error) {
                message = error.message();
                busy = error.engine().isBusy();
            }
            held.commit();
        }
        const qint64 waited = timer.elapsed();
        Session::setBusyHook(nullptr);
        Session::setBusyDeadline(0);
        QCOMPARE(message, DatabaseErrors::busy());
        QVERIFY(message.startsWith(QStringLiteral("Archivio occupato da un'altra postazione")));
        QVERIFY(busy);
        // Not before its deadline (the wait counts from the first try, after
        // the timer started); how long after depends on the machine.
        QVERIFY2(waited >= 300, qPrintable(QString::number(waited)));
        // It tried again before giving up (how often depends on how busy
        // the machine is).
        QVERIFY2(attempts >= 2, qPrintable(QString::number(attempts)));
        QCOMPARE(Sql::value(waiter, QStringLiteral("SELECT group_concat(Codice) FROM data.T")).toString(),
                 QStringLiteral("HOLDER"));
    }

    // A waiter that may not write the lock file (another user's, read-only
    // to it) takes no note of its wait there and still waits its whole
    // deadline: a holder that lets go in time lets it in, one that never
    // lets go makes it give up at the deadline, not before.
    void aWaiterThatMayNotWriteTheLockFileStillWaitsItsDeadline_data()
    {
        QTest::addColumn<bool>("holderLetsGo");
        QTest::newRow("the holder lets go") << true;
        QTest::newRow("the holder never lets go") << false;
    }

    void aWaiterThatMayNotWriteTheLockFileStillWaitsItsDeadline()
    {
        if (::geteuid() != 0)
            QSKIP("Only root can open the waiter's files as another user.");
        QFETCH(bool, holderLetsGo);
        QSqlDatabase holder = openAll(QStringLiteral("a"));
        // The archives are open to everybody; the holder's lock file of
        // data.mdb can only be read by others.
        const auto everybody = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                               | QFile::ReadOther | QFile::WriteOther;
        QVERIFY(QFile::setPermissions(m_dir.path(), everybody | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        for (const QString &name : {QStringLiteral("user.mdb"), QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb")})
            QVERIFY(QFile::setPermissions(path(name), everybody));
        const QString lockFile = ArchiveLock::fileFor(path(QStringLiteral("data.mdb")));
        QVERIFY(QFile::setPermissions(lockFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

        // The waiter opens its files as user and group "nobody" (this thread
        // only), then goes back to root: its lock file stays open read-only.
        constexpr uid_t kNobody = 65534;
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        const bool becameNobody = ::setfsuid(kNobody) == int(kNobody);
        QString openError;
        QSqlDatabase waiter;
        try {
            waiter = openAll(QStringLiteral("b"));
        } catch (const DbError &error) {
            openError = error.message();
        }
        ::setfsuid(0);
        ::setfsgid(0);
        QVERIFY(becameNobody);
        QCOMPARE(openError, QString());
        const QByteArray noteBefore = readAll(lockFile);

        Session::setBusyDeadline(600);
        int attempts = 0;
        auto held = std::make_unique<Transaction>(holder);
        Sql::exec(holder, QStringLiteral("INSERT INTO data.T VALUES ('HOLDER', 1)"));
        Session::setBusyHook([&](int attempt) {
            attempts = attempt + 1;
            if (holderLetsGo && attempt == 3)
                held->commit();
        });
        QString message;
        QElapsedTimer timer;
        timer.start();
        try {
            Sql::exec(waiter, QStringLiteral("INSERT INTO data.T VALUES ('WAITER', 2)"));
        } catch (const DbError &error) {
            message = error.message();
        }
        const qint64 waited = timer.elapsed();
        Session::setBusyHook(nullptr);
        Session::setBusyDeadline(0);
        if (!holderLetsGo)
            held->commit();
        held.reset();

        QCOMPARE(readAll(lockFile), noteBefore);
        if (holderLetsGo) {
            QCOMPARE(message, QString());
            QCOMPARE(attempts, 4);
            QCOMPARE(Sql::value(waiter, QStringLiteral("SELECT group_concat(Codice, ' ') FROM "
                                                       "(SELECT Codice FROM data.T ORDER BY Valore)"))
                         .toString(),
                     QStringLiteral("HOLDER WAITER"));
        } else {
            QCOMPARE(message, DatabaseErrors::busy());
            QVERIFY2(waited >= 600, qPrintable(QString::number(waited)));
            QVERIFY2(attempts >= 2, qPrintable(QString::number(attempts)));
            QCOMPARE(Sql::value(waiter, QStringLiteral("SELECT group_concat(Codice) FROM data.T")).toString(),
                     QStringLiteral("HOLDER"));
        }
    }

    void connectString()
    {
        QCOMPARE(ConnectString::build(QStringLiteral("abc")), QStringLiteral(";PWD=abc"));
        QCOMPARE(ConnectString::password(QStringLiteral(";PWD=abc")), QStringLiteral("abc"));
        QCOMPARE(ConnectString::password(QString()), QString());
    }

    // The engine opens an archive's files only as files: a pipe where a
    // journal goes, which the engine reads when it finds one, fails the
    // opening rather than hold it for ever, also where nothing looked
    // before (an archive made or opened to be made).
    void theEngineOpensNoPipeWhereAJournalGoes()
    {
        testfiles::WatchedPipe pipe(path(QStringLiteral("data.mdb-journal")));
        QVERIFY(pipe.made());
        bool opened = false;
        try {
            QSqlDatabase database = Session::openFile(QStringLiteral("journal"), path(QStringLiteral("data.mdb")), true);
            opened = true;
        } catch (const DbError &) {
        }
        Session::close(QStringLiteral("journal"));
        QVERIFY2(!pipe.opened(), "the pipe was opened");
        QVERIFY(!opened);
        QFile::remove(path(QStringLiteral("data.mdb-journal")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
