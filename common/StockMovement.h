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
};

} // namespace amb
