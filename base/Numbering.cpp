#include "Numbering.h"

#include "Database.h"
#include "DocumentKinds.h"

#include <limits>

namespace amb::base {

Numbering::Numbering(QSqlDatabase database)
    : m_database(std::move(database))
{
}

QString Numbering::registerDescription(int typeNumber)
{
    if (const DocumentKind *kind = DocumentKinds::byRegister(typeNumber))
        return DocumentKind::text(kind->registerName);
    // The registers of the warehouse's and the payments' documents.
    static const std::pair<int, const char *> kOtherRegisters[] = {
        {0, "D.D.T."},     {1, "Movimenti di Magazzino"}, {2, "Bolle di Reso"},
        {3, "Preventivi"}, {10, "Ordini Fornitore"},       {11, "Ordini Cliente"},
    };
    for (const auto &[number, name] : kOtherRegisters) {
        if (number == typeNumber)
            return QString::fromUtf8(name);
    }
    return QStringLiteral("Numeratore");
}

qint64 Numbering::lastNumber(const NumberRequest &request, bool *hasRow) const
{
    const QVariant last = Sql::value(m_database,
                                     QStringLiteral("SELECT Progressivo FROM data.Numeratori "
                                                    "WHERE idTipo = ? AND idCodice = ? AND idEsercizio = ?"),
                                     {request.registerType, request.code, request.fiscalYear});
    *hasRow = last.isValid();
    return last.isValid() ? last.toLongLong() : 0;
}

qint64 Numbering::highestStored(const NumberRequest &request) const
{
    if (request.documentsTable.isEmpty())
        return 0;
    const QString table = Sql::identifier(request.documentsTable);
    QString sql = QStringLiteral("SELECT max(NumInt) FROM data.%1 WHERE idEsercizio = ?").arg(table);
    QVariantList values{request.fiscalYear};
    if (!request.causalTable.isEmpty()) {
        // A causal's register counts only the causal's own movements.
        sql += QStringLiteral(" AND idCausaleDoc = ?");
        values << request.code;
    }
    return Sql::value(m_database, sql, values).toLongLong();
}

qint32 Numbering::next(const NumberRequest &request)
{
    if (request.code.trimmed().isEmpty() || request.fiscalYear.trimmed().isEmpty())
        throw DbError(QStringLiteral("Numerazione impossibile: registro o esercizio mancante"));

    auto compute = [&](bool *hasRow) {
        const qint64 next = qMax(lastNumber(request, hasRow), highestStored(request)) + 1;
        if (next > std::numeric_limits<qint32>::max())
            throw DbError(QStringLiteral("Numerazione esaurita per %1 (%2)").arg(request.code, request.fiscalYear));
        return qint32(next);
    };

    bool hasRow = false;
    if (!request.commit)
        return compute(&hasRow);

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
