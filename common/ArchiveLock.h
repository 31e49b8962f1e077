#pragma once

#include "AmbrivoCommon.h"

#include <QString>
#include <QStringList>
#include <functional>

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
class AMB_COMMON_EXPORT ArchiveLock
{
public:
    static constexpr const char *kSuffix = "ldb";
    // How long a hold waits for a check that has the file for a moment.
    static constexpr int kWaitMs = 5000;

    // "<folder>/<name>.ldb" for "<folder>/<name>.mdb".
    static QString fileFor(const QString &archivePath);

    // Takes a shared hold on the lock file of `archivePath`, creating it.
    // Throws DbError when the file cannot be created or held.
    explicit ArchiveLock(const QString &archivePath);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock &) = delete;
    ArchiveLock &operator=(const ArchiveLock &) = delete;

    QString lockFile() const { return m_lockFile; }

    // Waiting between workstations. A connection that waits for another's
    // write lock notes the moment in the lock file of each archive it has
    // open; one about to take the write lock again asks whether another
    // program noted a wait within `windowMs`, and if so lets it in first.
    void noteWaiting() const noexcept;
    bool othersWaitedWithin(int windowMs) const noexcept;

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
    int m_fd = -1;
};

// A lock file that one running program holds exclusively for its whole run
// (the same kind of advisory lock as ArchiveLock's): a second copy of the
// program sees it held and stops. A file left by a program that crashed is
// held by nobody, so it stops nothing; the holder removes it when it ends.
class AMB_COMMON_EXPORT ProgramLock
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

} // namespace amb
