#include "ArchiveLock.h"

#include "Database.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "TestHook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amb {

using namespace files;

namespace {

TestHook<const QString &> beforeHoldHook;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

enum class HookAt { Hold, Skip };

// A try at holding a lock file: the descriptor that holds it, or -1 with the
// reason (`opened` false: the file could not be created or opened).
struct HoldAttempt
{
    int fd = -1;
    int error = 0;
    bool opened = true;
};

// Opens a lock file as the program's own: only when it is a file, never
// through a link, and without waiting (a pipe would wait for a writer);
// -1 otherwise, with errno set (EINVAL: not a file, ELOOP: a link).
int openLockFile(const QByteArray &path, int flags)
{
    // Looked at before it is opened, and again once it is.
    struct stat standing{};
    if (::lstat(path.constData(), &standing) == 0 && !S_ISREG(standing.st_mode)) {
        errno = S_ISLNK(standing.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    const int fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0)
        return -1;
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Opens the lock file (creating it) and takes `operation` on it without
// waiting. A file that a check removed between our opening and our hold is
// opened again, so the hold is always on the file the folder names. A file
// that may not be written is held read-only; when it cannot even be opened,
// the reason given is why it could not be created.
HoldAttempt holdLockFile(const QString &lockFile, int operation, HookAt hookAt)
{
    const QByteArray path = native(lockFile);
    for (;;) {
        int fd = openLockFile(path, O_RDWR | O_CREAT);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            const int writeError = errno;
            fd = openLockFile(path, O_RDONLY);
            if (fd < 0)
                return {-1, errno == EINVAL || errno == ELOOP || errno == EISDIR ? errno : writeError, false};
        }
        if (fd < 0)
            return {-1, errno, false};
        // Every member of a group sharing the folder holds it and notes waits in it.
        GroupShare::shareOpen(fd, QFileInfo(lockFile).absolutePath());
        if (hookAt == HookAt::Hold)
            beforeHoldHook.run(lockFile);
        if (flockRetrying(fd, operation | LOCK_NB) == 0) {
            if (stillNamedBy(fd, path))
                return {fd, 0, true};
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        return {-1, error, true};
    }
}

// Why a lock file could not be created or held, in the user's words.
QString holdFailureText(const QString &lockFile, int error)
{
    const QString shown = QDir::toNativeSeparators(lockFile);
    // Something of another kind stands where the lock file goes: it is
    // neither opened nor replaced.
    if (error == EINVAL || error == ELOOP || error == EISDIR) {
        const Entry entry = entryAt(lockFile);
        return QStringLiteral("Impossibile creare il file di blocco %1: %2.\nToglierlo o rinominarlo, poi avviare di "
                              "nuovo il programma.")
            .arg(shown, entry.state == Entry::State::Unusable
                            ? entry.reason
                            : (error == ELOOP ? QStringLiteral("è un collegamento") : QStringLiteral("non è un file")));
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        // The file is there, and it is the file the user may not open: its
        // folder may well be writable.
        struct stat standing{};
        if (error != EROFS && ::lstat(native(lockFile).constData(), &standing) == 0) {
            return QStringLiteral("Impossibile aprire il file di blocco %1: l'utente non può leggerlo né scriverlo "
                                  "(errore del sistema: %2).\nDare all'utente il permesso di leggere e scrivere il "
                                  "file, oppure toglierlo quando nessun programma usa gli archivi; poi riprovare.")
                .arg(shown, systemError(error));
        }
        return QStringLiteral("Impossibile creare il file di blocco %1: non è possibile scrivere nella cartella %2 "
                              "(errore del sistema: %3).\nVerificare i permessi della cartella.")
            .arg(shown, QDir::toNativeSeparators(QFileInfo(lockFile).absolutePath()), systemError(error));
    }
    return QStringLiteral("Impossibile creare il file di blocco %1: %2").arg(shown, systemError(error));
}

[[noreturn]] void throwInUse(const QString &lockFile)
{
    throw DbError(QStringLiteral("L'archivio è in uso esclusivo da parte di un altro programma (%1)")
                      .arg(QDir::toNativeSeparators(lockFile)));
}

// Lets go of a held lock file. The last holder removes it: turning the hold
// into an exclusive one succeeds only when nobody else holds the file.
void releaseLockFile(int fd, const QString &lockFile) noexcept
{
    const QByteArray path = native(lockFile);
    if (flockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && stillNamedBy(fd, path))
        ::unlink(path.constData());
    ::close(fd);
}

// What a waiter writes at the start of the lock file: who (a number drawn
// for each hold, so that workstations never mistake one another) and its
// ticket, a count it raises at each try. A note that changed tells that
// somebody waited since, whatever the workstations' clocks say.
struct WaitNote
{
    std::int64_t waiter = 0;
    std::int64_t ticket = 0;
};

std::int64_t drawWaiter()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::int64_t drawn = 0;
    while (drawn <= 0)
        drawn = std::int64_t(random() >> 1);
    return drawn;
}

bool readNote(int fd, WaitNote *note) noexcept
{
    return ::pread(fd, note, sizeof *note, 0) == ssize_t(sizeof *note);
}

// What an exclusive hold writes in the place of a waiter's note, so that a
// program refused by it knows at once that it is no check of a moment.
constexpr std::int64_t kHeldForMaintenance = -1;

void writeNote(int fd, const WaitNote &note) noexcept
{
    [[maybe_unused]] const auto written = ::pwrite(fd, &note, sizeof note, 0);
}

// A maintenance mark in a lock file this program holds shared was left by a
// maintenance that ended without letting go (killed, or its machine
// stopped): no maintenance holds a file somebody else holds. It is wiped, or
// the next check that has the file for a moment would be taken for that
// maintenance and turn away a program opening the archive meanwhile.
void wipeStaleMark(int fd) noexcept
{
    WaitNote note;
    if (readNote(fd, &note) && note.waiter == kHeldForMaintenance)
        writeNote(fd, {});
}

bool heldForMaintenance(const QString &lockFile)
{
    const int fd = openLockFile(native(lockFile), O_RDONLY);
    if (fd < 0)
        return false;
    WaitNote note;
    const bool marked = readNote(fd, &note) && note.waiter == kHeldForMaintenance;
    ::close(fd);
    return marked;
}

// The lock files this program holds exclusively: one descriptor each, and
// how many holds lean on it.
struct ExclusiveFile
{
    int fd = -1;
    int holds = 0;
};

QMutex exclusiveMutex;

std::map<QString, ExclusiveFile> &exclusiveFiles()
{
    static std::map<QString, ExclusiveFile> files;
    return files;
}

} // namespace

void ArchiveLock::noteWaiting() const noexcept
{
    if (m_fd < 0)
        return;
    // A lock file opened read-only takes no note: its program just waits.
    writeNote(m_fd, {m_waiter, ++m_ticket});
}

bool ArchiveLock::othersWaitedSinceLastAsked() const noexcept
{
    if (m_fd < 0)
        return false;
    WaitNote note;
    if (!readNote(m_fd, &note) || note.waiter <= 0 || note.waiter == m_waiter)
        return false;
    const bool changed = note.waiter != m_seenWaiter || note.ticket != m_seenTicket;
    m_seenWaiter = note.waiter;
    m_seenTicket = note.ticket;
    return changed;
}

QString ArchiveLock::fileFor(const QString &archivePath)
{
    const QFileInfo archive(archivePath);
    return archive.absoluteDir().filePath(archive.completeBaseName() + QLatin1Char('.') + QLatin1String(kSuffix));
}

ArchiveLock::ArchiveLock(const QString &archivePath)
    : m_lockFile(fileFor(archivePath))
{
    if (ExclusiveArchiveHold::holds(m_lockFile))
        return;
    QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        const HoldAttempt attempt = holdLockFile(m_lockFile, LOCK_SH, HookAt::Hold);
        if (attempt.fd >= 0) {
            m_fd = attempt.fd;
            wipeStaleMark(m_fd);
            m_waiter = drawWaiter();
            // A wait noted before this hold is nobody's to let in now.
            WaitNote note;
            if (readNote(m_fd, &note)) {
                m_seenWaiter = note.waiter;
                m_seenTicket = note.ticket;
            }
            return;
        }
        if (!attempt.opened)
            throw DbError(holdFailureText(m_lockFile, attempt.error));
        if (attempt.error != EWOULDBLOCK || deadline.hasExpired() || heldForMaintenance(m_lockFile))
            throwInUse(m_lockFile);
        // A check holds the file for a moment.
        QThread::msleep(2);
    }
}

