/*
 * Converts QDate values between ISO text for the databases, the "dd/MM/yyyy" text users read and
 * type, the text of the masked date box, and day numbers counted from kDayZero. Null dates pass
 * through every conversion as empty text, SQL Null or the empty mask.
 */
#include "Dates.h"

#include <QRegularExpression>

namespace amb {

namespace {
const QDate kDayZero(1899, 12, 30);
}

QString Dates::toIso(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate Dates::fromIso(const QString &text)
{
    // Date-times stored as "yyyy-MM-dd HH:mm:ss" read as their date.
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QVariant Dates::toDb(const QDate &date)
{
    // A null date becomes a null QVariant of string type, so a bound parameter writes SQL Null
    // instead of an empty text.
    return date.isValid() ? QVariant(toIso(date)) : QVariant(QMetaType(QMetaType::QString));
}

QDate Dates::fromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return fromIso(value.toString());
}

QString Dates::toDisplay(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate Dates::fromDisplay(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // The captures are day, month and year in that order; an impossible combination gives an
    // invalid QDate, which callers test with isValid.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString Dates::toMasked(const QDate &date)
{
    return date.isValid() ? toDisplay(date) : QString::fromLatin1(kEmptyMask);
}

bool Dates::isEmptyMask(const QString &text)
{
    QString rest = text;
    rest.remove(QLatin1Char('/'));
    // Only slashes and blanks make a mask empty: "" and the full empty mask both count, while "1 /
    // /    " does not.
    return rest.trimmed().isEmpty();
}

QDate Dates::fromMasked(const QString &text, bool *ok)
{
    if (isEmptyMask(text)) {
        if (ok)
            *ok = true;
        return {};
    }
    const QDate date = fromDisplay(text);
    if (ok)
        *ok = date.isValid();
    return date;
}

qint64 Dates::dayNumber(const QDate &date)
{
    // Negative for dates before kDayZero.
    return kDayZero.daysTo(date);
}

QDate Dates::fromDayNumber(qint64 day)
{
    return kDayZero.addDays(day);
}

} // namespace amb
