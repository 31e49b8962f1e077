/*
 * Gives today's date and the current time, or a fixed moment that setFixed installs and reset
 * clears.
 */
#include "Clock.h"

namespace amb {

namespace {
QDateTime &fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    const QDateTime &fixed = fixedMoment();
    // An invalid moment, which reset stores, means real time.
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &moment)
{
    fixedMoment() = moment;
}

void Clock::reset()
{
    fixedMoment() = QDateTime();
}

} // namespace amb
