/*
 * Maps a document row's type letter to the registry table of its items and reads one item by id
 * from that table; the customer-side column list is a static built once, on first use.
 */
#include "ItemPrices.h"

#include "Database.h"

namespace amb {

const QStringList &ItemPrices::salesColumns()
{
    static const QStringList columns = {QStringLiteral("idUMVen"), QStringLiteral("PrezzoVeneuro"),
                                        QStringLiteral("idIvaVen")};
    return columns;
}

QString ItemPrices::registry(QChar rowType)
{
    // Upper-casing first lets 'a' and 'A' name the same registry.
    switch (rowType.toUpper().unicode()) {
    case 'A':
    case 'D':
        return QStringLiteral("Articoli");
    case 'M':
        return QStringLiteral("Materiali");
    case 'S':
        return QStringLiteral("Servizi");
    default:
        return {};
    }
}

std::optional<QSqlRecord> ItemPrices::item(const QSqlDatabase &database, QChar rowType, qint64 id)
{
    const QString table = registry(rowType);
    // A text row or unknown type reads no table.
    if (table.isEmpty())
        return std::nullopt;
    const auto records =
        Sql::records(database, QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(Sql::table(db::Data, table)),
                     {id});
    if (records.isEmpty())
        return std::nullopt;
    return records.first();
}

} // namespace amb
