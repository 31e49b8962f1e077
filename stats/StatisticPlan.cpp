#include "StatisticPlan.h"

#include "DocumentKinds.h"

namespace amb::stats {

namespace {

// The statistics' kinds are the kinds table's statistics roles, in the same order.
static_assert(int(StatisticsRole::SalesInvoices) == int(DocumentKind::SalesInvoices));
static_assert(int(StatisticsRole::CreditNotes) == int(DocumentKind::CreditNotes));
static_assert(int(StatisticsRole::ServiceInvoices) == int(DocumentKind::ServiceInvoices));
static_assert(int(StatisticsRole::PurchaseInvoices) == int(DocumentKind::PurchaseInvoices));
static_assert(int(StatisticsRole::DebitNotes) == int(DocumentKind::DebitNotes));

// The header table, party and totals of the table's kind with that role.
DocumentSource source(DocumentKind kind)
{
    const amb::DocumentKind &entry = *DocumentKinds::byStatistics(StatisticsRole(int(kind)));
    const bool customerSide = entry.party == KindParty::Customer;
    return {kind,
            entry.headerTable(),
            customerSide ? QStringLiteral("Clienti") : QStringLiteral("Fornitori"),
            customerSide ? QStringLiteral("idCliente") : QStringLiteral("idFornitore"),
            {entry.lireColumn(QStringLiteral("Imposta")), entry.euroColumn(QStringLiteral("Imposta")),
             entry.lireColumn(QStringLiteral("Impon")), entry.euroColumn(QStringLiteral("Impon")),
             entry.lireColumn(QStringLiteral("Tot")), entry.euroColumn(QStringLiteral("Tot"))}};
}

} // namespace

const DocumentSource &DocumentSource::of(DocumentKind kind)
{
    static const DocumentSource sources[] = {
        source(DocumentKind::SalesInvoices),    source(DocumentKind::CreditNotes), source(DocumentKind::ServiceInvoices),
        source(DocumentKind::PurchaseInvoices), source(DocumentKind::DebitNotes),
    };
    return sources[int(kind)];
}

StatisticPlan StatisticPlan::of(Statistic statistic, const StatisticCriteria &criteria)
{
    StatisticPlan plan;
    plan.split = criteria.split;
    switch (statistic) {
    case Statistic::Sales:
        plan.passes = {{DocumentKind::SalesInvoices, Sign::Add}};
        if (criteria.subtractNotes)
            plan.passes.append({DocumentKind::CreditNotes, Sign::Subtract});
        plan.partyId = criteria.partyId;
        break;
    case Statistic::Purchases:
        plan.passes = {{DocumentKind::PurchaseInvoices, Sign::Add}};
        if (criteria.subtractNotes)
            plan.passes.append({DocumentKind::DebitNotes, Sign::Subtract});
        plan.partyId = criteria.partyId;
        break;
    case Statistic::Services:
        plan.passes = {{DocumentKind::ServiceInvoices, Sign::Add}};
        plan.partyId = criteria.partyId;
        break;
    case Statistic::Balance: {
        // Purchases add up with the sales, notes subtract.
        const Pass order[] = {{DocumentKind::SalesInvoices, Sign::Add},  {DocumentKind::PurchaseInvoices, Sign::Add},
                              {DocumentKind::ServiceInvoices, Sign::Add}, {DocumentKind::CreditNotes, Sign::Subtract},
                              {DocumentKind::DebitNotes, Sign::Subtract}};
        for (const Pass &pass : order) {
            if (criteria.balanceKinds.contains(pass.kind))
                plan.passes.append(pass);
        }
        plan.firstPassDecides = false;
        plan.fixedKey = kBalanceKey;
        break;
    }
    }
    return plan;
}

} // namespace amb::stats
