#include "InvoiceMath.h"

#include "Amounts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace amb::invoicing {

namespace {
double round2(double value)
{
    return Amounts::round(value, 2);
}
} // namespace

std::optional<double> Expense::euro() const
{
    return Amounts::parse(euroText);
}

bool Expense::inUse() const
{
    return euroText != QLatin1String("0") || !vatCode.isEmpty() || !description.isEmpty();
}

double expensesTotal(const QList<Expense> &expenses, const VatRateLookup &vatRate)
{
    double total = 0.0;
    for (const Expense &expense : expenses) {
        const auto euro = expense.euro();
        if (expense.description.isEmpty() || !euro || *euro <= 0)
            continue;
        double part = *euro;
        if (!expense.vatCode.isEmpty() && !expense.vatDescription.isEmpty()) {
            if (const auto rate = vatRate(expense.vatCode))
                part += round2(*euro * *rate / 100.0);
        }
        total += part;
    }
    return total;
}

std::optional<ExpenseError> validateExpenses(const QList<Expense> &expenses, bool rowsHaveVat)
{
    bool weighted = false;
    for (int i = 0; i < expenses.size(); ++i) {
        const Expense &expense = expenses[i];
        if (!expense.inUse())
            continue;
        const QString n = QString::number(i + 1);
        if (expense.description.isEmpty())
            return ExpenseError{QStringLiteral("Errore : Descrizione Spesa non Inserita"), QStringLiteral("DSSpesa") + n};
        const auto euro = expense.euro();
        if (!euro || *euro <= 0)
            return ExpenseError{QStringLiteral("Errore : Importo Spesa Errato"), QStringLiteral("EURSpesa") + n};
        if (!expense.vatCode.isEmpty() && expense.vatDescription.isEmpty())
            return ExpenseError{QStringLiteral("Errore : Codice IVA Errata"), QStringLiteral("IVASpesa") + n};
        if (expense.weighted && !expense.vatCode.isEmpty())
            return ExpenseError{QStringLiteral("Codice IVA Errata per Calcolo Ponderato"), QStringLiteral("IVASpesa") + n};
        if (!expense.weighted && expense.vatCode.isEmpty())
            return ExpenseError{QStringLiteral("Codice IVA non Iserita"), QStringLiteral("IVASpesa") + n};
        weighted = weighted || expense.weighted;
    }
    if (weighted && !rowsHaveVat)
        return ExpenseError{QStringLiteral("E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA"),
                            QStringLiteral("DSSpesa1")};
    return std::nullopt;
}

DocumentTotals computeTotals(const QList<VatGroup> &rowGroups, double rowValuesSum, double untaxedTaxable,
                             double untaxedVat, const QList<Expense> &expenses, const VatRateLookup &vatRate)
{
    auto amountOf = [](const Expense &expense) { return expense.euro().value_or(0.0); };

    double weighted = 0.0;
    for (const Expense &expense : expenses) {
        if (!expense.description.isEmpty() && expense.weighted)
            weighted += amountOf(expense);
    }
    const double factor = weighted > 0 && rowValuesSum > 0 ? weighted / rowValuesSum : 1.0;
    QList<bool> placed(expenses.size(), false);
    auto placeable = [](const Expense &expense) {
        return !expense.description.isEmpty() && !expense.vatCode.isEmpty() && !expense.vatDescription.isEmpty()
               && expense.euro().has_value();
    };

    DocumentTotals totals;
    double shares = 0.0;
    for (int i = 0; i < rowGroups.size(); ++i) {
        const VatGroup &group = rowGroups[i];
        VatSlot slot{group.code, group.description, group.taxable, round2(group.vat), group.percent};
        const double percent = group.percent.value_or(0.0);
        if (weighted > 0) {
            const bool last = i + 1 == rowGroups.size();
            const double share = last ? weighted - shares : round2(slot.taxable * factor);
            if (!last)
                shares += share;
            slot.taxable += share;
            slot.vat = round2(slot.taxable * percent / 100.0);
        }
        for (int e = 0; e < expenses.size(); ++e) {
            if (!placeable(expenses[e]) || expenses[e].vatCode != slot.code)
                continue;
            slot.taxable += amountOf(expenses[e]);
            slot.vat = round2(slot.taxable * percent / 100.0);
            placed[e] = true;
        }
        totals.slots.append(slot);
    }
    for (int e = 0; e < expenses.size(); ++e) {
        const Expense &expense = expenses[e];
        if (placed[e] || !placeable(expense))
            continue;
        const double amount = amountOf(expense);
        const std::optional<double> percent = vatRate(expense.vatCode);
        totals.slots.append(
            {expense.vatCode, expense.vatDescription, amount, round2(amount * percent.value_or(0.0) / 100.0), percent});
    }
    for (const VatSlot &slot : totals.slots) {
        totals.taxable += slot.taxable;
        totals.vat += slot.vat;
    }
    totals.taxable += untaxedTaxable;
    totals.vat += untaxedVat;
    totals.total = totals.vat + totals.taxable;
    return totals;
}

namespace {
// The sign of a slot: that of its taxable, or of its VAT when the taxable is 0.
int signOf(const VatSlot &slot)
{
    const double reference = slot.taxable != 0.0 ? slot.taxable : slot.vat;
    return reference > 0.0 ? 1 : reference < 0.0 ? -1 : 0;
}

// Gives `rest` to the first of `candidates` whose amount keeps the slot's
// sign (0 included); false when none can take it.
bool placeRest(QList<VatSlot> &slots, const QList<qsizetype> &candidates, double VatSlot::*amount, double rest,
               int decimals)
{
    for (const qsizetype i : candidates) {
        VatSlot &slot = slots[i];
        const double placed = Amounts::round(slot.*amount + rest, decimals);
        const int sign = signOf(slot);
        if (sign == 0 || placed * sign < 0.0)
            continue;
        slot.*amount = placed;
        return true;
    }
    return false;
}
} // namespace

QList<VatSlot> convertSummary(const QList<VatSlot> &euroSlots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                              const PrintCurrency &currency)
{
    QList<VatSlot> slots;
    TaxedAmount converted;
    for (const VatSlot &euro : euroSlots) {
        VatSlot slot = euro;
        slot.taxable = currency.converted(euro.taxable);
        slot.vat = euro.bearsVat() ? currency.converted(euro.vat) : 0.0;
        converted.taxable += slot.taxable;
        converted.vat += slot.vat;
        slots.append(slot);
    }
    // The slots by their taxable, largest in size first; of equal ones the
    // first in print order.
    QList<qsizetype> bySize(slots.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&slots](qsizetype a, qsizetype b) {
        return std::abs(slots[a].taxable) > std::abs(slots[b].taxable);
    });
    QList<qsizetype> bearingVat;
    std::copy_if(bySize.cbegin(), bySize.cend(), std::back_inserter(bearingVat),
                 [&slots](qsizetype i) { return slots[i].bearsVat(); });

    const auto rest = [&currency](double total, double untaxedPart, double inSlots) {
        return Amounts::round(currency.converted(total) - currency.converted(untaxedPart) - inSlots, currency.decimals);
    };
    const double taxableRest = rest(totals.taxable, untaxed.taxable, converted.taxable);
    const double vatRest = rest(totals.vat, untaxed.vat, converted.vat);
    if (taxableRest != 0.0)
        placeRest(slots, bySize, &VatSlot::taxable, taxableRest, currency.decimals);
    if (vatRest != 0.0)
        placeRest(slots, bearingVat, &VatSlot::vat, vatRest, currency.decimals);
    return slots;
}

} // namespace amb::invoicing
