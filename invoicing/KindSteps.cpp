#include "KindSteps.h"

#include "CodeFields.h"
#include "DocumentEditor.h"
#include "ExpensesPage.h"
#include "HeaderPage.h"
#include "RowsPage.h"
#include "SalesPrintSteps.h"

namespace amb::invoicing {

bool hasKindSteps(DocKind kind)
{
    return kind == DocKind::FATVE;
}

void installKindSteps(DocumentEditor &editor)
{
    switch (editor.profile().kind) {
    case DocKind::FATVE:
        installSalesSteps(editor);
        break;
    default:
        break;
    }
    // The warehouse movement, the delivery-note import and printing, as each
    // kind's profile asks for them.
    installMovementImportAndPrintSteps(editor);
}

void installSalesSteps(DocumentEditor &editor)
{
    if (!editor.base())
        return;
    // The page objects belong to the window and live as long as it.
    auto *fields = new CodeFields(editor);
    auto *header = new HeaderPage(editor, *fields);
    auto *rows = new RowsPage(editor, *fields);
    auto *expenses = new ExpensesPage(editor, *fields);

    DocumentEditor::Steps &steps = editor.steps();
    steps.validateHeader = [header](int mode) { return header->validateHeader(mode); };
    steps.validateTransport = [header] { return header->validateTransport(); };
    steps.validateExpenses = [expenses] { return expenses->validateExpenses(); };
    steps.computeTotals = [expenses] { expenses->computeExpensesTotal(); };
    steps.saveRow = [rows] { rows->saveRow(); };
    steps.deleteRow = [rows] { rows->deleteRow(); };
    steps.showRowItem = [rows] { rows->decodeItemId(); };
    steps.printVariables = [expenses](const PrintScale &scale) { return expenses->printVariables(scale); };
}

} // namespace amb::invoicing
