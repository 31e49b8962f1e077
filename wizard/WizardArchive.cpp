/*
 * Reads registry rows through the held database connection, binding the user's code as a query
 * parameter and giving nothing when no row matches. supplierByCode builds its small Supplier from
 * the full record that supplierRecord fetches, so both see the same row. fiscalYear reduces a
 * FiscalYear to its start and end, and causal reads only a warehouse causal's sign and type.
 */
#include "WizardArchive.h"

#include "Database.h"
#include "Dates.h"
#include "FiscalYear.h"

namespace amb::wizard {

WizardArchive::WizardArchive(QSqlDatabase database)
    : m_database(std::move(database))
{
}

std::optional<WizardArchive::Supplier> WizardArchive::supplierByCode(const QString &code) const
{
    const std::optional<QSqlRecord> row = supplierRecord(code);
    if (!row)
        return std::nullopt;
    return Supplier{row->value(QStringLiteral("id")).toLongLong(), row->value(QStringLiteral("Codice")).toString(),
                    row->value(QStringLiteral("Denominazione")).toString()};
}

std::optional<QSqlRecord> WizardArchive::supplierRecord(const QString &code) const
{
    // LIMIT 1 with no ORDER BY keeps one matching row; if codes repeat, the database picks which.
    const auto rows =
        Sql::records(m_database, QStringLiteral("SELECT * FROM data.Fornitori WHERE Codice = ? LIMIT 1"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<FiscalYearSpan> WizardArchive::fiscalYear(const QString &code) const
{
    const std::optional<FiscalYear> year = FiscalYear::find(m_database, code);
    if (!year)
        return std::nullopt;
    return FiscalYearSpan{year->start, year->end};
}

std::optional<MovementCausal> WizardArchive::causal(const QString &code) const
{
    const auto rows = Sql::records(
        m_database, QStringLiteral("SELECT Segno, Tipo FROM data.CauMag WHERE Codice = ? LIMIT 1"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    // Columns are read by position: value 0 is Segno and value 1 is Tipo, in the select's order.
    return MovementCausal{rows.first().value(0).toString(), rows.first().value(1).toString()};
}

} // namespace amb::wizard
