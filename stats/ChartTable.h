#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace amb::stats {

// One row of the work table Grafico: the totals of one party (or of the
// balance's fixed key) for one year or month. Anno and Mese are 0 where the
// row is not split by them. Amounts are signed sums, in lire and in euro.
struct ChartRow
{
    QString idAnag;
    int anno = 0;
    int mese = 0;
    double imposta = 0.0;
    double impostaEuro = 0.0;
    double imponibile = 0.0;
    double imponibileEuro = 0.0;
    double totale = 0.0;
    double totaleEuro = 0.0;

    bool operator==(const ChartRow &) const = default;
};

// The statistics work table of the workstation's locdata.mdb ("main" on the
// workstation's connection). Rows stand in the order they were written, and
// that is the order the viewer draws them in.
class ChartTable
{
public:
    // Every row, in the table's own order. An empty amount reads as 0.
    static QList<ChartRow> read(const QSqlDatabase &database);
    // Empties the table and writes `rows` in their order, in one transaction:
    // a failure leaves the previous rows.
    static void replace(const QSqlDatabase &database, const QList<ChartRow> &rows);
    // Empties the table.
    static void clear(const QSqlDatabase &database);
    static int count(const QSqlDatabase &database);
};

} // namespace amb::stats
