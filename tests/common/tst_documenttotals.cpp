// The totals rules of the core: the rows and expenses grouped by VAT code,
// and the header totals each kind's rule makes of its rows.
#include "Amounts.h"
#include "DocumentTotals.h"
#include "ExpenseFixtures.h"

#include <QLocale>
#include <QtTest>

using namespace amb;
using namespace amb::test;

class TestDocumentTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expenses are typed as the program's users type them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void weightedAndPlainExpensesInTheSummary()
    {
        // Rows: 100 at 20% (VAT 20), 50 at 10% (VAT 5), 30 without code.
        const QList<VatGroup> groups{{QStringLiteral("20"), QStringLiteral("Aliquota 20"), 20.0, 100.0, 20.0},
                                     {QStringLiteral("10"), QStringLiteral("Aliquota 10"), 10.0, 50.0, 5.0}};
        QList<Expense> expenses = noExpenses();
        expenses[0] = expense(QStringLiteral("Trasporto"), QStringLiteral("18"), {}, true);     // weighted
        expenses[1] = expense(QStringLiteral("Imballo"), QStringLiteral("10"), QStringLiteral("20")); // joins 20%
        expenses[2] = expense(QStringLiteral("Bolli"), QStringLiteral("2"), QStringLiteral("4"));     // own slot
        const DocumentTotals totals = rowsAndExpensesTotals(groups, 180.0, 30.0, 0.0, expenses, rates());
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
        const DocumentTotals totals = rowsAndExpensesTotals(groups, 100.0, 0.0, 0.0, expenses, rates());
        double shares = 0.0;
        for (int i = 0; i < 3; ++i)
            shares += totals.slots[i].taxable - groups[i].taxable;
        QCOMPARE(Amounts::round(shares, 2), 10.0);
        // With no row value to weigh by, every group but the last gets its own taxable.
        const DocumentTotals flat = rowsAndExpensesTotals(groups, 0.0, 0.0, 0.0, expenses, rates());
        QCOMPARE(flat.slots[0].taxable, 33.33 * 2);
        QCOMPARE(Amounts::round(flat.slots[2].taxable, 2), Amounts::round(33.34 + 10 - 33.33 - 33.33, 2));
    }

    void moreThanTenGroupsAllCount()
    {
        QList<VatGroup> groups;
        for (int i = 0; i < 12; ++i)
            groups.append({QStringLiteral("C%1").arg(i), {}, 10.0, 10.0, 1.0});
        const DocumentTotals totals = rowsAndExpensesTotals(groups, 120.0, 0.0, 0.0, noExpenses(), rates());
        QCOMPARE(totals.slots.size(), 12);
        QCOMPARE(totals.taxable, 120.0);
        QCOMPARE(totals.vat, 12.0);
    }

    void anExpenseJoiningAGroupRecomputesItsVat()
    {
        // 10,02 at 20% in rows (VAT 2,004) and an expense of 0,02 at 20%:
        // the group's VAT is 20% of 10,04, not the rows' VAT plus the expense's.
        const QList<VatGroup> groups{{QStringLiteral("20"), {}, 20.0, 10.02, 2.004}};
        QList<Expense> expenses = noExpenses();
        expenses[1] = expense(QStringLiteral("Imballo"), QStringLiteral("0,02"), QStringLiteral("20"));
        const DocumentTotals totals = rowsAndExpensesTotals(groups, 10.02, 0.0, 0.0, expenses, rates());
        QCOMPARE(totals.slots.size(), 1);
        QCOMPARE(totals.slots[0].taxable, 10.04);
        QCOMPARE(totals.slots[0].vat, 2.01);
        QCOMPARE(totals.vat, 2.01);
    }

    // Each kind's rule makes its own header totals of the same rows: the
    // taxable plus the VAT, the rows' own totals summed, or the rows grouped
    // by code with the expenses, which only that rule counts.
    void eachRuleTotalsTheRowsItsWay_data()
    {
        QTest::addColumn<TotalsRule>("rule");
        QTest::addColumn<bool>("withExpense");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("total");
        // Rows of 100,004 at 20 % whose VAT sums to 20,0049 and whose own
        // totals, each written to the cent, sum to 120,01.
        QTest::newRow("the taxable plus the VAT") << TotalsRule::TaxablePlusVat << false << 100.0 << 20.0 << 120.0;
        QTest::newRow("the rows' own totals summed") << TotalsRule::RowTotalsSummed << false << 100.0 << 20.0 << 120.01;
        QTest::newRow("an expense is not the taxable plus the VAT's")
            << TotalsRule::TaxablePlusVat << true << 100.0 << 20.0 << 120.0;
        QTest::newRow("an expense is not the rows' own totals'")
            << TotalsRule::RowTotalsSummed << true << 100.0 << 20.0 << 120.01;
        QTest::newRow("rows and expenses, the expense joining its code")
            << TotalsRule::RowsAndExpenses << true << 110.0 << 22.0 << 132.0;
        QTest::newRow("rows and expenses, none") << TotalsRule::RowsAndExpenses << false << 100.0 << 20.0 << 120.0;
    }

    void eachRuleTotalsTheRowsItsWay()
    {
        QFETCH(TotalsRule, rule);
        QFETCH(bool, withExpense);
        QFETCH(double, taxable);
        QFETCH(double, vat);
        QFETCH(double, total);
        RowSums rows;
        rows.groups = {{QStringLiteral("20"), QStringLiteral("Aliquota 20"), 20.0, 100.004, 20.0049}};
        rows.valuesSum = 100.004;
        rows.vatSum = 20.0049;
        rows.rowTotalsSum = 120.01;
        QList<Expense> expenses = noExpenses();
        if (withExpense)
            expenses[1] = expense(QStringLiteral("Imballo"), QStringLiteral("10"), QStringLiteral("20"));
        const HeaderTotals totals = HeaderTotals::of(rule, rows, expenses, rates());
        QCOMPARE(Amounts::round(totals.taxable, 2), taxable);
        QCOMPARE(Amounts::round(totals.vat, 2), vat);
        QCOMPARE(Amounts::round(totals.total, 2), total);
    }
};

QTEST_GUILESS_MAIN(TestDocumentTotals)
#include "tst_documenttotals.moc"
