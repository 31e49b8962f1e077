#pragma once

#include <QSqlRecord>

#include "CodeFields.h"
#include "RowValidation.h"

#include <QObject>

class QComboBox;
class QLineEdit;

namespace amb::invoicing {

class DocumentEditor;

// The rows page of a document: the row types, the item code looked up in
// the registry of its type (or chosen from the header's price list), the
// unit, VAT code and depot fields, the row amounts recomputed as the boxes
// are left, and the row check and storing behind the rows toolbar.
class RowsPage : public QObject
{
public:
    RowsPage(DocumentEditor &editor, CodeFields &fields);

    // The row's amounts from its boxes, while the row is being entered.
    void computeRowAmounts();
    // The row check; false when the row is refused (said on the page).
    bool validateRow();
    // Completes the row being stored: its key when it is new, and the
    // flag of stored rows that move stock.
    void fillRowKeys();
    // The rows toolbar's Salva and Elimina.
    void saveRow();
    void deleteRow();
    // Shows the item code of the current row (the id box decoded).
    void decodeItemId();

    RowFields rowFields() const;
    // The chosen row type's letter; null when the list has no selection.
    QChar currentType() const;

private:
    void markStockChange(const QSqlRecord &row);
    void onTypeChanged();
    void onItemCodeChanged();
    void itemLookup();
    void onEuroPriceLeft();
    bool rowEditing() const;
    void setType(QChar letter);

    DocumentEditor &m_editor;
    CodeFields &m_fields;
    QComboBox *m_types = nullptr;
    bool m_priceListChosen = false;
};

} // namespace amb::invoicing
