#pragma once

// Shared by every benchmark: medians of timed runs, rounds that take both
// sides in turn, and the ratio of the two sides over those rounds.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline double millis(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What one run of some work cost: the time it took, and the processor time
// the whole process spent on it meanwhile (every thread, user and system).
struct Cost
{
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

inline double processCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline Cost cost(const std::function<void()> &work)
{
    const double cpuBefore = processCpuMillis();
    Cost spent;
    spent.wallMs = millis(work);
    spent.cpuMs = processCpuMillis() - cpuBefore;
    return spent;
}

// The processor time some work cost the process, in milliseconds: the twin
// of millis for work done in the process itself.
inline double cpuMillis(const std::function<void()> &work)
{
    return cost(work).cpuMs;
}

// One round of both sides: the bare one first in even rounds, ours first in
// odd ones, so that neither side always follows the other's writes.
inline void inTurn(int round, const std::function<void()> &bare, const std::function<void()> &ours)
{
    if (round % 2 == 0) {
        bare();
        ours();
    } else {
        ours();
        bare();
    }
}

// Both sides of a measure timed over rounds, each round taking both in turn
// (see inTurn). The measure is the median of the rounds' own ratios: a round
// slowed by the machine slows both its sides, and the rounds slowed more on
// one side than the other fall to the ends of the sorted ratios.
struct Comparison
{
    QList<double> bareMs;
    QList<double> oursMs;

    double ratio() const
    {
        QList<double> ratios;
        for (qsizetype round = 0; round < bareMs.size(); ++round)
            ratios << oursMs.at(round) / qMax(1e-9, bareMs.at(round));
        return median(ratios);
    }
    double bareMedian() const { return median(bareMs); }
    double oursMedian() const { return median(oursMs); }
};

// Times `rounds` rounds of both sides; each side does its work and answers
// the milliseconds it measured (bench::millis of the whole, or of its part).
inline Comparison compare(int rounds, const std::function<double()> &bare, const std::function<double()> &ours)
{
    Comparison measured;
    for (int round = 0; round < rounds; ++round)
        inTurn(round, [&] { measured.bareMs << bare(); }, [&] { measured.oursMs << ours(); });
    return measured;
}

// The one line every measure prints: the ratio of our work to the bare limit
// of the same work, against the highest ratio we accept.
inline bool result(const char *name, double ratio, double limit)
{
    const bool ok = ratio <= limit;
    std::printf("RESULT %s %.2f limit %.2f %s\n", name, ratio, limit, ok ? "ok" : "OVER");
    std::fflush(stdout);
    return ok;
}

} // namespace bench
