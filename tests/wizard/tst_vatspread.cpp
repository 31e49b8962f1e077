// How the rows of a VAT code carry a difference in their VAT: a thousandth
// a row on the largest first, thicker only where the rows are too few, a
// cent at most on a row, never on a row without a taxable amount and never
// past zero; a difference the rows cannot carry so is refused.
#include "VatSpread.h"

#include <QtTest>

using namespace amb::wizard;

class TestVatSpread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spread_data()
    {
        QTest::addColumn<QList<SpreadRow>>("rows");
        QTest::addColumn<double>("difference");
        QTest::addColumn<bool>("carried");
        QTest::addColumn<QList<int>>("moves");

        const QList<SpreadRow> four = {{10.0, 2.2}, {30.0, 6.6}, {20.0, 4.4}, {30.0, 6.6}};
        QTest::newRow("a thousandth a row, the largest first")
            << four << 0.003 << true << QList<int>{0, 1, 1, 1};
        QTest::newRow("too few rows: as thin as they allow")
            << four << -0.009 << true << QList<int>{-2, -3, -2, -2};
        QTest::newRow("nothing to carry") << four << 0.0 << true << QList<int>{0, 0, 0, 0};
        // The row of 0,01 goes to no VAT and no further; the one without a
        // taxable amount takes nothing.
        QTest::newRow("never past zero, never a row without taxable")
            << QList<SpreadRow>{{0.0, 0.5}, {0.01, 0.002}, {100.0, 22.0}} << -0.005 << true
            << QList<int>{0, -2, -3};
        QTest::newRow("a credit row away from zero")
            << QList<SpreadRow>{{-50.0, -11.0}} << -0.002 << true << QList<int>{-2};
        QTest::newRow("more than a cent a row") << QList<SpreadRow>{{1.0, 0.22}, {0.0, 1.0}} << 0.011 << false
                                                << QList<int>{};
    }

    void spread()
    {
        QFETCH(QList<SpreadRow>, rows);
        QFETCH(double, difference);
        QFETCH(bool, carried);
        QFETCH(QList<int>, moves);
        const std::optional<QList<int>> spread = spreadThousandths(rows, difference);
        QCOMPARE(spread.has_value(), carried);
        if (spread)
            QCOMPARE(*spread, moves);
    }
};

QTEST_GUILESS_MAIN(TestVatSpread)
#include "tst_vatspread.moc"
