#include "SourceSearch.h"

#include "Database.h"
#include "Dates.h"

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
    // A registration date may carry a time of day: the end is the day after, excluded.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 AS H LEFT JOIN %3 AS C ON H.idCliente = C.id "
                                       "WHERE H.DataReg >= ? AND H.DataReg < ? ORDER BY H.DataReg, H.NumInt")
                            .arg(select.join(QStringLiteral(", ")), Sql::table(db::Data, kind.headerTable),
                                 Sql::table(db::Data, QStringLiteral("Clienti")));
    return Sql::records(m_database, sql, {Dates::toIso(from), Dates::toIso(to.addDays(1))});
}

} // namespace amb::wizard
