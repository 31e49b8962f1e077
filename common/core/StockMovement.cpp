/*
 * Writes warehouse movements into data.MovMagaRig and data.MovMagaTes and reads them back as stock
 * lines. write inserts rows one at a time from records. writeFrom copies them from a table with a
 * single INSERT … SELECT that does the same pricing in SQL through amb_unit_price and amb_round.
 * Both then call writeHeader, which has to run after the rows because it sums their TotRigaEuro.
 * lines reads a stored movement grouped by item, row type and depot.
 */
#include "StockMovement.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "RowArithmetic.h"

#include <QSqlQuery>

namespace amb {

namespace {
// The header of a movement whose rows are written: its total the sum of
// their totals to the cent, in lire converted.
void writeHeader(const QSqlDatabase &database, const MovementHeader &header, const QVariantList &key)
{
    // The key is bound twice: first for the header's own columns, then for the subquery's WHERE.
    // TotMovLire is converted from the rounded euro total, not summed from the rows' lire figures.
    // With no rows, coalesce makes both totals 0.
    Sql::exec(database,
              QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero, NoteDoc, "
                             "TotMovLire, TotMovEuro) SELECT ?, ?, ?, ?, ?, ?, amb_round(Euro * ?, ?), Euro FROM "
                             "(SELECT amb_round(coalesce(sum(TotRigaEuro), 0), 2) AS Euro FROM data.MovMagaRig "
                             "WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ?)"),
              key + QVariantList{header.fiscalYear, header.number, header.note, header.euroRate, header.lireDecimals}
                  + key);
}
} // namespace

QList<StockLine> StockMovement::write(const QSqlDatabase &database, const MovementHeader &header,
                                      const QList<QSqlRecord> &rows)
{
    // Date in ISO form, causal and number: the values that both the rows and writeHeader's filter
    // use.
    const QVariantList key{Dates::toIso(header.date), header.causal, header.number};
    const auto lire = [&header](double euro) { return Amounts::euroToLire(euro, header.euroRate, header.lireDecimals); };
    QList<StockLine> lines;
    int line = 0;
    PreparedStatement insertRow(database,
                                QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, "
                                               "TipoRiga, idArticolo, UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, "
                                               "TotRigaEuro) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QSqlRecord &row : rows) {
        const double quantity = row.value(QStringLiteral("Quantita")).toDouble();
        const QVariant listPrice = row.value(QStringLiteral("PUnitEuro"));
        const QVariant taxable = row.value(QStringLiteral("ValoreEuro"));
        // If either the list price or the taxable amount is null, the list price stands, and a
        // null list price reads as 0. Otherwise unitPriceFor derives the price from the quantity
        // and the taxable amount.
        const double price = listPrice.isNull() || taxable.isNull()
                                 ? listPrice.toDouble()
                                 : unitPriceFor(quantity, listPrice.toDouble(), taxable.toDouble());
        const double total = Amounts::round(price * quantity, 2);
        // Riga counts from 1 over every record given. A null list price leaves both unit prices
        // null, while both totals are always written.
        insertRow.run(QVariantList(key) << ++line << row.value(QStringLiteral("Deposito"))
                                    << row.value(QStringLiteral("TipoRiga")) << row.value(QStringLiteral("idArticolo"))
                                    << row.value(QStringLiteral("UM")) << row.value(QStringLiteral("Quantita"))
                                    << (listPrice.isNull() ? QVariant() : QVariant(lire(price)))
                                    << (listPrice.isNull() ? QVariant() : QVariant(price)) << lire(total) << total);
        // One stock line per record, ungrouped, unlike lines(), which sums duplicates.
        lines.append({row.value(QStringLiteral("idArticolo")).toLongLong(), row.value(QStringLiteral("TipoRiga")).toString(),
                      row.value(QStringLiteral("Deposito")).toString(), quantity});
    }
    // The header comes last so that its sum sees every row just inserted.
    writeHeader(database, header, key);
    return lines;
}

int StockMovement::writeFrom(const QSqlDatabase &database, const MovementHeader &header, const QString &sourceTable,
                             const QStringList &rowTypes, bool keepNumbers)
{
    // No row types means nothing is written, not even a header.
    if (rowTypes.isEmpty())
        return 0;
    QVariantList types;
    QStringList marks;
    for (const QString &type : rowTypes) {
        types << type;
        marks << QStringLiteral("?");
    }
    // The table name goes into the SQL text as given, while the row types are bound through one
    // "?" each.
    const QString moved = QStringLiteral("FROM %1 WHERE TipoRiga IN (%2)").arg(sourceTable, marks.join(QLatin1Char(',')));
    // Rows numbered in the table's order are in Riga order as the table
    // holds them, which the engine reads without sorting.
    const QString inOrder = keepNumbers ? QStringLiteral("ORDER BY rowid") : QStringLiteral("ORDER BY Riga, rowid");
    // Without keepNumbers, rows are renumbered 1..n by Riga with rowid breaking ties. For example,
    // Riga 1, 3, 3 become 1, 2, 3.
    const QString number = keepNumbers ? QStringLiteral("Riga") : QStringLiteral("row_number() OVER (ORDER BY Riga, rowid)");
    const QVariantList key{Dates::toIso(header.date), header.causal, header.number};
    const QVariantList rate{header.euroRate, header.lireDecimals};
    // Parameters follow the placeholders' order in the text: the key for the first three columns,
    // the rate twice (unit price and total in lire), then the types for IN. The innermost select
    // derives Price, and the middle one computes Total with null price or quantity as 0.
    const int written = Sql::change(
        database,
        QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, TipoRiga, idArticolo, "
                       "UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, TotRigaEuro) "
                       "SELECT ?, ?, ?, Num, Deposito, TipoRiga, idArticolo, UM, Quantita, amb_round(Price * ?, ?), Price, "
                       "amb_round(Total * ?, ?), Total FROM (SELECT *, amb_round(coalesce(Price, 0) * "
                       "coalesce(Quantita, 0), 2) AS Total FROM (SELECT %3 AS Num, Deposito, TipoRiga, idArticolo, UM, "
                       "Quantita, amb_unit_price(Quantita, PUnitEuro, ValoreEuro) AS Price %1 %2))")
            .arg(moved, inOrder, number),
        key + rate + rate + types);
    // With nothing moved, no header is written.
    if (written == 0)
        return 0;
    writeHeader(database, header, key);
    return written;
}

QList<StockLine> StockMovement::lines(const QSqlDatabase &database, const QDate &date, const QString &causal,
                                      qint32 number)
{
    QList<StockLine> result;
    // Quantities are summed per item, row type and depot, and the groups are ordered by their
    // first row.
    QSqlQuery query = Sql::exec(database,
                                QStringLiteral("SELECT idArticolo, TipoRiga, Deposito, sum(Quantita) FROM data.MovMagaRig "
                                               "WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ? "
                                               "GROUP BY idArticolo, TipoRiga, Deposito ORDER BY min(Riga)"),
                                {Dates::toIso(date), causal, number});
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toDouble()});
    // Tells the driver that no more rows will be fetched from the query.
    query.finish();
    return result;
}

} // namespace amb
