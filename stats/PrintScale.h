#pragma once

#include <QString>
#include <QVariant>

namespace amb::stats {

// The print currency as the base object hands it over after its choice:
// "factor;decimals" in its second look-up result ("1;2" for the euro,
// "1936,27;0" for lire), the factor in the workstation's number format and
// the decimals as one digit.
struct PrintScale
{
    double factor = 1.0;
    int decimals = 2;

    // Reads "factor;decimals": the factor is all but the last two
    // characters, the decimals the last one. Text that is not of that form
    // gives the euro (1 and 2).
    static PrintScale parse(const QString &lookupResult2);

    // A euro amount in the print currency: times the factor, rounded to the
    // decimals, as plain number text ("1234,5", "19363"). A missing amount
    // counts as 0.
    QString scaled(const QVariant &euro) const;
    QString scaled(double euro) const;
    // The same amount as a number.
    double converted(double euro) const;
    bool isEuro() const { return factor == 1.0 && decimals == 2; }
};

} // namespace amb::stats
