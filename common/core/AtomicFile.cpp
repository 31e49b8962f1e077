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
#include <optional>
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
        throw FileError(shown(path), systemError());
    const int result = sync(fd);
    const QString error = result != 0 ? systemError() : QString();
    ::close(fd);
    if (result != 0)
        throw FileError(shown(path), error);
}

// The permissions of the file at `path`, when there is one: the file that
// takes its place takes them too, and a user who protected an archive finds
// it protected the same way.
std::optional<mode_t> permissionsToKeep(const QByteArray &path)
{
    struct stat replaced{};
    if (::stat(path.constData(), &replaced) != 0)
        return std::nullopt;
    return replaced.st_mode & 07777;
}

// Gives `from` the name `to` in one step, replacing any file of that name.
void renameInOneStep(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(QStringLiteral("%1 -> %2").arg(shown(from), QFileInfo(to).fileName()), systemError());
}

} // namespace

FileError::FileError(const QString &file, const QString &reason, std::source_location where)
    : Error(QStringLiteral("%1: %2").arg(file, reason), where)
    , m_reason(reason)
{
}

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
    if (const auto kept = permissionsToKeep(QFile::encodeName(to));
        kept && ::chmod(QFile::encodeName(from).constData(), *kept) != 0)
        throw FileError(shown(from), systemError());
    renameInOneStep(from, to);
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
        throw FileError(shown(path), systemError());
}

} // namespace FileSteps

namespace {

TestHook<int &> unnamedRefusalHook;
TestHook<const QString &, int &> nameRefusalHook;
TestHook<const QString &> beforeRenameHook;

// A new file's name beside its target: the target's name, a dot, eight
// random letters and four that check them. Where the folder takes no name
// that long, the target's name is cut short first, between two of its
// characters: the letters check the whole target name, so that a cut name
// is still known as one of this target's.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr qsizetype kRandomLength = 8;
constexpr qsizetype kCheckLength = 4;
constexpr qsizetype kAddedLength = 1 + kRandomLength + kCheckLength;
// The longest name of a folder that does not say (the limit of the usual ones).
constexpr long kUsualNameLimit = 255;

// The letters that follow `random` in a name of ours beside the target
// named `targetName`: a user's file of a name alike has others.
QByteArray checkLetters(const QByteArray &targetName, QByteArrayView random)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("Ambrivo V: nuovo file al posto di "));
    hash.addData(targetName);
    hash.addData(QByteArrayView("\n"));
    hash.addData(random);
    const QByteArray digest = hash.result();
    QByteArray letters;
    for (qsizetype i = 0; i < kCheckLength; ++i)
        letters += kLetters[quint8(digest[i]) % (sizeof kLetters - 1)];
    return letters;
}

// How many bytes of `name` its longest start of at most `bytes` takes that
// ends between two characters, at least its first character.
qsizetype startBetweenCharacters(const QByteArray &name, qsizetype bytes)
{
    const auto continues = [&name](qsizetype at) { return at < name.size() && (quint8(name[at]) & 0xC0) == 0x80; };
    qsizetype end = qBound(qsizetype(1), bytes, name.size());
    while (end > 1 && continues(end))
        --end;
    while (continues(end))
        ++end;
    return end;
}

// A name beside the target named `targetName` with its first `kept` bytes.
QByteArray newNameBeside(const QByteArray &targetName, qsizetype kept)
{
    QByteArray random;
    for (qsizetype i = 0; i < kRandomLength; ++i)
        random += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return targetName.left(kept) + '.' + random + checkLetters(targetName, random);
}

// Whether `entry` of the target's folder is a name newNameBeside gives.
bool isNameBeside(const QByteArray &targetName, QByteArrayView entry)
{
    const qsizetype kept = entry.size() - kAddedLength;
    if (kept < 1 || kept > targetName.size() || entry.first(kept) != QByteArrayView(targetName).first(kept)
        || entry[kept] != '.')
        return false;
    const QByteArrayView letters = entry.sliced(kept + 1);
    return letters.sliced(kRandomLength) == checkLetters(targetName, letters.first(kRandomLength));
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
    const QByteArray targetName = QFile::encodeName(target.fileName());
    DIR *folder = ::opendir(QFile::encodeName(target.absolutePath()).constData());
    if (!folder)
        return; // making the new file there says why
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isNameBeside(targetName, entry->d_name))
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
    throw FileError(shown(folder), systemError(refusal));
}

