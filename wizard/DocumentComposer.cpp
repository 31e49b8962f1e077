/*
 * Supplies the program's composer: create builds an ArchiveComposer on the given base's services.
 */
#include "DocumentComposer.h"

#include "ArchiveComposer.h"

namespace amb::wizard {

DocumentComposer::~DocumentComposer() = default;

std::unique_ptr<DocumentComposer> DocumentComposer::create(IBase &base)
{
    return std::make_unique<ArchiveComposer>(base);
}

} // namespace amb::wizard
