#pragma once

#include "CodeFields.h"
#include "InvoiceMath.h"
#include "SalesTotals.h"

#include <QObject>

namespace amb::invoicing {

class DocumentEditor;

// The expenses page (up to four expenses, each with its VAT code or
// weighted over the rows' VAT codes), the expenses total, and the document
// totals with the VAT summary that follow it.
class ExpensesPage : public QObject
{
public:
    ExpensesPage(DocumentEditor &editor, CodeFields &fields);

    // The four expenses as their boxes show them.
    QList<Expense> expenses() const;

    // The check of the expenses at save; false when it failed and said so.
    bool validateExpenses();
    // The expenses total with VAT, then the document totals.
    void computeExpensesTotal();
    // The VAT summary's totals into the header's total boxes, euro and lire.
    void computeTotals();
    // The expense and VAT-summary variables of a print.
    QList<ReportVariable> printVariables(const PrintScale &scale) const;

private:

    DocumentEditor &m_editor;
    CodeFields &m_fields;
    SalesTotals m_totals;
};

} // namespace amb::invoicing
