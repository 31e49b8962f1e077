#include "ArchiveCompaction.h"

#include "ArchiveFiles.h"
#include "ArchiveLock.h"
#include "Database.h"
#include "IntegrityCheck.h"
#include "InterruptedWork.h"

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
            // copy. What finds the damage, at little more than the cost of
            // the copy itself:
            // - the opening: a header or a schema that does not read (two
            //   objects on one b-tree among them) stops it;
            // - the copy: SQLite reads every row of every table and every
            //   entry of every index to write it, so a page of theirs that
            //   does not read stops it;
            // - SQLite's quick check of the archive, on a thread of its own
            //   while the copy is written: what the copy does not read (the
            //   free list, pages used twice or never) and what it would copy
            //   as it is (cells out of order, NOT NULL and CHECK broken);
            // - the copy read back below: its schema and its password hash.
            // Not checked: that each index holds exactly its table's rows (the
            // full check costs three times the copy); such an archive is
            // copied as it is, no worse than it was.
            IntegrityCheck check(database, archivePath, IntegrityCheck::Depth::Quick);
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
