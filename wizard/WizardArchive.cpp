#include "WizardArchive.h"

#include "Database.h"
#include "Dates.h"

namespace amb::wizard {

WizardArchive::WizardArchive(QSqlDatabase database)
    : m_database(std::move(database))
{
}

std::optional<WizardArchive::Supplier> WizardArchive::supplierByCode(const QString &code) const
{
    const auto rows = Sql::records(
        m_database, QStringLiteral("SELECT id, Codice, Denominazione FROM data.Fornitori WHERE Codice = ? LIMIT 1"),
        {code});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    return Supplier{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString()};
}

std::optional<FiscalYearSpan> WizardArchive::fiscalYear(const QString &code) const
{
    const auto rows = Sql::records(
        m_database, QStringLiteral("SELECT DTIn, DTFi FROM data.Esercizio WHERE Codice = ? LIMIT 1"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return FiscalYearSpan{Dates::fromDb(rows.first().value(0)), Dates::fromDb(rows.first().value(1))};
}

std::optional<MovementCausal> WizardArchive::causal(const QString &code) const
{
    const auto rows = Sql::records(
        m_database, QStringLiteral("SELECT Segno, Tipo FROM data.CauMag WHERE Codice = ? LIMIT 1"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return MovementCausal{rows.first().value(0).toString(), rows.first().value(1).toString()};
}

} // namespace amb::wizard
