#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace amb {

// The lock file "<name>.ldb" beside an archive, held by every program for as
// long as it has the archive open. SQLite keeps no such file, so the suite
// keeps its own: an advisory lock (flock) on it tells a running program from
// a file left behind by one that crashed, which nobody holds.
//
// Every program takes a shared hold, so that several workstations may have
// the same archive open. The last one to let go removes the file. A check
// that wants the archives to itself (the maintenance program) asks for the
// lock exclusively for a moment: it fails while anybody holds the file, and
// when it succeeds the file is stale and is removed.
//
// While this program holds the file exclusively (ExclusiveArchiveHold), its
// own connections to the archive lean on that hold instead of taking one of
// their own, and every other program is refused at once.
class AMB_CORE_EXPORT ArchiveLock
{
public:
    static constexpr const char *kSuffix = "ldb";
    // How long a hold waits for a check that has the file for a moment.
    static constexpr int kWaitMs = 5000;

    // "<folder>/<name>.ldb" for "<folder>/<name>.mdb".
    static QString fileFor(const QString &archivePath);

    // Takes a shared hold on the lock file of `archivePath`, creating it.
    // Throws DbError when the file cannot be created or held (another
    // program holds it exclusively).
    explicit ArchiveLock(const QString &archivePath);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock &) = delete;
    ArchiveLock &operator=(const ArchiveLock &) = delete;

    QString lockFile() const { return m_lockFile; }

    // Waiting between workstations, without trusting their clocks. A
    // connection that waits for another's write lock takes a new ticket at
    // each try and notes it, with who it is, in the lock file of each
    // archive it has open; one about to take the write lock again asks
    // whether somebody else noted a ticket since it last asked, and if so
    // lets it in first. A lock file this program may not write takes no
    // note: its waiter still waits its whole deadline.
    void noteWaiting() const noexcept;
    bool othersWaitedSinceLastAsked() const noexcept;

    // Whether some program holds `lockFile`. A file nobody holds is stale
    // and is removed; a missing file is not held.
    static bool isHeld(const QString &lockFile);
    // The lock files ("*.ldb", of any name) of `folder` that some program
    // holds; the stale ones are removed on the way.
    static QStringList heldIn(const QString &folder);

    // Tests only: runs between opening the lock file and holding it, so a
    // test can put another program's step exactly there.
    static void setBeforeHoldHook(std::function<void(const QString &lockFile)> hook);

private:
    void release() noexcept;

    QString m_lockFile;
    int m_fd = -1; // -1 also when it leans on this program's exclusive hold
    std::int64_t m_waiter = 0;            // who this hold is in the notes
    mutable std::int64_t m_ticket = 0;    // the last ticket it noted
    mutable std::int64_t m_seenWaiter = 0; // the note read when last asked
    mutable std::int64_t m_seenTicket = 0;
};

// The lock files of archives held exclusively for the whole of an operation
// that replaces them (compaction, update, restore): from the check that
// nobody has them open to the replacement, no other program can open them
// (it is told at once that they are in use), so nothing another workstation
// saves in between can be lost with the replaced file. This program's own
// connections open them as usual. Holds of the same file in this program
// nest; the last one to let go removes the file.
class AMB_CORE_EXPORT ExclusiveArchiveHold
{
public:
    // Holds the lock files of all `archivePaths`, or of none: held() is
    // false when another program holds one of them. Throws DbError when a
    // file cannot be created.
    explicit ExclusiveArchiveHold(const QStringList &archivePaths);
    ~ExclusiveArchiveHold();
    ExclusiveArchiveHold(const ExclusiveArchiveHold &) = delete;
    ExclusiveArchiveHold &operator=(const ExclusiveArchiveHold &) = delete;

    bool held() const { return m_held; }
    // Throws DbError, naming the lock file another program holds, unless held().
    void requireHeld() const;
    // Whether this program holds `lockFile` exclusively.
    static bool holds(const QString &lockFile);

private:
    void release() noexcept;

    QStringList m_lockFiles;
    QString m_busyLockFile;
    bool m_held = false;
};

// A lock file that one running program holds exclusively for its whole run
// (the same kind of advisory lock as ArchiveLock's): a second copy of the
// program sees it held and stops. A file left by a program that crashed is
// held by nobody, so it stops nothing; the holder removes it when it ends.
class AMB_CORE_EXPORT ProgramLock
{
public:
    // Tries to hold `lockFile`, creating it; held() says whether this run
    // got it (false: another running program holds it). Throws DbError
    // when the file cannot be created or opened.
    explicit ProgramLock(const QString &lockFile);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    bool held() const { return m_fd >= 0; }
    QString lockFile() const { return m_lockFile; }

private:
    QString m_lockFile;
    int m_fd = -1;
};

// One running program for each folder: the same kind of hold as
// ProgramLock's, taken on the folder itself. A lock file can be deleted
// while its program runs, and the next program would then create and hold a
// new file of that name; the folder cannot be deleted while it holds the
// program's files, so its hold lasts the whole run. On a file system that
// does not lock folders (some network shares) the hold falls back to the
// lock file `fallbackFile`, and with it to one byte of `workingFile`: the
// folder's own archive, which the program cannot run without and a user has
// no reason to delete (what that byte guards, and what not, is told where it
// is taken).
class AMB_CORE_EXPORT FolderLock
{
public:
    // Tries to hold `folder`; held() says whether this run got it. Throws
    // DbError when the folder cannot be opened or the fallback file made.
    FolderLock(const QString &folder, const QString &fallbackFile, const QString &workingFile);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool held() const { return m_fd >= 0 || (m_fallback && m_fallback->held()); }

    // Tests only: false makes every folder refuse its lock, as on a file
    // system that locks no folders, so that each hold falls back on its lock
    // file; true gives the answer back to the file system.
    static void setFoldersLockable(bool lockable);

private:
    int m_fd = -1;
    std::unique_ptr<ProgramLock> m_fallback;
    int m_workingFd = -1; // holds the byte of the working file, in the fallback
};

} // namespace amb
