/*
 * Copies one document's rows from a source table to a target table in a single INSERT … SELECT,
 * where each target column's expression depends on its fill kind. Bound values are appended in the
 * order their placeholders appear in the SELECT list, and the key's two values come last for the
 * WHERE clause. Any fill kind this switch does not handle aborts the copy with DbError before any
 * statement runs.
 */
#include "DocumentCopier.h"

#include "Database.h"

namespace amb::wizard {

DocumentCopier::DocumentCopier(QSqlDatabase database)
    : m_database(std::move(database))
{
}

int DocumentCopier::copy(const QString &targetTable, const QString &sourceTable, const QVariant &dataReg,
                         qint32 numInt, const QList<ColumnFill> &fills) const
{
    // Table and column names come from the kind tables and the copy lists
    // only; every value is bound.
    QStringList columns;
    QStringList selected;
    QVariantList values;
    bool numbered = false;
    // A row's price net of its discounts, and the row total it makes.
    const QString netPrice = QStringLiteral("amb_unit_price(S.Quantita, S.PUnitEuro, S.ValoreEuro)");
    // A missing net price or quantity counts as zero, and the product is rounded to two decimals.
    const QString netTotal = QStringLiteral("amb_round(coalesce(%1, 0) * coalesce(S.Quantita, 0), 2)").arg(netPrice);
    // The fill's value is a list: its first element multiplies the euro expression and its second
    // is the rounding precision, both bound.
    const auto inLire = [&selected, &values](const QString &euro, const QVariant &rate) {
        selected << QStringLiteral("amb_round(%1 * ?, ?)").arg(euro);
        values << rate.toList().value(0) << rate.toList().value(1);
    };
    for (const ColumnFill &fill : fills) {
        columns << Sql::identifier(fill.column);
        switch (fill.fill) {
        case Fill::Source:
            selected << QStringLiteral("S.") + Sql::identifier(fill.from);
            break;
        case Fill::Value:
            selected << QStringLiteral("?");
            values << fill.value;
            break;
        case Fill::RowNumber:
            // The numbers are consecutive whatever the gaps: source Riga 2, 5 and 9 become 1, 2
            // and 3. The numbered flag also orders the SELECT by Riga.
            selected << QStringLiteral("row_number() OVER (ORDER BY S.Riga)");
            numbered = true;
            break;
        case Fill::NetUnitPrice:
            selected << netPrice;
            break;
        case Fill::NetUnitPriceLire:
            inLire(netPrice, fill.value);
            break;
        case Fill::NetRowTotal:
            selected << netTotal;
            break;
        case Fill::NetRowTotalLire:
            inLire(netTotal, fill.value);
            break;
        default:
            throw DbError(QStringLiteral("Colonna %1 senza valore").arg(fill.column));
        }
    }
    // The key is bound after every fill value because the WHERE clause comes after the SELECT
    // list.
    values << dataReg << numInt;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS S WHERE S.DataReg = ? AND S.NumInt = ?%5")
                            .arg(Sql::table(db::Data, targetTable), columns.join(QStringLiteral(", ")),
                                 selected.join(QStringLiteral(", ")), Sql::table(db::Data, sourceTable),
                                 numbered ? QStringLiteral(" ORDER BY S.Riga") : QString());
    // Gives the number of records the statement added.
    return Sql::change(m_database, sql, values);
}

} // namespace amb::wizard
