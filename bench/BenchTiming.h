#pragma once

// Shared by every benchmark: rounds that take both sides in turn, and the
// ratios of the two sides over those rounds: in time, that of each side's
// fastest rounds and that of the rounds as a whole; in instructions, when
// the run counts them (BenchInstructions.h), that of all the rounds' counts.
#include "BenchInstructions.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QtGlobal>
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
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const qsizetype count = qMax<qsizetype>(1, values.size() / 4);
    double sum = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        sum += values.at(i);
    return sum / double(count);
}

// The mean of the values less the tenth lowest and the tenth highest (none
// of fewer than ten values).
inline double trimmedMean(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype cut = values.size() / 10;
    double sum = 0.0;
    for (qsizetype i = cut; i < values.size() - cut; ++i)
        sum += values.at(i);
    return values.isEmpty() ? 0.0 : sum / double(values.size() - 2 * cut);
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

// One run of a side's work: the processor time it cost or, when the run
// counts instructions, the instructions it ran (callgrind makes time
// meaningless there).
struct Sample
{
    double ms = 0.0;
    double instructions = 0.0;
};

inline Sample sample(const std::function<void()> &work)
{
    Sample taken;
    if (instructions::counting())
        taken.instructions = instructions::count(work);
    else
        taken.ms = cpuMillis(work);
    return taken;
}

// A measure's size (its rows, its archive, its repeats): the timed run's,
// or a smaller one while the run counts instructions, which it runs some
// fifty times slower and which repeat without the many rounds time asks.
template<typename T>
T timedOrCounted(T timed, T counted)
{
    return instructions::counting() ? counted : timed;
}

// The rounds of a measure: its own count, or while the run counts
// instructions `counted` (a round then runs some fifty times slower, and a
// count repeats without the many rounds a busy machine asks of time);
// AMB_BENCH_ROUND_COUNT sets them for every measure.
inline int rounds(int timed, int counted)
{
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("AMB_BENCH_ROUND_COUNT", &given);
    if (given && asked > 0)
        return asked;
    return timedOrCounted(timed, counted);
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
// (see inTurn), so that a stretch of a busy machine falls on both, and
// measured in two ways:
//  - ratio(): the ratio of each side's fastest rounds (see fastest), what
//    each side's work costs when nothing disturbs it;
//  - roundsRatio(): the rounds' own ratios (ours over the bare side's of
//    the same round), their mean less the tenth most disturbed at either
//    end (see trimmedMean): what our work costs round after round. The two
//    sides of a round ran one after the other and a busy stretch falls on
//    both, so this holds on a busy machine too; and a cost that only some
//    rounds pay (every second save, the first save of each session), which
//    the fastest rounds leave out, weighs here with its share of the rounds.
//  - instructionsRatio(): while the run counts instructions, those of all
//    our rounds over those of all the bare side's: a cost paid in one
//    round of sixteen counts for what it costs.
struct Comparison
{
    QList<double> bareMs;
    QList<double> oursMs;
    QList<double> bareInstructions = {};
    QList<double> oursInstructions = {};

    void addBare(const Sample &taken)
    {
        bareMs << taken.ms;
        bareInstructions << taken.instructions;
    }
    void addOurs(const Sample &taken)
    {
        oursMs << taken.ms;
        oursInstructions << taken.instructions;
    }
    // Leaves out the first round of both sides, which warmed the caches.
    void dropFirstRound()
    {
        for (QList<double> *side : {&bareMs, &oursMs, &bareInstructions, &oursInstructions}) {
            if (!side->isEmpty())
                side->removeFirst();
        }
    }

    static double sum(const QList<double> &values)
    {
        double total = 0.0;
        for (double value : values)
            total += value;
        return total;
    }
    double instructionsRatio() const { return sum(oursInstructions) / qMax(1.0, sum(bareInstructions)); }

    double ratio() const
    {
        return oursFastest() / qMax(1e-9, bareFastest());
    }
    double bareFastest() const { return fastest(bareMs); }
    double oursFastest() const { return fastest(oursMs); }

    QList<double> roundRatios() const
    {
        QList<double> ratios;
        for (qsizetype round = 0; round < qMin(bareMs.size(), oursMs.size()); ++round)
            ratios << oursMs.at(round) / qMax(1e-9, bareMs.at(round));
        return ratios;
    }
    double roundsRatio() const { return trimmedMean(roundRatios()); }
};

// Measures `rounds` rounds of both sides; each side does its work and
// answers what it measured (bench::sample of the whole, or of its part).
inline Comparison compare(int rounds, const std::function<Sample()> &bare, const std::function<Sample()> &ours)
{
    Comparison measured;
    for (int round = 0; round < rounds; ++round)
        inTurn(round, [&] { measured.addBare(bare()); }, [&] { measured.addOurs(ours()); });
    return measured;
}

// A figure of a RESULT line, with a decimal point whatever the C library's
// locale (an application takes LC_NUMERIC from the environment, and an
// Italian one would write a comma where the scripts that read these lines
// look for a point).
inline QByteArray resultFigure(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

// The one line every measure prints: the ratio of our work to the bare limit
// of the same work, against the highest ratio we accept.
inline QByteArray resultLine(const char *name, double ratio, double limit)
{
    return "RESULT " + QByteArray(name) + ' ' + resultFigure(ratio, 2) + " limit " + resultFigure(limit, 2)
           + (ratio <= limit ? " ok" : " OVER");
}

inline void printResult(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

inline bool result(const char *name, double ratio, double limit)
{
    printResult(resultLine(name, ratio, limit));
    return ratio <= limit;
}

// With AMB_BENCH_ROUNDS naming a folder, each measure's rounds are written
// there, one file a measure (<name>.rounds, a line a round: the bare side's
// milliseconds, then ours), to study them after the run.
inline void keepRounds(const char *name, const Comparison &measured)
{
    const QString folder = qEnvironmentVariable("AMB_BENCH_ROUNDS");
    if (folder.isEmpty())
        return;
    QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".rounds"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (qsizetype round = 0; round < qMin(measured.bareMs.size(), measured.oursMs.size()); ++round)
        file.write(QByteArray::number(measured.bareMs.at(round), 'f', 4) + ' '
                   + QByteArray::number(measured.oursMs.at(round), 'f', 4) + '\n');
}

// The line of an instruction measure, "<name>-instructions", the ratio of
// our count to the bare side's against its limit, the two counts beside it.
inline QByteArray instructionsLine(const char *name, double ours, double bare, double limit)
{
    const double ratio = ours / qMax(1.0, bare);
    return "RESULT " + QByteArray(name) + "-instructions " + resultFigure(ratio, 3) + " limit "
           + resultFigure(limit, 3) + (ratio <= limit ? " ok" : " OVER") + " ours " + resultFigure(ours, 0)
           + " bare " + resultFigure(bare, 0);
}

inline bool instructionsResult(const char *name, double ours, double bare, double limit)
{
    printResult(instructionsLine(name, ours, bare, limit));
    return ours / qMax(1.0, bare) <= limit;
}

// A measure's limits: in time, and in instructions.
struct Limits
{
    double time;
    double instructions;
};

// The lines of a measure against its limits; false when one is over. In a
// timed run "<name>", the ratio of each side's fastest rounds, and
// "<name>-rounds", that of the rounds as a whole (see Comparison); in a run
// that counts, "<name>-instructions".
inline bool result(const char *name, const Comparison &measured, Limits limits)
{
    if (instructions::counting())
        return instructionsResult(name, Comparison::sum(measured.oursInstructions),
                                  Comparison::sum(measured.bareInstructions), limits.instructions);
    keepRounds(name, measured);
    const bool fastestOk = result(name, measured.ratio(), limits.time);
    const QByteArray rounds = QByteArray(name) + "-rounds";
    return result(rounds.constData(), measured.roundsRatio(), limits.time) && fastestOk;
}

} // namespace bench
