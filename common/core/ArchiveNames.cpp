/*
 * Supplies the fixed names of the three archives and their copies, and derives the name of an
 * update's work file from an update copy's path.
 */
#include "ArchiveNames.h"

namespace amb {

QString ArchiveName::updateWorkOf(const QString &copyPath)
{
    // The work file keeps the copy's folder and name plus ".tmp", so "/w/data2.mdb" gives
    // "/w/data2.mdb.tmp".
    return copyPath + QStringLiteral(".tmp");
}

const QList<ArchiveName> &archiveNames()
{
    // Built once on the first call and shared by every caller.
    static const QList<ArchiveName> names = {
        {QStringLiteral("data.mdb"), QStringLiteral("data2.mdb"), QStringLiteral("data3.mdb"), QStringLiteral("Data.mdb")},
        {QStringLiteral("locdata.mdb"), QStringLiteral("locdata2.mdb"), QStringLiteral("locdata3.mdb"),
         QStringLiteral("LocData.mdb")},
        {QStringLiteral("user.mdb"), QStringLiteral("user2.mdb"), QStringLiteral("user3.mdb"), QStringLiteral("User.mdb")},
    };
    return names;
}

} // namespace amb
