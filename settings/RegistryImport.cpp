/*
 * Copies the chosen tables from the previous edition's file into the data tables, and zeroes them
 * on request. importTables loads every source at once, then verifies every table before it writes
 * any. Each table then in turn has its column names resolved, is counted, and is copied in a
 * transaction of its own, with the listener told at each step. The first failure ends the run as a
 * Failure, and tables already copied stay committed. clearTables deletes in a single transaction,
 * keeping used VAT codes or a table's kept code.
 */
#include "RegistryImport.h"

#include "Database.h"
#include "FileHandles.h"
#include "PreviousEditionFile.h"
#include "VatCodeUse.h"

namespace amb::settings {

namespace {

// A failure of one table, with its reason.
struct TableFailure
{
    // Already in the words shown to the user.
    QString reason;
};

// The file's names of the columns `table` copies, found without regard to
// letter case. Throws TableFailure for a table or a column the file lacks.
QStringList sourceColumns(PreviousEditionFile &file, const ImportTable &table)
{
    const std::optional<QStringList> stored = file.columns(table.source);
    if (!stored)
        throw TableFailure{QStringLiteral("la tabella %1 non è presente nel file.").arg(table.source)};
    // Parallel to table.columns: constants get an empty name so index i still matches in copy.
    QStringList names;
    for (const ImportColumn &column : table.columns) {
        if (column.source.isEmpty()) {
            names << QString();
            continue;
        }
        // The first case-insensitive match wins.
        const auto found = std::find_if(stored->cbegin(), stored->cend(), [&column](const QString &name) {
            return name.compare(column.source, Qt::CaseInsensitive) == 0;
        });
        if (found == stored->cend())
            throw TableFailure{QStringLiteral("la colonna %1 non è presente nella tabella %2.")
                                   .arg(column.source, table.source)};
        // The file's own spelling is kept, since the readers look the name up exactly.
        names << *found;
    }
    return names;
}

} // namespace

RegistryImport::RegistryImport(QSqlDatabase database)
    : m_database(std::move(database))
{
}

QString RegistryImport::Failure::message() const
{
    // A file name is added for File and Reading causes only; a Target failure concerns the data
    // tables, not the file.
    const QString named = file.isEmpty() ? QString() : QStringLiteral("\n\nFile: %1").arg(files::shown(file));
    const QString ofTable = table.isEmpty() ? QString() : QStringLiteral("Tabella ") + table + QStringLiteral(": ");
    switch (cause) {
    case Cause::File:
        return PreviousEdition::failureMessage(table, reason) + named;
    case Cause::Reading:
        return ofTable + reason + named;
    case Cause::Target:
        break;
    }
    return ofTable + reason;
}

RegistryImport::Failure RegistryImport::Failure::of(const QString &table, const Error &error, const QString &file)
{
    // Tested before ImportError, which it derives from; otherwise a read failure would be reported
    // as a faulty file.
    if (dynamic_cast<const ImportReadError *>(&error))
        return {table, error.shown(), Cause::Reading, file};
    if (dynamic_cast<const ImportError *>(&error))
        return {table, error.shown(), Cause::File, file};
    return {table, error.shown(), Cause::Target, file};
}

std::optional<RegistryImport::Failure> RegistryImport::importTables(PreviousEditionFile &file,
                                                                    const QList<ImportTable> &tables,
                                                                    const Listener &listener)
{
    QStringList sources;
    for (const ImportTable &table : tables)
        sources << table.source;
    try {
        file.load(sources, listener.fileRead);
    } catch (const Error &error) {
        // Load reads all tables together, so no single table is named.
        return Failure::of(QString(), error, file.path());
    }
    // Every table is checked before the first copy, so a damaged one stops the import before
    // anything is written.
    for (const ImportTable &table : tables) {
        try {
            file.verify(table.source);
        } catch (const Error &error) {
            return Failure::of(table.caption, error, file.path());
        }
    }
    for (int index = 0; index < tables.size(); ++index) {
        const ImportTable &table = tables.at(index);
        if (listener.starting)
            listener.starting(table, index, int(tables.size()));
        qint64 sourceRows = 0;
        int added = 0;
        try {
            const QStringList columns = sourceColumns(file, table);
            sourceRows = file.count(table.source);
            // Commit is reached only when copy returns; tables committed before a failure stay.
            Transaction transaction(m_database);
            added = file.copy(table, columns, listener.rowRead);
            transaction.commit();
        } catch (const TableFailure &failure) {
            return Failure{table.caption, failure.reason, Failure::Cause::File, file.path()};
        } catch (const Error &error) {
            return Failure::of(table.caption, error, file.path());
        }
        // Told only after the commit.
        if (listener.imported)
            listener.imported(table, added, sourceRows);
    }
    return std::nullopt;
}

int RegistryImport::clearTables(const QList<ImportTable> &tables)
{
    // One transaction for all tables: if any delete throws, commit is never reached.
    Transaction transaction(m_database);
    int keptVatCodes = 0;
    for (const ImportTable &table : tables) {
        const QString target = Sql::table(db::Data, Sql::identifier(table.target));
        if (table.keepsUsedVatCodes) {
            Sql::exec(m_database, QStringLiteral("DELETE FROM %1 AS t WHERE %2")
                                      .arg(target, VatCodeUse::unusedCondition(m_database, QStringLiteral("t.Codice"))));
            // Rows left after deleting the unused ones are the codes kept; their count feeds the
            // kUsedVatCodesKept notice.
            keptVatCodes += Sql::value(m_database, QStringLiteral("SELECT count(*) FROM %1").arg(target)).toInt();
        } else if (table.keptCode.isEmpty()) {
            Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(target));
        } else {
            // Keeps the row whose Codice equals keptCode; a NULL Codice also survives, since `<>`
            // with NULL is not true.
            Sql::exec(m_database, QStringLiteral("DELETE FROM %1 WHERE Codice <> ?").arg(target), {table.keptCode});
        }
    }
    transaction.commit();
    return keptVatCodes;
}

} // namespace amb::settings
