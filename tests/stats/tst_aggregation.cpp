// The statistics' aggregation into the work table Grafico, on a small set of
// documents: sales, services, purchases and balance, split by month and by
// year, for one party, with credit and debit notes subtracted, deleted
// parties, Null amounts, the period's bounds, what a run that finds nothing
// leaves, a failed run, the progress and a run past 32,767 documents.
#include "ChartAggregator.h"
#include "StatsFixture.h"

#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace statstest;

namespace {

// Builds criteria for a period given as yyyy-mm-dd strings, parsed as ISO dates, with a year split
// unless another is passed. Every other field keeps StatisticCriteria's default, so any notes,
// party or balance kinds are set by the caller afterwards.
StatisticCriteria period(const char *from, const char *to, Split split = Split::Year)
{
    StatisticCriteria criteria;
    criteria.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
    criteria.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    criteria.split = split;
    return criteria;
}

// These are the kinds DocumentKinds lists for statistics, read once. The balance row that wants
// every kind turns them into its balanceKinds.
const QList<const DocumentKind *> kAllKinds = DocumentKinds::inStatistics();

} // namespace

// These declarations let both types serve as data-table columns that QFETCH can read back.
Q_DECLARE_METATYPE(amb::stats::Statistic)
Q_DECLARE_METATYPE(amb::stats::StatisticCriteria)

class TestAggregation : public QObject
{
    Q_OBJECT

private:
    // init opens the station and loads the fixture documents, and cleanup closes it again after
    // each test function.
    Workstation m_station;

    // Each call builds its own aggregator on the station's database. Tests that read progress or
    // pass counts build one themselves, because they need it after the run.
    bool run(Statistic statistic, const StatisticCriteria &criteria)
    {
        ChartAggregator aggregator(m_station.database());
        return aggregator.run(statistic, criteria);
    }

private Q_SLOTS:
    void init()
    {
        m_station.open();
        addFixtureDocuments(m_station.database());
        // The work table is emptied after the fixture is loaded, so a test reads only what its own
        // run wrote.
        ChartTable::clear(m_station.database());
    }

    void cleanup() { m_station.close(); }

