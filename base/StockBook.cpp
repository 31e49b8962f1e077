/*
 * Keeps the stock table data.Giacenze in step with stock movements and reads it back. update
 * merges lines into one booking per item, stock row type and depot, then adds or subtracts each
 * booking inside a transaction. writeMovement reads a source document's rows of the types its
 * causal moves and writes them as a movement under a new number. It then passes the lines
 * StockMovement::write returns to update with the causal's sign.
 */
#include "StockBook.h"

#include <QHash>

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "Numbering.h"
#include "StockMovement.h"

namespace amb::base {

namespace {
// Tries the display form first and ISO second; a text in neither form gives an invalid QDate,
// which writeMovement refuses.
QDate parseDate(const QString &text)
{
    const QDate display = Dates::fromDisplay(text);
    return display.isValid() ? display : Dates::fromIso(text);
}
} // namespace

StockBook::StockBook(QSqlDatabase database)
    : m_database(std::move(database))
{
}

// Articles ("A") and bills of materials ("D") both count as "A", so " d " yields "A"; materials
// stay "M"; any other type yields "", which update skips.
QString StockBook::stockRowType(const QString &rowType)
{
    const QString type = rowType.trimmed().toUpper();
    if (type == QLatin1String("A") || type == QLatin1String("D"))
        return QStringLiteral("A");
    if (type == QLatin1String("M"))
        return QStringLiteral("M");
    return {};
}

// Only "T" expands to several types; any other causal type, trimmed and upper-cased, moves just
// its own rows, so "m" gives {"M"}.
QStringList StockBook::movedRowTypes(const QString &causalType)
{
    const QString type = causalType.trimmed().toUpper();
    if (type == QLatin1String("T"))
        return {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("D")};
    return {type};
}

void StockBook::update(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear)
{
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        throw DbError(QStringLiteral("Segno di movimento non valido: %1").arg(sign));
    const double direction = sign == QLatin1Char('+') ? 1.0 : -1.0;
    // One booking for each item, stock type and depot, in the order the
    // lines first name them.
    struct Booking
    {
        qint64 itemId;
        QString type;
        QString depot;
        double quantity;
    };
    // bookings keeps the order in which keys first appear; index maps each key to its position in
    // bookings, so a repeated key adds to that booking.
    QList<Booking> bookings;
    QHash<QString, qsizetype> index;
    for (const StockLine &line : lines) {
        const QString type = stockRowType(line.rowType);
        // Lines with no stock type or with item id 0 are not booked.
        if (type.isEmpty() || line.itemId == 0)
            continue;
        const QString depot = line.depot.trimmed();
        // Example: item 7, depot "01", an "A" line of 3 and a "D" line of 2 give the same key and
        // one booking of 5.
        const QString key = QString::number(line.itemId) + QLatin1Char('\x1f') + type + QLatin1Char('\x1f') + depot;
        if (auto it = index.constFind(key); it != index.constEnd()) {
            bookings[*it].quantity += line.quantity;
            continue;
        }
        index.insert(key, bookings.size());
        bookings.append({line.itemId, type, depot, line.quantity});
    }
    Transaction transaction(m_database);
    PreparedStatement update(m_database, QStringLiteral("UPDATE data.Giacenze SET Quantita = Quantita + ? "
                                                        "WHERE idArticolo = ? AND TipoRiga = ? AND Deposito = ? "
                                                        "AND idEsercizio = ?"));
    PreparedStatement insert(m_database, QStringLiteral("INSERT INTO data.Giacenze (idArticolo, TipoRiga, Deposito, "
                                                        "idEsercizio, Quantita) VALUES (?, ?, ?, ?, ?)"));
    for (const Booking &booking : std::as_const(bookings)) {
        const QVariantList key{booking.itemId, booking.type, booking.depot, fiscalYear};
        // The update runs first; when it reports no row, a row is inserted with the signed
        // quantity, so unloading 5 from an item with no row creates one at -5.
        if (update.run(QVariantList{direction * booking.quantity} + key) == 0)
            insert.run(key + QVariantList{direction * booking.quantity});
    }
    transaction.commit();
}

double StockBook::available(qint64 itemId, const QString &fiscalYear) const
{
    // Only rows kept under "A" are summed, so bills of materials count and materials don't;
    // coalesce gives 0 when the item has no row that year.
    return Sql::value(m_database,
                      QStringLiteral("SELECT coalesce(sum(Quantita), 0) FROM data.Giacenze "
                                     "WHERE idArticolo = ? AND TipoRiga = 'A' AND idEsercizio = ?"),
                      {itemId, fiscalYear})
        .toDouble();
}

QList<StockLine> StockBook::movementLines(const QString &dataReg, const QString &causal, qint64 numInt) const
{
    QList<StockLine> lines;
    // dataReg may be in display or ISO form and is queried as ISO. Each row fills a StockLine in
    // the order item, row type, depot, quantity.
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT idArticolo, TipoRiga, Deposito, Quantita FROM data.MovMagaRig "
                                                  "WHERE DataReg = ? AND idCausaleDoc = ? AND NumInt = ? ORDER BY Riga"),
                                   {Dates::toIso(parseDate(dataReg)), causal, numInt});
    for (const QSqlRecord &row : rows) {
        lines.append({row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                      row.value(3).toDouble()});
    }
    return lines;
}

