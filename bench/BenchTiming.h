#pragma once

// Shared by every benchmark: rounds that take both sides in turn, each
// side's fastest rounds, and the ratio of the two sides over those rounds.
#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The mean of the fastest quarter of the values (at least one of them): the
// rounds that other programs on the machine disturbed least. A busy machine
// adds to a round's processor time (its caches emptied by the programs that
// ran between its time slices, the memory they share) and never takes from
// it, and it adds more to the side whose work reaches further into memory;
// the fastest rounds of each side are those it touched least, and they move
// least from a quiet machine to a busy one.
inline double fastest(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype count = qMax<qsizetype>(1, values.size() / 4);
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += values.at(i);
    return sum / double(count);
}

inline double millis(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// What one run of some work cost: the time it took, the processor time it
// cost (see cpuMillis), and the time the calling thread stood ready to run
// while other programs held the processors (see queuedMillis).
struct Cost
{
    double wallMs = 0.0;
    double cpuMs = 0.0;
    double queuedMs = 0.0;

    // The time it took less the time it stood in the processors' queue: its
    // own running and its waits for the disk, which a busy machine does not
    // stretch as it stretches the time on the clock. For work done in the
    // calling thread.
    double unqueuedMs() const { return wallMs - queuedMs; }
};

// The processor time the process has spent (every thread, user and system)
// and that of its children that have ended and been waited for, in
// milliseconds: the part of a side's work that a program of its own does
// (zip, the Jet reader) counts as the side's.
inline double processCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto toMillis = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6 + toMillis(children.ru_utime)
           + toMillis(children.ru_stime);
}

// How long the calling thread has stood ready to run while the processors
// were busy with other work (the kernel's run-queue delay), in
// milliseconds; 0 where the kernel does not tell.
inline double queuedMillis()
{
    std::FILE *file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0.0;
    unsigned long long runningNs = 0;
    unsigned long long waitingNs = 0;
    const bool read = std::fscanf(file, "%llu %llu", &runningNs, &waitingNs) == 2;
    std::fclose(file);
    return read ? double(waitingNs) / 1e6 : 0.0;
}

inline Cost cost(const std::function<void()> &work)
{
    const double cpuBefore = processCpuMillis();
    const double queuedBefore = queuedMillis();
    Cost spent;
    spent.wallMs = millis(work);
    spent.queuedMs = queuedMillis() - queuedBefore;
    spent.cpuMs = processCpuMillis() - cpuBefore;
    return spent;
}

// The processor time some work cost the process, in milliseconds, with its
// children that ended meanwhile: the twin of millis for work done by the
// processor, which another program's load on the machine does not stretch
// as it stretches the time on the clock.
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
// (see inTurn), so that a stretch of a busy machine falls on both. The
// measure is the ratio of each side's fastest rounds (see fastest).
struct Comparison
{
    QList<double> bareMs;
    QList<double> oursMs;

    double ratio() const
    {
        return oursFastest() / qMax(1e-9, bareFastest());
    }
    double bareFastest() const { return fastest(bareMs); }
    double oursFastest() const { return fastest(oursMs); }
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
