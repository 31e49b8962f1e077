#pragma once

#include "AmbrivoCore.h"

#include <QList>
#include <QString>

namespace amb {

// The three archives of a program folder, in the order the maintenance
// handles them, with the names of the copies the maintenance reads or
// writes: the update copy beside the archive, and the work file an update
// builds from it and the compaction's copy, both in a work folder of theirs.
struct AMB_CORE_EXPORT ArchiveName
{
    QString file;           // "data.mdb"
    QString updateCopy;     // "data2.mdb"
    QString compactionCopy; // "data3.mdb"
    QString label;          // "Data.mdb", as the status panel names it

    // The work file an update writes for the update copy at `copyPath`.
    static QString updateWorkOf(const QString &copyPath);
};

AMB_CORE_EXPORT const QList<ArchiveName> &archiveNames();

} // namespace amb
