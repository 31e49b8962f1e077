/*
 * Wires the warehouse movement, the delivery-note import and printing into a DocumentEditor by
 * setting lambdas on its Steps. The movement check, write and delete read the editor's boxes and
 * the saved header, and run when the editor saves or deletes. The import opens the RicDDT picker
 * on the header party's box and hands the chosen notes to DeliveryNotes. DeliveryNotes appends
 * their rows to the working copy, and its row counter becomes the editor's. One DocumentPrint
 * serves both the print button and the print menu.
 */
#include "SalesPrintSteps.h"

#include "Database.h"
#include "Dates.h"
#include "DocumentEditor.h"
#include "DocumentPrint.h"
#include "RicDDT.h"
#include "WaitCursor.h"
#include "WarehouseMovement.h"

#include <QLineEdit>

namespace amb::invoicing {

namespace {

QString boxText(const DocumentEditor &editor, const QString &name)
{
    // A box the editor lacks reads as empty text; selectDeliveryNotes then treats the customer as
    // not given.
    auto *box = editor.findChild<QLineEdit *>(name);
    return box ? box->text() : QString();
}

// The movement check before a save: false, with the movement date in front,
// when no row of the working copy moves under the causal given.
bool checkRowsToMove(DocumentEditor &editor)
{
    editor.clearErrors();
    IBase *base = editor.base();
    if (WarehouseMovement(*base, editor.profile()).hasRowsToMove(boxText(editor, QStringLiteral("tCauMag"))))
        return true;
    // On refusal the editor moves to the warehouse panel's page and selects the movement date box
    // there.
    editor.setPage(editor.profile().pageOf(editor.profile().warehousePanel));
    if (auto *date = editor.findChild<QLineEdit *>(QStringLiteral("tDtMag")))
        base->selectControl(date);
    return false;
}

// The movement of a save, inside the save's transaction: only for a document
// that wants one, with a causal given and the warehouse module present.
qint32 writeMovement(DocumentEditor &editor, const DocumentStore::SaveContext &context)
{
    IBase *base = editor.base();
    const QSqlRecord &header = context.header;
    const QString causal = header.value(QStringLiteral("MMidCausaleDoc")).toString().trimmed();
    // Returns 0 when no movement is made: no base, no warehouse module, no movement wanted, or a
    // blank causal.
    if (!base || !base->values().warehousePresent || !editor.movementWanted() || causal.isEmpty())
        return 0;
    WarehouseMovement::Source source;
    source.movementDate = Dates::fromDb(header.value(QStringLiteral("MMDataReg")));
    source.causalCode = causal;
    // The document date is passed as display text, while the movement date stays a date value.
    source.documentDate = Dates::toDisplay(Dates::fromDb(header.value(QStringLiteral("DataReg"))));
    source.documentNumber = header.value(QStringLiteral("Numero")).toString();
    return WarehouseMovement(*base, editor.profile()).create(source);
}

// The linked movement, inside the delete's transaction.
void deleteMovement(DocumentEditor &editor)
{
    if (const auto link = WarehouseMovement::linkOf(editor.workingCopy().header()))
        WarehouseMovement(*editor.base(), editor.profile()).remove(*link);
}

} // namespace

void selectDeliveryNotes(DocumentEditor &editor)
{
    IBase *base = editor.base();
    const QString customer = boxText(editor, editor.profile().headerParty.id).trimmed();
    if (!base || customer.isEmpty())
        return;
    QList<ChosenNote> chosen;
    {
        // The picker is scoped so that it is destroyed before any rows are appended.
        RicDDT picker(*base, &editor);
        picker.setCustomerId(customer);
        picker.exec();
        chosen = picker.chosen();
    }
    appendDeliveryNoteRows(editor, chosen);
}

void appendDeliveryNoteRows(DocumentEditor &editor, const QList<ChosenNote> &notes)
{
    ui::WaitCursor wait;
    WorkingCopy &copy = editor.workingCopy();
    // The new rows take the header's date and internal number as typed, and start from the
    // editor's row counter; the counter append leaves in target is copied back afterwards.
    DeliveryNotes::Target target{Dates::fromDisplay(boxText(editor, QStringLiteral("TDataReg")).trimmed()),
                                 boxText(editor, QStringLiteral("tNumInt")).trimmed().toInt(), editor.rowCounter()};
    DeliveryNotes::ImportResult result;
    try {
        result = DeliveryNotes(copy.database()).append(copy, notes, target);
    } catch (const DbError &) {
        editor.setRowCounter(target.rowCounter);
        editor.showWorkingCopy();
        editor.rowToolbarIdle();
        throw;
    }
    editor.setRowCounter(target.rowCounter);
    // Stock rows added under an existing movement must bring its warning at save.
    if (result.stockRows)
        editor.setStockRowsChanged(true);
    // The first row is shown and the totals recomputed only when at least one note was handled.
    if (result.notesHandled > 0) {
        copy.setCurrentRow(0);
        editor.showWorkingCopy();
        if (editor.steps().computeTotals)
            editor.steps().computeTotals();
    }
    editor.rowToolbarIdle();
}

void installMovementImportAndPrintSteps(DocumentEditor &editor)
{
    DocumentEditor::Steps &steps = editor.steps();
    const KindProfile &profile = editor.profile();
    if (profile.features.warehouseMovement) {
        steps.checkRowsToMove = [&editor] { return checkRowsToMove(editor); };
        steps.writeMovement = [&editor](const DocumentStore::SaveContext &context) {
            return writeMovement(editor, context);
        };
        steps.deleteMovement = [&editor] { deleteMovement(editor); };
    }
    if (profile.features.ddtImport) {
        // The earlier rowCommand is captured by value and keeps serving every key but "BDDT"; a
        // rowCommand set after this install replaces this one.
        steps.rowCommand = [&editor, previous = steps.rowCommand](const QString &key) {
            if (key == QLatin1String("BDDT"))
                selectDeliveryNotes(editor);
            else if (previous)
                previous(key);
        };
    }
    // The one shared DocumentPrint lives as long as either print step holds it.
    const auto print = std::make_shared<DocumentPrint>(editor);
    steps.printDocument = [print](int destination, bool askSetup) { print->printDocument(destination, askSetup); };
    steps.printMenu = [print](const PrintMenuEntry &entry) { print->printMenu(entry); };
}

} // namespace amb::invoicing
