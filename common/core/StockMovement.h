#pragma once

#include "AmbrivoCore.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace amb {

// A line of stock: one movement row as the stock sees it.
struct StockLine
{
    qint64 itemId = 0;
    QString rowType; // "A" article, "D" bill of materials, "M" material, ...
    QString depot;
    double quantity = 0.0;
};

// A warehouse movement as it is stored: its header in data.MovMagaTes and
// one row in data.MovMagaRig for each document row moved.
struct MovementHeader
{
    QDate date;
    QString causal;
    qint32 number = 0;
    QString fiscalYear;
    QString note;
    // The euro changeover (lire for one euro, decimals of the lire): every
    // lire figure of the movement is its euro twin converted.
    double euroRate = 0.0;
    int lireDecimals = 0;
};

// What a movement's figures mean, whoever writes it (a document's save, the
// wizard, the warehouse window): a row moves its goods at the price they
// were taken at, its document row's taxable amount over its quantity (the
// list price less the row's discounts, unitPriceFor), and its total is
// quantity x that price to the cent, so the document row's taxable amount;
// the header's total is the sum of its rows' totals to the cent; each lire
// figure is its euro twin converted. Saved again unchanged in the warehouse
// window, a movement keeps every figure.
class AMB_CORE_EXPORT StockMovement
{
public:
    // Writes the movement of `rows` (each with Deposito, TipoRiga, idArticolo,
    // UM, Quantita, PUnitEuro, ValoreEuro), numbered 1..n in their order.
    // Gives the stock lines moved. Throws DbError; runs in the caller's
    // transaction.
    static QList<StockLine> write(const QSqlDatabase &database, const MovementHeader &header,
                                  const QList<QSqlRecord> &rows);
    // The same movement of the rows of `sourceTable` (a table of the same
    // connection with those columns, and Riga) whose TipoRiga is one of
    // `rowTypes`, written in two statements whatever their number. With
    // `keepNumbers` the caller knows that every row of the table moves and
    // that the rows are numbered 1..n in the table's order: each keeps its
    // number. Returns the number of rows written (no header is written for
    // none).
    static int writeFrom(const QSqlDatabase &database, const MovementHeader &header, const QString &sourceTable,
                         const QStringList &rowTypes, bool keepNumbers = false);
    // The stock lines of a stored movement, one for each item, row type and
    // depot, in the order of its rows.
    static QList<StockLine> lines(const QSqlDatabase &database, const QDate &date, const QString &causal, qint32 number);
};

} // namespace amb
