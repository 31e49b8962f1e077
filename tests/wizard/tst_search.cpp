// The source search: its period and date checks, and the five searches on
// a small set of documents (both ends included, order, a customer that no
// longer exists).
#include "BaseFixture.h"
#include "Database.h"
#include "PagedRecordModel.h"
#include "SearchPeriod.h"
#include "SourceSearch.h"
#include "WizardKinds.h"

#include <QtTest>

using namespace amb;
using namespace amb::wizard;

// Each test slot gets a new program folder and base from init, dropped again in cleanup.
class TestSearch : public QObject
{
    Q_OBJECT

private:
    // The folder must outlive the base built in it; cleanup resets them in that order.
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<base::BaseClass> m_base;

    QSqlDatabase database() { return m_base->database(); }

    // Inserts one header row with Numero equal to numInt and totals scaled from it: numInt 7 gives
    // 13553.89 lire and 7.0 euro. Tax columns are written only for kinds that search taxes, with
    // fixed values.
    void addDocument(const SourceKind &kind, const QString &dataReg, int numInt, qint64 customer)
    {
        // %1 takes the stem, e.g. "PREV" gives ImponPREVLire, ImponPREVlEURO, ImpostaPREVLire and
        // ImpostaPREVlEURO.
        const QString columns = kind.searchesTaxes
                                    ? QStringLiteral(", Impon%1Lire, Impon%1lEURO, Imposta%1Lire, Imposta%1lEURO").arg(kind.stem)
                                    : QString();
        const QString values = kind.searchesTaxes ? QStringLiteral(", 1936, 1.0, 387, 0.2") : QString();
        // The extra columns and values land after the euro total, so the four bound values line up
        // with the four extra placeholders' counterparts in order.
        Sql::exec(database(),
                  QStringLiteral("INSERT INTO data.%1 (DataReg, NumInt, Numero, idCausaleDoc, idCliente, Tot%2Lire, "
                                 "Tot%2lEURO%3) VALUES (?, ?, ?, 'CAU', ?, ?, ?%4)")
                      .arg(kind.headerTable, kind.stem, columns, values),
                  {dataReg, numInt, numInt, customer, numInt * 1936.27, numInt * 1.0});
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, so each test starts from a fresh base for
    // user MARIO on PC1.
    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
    }

    void cleanup()
    {
        m_base.reset();
        m_folder.reset();
    }

    // A figure reads the same whatever the archive holds it as: a real, a
    // whole number, or number text written by another program.
    void amountsReadTheSameWhateverTheyAreStoredAs_data()
    {
        // The column name decides the format: euro columns get two decimals, lire none, and a
        // column that is no amount is shown as a plain number.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("euro, real") << "TotFATVElEURO" << QVariant(1479.24) << "1.479,24";
        QTest::newRow("euro, text") << "TotFATVElEURO" << QVariant(QStringLiteral("1479.24")) << "1.479,24";
        QTest::newRow("euro, whole number") << "TotORDACEURO" << QVariant(qlonglong(479)) << "479,00";
        QTest::newRow("lire, real") << "TotFATVELire" << QVariant(2864236.0) << "2.864.236";
        QTest::newRow("lire, text") << "TotFATVELire" << QVariant(QStringLiteral("2864236")) << "2.864.236";
        // Text that does not read as a number is shown as it stands.
        QTest::newRow("not a number") << "TotFATVElEURO" << QVariant(QStringLiteral("n.d.")) << "n.d.";
        QTest::newRow("a number that is no amount") << "Numero" << QVariant(1479.5) << "1479.5";
    }

