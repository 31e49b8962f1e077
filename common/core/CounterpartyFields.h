#pragma once

#include "AmbrivoCore.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace amb {

// What a counterparty's registry record (Clienti, Fornitori) gives the
// header of a document when its code is entered in the document's editor,
// wherever a document is made (the editor, the wizard).
class AMB_CORE_EXPORT CounterpartyFields
{
public:
    // The registry columns of the address the document takes, in the
    // header's order (Indirizzo, Localita, Stato, PV, CAP): the second set
    // when its Indirizzo2 holds text, else the first; never mixed.
    static QStringList addressColumns(const QSqlRecord &party);

    // The header's columns as the editor fills them: the name into
    // `nameColumn` (DSCli, DSFor), the payment type and method, with
    // `withAgent` the agent, and the address; a column the record holds
    // Null stays empty (Null). An address without a town takes the town of
    // its postal code. Throws DbError.
    static QVariantMap header(const QSqlDatabase &database, const QSqlRecord &party, const QString &nameColumn,
                              bool withAgent);

    // The town of a postal code of a state and province (table CAP); none
    // when the table has no such code. Throws DbError.
    static std::optional<QString> placeOf(const QSqlDatabase &database, const QString &state, const QString &province,
                                          const QString &postalCode);
};

} // namespace amb
