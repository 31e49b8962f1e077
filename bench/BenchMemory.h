#pragma once

// Shared by the benchmarks that measure memory: the process's resident
// memory, now or at its peak, as Linux reports it; the peak some work adds;
// the sides run in processes of their own; the measure over rounds.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <malloc.h>
#include <optional>

namespace bench {

// The value of one line of /proc/self/status in KB: "VmRSS:" for the
// resident memory now, "VmHWM:" for its peak; 0 when it cannot be read.
inline qint64 memoryKb(const char *line)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &text : status.readAll().split('\n')) {
        if (text.startsWith(line))
            return text.mid(qstrlen(line)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The growth of the resident memory at its peak while `work` runs, in KB:
// the memory freed before it is given back to the system first
// (malloc_trim), and the peak starts again from what is resident then
// (/proc/self/clear_refs). What the process already holds is not counted:
// the work must start from a state that has not already paid for it (a
// process of its own, see runAgain), or the peak reads nothing.
inline qint64 peakGrowthKb(const std::function<void()> &work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak memory of the process");
    clear.close();
    const qint64 before = memoryKb("VmRSS:");
    work();
    return qMax<qint64>(0, memoryKb("VmHWM:") - before);
}

// Runs this program again with `arguments` (a side of a measure in a
// process of its own, whose memory is its own) and answers what it printed
// on the line that starts with `prefix`, the prefix left out; nothing when
// it failed or printed no such line. Its standard error goes to ours.
inline std::optional<QByteArray> runAgain(const QStringList &arguments, const QByteArray &prefix)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return std::nullopt;
}

// A memory measure over rounds: each round's peak of each side (in any one
// unit), taken in the same state (a fresh process, or the same point of
// one), the bare side in even rounds first. The measure is the median of
// the rounds' own ratios; a bare peak below `floor` counts as `floor`, so
// that a bare side that holds almost nothing does not make any growth of
// ours a large ratio.
struct MemoryComparison
{
    QList<double> barePeaks;
    QList<double> ourPeaks;
    double floor = 1.0;

    QList<double> ratios() const
    {
        QList<double> own;
        for (qsizetype round = 0; round < qMin(barePeaks.size(), ourPeaks.size()); ++round)
            own << ourPeaks.at(round) / qMax(floor, barePeaks.at(round));
        return own;
    }
    double ratio() const
    {
        QList<double> own = ratios();
        if (own.isEmpty())
            return 0.0;
        std::sort(own.begin(), own.end());
        return own.at(own.size() / 2);
    }
};

} // namespace bench
