/*
 * Computes a sales document's totals, and the VAT summary variables for printing, from its rows
 * table. While a working copy is attached and no Hold is active, row sums come from a
 * RunningRowSums that follows the copy's revision and adds only rows appended since. Otherwise
 * DocumentRows reads them from the table. During a Hold the first such reading is cached in m_held
 * until the Hold ends. compute and printVariables pass these sums and the expenses to
 * rowsAndExpensesTotals. appendSummary turns the VAT slots into numbered report variables.
 */
#include "SalesTotals.h"

#include "Amounts.h"
#include "ArchiveReader.h"
#include "Database.h"
#include "WorkingCopy.h"

#include <utility>

namespace amb::invoicing {

namespace {
// One slot of the VAT summary as printed: code, description, taxable, VAT.
struct SummarySlot
{
    QString code, description, taxable, vat;
};

// The four variables of each slot, at least ten slots (empty texts past the
// last used one) and one more for each slot beyond.
void appendSummary(QList<ReportVariable> &variables, const QList<SummarySlot> &slots)
{
    // For example, 3 used slots still yield variables up to kSummarySlots, the rest with empty
    // text, while 12 used slots yield all 12.
    const int count = std::max<int>(SalesTotals::kSummarySlots, int(slots.size()));
    for (int k = 1; k <= count; ++k) {
        const SummarySlot slot = k <= slots.size() ? slots[k - 1] : SummarySlot();
        // A slot whose code is empty writes all four texts empty, even when its description or
        // amounts are set.
        const bool used = !slot.code.isEmpty();
        const QString n = QString::number(k);
        variables.append({QStringLiteral("RIEP_IVA.Codice_IVA_") + n, used ? slot.code : QString()});
        variables.append({QStringLiteral("RIEP_IVA.Desc_IVA_") + n, used ? slot.description : QString()});
        variables.append({QStringLiteral("RIEP_IVA.Impon_") + n, used ? slot.taxable : QString()});
        variables.append({QStringLiteral("RIEP_IVA.Impos_") + n, used ? slot.vat : QString()});
    }
}

// The rows of the working copy's rows table: one document's.
DocumentRows workingRows(const QSqlDatabase &database, const QString &rowsTable)
{
    // The rows table name is quoted as an identifier in the local schema before DocumentRows reads
    // it.
    return DocumentRows(database, Sql::table(db::Local, Sql::identifier(rowsTable)));
}

} // namespace

SalesTotals::SalesTotals(QSqlDatabase database, const QString &rowsTable, const WorkingCopy *workingCopy)
    : m_database(std::move(database))
    , m_rowsTable(rowsTable)
    , m_workingCopy(workingCopy)
{
}

SalesTotals::Hold::Hold(const SalesTotals &totals)
    : m_totals(&totals)
{
    // Starting a hold drops any cached sums, so the first reading inside the hold comes fresh from
    // the table.
    m_totals->m_holding = true;
    m_totals->m_held.reset();
}

SalesTotals::Hold::Hold(Hold &&other) noexcept
    : m_totals(std::exchange(other.m_totals, nullptr))
{
}

SalesTotals::Hold &SalesTotals::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // The current hold moves into a temporary that ends it at scope exit, so holding stops
        // before this object takes over the other's.
        Hold ended(std::move(*this));
        m_totals = std::exchange(other.m_totals, nullptr);
    }
    return *this;
}

SalesTotals::Hold::~Hold()
{
    // A moved-from hold owns nothing and must not end the holding.
    if (!m_totals)
        return;
    m_totals->m_holding = false;
    m_totals->m_held.reset();
}

RowSums SalesTotals::rowSums() const
{
    // During a hold the sums are read from the table and cached, not followed from the working
    // copy.
    return m_workingCopy && !m_holding ? followedSums() : readSums();
}

RowSums SalesTotals::rowAmounts() const
{
    if (m_workingCopy && !m_holding)
        return followedSums();
    if (m_held)
        return *m_held;
    // Unlike readSums, this reads with TaxablePlusVat and never stores its result in m_held,
    // though it returns a cached reading when there is one.
    return workingRows(m_database, m_rowsTable).sumsFor(TotalsRule::TaxablePlusVat);
}

RowSums SalesTotals::readSums() const
{
    // A cached reading wins even when the table has changed since; only a Hold starting or ending
    // clears m_held.
    if (m_held)
        return *m_held;
    const RowSums sums = workingRows(m_database, m_rowsTable).sums();
    if (m_holding)
        m_held = sums;
    return sums;
}

RowSums SalesTotals::followedSums() const
{
    // With no running sums, or when rowsAddedSince gives none, every row of the copy is summed
    // again.
    const auto added = m_followed ? m_workingCopy->rowsAddedSince(m_followedRevision) : std::nullopt;
    const auto sumAgain = [this] {
        m_followed.emplace(vatCodes());
        for (const QSqlRecord &row : m_workingCopy->rowsAsAdded())
            m_followed->add(row);
    };
    std::optional<RowSums> sums;
    try {
        if (added) {
            for (const QSqlRecord &row : *added)
                m_followed->add(row);
        } else {
            sumAgain();
        }
        // Recording the revision here lets the next call add only the rows appended after it.
        m_followedRevision = m_workingCopy->rowsRevision();
        sums = m_followed->sums();
        if (!sums) {
            // A code's rate changed since its rows were checked against it.
            sumAgain();
            // The re-sum looks every rate up afresh, so a second void means a rate changed again
            // between the lookups.
            sums = m_followed->sums();
        }
    } catch (const DbError &) {
        // Rows half added: they are all summed again next time.
        m_followed.reset();
        throw;
    }
    // A rate that changes under every summing: the table's own reading.
    return sums ? *sums : readSums();
}

