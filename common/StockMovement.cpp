/*
 * Stores warehouse movements as one header in data.MovMagaTes and numbered rows in
 * data.MovMagaRig, all sharing the key (ISO date, causal, number). write inserts rows one at a
 * time from records and builds StockLines as it goes. writeFrom copies the chosen rows of a table
 * with two INSERT ... SELECT statements. Both writers insert rows before the header and compute
 * each row's totals from price times quantity (lire to 0 decimals, euro to 2). The header totals
 * are sums of the source's ValoreLit and ValoreEuro, not of those row totals. lines reads a stored
 * movement back, summed by item, row type and depot.
 */
#include "StockMovement.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"

#include <QSqlQuery>

namespace amb {

QList<StockLine> StockMovement::write(const QSqlDatabase &database, const MovementHeader &header,
                                      const QList<QSqlRecord> &rows)
{
    // This key starts every row and the header, binding the first three placeholders of each
    // insert.
    const QVariantList key{Dates::toIso(header.date), header.causal, header.number};
    QList<StockLine> lines;
    double totalLire = 0.0;
    double totalEuro = 0.0;
    int line = 0;
    // The statement is prepared once and run for each row.
    PreparedStatement insertRow(database,
                                QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, "
                                               "TipoRiga, idArticolo, UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, "
                                               "TotRigaEuro) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QSqlRecord &row : rows) {
        const double quantity = row.value(QStringLiteral("Quantita")).toDouble();
        const QVariant priceLire = row.value(QStringLiteral("PUnitLit"));
        const QVariant priceEuro = row.value(QStringLiteral("PUnitEuro"));
        // Rows are numbered 1..n in list order. Row totals are computed here: a euro price of
        // 0.333 times quantity 3 is 0.999, stored as 1.00.
        insertRow.run(QVariantList(key) << ++line << row.value(QStringLiteral("Deposito"))
                                    << row.value(QStringLiteral("TipoRiga")) << row.value(QStringLiteral("idArticolo"))
                                    << row.value(QStringLiteral("UM")) << row.value(QStringLiteral("Quantita"))
                                    << priceLire << priceEuro << Amounts::round(priceLire.toDouble() * quantity, 0)
                                    << Amounts::round(priceEuro.toDouble() * quantity, 2));
        // The header sums the rows' given values, not the row totals just computed; the lire sum
        // is left unrounded and the euro sum is rounded to 2 decimals.
        totalLire += row.value(QStringLiteral("ValoreLit")).toDouble();
        totalEuro += row.value(QStringLiteral("ValoreEuro")).toDouble();
        // Fields in the order item id, row type, depot, quantity.
        lines.append({row.value(QStringLiteral("idArticolo")).toLongLong(), row.value(QStringLiteral("TipoRiga")).toString(),
                      row.value(QStringLiteral("Deposito")).toString(), quantity});
    }
    // The header comes after its rows and repeats header.number as Numero.
    Sql::exec(database,
              QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero, NoteDoc, "
                             "TotMovLire, TotMovEuro) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              QVariantList(key) << header.fiscalYear << header.number << header.note << totalLire
                                << Amounts::round(totalEuro, 2));
    return lines;
}

int StockMovement::writeFrom(const QSqlDatabase &database, const MovementHeader &header, const QString &sourceTable,
                             const QStringList &rowTypes, bool keepNumbers)
{
    // An empty list would make "IN ()" invalid SQL, so nothing is written and no statement runs.
    if (rowTypes.isEmpty())
        return 0;
    QVariantList types;
    QStringList marks;
    for (const QString &type : rowTypes) {
        types << type;
        marks << QStringLiteral("?");
    }
    // One placeholder per row type; the types are bound after the key, in the same order.
    const QString moved = QStringLiteral("FROM %1 WHERE TipoRiga IN (%2)").arg(sourceTable, marks.join(QLatin1Char(',')));
    // Rows numbered in the table's order are in Riga order as the table
    // holds them, which the engine reads without sorting.
    const QString inOrder = keepNumbers ? QStringLiteral("ORDER BY rowid") : QStringLiteral("ORDER BY Riga, rowid");
    // Without keepNumbers, rows are renumbered from 1 by Riga, with ties broken by rowid: Riga 5,
    // 5, 9 become 1, 2, 3.
    const QString number = keepNumbers ? QStringLiteral("Riga") : QStringLiteral("row_number() OVER (ORDER BY Riga, rowid)");
    const QVariantList key{Dates::toIso(header.date), header.causal, header.number};
    // %1 is the row filter, %2 the order and %3 the number expression. coalesce makes a missing
    // price or quantity give a total of 0 rather than NULL.
    const int written = Sql::change(
        database,
        QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, TipoRiga, idArticolo, "
                       "UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, TotRigaEuro) "
                       "SELECT ?, ?, ?, %3, Deposito, TipoRiga, idArticolo, UM, "
                       "Quantita, PUnitLit, PUnitEuro, amb_round(coalesce(PUnitLit, 0) * coalesce(Quantita, 0), 0), "
                       "amb_round(coalesce(PUnitEuro, 0) * coalesce(Quantita, 0), 2) %1 %2")
            .arg(moved, inOrder, number),
        key + types);
    // With no row moved, no header is written.
    if (written == 0)
        return 0;
    // The header sums ValoreLit and ValoreEuro over the same filter as the rows. Parameters are
    // the key, fiscal year, number and note, then the types.
    Sql::exec(database,
              QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero, NoteDoc, "
                             "TotMovLire, TotMovEuro) SELECT ?, ?, ?, ?, ?, ?, coalesce(sum(ValoreLit), 0), "
                             "amb_round(coalesce(sum(ValoreEuro), 0), 2) FROM (SELECT ValoreLit, ValoreEuro %1 %2)")
                  .arg(moved, inOrder),
              key + QVariantList{header.fiscalYear, header.number, header.note} + types);
    return written;
}

QList<StockLine> StockMovement::lines(const QSqlDatabase &database, const QDate &date, const QString &causal,
                                      qint32 number)
{
    QList<StockLine> result;
    // Rows of one item, row type and depot are merged with their quantities summed, and each group
    // is placed at its first row's number.
    QSqlQuery query = Sql::exec(database,
                                QStringLiteral("SELECT idArticolo, TipoRiga, Deposito, sum(Quantita) FROM data.MovMagaRig "
                                               "WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ? "
                                               "GROUP BY idArticolo, TipoRiga, Deposito ORDER BY min(Riga)"),
                                {Dates::toIso(date), causal, number});
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toDouble()});
    // finish() releases the query's result set before the lines are returned.
    query.finish();
    return result;
}

} // namespace amb
