#pragma once

#include "FieldLinks.h"
#include "InvoiceFields.h"
#include "KindBehaviour.h"
#include "RowValidation.h"

namespace amb::invoicing {

// Whether a row type of the kind moves stock (and so has a depot).
bool kindMovesStock(const KindProfile &profile);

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
    void showRowType() override;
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
    // Stores the row fields into the row being entered; the first field
    // whose text does not fit its column ("" when all were written).
    QString rowFieldsToRecord();
    void markStockChange(const QSqlRecord &row);
    void onTypeChanged();
    void onItemCodeChanged();
    void itemLookup();
    void onEuroPriceLeft();
    bool rowEditing() const;
    void setType(QChar letter);

    // The fields the part uses.
    const QString m_rowType = useField(invoicefield::RowType);
    const QString m_tArt = useField(invoicefield::ItemCode);
    const QString m_tDescRig = useField(invoicefield::RowDescription);
    const QString m_tUM = useField(QStringLiteral("tUM"));
    const QString m_tDescUM = useField(QStringLiteral("tDescUM"));
    const QString m_tQNT = useField(QStringLiteral("tQNT"));
    const QString m_tPUEuro = useField(QStringLiteral("tPUEuro"));
    const QString m_tScontoRiga = useField(QStringLiteral("tScontoRiga"), kind().has(KindPart::Discount));
    const QString m_tIva = useField(QStringLiteral("tIva"));
    const QString m_tDescIva = useField(QStringLiteral("tDescIva"));
    const QString m_tDeposito = useField(QStringLiteral("tDeposito"), kindMovesStock(kind()));
    const QString m_tDescDeposito = useField(QStringLiteral("tDescDeposito"), kindMovesStock(kind()));
    const QString m_tAppoArt = useField(QStringLiteral("tAppoArt"));
    const QString m_tPU = useField(QStringLiteral("tPU"));
    const QString m_tImpRiga = useField(QStringLiteral("tImpRiga"));
    const QString m_tImposRiga = useField(QStringLiteral("tImposRiga"));
    const QString m_tTotRiga = useField(QStringLiteral("tTotRiga"));
    const QString m_tImpRigaEuro = useField(QStringLiteral("tImpRigaEuro"));
    const QString m_tImposRigaEuro = useField(QStringLiteral("tImposRigaEuro"));
    const QString m_tTotRigaEuro = useField(QStringLiteral("tTotRigaEuro"));
    const QString m_tListino = useField(QStringLiteral("tListino"), kind().has(KindPart::PriceList));
    const QString m_tDescListino = useField(QStringLiteral("tDescListino"), kind().has(KindPart::PriceList));
    const QString m_tAppoListini = useField(QStringLiteral("tAppoListini"), kind().has(KindPart::PriceList));
    const QString m_tSconto = useField(QStringLiteral("tSconto"), kind().has(KindPart::Discount));
    const QString m_TDataReg = useField(invoicefield::Date);
    const QString m_tNumInt = useField(invoicefield::InternalNumber);
};

// The delivery notes a sales invoice bills: the rows toolbar's "D.D.T.",
// the picker on the invoice's customer and the chosen notes' rows appended
// to the working copy.
class DeliveryNoteImportPart : public EditorPart
{
public:
    explicit DeliveryNoteImportPart(PartHost &host);
    void describe(EditorLayout &layout) const override;
    bool rowCommand(const QString &key, Outcome *outcome) override;

    // Appends the chosen notes' rows, then (when any note was chosen) shows
    // the first row and recomputes the totals; the rows toolbar is reset
    // whatever happens. Throws DbError.
    void appendRows(const QList<struct ChosenNote> &notes);

private:
    // The fields the part uses.
    const QString m_partyId = useField(kind().headerParty.id);
    const QString m_TDataReg = useField(invoicefield::Date);
    const QString m_tNumInt = useField(invoicefield::InternalNumber);
};

} // namespace amb::invoicing
