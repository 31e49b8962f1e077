/*
 * Builds a document header from a counterparty's registry record. It copies the name, the payment
 * type and method and optionally the agent, then the five address columns of one address set. When
 * the record gives no town but has a postal code, it looks the town up in the data.CAP table.
 * header calls addressColumns to choose the set and placeOf for the lookup.
 */
#include "CounterpartyFields.h"

#include "Database.h"

namespace amb {

QStringList CounterpartyFields::addressColumns(const QSqlRecord &party)
{
    // The second set is chosen only when Indirizzo2 holds text, so a party with Indirizzo2 "Via
    // Roma 1" gives Indirizzo2, Localita2, idStato2, idPv2 and idCAP2.
    const QString set = party.value(QStringLiteral("Indirizzo2")).toString().isEmpty() ? QStringLiteral("1")
                                                                                       : QStringLiteral("2");
    return {QStringLiteral("Indirizzo") + set, QStringLiteral("Localita") + set, QStringLiteral("idStato") + set,
            QStringLiteral("idPv") + set, QStringLiteral("idCAP") + set};
}

QVariantMap CounterpartyFields::header(const QSqlDatabase &database, const QSqlRecord &party, const QString &nameColumn,
                                       bool withAgent)
{
    QVariantMap header{{nameColumn, party.value(QStringLiteral("Denominazione"))},
                       {QStringLiteral("idPagamento"), party.value(QStringLiteral("idPagamento"))},
                       {QStringLiteral("idModPag"), party.value(QStringLiteral("idModPag"))}};
    if (withAgent)
        header.insert(QStringLiteral("idAgente"), party.value(QStringLiteral("idAgente")));
    const QStringList from = addressColumns(party);
    const QStringList to = {QStringLiteral("Indirizzo"), QStringLiteral("Localita"), QStringLiteral("Stato"),
                            QStringLiteral("PV"), QStringLiteral("CAP")};
    // from and to pair by index, so both lists must keep the same five-column order: idStato goes
    // to Stato and idPv to PV.
    for (qsizetype i = 0; i < to.size(); ++i)
        header.insert(to[i], party.value(from[i]));
    const QString postalCode = header.value(QStringLiteral("CAP")).toString();
    // The lookup runs only when the town is empty and a postal code is present; when nothing
    // matches, the town stays empty.
    if (header.value(QStringLiteral("Localita")).toString().isEmpty() && !postalCode.isEmpty()) {
        if (const auto town = placeOf(database, header.value(QStringLiteral("Stato")).toString(),
                                      header.value(QStringLiteral("PV")).toString(), postalCode))
            header.insert(QStringLiteral("Localita"), *town);
    }
    return header;
}

std::optional<QString> CounterpartyFields::placeOf(const QSqlDatabase &database, const QString &state,
                                                   const QString &province, const QString &postalCode)
{
    const QVariant value = Sql::value(database,
                                      QStringLiteral("SELECT Descrizione FROM data.CAP WHERE idStato = ? AND "
                                                     "idProvincia = ? AND CAP = ? LIMIT 1"),
                                      {state, province, postalCode});
    // When the query returns no row, the value is invalid, which reads as no such postal code.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace amb
