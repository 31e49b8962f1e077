#pragma once

#include "AmbrivoCore.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace amb {

struct DocumentKind;

// The totals a document's header keeps (taxable, VAT, total) and how each
// kind works them out from its rows, in euro; each lire total is its euro
// twin converted. Whatever makes a document (its editor's save, the
// warehouse window's save, the document wizard) computes them here, so that
// a document saved again unchanged stores the figures it had.

// How a kind totals its documents.
enum class TotalsRule {
    // The rows grouped by VAT code, each group's VAT to the cent, with the
    // document's four expenses (the sales and the service invoice).
    RowsAndExpenses,
    // The rows' taxable and VAT summed, each to the cent; the total is the
    // taxable plus the VAT (the other invoice kinds).
    TaxablePlusVat,
    // The rows' own taxable, VAT and total summed, each to the cent; the
    // total is the rows' own totals summed (the warehouse's and the orders'
    // documents).
    RowTotalsSummed,
};

// The rule of a kind of the invoicing module: the sales and the service
// invoice keep expenses, the others the sums of their rows.
AMB_CORE_EXPORT TotalsRule totalsRuleOf(const DocumentKind &kind);

// A number as stored; none for an empty (NULL) column.
AMB_CORE_EXPORT std::optional<double> storedNumber(const QVariant &value);

// One of the four expenses as its boxes show it.
struct AMB_CORE_EXPORT Expense
{
    QString description;
    QString euroText;
    QString vatCode;
    QString vatDescription; // the decoded description of the code, "" when not found
    bool weighted = false;

    // The euro amount when its text is a number.
    std::optional<double> euro() const;
    bool inUse() const;
    // It joins the VAT summary: with a description, a VAT code and an
    // amount. A code the table no longer has (an archive edited elsewhere)
    // keeps its group, with no description of its own: its amount never
    // joins another code's line.
    bool joinsSummary() const;
    // A weighted expense the totals spread over the rows' VAT groups: one
    // with a description. An expense without one is not charged.
    bool spreadOverGroups() const { return weighted && !description.isEmpty(); }
};

// Looks up a VAT code's percentage; nothing when the code is unknown.
using VatRateLookup = std::function<std::optional<double>(const QString &code)>;

// The percentage of a VAT code in the archive's table Iva; nothing when the
// code is not there or has no percentage. Throws DbError.
AMB_CORE_EXPORT std::optional<double> vatPercentOf(const QSqlDatabase &database, const QString &code);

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
    // The part of the weighted expenses its taxable holds.
    double weightedShare = 0.0;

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

// The rule of the kinds with expenses (TotalsRule::RowsAndExpenses): the
// VAT summary and the totals, in euro. `rowGroups` are the rows with a
// VAT code, grouped; `rowValuesSum` sums ValoreEuro over all rows;
// `untaxedTaxable` and `untaxedVat` sum the rows without a VAT code.
// Weighted expenses are spread over the groups in proportion to their
// taxable amounts (the last group takes the remainder, so the shares add up
// exactly; each slot keeps its share); a plain expense joins the group of
// its code, whose VAT is then computed again on the group's taxable, or
// takes a slot of its own.
AMB_CORE_EXPORT DocumentTotals rowsAndExpensesTotals(const QList<VatGroup> &rowGroups, double rowValuesSum,
                                                     double untaxedTaxable, double untaxedVat,
                                                     const QList<Expense> &expenses,
                                                     const VatRateLookup &vatRate);

// The rows of one VAT code as a rows table holds them: the group, and
// whether its rows have no taxable, or no VAT, at all (their sums are then
// empty rather than 0).
struct RowGroup
{
    VatGroup group;
    bool noTaxable = false;
    bool noVat = false;
};

// How far a row's VAT may lie from its code's rate before the row counts as
// booked at another rate: a row's VAT keeps three decimals.
inline constexpr double kRowVatTolerance = 0.0006;

// The rate a code's rows were booked at: the code's own, or, when a row's
// VAT is not that rate's (`offRate`), the rate their VAT makes of their
// taxable.
AMB_CORE_EXPORT std::optional<double> bookedPercent(std::optional<double> codePercent, bool offRate, double taxable,
                                                    double vat);

// The rows of a document as its totals see them.
struct AMB_CORE_EXPORT RowSums
{
    // Rows with a VAT code, one group per code, by code, each with the rate
    // its rows were booked at.
    QList<VatGroup> groups;
    double valuesSum = 0.0;      // ValoreEuro of every row
    double vatSum = 0.0;         // ImpostaEuro of every row
    double rowTotalsSum = 0.0;   // TotRigaEuro of every row
    double untaxedTaxable = 0.0; // rows without a VAT code
    double untaxedVat = 0.0;
    bool anyVatCode() const { return !groups.isEmpty(); }

    // Adds one row's own taxable, VAT and total (ValoreEuro, ImpostaEuro,
    // TotRigaEuro; an empty or missing one adds nothing), as the kinds whose
    // totals are the sums of their rows' amounts count them.
    void addAmounts(const QVariant &taxable, const QVariant &vat, const QVariant &rowTotal);
};

// One document's rows in a rows table of an invoice's columns (CdIva,
// ValoreEuro, ImpostaEuro, TotRigaEuro): `table` as SQL names it
// ("local.FATVERig"), `condition` the SQL condition on its columns that
// picks the document's rows ("" for every row of the table), bound to
// `values`. Every member throws DbError.
class AMB_CORE_EXPORT DocumentRows
{
public:
    DocumentRows(QSqlDatabase database, const QString &table, const QString &condition = QString(),
                 const QVariantList &values = {});

    // The rows with a VAT code, one group per code in code order, with the
    // codes' descriptions and rates from Iva: each group at the rate its
    // rows were booked at. That is the code's rate while every row's VAT
    // agrees with it (a row's VAT keeps three decimals, so a row of its rate
    // is off by half a thousandth at most); otherwise, the code's rate
    // having changed after the document was stored, the rate its rows' VAT
    // makes of their taxable.
    QList<RowGroup> groups() const;
    // The groups and every sum: one reading of the rows, whatever their number.
    RowSums sums() const;
    // The sums without the groups: one statement.
    RowSums amounts() const;
    // What `rule` works its totals out of: the groups and every sum where it
    // takes the groups (rows and expenses), the sums alone otherwise.
    RowSums sumsFor(TotalsRule rule) const;

private:
    QString where() const;
    // The rows summed by VAT code, in code order; with `withUntaxed` the rows
    // without a code too (as a NULL or empty code).
    QList<QSqlRecord> byCode(bool withUntaxed) const;

    QSqlDatabase m_database;
    QString m_table;
    QString m_condition;
    QVariantList m_values;
};

// The three totals of a header, in euro.
struct AMB_CORE_EXPORT HeaderTotals
{
    double taxable = 0.0;
    double vat = 0.0;
    double total = 0.0;

    // The totals of a document by its kind's rule, from its rows and, for
    // the kinds with expenses, its expenses (`vatRate` gives the rate of an
    // expense's code).
    static HeaderTotals of(TotalsRule rule, const RowSums &rows, const QList<Expense> &expenses = {},
                           const VatRateLookup &vatRate = {});

    // Each figure as a header keeps it once written out as the editors show
    // it (plain text, 15 significant digits) and read back.
    HeaderTotals asWritten() const;
};

} // namespace amb
