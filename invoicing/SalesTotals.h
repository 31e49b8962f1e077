#pragma once

#include "InvoiceMath.h"
#include "RunningRowSums.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace amb::invoicing {

class WorkingCopy;

// The rows of the working copy as the totals see them.
using amb::RowSums;

// What the document shown has stored, which its print follows: its booked
// euro taxable and VAT, its expenses total with their VAT in euro, and how
// a log names it.
struct StoredDocument
{
    QString name;
    std::optional<TaxedAmount> totals;
    std::optional<double> expensesTotal;
};

using amb::storedNumber;

// A report variable and its text.
using ReportVariable = QPair<QString, QString>;

// The VAT summary and totals of the document in the working copy: its rows
// (`rowsTable` of locdata.mdb) grouped by VAT code with the codes' rates
// from Iva, and the four expenses as their boxes show them.
//
// Given the working copy that keeps the rows, the totals shown follow it:
// its rows are summed once, and then only each row added is (a row changed
// or deleted, or the rows read again, has them summed again), so that a row
// entered costs the same whatever the length of its document. A save (a
// hold) and a print read the rows from their table.
class SalesTotals
{
public:
    SalesTotals(QSqlDatabase database, const QString &rowsTable, const WorkingCopy *workingCopy = nullptr);

    // While a hold lives, the rows are read once, at the first figure asked
    // for, and every figure after comes from the same sums: a save checks
    // and shows its totals from one reading of its rows. Move-only.
    class Hold
    {
    public:
        Hold() = default;
        explicit Hold(const SalesTotals &totals);
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold();

    private:
        const SalesTotals *m_totals = nullptr;
    };
    Hold hold() const { return Hold(*this); }

    // The rows' sums: those that follow the working copy; read from the
    // table, two statements whatever their number, without a working copy
    // or while a hold lives (none once the hold keeps the sums read).
    // Throws DbError.
    RowSums rowSums() const;
    // The rows' sums without their VAT groups, for the totals that add the
    // rows alone: as rowSums, one statement where they are read. Throws
    // DbError.
    RowSums rowAmounts() const;
    // The percentage of a VAT code of Iva; nothing for an unknown code.
    VatRateLookup vatRates() const;

    // The totals on screen: euro, every VAT group, rows without a code included.
    DocumentTotals compute(const QList<Expense> &expenses) const;

    // The expense and VAT-summary variables of a print, in declaration
    // order: the three of each expense, then the four of each summary slot,
    // at least ten slots (empty texts past the last used one) and one more
    // for each slot beyond. An expense's amount is declared as typed in euro
    // and converted in any other currency. The summary is the euro one, with
    // the VAT of each group as booked (a group of rows at the rate its rows
    // were booked at, one of an expense alone as the stored expenses total
    // tells it), converted so that it adds up to the document's stored euro
    // totals converted (see convertSummary); without stored totals, to the
    // totals the rows and expenses make.
    QList<ReportVariable> printVariables(const QList<Expense> &expenses, const PrintCurrency &currency,
                                         const StoredDocument &stored = {}) const;

    // The VAT summary of the kinds whose totals are the sums of the rows:
    // the rows' own taxable and VAT summed by code (rows without a code in
    // no group), in the print currency with its decimals and grouping,
    // converted as printVariables converts its summary.
    QList<ReportVariable> summedVatVariables(const PrintCurrency &currency, const StoredDocument &stored = {}) const;

    static constexpr int kSummarySlots = 10;

private:
    // The sums read from the rows table, or kept by a hold.
    RowSums readSums() const;
    // The sums that follow the working copy.
    RowSums followedSums() const;
    RunningRowSums::VatCodeLookup vatCodes() const;

    QSqlDatabase m_database;
    QString m_rowsTable;
    const WorkingCopy *m_workingCopy = nullptr;
    // The sums of the working copy's rows at a revision of them.
    mutable std::optional<RunningRowSums> m_followed;
    mutable quint64 m_followedRevision = 0;
    // The sums a hold keeps, once read.
    mutable bool m_holding = false;
    mutable std::optional<RowSums> m_held;
};

} // namespace amb::invoicing
