/*
 * Drives the rows page of a document editor through the line edits that CodeFields finds by name
 * and the row type list found on the editor. The constructor links code boxes to their tables and
 * wires signals and focus events. The row type decides which registry an item code is looked up
 * in, and the found item fills the row's boxes and writes its id to tAppoArt, whose change decodes
 * the id back into a code. Leaving the quantity, discount, price or VAT box recomputes the row
 * amounts. Saving runs validateRow (checkRow, then the optional stock question), copies the boxes
 * into the record, fills the keys and stores the row. The editor's euro-edited flag ("E" or "N")
 * passes between the price box's text changes and its focus-out.
 */
#include "RowsPage.h"

#include "Amounts.h"
#include "Dates.h"
#include "Dialogs.h"
#include "DocumentEditor.h"
#include "FieldBinder.h"

#include <QComboBox>
#include <QLineEdit>

namespace amb::invoicing {

namespace {
// Panel whose page is shown when a row is refused.
const QString kRowsPanel = QStringLiteral("PanDettaglio");
// Error line on which row messages are shown.
const QString kRowsErrorLine = QStringLiteral("ErrBarRig");
} // namespace

// Parented to the editor, so the page is destroyed with it. The type list is found by object name
// on the editor.
RowsPage::RowsPage(DocumentEditor &editor, CodeFields &fields)
    : QObject(&editor)
    , m_editor(editor)
    , m_fields(fields)
    , m_types(editor.findChild<QComboBox *>(QStringLiteral("CBTipoRiga")))
{
    // The base pointer is read once here and captured by value in the focus lambdas below.
    IBase *base = editor.base();
    // Each call ties a code box to its description box, its table and its lookup.
    fields.codeTable(QStringLiteral("tUM"), QStringLiteral("tDescUM"), QStringLiteral("UM"), lookup::Units);
    fields.codeTable(QStringLiteral("tIva"), QStringLiteral("tDescIva"), QStringLiteral("Iva"), lookup::VatCodes);
    fields.codeTable(QStringLiteral("tDeposito"), QStringLiteral("tDescDeposito"), QStringLiteral("Depositi"), lookup::Depots);

    connect(m_types, &QComboBox::currentIndexChanged, this, &RowsPage::onTypeChanged);
    QLineEdit *code = fields.box(QStringLiteral("tArt"));
    connect(code, &QLineEdit::textChanged, this, &RowsPage::onItemCodeChanged);
    // tAppoArt holds the item id. Any change to it, typed or written by onItemCodeChanged, decodes
    // it back into the code box.
    connect(fields.box(QStringLiteral("tAppoArt")), &QLineEdit::textChanged, this, &RowsPage::decodeItemId);
    PageEvents &events = fields.events();
    events.onDoubleClick(code, [this] { itemLookup(); });

    QLineEdit *price = fields.box(QStringLiteral("tPUEuro"));
    // This also fires when code writes the box outside Browse, so callers that set the price
    // themselves reset the flag to "N" afterwards.
    connect(price, &QLineEdit::textChanged, this, [this] {
        if (m_editor.state() != DocumentEditor::Browse)
            m_editor.setEuroEdited(QStringLiteral("E"));
    });
    events.onFocusIn(price, [base, price] { base->selectControl(price); });
    // Leaving the price converts it to lire only if it was typed, then recomputes.
    events.onFocusOut(price, [this] { onEuroPriceLeft(); });
    // Quantity and row discount select their text on entry and recompute the amounts on exit.
    for (const char *name : {"tQNT", "tScontoRiga"}) {
        QLineEdit *box = fields.box(QString::fromLatin1(name));
        events.onFocusIn(box, [base, box] { base->selectControl(box); });
        events.onFocusOut(box, [this] { computeRowAmounts(); });
    }
    // A new VAT code changes the rate, so leaving its box recomputes too.
    events.onFocusOut(fields.box(QStringLiteral("tIva")), [this] { computeRowAmounts(); });
}

bool RowsPage::rowEditing() const
{
    // True while a row is being added or changed. Outside that mode the handlers below leave the
    // boxes alone.
    return m_editor.workingCopy().rowMode() != WorkingCopy::EditMode::None;
}

QChar RowsPage::currentType() const
{
    // The letter comes from the item data, not the shown text. For example, data "n" gives 'N',
    // and no selection or empty data gives a null QChar.
    const QString letter = m_types->currentData().toString();
    return letter.isEmpty() ? QChar() : letter.at(0).toUpper();
}

void RowsPage::setType(QChar letter)
{
    // A letter with no matching item leaves the current selection unchanged.
    const int index = m_types->findData(QString(letter));
    if (index >= 0)
        m_types->setCurrentIndex(index);
}

// --- row type and item ------------------------------------------------------------------

void RowsPage::onTypeChanged()
{
    QLineEdit *code = m_fields.box(QStringLiteral("tArt"));
    QLineEdit *description = m_fields.box(QStringLiteral("tDescRig"));
    // 'N' is the text row: it has no item code, only a typed description.
    const bool textRow = currentType() == QLatin1Char('N');
    if (textRow)
        code->clear();
    code->setEnabled(!textRow);
    description->setEnabled(textRow);
    // A text row's description is typed, an item's comes from its registry.
    if (QLineEdit *look = m_fields.box(textRow ? QStringLiteral("tQNT") : QStringLiteral("tDescUM"))) {
        // The description borrows an editable box's look (tQNT) for a text row and a read-only
        // description's look (tDescUM) otherwise.
        description->setPalette(look->palette());
        description->setFont(look->font());
    }
    // The registry depends on the type, so the code is looked up again under the new one.
    onItemCodeChanged();
}

void RowsPage::onItemCodeChanged()
{
    const QChar type = currentType();
    // Without a type the code is looked up nowhere, and a text row has none.
    if (!rowEditing() || !rowTypeInfo(type))
        return;
    std::optional<QSqlRecord> item;
    try {
        item = m_fields.archive().item(type, m_fields.text(QStringLiteral("tArt")));
    } catch (const DbError &) {
        return; // a code that cannot be looked up fills nothing
    }
    // An unknown code empties every filled box and sets the id to "0". Through the tAppoArt signal
    // that id decodes to nothing while editing, so the typed code stays for the row check.
    if (!item) {
        for (const char *name : {"tDescRig", "tUM", "tPU", "tPUEuro", "tIva", "tDeposito"})
            m_fields.setText(QString::fromLatin1(name), QString());
        m_fields.setText(QStringLiteral("tAppoArt"), QStringLiteral("0"));
        return;
    }
    // Column names come from the kind's profile: index 0 is unit, 1 is euro price, 2 is VAT code.
    const QStringList &priceFields = m_editor.profile().newRowPriceFields; // unit, euro price, VAT code
    auto column = [&item](const QString &name) { return item->value(name); };
    // Description and unit are overwritten only when the item has a value. The price is always
    // written, with a null price giving "0".
    if (!column(QStringLiteral("Descrizione")).isNull())
        m_fields.setText(QStringLiteral("tDescRig"), column(QStringLiteral("Descrizione")).toString());
    if (!column(priceFields.value(0)).isNull())
        m_fields.setText(QStringLiteral("tUM"), column(priceFields.value(0)).toString());
    const QVariant price = column(priceFields.value(1));
    // Writing the price fires its textChanged and sets the flag to "E". The conversion and the
    // reset to "N" that follow keep leaving the box from converting it again.
    m_fields.setText(QStringLiteral("tPUEuro"), price.isNull() ? QStringLiteral("0") : FieldBinder::text(price));
    m_fields.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
    m_editor.setEuroEdited(QStringLiteral("N"));
    // An exempt customer's row keeps its VAT code box as it is.
    if (!m_editor.customerExempt() && !column(priceFields.value(2)).isNull())
        m_fields.setText(QStringLiteral("tIva"), column(priceFields.value(2)).toString());
    m_fields.setText(QStringLiteral("tDeposito"), column(QStringLiteral("idDeposito")).toString());
    // The id is written last. Its textChanged runs decodeItemId, which shows the registry's own
    // code.
    m_fields.setText(QStringLiteral("tAppoArt"), column(QStringLiteral("id")).toString());
}

void RowsPage::decodeItemId()
{
    const QString id = m_fields.text(QStringLiteral("tAppoArt"));
    IBase *base = m_editor.base();
    if (id.isEmpty() || !base)
        return;
    // While a row is entered its type decides the registry; while rows are
    // browsed the stored type does, and the list follows it.
    const bool editing = rowEditing();
    QChar type = currentType();
    if (!editing) {
        // Only a single-letter stored type is used. Anything else gives a null type, and the code
        // below then returns without decoding.
        const QString stored = m_editor.workingCopy().row().value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
        type = stored.size() == 1 ? stored.at(0) : QChar();
    }
    try {
        // A browsed text row shows no code, and the list is set to 'N'.
        if (!editing && type == QLatin1Char('N')) {
            m_fields.setText(QStringLiteral("tArt"), QString());
            setType(type);
            return;
        }
        const RowTypeInfo *item = rowTypeInfo(type);
        if (!item)
            return;
        // Reads Codice from the type's registry for the row whose id matches.
        const QString code = base->decodeCode(QStringLiteral("id"), id, item->registry, QStringLiteral("Codice"), false);
        // While a row is entered, an id that names nothing (0 after a code
        // that matched nothing) leaves the typed code for the row check.
        if (!editing || !code.isEmpty())
            m_fields.setText(QStringLiteral("tArt"), code);
        // While browsing, setType moves the list. The onTypeChanged it triggers ends early in
        // onItemCodeChanged because no row is being edited.
        if (!editing)
            setType(type);
    } catch (const DbError &error) {
        m_fields.report(error);
    }
}

void RowsPage::itemLookup()
{
    IBase *base = m_editor.base();
    if (!base)
        return;
    // Cleared on every lookup so a price from an earlier price list lookup is never reused.
    m_priceListChosen = false;
    const QChar type = currentType();
    const RowTypeInfo *item = rowTypeInfo(type);
    if (!item)
        return;
    try {
        // A price list counts only when the header shows both its code and its description. Its id
        // is read from tAppoArt's sibling tAppoListini, where non-numeric text gives 0.
        const bool priceList = !m_fields.text(QStringLiteral("tListino")).isEmpty() && !m_fields.text(QStringLiteral("tDescListino")).isEmpty();
        const qint64 priceListId = m_fields.text(QStringLiteral("tAppoListini")).toLongLong();
        // The price list lookup is offered only if the row type has one and the list holds rows of
        // that type. Otherwise the type's own lookup is called as a member of the base.
        if (priceList && item->priceListLookup && m_fields.archive().priceListHasRows(priceListId, type)) {
            const QString error = base->openLookup(item->priceListLookup, {{{QStringLiteral("Codice"), priceListId}}});
            if (!error.isEmpty()) {
                ui::showMessage(error, m_editor.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, &m_editor);
                return;
            }
            m_priceListChosen = true;
        } else {
            (base->*item->lookup)();
        }
    } catch (const DbError &error) {
        m_fields.report(error);
        return;
    }
    // Result 1 is the chosen item id and result 2 the list price. An empty id, as after a
    // cancelled lookup, changes nothing.
    const QString chosen = base->lookupResult(1);
    const QString listPrice = base->lookupResult(2);
    if (chosen.isEmpty())
        return;
    {
        // The blocker keeps tAppoArt's signal from decoding here, so decodeItemId runs exactly
        // once below, even when the id is unchanged.
        const QSignalBlocker blocker(m_fields.box(QStringLiteral("tAppoArt")));
        m_fields.setText(QStringLiteral("tAppoArt"), chosen);
    }
    decodeItemId();
    // The decode rewrites the code, which refills the row from the registry, including its price.
    // Only after that does the list price replace the registry price.
    if (m_priceListChosen) {
        // The price list's price takes the place of the item's own.
        m_fields.setText(QStringLiteral("tPUEuro"), listPrice);
        m_fields.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
        m_editor.setEuroEdited(QStringLiteral("N"));
        m_priceListChosen = false;
    }
}

// --- amounts --------------------------------------------------------------------------------

void RowsPage::onEuroPriceLeft()
{
    // "E" means the price was typed since the last conversion. Only then is the hidden lire price
    // refreshed from it.
    if (m_editor.euroEdited() == QLatin1String("E")) {
        m_fields.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
        m_editor.setEuroEdited(QStringLiteral("N"));
    }
    computeRowAmounts();
}

void RowsPage::computeRowAmounts()
{
    if (!rowEditing())
        return;
    try {
        // Without a row or document discount box, its percent counts as "0".
        const bool rowDiscount = m_fields.box(QStringLiteral("tScontoRiga")) != nullptr;
        const bool documentDiscount = m_fields.box(QStringLiteral("tSconto")) != nullptr;
        RowTexts texts{m_fields.text(QStringLiteral("tQNT")), m_fields.text(QStringLiteral("tPUEuro")),
                       rowDiscount ? m_fields.text(QStringLiteral("tScontoRiga")) : QStringLiteral("0"),
                       documentDiscount ? m_fields.text(QStringLiteral("tSconto")) : QStringLiteral("0")};
        const QString vat = m_fields.text(QStringLiteral("tIva"));
        // An empty VAT code passes no rate. Otherwise the rate is read from the archive, which can
        // throw DbError.
        const std::optional<double> rate = vat.isEmpty() ? std::nullopt : m_fields.archive().vatPercent(vat);
        const RowAmounts amounts = invoicing::computeRowAmounts(texts, rate);
        // The texts are written back as they stand after the calculation, so the boxes show what
        // was computed from.
        m_fields.setText(QStringLiteral("tQNT"), texts.quantity);
        m_fields.setText(QStringLiteral("tPUEuro"), texts.unitPriceEuro);
        if (rowDiscount)
            m_fields.setText(QStringLiteral("tScontoRiga"), texts.rowDiscountPercent);
        if (documentDiscount)
            m_fields.setText(QStringLiteral("tSconto"), texts.documentDiscountPercent);

        // The discount total has no box and goes straight into the row record.
        m_editor.workingCopy().setRowValue(QStringLiteral("TotScontiEuro"), amounts.discounts);
        // Each amount is shown in its euro box and its hidden lire box.
        m_fields.showEuro(QStringLiteral("tImpRigaEuro"), QStringLiteral("tImpRiga"), amounts.taxable);
        m_fields.showEuro(QStringLiteral("tImposRigaEuro"), QStringLiteral("tImposRiga"), amounts.vat);
        m_fields.showEuro(QStringLiteral("tTotRigaEuro"), QStringLiteral("tTotRiga"), amounts.total);
    } catch (const DbError &error) {
        m_fields.report(error);
    }
}

// --- check and storing ------------------------------------------------------------------------

RowFields RowsPage::rowFields() const
{
    // A plain copy of the boxes' current texts for checkRow.
    RowFields f;
    f.type = currentType();
    f.code = m_fields.text(QStringLiteral("tArt"));
    f.description = m_fields.text(QStringLiteral("tDescRig"));
    f.unit = m_fields.text(QStringLiteral("tUM"));
    f.unitDescription = m_fields.text(QStringLiteral("tDescUM"));
    f.quantity = m_fields.text(QStringLiteral("tQNT"));
    f.unitPrice = m_fields.text(QStringLiteral("tPUEuro"));
    f.discount = m_fields.text(QStringLiteral("tScontoRiga"));
    f.vat = m_fields.text(QStringLiteral("tIva"));
    f.vatDescription = m_fields.text(QStringLiteral("tDescIva"));
    f.depot = m_fields.text(QStringLiteral("tDeposito"));
    f.depotDescription = m_fields.text(QStringLiteral("tDescDeposito"));
    return f;
}

bool RowsPage::validateRow()
{
    m_editor.clearErrors();
    IBase *base = m_editor.base();
    const KindProfile &profile = m_editor.profile();
    const RowFields fields = rowFields();
    // The type is stored in the row even when the check then refuses it.
    if (!fields.type.isNull())
        m_editor.workingCopy().setRowValue(QStringLiteral("TipoRiga"), QString(fields.type));

    // depotRequired, discountRangeChecked and discountError keep their RowContext defaults here.
    RowContext context;
    context.customerExempt = m_editor.customerExempt();
    context.refuseExemptVat = profile.features.vatExemptionRefusal;
    context.discounts = m_fields.box(QStringLiteral("tScontoRiga")) != nullptr;
    // The stock question is asked only if the base reports a warehouse and the kind's profile asks
    // for it.
    context.warehousePresent = base->values().warehousePresent && profile.features.stockQuestion;
    if (!fields.vat.isEmpty())
        context.vatPercent = m_fields.archive().vatPercent(fields.vat);
    const RowCheck check = checkRow(fields, context);

    // The boxes as the check left them: a text row has no item.
    if (check.textRow) {
        m_fields.setText(QStringLiteral("tArt"), QString());
        m_fields.setText(QStringLiteral("tAppoArt"), QStringLiteral("0"));
    }
    m_fields.setText(QStringLiteral("tQNT"), check.fields.quantity);
    m_fields.setText(QStringLiteral("tPUEuro"), check.fields.unitPrice);
    if (context.discounts)
        m_fields.setText(QStringLiteral("tScontoRiga"), check.fields.discount);
    m_fields.setText(QStringLiteral("tDeposito"), check.fields.depot);

    const int rowsPage = profile.pageOf(kRowsPanel);
    if (check.error) {
        m_editor.setPage(rowsPage);
        m_editor.showError(kRowsErrorLine, check.error->message, m_fields.box(check.error->box));
        return false;
    }
    // Only a row that passed asks about stock. An unparsable quantity counts as 0.
    if (check.checkStock) {
        const double quantity = Amounts::parse(check.fields.quantity).value_or(0.0);
        const StockCheck stock = base->stockAvailable(m_editor.rowCounter(), quantity, m_fields.text(QStringLiteral("tAppoArt")).toLongLong());
        // When stock is short and the user does not accept, the rows page is shown and the row is
        // refused.
        if (!stock.enough
            && !ui::askYesNo(QStringLiteral("Quantità Richiesta Non Disponibile in Giacenza.\nQuantità Massima Disponibile ")
                                 + Amounts::plainText(stock.available) + QStringLiteral("\nAccettare Comunque?"),
                             QString(), ui::Icon::None, ui::Button::Yes, &m_editor)) {
            m_editor.setPage(rowsPage);
            return false;
        }
    }
    // Recomputing after the rewrite keeps the amounts in step with the texts that will be stored.
    computeRowAmounts();
    return true;
}

void RowsPage::fillRowKeys()
{
    WorkingCopy &copy = m_editor.workingCopy();
    // Only a new row gets its key: the header date (converted from display form to ISO), the
    // internal number and the editor's row counter.
    if (copy.rowMode() == WorkingCopy::EditMode::Add) {
        copy.setRowValue(QStringLiteral("DataReg"), Dates::toIso(Dates::fromDisplay(m_fields.text(QStringLiteral("TDataReg")))));
        copy.setRowValue(QStringLiteral("NumInt"), m_fields.text(QStringLiteral("tNumInt")).toInt());
        copy.setRowValue(QStringLiteral("Riga"), m_editor.rowCounter());
    }
    markStockChange(copy.row());
}

void RowsPage::markStockChange(const QSqlRecord &row)
{
    // Articles, bills of materials and materials move stock: a change to one of
    // them may no longer match a movement already written.
    const QString type = row.value(QStringLiteral("TipoRiga")).toString().toUpper();
    // The type is uppercased but not trimmed. Every type other than "S" and "N", an empty one
    // included, sets the flag.
    if (type != QLatin1String("S") && type != QLatin1String("N"))
        m_editor.setStockRowsChanged(true);
}

void RowsPage::saveRow()
{
    if (!validateRow())
        return;
    // rowControlsToRecord returns the first box whose value could not be converted. Nothing is
    // stored then.
    if (QLineEdit *wrong = m_editor.rowControlsToRecord()) {
        m_editor.setPage(m_editor.profile().pageOf(kRowsPanel));
        m_editor.showError(kRowsErrorLine, QStringLiteral("Errore : Valore Numerico Errato"), wrong);
        return;
    }
    fillRowKeys();
    m_editor.workingCopy().storeRow();
    m_editor.showWorkingCopy();
    m_editor.rowToolbarIdle();
    // The totals step is optional and runs only when set.
    if (m_editor.steps().computeTotals)
        m_editor.steps().computeTotals();
    m_editor.showRowType();
}

void RowsPage::deleteRow()
{
    if (!ui::askYesNo(QStringLiteral("Si Desidera Eliminare la Riga Selezionata ?"), m_editor.title(), ui::Icon::None,
                      ui::Button::Yes, &m_editor))
        return;
    // The row is copied before deletion because the current row changes afterwards, and the flag
    // must use the deleted row's type.
    const QSqlRecord deleted = m_editor.workingCopy().row();
    m_editor.workingCopy().deleteCurrentRow();
    markStockChange(deleted);
    m_editor.showWorkingCopy();
    m_editor.rowToolbarIdle();
    if (m_editor.steps().computeTotals)
        m_editor.steps().computeTotals();
}

} // namespace amb::invoicing
