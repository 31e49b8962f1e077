#pragma once

// Small steps on open files and paths that the file and lock code of the
// common library and the report engine's page store share. Part of the
// library's interface, as each header of its folder: every step is inline,
// so that nothing of it is exported.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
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

// Makes the folder `path` with every missing folder on its way, each from
// the root down; empty when it is there, otherwise why not, in Italian,
// with the system's reason, and the folders it made are gone again.
inline QString madeFolder(const QString &path)
{
    QStringList made;
    const auto failed = [&made](const QString &why) {
        for (auto folder = made.crbegin(); folder != made.crend(); ++folder)
            ::rmdir(QFile::encodeName(*folder).constData());
        return why;
    };
    QString at;
    for (const QString &step : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + step;
        const QByteArray native = QFile::encodeName(at);
        struct stat entry{};
        if (::lstat(native.constData(), &entry) == 0) {
            if (S_ISLNK(entry.st_mode) && ::stat(native.constData(), &entry) != 0)
                return failed(QStringLiteral("%1 è un collegamento a una cartella inesistente").arg(shownShort(at)));
            if (!S_ISDIR(entry.st_mode))
                return failed(QStringLiteral("%1 non è una cartella").arg(shownShort(at)));
            continue;
        }
        int error = errno;
        if (error == ENOENT) {
            if (::mkdir(native.constData(), 0777) == 0) {
                made << at;
                continue;
            }
            error = errno;
            // Another start made it meanwhile.
            if (error == EEXIST && QFileInfo(at).isDir())
                continue;
        }
        return failed(QStringLiteral("impossibile creare la cartella %1 (errore del sistema: %2)")
                          .arg(shownShort(at), systemError(error)));
    }
    return {};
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
