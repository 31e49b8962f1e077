#pragma once

#include "AmbrivoCommon.h"

#include <QDate>
#include <QString>

namespace amb {

// The period of registration dates a document search asks for, as two
// masked date boxes ("dd/MM/yyyy") hold it: the default period, and the
// check that stops a wrong period before it reaches the database.
class AMB_COMMON_EXPORT SearchPeriod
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
};

} // namespace amb
