#include "ArchiveUpdate.h"

#include "ArchiveEdition.h"
#include "ArchiveFiles.h"
#include "ArchiveLock.h"
#include "FileHandles.h"
#include "IntegrityCheck.h"
#include "InterruptedWork.h"
#include "MaintenanceView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace amb::maint {

namespace {

const QString kConnection = QStringLiteral("torvane-update");
// The archive's name on the connection whose main database is the new edition.
const QString kArchive = QStringLiteral("arc");
const QString kEditionTable = ArchiveEdition::table();

QStringList columnsOf(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    QStringList columns;
    const auto rows = Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, Sql::quoted(table)));
    for (const QSqlRecord &row : rows)
        columns << row.value(QStringLiteral("name")).toString();
    return columns;
}

QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name.toLower());
    return set;
}

bool isEditionTable(const QString &table)
{
    return table.compare(kEditionTable, Qt::CaseInsensitive) == 0;
}

bool isCarried(const QString &table)
{
    return !isEditionTable(table) && table.compare(db::SecurityTable, Qt::CaseInsensitive) != 0;
}

} // namespace

UpdateError::UpdateError(const QString &table, const QString &message, std::source_location where)
    : DbError(message, where)
    , m_table(table)
{
}

UpdateError::UpdateError(const QString &table, const QString &message, const Error &cause, std::source_location where)
    : DbError(message, cause, where)
    , m_table(table)
{
}

ArchiveUpdate::ArchiveUpdate(const QString &archivePath, const QString &updateCopyPath, const QString &password,
                             MaintenanceView *view)
    : m_archive(archivePath)
    , m_copy(updateCopyPath)
    , m_password(password)
    , m_view(view)
{
}

std::optional<QDate> ArchiveUpdate::readEdition(const QSqlDatabase &database, const QString &alias, const QString &path,
                                                Absence absence) const
{
    // An archive made from a shipped database without an edition (an earlier
    // build made one) has none; the new edition is read whatever its schema,
    // so that a missing table is refused with the engine's reason.
    const bool mayHaveNone = absence == Absence::OlderThanAny;
    std::optional<QString> first;
    const QStringList tables = mayHaveNone ? Sql::tables(database, alias) : QStringList{kEditionTable};
    if (std::any_of(tables.cbegin(), tables.cend(), isEditionTable)) {
        QVariant value;
        try {
            value = Sql::value(database, QStringLiteral("SELECT * FROM %1.%2 LIMIT 1").arg(alias, kEditionTable));
        } catch (const DbError &error) {
            throw UpdateError(kEditionTable, QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error.message()),
                              error);
        }
        if (value.isValid())
            first = value.toString();
    }
    const ArchiveEdition::Reading reading = ArchiveEdition::ofFirstField(first);
    if (reading.state == ArchiveEdition::State::Dated)
        return reading.date;
    if (reading.state == ArchiveEdition::State::None && mayHaveNone)
        return std::nullopt;
    throw UpdateError(kEditionTable, QStringLiteral("%1: data della versione non valida (\"%2\")")
                                         .arg(QFileInfo(path).fileName(), first.value_or(QString())));
}

void ArchiveUpdate::requireRoomForEveryColumn(const QSqlDatabase &database, const QStringList &tables)
{
    // The new edition must have a place for everything the archive holds: a
    // table or a column it no longer has would lose its rows or its values
    // without a word, so the update of this archive stops before any row moves.
    const QSet<QString> newTables = lowered(Sql::tables(database, db::Local));
    for (const QString &table : tables) {
        if (!isCarried(table))
            continue;
        if (!newTables.contains(table.toLower())) {
            throw UpdateError(table, QStringLiteral("La nuova versione non ha la tabella %1: "
                                                    "i suoi dati andrebbero persi.")
                                         .arg(table));
        }
        const QSet<QString> newColumns = lowered(columnsOf(database, db::Local, table));
        for (const QString &column : columnsOf(database, kArchive, table)) {
            if (!newColumns.contains(column.toLower())) {
                throw UpdateError(table, QStringLiteral("La nuova versione non ha la colonna %1 della tabella %2: "
                                                        "i suoi dati andrebbero persi.")
                                             .arg(column, table));
            }
        }
    }
}