ArchiveLock::~ArchiveLock()
{
    release();
}

void ArchiveLock::release() noexcept
{
    if (m_fd < 0)
        return;
    releaseLockFile(m_fd, m_lockFile);
    m_fd = -1;
}

bool ArchiveLock::isHeld(const QString &lockFile)
{
    const QByteArray path = native(lockFile);
    const int fd = openLockFile(path, O_RDONLY);
    // A file we may not even open counts as held, and so does something
    // that is not a file: neither is removed.
    if (fd < 0)
        return errno != ENOENT;
    if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true;
    }
    if (stillNamedBy(fd, path))
        ::unlink(path.constData());
    ::close(fd);
    return false;
}

QStringList ArchiveLock::heldIn(const QString &folder)
{
    QStringList held;
    const QDir dir(folder);
    const auto files = dir.entryInfoList({QStringLiteral("*.") + QLatin1String(kSuffix)},
                                         QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.isFile() && isHeld(file.absoluteFilePath()))
            held << file.absoluteFilePath();
    }
    return held;
}

void ArchiveLock::setBeforeHoldHook(std::function<void(const QString &)> hook)
{
    beforeHoldHook.set(std::move(hook));
}

ExclusiveArchiveHold::ExclusiveArchiveHold(const QStringList &archivePaths)
{
    QMutexLocker locker(&exclusiveMutex);
    auto &files = exclusiveFiles();
    try {
        for (const QString &archive : archivePaths) {
            const QString lockFile = ArchiveLock::fileFor(archive);
            auto found = files.find(lockFile);
            if (found == files.end()) {
                const HoldAttempt attempt = holdLockFile(lockFile, LOCK_EX, HookAt::Skip);
                if (attempt.fd < 0) {
                    if (attempt.opened && attempt.error == EWOULDBLOCK) {
                        m_busyLockFile = lockFile; // another program has it open
                        break;
                    }
                    throw DbError(holdFailureText(lockFile, attempt.error));
                }
                writeNote(attempt.fd, {kHeldForMaintenance, 0});
                found = files.emplace(lockFile, ExclusiveFile{attempt.fd, 0}).first;
            }
            ++found->second.holds;
            m_lockFiles << lockFile;
        }
    } catch (...) {
        locker.unlock();
        release();
        throw;
    }
    m_held = m_lockFiles.size() == archivePaths.size();
    if (!m_held) {
        locker.unlock();
        release();
    }
}

