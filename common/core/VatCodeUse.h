#pragma once

#include "AmbrivoCore.h"

#include <QSqlDatabase>
#include <QString>

namespace amb {

// Where the archive's documents keep a VAT code: a row's code (`CdIva`) and
// the four expenses' codes (`IVASpesa1`..`IVASpesa4`) of every document
// table that has them, invoices and sibling documents alike. A code found
// there is part of stored documents: it keeps its rate and stays in its table.
class AMB_CORE_EXPORT VatCodeUse
{
public:
    // Whether a document of the archive uses the code. Throws DbError.
    static bool usedByDocuments(const QSqlDatabase &database, const QString &code);
    // An SQL condition that holds for a code no document uses, `column`
    // being an identifier fixed in the program ("Iva.Codice"). Throws DbError.
    static QString unusedCondition(const QSqlDatabase &database, const QString &column);
};

} // namespace amb
