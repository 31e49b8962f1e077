/*
 * Reads and rewrites the statistics work table main.Grafico through the Sql helpers, and all four
 * functions work on the connection they are given. read maps each result column by position into a
 * ChartRow. replace and clear empty the table inside a Transaction, and count reports how many
 * rows it holds.
 */
#include "ChartTable.h"

#include "Database.h"

#include <QSqlRecord>

namespace amb::stats {

namespace {

const QString kTable = QStringLiteral("main.Grafico");

} // namespace

QList<ChartRow> ChartTable::read(const QSqlDatabase &database)
{
    QList<ChartRow> rows;
    // The column list fixes the positions read below, from 0 for idAnag to 8 for TotaleEuro. ORDER
    // BY rowid returns the rows in the order replace inserted them, one after another.
    const auto records = Sql::records(
        database, QStringLiteral("SELECT idAnag, Anno, Mese, Imposta, ImpostaEuro, Imponibile, ImponibileEuro, Totale, "
                                 "TotaleEuro FROM %1 ORDER BY rowid")
                      .arg(kTable));
    rows.reserve(records.size());
    for (const QSqlRecord &record : records) {
        ChartRow row;
        row.idAnag = record.value(0).toString();
        // A NULL column becomes 0 through QVariant's conversions, and an empty string for idAnag.
        row.anno = record.value(1).toInt();
        row.mese = record.value(2).toInt();
        row.imposta = record.value(3).toDouble();
        row.impostaEuro = record.value(4).toDouble();
        row.imponibile = record.value(5).toDouble();
        row.imponibileEuro = record.value(6).toDouble();
        row.totale = record.value(7).toDouble();
        row.totaleEuro = record.value(8).toDouble();
        rows.append(row);
    }
    return rows;
}

void ChartTable::replace(const QSqlDatabase &database, const QList<ChartRow> &rows)
{
    // The delete only becomes final at commit. An exception from exec or from run leaves this
    // scope before commit is reached.
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("DELETE FROM %1").arg(kTable));
    // The statement is prepared once and bound again for each row. The values in run must follow
    // this column list in order.
    PreparedStatement insert(database, QStringLiteral("INSERT INTO %1 (idAnag, Anno, Mese, Imposta, ImpostaEuro, "
                                                      "Imponibile, ImponibileEuro, Totale, TotaleEuro) "
                                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                           .arg(kTable));
    for (const ChartRow &row : rows) {
        insert.run({row.idAnag, row.anno, row.mese, row.imposta, row.impostaEuro, row.imponibile, row.imponibileEuro,
                    row.totale, row.totaleEuro});
    }
    transaction.commit();
}

void ChartTable::clear(const QSqlDatabase &database)
{
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("DELETE FROM %1").arg(kTable));
    transaction.commit();
}

int ChartTable::count(const QSqlDatabase &database)
{
    // An empty table gives 0.
    return Sql::value(database, QStringLiteral("SELECT count(*) FROM %1").arg(kTable)).toInt();
}

} // namespace amb::stats
