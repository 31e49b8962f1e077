/*
 * Reads the base's "factor;decimals" text into a PrintScale and converts euro amounts with it.
 * Text that does not fit the form keeps the defaults.
 */
#include "PrintScale.h"

#include "Amounts.h"

namespace amb::stats {

PrintScale PrintScale::parse(const QString &lookupResult2)
{
    PrintScale scale;
    // The text needs at least one factor character, the ';' and the digit, so "1;2" is the
    // shortest accepted.
    if (lookupResult2.size() < 3 || lookupResult2.at(lookupResult2.size() - 2) != QLatin1Char(';'))
        return scale;
    const QChar digit = lookupResult2.back();
    // For "1936,27;0" the factor text is "1936,27" and the digit is '0'.
    const std::optional<double> factor = Amounts::parse(lookupResult2.left(lookupResult2.size() - 2));
    if (!digit.isDigit() || !factor)
        return scale;
    scale.factor = *factor;
    scale.decimals = digit.digitValue();
    return scale;
}

QString PrintScale::scaled(const QVariant &euro) const
{
    return scaled(euro.isNull() ? 0.0 : euro.toDouble());
}

QString PrintScale::scaled(double euro) const
{
    return Amounts::plainText(converted(euro));
}

double PrintScale::converted(double euro) const
{
    // With factor 1936,27 and 0 decimals, 10 euro gives 19362.7, which is rounded to 0 decimals.
    return Amounts::round(euro * factor, decimals);
}

} // namespace amb::stats
