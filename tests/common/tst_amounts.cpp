/*
 * Checks amb::Amounts against an Italian default locale: rounding half away from zero even when a
 * double's binary form lies just below the half, euro–lire conversion at a rate of 1936.27, and
 * number text written and read with a comma for decimals and a dot between thousands. Each _data
 * slot feeds its rows to the slot of the same name through QFETCH, and processLocaleChangesNothing
 * repeats a few checks under an Italian C process locale.
 */
#include "Amounts.h"

#include <QLocale>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <string>

using amb::Amounts;

class TestAmounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once for the whole run, so every expected text below uses a comma for decimals.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // The double nearest 2.675 lies just below it, so a plain multiply-and-round would give
        // 2.67.
        QTest::newRow("2.675 up, binary form below half") << 2.675 << 2 << 2.68;
        QTest::newRow("0.125 up") << 0.125 << 2 << 0.13;
        QTest::newRow("1.005 up") << 1.005 << 2 << 1.01;
        QTest::newRow("-2.5 away from zero") << -2.5 << 0 << -3.0;
        QTest::newRow("2.5 away from zero") << 2.5 << 0 << 3.0;
        QTest::newRow("-0.125 away from zero") << -0.125 << 2 << -0.13;
        QTest::newRow("below half") << 2.674999 << 2 << 2.67;
        QTest::newRow("carry into integer part") << 9.995 << 2 << 10.0;
        QTest::newRow("three decimals") << 1.2345 << 3 << 1.235;
        QTest::newRow("no decimals") << 19362.7 << 0 << 19363.0;
        QTest::newRow("already round") << 12.3 << 2 << 12.3;
        QTest::newRow("zero") << 0.0 << 2 << 0.0;
        QTest::newRow("tiny to zero") << 0.004 << 2 << 0.0;
        QTest::newRow("tiny half up") << 0.005 << 2 << 0.01;
        QTest::newRow("large") << 123456789.125 << 2 << 123456789.13;
        // 0.1 + 0.2 is 0.30000000000000004 as a double; the noise must not reach the second
        // decimal.
        QTest::newRow("sum with binary noise") << (0.1 + 0.2) << 2 << 0.3;
        QTest::newRow("1.15 * 3 noise") << 1.15 * 3 << 2 << 3.45;
        QTest::newRow("sum of thousands, remainder below") << 833939.939999999 << 2 << 833939.94;
        QTest::newRow("sum of thousands, remainder above") << 3704339.86000001 << 2 << 3704339.86;
        // Zero decimals, as for lire: 29629709979.99997 rounds up to a whole 29629709980.
        QTest::newRow("millions of lire") << 29629709979.99997 << 0 << 29629709980.0;
        QTest::newRow("negative sum") << -25219079.9799997 << 2 << -25219079.98;
        // A negative value that rounds to zero is expected as positive zero, which the sign check
        // in rounding() requires.
        QTest::newRow("tiny negative to zero") << -0.001 << 2 << 0.0;
    }

    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(Amounts::round(value, decimals), expected);
        // 0.0 and -0.0 compare equal, so only the sign bit shows whether rounding left a negative
        // zero.
        QCOMPARE(std::signbit(Amounts::round(value, decimals)), std::signbit(expected));
    }

    void conversion_data()
    {
        QTest::addColumn<double>("euro");
        QTest::addColumn<double>("lire");
        QTest::addColumn<double>("euroBack");
        const double rate = 1936.27;
        Q_UNUSED(rate);
        // Worked example: 10 × 1936.27 = 19362.7, rounded to no decimals gives 19363; back at two
        // decimals, 19363 / 1936.27 comes out as 10.00.
        QTest::newRow("10 euro") << 10.0 << 19363.0 << 10.0;
        QTest::newRow("1 euro") << 1.0 << 1936.0 << 1.0;
        QTest::newRow("0.01 euro") << 0.01 << 19.0 << 0.01;
        // 12.34 × 1936.27 = 23893.57, giving 23894 lire, which converts back to 12.34.
        QTest::newRow("cents") << 12.34 << 23894.0 << 12.34;
        QTest::newRow("negative") << -5.16 << -9991.0 << -5.16;
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
    }

    void conversion()
    {
        QFETCH(double, euro);
        QFETCH(double, lire);
        QFETCH(double, euroBack);
        QCOMPARE(Amounts::euroToLire(euro, 1936.27, 0), lire);
        QCOMPARE(Amounts::lireToEuro(lire, 1936.27, 2), euroBack);
    }

    void lireToEuroRoundsToCents()
    {
        // Without the decimals argument the result is in cents: 1000 / 1936.27 is 0.5164...,
        // giving 0.52.
        QCOMPARE(Amounts::lireToEuro(1000, 1936.27), 0.52);
        QCOMPARE(Amounts::lireToEuro(1000000, 1936.27), 516.46);
        // A zero rate is expected to give zero rather than a division result.
        QCOMPARE(Amounts::lireToEuro(100, 0.0), 0.0);
    }

    void plainText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 1234.0 << "1234";
        QTest::newRow("decimals without trailing zeros") << 1234.5 << "1234,5";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("small") << 0.25 << "0,25";
        QTest::newRow("rate") << 1936.27 << "1936,27";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("binary noise hidden") << (0.1 + 0.2) << "0,3";
        // No exponent notation, even for numbers this large.
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
    }

    void plainText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Amounts::plainText(value), expected);
    }

    // The process locale of an Italian workstation (a comma in C's number
    // functions) changes neither the figures nor their text.
    void processLocaleChangesNothing()
    {
        // Copied into a string because the pointer setlocale returns may change on the next call.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        // If setlocale fails it leaves the locale as it was, so skipping here needs no restore.
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (tools/deps.sh generates it)");
        QCOMPARE(Amounts::plainText(1e20), QStringLiteral("100000000000000000000"));
        QCOMPARE(Amounts::plainText(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(Amounts::plainText(1e-7), QStringLiteral("0,0000001"));
        QCOMPARE(Amounts::round(2.675, 2), 2.68);
        // Beyond the exact range of doubles, the result is expected to keep fifteen significant
        // digits.
        QCOMPARE(Amounts::round(123456789012345678.0, 2), 123456789012346000.0);
        QCOMPARE(Amounts::euroToLire(12.34, 1936.27), 23894.0);
        QCOMPARE(Amounts::groupedText(1936.27, 2), QStringLiteral("1.936,27"));
        QCOMPARE(Amounts::parse(QStringLiteral("1.234,56")), std::optional<double>(1234.56));
        // Puts back the process locale so the tests that run later see the one they started with.
        std::setlocale(LC_ALL, previous.c_str());
    }

    void fixedText()
    {
        QCOMPARE(Amounts::fixedText(12.3, 2), QStringLiteral("12,30"));
        // 1234567.125 is exact in binary, so this is a true half, rounded away from zero.
        QCOMPARE(Amounts::fixedText(1234567.125, 2), QStringLiteral("1234567,13"));
        QCOMPARE(Amounts::fixedText(19362.7, 0), QStringLiteral("19363"));
        // Rounds to zero first, so no minus sign is written.
        QCOMPARE(Amounts::fixedText(-0.001, 2), QStringLiteral("0,00"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma decimals") << "12,5" << true << 12.5;
        QTest::newRow("thousands and decimals") << "1.234,56" << true << 1234.56;
        QTest::newRow("negative") << "-3" << true << -3.0;
        // Blanks around the number are trimmed.
        QTest::newRow("blanks around") << "  7,25 " << true << 7.25;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("text") << "abc" << false << 0.0;
        // A second decimal comma makes the text invalid, so no value comes back.
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const auto value = Amounts::parse(text);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(*value, expected);
    }
};

// No GUI application object is created, since only QLocale and the test framework are used.
QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
