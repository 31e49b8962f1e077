#pragma once

#include "FieldLinks.h"
#include "KindBehaviour.h"
#include "SalesTotals.h"

namespace amb::invoicing {

class EditorLayout;

// The header's three totals in euro (shown) and lire (kept), as every kind
// has them on its header page.
void describeHeaderTotals(EditorLayout &layout);

// The four expenses of a document with their weighted VAT, and the totals
// they make with the rows: the expenses page and its check before a save,
// the expenses total, the VAT summary, the euro totals and their lire
// twins, and the expense and summary variables of a print.
class ExpensesTotalsPart : public FieldPart, public TotalsPart
{
public:
    ExpensesTotalsPart(DocumentController &controller, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    void attach() override;
    std::optional<Outcome> checkBeforeSave() override;
    QList<ReportVariable> printVariables(const PrintScale &scale) const override;

    // The expenses total, then the document's totals.
    void computeTotals() override;
    // The VAT summary and the totals shown on the header.
    void showTotals();
    QList<Expense> expenses() const;

    static constexpr int kExpenses = 4;

private:
    SalesTotals m_totals;
};

// The totals of a kind without expenses: the sums of its rows. The euro
// totals are the sums of the rows' euro amounts (2 decimals), the document
// total their sum; the lire totals are the sums of the rows' lire amounts.
// A print declares the VAT summary of the rows.
class RowSumTotalsPart : public FieldPart, public TotalsPart
{
public:
    RowSumTotalsPart(DocumentController &controller, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    QList<ReportVariable> printVariables(const PrintScale &scale) const override;
    void computeTotals() override;

private:
    SalesTotals m_totals;
};

} // namespace amb::invoicing
