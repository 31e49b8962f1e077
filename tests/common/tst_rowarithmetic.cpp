// The suite's one row arithmetic: discounts, taxable amount, VAT and total.
#include "Amounts.h"
#include "RowArithmetic.h"

#include <QLocale>
#include <QtTest>

using namespace amb;

class TestRowArithmetic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts in the data use the Italian decimal comma, so the default locale is set
    // once before any row runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void rowAmounts_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rowDiscount");
        QTest::addColumn<double>("documentDiscount");
        QTest::addColumn<double>("rate"); // < 0: no VAT code
        QTest::addColumn<QString>("expected"); // discounts;taxable;vat;total as plain text
        // Traced: 3 × 12.34 = 37.02; 10% off gives 3.70, leaving 33.32; 5% of that is 1.666,
        // rounded to 1.67. Discounts come to 5.37 and taxable to 31.65. VAT at 4% stays at 1.266,
        // and the total 32.916 becomes 32.92.
        QTest::newRow("worked example") << 3.0 << 12.34 << 10.0 << 5.0 << 4.0 << "5,37;31,65;1,266;32,92";
        QTest::newRow("no discounts") << 2.0 << 10.0 << 0.0 << 0.0 << 20.0 << "0;20;4;24";
        QTest::newRow("negative discount counts as none") << 1.0 << 100.0 << -5.0 << -1.0 << 10.0 << "0;100;10;110";
        QTest::newRow("no VAT code") << 1.0 << 0.125 << 0.0 << 0.0 << -1.0 << "0;0,13;0;0,13";
        QTest::newRow("zero quantity") << 0.0 << 12.5 << 10.0 << 5.0 << 20.0 << "0;0;0;0";
        // The double nearest 2.675 lies just below it, yet the expected text is 2,68.
        QTest::newRow("half cent up") << 1.0 << 2.675 << 0.0 << 0.0 << 20.0 << "0;2,68;0,536;3,22";
        // 5% of 0.45 is 0.0225, kept as 0,023, so VAT is rounded to thousandths; the total 0.4725
        // becomes 0,47.
        QTest::newRow("VAT half a tenth of a cent up") << 1.0 << 0.45 << 0.0 << 0.0 << 5.0 << "0;0,45;0,023;0,47";
        // 50% of 10.05 is 5.025, rounded to 5.03; 10% of the remaining 5.02 is 0.502, rounded to
        // 0.50.
        QTest::newRow("discounts half a cent up") << 1.0 << 10.05 << 50.0 << 10.0 << 20.0 << "5,53;4,52;0,904;5,42";
        QTest::newRow("negative quantity") << -2.0 << 10.0 << 0.0 << 0.0 << 20.0 << "0;-20;-4;-24";
    }

    void rowAmounts()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, rowDiscount);
        QFETCH(double, documentDiscount);
        QFETCH(double, rate);
        QFETCH(QString, expected);
        const RowAmounts amounts = computeRowAmounts(
            {quantity, price, rowDiscount, documentDiscount, rate < 0 ? std::nullopt : std::optional<double>(rate)});
        // Joining all four amounts into one text lets a single comparison report every value on
        // failure.
        const QString got = QStringList{Amounts::plainText(amounts.discounts), Amounts::plainText(amounts.taxable),
                                        Amounts::plainText(amounts.vat), Amounts::plainText(amounts.total)}
                                .join(QLatin1Char(';'));
        QCOMPARE(got, expected);
    }

    void workedExampleSteps()
    {
        const RowAmounts amounts = computeRowAmounts({3, 12.34, 10, 5, 4.0});
        QCOMPARE(amounts.gross, 37.02);
        QCOMPARE(amounts.rowDiscount, 3.70);
        QCOMPARE(amounts.net, 33.32);
        QCOMPARE(amounts.documentDiscount, 1.67);
    }

    void textsThatAreNotNumbersBecomeZero()
    {
        // The fields take the quantity, unit price and row discount in that order; the test then
        // checks that the texts it passed in were rewritten to "0".
        RowTexts texts{QStringLiteral("3"), QStringLiteral("abc"), QString(), QStringLiteral("5")};
        const RowAmounts amounts = computeRowAmounts(texts, 20.0);
        QCOMPARE(texts.unitPriceEuro, QStringLiteral("0"));
        QCOMPARE(texts.rowDiscountPercent, QStringLiteral("0"));
        QCOMPARE(texts.quantity, QStringLiteral("3"));
        QCOMPARE(amounts.total, 0.0);
    }
};

QTEST_MAIN(TestRowArithmetic)
#include "tst_rowarithmetic.moc"
