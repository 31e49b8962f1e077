#pragma once

#include "DocumentTotals.h"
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

// The expenses, the VAT groups and the document totals: the totals every
// maker of a document shares.
using amb::rowsAndExpensesTotals;
using amb::DocumentTotals;
using amb::Expense;
using amb::VatGroup;
using amb::VatRateLookup;
using amb::VatSlot;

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
