#pragma once

#include <QString>

namespace amb::maint {

// Compacts one archive: SQLite writes a new, compact copy of it (VACUUM
// INTO) beside it under the compaction copy's name, reading and checking
// every page it copies; the copy, once it opens with the password (its
// schema reads and it carries the archive's password hash), is synced and
// renamed over the archive in one step. The archive stays as it was until
// then, whatever fails. A copy left by an interrupted run is only a leftover
// and is removed first.
class ArchiveCompaction
{
public:
    // Throws DbError or MaintenanceError.
    static void compact(const QString &archivePath, const QString &copyPath, const QString &password);
};

} // namespace amb::maint
