#pragma once

// Shared by the warehouse movement, delivery-note import and print tests:
// the sales invoice editor with those steps installed, as the module
// installs them after the editor's own.
#include "SalesFixture.h"
#include "SalesPrintSteps.h"

namespace salestest {

// With `anyHeader` the header, transport and expenses checks pass every
// document (they have tests of their own).
inline std::unique_ptr<DocumentEditor> openWithSteps(IBase *base, bool anyHeader)
{
    auto editor = openSales(base);
    installMovementImportAndPrintSteps(*editor);
    if (anyHeader) {
        editor->steps().validateHeader = {};
        editor->steps().validateTransport = {};
        editor->steps().validateExpenses = {};
    }
    return editor;
}

} // namespace salestest
