/*
 * Works out a document header's taxable, VAT and total from its rows table. DocumentRows reads the
 * rows by SQL in one of two ways: sums() groups them by VAT code, each group at its booked rate,
 * and amounts() returns a single row of sums. sumsFor picks whichever reading the TotalsRule
 * needs. HeaderTotals::of then applies the rule: RowsAndExpenses hands the groups and the expenses
 * to rowsAndExpensesTotals, which builds the VAT slots, while the other rules round the plain sums
 * to the cent.
 */
#include "DocumentTotals.h"

#include "Amounts.h"
#include "Database.h"
#include "DocumentKinds.h"

namespace amb {

namespace {
double round2(double value)
{
    return Amounts::round(value, 2);
}

// The VAT of `amount` at `percent`, to the cent.
double vatAt(double amount, double percent)
{
    return round2(amount * percent / 100.0);
}
} // namespace

TotalsRule totalsRuleOf(const DocumentKind &kind)
{
    // Only the two invoice editors get expenses; every other kind gets TaxablePlusVat, so this
    // never yields RowTotalsSummed.
    return kind.editor == EditorShape::SalesInvoice || kind.editor == EditorShape::ServiceInvoice
               ? TotalsRule::RowsAndExpenses
               : TotalsRule::TaxablePlusVat;
}

std::optional<double> storedNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> vatPercentOf(const QSqlDatabase &database, const QString &code)
{
    // A NULL Perc gives none, through storedNumber.
    return storedNumber(Sql::value(database, QStringLiteral("SELECT Perc FROM data.Iva WHERE Codice = ? LIMIT 1"), {code}));
}

std::optional<double> Expense::euro() const
{
    return Amounts::parse(euroText);
}

bool Expense::inUse() const
{
    // Only the exact text "0" counts as an empty amount; "0,00" or an unparsable text keeps the
    // expense in use.
    return euroText != QLatin1String("0") || !vatCode.isEmpty() || !description.isEmpty();
}

bool Expense::joinsSummary() const
{
    // An amount text that does not parse keeps the expense out of the summary, even when it has a
    // code.
    return !description.isEmpty() && !vatCode.isEmpty() && euro().has_value();
}

DocumentTotals rowsAndExpensesTotals(const QList<VatGroup> &rowGroups, double rowValuesSum, double untaxedTaxable,
                                     double untaxedVat, const QList<Expense> &expenses, const VatRateLookup &vatRate)
{
    auto amountOf = [](const Expense &expense) { return expense.euro().value_or(0.0); };

    double weighted = 0.0;
    for (const Expense &expense : expenses) {
        if (expense.spreadOverGroups())
            weighted += amountOf(expense);
    }
    // For example, with groups of 100 and 200, rowValuesSum 300 and weighted expenses of 30, the
    // factor is 0.1. rowValuesSum includes the untaxed rows, so 100 of those make it 400 and the
    // factor 0.075.
    const double factor = weighted > 0 && rowValuesSum > 0 ? weighted / rowValuesSum : 1.0;
    QList<bool> placed(expenses.size(), false);

    DocumentTotals totals;
    double shares = 0.0;
    for (int i = 0; i < rowGroups.size(); ++i) {
        const VatGroup &group = rowGroups[i];
        // The slot starts from the rows' own VAT, rounded; that VAT is recomputed from the rate
        // only once a share or an expense is added.
        VatSlot slot{group.code, group.description, group.taxable, round2(group.vat), group.percent};
        const double percent = group.percent.value_or(0.0);
        if (weighted > 0) {
            const bool last = i + 1 == rowGroups.size();
            // Every group but the last takes its rounded part, and the last takes the remainder,
            // so the shares add up to exactly `weighted`. With the factor 0.075, the groups take
            // 7.50 and then 30 − 7.50 = 22.50, so the last group also absorbs the untaxed rows'
            // part.
            const double share = last ? weighted - shares : round2(slot.taxable * factor);
            if (!last)
                shares += share;
            slot.weightedShare = share;
            slot.taxable += share;
            // The rate now applies to the whole taxable, replacing the rows' stored VAT; a group
            // without a rate gets 0.
            slot.vat = vatAt(slot.taxable, percent);
        }
        for (int e = 0; e < expenses.size(); ++e) {
            // Several expenses with the same code all add to that group, and each one recomputes
            // the VAT on the grown taxable.
            if (!expenses[e].joinsSummary() || expenses[e].vatCode != slot.code)
                continue;
            slot.taxable += amountOf(expenses[e]);
            slot.vat = vatAt(slot.taxable, percent);
            placed[e] = true;
        }
        totals.slots.append(slot);
    }
    for (int e = 0; e < expenses.size(); ++e) {
        const Expense &expense = expenses[e];
        if (placed[e] || !expense.joinsSummary())
            continue;
        const double amount = amountOf(expense);
        // An expense whose code no row group has gets a slot of its own, flagged expenseAlone.
        // Without a lookup, or for an unknown code, its rate is none and its VAT 0. Two such
        // expenses with one code take two slots.
        const std::optional<double> percent = vatRate ? vatRate(expense.vatCode) : std::nullopt;
        totals.slots.append(
            {expense.vatCode, expense.vatDescription, amount, vatAt(amount, percent.value_or(0.0)), percent, true});
    }
    for (const VatSlot &slot : totals.slots) {
        totals.taxable += slot.taxable;
        totals.vat += slot.vat;
    }
    totals.taxable += untaxedTaxable;
    totals.vat += untaxedVat;
    // The untaxed rows reach the totals without a slot, and the total is not rounded again.
    totals.total = totals.vat + totals.taxable;
    return totals;
}

void RowSums::addAmounts(const QVariant &taxable, const QVariant &vat, const QVariant &rowTotal)
{
    valuesSum += storedNumber(taxable).value_or(0.0);
    vatSum += storedNumber(vat).value_or(0.0);
    rowTotalsSum += storedNumber(rowTotal).value_or(0.0);
}

DocumentRows::DocumentRows(QSqlDatabase database, const QString &table, const QString &condition,
                           const QVariantList &values)
    : m_database(std::move(database))
    , m_table(table)
    , m_condition(condition)
    , m_values(values)
{
}

QString DocumentRows::where() const
{
    // The parentheses keep an OR in the condition inside the AND that follows the query's base
    // filter.
    return m_condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(m_condition);
}

namespace {
// A row without a VAT code counts among the untaxed rows.
bool untaxedCode(const QVariant &code)
{
    return code.isNull() || code.toString().isEmpty();
}

// One record of DocumentRows::byCode: the group of its rows.
RowGroup groupOf(const QSqlRecord &record)
{
    // The columns follow byCode's select: code, description, taxable sum, VAT sum, rate, count of
    // off-rate rows, row totals. A SUM whose rows are all NULL is NULL, which sets noTaxable or
    // noVat.
    const std::optional<double> taxable = storedNumber(record.value(2));
    const std::optional<double> vat = storedNumber(record.value(3));
    const std::optional<double> percent = bookedPercent(storedNumber(record.value(4)), record.value(5).toInt() != 0,
                                                        taxable.value_or(0.0), vat.value_or(0.0));
    return {{record.value(0).toString(), record.value(1).toString(), percent, taxable.value_or(0.0), vat.value_or(0.0)},
            !taxable,
            !vat};
}
} // namespace

// Rows with a NULL code and rows with an empty code form two separate groups. As an example of the
// tolerance, a taxable of 10 stored with VAT 2.20 under a code now at 21% is off by 2.20 − 2.10 =
// 0.10 > 0.0006, so the row counts as off-rate.
QList<QSqlRecord> DocumentRows::byCode(bool withUntaxed) const
{
    // Each code's rows summed, with whether any row's VAT is not the code's
    // rate (a row's VAT keeps three decimals: half a thousandth at most).
    return Sql::records(
        m_database,
        QStringLiteral("SELECT r.CdIva, Iva.\"Desc\", SUM(r.ValoreEuro), SUM(r.ImpostaEuro), Iva.Perc, "
                       "SUM(CASE WHEN abs(coalesce(r.ImpostaEuro, 0) - coalesce(r.ValoreEuro, 0) * "
                       "coalesce(Iva.Perc, 0) / 100.0) > %4 THEN 1 ELSE 0 END), SUM(r.TotRigaEuro) "
                       "FROM %1 AS r LEFT JOIN data.Iva ON r.CdIva = Iva.Codice "
                       "WHERE %2%3 GROUP BY r.CdIva ORDER BY r.CdIva")
            .arg(m_table, withUntaxed ? QStringLiteral("1") : QStringLiteral("r.CdIva IS NOT NULL AND r.CdIva <> ''"),
                 where(), QString::number(kRowVatTolerance)),
        m_values);
}

std::optional<double> bookedPercent(std::optional<double> codePercent, bool offRate, double taxable, double vat)
{
    // For example, off-rate rows with taxable 100 and VAT 22 give a rate of 22. With a taxable of
    // 0, the code's own rate stands instead.
    if (offRate && taxable != 0.0)
        return vat * 100.0 / taxable;
    return codePercent;
}

QList<RowGroup> DocumentRows::groups() const
{
    QList<RowGroup> groups;
    for (const QSqlRecord &record : byCode(false))
        groups.append(groupOf(record));
    return groups;
}

RowSums DocumentRows::amounts() const
{
    RowSums sums;
    const auto totals = Sql::records(
        m_database,
        QStringLiteral("SELECT SUM(ValoreEuro), SUM(ImpostaEuro), SUM(TotRigaEuro), "
                       "SUM(CASE WHEN CdIva IS NULL OR CdIva = '' THEN ValoreEuro END), "
                       "SUM(CASE WHEN CdIva IS NULL OR CdIva = '' THEN ImpostaEuro END) FROM %1 WHERE 1%2")
            .arg(m_table, where()),
        m_values);
    // An aggregate SELECT without GROUP BY returns one row even over no rows; its NULL sums read
    // as 0, and groups stays empty.
    if (!totals.isEmpty()) {
        const QSqlRecord &row = totals.first();
        sums.valuesSum = storedNumber(row.value(0)).value_or(0.0);
        sums.vatSum = storedNumber(row.value(1)).value_or(0.0);
        sums.rowTotalsSum = storedNumber(row.value(2)).value_or(0.0);
        sums.untaxedTaxable = storedNumber(row.value(3)).value_or(0.0);
        sums.untaxedVat = storedNumber(row.value(4)).value_or(0.0);
    }
    return sums;
}

RowSums DocumentRows::sums() const
{
    // One reading of the rows: the sums are those of the codes' groups, the
    // rows without a code (NULL or empty) making the untaxed ones.
    RowSums sums;
    for (const QSqlRecord &record : byCode(true)) {
        const double taxable = storedNumber(record.value(2)).value_or(0.0);
        const double vat = storedNumber(record.value(3)).value_or(0.0);
        sums.valuesSum += taxable;
        sums.vatSum += vat;
        sums.rowTotalsSum += storedNumber(record.value(6)).value_or(0.0);
        if (untaxedCode(record.value(0))) {
            sums.untaxedTaxable += taxable;
            sums.untaxedVat += vat;
        } else {
            sums.groups.append(groupOf(record).group);
        }
    }
    return sums;
}

RowSums DocumentRows::sumsFor(TotalsRule rule) const
{
    // Only RowsAndExpenses uses the groups; the other rules take the single-statement reading.
    return rule == TotalsRule::RowsAndExpenses ? sums() : amounts();
}

HeaderTotals HeaderTotals::of(TotalsRule rule, const RowSums &rows, const QList<Expense> &expenses,
                              const VatRateLookup &vatRate)
{
    switch (rule) {
    case TotalsRule::RowsAndExpenses: {
        const DocumentTotals totals =
            rowsAndExpensesTotals(rows.groups, rows.valuesSum, rows.untaxedTaxable, rows.untaxedVat, expenses, vatRate);
        return {totals.taxable, totals.vat, totals.total};
    }
    case TotalsRule::TaxablePlusVat: {
        const double taxable = round2(rows.valuesSum);
        const double vat = round2(rows.vatSum);
        // Each part is rounded first, and the total is their rounded sum: 10.004 and 2.204 give
        // 10.00, 2.20 and 12.20.
        return {taxable, vat, round2(taxable + vat)};
    }
    case TotalsRule::RowTotalsSummed:
        break;
    }
    // RowTotalsSummed falls through to here: its total is the rows' own TotRigaEuro sum, which
    // need not equal the taxable plus the VAT.
    return {round2(rows.valuesSum), round2(rows.vatSum), round2(rows.rowTotalsSum)};
}

HeaderTotals HeaderTotals::asWritten() const
{
    // A figure whose text does not parse back becomes 0.
    const auto written = [](double amount) { return Amounts::parse(Amounts::plainText(amount)).value_or(0.0); };
    return {written(taxable), written(vat), written(total)};
}

} // namespace amb
