#pragma once

#include "PrintCurrency.h"
#include "RowArithmetic.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace amb::invoicing {

// The arithmetic of an invoice, without its window: the expenses, the VAT
// summary and the document totals, all in euro.

// A row's amounts: the one row arithmetic of the suite.
using amb::computeRowAmounts;
using amb::numberOrZero;
using amb::RowAmounts;
using amb::RowInput;
using amb::RowTexts;

// One of the four expenses as its boxes show it.
struct Expense
{
    QString description;
    QString euroText;
    QString vatCode;
    QString vatDescription; // the decoded description of the code, "" when not found
    bool weighted = false;

    // The euro amount when its text is a number.
    std::optional<double> euro() const;
    bool inUse() const;
};

// Looks up a VAT code's percentage; nothing when the code is unknown.
using VatRateLookup = std::function<std::optional<double>(const QString &code)>;

// The expenses total with VAT: each expense with a description and a
// positive amount counts its amount, plus its own VAT when its code is known.
double expensesTotal(const QList<Expense> &expenses, const VatRateLookup &vatRate);

// A check that failed: its message and the box that gets the focus.
struct FieldError
{
    QString message;
    QString box;
};
using ExpenseError = FieldError;

// The check of the expenses at save; `rowsHaveVat` tells whether any row of
// the document carries a VAT code (a weighted expense needs one).
std::optional<ExpenseError> validateExpenses(const QList<Expense> &expenses, bool rowsHaveVat);

// The rows of one VAT code, summed.
struct VatGroup
{
    QString code;
    QString description;
    std::optional<double> percent;
    double taxable = 0.0; // sum of ValoreEuro
    double vat = 0.0;     // sum of ImpostaEuro
};

struct VatSlot
{
    QString code;
    QString description;
    double taxable = 0.0;
    double vat = 0.0;
    // The rate the group is booked at; none for a code without a rate.
    std::optional<double> percent;

    // A group at a rate of 0 (non-taxable, exempt, excluded) or of a code
    // without a rate carries no VAT.
    bool bearsVat() const { return percent.value_or(0.0) != 0.0; }
};

struct DocumentTotals
{
    QList<VatSlot> slots; // every VAT group of the document, in order
    double taxable = 0.0;
    double vat = 0.0;
    double total = 0.0;
};

// The VAT summary and the totals, in euro. `rowGroups` are the rows with a
// VAT code, grouped; `rowValuesSum` sums ValoreEuro over all rows;
// `untaxedTaxable` and `untaxedVat` sum the rows without a VAT code.
// Weighted expenses are spread over the groups in proportion to their
// taxable amounts (the last group takes the remainder, so the shares add up
// exactly); a plain expense joins the group of its code, whose VAT is then
// computed again on the group's taxable, or takes a slot of its own.
DocumentTotals computeTotals(const QList<VatGroup> &rowGroups, double rowValuesSum, double untaxedTaxable,
                             double untaxedVat, const QList<Expense> &expenses, const VatRateLookup &vatRate);

// A taxable amount and its VAT.
struct TaxedAmount
{
    double taxable = 0.0;
    double vat = 0.0;
};

// The VAT summary in a print currency, so that it adds up to the document's
// totals printed beside it. Each slot's taxable and VAT are converted on
// their own, and a slot that bears no VAT prints VAT 0. What the slots then
// lack of the converted document totals less the converted rows without a
// VAT code (`untaxed`), a rounding difference, is given to one slot, for
// the taxable and for the VAT apart: the taxable's to the slot of the
// largest taxable, the VAT's to the VAT-bearing slot of the largest
// taxable (largest in size; of equal ones the first in print order). A
// slot that would change sign with it passes it to the next; when no slot
// can take it the slots stay as converted. `totals` are the document's euro
// totals.
QList<VatSlot> convertSummary(const QList<VatSlot> &euroSlots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                              const PrintCurrency &currency);

} // namespace amb::invoicing
