/*
 * Finds out whether a folder is shared through its set-group-ID bit, and gives entries the current
 * user owns to that group with read and write. sharedGroup is the single test the other functions
 * build on. makeFolders builds a missing path from the outermost folder in, shares each folder it
 * makes, and removes its own folders again when a step fails.
 */
#include "GroupShare.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amb::GroupShare {

namespace {

// The folder's group when it is shared.
bool sharedGroup(const QString &folder, gid_t *group)
{
    struct stat info{};
    // A failed stat, an entry that is not a folder, or a missing set-group-ID bit all mean not
    // shared, and `group` is then left unchanged.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || (info.st_mode & S_ISGID) == 0)
        return false;
    *group = info.st_gid;
    return true;
}

} // namespace

bool isShared(const QString &folder)
{
    gid_t group = 0;
    return sharedGroup(folder, &group);
}

QFile::Permissions permissionsIn(const QString &folder, QFile::Permissions own)
{
    return isShared(folder) ? own | QFile::ReadGroup | QFile::WriteGroup : own;
}

void shareOpen(int fd, const QString &folder) noexcept
{
    gid_t group = 0;
    struct stat info{};
    // Only the owner may change the group or the mode, so a file owned by someone else, or one
    // whose status cannot be read, is left as it is.
    if (!sharedGroup(folder, &group) || ::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())
        return;
    // A file made there takes the group already; one brought from elsewhere
    // is given it (the owner may give a file to a group of their own).
    if (info.st_gid != group) {
        [[maybe_unused]] const int given = ::fchown(fd, uid_t(-1), group);
    }
    // The special bits are kept. For example, a file at 0600 becomes 0660, and a folder at 0700
    // becomes 02770, so the folder's own new entries take the group too.
    mode_t mode = (info.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (S_ISDIR(info.st_mode))
        mode |= S_IXGRP | S_ISGID;
    if (mode != (info.st_mode & 07777))
        ::fchmod(fd, mode);
}

void share(const QString &path) noexcept
{
    // With O_NOFOLLOW, a link at `path` makes the open fail instead of being followed. O_NONBLOCK
    // keeps the open of a pipe from waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    shareOpen(fd, QFileInfo(path).absolutePath());
    ::close(fd);
}

MadeFolders makeFolders(const QString &folder)
{
    QStringList missing; // outermost first
    // Walks upward until it reaches an entry that exists or the root. For example, with /a present
    // and /a/b/c asked for, missing becomes [/a/b, /a/b/c].
    for (QString at = QDir::cleanPath(QDir(folder).absolutePath());; at = QFileInfo(at).absolutePath()) {
        struct stat info{};
        if (QDir(at).isRoot() || ::stat(QFile::encodeName(at).constData(), &info) == 0)
            break;
        missing.prepend(at);
    }
    QStringList made;
    for (const QString &next : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(next).constData(), 0777) == 0) {
            made << next;
            share(next);
            continue;
        }
        const int error = errno;
        if (error == EEXIST)
            continue; // made by somebody else meanwhile
        // Removes only the folders this call made, innermost first, so each rmdir finds its folder
        // empty.
        for (auto undo = made.crbegin(); undo != made.crend(); ++undo)
            ::rmdir(QFile::encodeName(*undo).constData());
        return {error, QFileInfo(next).absolutePath()};
    }
    return {};
}

} // namespace amb::GroupShare