// Gives a new file a name newNameBeside(`path`) gives with `make`, which
// returns 0 or the system's error, EEXIST for a name taken; throws FileError
// for another error. The name fits the folder's limit on a name's length,
// whatever the target's name (which the folder took, or will).
QString nameBeside(const QString &path, const std::function<int(const QByteArray &name)> &make)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray targetName = QFile::encodeName(target.fileName());
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    qsizetype kept = startBetweenCharacters(targetName, (limit > 0 ? limit : kUsualNameLimit) - kAddedLength);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = folder + '/' + newNameBeside(targetName, kept);
        int error = 0;
        nameRefusalHook.run(QFile::decodeName(candidate), error);
        if (error == 0)
            error = make(candidate);
        if (error == 0)
            return QFile::decodeName(candidate);
        // A file system that counts a name's length in other units than
        // bytes (characters of two bytes) takes a shorter one.
        if (error == ENAMETOOLONG && kept > startBetweenCharacters(targetName, 1)) {
            kept = startBetweenCharacters(targetName, kept / 2);
            continue;
        }
        if (error != EEXIST)
            throw FileError(shown(QFile::decodeName(candidate)), systemError(error));
    }
    throw FileError(shown(path), systemError(EEXIST));
}

} // namespace

// The new file as the device its writer writes to: what is written gathers
// in memory and reaches the file in large steps, and the first step that
// fails keeps the system's error (which QFile words in English for a full
// disk).
class ReplacingFile::NewFile : public QIODevice
{
public:
    explicit NewFile(int fd)
        : m_fd(fd)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    ~NewFile() override
    {
        ::close(m_fd);
    }

    int handle() const
    {
        return m_fd;
    }

    bool isSequential() const override
    {
        return true;
    }

    // Writes what is still held to the file: 0, or the system's error of the
    // first step that failed.
    int writeHeld()
    {
        if (m_error == 0 && !m_held.isEmpty()) {
            m_error = writeWhole(m_fd, m_held);
            m_held.clear();
        }
        return m_error;
    }

protected:
    qint64 readData(char *, qint64) override
    {
        return -1;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_error == 0) {
            m_held.append(data, size);
            if (m_held.size() < kStep || writeHeld() == 0)
                return size;
        }
        setErrorString(systemError(m_error));
        return -1;
    }

private:
    static constexpr qsizetype kStep = 64 * 1024;

    int m_fd;
    QByteArray m_held;
    int m_error = 0;
};

ReplacingFile::ReplacingFile(const QString &path)
    : m_path(path)
{
}

ReplacingFile::~ReplacingFile()
{
    // The name goes while the lock still holds the file.
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

QIODevice &ReplacingFile::open()
{
    removeAbandonedFiles(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    // Either way the file is made with mode 0666, which the kernel narrows
    // by the umask, as for any new file, without the umask ever being read
    // or changed here.
    int fd = openUnnamed(folder);
    if (fd >= 0) {
        lockWhole(fd, F_WRLCK); // before it has a name, nobody else can reach it
    } else {
        m_temporary = nameBeside(m_path, [&fd, &folder](const QByteArray &name) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return errno;
            // At once the group's where the folder is the group's, so that
            // another member's print can check the lock and remove a file
            // left behind.
            GroupShare::shareOpen(fd, folder);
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
    m_file = std::make_unique<NewFile>(fd);
    return *m_file;
}

void ReplacingFile::commit()
{
    if (!m_file)
        throw FileError(shown(m_path), systemError(EBADF));
    if (const int error = m_file->writeHeld())
        throw FileError(shown(m_path), systemError(error));
    // What the file is to be under the target's name it is before it has
    // any: the permissions of the file it replaces, the group's where the
    // folder is the group's, its bytes on the disk.
    const int fd = m_file->handle();
    if (const auto kept = permissionsToKeep(QFile::encodeName(m_path)); kept && ::fchmod(fd, *kept) != 0)
        throw FileError(shown(m_path), systemError());
    GroupShare::shareOpen(fd, QFileInfo(m_path).absolutePath());
    if (::fsync(fd) != 0)
        throw FileError(shown(m_path), systemError());
    if (m_temporary.isEmpty()) {
        // A name of ours for the moment until it takes the target's: the
        // next print removes it if this program is killed in between.
        const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
        m_temporary = nameBeside(m_path, [&opened](const QByteArray &name) {
            return ::linkat(AT_FDCWD, opened.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                              : errno;
        });
    }
    beforeRenameHook.run(m_temporary);
    renameInOneStep(m_temporary, m_path);
    m_committed = true;
    m_file.reset();
}

void ReplacingFile::setUnnamedRefusalHook(std::function<void(int &refusal)> hook)
{
    unnamedRefusalHook.set(std::move(hook));
}

void ReplacingFile::setNameRefusalHook(std::function<void(const QString &name, int &refusal)> hook)
{
    nameRefusalHook.set(std::move(hook));
}

void ReplacingFile::setBeforeRenameHook(std::function<void(const QString &temporary)> hook)
{
    beforeRenameHook.set(std::move(hook));
}

} // namespace amb