    void statistics_data()
    {
        QTest::addColumn<Statistic>("statistic");
        QTest::addColumn<StatisticCriteria>("criteria");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("rows");

        // The year split puts 0 in the month column, and the amounts read as tax, taxable and
        // total. The deleted customer's documents are gathered under #ELIMINATI#. C003's Null VAT
        // adds 0.00 to the tax while its taxable and total still count.
        QTest::newRow("sales by year: a deleted customer, a Null VAT")
            << Statistic::Sales << period("2002-01-01", "2002-12-31") << true
            << QStringList{"C001 2002 0: 28.60 130.00 158.60", "C002 2002 0: 11.00 50.00 61.00",
                           "C003 2002 0: 0.00 10.00 10.00", "#ELIMINATI# 2002 0: 1.00 5.00 6.00"};
        // Summed per party, these rows give the year rows above: for C001, 22.00 + 2.20 + 4.40 of
        // tax makes 28.60. Rows keep the order in which they are first met and are not sorted by
        // party.
        QTest::newRow("sales by month, rows in the order they are met")
            << Statistic::Sales << period("2002-01-01", "2002-12-31", Split::Month) << true
            << QStringList{"C001 2002 1: 22.00 100.00 122.00", "C002 2002 1: 11.00 50.00 61.00",
                           "C001 2002 2: 2.20 10.00 12.20",    "C001 2002 3: 4.40 20.00 24.40",
                           "C003 2002 3: 0.00 10.00 10.00",    "#ELIMINATI# 2002 3: 1.00 5.00 6.00"};
        StatisticCriteria notes = period("2002-01-01", "2002-12-31", Split::Month);
        notes.subtractNotes = true;
        // Credit notes come after every invoice row. C001's January note of 2.00 10.00 12.00 turns
        // 22.00 100.00 122.00 into 20.00 90.00 110.00. C002's April note has no April invoice to
        // offset, so it makes a row of its own.
        QTest::newRow("sales by month less credit notes: a month with only a note is negative")
            << Statistic::Sales << notes << true
            << QStringList{"C001 2002 1: 20.00 90.00 110.00", "C002 2002 1: 11.00 50.00 61.00",
                           "C001 2002 2: 2.20 10.00 12.20",   "C001 2002 3: 4.40 20.00 24.40",
                           "C003 2002 3: 0.00 10.00 10.00",   "#ELIMINATI# 2002 3: 1.00 5.00 6.00",
                           "C002 2002 4: -1.00 -5.00 -6.00"};
        notes.split = Split::Year;
        // C002's year of 11.00 50.00 61.00, less its April note of 1.00 5.00 6.00, gives 10.00
        // 45.00 55.00.
        QTest::newRow("sales by year less credit notes")
            << Statistic::Sales << notes << true
            << QStringList{"C001 2002 0: 26.60 120.00 146.60", "C002 2002 0: 10.00 45.00 55.00",
                           "C003 2002 0: 0.00 10.00 10.00", "#ELIMINATI# 2002 0: 1.00 5.00 6.00"};
        StatisticCriteria one = notes;
        one.split = Split::Month;
        one.partyId = 1;
        // Once a party is chosen, the month split is ignored and the whole period folds into one
        // row with 0 for both year and month.
        QTest::newRow("one customer: one row without year and month")
            << Statistic::Sales << one << true << QStringList{"C001 0 0: 26.60 120.00 146.60"};
        // Both bounds are inclusive, so only the March documents count.
        QTest::newRow("the period's first and last day count")
            << Statistic::Sales << period("2002-03-01", "2002-03-31") << true
            << QStringList{"C001 2002 0: 4.40 20.00 24.40", "C003 2002 0: 0.00 10.00 10.00",
                           "#ELIMINATI# 2002 0: 1.00 5.00 6.00"};
        // The single 2003 sale makes a row of its own after the 2002 rows.
        QTest::newRow("two years by year")
            << Statistic::Sales << period("2002-01-01", "2003-12-31") << true
            << QStringList{"C001 2002 0: 28.60 130.00 158.60", "C002 2002 0: 11.00 50.00 61.00",
                           "C003 2002 0: 0.00 10.00 10.00", "#ELIMINATI# 2002 0: 1.00 5.00 6.00",
                           "C001 2003 0: 1.00 1.00 2.00"};
        // Only C001 has a service invoice in 2002.
        QTest::newRow("services") << Statistic::Services << period("2002-01-01", "2002-12-31") << true
                                  << QStringList{"C001 2002 0: 3.00 15.00 18.00"};
        StatisticCriteria purchases = period("2002-01-01", "2002-12-31", Split::Month);
        purchases.subtractNotes = true;
        // Debit notes come after the purchase invoices. F001 has no February invoice, so its
        // February note stands as a negative row, and F003's May note is likewise alone.
        QTest::newRow("purchases by month less debit notes")
            << Statistic::Purchases << purchases << true
            << QStringList{"F001 2002 1: 5.00 25.00 30.00", "F002 2002 2: 1.00 5.00 6.00",
                           "#ELIMINATI# 2002 2: 2.00 2.00 4.00", "F001 2002 2: -1.00 -1.00 -2.00",
                           "F003 2002 5: -1.00 -2.00 -3.00"};
        // Without subtractNotes the debit notes are not read at all, so no row is negative.
        QTest::newRow("purchases by year, notes not ticked")
            << Statistic::Purchases << period("2002-01-01", "2002-12-31") << true
            << QStringList{"F001 2002 0: 5.00 25.00 30.00", "F002 2002 0: 1.00 5.00 6.00",
                           "#ELIMINATI# 2002 0: 2.00 2.00 4.00"};
        StatisticCriteria oneSupplier = purchases;
        oneSupplier.partyId = 1;
        // F001's year of 5.00 25.00 30.00, less its debit note of 1.00 1.00 2.00, gives 4.00 24.00
        // 28.00.
        QTest::newRow("one supplier less its debit note")
            << Statistic::Purchases << oneSupplier << true << QStringList{"F001 0 0: 4.00 24.00 28.00"};

        StatisticCriteria balance = period("2002-01-01", "2002-12-31");
        balance.balanceKinds = QSet<const DocumentKind *>(kAllKinds.cbegin(), kAllKinds.cend());
        // The total adds three parts. Sales less credit notes give 37.60 180.00 217.60, services
        // give 3.00 15.00 18.00, and purchases less debit notes give 6.00 29.00 35.00. Together
        // they make 46.60 224.00 270.60, with notes subtracted although subtractNotes is left at
        // its default.
        QTest::newRow("balance of all kinds by year: purchases add, notes subtract")
            << Statistic::Balance << balance << true << QStringList{"Bilancio 2002 0: 46.60 224.00 270.60"};
        balance.split = Split::Month;
        balance.balanceKinds = {&DocumentKinds::of("FATVE"), &DocumentKinds::of("FATAC")};
        // Only invoices of the two chosen kinds count. January's tax is 22.00 + 11.00 from sales
        // plus 5.00 from purchases, which gives 38.00.
        QTest::newRow("balance of sales and purchases by month")
            << Statistic::Balance << balance << true
            << QStringList{"Bilancio 2002 1: 38.00 175.00 213.00", "Bilancio 2002 2: 5.20 17.00 22.20",
                           "Bilancio 2002 3: 5.40 35.00 40.40"};
        balance.balanceKinds = {&DocumentKinds::of("FATND")};
        // When only a note kind is chosen, every amount enters with a minus sign.
        QTest::newRow("balance of debit notes only: every row negative")
            << Statistic::Balance << balance << true
            << QStringList{"Bilancio 2002 2: -1.00 -1.00 -2.00", "Bilancio 2002 5: -1.00 -2.00 -3.00"};
        balance.balanceKinds = {&DocumentKinds::of("FATSE"), &DocumentKinds::of("FATNC")};
        // Rows keep the order in which they are met, so February's service row comes before
        // January's credit-note row.
        QTest::newRow("balance of services and credit notes by month")
            << Statistic::Balance << balance << true
            << QStringList{"Bilancio 2002 2: 3.00 15.00 18.00", "Bilancio 2002 1: -2.00 -10.00 -12.00",
                           "Bilancio 2002 4: -1.00 -5.00 -6.00"};
        StatisticCriteria nothing = period("2003-01-01", "2003-12-31");
        nothing.balanceKinds = {&DocumentKinds::of("FATNC"), &DocumentKinds::of("FATAC")};
        // The only 2003 document is a sale, a kind not chosen here, so the run reports false and
        // the previous row is removed as well.
        QTest::newRow("balance of kinds without documents: nothing, and the table emptied")
            << Statistic::Balance << nothing << false << QStringList{};
    }

