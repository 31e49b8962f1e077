/*
 * Looks up a fiscal year's code and its first and last day in data.Esercizio, and checks a new
 * document's date against that year. The check returns the Italian message the user is shown.
 */
#include "FiscalYear.h"

#include "Database.h"
#include "Dates.h"

namespace amb {

std::optional<FiscalYear> FiscalYear::find(const QSqlDatabase &database, const QString &code)
{
    const auto found = Sql::records(
        database, QStringLiteral("SELECT Codice, DTIn, DTFi FROM data.Esercizio WHERE Codice = ? LIMIT 1"), {code});
    if (found.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = found.first();
    // Columns are read by position, in the SELECT's order: code, start, end.
    return FiscalYear{row.value(0).toString(), Dates::fromDb(row.value(1)), Dates::fromDb(row.value(2))};
}

QString FiscalYear::newDocumentDateError(const std::optional<FiscalYear> &year, const QDate &date)
{
    if (!year)
        return QStringLiteral("Errore : Esercizio Azienda non Impostato");
    // Both bounds count as inside, since contains compares with >= and <=. The message shows the
    // whole range so the user sees which dates are allowed.
    if (!year->contains(date)) {
        return QStringLiteral("Errore : Data Errata per Esercizio (") + Dates::toDisplay(year->start)
               + QStringLiteral(" - ") + Dates::toDisplay(year->end) + QLatin1Char(')');
    }
    return {};
}

} // namespace amb
