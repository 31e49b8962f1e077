/*
 * Hands out the next number of a register for a fiscal year from data.Numeratori, checked against
 * the register's own documents table. next takes the larger of the stored last number and the
 * table's highest number, adds one, and with commit writes it back, by update or by insert, inside
 * one Transaction.
 */
#include "Numbering.h"

#include "Database.h"
#include "DocumentRegisters.h"

#include <limits>

namespace amb::base {

Numbering::Numbering(QSqlDatabase database)
    : m_database(std::move(database))
{
}

QString Numbering::registerDescription(int typeNumber)
{
    const auto known = DocumentRegisters::ofType(typeNumber);
    // A type with no known register is called "Numeratore".
    return known ? known->description : QStringLiteral("Numeratore");
}

qint64 Numbering::lastNumber(const NumberRequest &request, bool *hasRow) const
{
    const QVariant last = Sql::value(m_database,
                                     QStringLiteral("SELECT Progressivo FROM data.Numeratori "
                                                    "WHERE idTipo = ? AND idCodice = ? AND idEsercizio = ?"),
                                     {request.registerType, request.code, request.fiscalYear});
    *hasRow = last.isValid();
    // A missing row counts as 0 and is reported through hasRow, which next uses to choose between
    // update and insert.
    return last.isValid() ? last.toLongLong() : 0;
}

Numbering::Query Numbering::highestStoredQuery(const NumberRequest &request)
{
    if (request.documentsTable.isEmpty())
        return {};
    // The tables' numbering index (the fiscal year, for a causal's register
    // the causal, then the number) answers this without reading the year.
    const QString table = Sql::identifier(request.documentsTable);
    Query query{QStringLiteral("SELECT max(NumInt) FROM data.%1 WHERE idEsercizio = ?").arg(table), {request.fiscalYear}};
    if (!request.causalTable.isEmpty()) {
        // A causal's register counts only the causal's own movements.
        query.sql += QStringLiteral(" AND idCausaleDoc = ?");
        query.values << request.code;
    }
    return query;
}

qint64 Numbering::highestStored(const NumberRequest &request) const
{
    const Query query = highestStoredQuery(request);
    if (query.sql.isEmpty())
        return 0;
    // max() over no rows is NULL, which reads as 0.
    return Sql::value(m_database, query.sql, query.values).toLongLong();
}

qint32 Numbering::next(const NumberRequest &request)
{
    if (request.code.trimmed().isEmpty() || request.fiscalYear.trimmed().isEmpty())
        throw DbError(QStringLiteral("Numerazione impossibile: registro o esercizio mancante"));

    auto compute = [&](bool *hasRow) {
        // Example: registry at 41 and a table holding 45 give 46, so a number already in the table
        // is not handed out again.
        const qint64 next = qMax(lastNumber(request, hasRow), highestStored(request)) + 1;
        // The sum is kept in 64 bits so that passing the qint32 range is caught and thrown instead
        // of wrapping.
        if (next > std::numeric_limits<qint32>::max())
            throw DbError(QStringLiteral("Numerazione esaurita per %1 (%2)").arg(request.code, request.fiscalYear));
        return qint32(next);
    };

    bool hasRow = false;
    // Without commit nothing is written, so the same number comes back until one is taken.
    if (!request.commit)
        return compute(&hasRow);

    // The read and the write share the transaction, which is committed only after the write.
    Transaction transaction(m_database);
    const qint32 number = compute(&hasRow);
    if (hasRow) {
        Sql::exec(m_database,
                  QStringLiteral("UPDATE data.Numeratori SET Progressivo = ? "
                                 "WHERE idTipo = ? AND idCodice = ? AND idEsercizio = ?"),
                  {number, request.registerType, request.code, request.fiscalYear});
    } else {
        Sql::exec(m_database,
                  QStringLiteral("INSERT INTO data.Numeratori (idTipo, idCodice, idEsercizio, \"Desc\", Progressivo, "
                                 "TabellaContr) VALUES (?, ?, ?, ?, ?, ?)"),
                  {request.registerType, request.code, request.fiscalYear, registerDescription(request.typeNumber),
                   number, request.documentsTable});
    }
    transaction.commit();
    return number;
}

} // namespace amb::base
