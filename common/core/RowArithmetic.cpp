/*
 * Prices one document row from numbers or from typed texts, and works back from an amount to a
 * unit price. Every rounding goes through Amounts::round. The text variant first rewrites
 * non-numeric inputs to "0" and then calls the numeric one.
 */
#include "RowArithmetic.h"

#include "Amounts.h"

namespace amb {

namespace {
double round2(double value)
{
    return Amounts::round(value, 2);
}
} // namespace

RowAmounts computeRowAmounts(const RowInput &input)
{
    RowAmounts amounts;
    amounts.gross = round2(input.quantity * input.unitPriceEuro);
    // A discount applies only for a positive percent, so zero or a negative percent leaves the
    // amount as it is.
    amounts.rowDiscount = input.rowDiscountPercent > 0 ? round2(input.rowDiscountPercent * amounts.gross / 100.0) : 0.0;
    amounts.net = amounts.gross - amounts.rowDiscount;
    amounts.documentDiscount =
        input.documentDiscountPercent > 0 ? round2(input.documentDiscountPercent * amounts.net / 100.0) : 0.0;
    amounts.discounts = amounts.rowDiscount + amounts.documentDiscount;
    amounts.taxable = round2(amounts.net - amounts.documentDiscount);
    // Without a VAT percent, VAT is 0; otherwise it is rounded to 3 decimals, so 4% of 31,65 stays
    // 1,266.
    amounts.vat = input.vatPercent ? Amounts::round(*input.vatPercent * amounts.taxable / 100.0, 3) : 0.0;
    amounts.total = round2(amounts.taxable + amounts.vat);
    return amounts;
}

double unitPriceFor(double quantity, double listPrice, double taxable)
{
    // Both sides are compared at 2 decimals. For quantity 3 and taxable 10,00: 3,33 makes 9,99,
    // but 3,333 makes 9,999, which rounds to 10,00, so the price is 3,333.
    const auto makes = [quantity, taxable](double price) { return round2(quantity * price) == round2(taxable); };
    if (quantity == 0.0 || makes(listPrice))
        return listPrice;
    const double exact = taxable / quantity;
    for (int decimals = 2; decimals <= 6; ++decimals) {
        const double price = Amounts::round(exact, decimals);
        if (makes(price))
            return price;
    }
    return exact;
}

QString numberOrZero(const QString &text)
{
    return Amounts::parse(text) ? text : QStringLiteral("0");
}

RowAmounts computeRowAmounts(RowTexts &texts, std::optional<double> vatPercent)
{
    // The texts are rewritten in place before parsing, so the caller's boxes show the "0" that was
    // used.
    for (QString *text : {&texts.quantity, &texts.unitPriceEuro, &texts.rowDiscountPercent, &texts.documentDiscountPercent})
        *text = numberOrZero(*text);
    auto number = [](const QString &text) { return Amounts::parse(text).value_or(0.0); };
    return computeRowAmounts({number(texts.quantity), number(texts.unitPriceEuro), number(texts.rowDiscountPercent),
                              number(texts.documentDiscountPercent), vatPercent});
}

} // namespace amb
