#include "KindBehaviour.h"

#include "DocumentController.h"
#include "DocumentPrint.h"
#include "EditorLayout.h"
#include "FieldLinks.h"
#include "HeaderParts.h"
#include "RowsParts.h"
#include "TotalsParts.h"
#include "WarehouseParts.h"

namespace amb::invoicing {

namespace {

// The sales and accompanying invoice: customer, price list, agent on the
// transport page, payment, transport, rows of every item type with stock
// question and delivery-note import, expenses with the VAT summary,
// warehouse movement and printing.
void salesInvoice(KindBehaviour &behaviour, DocumentController &controller, FieldLinks &links)
{
    const KindFeatures &features = controller.profile().features;
    behaviour.add(std::make_unique<InvoiceHeaderPart>(controller, links));
    behaviour.add(std::make_unique<PartyPart>(controller, links));
    if (features.priceList)
        behaviour.add(std::make_unique<PriceListPart>(controller, links));
    if (features.agent)
        behaviour.add(std::make_unique<AgentPart>(controller, links));
    behaviour.add(std::make_unique<PaymentPart>(controller, links));
    if (features.transportPage)
        behaviour.add(std::make_unique<TransportPart>(controller, links));
    behaviour.add(std::make_unique<ItemRowsPart>(controller, links));
    if (features.ddtImport)
        behaviour.add(std::make_unique<DeliveryNoteImportPart>(controller));
    behaviour.add(std::make_unique<ExpensesTotalsPart>(controller, links));
    if (features.warehouseMovement)
        behaviour.add(std::make_unique<MovementPart>(controller, links));
    behaviour.add(std::make_unique<DocumentPrint>(controller));
}

} // namespace

bool KindBehaviour::exists(DocKind kind)
{
    return kind == DocKind::FATVE;
}

std::unique_ptr<KindBehaviour> KindBehaviour::make(DocKind kind, DocumentController &controller)
{
    if (!exists(kind))
        return nullptr;
    auto behaviour = std::make_unique<KindBehaviour>(controller);
    switch (kind) {
    case DocKind::FATVE:
        salesInvoice(*behaviour, controller, *behaviour->m_links);
        break;
    default:
        return nullptr;
    }
    if (!behaviour->isComplete())
        return nullptr;
    return behaviour;
}

KindBehaviour::KindBehaviour(DocumentController &controller)
    : m_links(std::make_unique<FieldLinks>(controller))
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

std::optional<Outcome> KindBehaviour::checkBeforeSave()
{
    for (const auto &part : m_parts) {
        if (auto stop = part->checkBeforeSave())
            return stop;
    }
    return std::nullopt;
}

QList<ReportVariable> KindBehaviour::printVariables(const PrintScale &scale) const
{
    QList<ReportVariable> variables;
    for (const auto &part : m_parts)
        variables += part->printVariables(scale);
    return variables;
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
