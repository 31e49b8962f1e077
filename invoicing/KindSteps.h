#pragma once

#include "KindProfile.h"

namespace amb::invoicing {

class DocumentEditor;

// True for the kinds whose own procedures are built; the module opens no
// editor for any other kind, so that none of them saves what it cannot check.
bool hasKindSteps(DocKind kind);

// Plugs the procedures of the editor's own kind into its steps; the editor
// calls it once it has loaded. A kind whose procedures are not installed
// here keeps the shared editor's defaults. Steps of other parts that chain
// to these (the rows toolbar's other commands) are installed after them.
void installKindSteps(DocumentEditor &editor);

// The sales and accompanying invoice (FATVE): header and transport pages,
// rows, expenses, VAT summary and totals.
void installSalesSteps(DocumentEditor &editor);

} // namespace amb::invoicing
