// Workstations waiting for each other on one program folder: N processes
// (this program run again as its own children), each taking the same
// record's edit lock M times (asked for until granted, as a workstation
// retrying after "Dato in Modifica", held for a moment, let go), then taking
// M numbers of one register. Prints each process's share of the grants while
// all of them were still taking (up to the moment the first one finished),
// the p50/p99/max wait of a take, the takes that gave up, and checks that no
// two processes ever held the lock at once and that the numbers handed out
// are 1..N*M with none twice and none missing.
//   bench_contention [processes] [takes]          (8 1000 when not given)
// RESULT lines: the fair share over the smallest share (limit 3: no process
// below a third of a fair share); the p99 wait of a take while all were
// taking, counted in the grants the others were given meanwhile, against
// the N-1 grants a take waits for at most in a queue that serves the N
// processes in turn (limit 8): an order of events, which a busy machine
// that slows every process, or stalls the one holding the lock, leaves as
// it is; the grants that went to the process that had the one before while
// another waited that had been refused meanwhile and stood out of the
// processors' queue, in hundredths of all the grants (limit 1.5: a fair
// queue has none, the program up to one in a hundred; a holder that takes
// the record again at once, whoever waits, has two or more in a hundred
// at any load, and the numbers' write lock in memory more than twenty); and
// the give-ups, double grants and wrong numbers against 0. Its measures are
// counts of grants, not of work: what a take executes is mostly its waiting
// and retrying, which the machine's load sets, so it has no instruction
// line and runs as it is under tools/bench-instructions.sh.
// The grants given while the waiting process stood in the processors'
// queue (ready to try, while other programs held every processor) are left
// out of its wait: workstations each have processors of their own, and
// here the order of those grants is the machine's scheduler's, not the
// program's (QueuedStretches). Both counts are printed.
#include "BenchSupport.h"
#include "Database.h"
#include "LockRegistry.h"
#include "Numbering.h"
#include "ProgramFixture.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

using namespace amb;

namespace {

const QString kChild = QStringLiteral("--child");
const QString kRegister = QStringLiteral("BENCH");
const QString kYear = QStringLiteral("2026");
// The most a take's p99 wait may be, in the rounds of a fair queue.
constexpr double kP99Limit = 8.0;
// The most grants, in hundredths of all, that may pass over a waiter free
// to take its turn (see Retakes).
constexpr double kPassedOverLimit = 1.5;

// What one process did.
struct Share
{
    int grants = 0;
    int giveUps = 0;
    int doubleGrants = 0;
    QList<double> lockWaits; // ms of each take of the lock, until granted
    QList<double> numberWaits; // ms of each take of a number
    QList<qint64> lockTimes; // when each grant came (the machine's monotonic clock, microseconds)
    QList<qint64> numberTimes;
    QList<qint64> releaseTimes; // when each record granted was let go
    // When it tried and was refused: a take of the record refused, or a
    // wait for the database's write lock (each of which the lock files note).
    QList<qint64> refusals;
    QList<qint32> numbers;
    // The stretches the process stood ready to run while the processors
    // ran other programs (see QueuedStretches): when each ended and how long
    // it lasted, microseconds.
    QList<qint64> queuedEnds;
    QList<qint64> queuedLengths;
};

QDataStream &operator<<(QDataStream &out, const Share &share)
{
    return out << share.grants << share.giveUps << share.doubleGrants << share.lockWaits << share.numberWaits
               << share.lockTimes << share.numberTimes << share.releaseTimes << share.refusals << share.numbers
               << share.queuedEnds << share.queuedLengths;
}

QDataStream &operator>>(QDataStream &in, Share &share)
{
    return in >> share.grants >> share.giveUps >> share.doubleGrants >> share.lockWaits >> share.numberWaits
           >> share.lockTimes >> share.numberTimes >> share.releaseTimes >> share.refusals >> share.numbers
           >> share.queuedEnds >> share.queuedLengths;
}

LockRequest recordLock()
{
    LockRequest request;
    request.mode = LockMode::Edit;
    request.module = QStringLiteral("BENCH");
    request.description = QStringLiteral("Fattura");
    request.table = QStringLiteral("FATVETes");
    request.keys[0] = {QStringLiteral("2026-03-03"), QStringLiteral("DataReg"), KeyType::Date};
    request.keys[1] = {QStringLiteral("7"), QStringLiteral("NumInt"), KeyType::Number};
    return request;
}

NumberRequest numberRequest()
{
    NumberRequest request;
    request.code = kRegister;
    request.fiscalYear = kYear;
    request.typeNumber = 5;
    request.commit = true;
    return request;
}

// The same clock in every process of the machine.
qint64 clockMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The time a process stood ready to run while the processors ran other
// programs, in stretches, as the kernel counts it (bench::queuedMillis):
// marked at each step of a take (its start, each try, in the database's
// wait between tries too, and its grant), each stretch taken to end at the
// step that follows it. That is where it lies: after a pause between two
// tries, the process stands in the processors' queue until it runs its next
// try; after a grant, until it notes the time of it.
class QueuedStretches
{
public:
    explicit QueuedStretches(Share &share) : m_share(share) {}

