#include "EngineFiles.h"

#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace amb {

namespace {

// The layer below this one: the system's, as the engine found it.
sqlite3_vfs *below = nullptr;

// The devices of the archives open in this process, once for each
// connection that has one open.
std::mutex archiveDisksMutex;
std::multiset<dev_t> archiveDisks;

struct Recorded
{
    int code = 0; // what the engine was told
    EngineFileFailure failure;
};

thread_local std::optional<Recorded> lastFailure;

// An open file: this layer's part, followed by the layer below's.
struct WatchedFile
{
    sqlite3_file base; // first: the engine sees this
    sqlite3_file *real;
    // The file's name: the engine's, which it keeps until the file is
    // closed, or for a temporary file the one this layer gave it.
    const char *name;
    char *ownName; // the name this layer gave, freed at the close
    bool temporary;
    bool archive; // a database file, counted in archiveDisks
    dev_t device;
};

constexpr int kRealOffset = int((sizeof(WatchedFile) + 15) / 16 * 16);

WatchedFile *watched(sqlite3_file *file)
{
    return reinterpret_cast<WatchedFile *>(file);
}

sqlite3_file *realOf(sqlite3_file *file)
{
    return watched(file)->real;
}

bool onArchiveDisk(const QByteArray &folder)
{
    struct stat status{};
    if (::stat(folder.constData(), &status) != 0)
        return false;
    std::lock_guard<std::mutex> lock(archiveDisksMutex);
    return archiveDisks.count(status.st_dev) > 0;
}

// Notes that the system refused a step on a file in `folder` (temporary or
// an archive's): `code` is what the engine was told, `systemError` the
// system's errno, 0 when it gave none.
void record(const QByteArray &folder, bool temporary, int code, int systemError, const char *unopened = nullptr)
{
    Recorded recorded;
    if (unopened)
        recorded.failure.unopened = QFile::decodeName(unopened);
    recorded.code = code;
    recorded.failure.systemError = systemError;
    recorded.failure.temporary = temporary;
    recorded.failure.folder = QFile::decodeName(folder);
    recorded.failure.onArchiveDisk = temporary && onArchiveDisk(folder);
    lastFailure = std::move(recorded);
}

// The folder of the file named `name`.
QByteArray folderOf(const char *name)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
}

// Runs a step of the layer below that reads or writes the disk, and notes
// its failure. A read past the end is none: the engine asks for it.
template <typename Step>
int noted(sqlite3_file *file, Step step)
{
    errno = 0;
    const int rc = step(realOf(file));
    const int systemError = errno;
    if (rc != SQLITE_OK && rc != SQLITE_NOTFOUND && rc != SQLITE_IOERR_SHORT_READ)
        record(folderOf(watched(file)->name), watched(file)->temporary, rc, systemError);
    return rc;
}

int watchedClose(sqlite3_file *file)
{
    WatchedFile *own = watched(file);
    const int rc = own->real->pMethods->xClose(own->real);
    if (own->archive) {
        std::lock_guard<std::mutex> lock(archiveDisksMutex);
        const auto found = archiveDisks.find(own->device);
        if (found != archiveDisks.end())
            archiveDisks.erase(found);
    }
    sqlite3_free(own->ownName);
    return rc;
}

int watchedRead(sqlite3_file *file, void *data, int size, sqlite3_int64 offset)
{
    return noted(file, [&](sqlite3_file *real) { return real->pMethods->xRead(real, data, size, offset); });
}

int watchedWrite(sqlite3_file *file, const void *data, int size, sqlite3_int64 offset)
{
    return noted(file, [&](sqlite3_file *real) { return real->pMethods->xWrite(real, data, size, offset); });
}

int watchedTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    return noted(file, [&](sqlite3_file *real) { return real->pMethods->xTruncate(real, size); });
}

int watchedSync(sqlite3_file *file, int flags)
{
    return noted(file, [&](sqlite3_file *real) { return real->pMethods->xSync(real, flags); });
}

int watchedFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int watchedLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int watchedUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int watchedCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int watchedFileControl(sqlite3_file *file, int operation, void *argument)
{
    // The room a file is about to need is taken from the disk at once.
    if (operation == SQLITE_FCNTL_SIZE_HINT) {
        return noted(file, [&](sqlite3_file *real) { return real->pMethods->xFileControl(real, operation, argument); });
    }
    return realOf(file)->pMethods->xFileControl(realOf(file), operation, argument);
}

int watchedSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int watchedDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int watchedShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, memory);
}

int watchedShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}

void watchedShmBarrier(sqlite3_file *file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int watchedShmUnmap(sqlite3_file *file, int remove)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), remove);
}

int watchedFetch(sqlite3_file *file, sqlite3_int64 offset, int size, void **pages)
{
    return realOf(file)->pMethods->xFetch(realOf(file), offset, size, pages);
}

int watchedUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pages)
{
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, pages);
}

// The steps of a file, as many of them as the layer below's file has: the
// engine asks for the later ones only of a file whose version has them.
constexpr sqlite3_io_methods methodsOfVersion(int version)
{
    return {version,
            watchedClose,
            watchedRead,
            watchedWrite,
            watchedTruncate,
            watchedSync,
            watchedFileSize,
            watchedLock,
            watchedUnlock,
            watchedCheckReservedLock,
            watchedFileControl,
            watchedSectorSize,
            watchedDeviceCharacteristics,
            version >= 2 ? watchedShmMap : nullptr,
            version >= 2 ? watchedShmLock : nullptr,
            version >= 2 ? watchedShmBarrier : nullptr,
            version >= 2 ? watchedShmUnmap : nullptr,
            version >= 3 ? watchedFetch : nullptr,
            version >= 3 ? watchedUnfetch : nullptr};
}

constexpr sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2), methodsOfVersion(3)};

// A new name for a temporary file in the temporary folder, or nullptr with
// errno set when the folder cannot take one. The process's number and a
// random part keep it apart from every other process's and file's; two
// zeros end it, as the engine's own names for such files.
char *temporaryName(const QByteArray &folder)
{
    struct stat status{};
    if (::stat(folder.constData(), &status) != 0)
        return nullptr;
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return nullptr;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 10; ++attempt) {
        unsigned char random[12];
        sqlite3_randomness(int(sizeof random), random);
        QByteArray name = folder + "/ambrivo-archivio-" + QByteArray::number(qint64(::getpid())) + '-';
        for (const unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        if (name.size() >= below->mxPathname) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        if (::access(name.constData(), F_OK) == 0)
            continue;
        char *copy = static_cast<char *>(sqlite3_malloc(int(name.size()) + 2));
        if (!copy) {
            errno = ENOMEM;
            return nullptr;
        }
        std::memcpy(copy, name.constData(), size_t(name.size()));
        copy[name.size()] = copy[name.size() + 1] = '\0';
        return copy;
    }
    errno = EEXIST;
    return nullptr;
}

int watchedOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    WatchedFile *own = watched(file);
    std::memset(own, 0, sizeof *own);
    own->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + kRealOffset);
    own->name = name;
    // The engine asks for a temporary file without a name: this layer names
    // it in the temporary folder, which a failure can then name for sure.
    own->temporary = name == nullptr;
    if (own->temporary) {
        const QByteArray folder = QFile::encodeName(temporaryFolder());
        own->ownName = temporaryName(folder);
        if (!own->ownName) {
            const int systemError = errno;
            record(folder, true, SQLITE_CANTOPEN, systemError);
            return SQLITE_CANTOPEN;
        }
        own->name = own->ownName;
    }
    // An archive or a journal is opened only as a file: the layer below
    // would wait for ever on a pipe in its place (a journal it finds, it
    // reads).
    struct stat standing{};
    if (!own->temporary && ::stat(own->name, &standing) == 0 && !S_ISREG(standing.st_mode))
        return SQLITE_CANTOPEN;
    errno = 0;
    const int rc = below->xOpen(below, own->name, own->real, flags, outFlags);
    const int systemError = errno;
    if (rc != SQLITE_OK) {
        if (own->real->pMethods)
            own->real->pMethods->xClose(own->real);
        if (own->temporary)
            record(folderOf(own->name), true, rc, systemError);
        else if (systemError != 0)
            record(folderOf(own->name), false, rc, systemError, own->name);
        sqlite3_free(own->ownName);
        own->ownName = nullptr;
        return rc;
    }
    struct stat status{};
    if ((flags & SQLITE_OPEN_MAIN_DB) && !own->temporary && ::stat(own->name, &status) == 0) {
        own->archive = true;
        own->device = status.st_dev;
        std::lock_guard<std::mutex> lock(archiveDisksMutex);
        archiveDisks.insert(own->device);
    }
    const int version = std::clamp(own->real->pMethods->iVersion, 1, 3);
    own->base.pMethods = &kMethods[version - 1];
    return SQLITE_OK;
}

