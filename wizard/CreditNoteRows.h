#pragma once

#include "DocumentTotals.h"
#include "RowArithmetic.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace amb {
class IBase;
}

namespace amb::wizard {

struct SourceKind;
struct TargetKind;

// The key of a stored document.
struct DocumentKey
{
    QVariant dataReg; // as its table holds it
    qint32 numInt = 0;
};

// What a composed credit note takes beyond the columns copied from its
// source, so that it credits what the source charged: the expenses of an
// invoice as rows of their own, and for a note composed from a return note
// the customer's header fields and each row's price as the credit note's
// editor gives them. Runs in the composition's transaction; throws DbError.
class CreditNoteRows
{
public:
    CreditNoteRows(QSqlDatabase database, IBase &base, const TargetKind &note, const DocumentKey &key);

    // Credits what the invoice charged. Adds, after the note's `rows` rows,
    // a row for each expense the invoice charged: its description, quantity 1
    // at its amount, its VAT code at the rate the invoice's summary booked
    // it, as a text row that moves no stock. A weighted expense gives a row
    // for each VAT code of the invoice's rows, its part of the share the
    // invoice's totals gave that code (the weighted expenses share each code's
    // share in proportion to their amounts, the last taking what the others
    // leave). Then each code's rows are brought to the VAT the invoice's
    // summary charges the code: the invoice works out the VAT of a code that
    // an expense joins on the code's whole taxable, the note adds up its rows'
    // VAT, and the difference is spread over the code's rows (spreadThousandths).
    // Gives, one line each, the codes whose difference is more than the rows
    // can carry, which keep their own VAT.
    QStringList creditInvoice(const SourceKind &invoice, const DocumentKey &source, int rows);

    // Fills the header with the name, address, payment terms and agent of
    // the return note's customer as the editor fills them, and prices each
    // row as the editor prices it when its item is entered: the item's sale
    // price and VAT code (none for a customer exempt from VAT). A row whose
    // item gives no price, or a VAT code not in the table, keeps the return
    // note's own price without VAT; the text names it ("Riga 2 : ..."),
    // unless it is a text row with no amount.
    QStringList priceReturnedRows(const SourceKind &returnNote, const DocumentKey &source);

private:
    // One row of the note, priced.
    struct NoteRow
    {
        QString description;
        double quantity = 1.0;
        double price = 0.0;
        QVariant vatCode; // Null: none
        std::optional<double> rate;
        RowAmounts amounts;
    };

    // A row of `quantity` at `price`, by the row arithmetic, at `vatCode`
    // ("" none) with its VAT at `rate` (none: no VAT).
    static NoteRow priced(const QString &description, double quantity, double price, const QString &vatCode,
                          std::optional<double> rate);
    // The rows of the invoice's expenses, as creditInvoice says, from its
    // expenses and the summary its totals make.
    static QList<NoteRow> expenseRows(const QList<Expense> &expenses, const QList<VatSlot> &slots);
    // Brings each code's rows to the VAT of the code's lines of `slots`, as
    // creditInvoice says; the codes it could not, one line each.
    QStringList settleVat(const QList<VatSlot> &slots) const;
    double lire(double euro) const;
    QVariantList pricedValues(const NoteRow &row) const;
    void insert(const NoteRow &row, int riga) const;
    void update(const NoteRow &row, int riga) const;

    QSqlDatabase m_database;
    IBase &m_base;
    const TargetKind &m_note;
    DocumentKey m_key;
};

} // namespace amb::wizard
