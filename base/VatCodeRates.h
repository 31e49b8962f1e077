#pragma once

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

    // Why the code may not take the rate `percent` (a number, or its text as
    // typed); none when the rate stays as stored or no document uses the
    // code. Throws DbError.
    std::optional<QString> refusal(const QString &code, const QVariant &percent) const;
    // Why the code may not be deleted; none when no document uses it.
    // Throws DbError.
    std::optional<QString> deletionRefusal(const QString &code) const;

private:
    QSqlDatabase m_database;
};

} // namespace amb::base
