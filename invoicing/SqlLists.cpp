/*
 * Builds pieces of SQL text from column lists: it reads a table's columns from the schema, quotes
 * and joins names, and repeats placeholders.
 */
#include "SqlLists.h"

#include "Database.h"

namespace amb::invoicing {

QStringList SqlLists::columns(const QSqlDatabase &database, const QString &alias, const QString &table)
{
    QStringList names;
    const auto records = Sql::records(database, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"),
                                      {table, alias});
    for (const QSqlRecord &record : records)
        names << record.value(0).toString();
    return names;
}

QString SqlLists::quoted(const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << Sql::identifier(column);
    return names.join(QStringLiteral(", "));
}

QString SqlLists::placeholders(qsizetype count)
{
    QStringList marks;
    // A count of 0 or less gives an empty text.
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace amb::invoicing
