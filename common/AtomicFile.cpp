#include "AtomicFile.h"

#include "FileHandles.h"
#include "GroupShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amb {

using namespace files;

namespace {

void syncPath(const QString &path, int flags, int (*sync)(int))
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), systemError()));
    const int result = sync(fd);
    const QString error = result != 0 ? systemError() : QString();
    ::close(fd);
    if (result != 0)
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), error));
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // Unbuffered, so that a write that stops short says so here: a buffered
    // one reports the whole size and its flush at commit ignores a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 step = file.write(data.constData() + written, data.size() - written);
        if (step <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            file.commit();
            return false;
        }
        written += step;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    GroupShare::share(path);
    return true;
}

namespace FileSteps {

void syncFile(const QString &path)
{
    // The data and what it takes to read it back (its size, where it lies);
    // the file's times need not wait for the disk. When SQLite has synced
    // the file already, this costs nothing.
    syncPath(path, O_RDONLY, ::fdatasync);
}

void syncFolder(const QString &folder)
{
    syncPath(folder, O_RDONLY | O_DIRECTORY, ::fsync);
}

void renameOver(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The new file takes the place of the old one with its permissions too: a
    // user who protected an archive finds it protected the same way.
    struct stat replaced{};
    if (::stat(target.constData(), &replaced) == 0 && ::chmod(source.constData(), replaced.st_mode & 07777) != 0)
        throw FileError(QStringLiteral("%1: %2").arg(shown(from), systemError()));
    if (std::rename(source.constData(), target.constData()) != 0)
        throw FileError(QStringLiteral("%1 -> %2: %3").arg(shown(from), QFileInfo(to).fileName(), systemError()));
}

void replace(const QString &from, const QString &to)
{
    renameOver(from, to);
    syncFolder(QFileInfo(to).absolutePath());
}

void removeIfPresent(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), systemError()));
}

} // namespace FileSteps

ReplacingFile::ReplacingFile(const QString &path)
    : m_path(path)
{
}

ReplacingFile::~ReplacingFile()
{
    m_file.close();
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

QIODevice &ReplacingFile::open()
{
    // A name beside the target that nothing has yet: the file is made with
    // O_EXCL and mode 0666, which the kernel narrows by the umask, as for
    // any new file, without the umask ever being read or changed here.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = m_path + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            candidate += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throw FileError(QStringLiteral("%1: %2").arg(shown(candidate), systemError()));
        m_temporary = candidate;
        if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw FileError(QStringLiteral("%1: %2").arg(shown(candidate), m_file.errorString()));
        }
        return m_file;
    }
    throw FileError(QStringLiteral("%1: %2").arg(shown(m_path), systemError(EEXIST)));
}

void ReplacingFile::commit()
{
    if (!m_file.isOpen() || !m_file.flush() || m_file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1: %2").arg(shown(m_temporary), m_file.errorString()));
    FileSteps::renameOver(m_temporary, m_path);
    m_committed = true;
    GroupShare::shareOpen(m_file.handle(), QFileInfo(m_path).absolutePath());
    m_file.close();
}

} // namespace amb
