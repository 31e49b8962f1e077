#include "ArchiveCompaction.h"

#include "ArchiveFiles.h"
#include "Database.h"
#include "IntegrityCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace amb::maint {

namespace {
const QString kConnection = QStringLiteral("torvane-compaction");
const QString kCopyConnection = QStringLiteral("torvane-compaction-copy");

// The hash of the password a database was set up with, as it stores it.
QString passwordHash(const QSqlDatabase &database, const QString &path)
{
    try {
        return Session::passwordHash(database, db::Local);
    } catch (const DbError &error) {
        throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error.message()));
    }
}
} // namespace

void ArchiveCompaction::compact(const QString &archivePath, const QString &copyPath, const QString &password)
{
    if (!QFileInfo(archivePath).isFile())
        throw DbError(QStringLiteral("Archivio non trovato: %1").arg(QDir::toNativeSeparators(archivePath)));
    ArchiveFiles::removeIfPresent(copyPath);
    try {
        QString hash;
        {
            // Opening plays back a journal the archive may have been left
            // with, and checks the password.
            QSqlDatabase database = Session::open(kConnection, archivePath, {}, password);
            hash = passwordHash(database, archivePath);
            // The archive is checked while SQLite writes its copy: the copy
            // holds the same rows and index entries, so a damaged archive
            // does not take the place of the archive.
            IntegrityCheck check(database, archivePath);
            Sql::exec(database, QStringLiteral("VACUUM main INTO ?"), {copyPath});
            check.requireSound();
        }
        Session::close(kConnection);
        checkpoint("compaction-written");
        {
            // The copy's schema reads and it carries the archive's password
            // hash, the one just checked: it opens with the password.
            QSqlDatabase copy = Session::openFile(kCopyConnection, copyPath, false);
            if (passwordHash(copy, copyPath) != hash)
                throw DbError(QStringLiteral("%1: Password non valida").arg(QDir::toNativeSeparators(copyPath)));
        }
        Session::close(kCopyConnection);
        ArchiveFiles::syncFile(copyPath);
        ArchiveFiles::replace(copyPath, archivePath);
        checkpoint("compaction-replaced");
    } catch (...) {
        Session::close(kConnection);
        Session::close(kCopyConnection);
        QFile::remove(copyPath);
        throw;
    }
}

} // namespace amb::maint
