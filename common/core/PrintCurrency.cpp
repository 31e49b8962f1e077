/*
 * Reads and writes the currency a print converts its euro amounts into, using the two look-up
 * results the choice hands on. fromLookup parses "factor;decimals" and throws on anything
 * malformed, chosenFromLookup also treats no choice as an error, and checkHandedOn confirms that
 * lookupText reads back through fromLookup. converted and amountText apply the factor and round to
 * the currency's decimals.
 */
#include "PrintCurrency.h"

#include "Amounts.h"
#include "Error.h"

namespace amb {

PrintCurrency PrintCurrency::euro()
{
    // The fields are, in order, code, factor and decimals.
    return {euroCode(), 1.0, 2};
}

namespace {

Error unreadable(const QString &code, const QString &factorAndDecimals,
                 std::source_location where = std::source_location::current())
{
    return Error(QStringLiteral("Impossibile leggere la valuta di stampa \"%1\": il cambio e i decimali \"%2\" non "
                                "sono validi.")
                     .arg(code, factorAndDecimals),
                 where);
}

} // namespace

std::optional<PrintCurrency> PrintCurrency::fromLookup(const QString &code, const QString &factorAndDecimals)
{
    if (code == cancelledCode() || code.isEmpty())
        return std::nullopt;
    const QString &text = factorAndDecimals;
    // The decimals are always one digit after a ';' in the second-to-last position: in "1936,27;0"
    // the ';' is at size - 2, the factor text is "1936,27" and the decimals are 0.
    if (text.size() < 3 || text.at(text.size() - 2) != QLatin1Char(';'))
        throw unreadable(code, text);
    const QChar digit = text.back();
    const std::optional<double> factor = Amounts::parse(text.left(text.size() - 2));
    // A rate of nothing or below would print every amount as 0 or negative.
    if (!digit.isDigit() || !factor || !(*factor > 0))
        throw unreadable(code, text);
    return PrintCurrency{code, *factor, digit.digitValue()};
}

PrintCurrency PrintCurrency::chosenFromLookup(const QString &code, const QString &factorAndDecimals)
{
    if (const std::optional<PrintCurrency> chosen = fromLookup(code, factorAndDecimals))
        return *chosen;
    throw Error(QStringLiteral("Nessuna valuta di stampa scelta: la stampa non può continuare."));
}

void PrintCurrency::checkHandedOn() const
{
    // Writes the currency out the way it will be handed on and reads it back, so any currency that
    // fromLookup would refuse is caught before it is used.
    if (!fromLookup(name, lookupText())) {
        throw Error(QStringLiteral("La valuta \"%1\" non può essere la valuta di stampa: il suo codice vale come "
                                   "nessuna scelta.")
                        .arg(name));
    }
}

QString PrintCurrency::lookupText() const
{
    // The decimals are clamped to 0..9 so that they always fit the single digit fromLookup
    // expects.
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
