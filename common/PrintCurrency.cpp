/*
 * Describes a currency for printing (its code, a factor applied to euro amounts, and decimals) and
 * turns euro amounts into its rounded plain text. The lookup text "<factor>;<digit>" carries the
 * factor and decimals.
 */
#include "PrintCurrency.h"

#include "Amounts.h"

namespace amb {

PrintCurrency PrintCurrency::euro()
{
    return {euroCode(), 1.0, 2};
}

PrintCurrency PrintCurrency::cancelledChoice()
{
    return {cancelledCode(), 1.0, 2};
}

// Any text that is not a factor, a semicolon and one digit, or whose factor Amounts::parse
// refuses, gives euro rather than an error.
PrintCurrency PrintCurrency::fromLookup(const QString &code, const QString &factorAndDecimals)
{
    const QString &text = factorAndDecimals;
    if (text.size() < 3 || text.at(text.size() - 2) != QLatin1Char(';'))
        return euro();
    const QChar digit = text.back();
    const std::optional<double> factor = Amounts::parse(text.left(text.size() - 2));
    if (!digit.isDigit() || !factor)
        return euro();
    return {code, *factor, digit.digitValue()};
}

QString PrintCurrency::lookupText() const
{
    // Decimals are held to 0..9 so that the text ends in the single digit fromLookup reads back.
    return Amounts::plainText(factor) + QLatin1Char(';') + QString::number(qBound(0, decimals, 9));
}

bool PrintCurrency::isEuro() const
{
    return name.compare(euroCode(), Qt::CaseInsensitive) == 0;
}

double PrintCurrency::converted(double euro) const
{
    return Amounts::round(euro * factor, decimals);
}

QString PrintCurrency::amountText(const QVariant &euro) const
{
    if (!euro.isValid() || euro.isNull())
        return QStringLiteral("0");
    return Amounts::plainText(converted(euro.toDouble()));
}

} // namespace amb
