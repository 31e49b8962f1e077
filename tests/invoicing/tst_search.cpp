// The search of stored documents: the check of the criteria and the query.
#include "DocumentSearch.h"
#include "InvoicingFixture.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {
QStringList numbers(const QList<QSqlRecord> &found)
{
    QStringList result;
    for (const QSqlRecord &record : found)
        result << record.value(QStringLiteral("NumInt")).toString();
    return result;
}
} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;

    QList<QSqlRecord> run(const KindProfile &profile, const QString &from, const QString &to,
                          const QString &code = QString())
    {
        return DocumentSearch(m_demo.base->database(), profile).run({from, to, code, QString()});
    }

private Q_SLOTS:
    void initTestCase() { m_demo.open(); }
    void cleanupTestCase() { m_demo.close(); }

    void criteriaAreChecked_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        const QString wrongDate = QStringLiteral("Errore : Data Richiesta Errata");
        const int none = int(SearchCheck::Field::None), from = int(SearchCheck::Field::From),
                  to = int(SearchCheck::Field::To), code = int(SearchCheck::Field::PartyCode);
        QTest::newRow("valid") << "01/01/2026" << "31/12/2026" << "" << "" << none << "";
        QTest::newRow("one day") << "10/02/2026" << "10/02/2026" << "C001" << "Brambilla" << none << "";
        QTest::newRow("empty mask") << "  /  /    " << "31/12/2026" << "" << "" << from << wrongDate;
        QTest::newRow("half typed") << "01/0 /2026" << "31/12/2026" << "" << "" << from << wrongDate;
        QTest::newRow("impossible end") << "01/01/2026" << "31/02/2026" << "" << "" << to << wrongDate;
        QTest::newRow("start after end") << "02/03/2026" << "01/03/2026" << "" << ""
                                         << from << "Errore : Data Inizio Richiesta > Data Fine Richiesta";
        QTest::newRow("unknown code") << "01/01/2026" << "31/12/2026" << "X'9" << "" << code
                                      << "Errore : Codice Cliente Errato";
    }

    void criteriaAreChecked()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(QString, message);
        const SearchCheck check = DocumentSearch::validate({from, to, code, name}, KindProfile::of(DocKind::FATVE));
        QCOMPARE(int(check.field), field);
        QCOMPARE(check.message, message);
        // The supplier kinds name the supplier.
        if (check.field == SearchCheck::Field::PartyCode)
            QCOMPARE(DocumentSearch::validate({from, to, code, name}, KindProfile::of(DocKind::FATAC)).message,
                     QStringLiteral("Errore : Codice Fornitore Errato"));
    }

    void defaultPeriodIsFromTheFirstOfTheMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("january") << QDate(2026, 1, 31) << "01/01/2026" << "31/12/2026";
        QTest::newRow("march") << QDate(2026, 3, 15) << "01/03/2026" << "31/12/2026";
        QTest::newRow("october") << QDate(2025, 10, 1) << "01/10/2025" << "31/12/2025";
        QTest::newRow("december") << QDate(2025, 12, 31) << "01/12/2025" << "31/12/2025";
    }

    void defaultPeriodIsFromTheFirstOfTheMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(DocumentSearch::defaultFrom(today), from);
        QCOMPARE(DocumentSearch::defaultTo(today), to);
    }

    void periodAndCounterpartySelectDocuments()
    {
        const KindProfile &sales = KindProfile::of(DocKind::FATVE);
        // Two more invoices: one the day before invoice 2, one the same day
        // with a higher number, and one whose customer is gone.
        for (const auto &[dataReg, number, customer] :
             {std::tuple{iso(2, 9), 20, 1}, std::tuple{iso(2, 10), 10, 2}, std::tuple{iso(3, 1), 30, 999}}) {
            Sql::exec(m_demo.base->database(),
                      QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente, TotFATVElEURO) "
                                     "VALUES (?, ?, ?, ?, 1)"),
                      {dataReg, number, QString::number(number), customer});
        }
        const QString first = shown(1, 1), last = shown(12, 31);
        QCOMPARE(numbers(run(sales, first, last)), QStringList({"1", "20", "2", "10", "30"}));
        // Both ends count.
        QCOMPARE(numbers(run(sales, shown(2, 10), shown(2, 10))), QStringList({"2", "10"}));
        QCOMPARE(numbers(run(sales, shown(1, 21), shown(2, 8))), QStringList());
        // By customer code, whatever its letter case; the gone customer only without a code.
        QCOMPARE(numbers(run(sales, first, last, QStringLiteral("c002"))), QStringList({"2", "10"}));
        const QList<QSqlRecord> all = run(sales, first, last);
        QCOMPARE(all.last().value(QStringLiteral("Codice")).toString(), QString());
        QCOMPARE(all.first().value(QStringLiteral("Denominazione")).toString(),
                 QStringLiteral("Elettroimpianti Brambilla S.n.c."));
        QCOMPARE(all.at(2).value(QStringLiteral("TotFATVElEURO")).toDouble(), 659.81);

        // A code is a value, never SQL.
        DocumentSearch search(m_demo.base->database(), sales);
        QVERIFY(!search.partyByCode(QStringLiteral("C001\" OR \"1\"=\"1")).has_value());
        QVERIFY(!search.partyByCode(QStringLiteral("C0'01")).has_value());
        QCOMPARE(numbers(run(sales, first, last, QStringLiteral("x' OR '1'='1"))), QStringList());
        QCOMPARE(search.partyByCode(QStringLiteral("c001"))->id, 1);
    }

    void supplierKindsSearchTheirSuppliers()
    {
        const KindProfile &debit = KindProfile::of(DocKind::FATND);
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATNDTes (DataReg, NumInt, Numero, idFornitore, TotFATNDEURO) "
                                 "VALUES (?, 1, 'ND1', 1, 12.5)"),
                  {iso(4, 2)});
        const QList<QSqlRecord> found = run(debit, shown(1, 1), shown(12, 31), QStringLiteral("F001"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().value(QStringLiteral("Codice")).toString(), QStringLiteral("F001"));
        QCOMPARE(found.first().value(QStringLiteral("TotFATNDEURO")).toDouble(), 12.5);
        QVERIFY(run(debit, shown(1, 1), shown(12, 31), QStringLiteral("C001")).isEmpty());
        QCOMPARE(DocumentSearch(m_demo.base->database(), debit).partyByCode(QStringLiteral("F001"))->name,
                 QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
    }

    // A registration date that carries a time of day still belongs to its
    // day: the period's last day counts whole, as in the wizard's search.
    void theLastDayCountsWhole()
    {
        const KindProfile &debit = KindProfile::of(DocKind::FATND);
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATNDTes (DataReg, NumInt, Numero, idFornitore, TotFATNDEURO) "
                                 "VALUES (?, 2, 'ND2', 1, 3)"),
                  {QVariant(iso(5, 31) + QStringLiteral(" 10:30:00"))});
        QCOMPARE(numbers(run(debit, shown(5, 1), shown(5, 31))), QStringList({"2"}));
        QCOMPARE(numbers(run(debit, shown(5, 31), shown(5, 31))), QStringList({"2"}));
        QCOMPARE(numbers(run(debit, shown(6, 1), shown(6, 30))), QStringList());
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
