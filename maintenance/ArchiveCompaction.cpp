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
}

void ArchiveCompaction::compact(const QString &archivePath, const QString &copyPath, const QString &password)
{
    if (!QFileInfo(archivePath).isFile())
        throw DbError(QStringLiteral("Archivio non trovato: %1").arg(QDir::toNativeSeparators(archivePath)));
    ArchiveFiles::removeIfPresent(copyPath);
    try {
        {
            // Opening plays back a journal the archive may have been left with.
            QSqlDatabase database = Session::open(kConnection, archivePath, {}, password);
            // The archive is checked while SQLite writes its copy: the copy
            // holds the same rows and index entries, so a damaged archive
            // does not take the place of the archive.
            IntegrityCheck check(archivePath, password);
            Sql::exec(database, QStringLiteral("VACUUM main INTO ?"), {copyPath});
            check.requireSound();
        }
        Session::close(kConnection);
        checkpoint("compaction-written");
        // The copy opens with the password and its schema reads.
        Session::open(kCopyConnection, copyPath, {}, password);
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
