#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <optional>

namespace amb {

// The arithmetic of one document row, in euro, wherever a row is priced:
// the gross amount and the row discount (2 decimals), the document discount
// on what is left (2 decimals), the taxable amount (2 decimals), its VAT (3
// decimals) and the row total (2 decimals). Every rounding is half away from
// zero. Worked example: 3 x 12,34 less 10% less 5% at VAT 4% gives 31,65
// taxable, 1,266 VAT, 32,92 in all.
struct RowInput
{
    double quantity = 0.0;
    double unitPriceEuro = 0.0;
    double rowDiscountPercent = 0.0;
    double documentDiscountPercent = 0.0;
    std::optional<double> vatPercent; // no VAT code, or a code not found: no VAT
};

struct RowAmounts
{
    double gross = 0.0;
    double rowDiscount = 0.0;
    double net = 0.0;
    double documentDiscount = 0.0;
    double discounts = 0.0; // TotScontiEuro: both discounts
    double taxable = 0.0;   // ValoreEuro
    double vat = 0.0;       // ImpostaEuro
    double total = 0.0;     // TotRigaEuro
};

AMB_CORE_EXPORT RowAmounts computeRowAmounts(const RowInput &input);

// The unit price at which `quantity` makes `taxable` with no discount
// (round2(quantity x price)): a row priced with discounts, written where
// there are no discount columns (a purchase document, a credit note, a
// return note, a warehouse movement), keeps its amount and, when its
// quantity is changed, its discount. It is `listPrice` itself when that
// already makes the amount, else the amount over the quantity with the
// fewest decimals that make it (2 to 6), else in full. A quantity of 0 keeps
// the list price.
AMB_CORE_EXPORT double unitPriceFor(double quantity, double listPrice, double taxable);

// A box's text as an amount: a text that is not a number (empty included)
// becomes "0", as the row computation writes it back into its box.
AMB_CORE_EXPORT QString numberOrZero(const QString &text);

// The row computation on texts as they are typed: `texts` comes back with
// every text that is not a number replaced by "0".
struct RowTexts
{
    QString quantity;
    QString unitPriceEuro;
    QString rowDiscountPercent;
    QString documentDiscountPercent;
};
AMB_CORE_EXPORT RowAmounts computeRowAmounts(RowTexts &texts, std::optional<double> vatPercent);

} // namespace amb
