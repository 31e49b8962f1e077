/*
 * Turns the agent summary window's typed text into checks, run criteria and commission texts.
 * validateAgentSummary tests the boxes in a fixed order and stops at the first failure, naming the
 * box to select. criteriaOf converts an input that passed those checks. computeCommissions applies
 * the typed percentage to a run's net turnover. Dates and numbers are parsed here by the same
 * helpers for the checks and for the conversion, so text that passes a check converts the same
 * way.
 */
#include "AgentSummaryInput.h"

#include "Amounts.h"
#include "Dates.h"

#include <QLocale>

namespace amb::stats {

namespace {

// A text the mask parser rejects gives an invalid QDate, which is what the checks test with
// isValid.
QDate dateOf(const QString &masked)
{
    bool ok = false;
    const QDate date = Dates::fromMasked(masked, &ok);
    return ok ? date : QDate();
}

// Surrounding spaces are ignored; empty or non-whole text gives nothing, so " 42 " gives 42 and
// "4.2" or "" give nullopt.
std::optional<qint64> idOf(const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString commissionText(double amount)
{
    return Amounts::groupedText(amount, 2);
}

} // namespace

std::optional<double> percentageOf(const QString &text)
{
    return Amounts::parse(text);
}

std::optional<SummaryFailure> validateAgentSummary(const SummaryInput &input)
{
    const QString wrongDate = QStringLiteral("Errore : Data Richiesta Errata");
    const QDate start = dateOf(input.start);
    if (!start.isValid())
        return SummaryFailure{wrongDate, SummaryField::PeriodStart};
    const QDate end = dateOf(input.end);
    if (!end.isValid())
        return SummaryFailure{wrongDate, SummaryField::PeriodEnd};
    if (start > end)
        return SummaryFailure{QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta"),
                              SummaryField::PeriodStart};
    // The customer is optional: it is checked only when a code is typed, and then it needs a name
    // found and a whole-number hidden id.
    if (!input.customerCode.isEmpty() && (input.customerName.isEmpty() || !idOf(input.customerId)))
        return SummaryFailure{QStringLiteral("Errore : Codice Cliente Errato"), SummaryField::CustomerCode};
    if (input.agentCode.isEmpty())
        return SummaryFailure{QStringLiteral("Errore : Codice Agente non Inserito"), SummaryField::AgentCode};
    if (input.agentName.isEmpty() || !idOf(input.agentId))
        return SummaryFailure{QStringLiteral("Errore : Codice Agente Errato"), SummaryField::AgentCode};
    const std::optional<double> percentage = percentageOf(input.percentage);
    if (!percentage)
        return SummaryFailure{QStringLiteral("Errore : Percentuale Errata"), SummaryField::Percentage};
    // Both bounds are allowed, so 0 and 100 pass and 100.01 fails.
    if (*percentage < 0.0 || *percentage > 100.0)
        return SummaryFailure{QStringLiteral("Errore : Percentuale non compresa tra 0 - 100"),
                              SummaryField::Percentage};
    return std::nullopt;
}

AgentSummaryCriteria criteriaOf(const SummaryInput &input)
{
    AgentSummaryCriteria criteria;
    criteria.from = dateOf(input.start);
    criteria.to = dateOf(input.end);
    // The 0 fallback is reached only when the id does not parse, which the agent check refuses
    // before a run.
    criteria.agentId = idOf(input.agentId).value_or(0);
    if (!input.customerCode.isEmpty())
        criteria.customerId = idOf(input.customerId);
    return criteria;
}

Commissions computeCommissions(const AgentTotals &totals, const QString &percentage)
{
    const std::optional<double> rate = percentageOf(percentage);
    if (!rate)
        return {QStringLiteral("0"), QStringLiteral("0")};
    // Example: a net taxable of 1000 at a percentage of 12.5 gives 1000 × 12.5 / 100 = 125,
    // written with two decimals; a net below zero gives a negative commission.
    return {commissionText(netTaxable(totals) * *rate / 100.0), commissionText(netTotal(totals) * *rate / 100.0)};
}

} // namespace amb::stats
