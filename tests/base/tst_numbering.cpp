// Numbering of documents and movements across workstations.
#include "BaseFixture.h"
#include "Database.h"
#include "Numbering.h"
#include "SecondWorkstation.h"

#include <QSet>
#include <QtTest>

using namespace amb;

namespace {
// The current year as text, the same fiscal year that makeBase gives the base, so every request
// addresses the base's own register.
const QString kYear = QString::number(QDate::currentDate().year());

// A request for the sales-invoice register of the year, checked against FATVETes; commit chooses
// between taking the number (advancing the register) and only reading the next one.
NumberRequest invoiceNumber(bool commit)
{
    return {QStringLiteral("*"), QStringLiteral("FATVE"), kYear, 5, QString(), QStringLiteral("FATVETes"), commit};
}
} // namespace

// Each test starts from a fresh copy of the demo program folder, created in init and removed in
// cleanup.
class TestNumbering : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_folder;

private Q_SLOTS:
    void init() { m_folder = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_folder.reset(); }

    void readingDoesNotTakeTakingDoes()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        // The demo holds invoices 1 and 2.
        QCOMPARE(base->nextNumber(invoiceNumber(false)), 3);
        QCOMPARE(base->nextNumber(invoiceNumber(false)), 3);
        QCOMPARE(base->nextNumber(invoiceNumber(true)), 3);
        QCOMPARE(base->nextNumber(invoiceNumber(true)), 4);
        QCOMPARE(base->nextNumber(invoiceNumber(false)), 5);
        // The register holds the last number taken, 4, not the next one.
        QCOMPARE(Sql::value(base->database(), QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = '*' "
                                                             "AND idCodice = 'FATVE' AND idEsercizio = ?"),
                            {kYear})
                     .toInt(),
                 4);
    }

    // The credit-note register does not exist for the year: taking a number creates it with the
    // number 1, a description and the documents table it is checked against.
    void aMissingRegisterIsCreated()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        const NumberRequest request{QStringLiteral("*"), QStringLiteral("FATNC"), kYear, 8, QString(),
                                    QStringLiteral("FATNCTes"), true};
        QCOMPARE(base->nextNumber(request), 1);
        const auto rows = Sql::records(base->database(),
                                       QStringLiteral("SELECT \"Desc\", Progressivo, TabellaContr FROM data.Numeratori "
                                                      "WHERE idCodice = 'FATNC' AND idEsercizio = ?"),
                                       {kYear});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("Note di Credito"));
        QCOMPARE(rows[0].value(1).toInt(), 1);
        QCOMPARE(rows[0].value(2).toString(), QStringLiteral("FATNCTes"));
    }

    void neverANumberTheArchiveHolds()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        // The register was set back below the stored invoices.
        Sql::exec(base->database(), QStringLiteral("UPDATE data.Numeratori SET Progressivo = 0 WHERE idCodice = 'FATVE'"));
        // The register at 0 would give 1, but invoices 1 and 2 are already stored, so the next
        // number comes from the highest stored invoice plus one.
        QCOMPARE(base->nextNumber(invoiceNumber(true)), 3);
    }

    // Sales and loads share MovMagaTes but are numbered apart, by causal through CauMag: the sale
    // gets 2 and the load starts at 1.
    void movementRegistersCountTheirOwnCausal()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        const NumberRequest sale{QStringLiteral("M"), QStringLiteral("VEN"), kYear, 1, QStringLiteral("CauMag"),
                                 QStringLiteral("MovMagaTes"), true};
        const NumberRequest load{QStringLiteral("M"), QStringLiteral("CAR"), kYear, 1, QStringLiteral("CauMag"),
                                 QStringLiteral("MovMagaTes"), true};
        QCOMPARE(base->nextNumber(sale), 2);
        QCOMPARE(base->nextNumber(load), 1);
    }

    // A new number looks up the highest the year holds: on an archive of
    // years of documents that must be a look into an index, not a read of
    // the year's documents (every table numbered by year, and the movements
    // numbered by causal).
    void theHighestStoredNumberIsReadFromAnIndex()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        const QSqlDatabase database = base->database();
        QStringList numbered;
        // Lists the tables of the attached data database from SQLite's schema table.
        for (const QSqlRecord &table : Sql::records(database, QStringLiteral("SELECT name FROM data.sqlite_master WHERE type = 'table' "
                                                                             "ORDER BY name"))) {
            const QString name = table.value(0).toString();
            // Only tables with both a NumInt and an idEsercizio column are numbered by year; both
            // the invoice and the movement headers must be among them.
            if (Sql::hasColumn(database, db::Data, name, QStringLiteral("NumInt"))
                && Sql::hasColumn(database, db::Data, name, QStringLiteral("idEsercizio")))
                numbered << name;
        }
        QVERIFY(numbered.contains(QStringLiteral("FATVETes")));
        QVERIFY(numbered.contains(QStringLiteral("MovMagaTes")));
        for (const QString &table : std::as_const(numbered)) {
            NumberRequest request = invoiceNumber(false);
            request.documentsTable = table;
            // Movement headers are numbered per causal, so their query is built for a movement
            // register with a causal table.
            if (table == QLatin1String("MovMagaTes")) {
                request.registerType = QStringLiteral("M");
                request.code = QStringLiteral("VEN");
                request.causalTable = QStringLiteral("CauMag");
            }
            const base::Numbering::Query query = base::Numbering::highestStoredQuery(request);
            QStringList plan;
            // EXPLAIN QUERY PLAN returns one row per step, with a detail column naming the index
            // searched or the table scanned.
            for (const QSqlRecord &step : Sql::records(database, QStringLiteral("EXPLAIN QUERY PLAN ") + query.sql, query.values))
                plan << step.value(QStringLiteral("detail")).toString();
            const QString steps = plan.join(QStringLiteral("; "));
            // The plan must use an index whose name contains "_Numerazione" and must never SCAN,
            // which in SQLite is a read through the whole table.
            QVERIFY2(steps.contains(QStringLiteral("_Numerazione")) && !steps.contains(QStringLiteral("SCAN")),
                     qPrintable(table + QStringLiteral(": ") + steps));
        }
    }

    void aRolledBackSaveConsumesNoNumber()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        QSqlDatabase database = base->database();
        {
            // Leaving this block without commit ends the save. The second request gets 3 again, so
            // the register advance taken inside it did not last.
            Transaction save(database);
            QCOMPARE(base->nextNumber(invoiceNumber(true)), 3);
            // ... and the save fails before it commits.
        }
        QCOMPARE(base->nextNumber(invoiceNumber(true)), 3);
    }

    void refusesBadRequests()
    {
        auto base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        // A documents table with extra SQL in its name is refused with a DbError before anything
        // runs; the check on Clienti at the end shows no table was dropped.
        NumberRequest hostile = invoiceNumber(true);
        hostile.documentsTable = QStringLiteral("FATVETes; DROP TABLE Clienti");
        QVERIFY_THROWS_EXCEPTION(DbError, base->nextNumber(hostile));
        NumberRequest noYear = invoiceNumber(true);
        noYear.fiscalYear.clear();
        // A request without a fiscal year cannot name a register, so it is refused too.
        QVERIFY_THROWS_EXCEPTION(DbError, base->nextNumber(noYear));
        // Past the 32-bit range there is no next number.
        Sql::exec(base->database(),
                  QStringLiteral("UPDATE data.Numeratori SET Progressivo = 2147483647 WHERE idCodice = 'FATVE'"));
        // 2147483647 is the largest 32-bit signed value, so a next number would overflow and is
        // refused rather than wrapping round.
        QVERIFY_THROWS_EXCEPTION(DbError, base->nextNumber(invoiceNumber(true)));
        QVERIFY(Sql::exists(base->database(), QStringLiteral("SELECT 1 FROM data.Clienti")));
    }

    // The second workstation asks for a number while the first has taken one
    // in its open write transaction: it waits, then takes the next one.
    void aSecondWorkstationWaitsForTheFirstsNumber()
    {
        auto admin = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        QSqlDatabase first = admin->database();
        Transaction write(first);
        // The first connection takes 3 inside its open transaction, so its register row is written
        // but not yet committed.
        QCOMPARE(base::Numbering(first).next(invoiceNumber(true)), 3);
        qint32 number = 0;
        QString error;
        SecondWorkstation second(m_folder->path(QStringLiteral("user.mdb")), m_folder->path(QStringLiteral("data.mdb")),
                                 m_folder->path(QStringLiteral("locdata.mdb")), m_folder->password(),
                                 [&](QSqlDatabase &database) {
                                     try {
                                         number = base::Numbering(database).next(invoiceNumber(true));
                                     } catch (const DbError &failure) {
                                         error = failure.message();
                                     }
                                 });
        // The second connection works on the same database files from its own thread; it must
        // first be blocked by the first one's write, or have finished.
        QVERIFY(second.waitUntilBlockedOrDone());
        write.commit();
        second.join();
        QCOMPARE(error, QString());
        // Having been blocked, the second connection waited for the commit instead of reading the
        // uncommitted register, so it gets 4 and not a second 3.
        QVERIFY(second.wasBlocked());
        QCOMPARE(number, 4);
        // Both numbers were taken: a read now gives 5.
        QCOMPARE(admin->nextNumber(invoiceNumber(false)), 5);
    }
};

// Creates an application object and runs every slot of the class, with init before and cleanup
// after each test.
QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
