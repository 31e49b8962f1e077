#pragma once

#include "ZipArchive.h"

#include "Error.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace amb::maint {

// One of the archives could not be read for the backup.
class ArchiveUnavailable : public Error
{
public:
    explicit ArchiveUnavailable(const QString &fileName, std::source_location where = std::source_location::current());
    QString fileName() const { return message(); }
};

// Why a restore changed nothing.
class RestoreError : public Error
{
public:
    enum class Kind {
        NotABackup,     // not a zip archive, truncated or damaged
        PermissionDenied, // the user may not read the zip archive
        ForeignEntries, // holds something other than the three archives
        DamagedArchive, // an archive inside fails its check
        ArchivesBusy,   // the archives are in use (already said to the user)
        NoSpace,        // the program folder has no room for the archives it holds
        Failed,         // a file step before the replacement failed
        Unfinished,     // the replacement stopped part way: the next start finishes it
    };
    RestoreError(Kind kind, const QString &message, std::source_location where = std::source_location::current());
    // Raised in answer to `cause`, which it keeps (see Error).
    RestoreError(Kind kind, const QString &message, const Error &cause,
                 std::source_location where = std::source_location::current());
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Backup of the three archives of a program folder into one zip archive, and
// their restore from it.
class BackupArchive
{
public:
    static constexpr int kCompressionLevel = 6;

    // "data.mdb", "locdata.mdb", "user.mdb".
    static QStringList archiveFiles();

    // Packs the archives into `zipPath`. The archive is written under a
    // temporary name beside it, checked, synced and only then renamed over
    // any previous backup, which a failure leaves as it was. Throws
    // ArchiveUnavailable, zip::ZipError (zip::ZipCancelled) or
    // MaintenanceError.
    static void create(const QString &programFolder, const QString &zipPath, const zip::Progress &progress = {});

    // Puts the archives held by `zipPath` in the place of the program
    // folder's. The whole list of entries is read first: only entries named
    // exactly as one of the three archives (without regard to letter case),
    // without any folder, are accepted, each once, and the folder must have
    // room for their declared sizes. They are unpacked into a work folder
    // (an entry that yields more than it declares is refused) and each is
    // checked (password, integrity); then `archivesFree` is asked again.
    // Only then is a journal of the restore written and each archive
    // replaced in one step: a restore cut short from there on is finished
    // at the next start (InterruptedWork), so the archives are never a mix
    // of two states. Throws RestoreError; until the replacement the program
    // folder is untouched.
    static void restore(const QString &programFolder, const QString &zipPath, const QString &password,
                        const std::function<bool()> &archivesFree, const zip::Progress &progress = {});

    // Tests only: what the restore takes for the free space of a folder
    // (bytes); an empty function asks the file system.
    static void setFreeSpaceProbe(std::function<qint64(const QString &folder)> probe);
};

} // namespace amb::maint
