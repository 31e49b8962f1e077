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
    // The group holds one expense and nothing else: its taxable is that
    // expense's amount, printed beside it.
    bool expenseAlone = false;
    // False when what the document stored cannot tell the VAT the group was
    // booked with: its VAT is then the one of today's rate.
    bool vatAsBooked = true;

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

// Sets the VAT of the slots that hold an expense alone to the VAT the
// document was booked with. `bookedExpenses` is the expenses total the
// document stored (the amounts with their VAT, in euro): less the amounts
// and the VAT of the expenses that joined a row group (at that group's
// rate), it is the VAT of the expenses alone. While today's rates give that
// VAT the slots stay as they are; otherwise, when the expenses alone share
// one code, they take the VAT, and the rate, that give it. When the stored
// total cannot tell it the slots keep today's VAT and are marked so
// (`vatAsBooked` false).
void bookExpenseOnlyVat(QList<VatSlot> &slots, const QList<Expense> &expenses, double bookedExpenses);

// A taxable amount and its VAT.
struct TaxedAmount
{
    double taxable = 0.0;
    double vat = 0.0;
};

// The VAT summary in a print currency, so that it adds up to the document's
// totals printed beside it. `totals` are the document's euro totals and
// `untaxed` its rows without a VAT code.
//
// First the euro summary: each slot to the cent, and a slot that bears no
// VAT with VAT 0. In another currency each slot is then that euro line
// converted (a taxable finer than the cent, an expense typed so, with what
// the cent left of it, as the document's totals keep it).
//
// What the slots lack of the totals less the rows without a code, both
// converted, is a rounding difference only while it is at most one unit of
// the currency's last decimal for each slot that may take it. Such a
// difference is spread a unit a slot, for the taxable and for the VAT
// apart: the taxable's from the slot of the largest taxable on (a slot that
// holds an expense alone last, so that the two agree), the VAT's from the
// VAT-bearing slot of the largest taxable on (largest in size; of equal
// ones the first in print order). A slot that would change sign with its
// unit, or has no amount, takes none. When a slot's VAT is not the booked
// one (`vatAsBooked` false) the VAT's difference goes to such slots only,
// never to a group of rows. A larger difference is not rounding: the slots
// stay as they are, and the difference is logged with `document`, the
// currency and the amount.
QList<VatSlot> convertSummary(const QList<VatSlot> &euroSlots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                              const PrintCurrency &currency, const QString &document = QString());

} // namespace amb::invoicing
