#pragma once

#include "RecordEditor.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace amb::base {

// A VAT code's rate is part of every document stored with it: a code that
// a stored document uses (in its rows or its expenses) keeps its rate and
// stays in the table, and a new rate takes a new code. Unused codes may
// change, or go, freely.
class VatCodeRates
{
public:
    explicit VatCodeRates(QSqlDatabase database);

    // The refusal of the rate `percent` (a number, or its text as typed)
    // for a code that documents use, shown whole in a message box, on the
    // rate's box; none when the rate stays as stored or no document uses
    // the code. Throws DbError.
    std::optional<Refusal> checkRate(const QString &code, const QVariant &percent) const;
    // The refusal, shown whole in a message box, of the deletion of a code
    // that documents use; none when no document uses it. Throws DbError.
    std::optional<Refusal> checkDeletion(const QString &code) const;

    // The rate's column of the table of VAT codes.
    static QString rateColumn() { return QStringLiteral("Perc"); }

private:
    QSqlDatabase m_database;
};

} // namespace amb::base
