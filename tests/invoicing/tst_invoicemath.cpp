// The invoice arithmetic: expenses, VAT summary and totals.
#include "Amounts.h"
#include "InvoiceMath.h"

#include <QLocale>
#include <QtTest>

using namespace amb;
using namespace amb::invoicing;

namespace {
VatRateLookup rates()
{
    return [](const QString &code) -> std::optional<double> {
        if (code == QLatin1String("20"))
            return 20.0;
        if (code == QLatin1String("10"))
            return 10.0;
        if (code == QLatin1String("4"))
            return 4.0;
        return std::nullopt;
    };
}

Expense expense(const QString &description, const QString &euro, const QString &code = QString(), bool weighted = false)
{
    Expense e;
    e.description = description;
    e.euroText = euro;
    e.vatCode = code;
    e.vatDescription = code.isEmpty() || !rates()(code) ? QString() : QStringLiteral("Aliquota ") + code;
    e.weighted = weighted;
    return e;
}

QList<Expense> noExpenses()
{
    return {expense({}, QStringLiteral("0")), expense({}, QStringLiteral("0")), expense({}, QStringLiteral("0")),
            expense({}, QStringLiteral("0"))};
}
} // namespace

class TestInvoiceMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void expensesTotal_data()
    {
        QTest::addColumn<QList<Expense>>("expenses");
        QTest::addColumn<double>("total");
        QTest::newRow("none") << noExpenses() << 0.0;
        QList<Expense> mixed = noExpenses();
        mixed[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("15"), QStringLiteral("20"));
        mixed[1] = expense(QStringLiteral("Imballo"), QStringLiteral("10,05"), {}, true);
        mixed[2] = expense(QStringLiteral("Senza importo"), QStringLiteral("abc"), QStringLiteral("20"));
        mixed[3] = expense({}, QStringLiteral("30"), QStringLiteral("20"));
        QTest::newRow("plain, weighted, bad amount, no description") << mixed << 28.05;
        QList<Expense> unknown = noExpenses();
        unknown[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("10"), QStringLiteral("XX"));
        QTest::newRow("unknown code adds no VAT") << unknown << 10.0;
        QList<Expense> rounding = noExpenses();
        rounding[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("0,125"), QStringLiteral("4"));
        QTest::newRow("VAT rounded on its own") << rounding << 0.125 + 0.01;
    }

    void expensesTotal()
    {
        QFETCH(QList<Expense>, expenses);
        QFETCH(double, total);
        QCOMPARE(invoicing::expensesTotal(expenses, rates()), total);
    }

    void expenseChecks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("weighted");
        QTest::addColumn<bool>("rowsHaveVat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::newRow("untouched passes") << 0 << "" << "0" << "" << false << true << "" << "";
        QTest::newRow("0,00 is in use") << 1 << "" << "0,00" << "" << false << true
                                        << "Errore : Descrizione Spesa non Inserita" << "DSSpesa2";
        QTest::newRow("amount not a number") << 0 << "Trasporto" << "dieci" << "20" << false << true
                                             << "Errore : Importo Spesa Errato" << "EURSpesa1";
        QTest::newRow("amount not positive") << 2 << "Trasporto" << "-5" << "20" << false << true
                                             << "Errore : Importo Spesa Errato" << "EURSpesa3";
        QTest::newRow("unknown code") << 0 << "Trasporto" << "5" << "XX" << false << true
                                      << "Errore : Codice IVA Errata" << "IVASpesa1";
        QTest::newRow("weighted with a code") << 0 << "Trasporto" << "5" << "20" << true << true
                                              << "Codice IVA Errata per Calcolo Ponderato" << "IVASpesa1";
        QTest::newRow("neither code nor weighted") << 3 << "Trasporto" << "5" << "" << false << true
                                                   << "Codice IVA non Iserita" << "IVASpesa4";
        QTest::newRow("weighted without rows with VAT")
            << 3 << "Trasporto" << "5" << "" << true << false
            << "E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA" << "DSSpesa1";
        QTest::newRow("weighted with rows with VAT") << 3 << "Trasporto" << "5" << "" << true << true << "" << "";
    }

    void expenseChecks()
    {
        QFETCH(int, index);
        QFETCH(QString, description);
        QFETCH(QString, euro);
        QFETCH(QString, code);
        QFETCH(bool, weighted);
        QFETCH(bool, rowsHaveVat);
        QFETCH(QString, message);
        QFETCH(QString, box);
        QList<Expense> expenses = noExpenses();
        expenses[index] = expense(description, euro, code, weighted);
        const auto error = validateExpenses(expenses, rowsHaveVat);
        QCOMPARE(error ? error->message : QString(), message);
        QCOMPARE(error ? error->box : QString(), box);
    }

    void weightedAndPlainExpensesInTheSummary()
    {
        // Rows: 100 at 20% (VAT 20), 50 at 10% (VAT 5), 30 without code.
        const QList<VatGroup> groups{{QStringLiteral("20"), QStringLiteral("Aliquota 20"), 20.0, 100.0, 20.0},
                                     {QStringLiteral("10"), QStringLiteral("Aliquota 10"), 10.0, 50.0, 5.0}};
        QList<Expense> expenses = noExpenses();
        expenses[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("18"), {}, true);     // weighted
        expenses[1] = expense(QStringLiteral("Imballo"), QStringLiteral("10"), QStringLiteral("20")); // joins 20%
        expenses[2] = expense(QStringLiteral("Bolli"), QStringLiteral("2"), QStringLiteral("4"));     // own slot
        const DocumentTotals totals = computeTotals(groups, 180.0, 30.0, 0.0, expenses, rates());
        QCOMPARE(totals.slots.size(), 3);
        // factor 18/180 = 0,1: the 20% group's share is 10, the last group takes the rest, 8.
        QCOMPARE(totals.slots[0].taxable, 120.0); // 100 + 10 share + 10 expense
        QCOMPARE(totals.slots[0].vat, 24.0);
        QCOMPARE(totals.slots[1].taxable, 58.0);
        QCOMPARE(totals.slots[1].vat, 5.8);
        QCOMPARE(totals.slots[2].code, QStringLiteral("4"));
        QCOMPARE(totals.slots[2].taxable, 2.0);
        QCOMPARE(totals.slots[2].vat, 0.08);
        QCOMPARE(totals.taxable, 120.0 + 58.0 + 2.0 + 30.0);
        QCOMPARE(totals.vat, 24.0 + 5.8 + 0.08);
        QCOMPARE(totals.total, totals.taxable + totals.vat);
    }

    void sharesAddUpToTheWeightedAmount()
    {
        const QList<VatGroup> groups{{QStringLiteral("20"), {}, 20.0, 33.33, 6.67},
                                     {QStringLiteral("10"), {}, 10.0, 33.33, 3.33},
                                     {QStringLiteral("4"), {}, 4.0, 33.34, 1.33}};
        QList<Expense> expenses = noExpenses();
        expenses[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("10"), {}, true);
        const DocumentTotals totals = computeTotals(groups, 100.0, 0.0, 0.0, expenses, rates());
        double shares = 0.0;
        for (int i = 0; i < 3; ++i)
            shares += totals.slots[i].taxable - groups[i].taxable;
        QCOMPARE(Amounts::round(shares, 2), 10.0);
        // With no row value to weigh by, every group but the last gets its own taxable.
        const DocumentTotals flat = computeTotals(groups, 0.0, 0.0, 0.0, expenses, rates());
        QCOMPARE(flat.slots[0].taxable, 33.33 * 2);
        QCOMPARE(Amounts::round(flat.slots[2].taxable, 2), Amounts::round(33.34 + 10 - 33.33 - 33.33, 2));
    }

    void moreThanTenGroupsAllCount()
    {
        QList<VatGroup> groups;
        for (int i = 0; i < 12; ++i)
            groups.append({QStringLiteral("C%1").arg(i), {}, 10.0, 10.0, 1.0});
        const DocumentTotals totals = computeTotals(groups, 120.0, 0.0, 0.0, noExpenses(), rates());
        QCOMPARE(totals.slots.size(), 12);
        QCOMPARE(totals.taxable, 120.0);
        QCOMPARE(totals.vat, 12.0);
    }

    void printScaleConvertsTheRows()
    {
        const QList<VatGroup> groups{{QStringLiteral("20"), {}, 20.0, 10.0, 2.0}};
        const DocumentTotals lire = computeTotals(groups, 10.0, 0.0, 0.0, noExpenses(), rates(), PrintScale{1936.27, 0});
        QCOMPARE(lire.slots[0].taxable, 19363.0);
        QCOMPARE(lire.slots[0].vat, 3873.0);
    }
};

QTEST_GUILESS_MAIN(TestInvoiceMath)
#include "tst_invoicemath.moc"
