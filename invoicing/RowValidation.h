#pragma once

#include "InvoiceMath.h"
#include "RowTypes.h"

#include <QChar>
#include <QString>
#include <optional>

namespace amb::invoicing {

// The row entry boxes as texts.
struct RowFields
{
    QChar type; // the chosen row type's letter; null when the list has no selection
    QString code;
    QString description;
    QString unit;
    QString unitDescription;
    QString quantity;
    QString unitPrice;
    QString discount;
    QString vat;
    QString vatDescription;
    QString depot;
    QString depotDescription;
};

struct RowContext
{
    bool customerExempt = false;
    bool refuseExemptVat = false; // the kind refuses VAT codes on rows of an exempt customer
    bool discounts = false;       // the kind has a row discount
    bool discountRangeChecked = true; // a row discount outside 0..100 is refused
    QString discountError = QStringLiteral("Errore : Sconto Errato");
    std::optional<double> vatPercent; // of the row's VAT code, when Iva gives one
    bool warehousePresent = false;
    bool depotRequired = false; // goods rows need a depot, text and service rows have none
};

struct RowCheck
{
    std::optional<FieldError> error;
    QString typeWord;
    // The boxes as the check leaves them (an empty amount becomes "0", a
    // text row loses its code, a text or service row its depot).
    RowFields fields;
    bool textRow = false;    // a text row: no item (id 0)
    bool checkStock = false; // the row passed and wants the stock question
};

// The check of a row before it is stored, in the order the rows page
// reports: the first failure ends it.
RowCheck checkRow(const RowFields &fields, const RowContext &context);

} // namespace amb::invoicing
