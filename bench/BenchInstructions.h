#pragma once

// Shared by every benchmark: the instructions a side's work runs, counted by
// valgrind's callgrind. Time on a shared machine moves with what else runs
// on it; the instructions the same work runs repeat from run to run at any
// load, so that a few per cent more of them is a change in the code.
//
// A benchmark counts when AMB_BENCH_INSTRUCTIONS names a folder
// (tools/bench-instructions.sh makes one and removes it): it starts itself
// again under callgrind (countUnderCallgrindIfAsked, first thing in main),
// and each side's work is counted alone (count): the counts are zeroed
// before it and dumped after it into the folder, where the benchmark reads
// the dump back and removes it. Every thread of the process is counted, and
// the programs a side runs (zip, the Jet reader) when they are started
// through countedProgram: each runs whole under callgrind of its own and
// tells its count in its log, which goes to a pipe in the folder that this
// process reads after each side. A benchmark that runs a side in a process
// of its own (this program again) has that process count its own part and
// hand the figure over with its others.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// valgrind's headers come with valgrind (tools/bench-deps.sh installs it);
// a build without them times its benchmarks and cannot count.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define AMB_BENCH_CAN_COUNT 1
#else
#define AMB_BENCH_CAN_COUNT 0
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace bench::instructions {

// The folder of callgrind's files, when this run counts instructions.
inline QString folder()
{
    return qEnvironmentVariable("AMB_BENCH_INSTRUCTIONS");
}

// Whether this process counts the instructions of its sides: it runs under
// callgrind, started so by countUnderCallgrindIfAsked.
inline bool counting()
{
    return RUNNING_ON_VALGRIND && !folder().isEmpty();
}

// The pipe where the programs a side runs tell their counts.
inline QString childrenPipe()
{
    return QDir(folder()).filePath(QStringLiteral("children.log"));
}

// The read end of the children's pipe, opened (and the pipe made) the
// first time it is asked for, before any child is started: a child opens
// its end without waiting only when this end is open.
inline int childrenPipeFd()
{
    static const int fd = [] {
        const QByteArray path = QFile::encodeName(childrenPipe());
        if (::mkfifo(path.constData(), 0600) != 0 && errno != EEXIST)
            return -1;
        return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }();
    return fd;
}

// The instructions the programs that ended since the last call told in
// their logs ("Collected : N", callgrind's count of the whole program).
inline double childrenCount()
{
    const int fd = childrenPipeFd();
    if (fd < 0)
        return 0.0;
    static QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, qsizetype(got));
    }
    double total = 0.0;
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        if (const qsizetype at = line.indexOf("Collected :"); at >= 0)
            total += line.mid(at + 11).trimmed().toDouble();
    }
    return total;
}

// callgrind's options for a program counted whole, its count told in its
// log on the children's pipe.
inline QStringList wholeProgramOptions()
{
    return {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
            QStringLiteral("--log-file=") + childrenPipe()};
}

// The command that runs `program` with `arguments`: under callgrind, its
// count told to this process, while this run counts; as it is otherwise.
// Gives the program and its arguments.
inline std::pair<QString, QStringList> countedProgram(const QString &program, const QStringList &arguments)
{
    if (!counting())
        return {program, arguments};
    childrenPipeFd();
    return {QStringLiteral("valgrind"), wholeProgramOptions() + QStringList{program} + arguments};
}

// A script that stands in the place of a program another part of the
// suite starts by its path (the import's Jet reader): it runs the program,
// kept beside it under another name, counted whole. Only while this run
// counts; false when it could not be put in place.
inline bool countProgramAt(const QString &path)
{
    if (!counting())
        return true;
    childrenPipeFd();
    const QString kept = path + QStringLiteral(".counted");
    if (!QFile::exists(kept) && !QFile::rename(path, kept))
        return false;
    QStringList words;
    for (const QString &word : wholeProgramOptions() + QStringList{kept})
        words << QLatin1Char('\'') + word + QLatin1Char('\'');
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write("#!/bin/sh\nexec valgrind " + words.join(QLatin1Char(' ')).toUtf8() + " \"$@\"\n");
    script.close();
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// With AMB_BENCH_INSTRUCTIONS set and this process not yet under
// callgrind, runs this program again, with its arguments, under callgrind,
// in this process's place; returns only when it need not (or with the
// reason when valgrind cannot be run). Qt's hashes are seeded alike in
// every run, so that the same work takes the same way through them.
inline void countUnderCallgrindIfAsked(int argc, char **argv)
{
    const QByteArray folder = qgetenv("AMB_BENCH_INSTRUCTIONS");
    if (folder.isEmpty() || RUNNING_ON_VALGRIND)
        return;
    if (!AMB_BENCH_CAN_COUNT) {
        std::fprintf(stderr, "benchmark compilato senza gli header di valgrind: tools/bench-deps.sh li installa, "
                             "poi va compilato di nuovo\n");
        std::exit(2);
    }
    if (!QFileInfo(QString::fromLocal8Bit(folder)).isDir()) {
        std::fprintf(stderr, "AMB_BENCH_INSTRUCTIONS: %s non e' una cartella\n", folder.constData());
        std::exit(2);
    }
    qputenv("QT_HASH_SEED", "0");
    const QByteArray out = "--callgrind-out-file=" + folder + "/callgrind.%p";
    std::vector<QByteArray> words = {"valgrind", "-q", "--tool=callgrind", out, "--dump-line=no", "--dump-instr=no",
                                     "--compress-pos=yes", "--compress-strings=yes"};
    for (int i = 0; i < argc; ++i)
        words.emplace_back(argv[i]);
    std::vector<char *> command;
    for (QByteArray &word : words)
        command.push_back(word.data());
    command.push_back(nullptr);
    ::execvp("valgrind", command.data());
    std::fprintf(stderr, "valgrind non si avvia (%s): tools/bench-deps.sh lo installa\n", std::strerror(errno));
    std::exit(2);
}

// The total of a callgrind dump ("totals: N"), or -1 when it has none.
inline double dumpTotal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    double total = -1.0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("totals:"))
            total = line.mid(7).trimmed().toDouble();
        else if (line.startsWith("summary:") && total < 0)
            total = line.mid(8).trimmed().toDouble();
    }
    return total;
}

// The instructions `work` runs: this process's, every thread of it, and
// those of the counted programs it ran (countedProgram, countProgramAt),
// whole; 0 when this run does not count. Stops the benchmark when callgrind's
// dump cannot be read: a count that is not there is never taken for none.
inline double count(const std::function<void()> &work)
{
    if (!counting()) {
        work();
        return 0.0;
    }
    childrenCount(); // what ran before the side is not its own
    CALLGRIND_ZERO_STATS;
    work();
    CALLGRIND_DUMP_STATS_AT("side");
    const QDir dir(folder());
    const QStringList dumps =
        dir.entryList({QStringLiteral("callgrind.%1.*").arg(QCoreApplication::applicationPid())}, QDir::Files);
    if (dumps.size() != 1) {
        std::fprintf(stderr, "conteggio delle istruzioni: %lld file di callgrind invece di uno in %s\n",
                     qlonglong(dumps.size()), qPrintable(dir.path()));
        std::exit(2);
    }
    const QString dump = dir.filePath(dumps.first());
    const double own = dumpTotal(dump);
    QFile::remove(dump);
    if (own < 0) {
        std::fprintf(stderr, "conteggio delle istruzioni: %s non ha un totale\n", qPrintable(dump));
        std::exit(2);
    }
    return own + childrenCount();
}

} // namespace bench::instructions
