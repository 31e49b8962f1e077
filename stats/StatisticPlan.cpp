/*
 * Turns a chosen statistic and the user's criteria into a StatisticPlan: the ordered passes over
 * document kinds, each adding or subtracting, plus how rows are keyed and split.
 * DocumentSource::of maps one document kind to the tables and columns those passes read, choosing
 * the customer or supplier registry by the kind's party. The balance takes the ticked kinds with
 * their notes subtracted and gives every row one fixed key. The other statistics take the invoices
 * of their own group, and that group's notes only when asked, keyed by party.
 */
#include "StatisticPlan.h"

namespace amb::stats {

namespace {

// Balance belongs to no single group, so it falls out of the switch to None; StatisticPlan::of
// handles Balance before it reaches this call.
StatisticsGroup groupOf(Statistic statistic)
{
    switch (statistic) {
    case Statistic::Sales:
        return StatisticsGroup::Sales;
    case Statistic::Purchases:
        return StatisticsGroup::Purchases;
    case Statistic::Services:
        return StatisticsGroup::Services;
    case Statistic::Balance:
        break;
    }
    return StatisticsGroup::None;
}

} // namespace

DocumentSource DocumentSource::of(const DocumentKind &kind)
{
    // Any party other than Customer is read against the supplier registry and its idFornitore
    // column.
    const bool customerSide = kind.party == KindParty::Customer;
    // The six amounts go lire then euro for tax, taxable and total, matching the work table's
    // amount columns; reordering them would put totals under the wrong columns.
    return {&kind,
            kind.headerTable(),
            customerSide ? QStringLiteral("Clienti") : QStringLiteral("Fornitori"),
            customerSide ? QStringLiteral("idCliente") : QStringLiteral("idFornitore"),
            {kind.lireColumn(QStringLiteral("Imposta")), kind.euroColumn(QStringLiteral("Imposta")),
             kind.lireColumn(QStringLiteral("Impon")), kind.euroColumn(QStringLiteral("Impon")),
             kind.lireColumn(QStringLiteral("Tot")), kind.euroColumn(QStringLiteral("Tot"))}};
}

StatisticPlan StatisticPlan::of(Statistic statistic, const StatisticCriteria &criteria)
{
    StatisticPlan plan;
    plan.split = criteria.split;
    // The kinds in the balance's order: invoices first, so that a statistic
    // of one group starts with its invoices and its notes follow.
    const QList<const DocumentKind *> kinds = DocumentKinds::inStatistics();
    if (statistic == Statistic::Balance) {
        // Invoices add up (purchases with the sales), notes subtract.
        for (const DocumentKind *kind : kinds) {
            // Unticked kinds are skipped, and ticked ones keep the order of inStatistics rather
            // than the set's order.
            if (criteria.balanceKinds.contains(kind))
                plan.passes.append({kind, kind->statistics.note ? Sign::Subtract : Sign::Add});
        }
        // The balance must not stop on an empty first pass, because its first kind may have no
        // documents while later kinds do.
        plan.firstPassDecides = false;
        plan.fixedKey = kBalanceKey;
        return plan;
    }
    const StatisticsGroup group = groupOf(statistic);
    for (const DocumentKind *kind : kinds) {
        if (kind->statistics.group != group)
            continue;
        // A note kind is dropped entirely unless subtractNotes is set, so sales without
        // subtraction run only their invoice passes.
        if (!kind->statistics.note)
            plan.passes.append({kind, Sign::Add});
        else if (criteria.subtractNotes)
            plan.passes.append({kind, Sign::Subtract});
    }
    // Only this branch copies partyId; a balance plan leaves it unset whatever the criteria say.
    plan.partyId = criteria.partyId;
    return plan;
}

} // namespace amb::stats
