#include "AtomicFile.h"

#include "FileHandles.h"
#include "GroupShare.h"
#include "TestHook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

namespace {

TestHook<int &> unnamedRefusalHook;
TestHook<const QString &> beforeRenameHook;

// A new file's name beside its target: the target's name, a dot, eight
// random letters and four that check them.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr qsizetype kRandomLength = 8;
constexpr qsizetype kCheckLength = 4;

// The letters that follow `random` in a name of ours beside the target
// named `targetName`: a user's file of a name alike has others.
QString checkLetters(const QString &targetName, QStringView random)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Ambrivo V: nuovo file al posto di "));
    hash.addData(targetName.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(random.toUtf8());
    const QByteArray digest = hash.result();
    QString letters;
    for (qsizetype i = 0; i < kCheckLength; ++i)
        letters += QLatin1Char(kLetters[quint8(digest[i]) % (sizeof kLetters - 1)]);
    return letters;
}

QString newNameBeside(const QString &path)
{
    QString random;
    for (qsizetype i = 0; i < kRandomLength; ++i)
        random += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return path + QLatin1Char('.') + random + checkLetters(QFileInfo(path).fileName(), random);
}

// Whether `entry` of the target's folder is a name newNameBeside gives.
bool isNameBeside(const QString &targetName, const QString &entry)
{
    constexpr qsizetype suffix = kRandomLength + kCheckLength;
    if (entry.size() != targetName.size() + 1 + suffix || !entry.startsWith(targetName)
        || entry[targetName.size()] != QLatin1Char('.'))
        return false;
    const QStringView letters = QStringView(entry).right(suffix);
    return letters.right(kCheckLength) == checkLetters(targetName, letters.left(kRandomLength));
}

// Locks the whole of the file open as `fd`, however long it grows, with a
// lock of the open file itself (not of the process), without waiting: 0, or
// the system's error.
int lockWhole(int fd, short type)
{
    struct flock whole{};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &whole);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

bool heldByAnother(int lockError)
{
    return lockError == EAGAIN || lockError == EACCES;
}

// Removes the new files beside `path` that a program killed while it wrote
// them left: of a name of ours, and that no open file holds any more. What
// cannot be removed stays for the next time.
void removeAbandonedFiles(const QString &path)
{
    const QFileInfo target(path);
    const QString targetName = target.fileName();
    DIR *folder = ::opendir(QFile::encodeName(target.absolutePath()).constData());
    if (!folder)
        return; // making the new file there says why
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isNameBeside(targetName, QFile::decodeName(entry->d_name)))
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A reading lock is refused while its writer lives. Granted, the
        // name goes if it still names the file locked.
        struct stat opened{};
        struct stat named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lockWhole(fd, F_RDLCK) == 0
            && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// A new file without a name in `folder`, to be linked in through /proc; -1
// where the file system (or a system without /proc) makes none.
int openUnnamed(const QString &folder)
{
    int refusal = 0;
    unnamedRefusalHook.run(refusal);
    if (refusal == 0) {
        if (::access("/proc/self/fd", X_OK) != 0)
            return -1;
        const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        refusal = errno;
    }
    // A file system without such files (and a kernel that does not know
    // them, which reads the flag as a folder's).
    if (refusal == EOPNOTSUPP || refusal == EISDIR || refusal == EINVAL)
        return -1;
    throw FileError(QStringLiteral("%1: %2").arg(shown(folder), systemError(refusal)));
}

// Gives a new file a name newNameBeside(`path`) gives with `make`, which
// returns 0 or the system's error, EEXIST for a name taken; throws FileError
// for another error.
QString nameBeside(const QString &path, const std::function<int(const QByteArray &name)> &make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = newNameBeside(path);
        const int error = make(QFile::encodeName(candidate));
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            throw FileError(QStringLiteral("%1: %2").arg(shown(candidate), systemError(error)));
    }
    throw FileError(QStringLiteral("%1: %2").arg(shown(path), systemError(EEXIST)));
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path)
    : m_path(path)
{
}

ReplacingFile::~ReplacingFile()
{
    // The name goes while the lock still holds the file.
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_file.close();
}

QIODevice &ReplacingFile::open()
{
    removeAbandonedFiles(m_path);
    // Either way the file is made with mode 0666, which the kernel narrows
    // by the umask, as for any new file, without the umask ever being read
    // or changed here.
    int fd = openUnnamed(QFileInfo(m_path).absolutePath());
    if (fd >= 0) {
        lockWhole(fd, F_WRLCK); // before it has a name, nobody else can reach it
    } else {
        m_temporary = nameBeside(m_path, [&fd](const QByteArray &name) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return errno;
            // Another print's clean-up that opened it before the lock removes
            // it; this one takes another name. A file system without locks
            // gives no hold, and the file is never taken for abandoned.
            if (heldByAnother(lockWhole(fd, F_WRLCK)) || !stillNamedBy(fd, name)) {
                ::close(fd);
                fd = -1;
                return EEXIST;
            }
            return 0;
        });
    }
    if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(QStringLiteral("%1: %2").arg(shown(m_path), m_file.errorString()));
    }
    return m_file;
}

void ReplacingFile::commit()
{
    if (!m_file.isOpen() || !m_file.flush() || m_file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1: %2").arg(shown(m_path), m_file.errorString()));
    if (m_temporary.isEmpty()) {
        // A name of ours for the moment until it takes the target's: the
        // next print removes it if this program is killed in between.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(m_file.handle());
        m_temporary = nameBeside(m_path, [&opened](const QByteArray &name) {
            return ::linkat(AT_FDCWD, opened.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                              : errno;
        });
    }
    beforeRenameHook.run(m_temporary);
    FileSteps::renameOver(m_temporary, m_path);
    m_committed = true;
    GroupShare::shareOpen(m_file.handle(), QFileInfo(m_path).absolutePath());
    m_file.close();
}

void ReplacingFile::setUnnamedRefusalHook(std::function<void(int &refusal)> hook)
{
    unnamedRefusalHook.set(std::move(hook));
}

void ReplacingFile::setBeforeRenameHook(std::function<void(const QString &temporary)> hook)
{
    beforeRenameHook.set(std::move(hook));
}

} // namespace amb
