// Due dates and instalments of a document from its payment method.
#include "Amounts.h"
#include "DueDates.h"
#include "ProgramFixture.h"

#include <QLocale>
#include <QtTest>

#include <cmath>

using namespace amb::base;

// Registers the list of dates as a meta-type so the data rows can carry the expected due dates as
// a column.
Q_DECLARE_METATYPE(QList<QDate>)

class TestDueDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The Italian locale holds for every test here: the report variables are expected as
    // "14/02/2024" and "50,25", with day-first dates and a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Each row is a document date and total, a payment method (instalment count, end-of-month
    // flag, days per instalment) and the due dates and amounts it must give.
    void instalmentsOfTypicalMethods_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("endOfMonth");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QList<double>>("amounts");

        const QDate jan15(2024, 1, 15);
        // The due date is the document date plus the days: 15 January plus 30 days (16 to the end
        // of January, 14 more) is 14 February.
        QTest::newRow("30 days") << jan15 << 100.0 << 1 << false << QList<int>{30} << QList<QDate>{QDate(2024, 2, 14)}
                                 << QList<double>{100.0};
        // 100 in three shares is 33.333…, rounded to 33.33 each; the last takes what is left, 100
        // − 66.66 = 33.34, so the shares add up to the total exactly.
        QTest::newRow("30/60/90 days, 100 in three")
            << jan15 << 100.0 << 3 << false << QList<int>{30, 60, 90}
            << QList<QDate>{QDate(2024, 2, 14), QDate(2024, 3, 15), QDate(2024, 4, 14)}
            << QList<double>{33.33, 33.33, 33.34};
        // End of month moves each due date to the last day of its month: 14 February 2024 becomes
        // 29 February, as 2024 is a leap year.
        QTest::newRow("30/60/90 end of month, leap February")
            << jan15 << 1000.0 << 3 << true << QList<int>{30, 60, 90}
            << QList<QDate>{QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2024, 4, 30)}
            << QList<double>{333.33, 333.33, 333.34};
        // 20 November 2023 plus 60 days is 19 January 2024, which end of month turns into 31
        // January of the next year.
        QTest::newRow("60 days end of month, into the next year")
            << QDate(2023, 11, 20) << 1234.56 << 1 << true << QList<int>{60} << QList<QDate>{QDate(2024, 1, 31)}
            << QList<double>{1234.56};
        // Zero days fall on the document date itself.
        QTest::newRow("at sight") << QDate(2024, 3, 5) << 99.99 << 1 << false << QList<int>{0}
                                  << QList<QDate>{QDate(2024, 3, 5)} << QList<double>{99.99};
        // An at-sight instalment still moves to the month's end, here 28 February, as 2023 is not
        // a leap year.
        QTest::newRow("at sight, end of month") << QDate(2023, 2, 5) << 10.0 << 1 << true << QList<int>{0}
                                                << QList<QDate>{QDate(2023, 2, 28)} << QList<double>{10.0};
        // Shares are rounded to the nearest cent, not down: 200 / 3 = 66.666… gives 66.67, and the
        // last is 200 − 133.34 = 66.66.
        QTest::newRow("shares rounded up, the last smaller")
            << jan15 << 200.0 << 3 << false << QList<int>{30, 60, 90}
            << QList<QDate>{QDate(2024, 2, 14), QDate(2024, 3, 15), QDate(2024, 4, 14)}
            << QList<double>{66.67, 66.67, 66.66};
        // 100.01 / 2 = 50.005 is expected as 50.01, and the last share gets the remaining 50.00.
        QTest::newRow("odd cent") << jan15 << 100.01 << 2 << false << QList<int>{30, 60}
                                  << QList<QDate>{QDate(2024, 2, 14), QDate(2024, 3, 15)} << QList<double>{50.01, 50.0};
        // A negative total splits like a positive one, with the signs mirrored, so the odd cent
        // again goes to the last share.
        QTest::newRow("credit note") << jan15 << -100.0 << 3 << false << QList<int>{30, 60, 90}
                                     << QList<QDate>{QDate(2024, 2, 14), QDate(2024, 3, 15), QDate(2024, 4, 14)}
                                     << QList<double>{-33.33, -33.33, -33.34};
        // A zero total still gives one dated instalment per share, each of zero.
        QTest::newRow("zero total") << jan15 << 0.0 << 2 << false << QList<int>{30, 60}
                                    << QList<QDate>{QDate(2024, 2, 14), QDate(2024, 3, 15)} << QList<double>{0.0, 0.0};

        // Builds the expected rows of a monthly method over a year: days 30, 60, … 360 from 1
        // January 2024, each moved to the end of its month.
        QList<int> monthly;
        QList<QDate> monthEnds;
        QList<double> twelfths;
        for (int i = 1; i <= 12; ++i) {
            monthly << 30 * i;
            // Adding days and then moving to the month's end can skip a month: 1 January plus 60
            // days is 1 March, so the second due date is 31 March and February has none.
            const QDate due = QDate(2024, 1, 1).addDays(30 * i);
            monthEnds << QDate(due.year(), due.month(), due.daysInMonth());
            // 1000 / 12 = 83.333… gives eleven shares of 83.33 (916.63), and the last takes 1000 −
            // 916.63 = 83.37.
            twelfths << (i < 12 ? 83.33 : 83.37);
        }
        QTest::newRow("twelve instalments") << QDate(2024, 1, 1) << 1000.0 << 12 << true << monthly << monthEnds << twelfths;
        // An instalment count of fifteen gives the same twelve instalments, so the count is held
        // to twelve.
        QTest::newRow("more than twelve") << QDate(2024, 1, 1) << 1000.0 << 15 << true << monthly << monthEnds << twelfths;
        // A count of zero gives no instalments, and so no amounts.
        QTest::newRow("no instalments") << jan15 << 100.0 << 0 << false << QList<int>{} << QList<QDate>{} << QList<double>{};
        // An invalid document date gives no instalments at all, even though the method has one.
        QTest::newRow("no date") << QDate() << 100.0 << 1 << false << QList<int>{30} << QList<QDate>{} << QList<double>{};
        // The second share has no days entry, so it counts as zero days and falls on the document
        // date; the 90 still splits 45 and 45.
        QTest::newRow("days missing count as none")
            << jan15 << 90.0 << 2 << false << QList<int>{30} << QList<QDate>{QDate(2024, 2, 14), jan15}
            << QList<double>{45.0, 45.0};
    }

    // The method's code is a placeholder and its description is empty; only the count, the
    // end-of-month flag and the days reach the result.
    void instalmentsOfTypicalMethods()
    {
        QFETCH(QDate, date);
        QFETCH(double, total);
        QFETCH(int, rate);
        QFETCH(bool, endOfMonth);
        QFETCH(QList<int>, days);
        QFETCH(QList<QDate>, dates);
        QFETCH(QList<double>, amounts);

        const PaymentMethod method{QStringLiteral("X"), QString(), rate, endOfMonth, days};
        const QList<Instalment> instalments = DueDates::instalments(date, total, method);
        QList<QDate> gotDates;
        QList<double> gotAmounts;
        double sum = 0.0;
        for (const Instalment &instalment : instalments) {
            gotDates << instalment.date;
            gotAmounts << instalment.amount;
            // The running sum is rounded to cents at each step, so floating-point drift (33.33 +
            // 33.33 + 33.34) cannot fail the exact comparison with the total.
            sum = amb::Amounts::round(sum + instalment.amount, 2);
        }
        QCOMPARE(gotDates, dates);
        QCOMPARE(gotAmounts, amounts);
        // With no instalments the sum stays 0, which would not match a non-zero total, so the
        // check only applies when there are instalments.
        if (!instalments.isEmpty())
            QCOMPARE(sum, total);
    }

    // Reads payment methods from the demo database of a temporary program folder.
    void methodsAreReadByCode()
    {
        ProgramFixture folder;
        const QSqlDatabase database = folder.open();
        // Asked in lower case, "369fm" still finds the method, and its stored code comes back in
        // upper case.
        const auto method = DueDates::readMethod(database, QStringLiteral("369fm"));
        QVERIFY(method);
        QCOMPARE(method->code, QStringLiteral("369FM"));
        QCOMPARE(method->description, QStringLiteral("30/60/90 gg Fine Mese"));
        QCOMPARE(method->instalments, 3);
        QVERIFY(method->endOfMonth);
        // The days list has at least four entries, and the ones past the method's count are zero.
        QCOMPARE(method->days.mid(0, 4), (QList<int>{30, 60, 90, 0}));
        // The method read from the database splits like the hand-built one: the last of three
        // shares of 1000 from 15 January falls on 30 April and is 333.34.
        QCOMPARE(DueDates::instalments(QDate(2024, 1, 15), 1000.0, *method).last(),
                 (Instalment{QDate(2024, 4, 30), 333.34}));

        const auto atSight = DueDates::readMethod(database, QStringLiteral("VISTA"));
        QVERIFY(atSight && !atSight->endOfMonth && atSight->instalments == 1);
        // An unknown code gives an empty result rather than a method.
        QVERIFY(!DueDates::readMethod(database, QStringLiteral("NESSUNO")));
        // A code is a value, never SQL.
        QVERIFY(!DueDates::readMethod(database, QStringLiteral("' OR '1'='1")));
    }

    // The variables are the count of instalments, then date, amount and currency amount for each
    // of twelve slots, 37 in all; slot n sits at indexes 3n−2 to 3n.
    void reportVariablesClearTheUnusedInstalments()
    {
        const PaymentMethod method{QStringLiteral("X"), QString(), 2, false, {30, 60}};
        // A print currency is a code, the factor from euro and the decimals it prints with: lire,
        // with no decimals.
        const amb::PrintCurrency lire{QStringLiteral("LIT"), 1936.27, 0};
        // 100.5 in two shares gives 50.25 each, dated 14 February and 15 March.
        const auto variables = DueDates::reportVariables(DueDates::instalments(QDate(2024, 1, 15), 100.5, method), lire);
        QCOMPARE(variables.size(), 1 + 3 * 12);
        QCOMPARE(variables[0], (std::pair{QStringLiteral("Scadenze.Rate"), QStringLiteral("2")}));
        QCOMPARE(variables[1], (std::pair{QStringLiteral("Scadenze.Data1"), QStringLiteral("14/02/2024")}));
        QCOMPARE(variables[2], (std::pair{QStringLiteral("Scadenze.Importo1"), QStringLiteral("50,25")}));
        // 50,25 euro are 97297,57 lire, 97298 each, a lira over 100,5 euro
        // (194595 lire): the first instalment gives it back.
        QCOMPARE(variables[3], (std::pair{QStringLiteral("Scadenze.ImportoValuta1"), QStringLiteral("97297")}));
        QCOMPARE(variables[5], (std::pair{QStringLiteral("Scadenze.Importo2"), QStringLiteral("50,25")}));
        QCOMPARE(variables[6], (std::pair{QStringLiteral("Scadenze.ImportoValuta2"), QStringLiteral("97298")}));
        // Slots past the instalment count are present with empty values, so a report shows nothing
        // in them.
        QCOMPARE(variables[7], (std::pair{QStringLiteral("Scadenze.Data3"), QString()}));
        QCOMPARE(variables.last(), (std::pair{QStringLiteral("Scadenze.ImportoValuta12"), QString()}));
    }

    // In a print currency the instalments add up to their euro sum
    // converted, as the document's total prints, each within a unit of its
    // own conversion and of its sign.
    void instalmentsInACurrencyAddUpToTheTotal_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::newRow("278,04 in twelve, lire") << 278.04 << 12 << 1936.27 << 0;
        QTest::newRow("55.358,94 in twelve, lire") << 55358.94 << 12 << 1936.27 << 0;
        QTest::newRow("a credit of 1.000,01 in seven, lire") << -1000.01 << 7 << 1936.27 << 0;
        // Five shares of 0.01 are about 19.36 lire each, 19 once rounded, while the total converts
        // to 96.81, which is 97 lire; so two shares must carry an extra lira to reach 97, each
        // still within one lira of 19.
        QTest::newRow("0,05 in five, lire") << 0.05 << 5 << 1936.27 << 0;
        QTest::newRow("100 in three, euro") << 100.0 << 3 << 1.0 << 2;
        // A rate below one with three decimals checks rounding in units of 0.001.
        QTest::newRow("100 in three, a currency of three decimals") << 100.0 << 3 << 0.7315 << 3;
    }

    void instalmentsInACurrencyAddUpToTheTotal()
    {
        QFETCH(double, total);
        QFETCH(int, count);
        QFETCH(double, factor);
        QFETCH(int, decimals);
        const amb::PrintCurrency currency{QStringLiteral("X"), factor, decimals};
        QList<int> days;
        // One instalment every 30 days, as many as the count, so no share is dropped.
        for (int i = 1; i <= count; ++i)
            days << 30 * i;
        const PaymentMethod method{QStringLiteral("X"), QString(), count, false, days};
        const QList<Instalment> instalments = DueDates::instalments(QDate(2024, 1, 15), total, method);
        const QList<double> converted = DueDates::convertedAmounts(instalments, currency);
        QCOMPARE(converted.size(), count);
        // One unit of the currency: 1 lira with no decimals, 0.01 with two, 0.001 with three; the
        // 1e-9 absorbs floating-point error in the comparison.
        const double unit = std::pow(10.0, -decimals);
        double sum = 0.0;
        for (qsizetype i = 0; i < converted.size(); ++i) {
            sum += converted[i];
            QVERIFY2(std::abs(converted[i] - currency.converted(instalments[i].amount)) <= unit + 1e-9,
                     qPrintable(QString::number(converted[i])));
            // A non-negative product means each converted share has the total's sign, or is zero:
            // no share of a credit turns positive.
            QVERIFY(converted[i] * total >= 0.0);
        }
        // The shares, rounded to the currency's decimals, add up to the converted total, so the
        // instalments on a printed document sum to the total printed on it.
        QCOMPARE(amb::Amounts::round(sum, decimals), currency.converted(total));
    }
};

// Runs without a GUI application; no test in this file opens a window or a message box.
QTEST_GUILESS_MAIN(TestDueDates)
#include "tst_duedates.moc"