    void amountsReadTheSameWhateverTheyAreStoredAs()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // Set in every row, since the expected text uses Italian grouping "." and decimal ",".
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(SourceSearch::cellText(column, value), shown);
    }

    // From is the first day of the given date's month and to is the last day of its year, both as
    // dd/MM/yyyy.
    void defaultPeriod()
    {
        QCOMPARE(SearchPeriod::defaultFrom(QDate(2003, 3, 5)), QStringLiteral("01/03/2003"));
        QCOMPARE(SearchPeriod::defaultTo(QDate(2003, 3, 5)), QStringLiteral("31/12/2003"));
        QCOMPARE(SearchPeriod::defaultFrom(QDate(2003, 11, 30)), QStringLiteral("01/11/2003"));
    }

    // field names the box held at fault and message the text shown; a reversed period blames the
    // start.
    void periodCheck_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        const QString wrong = QStringLiteral("Errore : Data Richiesta Errata");
        const QString reversed = QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta");
        const int none = int(SearchPeriod::Field::None);
        const int from = int(SearchPeriod::Field::From);
        const int to = int(SearchPeriod::Field::To);
        QTest::newRow("a period") << "01/03/2003" << "31/12/2003" << none << "";
        QTest::newRow("one day") << "15/03/2003" << "15/03/2003" << none << "";
        QTest::newRow("impossible start") << "31/02/2003" << "31/12/2003" << from << wrong;
        QTest::newRow("month first") << "03/31/2003" << "31/12/2003" << from << wrong;
        // "//" is a date box with nothing typed into its digits.
        QTest::newRow("empty start") << "//" << "31/12/2003" << from << wrong;
        QTest::newRow("impossible end") << "01/03/2003" << "29/02/2003" << to << wrong;
        QTest::newRow("partial end") << "01/03/2003" << "12/03/" << to << wrong;
        QTest::newRow("start after end") << "02/03/2003" << "01/03/2003" << from << reversed;
    }

    void periodCheck()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, field);
        QFETCH(QString, message);
        const SearchPeriod::Check check = SearchPeriod::check(from, to);
        QCOMPARE(int(check.field), field);
        QCOMPARE(check.message, message);
    }

    void search_data()
    {
        // One row per source kind, named by its text, so every search is run on the same data.
        QTest::addColumn<int>("kind");
        for (const SourceKind &kind : WizardKinds::sources())
            QTest::newRow(qPrintable(kind.text)) << kind.code;
    }

    void search()
    {
        QFETCH(int, kind);
        const SourceKind &source = *WizardKinds::source(kind);
        // Empties the header table so only the six documents below exist.
        Sql::exec(database(), QStringLiteral("DELETE FROM data.%1").arg(source.headerTable));
        // 28 February and 1 April lie just outside the March period, while 1 and 31 March are its
        // ends. The two documents of 15 March sort by internal number, 3 before 9.
        addDocument(source, QStringLiteral("2003-02-28"), 1, 1);
        addDocument(source, QStringLiteral("2003-03-31"), 4, 1);
        addDocument(source, QStringLiteral("2003-03-15"), 9, 999); // the customer is gone
        addDocument(source, QStringLiteral("2003-03-15"), 3, 2);
        addDocument(source, QStringLiteral("2003-03-01"), 7, 1);
        addDocument(source, QStringLiteral("2003-04-01"), 5, 1);

        const SourceSearch search(database());
        const auto rows = search.run(source, QDate(2003, 3, 1), QDate(2003, 3, 31));
        QList<int> numbers;
        for (const QSqlRecord &row : rows)
            numbers << row.value(QStringLiteral("NumInt")).toInt();
        // Both ends included, by date then internal number.
        QCOMPARE(numbers, (QList<int>{7, 3, 9, 4}));

        // Document 7 of 1 March, whose customer 1 is expected to carry code C001 in the base.
        const QSqlRecord &first = rows.first();
        QStringList names;
        for (int i = 0; i < first.count(); ++i)
            names << first.fieldName(i);
        // The record's fields must be exactly the kind's search columns, in the same order.
        QCOMPARE(names, source.searchColumns());
        QCOMPARE(first.value(QStringLiteral("DataReg")).toString(), QStringLiteral("2003-03-01"));
        QCOMPARE(first.value(QStringLiteral("Codice")).toString(), QStringLiteral("C001"));
        QCOMPARE(first.value(QStringLiteral("idCausaleDoc")).toString(), QStringLiteral("CAU"));
        // Position 7 is the euro total: 7 × 1.0 = 7.0.
        QCOMPARE(first.value(source.searchColumns().at(7)).toDouble(), 7.0);
        if (source.searchesTaxes)
            QCOMPARE(first.value(QStringLiteral("ImpostaPREVlEURO")).toDouble(), 0.2);

        // The document of a customer that no longer exists is listed without its code and name.
        const QSqlRecord &orphan = rows.at(2);
        // Third in the order 7, 3, 9, 4.
        QCOMPARE(orphan.value(QStringLiteral("NumInt")).toInt(), 9);
        QVERIFY(orphan.value(QStringLiteral("Codice")).isNull());
        QVERIFY(orphan.value(QStringLiteral("Denominazione")).isNull());

        // Page by page, each page after the last key read, with a seek on the header's key.
        const PagedQuery query = search.query(source, QDate(2003, 3, 1), QDate(2003, 3, 31));
        PagedRecordModel pages;
        // A page size of 1 makes each of the four rows a page of its own, so readAll must chain
        // every page to match run().
        pages.setPageSize(1);
        pages.setQuery(database(), query);
        pages.readAll();
        QCOMPARE(pages.records().size(), rows.size());
        QCOMPARE(pages.record(2).value(QStringLiteral("NumInt")).toInt(), 9);
        // Asks for two rows after key (2003-03-15, 3). The plan must be an index search on the
        // row-value comparison of (DataReg, NumInt), not a scan of the table.
        const PagedQuery::Statement after = query.page(PagedQuery::Page::After, {QStringLiteral("2003-03-15"), 3}, 2);
        const QString plan = Sql::records(database(), QStringLiteral("EXPLAIN QUERY PLAN ") + after.sql, after.values)
                                 .value(0).value(QStringLiteral("detail")).toString();
        QVERIFY2(plan.startsWith(QStringLiteral("SEARCH H USING INDEX")) && plan.contains(QStringLiteral("(DataReg,NumInt)>(?,?)")),
                 qPrintable(plan));

        // One day; a period with nothing in it.
        QCOMPARE(search.run(source, QDate(2003, 3, 15), QDate(2003, 3, 15)).size(), 2);
        // The only documents left are on 15 and 31 March, both outside 16 to 30.
        QVERIFY(search.run(source, QDate(2003, 3, 16), QDate(2003, 3, 30)).isEmpty());
    }

    // A registration date stored with a time on the last day must still fall inside a period that
    // ends on that day.
    void registrationDateWithATime()
    {
        const SourceKind &source = *WizardKinds::source(1);
        Sql::exec(database(), QStringLiteral("DELETE FROM data.DDTTes"));
        addDocument(source, QStringLiteral("2003-03-31 00:00:00"), 1, 1);
        QCOMPARE(SourceSearch(database()).run(source, QDate(2003, 3, 1), QDate(2003, 3, 31)).size(), 1);
    }
};

// Unlike the kinds test, this one starts a full application.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
