#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace amb {

// The currency a print shows its amounts in, as the user chose it from the
// print-currency list: the euro, the company's base currency or a row of
// the currency table (Valute). Amounts are kept in euro; the print shows
// each one converted.
struct AMB_CORE_EXPORT PrintCurrency
{
    // The euro's code, in the print-currency list and in Valute.
    static QString euroCode() { return QStringLiteral("EURO"); }
    // The first look-up result when the user gave up the choice.
    static QString cancelledCode() { return QStringLiteral("Annulla"); }

    QString name = euroCode(); // the currency's code: "EURO", "LIT", ...
    double factor = 1.0;     // units of the currency for one euro
    int decimals = 2;

    static PrintCurrency euro();

    // The currency as the base object hands it on after the choice: its code
    // in the first look-up result and "factor;decimals" in the second ("1;2"
    // for the euro, "1936,27;0" for lire), the factor in the workstation's
    // number format, the decimals as one digit. None when the choice was
    // given up ("Annulla") or none was made (no code). Throws Error, saying
    // so in Italian, when the second result is not of that form: a print
    // never falls back on another currency.
    static std::optional<PrintCurrency> fromLookup(const QString &code, const QString &factorAndDecimals);
    // The same for a print under way, whose currency was chosen: throws
    // Error, saying so, when there is none.
    static PrintCurrency chosenFromLookup(const QString &code, const QString &factorAndDecimals);
    // "factor;decimals", as fromLookup reads it.
    QString lookupText() const;
    // Throws Error, saying why in Italian, when the look-up results this
    // currency is handed on as would not read back as a currency (a rate too
    // large to be written as a number, a code that reads as no choice).
    void checkHandedOn() const;

    // The euro is known by its code, whatever other currency happens to
    // stand at 1 with two decimals.
    bool isEuro() const;

    // A euro amount in this currency: times the factor, rounded half away
    // from zero to the currency's decimals.
    double converted(double euro) const;
    // The same, as plain number text ("1234,5", "19363"); a missing amount
    // prints as "0".
    QString amountText(const QVariant &euro) const;
};

} // namespace amb