ExclusiveArchiveHold::~ExclusiveArchiveHold()
{
    release();
}

void ExclusiveArchiveHold::release() noexcept
{
    QMutexLocker locker(&exclusiveMutex);
    auto &files = exclusiveFiles();
    // Let go in the reverse order of taking.
    for (auto lockFile = m_lockFiles.crbegin(); lockFile != m_lockFiles.crend(); ++lockFile) {
        const auto found = files.find(*lockFile);
        if (found == files.end() || --found->second.holds > 0)
            continue;
        writeNote(found->second.fd, {});
        releaseLockFile(found->second.fd, *lockFile);
        files.erase(found);
    }
    m_lockFiles.clear();
    m_held = false;
}

void ExclusiveArchiveHold::requireHeld() const
{
    if (!m_held) {
        throw DbError(QStringLiteral("L'archivio è aperto da un altro programma (%1)")
                          .arg(QDir::toNativeSeparators(m_busyLockFile)));
    }
}

bool ExclusiveArchiveHold::holds(const QString &lockFile)
{
    QMutexLocker locker(&exclusiveMutex);
    const auto &files = exclusiveFiles();
    if (files.count(lockFile) > 0)
        return true;
    // The same file under another spelling of its path (a link, "..").
    const QByteArray path = native(lockFile);
    return std::any_of(files.cbegin(), files.cend(), [&path](const auto &file) { return stillNamedBy(file.second.fd, path); });
}

