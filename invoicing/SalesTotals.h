#pragma once

#include "InvoiceMath.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace amb::invoicing {

// The rows of the working copy as the totals see them.
struct RowSums
{
    QList<VatGroup> groups;      // rows with a VAT code, one group per code, by code
    double valuesSum = 0.0;      // ValoreEuro of every row
    double untaxedTaxable = 0.0; // rows without a VAT code
    double untaxedVat = 0.0;
    bool anyVatCode() const { return !groups.isEmpty(); }
};

// A report variable and its text.
using ReportVariable = QPair<QString, QString>;

// The VAT summary and totals of the document in the working copy: its rows
// (`rowsTable` of locdata.mdb) grouped by VAT code with the codes' rates
// from Iva, and the four expenses as their boxes show them.
class SalesTotals
{
public:
    SalesTotals(QSqlDatabase database, const QString &rowsTable);

    // Reads the rows: two statements whatever their number. Throws DbError.
    RowSums rowSums() const;
    // The percentage of a VAT code of Iva; nothing for an unknown code.
    VatRateLookup vatRates() const;

    // The totals on screen: euro, every VAT group, rows without a code included.
    DocumentTotals compute(const QList<Expense> &expenses) const;

    // The expense and VAT-summary variables of a print, in declaration
    // order: the three of each expense, then the four of each summary slot,
    // at least ten slots (empty texts past the last used one) and one more
    // for each slot beyond. The summary's amounts are in the print currency;
    // an expense's amount is declared as typed in euro and converted in any
    // other currency.
    // In a currency other than euro the document's totals are redefined too
    // (`headerPrefix` + ".Testata.Imponibile", ".Imposta", ".Totale"): the
    // sums of the summary's converted amounts and of the converted rows
    // without a VAT code, so the printed totals agree with the printed
    // summary to the last unit of that currency.
    QList<ReportVariable> printVariables(const QList<Expense> &expenses, const PrintScale &scale,
                                         const QString &headerPrefix = QString()) const;

    // The VAT summary of the kinds whose totals are the sums of the rows:
    // the rows' own taxable and VAT summed by code (rows without a code in
    // no group), in the print currency with its decimals and grouping.
    // Its totals in a currency other than euro as printVariables gives them.
    QList<ReportVariable> summedVatVariables(const PrintScale &scale, const QString &headerPrefix = QString()) const;

    static constexpr int kSummarySlots = 10;

private:
    QSqlDatabase m_database;
    QString m_rowsTable;
};

} // namespace amb::invoicing
