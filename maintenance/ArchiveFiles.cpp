#include "ArchiveFiles.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace amb::maint {

namespace {

std::function<void(const QString &)> &checkpointHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void syncPath(const QString &path, int flags, int (*sync)(int))
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw MaintenanceError(QStringLiteral("%1: %2").arg(shown(path), systemError()));
    const int result = sync(fd);
    const QString error = result != 0 ? systemError() : QString();
    ::close(fd);
    if (result != 0)
        throw MaintenanceError(QStringLiteral("%1: %2").arg(shown(path), error));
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

namespace ArchiveFiles {

void syncFile(const QString &path)
{
    // The data and what it takes to read it back (its size, where it lies);
    // the file's times need not wait for the disk. When SQLite has synced
    // the file already, this costs nothing.
    syncPath(path, O_RDONLY, ::fdatasync);
}

void syncFolder(const QString &folder)
{
    syncPath(folder, O_RDONLY | O_DIRECTORY, ::fsync);
}

void replace(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw MaintenanceError(
            QStringLiteral("%1 -> %2: %3").arg(shown(from), QFileInfo(to).fileName(), systemError()));
    }
    syncFolder(QFileInfo(to).absolutePath());
}

void removeIfPresent(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw MaintenanceError(QStringLiteral("%1: %2").arg(shown(path), systemError()));
}

void settleJournal(const QString &archivePath, const QString &password)
{
    const QString journal = archivePath + QStringLiteral("-journal");
    if (!QFileInfo::exists(journal) || !QFileInfo(archivePath).isFile())
        return removeIfPresent(journal);
    const QString connection = QStringLiteral("torvane-settle-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        // Opening reads the schema, which plays a leftover journal back.
        Session::open(connection, archivePath, {}, password);
    } catch (const DbError &) {
    }
    Session::close(connection);
    removeIfPresent(journal);
}

} // namespace ArchiveFiles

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