// The rest of the layer's steps are the layer below's.
int watchedDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    return below->xDelete(below, name, syncFolder);
}

int watchedAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return below->xAccess(below, name, flags, result);
}

int watchedFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return below->xFullPathname(below, name, size, out);
}

void *watchedDlOpen(sqlite3_vfs *, const char *name)
{
    return below->xDlOpen(below, name);
}

void watchedDlError(sqlite3_vfs *, int size, char *message)
{
    below->xDlError(below, size, message);
}

void (*watchedDlSym(sqlite3_vfs *, void *library, const char *symbol))(void)
{
    return below->xDlSym(below, library, symbol);
}

void watchedDlClose(sqlite3_vfs *, void *library)
{
    below->xDlClose(below, library);
}

int watchedRandomness(sqlite3_vfs *, int size, char *out)
{
    return below->xRandomness(below, size, out);
}

int watchedSleep(sqlite3_vfs *, int microseconds)
{
    return below->xSleep(below, microseconds);
}

int watchedCurrentTime(sqlite3_vfs *, double *now)
{
    return below->xCurrentTime(below, now);
}

int watchedGetLastError(sqlite3_vfs *, int size, char *message)
{
    return below->xGetLastError(below, size, message);
}

int watchedCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return below->xCurrentTimeInt64(below, now);
}

int watchedSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return below->xSetSystemCall(below, name, call);
}

sqlite3_syscall_ptr watchedGetSystemCall(sqlite3_vfs *, const char *name)
{
    return below->xGetSystemCall(below, name);
}

const char *watchedNextSystemCall(sqlite3_vfs *, const char *name)
{
    return below->xNextSystemCall(below, name);
}

} // namespace

void EngineFiles::watch()
{
    static std::once_flag once;
    std::call_once(once, [] {
        below = sqlite3_vfs_find(nullptr);
        if (!below)
            return;
        static sqlite3_vfs layer{};
        layer.iVersion = std::min(below->iVersion, 3);
        layer.szOsFile = kRealOffset + below->szOsFile;
        layer.mxPathname = below->mxPathname;
        layer.zName = "ambrivo";
        layer.xOpen = watchedOpen;
        layer.xDelete = watchedDelete;
        layer.xAccess = watchedAccess;
        layer.xFullPathname = watchedFullPathname;
        layer.xDlOpen = watchedDlOpen;
        layer.xDlError = watchedDlError;
        layer.xDlSym = watchedDlSym;
        layer.xDlClose = watchedDlClose;
        layer.xRandomness = watchedRandomness;
        layer.xSleep = watchedSleep;
        layer.xCurrentTime = watchedCurrentTime;
        layer.xGetLastError = watchedGetLastError;
        if (layer.iVersion >= 2)
            layer.xCurrentTimeInt64 = watchedCurrentTimeInt64;
        if (layer.iVersion >= 3) {
            layer.xSetSystemCall = watchedSetSystemCall;
            layer.xGetSystemCall = watchedGetSystemCall;
            layer.xNextSystemCall = watchedNextSystemCall;
        }
        sqlite3_vfs_register(&layer, 1);
    });
}

std::optional<EngineFileFailure> EngineFiles::takeFailure(int code)
{
    std::optional<Recorded> recorded = std::exchange(lastFailure, std::nullopt);
    // A file that could not be opened fails the statement with the engine's
    // own code for it, which may be another of the same kind.
    const bool unopened = recorded && !recorded->failure.unopened.isEmpty()
                       && (recorded->code & 0xff) == SQLITE_CANTOPEN && (code & 0xff) == SQLITE_CANTOPEN;
    if (!recorded || (recorded->code != code && !unopened))
        return std::nullopt;
    return recorded->failure;
}

} // namespace amb