ProgramLock::ProgramLock(const QString &lockFile)
    : m_lockFile(lockFile)
{
    const HoldAttempt attempt = holdLockFile(m_lockFile, LOCK_EX, HookAt::Skip);
    if (attempt.fd >= 0) {
        m_fd = attempt.fd;
        return;
    }
    if (!attempt.opened || attempt.error != EWOULDBLOCK)
        throw DbError(holdFailureText(m_lockFile, attempt.error));
}

ProgramLock::~ProgramLock()
{
    if (m_fd >= 0)
        releaseLockFile(m_fd, m_lockFile);
}

namespace {

std::atomic<bool> foldersLockable{true};

// Takes `operation` on the open folder `fd`, as flock() answers.
int lockFolder(int fd, int operation)
{
    if (!foldersLockable) {
        errno = ENOLCK;
        return -1;
    }
    return flockRetrying(fd, operation);
}

// The byte of the working file that the program of a folder holds where the
// folder itself cannot be locked. It lies far beyond any archive's size and
// beyond the bytes SQLite locks (0x40000000 to 0x400001FF), so neither
// SQLite nor anybody else of this suite ever locks it.
constexpr off_t kWorkingByte = 0x7FFFFFFF00000000;

struct WorkingHold
{
    int fd = -1;       // holds the byte
    bool busy = false; // another running program holds it
};

// Holds the byte of `workingFile` with a lock of the open file itself (an
// "open file description" lock), not of the process: SQLite's own
// descriptors of the same file, opened and closed as it likes, neither lift
// it nor collide with it, and a second program's attempt fails even inside
// this same process. A file that is missing (first start, before the
// shipped archive takes its name) or that may not be written, or a file
// system that takes no such lock, is no hold: the lock file alone holds.
//
// What it guards: deleting the lock file while the program runs no longer
// lets a second program in. What it does not: deleting or replacing the
// working file itself (a restore that replaces it leaves the hold on the
// old file, and the lock file alone holds until the program ends).
WorkingHold holdWorkingFile(const QString &workingFile)
{
    // Only a file: anything else is no working file to hold, and a pipe
    // would wait.
    const int fd = openRegular(workingFile, O_RDWR);
    if (fd < 0)
        return {};
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kWorkingByte;
    range.l_len = 1;
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        return {fd, false};
    const int error = errno;
    // Closing a file lifts every lock this process holds on it the POSIX
    // way, SQLite's included; a program refused here has opened no archive.
    ::close(fd);
    return {-1, error == EAGAIN || error == EACCES};
}

} // namespace

void FolderLock::setFoldersLockable(bool lockable)
{
    foldersLockable = lockable;
}

FolderLock::FolderLock(const QString &folder, const QString &fallbackFile, const QString &workingFile)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw DbError(QStringLiteral("Impossibile aprire la cartella %1: %2")
                          .arg(QDir::toNativeSeparators(folder), systemError()));
    }
    if (lockFolder(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return;
    auto fallback = std::make_unique<ProgramLock>(fallbackFile);
    if (fallback->held()) {
        // A running program whose lock file was deleted still holds the
        // byte: the lock file this run just made anew does not let it in.
        const WorkingHold working = holdWorkingFile(workingFile);
        if (working.busy)
            return; // the new lock file goes with `fallback`
        m_workingFd = working.fd;
    }
    m_fallback = std::move(fallback);
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // After the program closed its archives: see holdWorkingFile().
    if (m_workingFd >= 0)
        ::close(m_workingFd);
}

} // namespace amb
