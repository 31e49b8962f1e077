#pragma once

#include "IBase.h"

#include <QWidget>

namespace amb::siblings {

// The plain windows of the warehouse and payments modules: documents as a
// list of headers with their rows, and simple tables, all on the suite's
// record form.
struct DocumentKind
{
    QString code;        // numbering stem: "DDT", "ORDVE", ...
    int typeNumber = 0;  // numbering type
    QString caption;
    QString lockDescription;
};

class SiblingForms
{
public:
    static QWidget *document(IBase *base, const DocumentKind &kind);
    static QWidget *movements(IBase *base);
    static QWidget *table(IBase *base, const QString &table, const QString &caption, bool readOnly = false,
                          bool currentYearOnly = false);
    // The opening stock of the year (the menu shows it modal).
    static QWidget *openingStock(IBase *base);
    static QWidget *dueDates(IBase *base);
};

// Row and total amounts of a plain document: each row's taxable value,
// discounts (its own and the document's), VAT and total in euro and,
// converted, in lire; the header's totals from its rows.
class DocumentAmounts
{
public:
    static void computeRow(IBase &base, const QStringList &rowColumns, QVariantMap &row,
                           double documentDiscountPercent = 0.0);
    // Writes the header's totals, by the rows' own totals summed, into
    // `header` (euro and lire).
    static void writeHeaderTotals(IBase &base, const QStringList &headerColumns, QVariantMap &header,
                                  const QList<QVariantMap> &rows);
};

} // namespace amb::siblings
