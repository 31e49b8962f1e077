#include "ArchiveFiles.h"

namespace amb::maint {

namespace {

std::function<void(const QString &)> &checkpointHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

const QList<ArchiveName> &archiveNames()
{
    static const QList<ArchiveName> names = {
        {QStringLiteral("data.mdb"), QStringLiteral("data2.mdb"), QStringLiteral("data3.mdb"), QStringLiteral("Data.mdb")},
        {QStringLiteral("locdata.mdb"), QStringLiteral("locdata2.mdb"), QStringLiteral("locdata3.mdb"),
         QStringLiteral("LocData.mdb")},
        {QStringLiteral("user.mdb"), QStringLiteral("user2.mdb"), QStringLiteral("user3.mdb"), QStringLiteral("User.mdb")},
    };
    return names;
}

void checkpoint(const char *stage)
{
    if (const auto &hook = checkpointHook())
        hook(QString::fromLatin1(stage));
}

void setCheckpointHook(std::function<void(const QString &)> hook)
{
    checkpointHook() = std::move(hook);
}

} // namespace amb::maint
