/*
 * Builds the paged listing of one source kind's headers in a period. Codice and Denominazione are
 * taken from the joined customer table; every other search column comes from the header. cellText
 * formats the listed values for display.
 */
#include "SourceSearch.h"

#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

#include <QLocale>

namespace amb::wizard {

SourceSearch::SourceSearch(QSqlDatabase database)
    : m_database(std::move(database))
{
}

PagedQuery SourceSearch::query(const SourceKind &kind, const QDate &from, const QDate &to) const
{
    // The table and column names come from the fixed kind tables only.
    QStringList select;
    for (const QString &column : kind.searchColumns()) {
        const bool customer = column == QLatin1String("Codice") || column == QLatin1String("Denominazione");
        // Each column is aliased to its own name, so records are read by plain names whichever
        // table supplied them.
        select << QStringLiteral("%1.%2 AS %2").arg(customer ? QStringLiteral("C") : QStringLiteral("H"), column);
    }
    PagedQuery query;
    query.columns = select.join(QStringLiteral(", "));
    // The LEFT JOIN keeps a header whose customer row is gone, with that customer's columns null.
    query.from = QStringLiteral("%1 AS H LEFT JOIN %2 AS C ON H.idCliente = C.id")
                     .arg(Sql::table(db::Data, kind.headerTable), Sql::table(db::Data, QStringLiteral("Clienti")));
    // Pages follow DataReg and then NumInt, taken from the header and read back under their
    // aliases.
    query.key = {{QStringLiteral("H.DataReg"), QStringLiteral("DataReg")},
                 {QStringLiteral("H.NumInt"), QStringLiteral("NumInt")}};
    query.range = SearchPeriod::keyRange(from, to);
    return query;
}

QList<QSqlRecord> SourceSearch::run(const SourceKind &kind, const QDate &from, const QDate &to) const
{
    const PagedQuery::Statement all = query(kind, from, to).all();
    return Sql::records(m_database, all.sql, all.values);
}

QString SourceSearch::cellText(const QString &column, const QVariant &value)
{
    if (value.isNull())
        return {};
    // The date column is matched case-insensitively and converted from its stored form before it
    // is shown.
    if (column.compare(QLatin1String("DataReg"), Qt::CaseInsensitive) == 0)
        return Dates::toDisplay(Dates::fromDb(value));
    const bool lire = column.endsWith(QLatin1String("Lire"), Qt::CaseInsensitive);
    // The suffix sets the decimals: 0 for Lire and 2 for EURO; a value that is not numeric falls
    // through to its plain text.
    if (lire || column.endsWith(QLatin1String("EURO"), Qt::CaseInsensitive)) {
        bool number = false;
        const double amount = value.toDouble(&number);
        if (number)
            return QLocale().toString(amount, 'f', lire ? 0 : 2);
    }
    return value.toString();
}

} // namespace amb::wizard
