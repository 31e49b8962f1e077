#pragma once

#include "ArchiveNames.h"
#include "AtomicFile.h"

#include <QList>
#include <QString>
#include <functional>

namespace amb::maint {

// A failure of a maintenance step outside the database that is not a file
// step's own (those throw FileError, which this extends).
class MaintenanceError : public FileError
{
public:
    using FileError::FileError;
};

using amb::ArchiveName;
using amb::archiveNames;

// Named points of the longer operations, where tests can stop a process to
// show that an interruption there leaves the archives usable.
void checkpoint(const char *stage);
void setCheckpointHook(std::function<void(const QString &stage)> hook);

} // namespace amb::maint
