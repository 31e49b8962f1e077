// The lock registry: who may edit a record, across users and workstations.
#include "BaseFixture.h"
#include "Database.h"
#include "LockRegistry.h"
#include "ScriptedDialogs.h"
#include "SecondWorkstation.h"

#include <QtTest>

using namespace amb;

namespace {
LockRequest invoiceLock(LockMode mode, const QString &date = QStringLiteral("20/01/2026"),
                        const QString &number = QStringLiteral("1"))
{
    LockRequest request;
    request.mode = mode;
    request.module = QStringLiteral("MODULO FATTURE");
    request.description = QStringLiteral("Fattura di Vendita/Accompagnatoria");
    request.table = QStringLiteral("FATVETes");
    request.keys[0] = {date, QStringLiteral("DataReg"), KeyType::Date};
    request.keys[1] = {number, QStringLiteral("NumInt"), KeyType::Number};
    return request;
}

int lockRows(IBase &base)
{
    return Sql::value(base.database(), QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE Tabella IS NOT NULL")).toInt();
}
} // namespace

class TestLocks : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_folder;
    ScriptedDialogs *m_dialogs = nullptr;

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        m_dialogs = ScriptedDialogs::install();
    }

    void cleanup() { m_folder.reset(); }

    void oneEditorAtATime()
    {
        auto mario = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        auto admin = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC2"));

        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Edit)));
        QCOMPARE(lockRows(*mario), 1);
        // Asking again on the same workstation is granted without a second row.
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Edit)));
        QCOMPARE(lockRows(*mario), 1);
        QVERIFY(m_dialogs->boxes().isEmpty());

        // The same record written another way (ISO date, "01") is the same lock.
        QVERIFY(!admin->lockRecord(invoiceLock(LockMode::Edit, QStringLiteral("2026-01-20"), QStringLiteral("01"))));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("Dato in Modifica da Altro Utente.\nUtente : MARIO\nPostazione : PC1"));
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));

        // A test and a delete refused too; the test says nothing.
        QVERIFY(!admin->lockRecord(invoiceLock(LockMode::Test)));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY(!admin->lockRecord(invoiceLock(LockMode::Delete)));
        QCOMPARE(m_dialogs->boxes().size(), 2);
        const auto holder = admin->lockHolder(invoiceLock(LockMode::Test));
        QVERIFY(holder.has_value());
        QCOMPARE(holder->workstation, QStringLiteral("PC1"));

        // Another record is free.
        QVERIFY(admin->lockRecord(invoiceLock(LockMode::Edit, QStringLiteral("20/01/2026"), QStringLiteral("2"))));

        // Released, the record goes to the other user.
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Release)));
        QVERIFY(admin->lockRecord(invoiceLock(LockMode::Edit)));
    }

    void anotherWorkstationOfTheSameUserIsAnotherHolder()
    {
        auto first = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        auto second = makeBase(*m_folder, QStringLiteral("mario"), QStringLiteral("PC2"));
        auto sameAgain = makeBase(*m_folder, QStringLiteral("mario"), QStringLiteral("pc1"));
        QVERIFY(first->lockRecord(invoiceLock(LockMode::Edit)));
        QVERIFY(!second->lockRecord(invoiceLock(LockMode::Edit)));
        // The user code and the workstation are matched without regard to case.
        QVERIFY(sameAgain->lockRecord(invoiceLock(LockMode::Edit)));
    }

    void testAndDeleteLeaveNoRow()
    {
        auto base = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        QVERIFY(base->lockRecord(invoiceLock(LockMode::Test)));
        QVERIFY(base->lockRecord(invoiceLock(LockMode::Delete)));
        QCOMPARE(lockRows(*base), 0);
    }

    void releaseRemovesOnlyTheHoldersRow()
    {
        auto mario = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        auto admin = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC2"));
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Edit)));
        // A release by someone who does not hold it takes nothing away.
        QVERIFY(admin->lockRecord(invoiceLock(LockMode::Release)));
        QCOMPARE(lockRows(*mario), 1);
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Release)));
        QCOMPARE(lockRows(*mario), 0);
    }

    void sessionRow()
    {
        auto base = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        QVERIFY(base->registerSession(QStringLiteral("AMBRIVO V"), QStringLiteral("Mario"), QStringLiteral("PC1")));
        const auto rows = Sql::records(base->database(), QStringLiteral("SELECT User, Postazione, Modulo, Tabella FROM usr.Accessi"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("Mario"));
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("AMBRIVO V"));
        QVERIFY(rows[0].value(3).isNull());
        // A login row locks no record.
        QVERIFY(base->lockRecord(invoiceLock(LockMode::Edit)));
    }

    // The second workstation asks for the record while the first holds its
    // write transaction with the record's row written but not committed: it
    // waits for the first to finish, then finds the record held.
    void aSecondWorkstationWaitsForTheFirstsWrite()
    {
        auto mario = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        QSqlDatabase first = mario->database();
        Transaction write(first);
        QVERIFY(base::LockRegistry(first, {QStringLiteral("MARIO"), QStringLiteral("PC1")})
                    .acquire(invoiceLock(LockMode::Edit)));
        bool granted = true;
        QString error;
        SecondWorkstation second(m_folder->path(QStringLiteral("user.mdb")), m_folder->path(QStringLiteral("data.mdb")),
                                 m_folder->path(QStringLiteral("locdata.mdb")), m_folder->password(),
                                 [&](QSqlDatabase &database) {
                                     try {
                                         granted = base::LockRegistry(database, {QStringLiteral("ADMIN"), QStringLiteral("PC2")})
                                                       .acquire(invoiceLock(LockMode::Edit));
                                     } catch (const DbError &failure) {
                                         error = failure.message();
                                     }
                                 });
        QVERIFY(second.waitUntilBlockedOrDone());
        write.commit();
        second.join();
        QCOMPARE(error, QString());
        QVERIFY(second.wasBlocked());
        QVERIFY(!granted);
        QCOMPARE(lockRows(*mario), 1);
    }

    // A key that is missing or empty would hold nothing: the request is
    // refused with a message and nothing is written, so two workstations can
    // never both think they hold the record.
    void aLockWithoutAKeyIsRefused_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("number");
        QTest::newRow("null date") << QString() << QStringLiteral("1");
        QTest::newRow("empty date") << QStringLiteral("") << QStringLiteral("1");
        QTest::newRow("blank number") << QStringLiteral("20/01/2026") << QStringLiteral("   ");
    }

    void aLockWithoutAKeyIsRefused()
    {
        QFETCH(QString, date);
        QFETCH(QString, number);
        auto mario = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
        auto admin = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC2"));
        for (LockMode mode : {LockMode::Edit, LockMode::Test, LockMode::Delete}) {
            m_dialogs->clear();
            QVERIFY(!mario->lockRecord(invoiceLock(mode, date, number)));
            QCOMPARE(m_dialogs->boxes().size(), 1);
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Impossibile Bloccare il Dato: la Chiave del Record è Vuota."));
        }
        QVERIFY(!admin->lockRecord(invoiceLock(LockMode::Edit, date, number)));
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Release, date, number)));
        QCOMPARE(lockRows(*mario), 0);
        // A date the date helper cannot read is still one text for one record.
        QVERIFY(mario->lockRecord(invoiceLock(LockMode::Edit, QStringLiteral("31/02/2026"), QStringLiteral("1"))));
        QVERIFY(!admin->lockRecord(invoiceLock(LockMode::Edit, QStringLiteral("31/02/2026"), QStringLiteral("1"))));
    }
};

QTEST_MAIN(TestLocks)
#include "tst_locks.moc"
