#pragma once

// Small steps on open files and paths: a public header of the core. The
// core's file and lock code, the modules' loader, the report engine's page
// store and the programs' own code (shell/, settings/ and maintenance/: the
// data-source file, the pictures, the import's file, the backup) use it.
// Every step is inline, so nothing of it is exported and each library that
// includes it compiles its own; it needs Qt Core alone.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amb::files {

// A file only its owner reads and writes (it may hold a password).
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

// The system's text for `error` (errno by default).
inline QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the system's `error` says that there is no room for a write: a
// full disk, or the user's quota used up.
inline bool noRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// A path as the user's system writes it.
inline QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A path or value as a message shows it: whole up to a few lines' width,
// otherwise its start and its end, so that a box still fits the screen.
inline QString shownShort(const QString &path)
{
    constexpr qsizetype kWhole = 200;
    constexpr qsizetype kEnds = 80;
    if (path.size() <= kWhole)
        return shown(path);
    return shown(path.left(kEnds)) + QStringLiteral("…") + shown(path.right(kEnds))
         + QStringLiteral(" (%1 caratteri)").arg(path.size());
}

// What a folder holds where a file or a folder is to be.
struct Entry
{
    enum class Kind { File, Folder };
    enum class State { Absent, There, Unusable };
    State state = State::Absent;
    // Unusable: why, in Italian.
    QString reason;
};

// Looks at `path`, which is to be of `kind`, without opening it. Only an
// entry its folder does not hold is absent. A link that leads nowhere (to a
// share not mounted), an entry of another kind (for a file: a folder, a pipe
// whose opening would wait for a writer, a device) and a look the system
// refuses are there but cannot be used, each with its reason. The reasons
// of a folder name it, since it lies on the way to the file the user is
// told of.
inline Entry entryAt(const QString &path, Entry::Kind kind = Entry::Kind::File)
{
    const bool isFolder = kind == Entry::Kind::Folder;
    const QString named = isFolder ? shown(path) + QLatin1Char(' ') : QString();
    const auto unusable = [](const QString &reason) { return Entry{Entry::State::Unusable, reason}; };
    const auto failed = [&](int error) {
        return unusable((isFolder ? shown(path) + QStringLiteral(": ") : QString()) + QStringLiteral("errore del sistema: ")
                        + systemError(error));
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat entry{};
    if (::lstat(native.constData(), &entry) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        if (error == EACCES)
            return unusable(QStringLiteral("permesso negato sulla cartella %1").arg(shown(QFileInfo(path).absolutePath())));
        return failed(error);
    }
    if (S_ISLNK(entry.st_mode) && ::stat(native.constData(), &entry) != 0) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            return failed(error);
        return unusable(isFolder ? named + QStringLiteral("è un collegamento a una cartella inesistente")
                                 : QStringLiteral("collegamento a un file inesistente"));
    }
    if (isFolder ? !S_ISDIR(entry.st_mode) : !S_ISREG(entry.st_mode))
        return unusable(isFolder ? named + QStringLiteral("non è una cartella") : QStringLiteral("non è un file"));
    return {Entry::State::There, {}};
}

// Opens the file at `path` with `flags` (O_RDONLY, O_RDWR, ...) only when it
// is a regular file: it is looked at first (entryAt), opened without
// waiting, so that a pipe put in its place meanwhile would not hold the
// opening for a writer, and the opened file is looked at again. The
// descriptor then blocks as usual. -1 when it is not such a file or cannot
// be opened, `entry` saying why: absent when its folder does not hold it,
// otherwise unusable, with the reason in Italian or the system's words.
inline int openLookedAt(const QString &path, int flags, Entry *entry = nullptr);

inline int openRegular(const QString &path, int flags, Entry *entry = nullptr)
{
    const Entry found = entryAt(path);
    if (found.state != Entry::State::There) {
        if (entry)
            *entry = found;
        return -1;
    }
    return openLookedAt(path, flags, entry);
}

// The opening step of openRegular, for `path` that entryAt has just found to
// be a file: what stands there may have changed since (a pipe, a folder put
// in its place), so the opened file is looked at again, and kept only when it
// is a regular file.
inline int openLookedAt(const QString &path, int flags, Entry *entry)
{
    const auto refused = [&](Entry why) {
        if (entry)
            *entry = why;
        return -1;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return refused(error == ENOENT ? Entry{} : Entry{Entry::State::Unusable, systemError(error)});
    }
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refused({Entry::State::Unusable, QStringLiteral("non è un file")});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (entry)
        *entry = {Entry::State::There, {}};
    return fd;
}

