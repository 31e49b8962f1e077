#include "SourceSearch.h"

#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

namespace amb::wizard {

SourceSearch::SourceSearch(QSqlDatabase database)
    : m_database(std::move(database))
{
}

QList<QSqlRecord> SourceSearch::run(const SourceKind &kind, const QDate &from, const QDate &to) const
{
    // The table and column names come from the fixed kind tables only.
    QStringList select;
    for (const QString &column : kind.searchColumns()) {
        const bool customer = column == QLatin1String("Codice") || column == QLatin1String("Denominazione");
        select << QStringLiteral("%1.%2 AS %2").arg(customer ? QStringLiteral("C") : QStringLiteral("H"), column);
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 AS H LEFT JOIN %3 AS C ON H.idCliente = C.id "
                                       "WHERE %4 ORDER BY H.DataReg, H.NumInt")
                            .arg(select.join(QStringLiteral(", ")), Sql::table(db::Data, kind.headerTable),
                                 Sql::table(db::Data, QStringLiteral("Clienti")),
                                 SearchPeriod::sqlCondition(QStringLiteral("H.DataReg")));
    return Sql::records(m_database, sql, SearchPeriod::sqlBounds(from, to));
}

} // namespace amb::wizard
