#include "KindBehaviour.h"

#include "DocumentKinds.h"
#include "DocumentModel.h"
#include "DocumentPrint.h"
#include "EditorLayout.h"
#include "FieldLinks.h"
#include "HeaderParts.h"
#include "PartHost.h"
#include "RowsParts.h"
#include "TotalsParts.h"
#include "WarehouseParts.h"

#include <algorithm>

namespace amb::invoicing {

namespace {

// An invoice kind, made of the parts its profile names: the header with its
// delivery date and discount, the counterparty, price list, transport page,
// agent, payment, rows (with the delivery-note import), the expenses with
// the VAT summary or the sums of the rows, the warehouse movement, and
// printing. The checks before a save run in this order (the transport
// page's carriers before the agent and payment it holds); the header's
// checks run by their place (checkorder). The header's own boxes come first
// so that a document shown again shows them before its counterparty fills
// the fields it gives.
void invoice(KindBehaviour &behaviour, PartHost &host, FieldLinks &links)
{
    const KindProfile &profile = host.profile();
    behaviour.add(std::make_unique<InvoiceHeaderPart>(host, links));
    if (profile.has(KindPart::DeliveryDate))
        behaviour.add(std::make_unique<DeliveryDatePart>(host, links));
    if (profile.has(KindPart::Discount))
        behaviour.add(std::make_unique<DiscountPart>(host, links));
    behaviour.add(std::make_unique<PartyPart>(host, links));
    if (profile.has(KindPart::PriceList))
        behaviour.add(std::make_unique<PriceListPart>(host, links));
    if (profile.has(KindPart::TransportPage))
        behaviour.add(std::make_unique<TransportPart>(host, links));
    if (profile.has(KindPart::Agent))
        behaviour.add(std::make_unique<AgentPart>(host, links));
    behaviour.add(std::make_unique<PaymentPart>(host, links));
    behaviour.add(std::make_unique<ItemRowsPart>(host, links));
    if (profile.has(KindPart::DeliveryNoteImport))
        behaviour.add(std::make_unique<DeliveryNoteImportPart>(host));
    if (profile.has(KindPart::ExpensesPage))
        behaviour.add(std::make_unique<ExpensesTotalsPart>(host, links));
    else
        behaviour.add(std::make_unique<RowSumTotalsPart>(host, links));
    if (profile.has(KindPart::WarehouseMovement))
        behaviour.add(std::make_unique<MovementPart>(host, links));
    behaviour.add(std::make_unique<DocumentPrint>(host));
}

} // namespace

const KindProfile &EditorPart::kind() const
{
    return m_host.profile();
}

bool KindBehaviour::exists(const KindProfile &profile)
{
    // Every kind of the kinds table is an invoice made of the parts its profile names.
    return profile.entry != nullptr;
}

std::unique_ptr<KindBehaviour> KindBehaviour::make(const KindProfile &profile, PartHost &host)
{
    if (!exists(profile))
        return nullptr;
    auto behaviour = std::make_unique<KindBehaviour>(host);
    invoice(*behaviour, host, *behaviour->m_links);
    if (!behaviour->isComplete())
        return nullptr;
    return behaviour;
}

KindBehaviour::KindBehaviour(PartHost &host)
    : m_host(host)
    , m_links(std::make_unique<FieldLinks>(host))
{
}

KindBehaviour::~KindBehaviour() = default;

void KindBehaviour::describe(EditorLayout &layout) const
{
    for (const auto &part : m_parts)
        part->describe(layout);
}

void KindBehaviour::attach()
{
    for (const auto &part : m_parts)
        part->attach();
}

HeaderFields KindBehaviour::headerFields() const
{
    HeaderFields fields;
    for (const auto &part : m_parts)
        part->readHeader(fields);
    return fields;
}

HeaderCheck KindBehaviour::checkHeader(const HeaderFields &fields, const HeaderContext &context, int mode) const
{
    std::vector<const EditorPart *> checking;
    for (const auto &part : m_parts) {
        if (part->headerCheckPlace() > 0)
            checking.push_back(part.get());
    }
    std::stable_sort(checking.begin(), checking.end(), [](const EditorPart *a, const EditorPart *b) {
        return a->headerCheckPlace() < b->headerCheckPlace();
    });
    HeaderCheck check;
    for (const EditorPart *part : checking) {
        if (!part->checkHeader(fields, context, check))
            return check;
    }
    if (mode != 1)
        HeaderValidation(m_host.archive(), m_host.profile()).checkDocument(fields, context, check);
    return check;
}

std::optional<Outcome> KindBehaviour::checkBeforeSave()
{
    for (const auto &part : m_parts) {
        if (auto stop = part->checkBeforeSave())
            return stop;
    }
    return std::nullopt;
}

QList<ReportVariable> KindBehaviour::printVariables(const PrintCurrency &currency) const
{
    QList<ReportVariable> variables;
    for (const auto &part : m_parts)
        variables += part->printVariables(currency);
    return variables;
}

QStringList KindBehaviour::missingFields(const DocumentModel &model) const
{
    QStringList missing;
    for (const auto &part : m_parts) {
        for (const QString &name : part->fieldNames()) {
            if (!model.has(name))
                missing << name;
        }
    }
    return missing;
}

bool KindBehaviour::rowCommand(const QString &key, Outcome *outcome)
{
    for (const auto &part : m_parts) {
        if (part->rowCommand(key, outcome))
            return true;
    }
    return false;
}

} // namespace amb::invoicing
