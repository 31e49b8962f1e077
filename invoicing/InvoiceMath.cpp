#include "InvoiceMath.h"

#include "Amounts.h"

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

double PrintScale::scaled(double euro) const
{
    return Amounts::round(euro * factor, decimals);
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
        VatSlot slot{group.code, group.description, group.taxable, round2(group.vat)};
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
        totals.slots.append({expense.vatCode, expense.vatDescription, amount,
                             round2(amount * vatRate(expense.vatCode).value_or(0.0) / 100.0)});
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

QList<VatSlot> convertSummary(const QList<VatSlot> &euroSlots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                              const PrintScale &scale)
{
    QList<VatSlot> slots;
    TaxedAmount before;
    for (qsizetype i = 0; i < euroSlots.size(); ++i) {
        VatSlot slot = euroSlots[i];
        if (i + 1 < euroSlots.size()) {
            slot.taxable = scale.scaled(slot.taxable);
            slot.vat = scale.scaled(slot.vat);
            before.taxable += slot.taxable;
            before.vat += slot.vat;
        } else {
            const auto rest = [&scale](double total, double untaxedPart, double slotsBefore) {
                return Amounts::round(scale.scaled(total) - scale.scaled(untaxedPart) - slotsBefore, scale.decimals);
            };
            slot.taxable = rest(totals.taxable, untaxed.taxable, before.taxable);
            slot.vat = rest(totals.vat, untaxed.vat, before.vat);
        }
        slots.append(slot);
    }
    return slots;
}

} // namespace amb::invoicing