RunningRowSums::VatCodeLookup SalesTotals::vatCodes() const
{
    // A NULL description reads as empty text; a code missing from Iva gives no VatCode, which
    // RunningRowSums treats as having no rate.
    return [database = m_database](const QString &code) -> std::optional<RunningRowSums::VatCode> {
        const QList<QSqlRecord> found = Sql::records(
            database, QStringLiteral("SELECT \"Desc\", Perc FROM data.Iva WHERE Codice = ? LIMIT 1"), {code});
        if (found.isEmpty())
            return std::nullopt;
        const QVariant description = found.first().value(0);
        return RunningRowSums::VatCode{description.isNull() ? QString() : description.toString(),
                                       storedNumber(found.first().value(1))};
    };
}

VatRateLookup SalesTotals::vatRates() const
{
    return [database = m_database](const QString &code) { return ArchiveReader(database).vatPercent(code); };
}

DocumentTotals SalesTotals::compute(const QList<Expense> &expenses) const
{
    // compute uses rowSums, so it follows the working copy when one is attached; the print
    // variables always read the table.
    const RowSums sums = rowSums();
    return rowsAndExpensesTotals(sums.groups, sums.valuesSum, sums.untaxedTaxable, sums.untaxedVat, expenses,
                                 vatRates());
}

QList<ReportVariable> SalesTotals::printVariables(const QList<Expense> &expenses, const PrintCurrency &currency,
                                                  const StoredDocument &stored) const
{
    const RowSums sums = readSums();
    const DocumentTotals totals =
        rowsAndExpensesTotals(sums.groups, sums.valuesSum, sums.untaxedTaxable, sums.untaxedVat, expenses, vatRates());

    // In euro an expense's amount is declared as typed; in another currency, converted.
    const bool inEuro = currency.isEuro();
    QList<ReportVariable> variables;
    for (int i = 0; i < expenses.size(); ++i) {
        const Expense &expense = expenses[i];
        const QString prefix = QStringLiteral("SPESE.%1.").arg(i + 1);
        const bool described = !expense.description.isEmpty();
        QString amount;
        if (described) {
            const auto euro = expense.euro();
            // In a foreign currency, an expense with a euro value is converted; one without a euro
            // value keeps its typed euro text.
            amount = euro && !inEuro ? currency.amountText(*euro) : expense.euroText;
        }
        variables.append({prefix + QStringLiteral("DS"), described ? expense.description : QString()});
        variables.append({prefix + QStringLiteral("IMPORTO"), amount});
        variables.append({prefix + QStringLiteral("IVA"), described ? expense.vatCode : QString()});
    }
    QList<VatSlot> booked = totals.slots;
    // When the stored document records an expenses total, VAT carried only by expenses is booked
    // into the slots before conversion.
    if (stored.expensesTotal)
        bookExpenseOnlyVat(booked, expenses, *stored.expensesTotal);
    // Stored totals, when present, take the place of the recomputed taxable and VAT for the
    // conversion.
    const TaxedAmount documentTotals = stored.totals.value_or(TaxedAmount{totals.taxable, totals.vat});
    QList<SummarySlot> slots;
    for (const VatSlot &slot :
         convertSummary(booked, documentTotals, {sums.untaxedTaxable, sums.untaxedVat}, currency, stored.name))
        slots.append({slot.code, slot.description, Amounts::plainText(slot.taxable), Amounts::plainText(slot.vat)});
    appendSummary(variables, slots);
    return variables;
}

QList<ReportVariable> SalesTotals::summedVatVariables(const PrintCurrency &currency,
                                                      const StoredDocument &stored) const
{
    // Each group's taxable and VAT are the sums of its rows; a sum of empty
    // amounts stays empty.
    const DocumentRows rows = workingRows(m_database, m_rowsTable);
    const QList<RowGroup> groups = rows.groups();
    QList<VatSlot> euroSlots;
    TaxedAmount summed;
    for (const RowGroup &group : groups) {
        const VatGroup &rowsOfCode = group.group;
        euroSlots.append(
            {rowsOfCode.code, rowsOfCode.description, rowsOfCode.taxable, rowsOfCode.vat, rowsOfCode.percent});
        summed.taxable += rowsOfCode.taxable;
        summed.vat += rowsOfCode.vat;
    }
    const RowSums sums = rows.amounts();
    const TaxedAmount untaxed{sums.untaxedTaxable, sums.untaxedVat};
    // Without stored totals, the groups' sums and the untaxed rows are added, e.g. groups of 100
    // and 50 plus untaxed 20 give a taxable of 170.
    const TaxedAmount documentTotals =
        stored.totals.value_or(TaxedAmount{summed.taxable + untaxed.taxable, summed.vat + untaxed.vat});
    const QList<VatSlot> converted = convertSummary(euroSlots, documentTotals, untaxed, currency, stored.name);
    // Written with the print currency's decimals and digit grouping.
    const auto text = [&currency](double amount, bool none) {
        // An amount flagged as empty prints as empty text, not as zero.
        return none ? QString() : Amounts::groupedText(amount, currency.decimals);
    };
    QList<SummarySlot> slots;
    for (qsizetype i = 0; i < converted.size(); ++i) {
        const VatSlot &slot = converted[i];
        // Slots and groups are paired by position: converted[i] takes the empty-amount flags of
        // groups[i].
        slots.append({slot.code, slot.description, text(slot.taxable, groups[i].noTaxable),
                      text(slot.vat, groups[i].noVat)});
    }
    QList<ReportVariable> variables;
    appendSummary(variables, slots);
    return variables;
}

} // namespace amb::invoicing
