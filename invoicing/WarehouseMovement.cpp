/*
 * Writes and deletes the automatic warehouse movement of a document on the base object's
 * connection. create finds the row types the causal moves and checks that the working copy's rows
 * table holds one. It then takes the next movement number, writes the movement rows through
 * StockMovement and books stock when the causal's sign is the kind's creation sign, all inside one
 * transaction. remove gives the stock back when the causal booked it, or when the causal is gone,
 * and then deletes the movement's header and rows by their key.
 */
#include "WarehouseMovement.h"

#include "StockMovement.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "SqlLists.h"

namespace amb::invoicing {

namespace {

// The key condition of a stored movement, with its values.
const QString kMovementKey = QStringLiteral("DataReg = ? AND idCausaleDoc = ? AND NumInt = ?");

// Values in the order of kMovementKey's placeholders: the date as ISO text, the causal, the
// number.
QVariantList keyValues(const MovementKey &key)
{
    return {Dates::toIso(key.dataReg), key.causal, key.numInt};
}

// Binds one text value per type, matching the placeholder count built from types.size().
QVariantList valuesOf(const QStringList &types)
{
    QVariantList values;
    for (const QString &type : types)
        values << type;
    return values;
}

} // namespace

WarehouseMovement::WarehouseMovement(IBase &base, const KindProfile &profile)
    : m_base(base)
    , m_profile(profile)
{
}

// Trimmed and upper-cased first: " t " gives A, M and D, "a" gives just "A", and a blank type
// gives an empty list, which hasRowsOf treats as nothing to move.
QStringList WarehouseMovement::movedRowTypes(const QString &causalType)
{
    const QString type = causalType.trimmed().toUpper();
    if (type == QLatin1String("T"))
        return {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("D")};
    if (type.isEmpty())
        return {};
    return {type};
}

// A causal missing from the archive gives an empty list, so create then returns 0.
QStringList WarehouseMovement::typesMoved(const QString &causalCode) const
{
    const std::optional<WarehouseCausal> found = ArchiveReader(m_base.database()).warehouseCausal(causalCode.trimmed());
    return found ? movedRowTypes(found->type) : QStringList();
}

bool WarehouseMovement::hasRowsToMove(const QString &causalCode) const
{
    return hasRowsOf(typesMoved(causalCode));
}

bool WarehouseMovement::hasRowsOf(const QStringList &types) const
{
    // The empty case returns early, so no IN list is ever built with no placeholders.
    if (types.isEmpty())
        return false;
    // TipoRiga compares without regard to letter case (its collation).
    return Sql::exists(m_base.database(), QStringLiteral("SELECT 1 FROM %1 WHERE TipoRiga IN (%2) LIMIT 1")
                                              .arg(Sql::table(db::Local, m_profile.rowsTable),
                                                   SqlLists::placeholders(types.size())),
                       valuesOf(types));
}

// True when no row has a NULL type or a type outside the list. NULL is tested on its own because
// NOT IN yields NULL for it, which would let such a row pass unseen. create calls this only after
// hasRowsOf succeeded, so the list is never empty here.
bool WarehouseMovement::allRowsOf(const QStringList &types) const
{
    return !Sql::exists(m_base.database(),
                        QStringLiteral("SELECT 1 FROM %1 WHERE TipoRiga IS NULL OR TipoRiga NOT IN (%2) LIMIT 1")
                            .arg(Sql::table(db::Local, m_profile.rowsTable), SqlLists::placeholders(types.size())),
                        valuesOf(types));
}

bool WarehouseMovement::bookedAtCreation(const std::optional<WarehouseCausal> &causal) const
{
    // A missing causal gives an empty sign, so it never counts as booked. A sign such as "+-"
    // fails the one-character test.
    const QString sign = causal ? causal->sign.trimmed() : QString();
    return sign.size() == 1 && sign.at(0) == m_profile.stockSignAtCreation;
}

qint32 WarehouseMovement::create(const Source &source)
{
    // Both early returns come before any number is taken, so these cases leave no gap in the
    // movement numbering. The date check also comes before the number.
    if (!m_base.values().warehousePresent)
        return 0;
    const QStringList types = typesMoved(source.causalCode);
    if (!hasRowsOf(types))
        return 0;
    if (!source.movementDate.isValid())
        throw DbError(QStringLiteral("Errore : Data Movimento di Magazzino Errata"));

    const QSqlDatabase database = m_base.database();
    const QString fiscalYear = m_base.values().fiscalYearCode;
    // The number taken, the rows written and the stock booked all commit together at the end.
    Transaction transaction(database);
    NumberRequest request;
    request.registerType = QStringLiteral("M");
    request.code = source.causalCode;
    request.fiscalYear = fiscalYear;
    request.typeNumber = 1;
    request.causalTable = QStringLiteral("CauMag");
    request.documentsTable = QStringLiteral("MovMagaTes");
    request.commit = true;
    const qint32 number = m_base.nextNumber(request);
    const MovementKey key{source.movementDate, source.causalCode, number};

    // One movement row for each row moved, taken from the row itself.
    const QString note =
        m_profile.movementNotePrefix + source.documentDate + QStringLiteral(" N. ") + source.documentNumber;
    // Where every row moves and the rows are numbered in order, each
    // movement row takes its document row's number.
    const auto &values = m_base.values();
    StockMovement::writeFrom(database,
                             {key.dataReg, key.causal, number, fiscalYear, note, values.euroRate, values.baseDecimals},
                             Sql::table(db::Local, m_profile.rowsTable), types, source.rowsNumbered && allRowsOf(types));

    // Stock moves only under a causal of the kind's own direction.
    if (bookedAtCreation(ArchiveReader(database).warehouseCausal(source.causalCode)))
        m_base.updateStock(movementLines(key), m_profile.stockSignAtCreation, fiscalYear);
    transaction.commit();
    return number;
}

std::optional<MovementKey> WarehouseMovement::linkOf(const QSqlRecord &header)
{
    // A blank causal means the header names no movement. The date and the number are taken as
    // stored.
    const QString causal = header.value(QStringLiteral("MMidCausaleDoc")).toString().trimmed();
    if (causal.isEmpty())
        return std::nullopt;
    return MovementKey{Dates::fromDb(header.value(QStringLiteral("MMDataReg"))), causal,
                       header.value(QStringLiteral("MMNumInt")).toInt()};
}

QList<StockLine> WarehouseMovement::movementLines(const MovementKey &key) const
{
    return StockMovement::lines(m_base.database(), key.dataReg, key.causal, key.numInt);
}

void WarehouseMovement::remove(const MovementKey &key)
{
    const QSqlDatabase database = m_base.database();
    Transaction transaction(database);
    // A movement whose causal booked nothing at creation gives nothing back. A
    // causal no longer in the table cannot tell: its movement gives back, so
    // that stock it took is never lost.
    const auto causal = ArchiveReader(database).warehouseCausal(key.causal);
    // Stock goes back with the deletion sign and the current fiscal year. An empty movement books
    // nothing.
    if (!causal || bookedAtCreation(causal)) {
        const QList<StockLine> lines = movementLines(key);
        if (!lines.isEmpty())
            m_base.updateStock(lines, m_profile.stockSignAtDeletion, m_base.values().fiscalYearCode);
    }
    // The header table and the rows table are cleared with the same key condition and values.
    for (const char *table : {"MovMagaTes", "MovMagaRig"}) {
        Sql::exec(
            database,
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(Sql::table(db::Data, QLatin1String(table)), kMovementKey),
            keyValues(key));
    }
    transaction.commit();
}

} // namespace amb::invoicing
