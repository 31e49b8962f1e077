#include "KindBehaviour.h"

#include "DocumentController.h"
#include "DocumentKinds.h"
#include "DocumentPrint.h"
#include "EditorLayout.h"
#include "FieldLinks.h"
#include "HeaderParts.h"
#include "RowsParts.h"
#include "TotalsParts.h"
#include "WarehouseParts.h"

namespace amb::invoicing {

namespace {

// An invoice kind, made of the parts its profile names: the header with its
// checks, the counterparty, price list, agent, payment, transport page, rows
// (with the delivery-note import), the expenses with the VAT summary or the
// sums of the rows, the warehouse movement, and printing.
void invoice(KindBehaviour &behaviour, DocumentController &controller, FieldLinks &links)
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
    if (features.expensesPage)
        behaviour.add(std::make_unique<ExpensesTotalsPart>(controller, links));
    else
        behaviour.add(std::make_unique<RowSumTotalsPart>(controller, links));
    if (features.warehouseMovement)
        behaviour.add(std::make_unique<MovementPart>(controller, links));
    behaviour.add(std::make_unique<DocumentPrint>(controller));
}

} // namespace

bool KindBehaviour::exists(DocKind kind)
{
    // Every kind of the kinds table is an invoice made of the parts its profile names.
    return DocumentKinds::byKey(KindProfile::of(kind).stem) != nullptr;
}

std::unique_ptr<KindBehaviour> KindBehaviour::make(DocKind kind, DocumentController &controller)
{
    if (!exists(kind))
        return nullptr;
    auto behaviour = std::make_unique<KindBehaviour>(controller);
    invoice(*behaviour, controller, *behaviour->m_links);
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
