// The benchmarks' statistics on fixed rounds: which rounds each one counts,
// which way its ratio goes, and that a cost only some rounds pay, which the
// fastest rounds leave out, turns the rounds' ratio over its limit.
#include "BenchMemory.h"
#include "BenchTiming.h"

#include <QTest>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// `count` rounds of a side that costs `ms` each, every `every`-th one of
// them (from the first) disturbed by `disturbed` more, as a busy machine
// disturbs some rounds.
QList<double> rounds(int count, double ms, int every = 0, double disturbed = 0.0)
{
    QList<double> values;
    for (int round = 0; round < count; ++round)
        values << ms + (every > 0 && round % every == 0 ? disturbed : 0.0);
    return values;
}

} // namespace

class TestBenchStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFastestQuarterIsTheMeanOfTheLeastDisturbedRounds_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("fastest");
        QTest::newRow("eight rounds: the two fastest") << QList<double>{7, 3, 8, 1, 6, 2, 5, 4} << 1.5;
        QTest::newRow("twelve rounds, a slow spell: the three fastest")
            << QList<double>{9, 9, 9, 9, 2, 4, 3, 9, 9, 9, 9, 9} << 3.0;
        QTest::newRow("fewer than four: the fastest") << QList<double>{5, 4, 6} << 4.0;
    }
    void theFastestQuarterIsTheMeanOfTheLeastDisturbedRounds()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, fastest);
        QCOMPARE(bench::fastest(values), fastest);
    }

    void aRatioIsOursOverTheBareSide()
    {
        const bench::Comparison measured{rounds(40, 10.0, 3, 30.0), rounds(40, 13.0, 5, 40.0)};
        QCOMPARE(measured.bareFastest(), 10.0);
        QCOMPARE(measured.oursFastest(), 13.0);
        QCOMPARE(measured.ratio(), 1.3);
        const bench::Comparison reversed{measured.oursMs, measured.bareMs};
        QVERIFY(qAbs(reversed.ratio() - 1.0 / 1.3) < 1e-9);
    }

    // The rounds' ratio leaves out the tenth most disturbed rounds at
    // either end: a busy stretch that slows a few rounds of one side moves
    // it little, where the mean of all the rounds' ratios moves.
    void theRoundsRatioLeavesOutTheMostDisturbedRounds()
    {
        // One round in twenty of each side three times as slow, never both
        // in the same round.
        QList<double> bare = rounds(200, 10.0, 20, 20.0);
        QList<double> ours = rounds(200, 13.0);
        for (int round = 10; round < 200; round += 20)
            ours[round] = 39.0;
        const bench::Comparison measured{bare, ours};
        QCOMPARE(measured.ratio(), 1.3);
        QVERIFY(qAbs(measured.roundsRatio() - 1.3) < 1e-9);
        double mean = 0.0;
        for (double ratio : measured.roundRatios())
            mean += ratio / 200.0;
        QVERIFY(mean > 1.35);
    }

    // A cost that only some rounds pay: every second save asking more, or
    // the first save of each two-save session. The fastest quarter of our
    // rounds is all of the cheap ones and stays within the limit; the
    // rounds' ratio counts the cost with its share of the rounds.
    void aCostOnHalfTheRoundsTurnsTheRoundsRatioOver_data()
    {
        QTest::addColumn<int>("firstCostly");
        QTest::addColumn<double>("cost");
        QTest::addColumn<bool>("over");
        QTest::newRow("every second round, as much again") << 1 << 13.0 << true;
        QTest::newRow("the first round of each pair, as much again") << 0 << 13.0 << true;
        QTest::newRow("every second round, half as much again") << 1 << 6.5 << true;
        QTest::newRow("every second round, a twentieth more") << 1 << 0.65 << false;
    }
    void aCostOnHalfTheRoundsTurnsTheRoundsRatioOver()
    {
        QFETCH(int, firstCostly);
        QFETCH(double, cost);
        QFETCH(bool, over);
        constexpr double kLimit = 1.5;
        // A busy machine: one bare round in five and one of ours in seven
        // disturbed, as much as the cost.
        const QList<double> bare = rounds(201, 10.0, 5, 10.0);
        QList<double> ours = rounds(201, 13.0, 7, 13.0);
        for (int round = firstCostly; round < ours.size(); round += 2)
            ours[round] += cost;
        const bench::Comparison measured{bare, ours};
        QCOMPARE(measured.ratio(), 1.3);
        QCOMPARE(measured.roundsRatio() > kLimit, over);
    }

    // The instructions of every round count, each for what it ran: a save
    // that costs as much again once in sixteen rounds moves the ratio by
    // its share, however the other rounds went.
    void theInstructionsRatioCountsEveryRound()
    {
        bench::Comparison measured;
        for (int round = 0; round < 32; ++round) {
            measured.addBare({0.0, 1000.0});
            measured.addOurs({0.0, round % 16 == 15 ? 2400.0 : 1200.0});
        }
        QCOMPARE(measured.instructionsRatio(), 1.2 + 1.2 / 16);
        measured.dropFirstRound();
        QCOMPARE(measured.oursInstructions.size(), 31);
        QCOMPARE(measured.instructionsRatio(), (1200.0 * 29 + 2400.0 * 2) / (1000.0 * 31));
    }

    // A memory measure is the median of the rounds' own ratios; a bare peak
    // below the floor counts as the floor.
    void aMemoryMeasureIsTheMedianOfTheRoundsRatios()
    {
        const bench::MemoryComparison measured{{2000, 4000, 500, 2000, 2000}, {2200, 2000, 900, 2400, 60000}, 1024};
        QCOMPARE(measured.ratios(), (QList<double>{1.1, 0.5, 900.0 / 1024, 1.2, 30.0}));
        QCOMPARE(measured.ratio(), 1.1);
    }

    // The sides take turns: the bare side first in even rounds.
    void theSidesTakeTurns()
    {
        QStringList order;
        for (int round = 0; round < 3; ++round)
            bench::inTurn(round, [&] { order << QStringLiteral("bare"); }, [&] { order << QStringLiteral("ours"); });
        QCOMPARE(order, (QStringList{"bare", "ours", "ours", "bare", "bare", "ours"}));
    }

    // The RESULT lines, which scripts read, write their figures with a
    // decimal point also where the C library's numbers are Italian, as an
    // application started under LC_ALL=it_IT.UTF-8 makes them.
    void theResultLinesWriteADecimalPointInAnyLocale()
    {
        const std::string before = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8"))
            QSKIP("the Italian locale is not installed");
        char italian[16];
        std::snprintf(italian, sizeof italian, "%.2f", 1.09);
        const QByteArray time = bench::resultLine("report", 1.09, 1.35);
        const QByteArray over = bench::resultLine("report", 1.4, 1.35);
        const QByteArray counted = bench::instructionsLine("save", 86056267, 48451240, 9.99);
        std::setlocale(LC_NUMERIC, before.c_str());
        QCOMPARE(QByteArray(italian), QByteArray("1,09"));
        QCOMPARE(time, QByteArray("RESULT report 1.09 limit 1.35 ok"));
        QCOMPARE(over, QByteArray("RESULT report 1.40 limit 1.35 OVER"));
        QCOMPARE(counted, QByteArray("RESULT save-instructions 1.776 limit 9.990 ok ours 86056267 bare 48451240"));
    }
};

QTEST_GUILESS_MAIN(TestBenchStatistics)
#include "tst_benchstatistics.moc"
