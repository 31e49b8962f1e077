#include "VatCodeUse.h"

#include "Database.h"

#include <QSqlRecord>

namespace amb {

namespace {
const QString kRowCode = QStringLiteral("CdIva");
const QStringList kExpenseCodes = {QStringLiteral("IVASpesa1"), QStringLiteral("IVASpesa2"),
                                   QStringLiteral("IVASpesa3"), QStringLiteral("IVASpesa4")};

// Each document table of the archive with its columns that hold a VAT code.
QList<QPair<QString, QStringList>> codeColumns(const QSqlDatabase &database)
{
    QList<QPair<QString, QStringList>> found;
    // Tables with no such column are left out of the result.
    for (const QString &table : Sql::tables(database, db::Data)) {
        QStringList columns;
        const auto info =
            Sql::records(database, QStringLiteral("PRAGMA %1.table_info(%2)").arg(db::Data, Sql::identifier(table)));
        for (const QSqlRecord &column : info) {
            const QString name = column.value(QStringLiteral("name")).toString();
            // Names match in any letter case. The name kept is the one the table reports, quoted
            // as an identifier.
            if (name.compare(kRowCode, Qt::CaseInsensitive) == 0 || kExpenseCodes.contains(name, Qt::CaseInsensitive))
                columns << Sql::identifier(name);
        }
        if (!columns.isEmpty())
            found.append({table, columns});
    }
    return found;
}

// "a = x OR b = x ..." over a table's code columns.
QString anyColumnIs(const QStringList &columns, const QString &value)
{
    QStringList parts;
    for (const QString &column : columns)
        parts << column + QStringLiteral(" = ") + value;
    return parts.join(QStringLiteral(" OR "));
}
} // namespace

bool VatCodeUse::usedByDocuments(const QSqlDatabase &database, const QString &code)
{
    // An empty code is reported unused without querying.
    if (code.isEmpty())
        return false;
    for (const auto &[table, columns] : codeColumns(database)) {
        // Every column gets its own parameter, all equal to the code, and the first table with a
        // match ends the search.
        if (Sql::exists(database,
                        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(Sql::table(db::Data, table), anyColumnIs(columns, QStringLiteral("?"))),
                        QVariantList(columns.size(), code)))
            return true;
    }
    return false;
}

QString VatCodeUse::unusedCondition(const QSqlDatabase &database, const QString &column)
{
    QStringList conditions;
    for (const auto &[table, columns] : codeColumns(database))
        conditions << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                          .arg(Sql::table(db::Data, table), anyColumnIs(columns, column));
    // With no such table the condition is "1", so every code counts as unused.
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
}

} // namespace amb
