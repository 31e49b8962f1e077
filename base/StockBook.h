#pragma once

#include "IBase.h"

#include <QSqlDatabase>

namespace amb::base {

// The stock the base module keeps (data.Giacenze): quantity per item, row
// type, depot and fiscal year. Articles and bills of materials share the
// article's stock; only articles, bills of materials and materials are kept.
class StockBook
{
public:
    explicit StockBook(QSqlDatabase database);

    // Changes each line's item by its quantity: "+" loads, "-" unloads. Runs
    // in the caller's transaction when there is one. Throws DbError.
    void update(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear);
    // The article's stock in the year over all depots.
    double available(qint64 itemId, const QString &fiscalYear) const;

    // The rows of a stored movement, as the stock sees them.
    QList<StockLine> movementLines(const QString &dataReg, const QString &causal, qint64 numInt) const;

    // Writes the movement of a source document's rows (those the causal's
    // type moves) and books it by the causal's sign, all in one transaction.
    // Returns the movement's number, 0 when no row moves. `euroRate` and
    // `lireDecimals` convert its euro figures into lire.
    qint32 writeMovement(const StockMovementRequest &request, const QString &fiscalYear, double euroRate,
                         int lireDecimals);

    // Row types a causal of type `causalType` moves ("T": articles, materials
    // and bills of materials).
    static QStringList movedRowTypes(const QString &causalType);
    // The row type a line is kept under, "" for lines without stock.
    static QString stockRowType(const QString &rowType);

private:
    QSqlDatabase m_database;
};

} // namespace amb::base