void ArchiveUpdate::carryTables(const QSqlDatabase &database)
{
    const QStringList tables = Sql::tables(database, kArchive);
    m_view->setProgressRange(0, int(tables.size()) + 2);
    requireRoomForEveryColumn(database, tables);

    Transaction transaction(database);
    for (int index = 0; index < tables.size(); ++index) {
        const QString &table = tables.at(index);
        if (isCarried(table)) {
            try {
                QStringList columns;
                for (const QString &column : columnsOf(database, kArchive, table))
                    columns << Sql::quoted(column);
                const QString list = columns.join(QStringLiteral(", "));
                Sql::exec(database, QStringLiteral("INSERT OR REPLACE INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
                                        .arg(db::Local, Sql::quoted(table), list, kArchive));
            } catch (const DbError &error) {
                throw UpdateError(table, error.message(), error);
            }
        }
        m_view->setProgressValue(index);
    }
    try {
        transaction.commit();
    } catch (const DbError &error) {
        throw UpdateError(QString(), error.message(), error);
    }
}

ArchiveUpdate::Result ArchiveUpdate::run()
{
    // Held exclusively for the whole update: no other program can open the
    // archive and save into it while the work file is filled that replaces
    // it, and one starting meanwhile takes the work file for work in
    // progress, not for a leftover.
    const ExclusiveArchiveHold hold({m_archive});
    // The work file, its journals and a master journal of its commit lie in
    // a work folder of their own: a file of the user's named like them is
    // never touched, and what a run cut short leaves is known at the next
    // start as this program's.
    std::optional<WorkFolder> folder;
    QString work;
    try {
        hold.requireHeld();
        // What an update cut short left goes first.
        const QString parent = QFileInfo(m_copy).absolutePath();
        InterruptedWork::removeAbandonedFolders(parent, QString::fromLatin1(InterruptedWork::kUpdatePrefix), m_password);
        folder.emplace(parent, QString::fromLatin1(InterruptedWork::kUpdatePrefix));
        work = folder->filePath(QFileInfo(ArchiveName::updateWorkOf(m_copy)).fileName());
        // The update copy is named, not the work file: it is the one the
        // user can mend.
        files::Entry opened;
        const int readable = files::openRegular(m_copy, O_RDONLY, &opened);
        if (readable < 0) {
            throw UpdateError(QString(), QStringLiteral("%1: l'utente non può leggere l'aggiornamento (errore del "
                                                        "sistema: %2).\nDare all'utente il permesso di leggere il "
                                                        "file, poi eseguire di nuovo l'aggiornamento.")
                                             .arg(files::shown(m_copy), opened.reason));
        }
        ::close(readable);
        if (QFile copy(m_copy); !copy.copy(work)) {
            throw UpdateError(QString(), QStringLiteral("Impossibile copiare l'aggiornamento %1 nella cartella del "
                                                        "programma: %2.")
                                             .arg(files::shown(m_copy), copy.errorString()));
        }
        {
            QSqlDatabase database = Session::open(kConnection, work, {{kArchive, m_archive}}, m_password);
            const std::optional<QDate> newEdition = readEdition(database, db::Local, m_copy, Absence::Refused);
            const std::optional<QDate> archiveEdition =
                readEdition(database, kArchive, m_archive, Absence::OlderThanAny);
            if (archiveEdition && *archiveEdition > *newEdition) {
                database = QSqlDatabase();
                Session::close(kConnection);
                FileSteps::removeIfPresent(work);
                return Result::OlderEdition;
            }
            carryTables(database);
            m_view->stepProgress();
        }
        Session::close(kConnection);
        checkpoint("update-carried");
        IntegrityCheck::require(work, m_password);
        FileSteps::syncFile(work);
        // The archive's own journal was played back when it was attached.
        FileSteps::replace(work, m_archive);
        m_view->stepProgress();
        checkpoint("update-replaced");
        FileSteps::removeIfPresent(m_copy);
        FileSteps::syncFolder(QFileInfo(m_copy).absolutePath());
        m_view->stepProgress();
    } catch (const UpdateError &) {
        Session::close(kConnection);
        throw;
    } catch (const Error &error) {
        Session::close(kConnection);
        throw UpdateError(QString(), error.message(), error);
    }
    return Result::Updated;
}

} // namespace amb::maint
