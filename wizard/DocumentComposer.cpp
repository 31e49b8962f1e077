#include "DocumentComposer.h"

#include "IBase.h"

namespace amb::wizard {

DocumentComposer::~DocumentComposer() = default;

namespace {

// Stands in until the composers are built: it writes nothing and says so.
class NoComposer : public DocumentComposer
{
public:
    CompositionResult compose(const CompositionRequest &) override
    {
        return {CompositionResult::Status::NothingWritten,
                QStringLiteral("Nessun documento creato: la creazione automatica dei documenti non è disponibile.")};
    }
};

} // namespace

std::unique_ptr<DocumentComposer> DocumentComposer::create(IBase &)
{
    return std::make_unique<NoComposer>();
}

} // namespace amb::wizard
