/*
 * Tests the core's date helpers and the program clock. The helpers cover ISO text for storage,
 * database values, day/month/year text for display, the masked text a user types, and day numbers
 * counted from a fixed day zero. Each slot calls the static helpers of Dates directly. The clock
 * test fixes the clock, then resets it and checks that today is the real date again.
 */
#include "Clock.h"
#include "Dates.h"

#include <QtTest>

using amb::Clock;
using amb::Dates;

class TestDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storageAndDisplay()
    {
        const QDate date(2026, 3, 7);
        QCOMPARE(Dates::toIso(date), QStringLiteral("2026-03-07"));
        QCOMPARE(Dates::fromIso(QStringLiteral("2026-03-07")), date);
        // fromIso keeps only the date when the text also carries a time.
        QCOMPARE(Dates::fromIso(QStringLiteral("2026-03-07 10:11:12")), date);
        QCOMPARE(Dates::toDisplay(date), QStringLiteral("07/03/2026"));
        // An invalid date gives an empty string for storage text and a null value for the
        // database.
        QCOMPARE(Dates::toIso(QDate()), QString());
        QVERIFY(Dates::toDb(QDate()).isNull());
        QCOMPARE(Dates::fromDb(QVariant(QStringLiteral("2001-12-31"))), QDate(2001, 12, 31));
        QVERIFY(Dates::fromDb(QVariant()).isNull());
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("full") << "31/12/2026" << true << QDate(2026, 12, 31);
        QTest::newRow("leap day") << "29/02/2024" << true << QDate(2024, 2, 29);
        // A mask left blank is valid and means no date, while a mask only partly filled is
        // rejected.
        QTest::newRow("empty mask is no date") << "  /  /    " << true << QDate();
        QTest::newRow("empty text is no date") << "" << true << QDate();
        QTest::newRow("impossible day") << "31/02/2026" << false << QDate();
        QTest::newRow("not a leap year") << "29/02/2025" << false << QDate();
        QTest::newRow("month 13") << "01/13/2026" << false << QDate();
        QTest::newRow("partly typed") << "12/  /    " << false << QDate();
        QTest::newRow("letters") << "ab/cd/efgh" << false << QDate();
    }

    void typedDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QDate, expected);
        bool valid = false;
        const QDate date = Dates::fromMasked(text, &valid);
        QCOMPARE(valid, ok);
        QCOMPARE(date, expected);
    }

    void maskedText()
    {
        QCOMPARE(Dates::toMasked(QDate()), QStringLiteral("  /  /    "));
        QCOMPARE(Dates::toMasked(QDate(2026, 1, 2)), QStringLiteral("02/01/2026"));
    }

    void dayNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("day");
        // Day numbers count from 30 December 1899 as day zero, so 1 January 1900 is day 2 and
        // earlier days are negative.
        QTest::newRow("day zero") << QDate(1899, 12, 30) << qint64(0);
        QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << qint64(2);
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << qint64(36526);
        QTest::newRow("2026-12-01") << QDate(2026, 12, 1) << qint64(46357);
        QTest::newRow("before day zero") << QDate(1899, 12, 29) << qint64(-1);
    }

    void dayNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(qint64, day);
        QCOMPARE(Dates::dayNumber(date), day);
        // Each row also checks the inverse, so the two conversions must round-trip.
        QCOMPARE(Dates::fromDayNumber(day), date);
    }

    void clockCanBeFixed()
    {
        Clock::setFixed(QDateTime(QDate(2001, 5, 6), QTime(7, 8, 9)));
        QCOMPARE(Clock::today(), QDate(2001, 5, 6));
        QCOMPARE(Clock::now().time(), QTime(7, 8, 9));
        // The fixed time is static state, so without reset it would carry into anything that reads
        // the clock later.
        Clock::reset();
        QCOMPARE(Clock::today(), QDate::currentDate());
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