    // Each row starts from a table holding one earlier row. The comparison therefore shows both
    // that a successful run replaces it and that this empty balance run clears it.
    void statistics()
    {
        QFETCH(Statistic, statistic);
        QFETCH(StatisticCriteria, criteria);
        QFETCH(bool, found);
        QFETCH(QStringList, rows);
        // A previous run's rows, which a run that finds documents replaces.
        ChartTable::replace(m_station.database(), {previousRow()});
        QCOMPARE(run(statistic, criteria), found);
        QCOMPARE(chartLines(m_station.database()), rows);
    }

    // documentsRead lists the document count of each pass the aggregator made. A single 0 means
    // the run stopped after its first pass.
    void firstPassWithoutDocumentsKeepsThePreviousRows_data()
    {
        QTest::addColumn<Statistic>("statistic");
        QTest::addColumn<QList<int>>("documentsRead");
        QTest::newRow("credit notes but no sales invoice") << Statistic::Sales << QList<int>{0};
        QTest::newRow("no service invoice") << Statistic::Services << QList<int>{0};
        QTest::newRow("debit notes but no purchase invoice") << Statistic::Purchases << QList<int>{0};
    }

    void firstPassWithoutDocumentsKeepsThePreviousRows()
    {
        QFETCH(Statistic, statistic);
        QFETCH(QList<int>, documentsRead);
        // A sales run fills the table first, so the later run has rows it could disturb.
        QVERIFY(run(Statistic::Sales, period("2002-01-01", "2002-12-31")));
        const QStringList before = chartLines(m_station.database());
        // April holds a credit note, May a debit note, and neither an invoice.
        StatisticCriteria criteria = period("2002-04-01", "2002-05-31", Split::Month);
        criteria.subtractNotes = true;
        ChartAggregator aggregator(m_station.database());
        // The invoice pass finds nothing in April or May, so the run returns false before any
        // notes pass.
        QVERIFY(!aggregator.run(statistic, criteria));
        QCOMPARE(aggregator.passDocuments(), documentsRead); // the notes are not read
        // The earlier sales rows survive, unlike the empty balance run in statistics, which leaves
        // the table empty.
        QCOMPARE(chartLines(m_station.database()), before);
    }

