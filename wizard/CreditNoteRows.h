#pragma once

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

    // Adds, after the note's `rows` rows, a row for each expense the invoice
    // charged: its description, quantity 1 at its amount, its VAT code, as a
    // text row that moves no stock. A weighted expense gives a row for each
    // VAT group of the invoice's rows, its share of the expense at the
    // group's code, the shares in proportion to the groups' taxable amounts
    // (the last takes what the others leave). The invoice's totals group
    // their VAT by code, the note's add its rows' VAT: the cent they may
    // differ by is moved onto the expense rows, a cent a row at most, never
    // onto a row without VAT and never turning a row's VAT negative, so that
    // the note's totals are the invoice's.
    void appendInvoiceExpenses(const SourceKind &invoice, const DocumentKey &source, int rows);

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

    // A row of `quantity` at `price` with the VAT of `vatCode` ("" none, a
    // code not in the table no VAT), by the row arithmetic.
    NoteRow priced(const QString &description, double quantity, double price, const QString &vatCode) const;
    // Moves `difference` (3 decimals) onto the VAT of `rows`, as appendInvoiceExpenses says.
    static void settleVat(QList<NoteRow> &rows, double difference);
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
