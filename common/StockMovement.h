#pragma once

#include "AmbrivoCommon.h"
#include "IBase.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace amb {

// A warehouse movement as it is stored: its header in data.MovMagaTes and
// one row in data.MovMagaRig for each document row moved.
struct MovementHeader
{
    QDate date;
    QString causal;
    qint32 number = 0;
    QString fiscalYear;
    QString note;
};

class AMB_COMMON_EXPORT StockMovement
{
public:
    // Writes the movement of `rows` (each with Deposito, TipoRiga, idArticolo,
    // UM, Quantita, PUnitLit, PUnitEuro, ValoreLit, ValoreEuro), numbered
    // 1..n in their order. The rows carry the gross value (price x quantity),
    // the header the sum of the rows' values. Gives the stock lines moved.
    // Throws DbError; runs in the caller's transaction.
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
