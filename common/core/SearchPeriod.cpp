/*
 * Gives the default period as display strings, validates the two date boxes, and turns a period
 * into SQL bounds. The upper bound is the day after the last one, excluded, so a stored time of
 * day on the last date still falls inside.
 */
#include "SearchPeriod.h"

#include "Dates.h"

namespace amb {

QString SearchPeriod::defaultFrom(const QDate &today)
{
    // The month is zero-padded to two digits, so month 3 gives "03".
    return QStringLiteral("01/%1/%2").arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.year());
}

QString SearchPeriod::defaultTo(const QDate &today)
{
    return QStringLiteral("31/12/%1").arg(today.year());
}

QString SearchPeriod::sqlCondition(const QString &column)
{
    return QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
}

QVariantList SearchPeriod::sqlBounds(const QDate &from, const QDate &to)
{
    // to.addDays(1) is the excluded upper bound that sqlCondition's "<" expects.
    return {Dates::toIso(from), Dates::toIso(to.addDays(1))};
}

PagedQuery::Range SearchPeriod::keyRange(const QDate &from, const QDate &to)
{
    const QVariantList bounds = sqlBounds(from, to);
    return {bounds.at(0), bounds.at(1)};
}

SearchPeriod::Check SearchPeriod::check(const QString &from, const QString &to)
{
    const QString wrongDate = QStringLiteral("Errore : Data Richiesta Errata");
    // The start is checked first, so with both boxes wrong only From is reported; start after end
    // is also reported on From.
    const QDate start = Dates::fromDisplay(from.trimmed());
    if (!start.isValid())
        return {Field::From, wrongDate};
    const QDate end = Dates::fromDisplay(to.trimmed());
    if (!end.isValid())
        return {Field::To, wrongDate};
    if (start > end)
        return {Field::From, QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta")};
    return {};
}

} // namespace amb
