/*
 * Keeps a document's row sums current one row at a time. add sorts each row by its CdIva value
 * into the NULL bucket, the empty-code bucket or a group keyed by the case-folded code. It looks a
 * group's rate up only when the group is first made, and flags the group when a row's VAT strays
 * from that rate. sums adds the two untaxed buckets, then the groups in map order, into a RowSums.
 * It looks each code up again, so a rate changed since then voids the whole result.
 */
#include "RunningRowSums.h"

#include <cmath>

namespace amb::invoicing {

namespace {
double amountOf(const QSqlRecord &row, const QString &column)
{
    // An amount for which storedNumber gives no number counts as 0, so the row still adds its
    // other amounts.
    return storedNumber(row.value(column)).value_or(0.0);
}
} // namespace

void RunningRowSums::Amounts::add(double rowTaxable, double rowVat, double rowTotal)
{
    taxable += rowTaxable;
    vat += rowVat;
    total += rowTotal;
}

RunningRowSums::RunningRowSums(VatCodeLookup lookup)
    : m_lookup(std::move(lookup))
{
}

void RunningRowSums::add(const QSqlRecord &row)
{
    static const QString codeColumn = QStringLiteral("CdIva");
    static const QString taxableColumn = QStringLiteral("ValoreEuro");
    static const QString vatColumn = QStringLiteral("ImpostaEuro");
    static const QString totalColumn = QStringLiteral("TotRigaEuro");
    const double taxable = amountOf(row, taxableColumn);
    const double vat = amountOf(row, vatColumn);
    const double total = amountOf(row, totalColumn);
    const QVariant codeValue = row.value(codeColumn);
    if (codeValue.isNull()) {
        m_withoutCode.add(taxable, vat, total);
        return;
    }
    const QString code = codeValue.toString();
    if (code.isEmpty()) {
        m_emptyCode.add(taxable, vat, total);
        return;
    }
    // Codes that differ only by case share one group; the lookup runs only for a new group, so
    // later rows are checked against the rate found first.
    auto [place, added] = m_groups.try_emplace(code.toCaseFolded());
    Group &group = place->second;
    if (added) {
        const std::optional<VatCode> known = m_lookup(code);
        group.checkedPercent = known ? known->percent : std::nullopt;
    }
    // The group keeps the spelling of the latest row, e.g. rows with "a22" then "A22" leave "A22".
    group.code = code;
    group.add(taxable, vat, total);
    // A code without a rate counts as 0 %.
    if (std::fabs(vat - taxable * group.checkedPercent.value_or(0.0) / 100.0) > kRowVatTolerance)
        group.offRate = true;
}

std::optional<RowSums> RunningRowSums::sums() const
{
    RowSums sums;
    const auto addGroup = [&sums](const Amounts &group) {
        sums.valuesSum += group.taxable;
        sums.vatSum += group.vat;
        sums.rowTotalsSum += group.total;
    };
    for (const Amounts *untaxed : {&m_withoutCode, &m_emptyCode}) {
        addGroup(*untaxed);
        sums.untaxedTaxable += untaxed->taxable;
        sums.untaxedVat += untaxed->vat;
    }
    for (const auto &[folded, group] : m_groups) {
        addGroup(group);
        const std::optional<VatCode> known = m_lookup(group.code);
        const std::optional<double> percent = known ? known->percent : std::nullopt;
        // One code whose rate differs from the one add checked against voids the whole result, so
        // every row must be added again.
        if (percent != group.checkedPercent)
            return std::nullopt;
        // bookedPercent also receives whether any row of the group strayed from the checked rate.
        sums.groups.append({group.code, known ? known->description : QString(),
                            bookedPercent(percent, group.offRate, group.taxable, group.vat), group.taxable, group.vat});
    }
    return sums;
}

} // namespace amb::invoicing