qint32 StockBook::writeMovement(const StockMovementRequest &request, const QString &fiscalYear, double euroRate,
                                int lireDecimals)
{
    const QDate movementDate = parseDate(request.movementDate);
    const QDate sourceDate = parseDate(request.sourceDataReg);
    if (!movementDate.isValid() || !sourceDate.isValid())
        throw DbError(QStringLiteral("Data non valida per il movimento di magazzino"));
    const QString rowsTable = Sql::identifier(request.sourceRowsTable);
    const QStringList types = movedRowTypes(request.causalType);
    const QString causalSign = Sql::value(m_database, QStringLiteral("SELECT Segno FROM data.CauMag WHERE Codice = ?"),
                                          {request.causalCode})
                                   .toString()
                                   .trimmed();

    const bool hasValues = Sql::hasColumn(m_database, db::Data, request.sourceRowsTable, QStringLiteral("ValoreEuro"));
    // A rows table without taxable amounts (a return note's) moves its rows
    // at their own totals.
    const QString valueColumns = hasValues ? QStringLiteral("ValoreEuro") : QStringLiteral("TotRigaEuro AS ValoreEuro");
    // One placeholder per moved type: causal type "T" gives "?, ?, ?", bound after the date and
    // NumInt in values.
    QString placeholders;
    for (int i = 0; i < types.size(); ++i)
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    QVariantList values{Dates::toIso(sourceDate), request.sourceNumInt};
    for (const QString &type : types)
        values << type;
    // TipoRiga is upper-cased in SQL to match the upper-case types from movedRowTypes.
    const auto rows = Sql::records(
        m_database,
        QStringLiteral("SELECT Deposito, TipoRiga, idArticolo, UM, Quantita, PUnitEuro, %1 FROM data.%2 "
                       "WHERE DataReg = ? AND NumInt = ? AND upper(TipoRiga) IN (%3) ORDER BY Riga")
            .arg(valueColumns, rowsTable, placeholders),
        values);
    // Returning here, before the transaction and Numbering, means no row to move writes nothing
    // and takes no number.
    if (rows.isEmpty())
        return 0;

    Transaction transaction(m_database);
    const qint32 number = Numbering(m_database).next({QStringLiteral("M"), request.causalCode, fiscalYear, 1,
                                                      QStringLiteral("CauMag"), QStringLiteral("MovMagaTes"), true});
    const QString note = QStringLiteral("Movimento creato in Automatico da %1 Del %2 N. %3")
                             .arg(request.sourceKindName, Dates::toDisplay(sourceDate), request.sourceNumero);
    const QList<StockLine> lines =
        StockMovement::write(m_database, {movementDate, request.causalCode, number, fiscalYear, note, euroRate, lireDecimals},
                             rows);
    // A causal whose sign is neither "+" nor "-" still gets its movement written, but the stock is
    // left unchanged.
    if (causalSign == QLatin1String("+") || causalSign == QLatin1String("-"))
        update(lines, causalSign.at(0), fiscalYear);
    transaction.commit();
    return number;
}

} // namespace amb::base
