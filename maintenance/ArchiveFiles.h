#pragma once

#include "Error.h"

#include <QList>
#include <QString>
#include <functional>

namespace amb::maint {

// A failure of a maintenance step outside the database: a file that cannot
// be written, renamed or synced.
class MaintenanceError : public Error
{
public:
    using Error::Error;
};

// The three archives of a program folder, in the order the maintenance
// handles them, with the names of their update and compaction copies.
struct ArchiveName
{
    QString file;           // "data.mdb"
    QString updateCopy;     // "data2.mdb"
    QString compactionCopy; // "data3.mdb"
    QString label;          // "Data.mdb", as the status panel names it
};

const QList<ArchiveName> &archiveNames();

// File steps that keep an archive whole whatever happens: a replacement is
// written beside the archive, synced, and renamed over it in one step.
namespace ArchiveFiles {

// Writes the file's data through to the disk, with what it takes to read
// it back.
void syncFile(const QString &path);
// Writes the folder's entries (names, renames, removals) through to the disk.
void syncFolder(const QString &folder);
// Gives `from` the name `to` in one step, replacing any file of that name,
// and syncs the folder.
void replace(const QString &from, const QString &to);
// Removes a file if it is there; throws when it is there and stays.
void removeIfPresent(const QString &path);
// A rollback journal beside `archivePath` belongs to that file only: before
// another file takes the archive's name, the journal is played back (by
// opening the archive) or, for an archive that cannot be opened, removed.
void settleJournal(const QString &archivePath, const QString &password);

} // namespace ArchiveFiles

// Named points of the longer operations, where tests can stop a process to
// show that an interruption there leaves the archives usable.
void checkpoint(const char *stage);
void setCheckpointHook(std::function<void(const QString &stage)> hook);

} // namespace amb::maint
