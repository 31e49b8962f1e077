#pragma once

#include "IBase.h"
#include "RecordForm.h"

#include <QSqlDatabase>
#include <QSqlRecord>

namespace amb::settings {

// The numbering registry of one fiscal year (data.Numeratori): the last
// number each register has used, which a user may correct but never set
// below the highest internal number already stored for that register.
class NumberingRegistry
{
public:
    static FormSpec spec(const QSqlDatabase &database, const QString &fiscalYear);
    static RecordFormLook look();

    // The documents tables a register may name in TabellaContr: a name read
    // from a row is used only when it is one of these.
    static QStringList documentTables();

    // Whether a register of this type shows its causal: true for "M", "F",
    // "P", false for "*", nothing for any other type (left as it is).
    static std::optional<bool> showsCausal(const QString &type);
    // The causal's description from CauMag, CauFat or CauPag; "" when none.
    static QString causalDescription(const QSqlDatabase &database, const QString &type, const QString &code);

    // The highest NumInt of the register's documents in its year (only
    // those of its causal for a register with one); 0 when there is none.
    // Throws DbError for a documents table not among documentTables().
    static qint64 maxDocumentNumber(const QSqlDatabase &database, const QSqlRecord &row);

    // The checks of a save of the number typed for `row`: the refusal when
    // it may not be saved, none when it may. Throws DbError when the
    // documents cannot be read.
    static std::optional<Refusal> checkNumerator(const QSqlDatabase &database, const QSqlRecord &row,
                                                 const QString &typed);
};

} // namespace amb::settings