    void failedRunLeavesThePreviousResult()
    {
        const QSqlDatabase db = m_station.database();
        QVERIFY(run(Statistic::Sales, period("2002-01-01", "2002-12-31")));
        const QStringList before = chartLines(db);

        // The work table refuses the new rows half way.
        Sql::exec(db, QStringLiteral("CREATE TRIGGER main.fail_chart BEFORE INSERT ON Grafico WHEN NEW.idAnag = 'F002' "
                                     "BEGIN SELECT RAISE(ABORT, 'tabella bloccata'); END"));
        // The trigger aborts the F002 row, and DbError carries that failure out of run. The sales
        // rows read back unchanged, so the rows already written by the failed run do not remain.
        QVERIFY_THROWS_EXCEPTION(DbError, run(Statistic::Purchases, period("2002-01-01", "2002-12-31")));
        QCOMPARE(chartLines(db), before);
        // The trigger is dropped, so the Services run below fails only on the missing table.
        Sql::exec(db, QStringLiteral("DROP TRIGGER main.fail_chart"));

        // A document table that cannot be read.
        Sql::exec(db, QStringLiteral("DROP TABLE data.FATSETes"));
        // A try block is used instead of QVERIFY_THROWS_EXCEPTION, so the error's message can be
        // checked for the table's name.
        try {
            run(Statistic::Services, period("2002-01-01", "2002-12-31"));
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(QLatin1String("FATSETes")), qPrintable(error.message()));
        }
        QCOMPARE(chartLines(db), before);
    }

    void progressFollowsEachPass()
    {
        QList<int> starts;
        QList<int> advances;
        ChartAggregator aggregator(m_station.database());
        // The first callback receives each pass's document count, and the second receives the
        // number read so far in that pass.
        aggregator.setProgress({[&](int documents) { starts << documents; }, [&](int done) { advances << done; }});
        StatisticCriteria criteria = period("2002-01-01", "2002-12-31", Split::Month);
        criteria.subtractNotes = true;
        QVERIFY(aggregator.run(Statistic::Sales, criteria));
        // Six invoices, then two credit notes, each counted as it is read.
        QCOMPARE(starts, (QList<int>{6, 2}));
        // The count restarts at 1 for the notes pass instead of going on from 6.
        QCOMPARE(advances, (QList<int>{1, 2, 3, 4, 5, 6, 1, 2}));
    }

    void partyCodesAreValues()
    {
        const QSqlDatabase db = m_station.database();
        // The code, holding quotes and SQL text, is set through a bound parameter. The single row
        // must show it unchanged, so the aggregator treats the code as data.
        Sql::exec(db, QStringLiteral("UPDATE data.Clienti SET Codice = ? WHERE id = 2"), {QStringLiteral("C\"02' OR 1=1")});
        StatisticCriteria criteria = period("2002-01-01", "2002-12-31");
        criteria.partyId = 2;
        QVERIFY(run(Statistic::Sales, criteria));
        QCOMPARE(chartLines(db), QStringList{"C\"02' OR 1=1 0 0: 11.00 50.00 61.00"});
    }

    // A registration date that carries a time of day still belongs to its
    // day: the period's last day counts whole, as in the editors' search.
    void theLastDayCountsWhole()
    {
        const QSqlDatabase db = m_station.database();
        // After this only the single invoice inserted below exists.
        clearDocuments(db);
        // The euro columns hold 1, 5 and 6, which the row shows as tax, taxable and total.
        Sql::exec(db, QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, idCliente, ImpostaFATVELire, "
                                     "ImpostaFATVElEURO, ImponFATVELire, ImponFATVElEURO, TotFATVELire, TotFATVElEURO) "
                                     "VALUES ('2002-12-31 10:30:00', 1, 1, 1000, 1, 5000, 5, 6000, 6)"));
        QVERIFY(run(Statistic::Sales, period("2002-12-31", "2002-12-31")));
        QCOMPARE(chartLines(db), QStringList{"C001 2002 0: 1.00 5.00 6.00"});
        // The same document does not spill into the following day.
        QVERIFY(!run(Statistic::Sales, period("2003-01-01", "2003-01-31")));
    }

    void runOverMoreDocumentsThanA16BitCounter()
    {
        const QSqlDatabase db = m_station.database();
        clearDocuments(db);
        // The query inserts 40,000 sales invoices. Months cycle as i % 12 + 1 and days as i % 28 +
        // 1, which keeps every date valid, and the customer id is i % 3 + 1.
        Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                     "INSERT INTO data.FATVETes (DataReg, NumInt, idCliente, ImpostaFATVELire, "
                                     "ImpostaFATVElEURO, ImponFATVELire, ImponFATVElEURO, TotFATVELire, TotFATVElEURO) "
                                     "SELECT printf('2002-%02d-%02d', i % 12 + 1, i % 28 + 1), i, i % 3 + 1, "
                                     "1000, 1, 5000, 5, 6000, 6 FROM n"));
        int last = 0;
        int total = 0;
        ChartAggregator aggregator(db);
        aggregator.setProgress({[&](int documents) { total = documents; }, [&](int done) { last = done; }});
        QVERIFY(aggregator.run(Statistic::Sales, period("2002-01-01", "2002-12-31")));
        // Among i = 1..40000, 13,334 have i % 3 == 1 and go to C002. At 1, 5 and 6 euro each, C002
        // gets 13334.00 66670.00 80004.00, while C001 and C003 get 13,333 documents each.
        QCOMPARE(total, 40000);
        QCOMPARE(last, 40000);
        // C001 has the January documents, C002 February's, C003 March's.
        QCOMPARE(chartLines(db), (QStringList{"C001 2002 0: 13333.00 66665.00 79998.00",
                                              "C002 2002 0: 13334.00 66670.00 80004.00",
                                              "C003 2002 0: 13333.00 66665.00 79998.00"}));
    }
};

QTEST_MAIN(TestAggregation)
#include "tst_aggregation.moc"
