#include "InvoiceMath.h"

#include "Amounts.h"
#include "Logging.h"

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

qint64 cents(double euro)
{
    return qRound64(euro * 100.0);
}

// The VAT of `amount` at `percent`, to the cent.
double vatAt(double amount, double percent)
{
    return round2(amount * percent / 100.0);
}

// The amount of an expense the expenses total counts: one with a
// description and an amount above 0.
std::optional<double> countedAmount(const Expense &expense)
{
    const std::optional<double> euro = expense.euro();
    if (expense.description.isEmpty() || !euro || *euro <= 0)
        return std::nullopt;
    return euro;
}

} // namespace

double expensesTotal(const QList<Expense> &expenses, const VatRateLookup &vatRate)
{
    double total = 0.0;
    for (const Expense &expense : expenses) {
        const std::optional<double> euro = countedAmount(expense);
        if (!euro)
            continue;
        double part = *euro;
        if (!expense.vatCode.isEmpty() && !expense.vatDescription.isEmpty()) {
            if (const auto rate = vatRate(expense.vatCode))
                part += vatAt(*euro, *rate);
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

void bookExpenseOnlyVat(QList<VatSlot> &slots, const QList<Expense> &expenses, double bookedExpenses)
{
    // The VAT of the expenses alone, in cents: the booked total less what
    // the expenses total counts of the others (as expensesTotal counts it).
    qint64 aloneVat = cents(bookedExpenses);
    QList<qsizetype> alone; // the slots, in the order of their expenses
    QList<double> aloneAmounts;
    qsizetype nextAlone = 0;
    for (const Expense &expense : expenses) {
        const std::optional<double> counted = countedAmount(expense);
        if (counted)
            aloneVat -= cents(*counted);
        if (!expense.joinsSummary())
            continue;
        const auto group = std::find_if(slots.cbegin(), slots.cend(), [&expense](const VatSlot &slot) {
            return !slot.expenseAlone && slot.code == expense.vatCode;
        });
        if (group != slots.cend()) {
            if (counted)
                aloneVat -= cents(vatAt(*counted, group->percent.value_or(0.0)));
            continue;
        }
        while (nextAlone < slots.size() && !slots[nextAlone].expenseAlone)
            ++nextAlone;
        if (nextAlone == slots.size())
            return;
        if (counted) {
            alone.append(nextAlone);
            aloneAmounts.append(*counted);
        }
        ++nextAlone;
    }
    qint64 today = 0;
    for (const qsizetype i : std::as_const(alone))
        today += cents(slots[i].vat);
    if (alone.isEmpty() || today == aloneVat)
        return;

    // One code for all of them: the rate that gives their booked VAT, to
    // as few decimals as it takes; a single expense takes its VAT whatever
    // the rate.
    const auto sameCode = [&](qsizetype i) { return slots[i].code == slots[alone.first()].code; };
    if (aloneVat >= 0 && std::all_of(alone.cbegin(), alone.cend(), sameCode)) {
        const double amounts = std::accumulate(aloneAmounts.cbegin(), aloneAmounts.cend(), 0.0);
        const double exact = amounts != 0.0 ? double(aloneVat) / amounts : 0.0;
        for (int decimals = 0; decimals <= 2; ++decimals) {
            const double rate = Amounts::round(exact, decimals);
            qint64 vat = 0;
            for (const double amount : std::as_const(aloneAmounts))
                vat += cents(vatAt(amount, rate));
            if (vat != aloneVat)
                continue;
            for (qsizetype k = 0; k < alone.size(); ++k) {
                slots[alone[k]].vat = vatAt(aloneAmounts[k], rate);
                slots[alone[k]].percent = rate;
            }
            return;
        }
        if (alone.size() == 1) {
            slots[alone.first()].vat = double(aloneVat) / 100.0;
            slots[alone.first()].percent = exact;
            return;
        }
    }
    for (const qsizetype i : std::as_const(alone))
        slots[i].vatAsBooked = false;
}

namespace {
// The sign of a slot: that of its taxable, or of its VAT when the taxable is 0.
int signOf(const VatSlot &slot)
{
    const double reference = slot.taxable != 0.0 ? slot.taxable : slot.vat;
    return reference > 0.0 ? 1 : reference < 0.0 ? -1 : 0;
}

// Spreads `rest` over `candidates`, one unit of the last decimal each, in
// their order, passing over a slot that has no amount or would change sign
// with its unit. False, and nothing moved, when they cannot take it all.
bool spreadRest(QList<VatSlot> &slots, const QList<qsizetype> &candidates, double VatSlot::*amount, double rest,
                int decimals)
{
    const double unit = std::pow(10.0, -decimals);
    const qint64 units = qRound64(rest / unit);
    const double step = units > 0 ? unit : -unit;
    QList<qsizetype> takers;
    for (const qsizetype i : candidates) {
        if (takers.size() == std::abs(units))
            break;
        const VatSlot &slot = slots[i];
        const int sign = signOf(slot);
        if (sign != 0 && Amounts::round(slot.*amount + step, decimals) * sign >= 0.0)
            takers.append(i);
    }
    if (takers.size() < std::abs(units))
        return false;
    for (const qsizetype i : std::as_const(takers))
        slots[i].*amount = Amounts::round(slots[i].*amount + step, decimals);
    return true;
}

// The slots in one currency, added up to `totals` less `untaxed` as far as
// rounding goes (see convertSummary); what is left over is returned.
TaxedAmount addUp(QList<VatSlot> &slots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                  const PrintCurrency &currency)
{
    // The slots by their taxable, largest in size first; of equal ones the
    // first in print order.
    QList<qsizetype> bySize(slots.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&slots](qsizetype a, qsizetype b) {
        return std::abs(slots[a].taxable) > std::abs(slots[b].taxable);
    });
    QList<qsizetype> forTaxable = bySize;
    std::stable_partition(forTaxable.begin(), forTaxable.end(), [&slots](qsizetype i) { return !slots[i].expenseAlone; });
    const bool vatInDoubt =
        std::any_of(slots.cbegin(), slots.cend(), [](const VatSlot &slot) { return !slot.vatAsBooked; });
    QList<qsizetype> forVat;
    std::copy_if(bySize.cbegin(), bySize.cend(), std::back_inserter(forVat), [&slots, vatInDoubt](qsizetype i) {
        return slots[i].bearsVat() && (!vatInDoubt || !slots[i].vatAsBooked);
    });

    TaxedAmount inSlots;
    for (const VatSlot &slot : std::as_const(slots)) {
        inSlots.taxable += slot.taxable;
        inSlots.vat += slot.vat;
    }
    const auto rest = [&currency](double total, double untaxedPart, double inSlots) {
        return Amounts::round(currency.converted(total) - currency.converted(untaxedPart) - inSlots, currency.decimals);
    };
    TaxedAmount left{rest(totals.taxable, untaxed.taxable, inSlots.taxable), rest(totals.vat, untaxed.vat, inSlots.vat)};
    if (left.taxable != 0.0 && spreadRest(slots, forTaxable, &VatSlot::taxable, left.taxable, currency.decimals))
        left.taxable = 0.0;
    if (left.vat != 0.0 && spreadRest(slots, forVat, &VatSlot::vat, left.vat, currency.decimals))
        left.vat = 0.0;
    return left;
}
} // namespace

QList<VatSlot> convertSummary(const QList<VatSlot> &euroSlots, const TaxedAmount &totals, const TaxedAmount &untaxed,
                              const PrintCurrency &currency, const QString &document)
{
    // The euro page first, then each of its lines converted.
    const PrintCurrency euro = PrintCurrency::euro();
    QList<VatSlot> slots;
    for (VatSlot slot : euroSlots) {
        slot.taxable = euro.converted(slot.taxable);
        slot.vat = slot.bearsVat() ? euro.converted(slot.vat) : 0.0;
        slots.append(slot);
    }
    TaxedAmount left = addUp(slots, totals, untaxed, euro);
    if (!currency.isEuro()) {
        for (qsizetype i = 0; i < slots.size(); ++i) {
            // A taxable typed finer than the cent (an expense of 0,125) is
            // booked so, and converts as it was typed.
            const double finer = euroSlots[i].taxable - euro.converted(euroSlots[i].taxable);
            slots[i].taxable = currency.converted(slots[i].taxable + finer);
            slots[i].vat = currency.converted(slots[i].vat);
        }
        left = addUp(slots, totals, untaxed, currency);
    }
    if (left.taxable != 0.0 || left.vat != 0.0) {
        qCWarning(lcInvoicing, "The VAT summary of %s in %s is %s of taxable and %s of VAT off the booked totals, "
                               "more than rounding: printed as computed",
                  qPrintable(document), qPrintable(currency.name), qPrintable(Amounts::plainText(left.taxable)),
                  qPrintable(Amounts::plainText(left.vat)));
    }
    return slots;
}

} // namespace amb::invoicing
