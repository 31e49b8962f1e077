#include "ArchiveCompaction.h"

#include "ArchiveFiles.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace amb::maint {

namespace {
const QString kConnection = QStringLiteral("torvane-compaction");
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
            Sql::exec(database, QStringLiteral("VACUUM main INTO ?"), {copyPath});
        }
        Session::close(kConnection);
        checkpoint("compaction-written");
        ArchiveFiles::checkDatabase(copyPath, password);
        ArchiveFiles::syncFile(copyPath);
        ArchiveFiles::replace(copyPath, archivePath);
        checkpoint("compaction-replaced");
    } catch (...) {
        Session::close(kConnection);
        QFile::remove(copyPath);
        throw;
    }
}

} // namespace amb::maint
