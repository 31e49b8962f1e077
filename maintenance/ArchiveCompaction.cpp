#include "ArchiveCompaction.h"

#include "ArchiveFiles.h"
#include "ArchiveLock.h"
#include "Database.h"
#include "IntegrityCheck.h"
#include "InterruptedWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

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
        throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error.message()), error);
    }
}

// SQLite writes the compact copy. Its failure names the archive; a damage it
// met says that the compaction cannot mend it.
void writeCopy(const QSqlDatabase &database, const QString &archivePath, const QString &copyPath)
{
    try {
        Sql::exec(database, QStringLiteral("VACUUM main INTO ?"), {copyPath});
    } catch (const DbError &error) {
        const QString archive = QDir::toNativeSeparators(archivePath);
        if (error.engine().primaryCode() == SQLITE_CORRUPT) {
            throw DbError(QStringLiteral("%1: archivio danneggiato, non è stato compresso ed è rimasto com'era.\n"
                                         "Ripristinare l'ultima copia di sicurezza.")
                              .arg(archive),
                          error.engine(), error);
        }
        throw DbError(QStringLiteral("%1: %2").arg(archive, error.message()), error.engine(), error);
    }
}
} // namespace

void ArchiveCompaction::compact(const QString &archivePath, const QString &copyPath, const QString &password)
{
    if (!QFileInfo(archivePath).isFile())
        throw DbError(QStringLiteral("Archivio non trovato: %1").arg(QDir::toNativeSeparators(archivePath)));
    // Held exclusively for the whole compaction: no other program can open
    // the archive and save into it while the copy is written that replaces
    // it, and one starting meanwhile takes the copy for work in progress,
    // not for a leftover.
    const ExclusiveArchiveHold hold({archivePath});
    hold.requireHeld();
    FileSteps::removeIfPresent(copyPath);
    try {
        QString hash;
        {
            // Opening plays back a journal the archive may have been left
            // with, and checks the password.
            QSqlDatabase database = Session::open(kConnection, archivePath, {}, password);
            hash = passwordHash(database, archivePath);
            // A damaged archive must not take its own place through its
            // copy. The copy itself is the check, at no cost beyond it:
            // - the opening: a header or a schema that does not read (two
            //   indexes on one b-tree among them) stops it;
            // - the copy: SQLite reads every page of every table and every
            //   index, and the overflow pages of their long values, to write
            //   them, so a page of theirs that does not read (a wrong kind
            //   of page, a broken overflow chain, a child out of the file)
            //   stops it; with the cell size check on, each page's cells are
            //   also checked to lie inside the page as it is read, so a
            //   damaged cell pointer stops it instead of being copied as a
            //   row of garbage;
            // - the copy read back below: its schema and its password hash.
            // What the copy leaves behind needs no check: the free list and
            // pages no b-tree uses are not copied (the compaction repairs
            // them). Not checked: rows that break NOT NULL or CHECK, index
            // entries out of order or not matching their table's rows, a
            // page reached from two b-trees of one kind; such an archive is
            // copied as it is, no worse than it was. Checking them would
            // mean a second pass over the whole file (SQLite's quick check
            // costs half the copy again).
            Sql::exec(database, QStringLiteral("PRAGMA cell_size_check = ON"));
            writeCopy(database, archivePath, copyPath);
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
        FileSteps::syncFile(copyPath);
        FileSteps::replace(copyPath, archivePath);
        checkpoint("compaction-replaced");
    } catch (...) {
        Session::close(kConnection);
        Session::close(kCopyConnection);
        QFile::remove(copyPath);
        throw;
    }
}

void ArchiveCompaction::compactInWorkFolder(const QString &archivePath, const QString &copyName, const QString &password)
{
    const QString folder = QFileInfo(archivePath).absolutePath();
    const QString prefix = QString::fromLatin1(InterruptedWork::kCompactionPrefix);
    // What a compaction cut short left goes first.
    InterruptedWork::removeAbandonedFolders(folder, prefix);
    const WorkFolder work(folder, prefix);
    compact(archivePath, work.filePath(copyName), password);
}

} // namespace amb::maint
