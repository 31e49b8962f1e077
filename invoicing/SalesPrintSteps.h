#pragma once

#include "DeliveryNotes.h"

#include <QList>

namespace amb::invoicing {

class DocumentEditor;

// Plugs the warehouse movement, the delivery-note import and the printing
// into a document editor: the movement check and the movement written at
// save and deleted with the document (kinds that move stock), "BDDT" of the
// rows toolbar (kinds that import delivery notes; any row command already
// set keeps serving the other keys), and the print button with its menu.
// Install it after any other step that sets the rows toolbar's commands.
void installMovementImportAndPrintSteps(DocumentEditor &editor);

// "BDDT": the picker on the invoice's customer, then the chosen notes' rows
// appended to the working copy. Nothing happens without a customer.
void selectDeliveryNotes(DocumentEditor &editor);
// Appends the chosen notes' rows, then (when any note was chosen) shows the
// first row and recomputes the totals; the rows toolbar is reset whatever
// happens. Throws DbError.
void appendDeliveryNoteRows(DocumentEditor &editor, const QList<ChosenNote> &notes);

} // namespace amb::invoicing
