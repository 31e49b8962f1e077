#pragma once

#include "AmbrivoCommon.h"

#include <QList>
#include <QString>

namespace amb {

// The three archives of a program folder, in the order the maintenance
// handles them, with the names of the copies the maintenance writes beside
// them: the update copy, the work file an update builds from it and the
// compaction's copy. The start-up clean-up removes the last two when an
// operation cut short leaves them, so both sides read the names from here.
struct AMB_COMMON_EXPORT ArchiveName
{
    QString file;           // "data.mdb"
    QString updateCopy;     // "data2.mdb"
    QString compactionCopy; // "data3.mdb"
    QString label;          // "Data.mdb", as the status panel names it

    // The work file of an update of this archive: "data2.mdb.tmp".
    QString updateWork() const { return updateWorkOf(updateCopy); }
    // The work file an update writes for the update copy at `copyPath`.
    static QString updateWorkOf(const QString &copyPath);
};

AMB_COMMON_EXPORT const QList<ArchiveName> &archiveNames();

} // namespace amb
