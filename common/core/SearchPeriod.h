#pragma once

#include "AmbrivoCore.h"
#include "PagedRecordModel.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace amb {

// The period of registration dates a document search asks for, as two
// masked date boxes ("dd/MM/yyyy") hold it: the default period, and the
// check that stops a wrong period before it reaches the database.
class AMB_CORE_EXPORT SearchPeriod
{
public:
    enum class Field { None, From, To };

    struct Check
    {
        Field field = Field::None;
        QString message;
        bool ok() const { return field == Field::None; }
    };

    // The first day of the current month, and the last day of the year.
    static QString defaultFrom(const QDate &today);
    static QString defaultTo(const QDate &today);

    // Both ends must be real dates read day first (31/02 is an error), the
    // start not after the end; the first failure names its box.
    static Check check(const QString &from, const QString &to);

    // The one rule for a period of registration dates in SQL, both days
    // included: a stored date may carry a time of day, so the period runs
    // from its first day up to the day after its last, excluded.
    // `column` is a fixed column name, never text from the user.
    static QString sqlCondition(const QString &column);
    // The two values sqlCondition binds, in order.
    static QVariantList sqlBounds(const QDate &from, const QDate &to);
    // The same period as the range of a paged list's key, whose first
    // expression is the date.
    static PagedQuery::Range keyRange(const QDate &from, const QDate &to);
};

} // namespace amb
