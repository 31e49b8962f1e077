#pragma once

#include "AmbrivoCore.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace amb {

// Dates as the databases store them (ISO "yyyy-MM-dd") and as users see and
// type them ("dd/MM/yyyy", a masked box that shows "  /  /    " when empty).
class AMB_CORE_EXPORT Dates
{
public:
    static constexpr const char *kEmptyMask = "  /  /    ";

    static QString toIso(const QDate &date);          // "" for a null date
    static QDate fromIso(const QString &text);         // null for "" or bad text
    static QVariant toDb(const QDate &date);           // SQL Null for a null date
    static QDate fromDb(const QVariant &value);

    static QString toDisplay(const QDate &date);      // "dd/MM/yyyy", "" for null
    // Strict "dd/MM/yyyy" (one-digit day or month accepted); an impossible
    // date such as 31/02/2026 gives a null date.
    static QDate fromDisplay(const QString &text);

    // The masked date box: a null date shows as the empty mask.
    static QString toMasked(const QDate &date);
    static bool isEmptyMask(const QString &text);
    // Reads a masked box: ok is false for an impossible or partial date; an
    // empty mask is ok and gives a null date.
    static QDate fromMasked(const QString &text, bool *ok);

    // The day number of a date as the old archives count it: days since
    // 30/12/1899 (so 01/01/1900 is 2).
    static qint64 dayNumber(const QDate &date);
    static QDate fromDayNumber(qint64 day);
};

} // namespace amb
