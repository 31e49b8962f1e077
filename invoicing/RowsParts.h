#pragma once

#include "FieldLinks.h"
#include "KindBehaviour.h"
#include "RowValidation.h"

namespace amb::invoicing {

// The rows page of a document: the row types, the item code looked up in
// the registry of its type (or chosen from the header's price list), the
// unit, VAT code and depot fields, the row amounts recomputed as the fields
// are left, and the row check and storing behind the rows toolbar.
class ItemRowsPart : public FieldPart, public RowsPart
{
public:
    using FieldPart::FieldPart;

    void describe(EditorLayout &layout) const override;
    void attach() override;

    Outcome saveRow() override;
    Outcome deleteRow() override;
    // Shows the item code of the current row (its id decoded).
    void showRowItem() override;
    QString storedItemCode(const QSqlRecord &row) const override;

    // The row's amounts from its fields, while the row is being entered.
    void computeRowAmounts();
    // The row check; an outcome when the row is refused (said on the page).
    std::optional<Outcome> validateRow();
    // Completes the row being stored: its key when it is new, and the flag
    // of stored rows that move stock.
    void fillRowKeys();
    RowFields rowFields() const;
    // The chosen row type's letter; null when none is chosen.
    QChar currentType() const;

private:
    void markStockChange(const QSqlRecord &row);
    void onTypeChanged();
    void onItemCodeChanged();
    void itemLookup();
    void onEuroPriceLeft();
    bool rowEditing() const;
    void setType(QChar letter);
};

// The delivery notes a sales invoice bills: the rows toolbar's "D.D.T.",
// the picker on the invoice's customer and the chosen notes' rows appended
// to the working copy.
class DeliveryNoteImportPart : public EditorPart
{
public:
    explicit DeliveryNoteImportPart(DocumentController &controller);
    void describe(EditorLayout &layout) const override;
    bool rowCommand(const QString &key, Outcome *outcome) override;

    // Appends the chosen notes' rows, then (when any note was chosen) shows
    // the first row and recomputes the totals; the rows toolbar is reset
    // whatever happens. Throws DbError.
    void appendRows(const QList<struct ChosenNote> &notes);
};

} // namespace amb::invoicing
