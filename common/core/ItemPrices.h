#pragma once

#include "AmbrivoCore.h"

#include <QChar>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

namespace amb {

// Where a document row's item comes from and what it gives a new row when
// it is entered, wherever a row is priced (the editors, the wizard).
class AMB_CORE_EXPORT ItemPrices
{
public:
    // The item columns a new row takes on the customers' side, in this
    // order: its unit, its euro price and its VAT code.
    static const QStringList &salesColumns();

    // The registry of a row type's items: Articoli for an article ('A') and
    // a bill of materials ('D'), Materiali ('M'), Servizi ('S'); "" for a
    // text row or an unknown type.
    static QString registry(QChar rowType);

    // The item a stored row names by its type and id. Throws DbError.
    static std::optional<QSqlRecord> item(const QSqlDatabase &database, QChar rowType, qint64 id);
};

} // namespace amb
