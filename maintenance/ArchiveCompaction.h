#pragma once

#include <QString>

namespace amb::maint {

// Compacts one archive: SQLite writes a new, compact copy of it (VACUUM
// INTO) at `copyPath`, on the archive's file system, reading and checking
// every page it copies; the copy, once it opens with the password (its
// schema reads and it carries the archive's password hash), is synced and
// renamed over the archive in one step. The archive stays as it was until
// then, whatever fails. A file already at `copyPath` is removed first.
class ArchiveCompaction
{
public:
    // Throws DbError or MaintenanceError.
    static void compact(const QString &archivePath, const QString &copyPath, const QString &password);
    // The same with the copy, named `copyName`, in a work folder of its own
    // beside the archive: a file of the user's named like it is never
    // touched, and one that a run cut short leaves is known at the next
    // start as this program's. Throws DbError, MaintenanceError or FileError.
    static void compactInWorkFolder(const QString &archivePath, const QString &copyName, const QString &password);
};

} // namespace amb::maint
