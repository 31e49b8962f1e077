#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <optional>

namespace amb {

// Money arithmetic shared by every window that shows or stores an amount.
// Amounts are doubles (as stored); rounding works on the amount's printed
// 15-significant-digit decimal form, so it rounds the figure a person sees.
class AMB_CORE_EXPORT Amounts
{
public:
    // Rounds half away from zero to `decimals` places: 2.675 -> 2.68, -2.5 -> -3.
    static double round(double value, int decimals);

    // The euro changeover rule: lire = euro x rate, rounded to the lire decimals.
    static double euroToLire(double euro, double rate, int lireDecimals = 0);
    // euro = lire / rate, rounded to the euro decimals; never an inverse rate.
    static double lireToEuro(double lire, double rate, int euroDecimals = 2);

    // "Plain number text": the locale's decimal separator, no thousands
    // separator, no trailing zeros ("1234,5", "-3", "0").
    static QString plainText(double value);

    // The amount as shown with a fixed number of decimals and no thousands
    // separator ("12,30" for 12.3 with 2 decimals).
    static QString fixedText(double value, int decimals);

    // The amount as the workstation writes numbers: a fixed number of
    // decimals and digit grouping ("1.234,50" for 1234.5 with 2 decimals).
    static QString groupedText(double value, int decimals);

    // Parses an amount typed in the current locale ("1.234,56", "12,5", "-3").
    // Empty or malformed text gives no value.
    static std::optional<double> parse(const QString &text);
};

} // namespace amb
