#pragma once

// Small steps on open files and paths that the file and lock code of the
// common library share (not part of the library's interface).

#include <QByteArray>
#include <QDir>
#include <QFile>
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

// A path as the user's system writes it.
inline QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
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

// Writes all of `data` to `fd`.
inline bool writeAll(int fd, const QByteArray &data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const ssize_t step = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

} // namespace amb::files
