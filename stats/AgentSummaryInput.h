#pragma once

#include "AgentSummary.h"

#include <QString>
#include <optional>

namespace amb::stats {

// What the agent summary's criteria read from the window's boxes, as typed:
// the masked period, the customer's code, name and hidden id, the agent's
// code, name and hidden id, and the commission percentage.
struct SummaryInput
{
    QString start;
    QString end;
    QString customerCode;
    QString customerName;
    QString customerId;
    QString agentCode;
    QString agentName;
    QString agentId;
    QString percentage;
};

// The box a failed check selects.
enum class SummaryField { PeriodStart, PeriodEnd, CustomerCode, AgentCode, Percentage };

struct SummaryFailure
{
    QString message;
    SummaryField field = SummaryField::PeriodStart;

    bool operator==(const SummaryFailure &) const = default;
};

// The checks before a run or a print, in order; the first that fails, or
// nothing. The hidden ids must hold whole numbers: a code whose id is not
// one is refused as a wrong code.
std::optional<SummaryFailure> validateAgentSummary(const SummaryInput &input);

// The criteria of an input that passed the checks.
AgentSummaryCriteria criteriaOf(const SummaryInput &input);

// The percentage as typed, when it is a number.
std::optional<double> percentageOf(const QString &text);

// The commission on the taxable amounts and on the totals, sales and
// services less credit notes, at the percentage typed; each with two
// decimals in the workstation's number format ("1.234,50", "-80,00"), both
// "0" when the percentage is not a number.
struct Commissions
{
    QString onTaxable;
    QString onTotal;

    bool operator==(const Commissions &) const = default;
};
Commissions computeCommissions(const AgentTotals &totals, const QString &percentage);

} // namespace amb::stats