// Opens `file` (its name set) to read, only when it is a regular file
// (openRegular); false otherwise, `entry` saying why. Opened from its
// descriptor, the file no longer tells its name: fileName() is empty.
inline bool openRegularToRead(QFile &file, Entry *entry = nullptr)
{
    const int fd = openRegular(file.fileName(), O_RDONLY, entry);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (entry)
            *entry = {Entry::State::Unusable, file.errorString()};
        return false;
    }
    return true;
}

// Why a folder could not be made: the entry on its way that stopped it and
// the reason, in Italian with the system's words.
struct FolderFailure
{
    QString path;
    QString reason;
    // When the system refused to make it: the system's words.
    QString systemReason;
};

// Makes the folder `path` with every missing folder on its way, each from
// the root down; nothing when it is there, otherwise why not, and the
// folders it made are gone again. `made`, given, lists the folders it made,
// from the root down.
inline std::optional<FolderFailure> makeFolder(const QString &path, QStringList *made = nullptr)
{
    QStringList madeHere;
    const auto failed = [&madeHere](const QString &at, const QString &why, const QString &system = {}) {
        for (auto folder = madeHere.crbegin(); folder != madeHere.crend(); ++folder)
            ::rmdir(QFile::encodeName(*folder).constData());
        return std::optional<FolderFailure>(FolderFailure{at, why, system});
    };
    QString at;
    for (const QString &step : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + step;
        const QByteArray native = QFile::encodeName(at);
        struct stat entry{};
        if (::lstat(native.constData(), &entry) == 0) {
            if (S_ISLNK(entry.st_mode) && ::stat(native.constData(), &entry) != 0)
                return failed(at, QStringLiteral("è un collegamento a una cartella inesistente"));
            if (!S_ISDIR(entry.st_mode))
                return failed(at, QStringLiteral("non è una cartella"));
            continue;
        }
        int error = errno;
        if (error == ENOENT) {
            if (::mkdir(native.constData(), 0777) == 0) {
                madeHere << at;
                continue;
            }
            error = errno;
            // Another start made it meanwhile.
            if (error == EEXIST && QFileInfo(at).isDir())
                continue;
        }
        return failed(at, QStringLiteral("impossibile creare la cartella (errore del sistema: %1)").arg(systemError(error)),
                      systemError(error));
    }
    if (made)
        *made = madeHere;
    return std::nullopt;
}

// Makes the folder `path` as makeFolder does; empty when it is there,
// otherwise why not, in Italian, naming the entry that stopped it.
inline QString madeFolder(const QString &path, QStringList *made = nullptr)
{
    const std::optional<FolderFailure> failure = makeFolder(path, made);
    if (!failure)
        return {};
    const QString at = shownShort(failure->path);
    if (!failure->systemReason.isEmpty())
        return QStringLiteral("impossibile creare la cartella %1 (errore del sistema: %2)").arg(at, failure->systemReason);
    return at + QLatin1Char(' ') + failure->reason;
}

// flock(), tried again when a signal interrupts it.
inline int flockRetrying(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether the open file `fd` is still the one the folder names `path`: a
// check may have removed it between our opening and our hold.
inline bool stillNamedBy(int fd, const QByteArray &path)
{
    struct stat opened{};
    struct stat named{};
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Writes all of `data` to `fd`, at its position or, given one, from
// `offset` on: 0, or the system's error (no room, for a write that took
// nothing).
inline int writeWhole(int fd, const QByteArray &data, qint64 offset = -1)
{
    qint64 written = 0;
    while (written < data.size()) {
        errno = 0;
        const char *from = data.constData() + written;
        const size_t size = size_t(data.size() - written);
        const ssize_t step = offset < 0 ? ::write(fd, from, size) : ::pwrite(fd, from, size, offset + written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return errno != 0 ? errno : ENOSPC;
        written += step;
    }
    return 0;
}

// Writes all of `data` to `fd`, at its position.
inline bool writeAll(int fd, const QByteArray &data)
{
    return writeWhole(fd, data) == 0;
}

} // namespace amb::files
