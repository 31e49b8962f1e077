#pragma once
// Shared by the warehouse movement, delivery-note import and print tests:
// the sales invoice editor as the module opens it, or with its header,
// transport and expense checks passing every document (they have tests of
// their own).
#include "HeaderParts.h"
#include "SalesFixture.h"
#include "TotalsParts.h"

namespace salestest {

struct AnyHeaderPart : InvoiceHeaderPart
{
    using InvoiceHeaderPart::InvoiceHeaderPart;
    Outcome validateHeader(int) override { return Outcome::ok(); }
};

template <class Part> struct Unchecked : Part
{
    using Part::Part;
    std::optional<Outcome> checkBeforeSave() override { return std::nullopt; }
};

inline std::unique_ptr<DocumentEditor> openWithSteps(IBase *base, bool anyHeader = false)
{
    DocumentController::BehaviourFactory factory;
    if (anyHeader) {
        factory = [](DocumentController &controller) {
            auto behaviour = KindBehaviour::make(KindProfile::of(DocumentKinds::of("FATVE")), controller);
            FieldLinks &links = behaviour->links();
            behaviour->replace<InvoiceHeaderPart>(std::make_unique<AnyHeaderPart>(controller, links));
            behaviour->replace<TransportPart>(std::make_unique<Unchecked<TransportPart>>(controller, links));
            behaviour->replace<AgentPart>(std::make_unique<Unchecked<AgentPart>>(controller, links));
            behaviour->replace<PaymentPart>(std::make_unique<Unchecked<PaymentPart>>(controller, links));
            behaviour->replace<ExpensesTotalsPart>(std::make_unique<Unchecked<ExpensesTotalsPart>>(controller, links));
            return behaviour;
        };
    }
    auto editor = std::make_unique<DocumentEditor>(base, KindProfile::of(DocumentKinds::of("FATVE")), factory);
    editor->show();
    QApplication::setActiveWindow(editor.get());
    if (!QTest::qWaitForWindowActive(editor.get()))
        qWarning("the editor did not become the active window");
    return editor;
}

} // namespace salestest