    void mark()
    {
        const double queuedMs = bench::queuedMillis();
        if (queuedMs > m_lastMs) {
            m_share.queuedEnds << clockMicros();
            m_share.queuedLengths << qint64((queuedMs - m_lastMs) * 1e3);
        }
        m_lastMs = queuedMs;
    }

private:
    Share &m_share;
    double m_lastMs = bench::queuedMillis();
};

void waitForFile(const QString &path)
{
    while (!QFile::exists(path))
        QThread::usleep(200);
}

void touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// One workstation: its own working copy, the shared user and data archives.
int runChild(const QString &folder, int index, int takes)
{
    const QDir dir(folder);
    const QString local = dir.filePath(QStringLiteral("locdata-%1.mdb").arg(index));
    QFile::copy(dir.filePath(QStringLiteral("locdata.mdb")), local);
    const QString password = ProgramSettings(folder).databasePassword().value_or(QString());
    Share share;
    {
        QSqlDatabase database = Session::openWorkstation(QStringLiteral("bench"), dir.filePath(QStringLiteral("user.mdb")),
                                                         dir.filePath(QStringLiteral("data.mdb")), local, password);
        const QString station = QStringLiteral("PC%1").arg(index);
        base::LockRegistry locks(database, {QStringLiteral("U%1").arg(index), station});
        base::Numbering numbering(database);
        const LockRequest take = recordLock();
        LockRequest release = take;
        release.mode = LockMode::Release;
        // Held by whoever was granted the record: a second holder finds it.
        const QByteArray held = QFile::encodeName(dir.filePath(QStringLiteral("held")));

        QueuedStretches queued(share);
        Session::setBusyHook([&queued, &share](int) {
            queued.mark();
            share.refusals << clockMicros();
        });
        touch(dir.filePath(QStringLiteral("ready-%1").arg(index)));
        waitForFile(dir.filePath(QStringLiteral("go-locks")));
        QElapsedTimer timer;
        std::minstd_rand random(index + 1);
        for (int i = 0; i < takes; ++i) {
            timer.start();
            bool granted = false;
            while (!granted) {
                queued.mark();
                try {
                    granted = locks.acquire(take);
                } catch (const DbError &) {
                    ++share.giveUps;
                }
                if (!granted) {
                    share.refusals << clockMicros();
                    QThread::usleep(std::uniform_int_distribution<int>(500, 1500)(random));
                }
            }
            share.lockWaits << double(timer.nsecsElapsed()) / 1e6;
            share.lockTimes << clockMicros();
            queued.mark();
            ++share.grants;
            // While this process holds the record, nobody else may: neither
            // by the marker file nor in the registry.
            const int fd = ::open(held.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            bool twice = fd < 0 && errno == EEXIST;
            try {
                twice = locks.otherHolder(take).has_value() || twice;
            } catch (const DbError &) {
                ++share.giveUps;
            }
            share.doubleGrants += twice ? 1 : 0;
            if (fd >= 0) {
                ::close(fd);
                ::unlink(held.constData());
            }
            try {
                locks.release(release);
            } catch (const DbError &) {
                ++share.giveUps;
            }
            share.releaseTimes << clockMicros();
            queued.mark();
        }

        touch(dir.filePath(QStringLiteral("locks-done-%1").arg(index)));
        waitForFile(dir.filePath(QStringLiteral("go-numbers")));
        for (int i = 0; i < takes; ++i) {
            timer.start();
            queued.mark();
            try {
                share.numbers << numbering.next(numberRequest());
                share.numberWaits << double(timer.nsecsElapsed()) / 1e6;
                share.numberTimes << clockMicros();
                queued.mark();
            } catch (const DbError &) {
                ++share.giveUps;
            }
        }
        Session::setBusyHook({});
    }
    Session::close(QStringLiteral("bench"));
    QFile out(dir.filePath(QStringLiteral("share-%1").arg(index)));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    QDataStream stream(&out);
    stream << share;
    return 0;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(fraction * double(values.size() - 1) + 0.5);
    return values.at(std::min(at, values.size() - 1));
}

// The moment the first process had all it asked for: up to there, all of
// them were taking.
qint64 lastWhileAllTook(const QList<Share> &shares, QList<qint64> Share::*times)
{
    qint64 cut = std::numeric_limits<qint64>::max();
    for (const Share &share : shares)
        cut = std::min(cut, (share.*times).isEmpty() ? 0 : (share.*times).last());
    return cut;
}

// Each process's share of the grants while all of them were still taking.
// Prints them; the smallest share.
double smallestShare(const QList<Share> &shares, QList<qint64> Share::*times, const char *what)
{
    const qint64 cut = lastWhileAllTook(shares, times);
    QList<int> counts;
    int total = 0;
    for (const Share &share : shares) {
        const auto &granted = share.*times;
        counts << int(std::upper_bound(granted.cbegin(), granted.cend(), cut) - granted.cbegin());
        total += counts.last();
    }
    double smallest = 1.0;
    QStringList shown;
    for (int count : counts) {
        const double share = total > 0 ? double(count) / total : 0.0;
        smallest = std::min(smallest, share);
        shown << QStringLiteral("%1 (%2%)").arg(count).arg(100.0 * share, 0, 'f', 1);
    }
    std::printf("%s grants while all were taking, by process (fair %.1f%%): %s\n", what, 100.0 / shares.size(),
                qPrintable(shown.join(QStringLiteral(", "))));
    return smallest;
}

// The waits of the takes granted while all processes were still taking,
// each in milliseconds and in the grants the other processes were given
// while it waited (from its asking to its grant): all of them, and those
// given while it was not standing in the processors' queue (see
// QueuedStretches), which only the order the program hands its grants out
// in decides.
struct QueueWaits
{
    QList<double> waitsMs;
    QList<double> grantsPassed;
    QList<double> grantsPassedUnqueued;
    double grantEveryMs = 0.0; // the pace of the grants meanwhile
};

QueueWaits whileAllTook(const QList<Share> &shares, QList<qint64> Share::*times, QList<double> Share::*waits)
{
    const qint64 cut = lastWhileAllTook(shares, times);
    QList<qint64> everyGrant;
    for (const Share &share : shares)
        everyGrant += share.*times;
    std::sort(everyGrant.begin(), everyGrant.end());
    // The grants strictly between two moments.
    const auto grantsBetween = [&everyGrant](qint64 from, qint64 to) -> qsizetype {
        if (to <= from)
            return 0;
        return std::max<qsizetype>(0, std::lower_bound(everyGrant.cbegin(), everyGrant.cend(), to)
                                          - std::upper_bound(everyGrant.cbegin(), everyGrant.cend(), from));
    };
    QueueWaits found;
    for (const Share &share : shares) {
        const QList<qint64> &granted = share.*times;
        qsizetype stretch = 0;
        for (qsizetype take = 0; take < granted.size() && granted.at(take) <= cut; ++take) {
            const double waitMs = (share.*waits).at(take);
            const qint64 grant = granted.at(take);
            const qint64 asked = grant - qint64(waitMs * 1e3);
            const qsizetype passed = grantsBetween(asked, grant);
            // Less the grants given while this process stood in the queue.
            while (stretch < share.queuedEnds.size() && share.queuedEnds.at(stretch) <= asked)
                ++stretch;
            qsizetype whileQueued = 0;
            for (qsizetype at = stretch; at < share.queuedEnds.size(); ++at) {
                const qint64 start = share.queuedEnds.at(at) - share.queuedLengths.at(at);
                if (start >= grant)
                    break;
                whileQueued += grantsBetween(std::max(start, asked), std::min(share.queuedEnds.at(at), grant));
            }
            found.waitsMs << waitMs;
            found.grantsPassed << double(passed);
            found.grantsPassedUnqueued << double(std::max<qsizetype>(0, passed - whileQueued));
        }
    }
    const auto inWindow = std::upper_bound(everyGrant.cbegin(), everyGrant.cend(), cut) - everyGrant.cbegin();
    if (inWindow > 1)
        found.grantEveryMs = double(cut - everyGrant.first()) / 1e3 / double(inWindow - 1);
    return found;
}

// The p99 wait of the takes while all were taking, in the grants given to
// the others while the taker was not standing in the processors' queue,
// against a fair queue's longest wait, N-1 grants to the others; prints it,
// the p99 of all the grants given meanwhile and the same in time.
double p99AgainstFairQueue(const QueueWaits &measured, qsizetype processes, const char *what)
{
    const double p99 = percentile(measured.grantsPassedUnqueued, 0.99);
    std::printf("%s takes while all were taking: %lld; wait p99 %.0f grants to the others out of the processors' "
                "queue, %.0f in all (a fair queue: %lld), %.2f ms (a grant every %.2f ms)\n",
                what, qlonglong(measured.waitsMs.size()), p99, percentile(measured.grantsPassed, 0.99),
                qlonglong(processes - 1), percentile(measured.waitsMs, 0.99), measured.grantEveryMs);
    return p99 / double(processes - 1);
}

// A holder's grant that followed its own last one while another process
// waited that had tried and been refused while the holder held, and that
// stood out of the processors' queue from the holder's letting go to its
// taking again: free to take its turn, it was passed over. A fair queue
// serves such a waiter first; so does the program, which has the holder
// that sees a waiter noted let it in first. A waiter the machine held back
// (standing in the queue) is not counted, so that the count is the
// program's order alone, which the machine's load does not make.
struct Retakes
{
    qsizetype grants = 0;       // while all were taking
    qsizetype ownAgain = 0;     // grants that followed the same process's last
    qsizetype passedOver = 0;   // of those, with a waiter passed over

    // The grants that passed a waiter over, in hundredths of all of them.
    double percent() const { return grants > 0 ? 100.0 * double(passedOver) / double(grants) : 0.0; }
};

// Whether `share` stood in the processors' queue at some moment of [from, to].
bool queuedDuring(const Share &share, qint64 from, qint64 to)
{
    for (qsizetype at = 0; at < share.queuedEnds.size(); ++at) {
        const qint64 end = share.queuedEnds.at(at);
        const qint64 start = end - share.queuedLengths.at(at);
        if (start <= to && end >= from)
            return true;
    }
    return false;
}

// Whether `share` was refused at some moment of [from, to].
bool refusedDuring(const Share &share, qint64 from, qint64 to)
{
    const auto first = std::lower_bound(share.refusals.cbegin(), share.refusals.cend(), from);
    return first != share.refusals.cend() && *first <= to;
}

// `held` gives when the holder of the grant at `take` held what the
// others were refused: a record from its grant to its release; a number's
// write lock from its asking (where it looked for noted waiters) to its grant.
Retakes retakesPassingOver(const QList<Share> &shares, QList<qint64> Share::*times, QList<double> Share::*waits,
                           const std::function<std::pair<qint64, qint64>(const Share &, qsizetype take)> &held)
{
    const qint64 cut = lastWhileAllTook(shares, times);
    struct Grant
    {
        qint64 at;
        int process;
        qsizetype take;
    };
    QList<Grant> grants;
    for (int process = 0; process < shares.size(); ++process) {
        const QList<qint64> &granted = shares.at(process).*times;
        for (qsizetype take = 0; take < granted.size() && granted.at(take) <= cut; ++take)
            grants.append({granted.at(take), process, take});
    }
    std::sort(grants.begin(), grants.end(), [](const Grant &a, const Grant &b) { return a.at < b.at; });
    Retakes found;
    found.grants = grants.size();
    for (qsizetype i = 1; i < grants.size(); ++i) {
        const Grant &before = grants.at(i - 1);
        const Grant &again = grants.at(i);
        if (before.process != again.process)
            continue;
        ++found.ownAgain;
        const auto [heldFrom, letGo] = held(shares.at(before.process), before.take);
        for (int other = 0; other < shares.size(); ++other) {
            const Share &share = shares.at(other);
            const QList<qint64> &granted = share.*times;
            // Its take under way from before the holder let go to after it took again.
            const auto next = std::lower_bound(granted.cbegin(), granted.cend(), again.at);
            if (other == again.process || next == granted.cend())
                continue;
            const qint64 asked = *next - qint64((share.*waits).at(next - granted.cbegin()) * 1e3);
            if (asked <= letGo && refusedDuring(share, qMax(asked, heldFrom), letGo)
                && !queuedDuring(share, letGo, again.at)) {
                ++found.passedOver;
                break;
            }
        }
    }
    return found;
}

void waitForAll(const QDir &dir, const QString &pattern, int processes, QList<QProcess *> &children)
{
    for (int i = 0; i < processes; ++i) {
        while (!QFile::exists(dir.filePath(pattern.arg(i)))) {
            if (children[i]->state() == QProcess::NotRunning)
                return; // reported when the shares are read
            QThread::usleep(500);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == kChild)
        return runChild(arguments.value(2), arguments.value(3).toInt(), arguments.value(4).toInt());

    const int processes = std::max(2, arguments.value(1, QStringLiteral("8")).toInt());
    const int takes = std::max(1, arguments.value(2, QStringLiteral("1000")).toInt());
    ProgramFixture folder;
    const QDir dir(folder.folder());
    {
        // A register that starts from nothing, and no documents it counts.
        QSqlDatabase database = folder.open(QStringLiteral("setup"));
        Sql::exec(database, QStringLiteral("DELETE FROM data.Numeratori WHERE idCodice = ?"), {kRegister});
        Sql::exec(database, QStringLiteral("DELETE FROM usr.Accessi"));
    }
    Session::close(QStringLiteral("setup"));

    std::printf("%d processes x %d takes of one record's lock, then of one register's numbers\n", processes, takes);
    QList<QProcess *> children;
    for (int i = 0; i < processes; ++i) {
        auto *child = new QProcess(&application);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {kChild, folder.folder(), QString::number(i), QString::number(takes)});
        children << child;
    }
    waitForAll(dir, QStringLiteral("ready-%1"), processes, children);
    touch(dir.filePath(QStringLiteral("go-locks")));
    waitForAll(dir, QStringLiteral("locks-done-%1"), processes, children);
    touch(dir.filePath(QStringLiteral("go-numbers")));
    bool childrenOk = true;
    for (QProcess *child : children) {
        child->waitForFinished(-1);
        childrenOk = childrenOk && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
    }

    QList<Share> shares;
    for (int i = 0; i < processes; ++i) {
        QFile in(dir.filePath(QStringLiteral("share-%1").arg(i)));
        Share share;
        if (in.open(QIODevice::ReadOnly)) {
            QDataStream stream(&in);
            stream >> share;
        } else {
            childrenOk = false;
        }
        shares << share;
    }
    if (!childrenOk)
        std::printf("a child process failed\n");

    int giveUps = 0;
    int doubleGrants = 0;
    QList<double> lockWaits;
    QList<double> numberWaits;
    QList<qint32> numbers;
    for (const Share &share : shares) {
        giveUps += share.giveUps;
        doubleGrants += share.doubleGrants;
        lockWaits += share.lockWaits;
        numberWaits += share.numberWaits;
        numbers += share.numbers;
    }
    const double fairShare = 1.0 / processes;
    const double lockSmallest = smallestShare(shares, &Share::lockTimes, "lock");
    const double numberSmallest = smallestShare(shares, &Share::numberTimes, "number");
    std::sort(numbers.begin(), numbers.end());
    int duplicates = 0;
    for (int i = 1; i < numbers.size(); ++i)
        duplicates += numbers[i] == numbers[i - 1] ? 1 : 0;
    const int expected = processes * takes;
    const int distinct = int(numbers.size()) - duplicates;
    const bool inRange = numbers.isEmpty() || (numbers.first() >= 1 && numbers.last() <= expected);
    const int missing = expected - distinct + (inRange ? 0 : 1);
    std::printf("lock takes: wait p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(lockWaits, 0.5),
                percentile(lockWaits, 0.99), percentile(lockWaits, 1.0));
    std::printf("number takes: wait p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(numberWaits, 0.5),
                percentile(numberWaits, 0.99), percentile(numberWaits, 1.0));
    std::printf("give-ups %d, double grants %d, numbers %d of %d (duplicates %d, missing %d)\n", giveUps, doubleGrants,
                int(numbers.size()), expected, duplicates, missing);

    bool ok = childrenOk;
    ok = bench::result("contention-lock-share", lockSmallest > 0 ? fairShare / lockSmallest : 999.0, 3.0) && ok;
    ok = bench::result("contention-number-share", numberSmallest > 0 ? fairShare / numberSmallest : 999.0, 3.0) && ok;
    const double lockP99 =
        p99AgainstFairQueue(whileAllTook(shares, &Share::lockTimes, &Share::lockWaits), processes, "lock");
    const double numberP99 =
        p99AgainstFairQueue(whileAllTook(shares, &Share::numberTimes, &Share::numberWaits), processes, "number");
    const Retakes lockRetakes =
        retakesPassingOver(shares, &Share::lockTimes, &Share::lockWaits, [](const Share &share, qsizetype take) {
            return std::pair(share.lockTimes.at(take), share.releaseTimes.value(take));
        });
    const Retakes numberRetakes =
        retakesPassingOver(shares, &Share::numberTimes, &Share::numberWaits, [](const Share &share, qsizetype take) {
            return std::pair(share.numberTimes.at(take) - qint64(share.numberWaits.at(take) * 1e3),
                             share.numberTimes.at(take));
        });
    for (const auto &[what, retakes] : {std::pair("lock", lockRetakes), std::pair("number", numberRetakes)}) {
        std::printf("%s: %lld grants, %lld to the same process again, %lld of them passing over a waiter that was "
                    "refused while it held and stood out of the processors' queue\n",
                    what, qlonglong(retakes.grants), qlonglong(retakes.ownAgain), qlonglong(retakes.passedOver));
    }
    ok = bench::result("contention-lock-p99", lockP99, kP99Limit) && ok;
    ok = bench::result("contention-lock-passed-over", lockRetakes.percent(), kPassedOverLimit) && ok;
    ok = bench::result("contention-number-passed-over", numberRetakes.percent(), kPassedOverLimit) && ok;
    ok = bench::result("contention-number-p99", numberP99, kP99Limit) && ok;
    ok = bench::result("contention-give-ups", giveUps, 0.0) && ok;
    ok = bench::result("contention-double-grants", doubleGrants, 0.0) && ok;
    ok = bench::result("contention-wrong-numbers", duplicates + missing, 0.0) && ok;
    return ok ? 0 : 1;
}
