#pragma once

#include "ArchiveReader.h"
#include "IBase.h"
#include "KindProfile.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <optional>

namespace amb::invoicing {

// The key of a stored warehouse movement (MovMagaTes), as a document header
// names it in MMDataReg, MMidCausaleDoc and MMNumInt.
struct MovementKey
{
    QDate dataReg;
    QString causal;
    qint32 numInt = 0;
};

// The automatic warehouse movement of a document: which rows of the working
// copy the causal moves, the movement written into the archive with its
// stock booking, and its deletion with the stock given back. It works on the
// base object's connection and runs inside the caller's transaction.
class WarehouseMovement
{
public:
    WarehouseMovement(IBase &base, const KindProfile &profile);

    // The row types a causal of `causalType` moves: "T" articles, materials
    // and bills of materials, otherwise the one type it names.
    static QStringList movedRowTypes(const QString &causalType);

    // Whether the working copy has a row the causal moves. Throws DbError.
    bool hasRowsToMove(const QString &causalCode) const;

    // What the movement records of the document it comes from.
    struct Source
    {
        QDate movementDate;
        QString causalCode;
        QString documentDate;   // the registration date as the header shows it
        QString documentNumber; // the printed number
        // The working copy's rows are numbered 1..n in the table's order.
        bool rowsNumbered = false;
    };
    // Writes the movement of the rows the causal moves, numbered from the
    // causal's movement numbering, and books the stock when the causal's
    // sign is the one the kind books at creation. Returns the movement's
    // number; 0, with no number taken, when no row moves. Throws DbError.
    qint32 create(const Source &source);

    // The movement a document header names; none when it names none.
    static std::optional<MovementKey> linkOf(const QSqlRecord &header);

    // Gives back to stock what the movement took (only when its causal
    // booked stock at creation) and deletes the movement. Throws DbError.
    void remove(const MovementKey &key);

private:
    QList<StockLine> movementLines(const MovementKey &key) const;
    // The row types the causal moves ("" when the causal is not there).
    QStringList typesMoved(const QString &causalCode) const;
    // Whether the working copy has a row of one of `types` (none: false).
    bool hasRowsOf(const QStringList &types) const;
    // Whether every row of the working copy is of one of `types`.
    bool allRowsOf(const QStringList &types) const;
    bool bookedAtCreation(const std::optional<WarehouseCausal> &causal) const;

    IBase &m_base;
    const KindProfile &m_profile;
};

} // namespace amb::invoicing
