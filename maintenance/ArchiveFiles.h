#pragma once

#include "ArchiveNames.h"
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

using amb::ArchiveName;
using amb::archiveNames;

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
