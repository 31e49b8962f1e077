#pragma once

#include "AtomicFile.h"

#include <QList>
#include <QString>
#include <functional>

namespace amb::maint {

// A failure of a maintenance step outside the database: a file that cannot
// be written, renamed or synced.
class MaintenanceError : public FileError
{
public:
    using FileError::FileError;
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

// File steps that keep an archive whole whatever happens (see FileSteps).
namespace ArchiveFiles {

using FileSteps::removeIfPresent;
using FileSteps::replace;
using FileSteps::syncFile;
using FileSteps::syncFolder;

} // namespace ArchiveFiles

// Named points of the longer operations, where tests can stop a process to
// show that an interruption there leaves the archives usable.
void checkpoint(const char *stage);
void setCheckpointHook(std::function<void(const QString &stage)> hook);

} // namespace amb::maint
