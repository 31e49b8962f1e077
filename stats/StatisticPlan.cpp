#include "StatisticPlan.h"

namespace amb::stats {

namespace {

// The euro twins of the customer-side kinds carry an "l" before "Euro".
DocumentSource source(DocumentKind kind, const QString &stem, bool customerSide)
{
    const QString euro = customerSide ? QStringLiteral("lEURO") : QStringLiteral("EURO");
    return {kind,
            stem + QStringLiteral("Tes"),
            customerSide ? QStringLiteral("Clienti") : QStringLiteral("Fornitori"),
            customerSide ? QStringLiteral("idCliente") : QStringLiteral("idFornitore"),
            {QStringLiteral("Imposta") + stem + QStringLiteral("Lire"), QStringLiteral("Imposta") + stem + euro,
             QStringLiteral("Impon") + stem + QStringLiteral("Lire"), QStringLiteral("Impon") + stem + euro,
             QStringLiteral("Tot") + stem + QStringLiteral("Lire"), QStringLiteral("Tot") + stem + euro}};
}

} // namespace

const DocumentSource &DocumentSource::of(DocumentKind kind)
{
    static const DocumentSource sources[] = {
        source(DocumentKind::SalesInvoices, QStringLiteral("FATVE"), true),
        source(DocumentKind::CreditNotes, QStringLiteral("FATNC"), true),
        source(DocumentKind::ServiceInvoices, QStringLiteral("FATSE"), true),
        source(DocumentKind::PurchaseInvoices, QStringLiteral("FATAC"), false),
        source(DocumentKind::DebitNotes, QStringLiteral("FATND"), false),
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
