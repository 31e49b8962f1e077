/*
 * Holds the rows as editor parts that work on named fields of a DocumentModel rather than on
 * widgets. ItemRowsPart lays out the rows toolbar and frame, then in attach routes the model's
 * change notifications by field name to the type, item code, item id and price handlers. Its flow
 * matches the rows page: the type picks the registry, the found item fills the fields and sets the
 * id, the id decodes back into a code, and leaving amount fields recomputes. saveRow validates,
 * collects the row-scoped fields into the working copy, fills keys and stores.
 * DeliveryNoteImportPart adds the D.D.T. button, appends the chosen notes' rows, advances the
 * working copy's row counter and raises the stock-rows flag when needed.
 */
#include "RowsParts.h"

#include "Amounts.h"
#include "Dates.h"
#include "DeliveryNotes.h"
#include "Dialogs.h"
#include "DocumentModel.h"
#include "EditorLayout.h"
#include "HeaderParts.h"
#include "PartHost.h"
#include "RicDDT.h"
#include "RowTypes.h"
#include "WaitCursor.h"
#include "WorkingCopy.h"

namespace amb::invoicing {

namespace {
// Panel whose page failOnPage shows when a row is refused.
const QString kRowsPanel = QStringLiteral("PanDettaglio");

// Converts UTF-8 literals such as accented labels.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// True if any row type the kind offers moves stock. A kind with no row types gives false, and then
// has no depot line.
bool kindMovesStock(const KindProfile &profile)
{
    for (const RowType &type : profile.rowTypes) {
        if (movesStock(type.letter))
            return true;
    }
    return false;
}

void ItemRowsPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    const KindProfile &profile = layout.profile();
    // The D.D.T. button of DeliveryNoteImportPart uses 50.
    layout.addRowButton(QStringLiteral("BNuovo"), QStringLiteral("Nuovo"), 10);
    layout.addRowButton(QStringLiteral("BModifica"), QStringLiteral("Modifica"), 20);
    layout.addRowButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla"), 30);
    layout.addRowButton(QStringLiteral("BSalva"), QStringLiteral("Salva"), 40);
    layout.addRowButton(QStringLiteral("BElimina"), QStringLiteral("Elimina"), 60);

    QList<LineSpec> lines = {
        {QStringLiteral("Codice"), {B::text(m_tArt, QString(), 30), B::text(m_tDescRig, QStringLiteral("Descrizione"), 100)}},
        {QStringLiteral("UM"), {B::text(m_tUM, QStringLiteral("UM"), 5), B::description(m_tDescUM)}},
        {s("Quantità"), {B::text(m_tQNT, QStringLiteral("Quantita"), 0, KeyKind::Number)}},
        {QStringLiteral("P.U. Euro"), {B::text(m_tPUEuro, QStringLiteral("PUnitEuro"), 0, KeyKind::Number)}},
    };
    // The discount line exists only for kinds with a discount part, which is why later code checks
    // model.has(m_tScontoRiga).
    if (profile.has(KindPart::Discount))
        lines.append({QStringLiteral("% Sconto"), {B::text(m_tScontoRiga, QStringLiteral("Sconto"), 0, KeyKind::Number)}});
    lines.append({QStringLiteral("Cod. IVA"), {B::text(m_tIva, QStringLiteral("CdIva"), 5), B::description(m_tDescIva)}});
    // The depot line exists only for stock-moving kinds. That is why depot fields are read and
    // written with the IfAny calls.
    if (kindMovesStock(profile))
        lines.append({QStringLiteral("Deposito"), {B::text(m_tDeposito, QStringLiteral("Deposito"), 5),
                                                   B::description(m_tDescDeposito)}});
    // Hidden fields: the item id, the lire price and the lire amounts, written by code rather than
    // typed.
    lines.append({QString(), {B::hidden(m_tAppoArt, QStringLiteral("idArticolo")),
                              B::hidden(m_tPU, QStringLiteral("PUnitLit")),
                              B::hidden(m_tImpRiga, QStringLiteral("ValoreLit"), 10),
                              B::hidden(m_tImposRiga, QStringLiteral("ImpostaLit"), 10),
                              B::hidden(m_tTotRiga, QStringLiteral("TotRigaLit"), 10)}});
    lines.append({QStringLiteral("Imponibile Euro"), {B::shown(m_tImpRigaEuro, QStringLiteral("ValoreEuro"))}});
    lines.append({QStringLiteral("Imposta Euro"), {B::shown(m_tImposRigaEuro, QStringLiteral("ImpostaEuro"))}});
    lines.append({QStringLiteral("Totale Euro"), {B::shown(m_tTotRigaEuro, QStringLiteral("TotRigaEuro"))}});
    // Every box is row-scoped, so collect with Scope::Row gathers all of them into the row record.
    for (LineSpec &line : lines) {
        for (BoxSpec &box : line.boxes)
            box.scope = DocumentModel::Scope::Row;
    }
    layout.addFrame(kRowsPanel, {QStringLiteral("FRMDati"), QString(), lines, 0});
}

void ItemRowsPart::attach()
{
    DocumentModel &model = m_links.model();
    // The row type is a row-scoped text field with no column name of its own. The type reaches the
    // record through TipoRiga in validateRow.
    model.define({m_rowType, QString(), DocumentModel::Scope::Row, DocumentModel::Kind::Text});
    m_links.codeTable(m_tUM, m_tDescUM, QStringLiteral("UM"), lookup::Units);
    m_links.codeTable(m_tIva, m_tDescIva, QStringLiteral("Iva"), lookup::VatCodes);
    m_links.codeTable(m_tDeposito, m_tDescDeposito, QStringLiteral("Depositi"), lookup::Depots);

    // One handler serves every field change and dispatches on the field's name. A price change
    // marks the euro price as typed, except while browsing.
    QObject::connect(&model, &DocumentModel::changed, &m_links, [this](const QString &name) {
        if (name == m_rowType)
            onTypeChanged();
        else if (name == m_tArt)
            onItemCodeChanged();
        else if (name == m_tAppoArt)
            showRowItem();
        else if (name == m_tPUEuro && m_host.state() != PartHost::Browse)
            m_links.setEuroEdited(QStringLiteral("E"));
    });
    using E = PartHost::FieldEvent;
    m_host.onField(m_tArt, E::DoubleClick, [this] { itemLookup(); });
    m_host.onField(m_tPUEuro, E::Entered, [this] { m_host.selectField(m_tPUEuro); });
    m_host.onField(m_tPUEuro, E::Left, [this] { onEuroPriceLeft(); });
    // Quantity and row discount select their text on entry and recompute on exit.
    for (const QString &field : {m_tQNT, m_tScontoRiga}) {
        m_host.onField(field, E::Entered, [this, field] { m_host.selectField(field); });
        m_host.onField(field, E::Left, [this] { computeRowAmounts(); });
    }
    // A new VAT code changes the rate, so leaving it recomputes.
    m_host.onField(m_tIva, E::Left, [this] { computeRowAmounts(); });
    // The long-text editor on the description exists only for kinds whose profile enables it.
    if (m_host.profile().features.rowDescriptionLongText)
        m_host.onField(m_tDescRig, E::DoubleClick,
                             [this] { m_host.editLongText(m_tDescRig); });
}

bool ItemRowsPart::rowEditing() const
{
    return m_host.workingCopy().rowMode() != WorkingCopy::EditMode::None;
}

QChar ItemRowsPart::currentType() const
{
    // The first letter of the field, uppercased. An empty field gives a null QChar.
    const QString letter = m_links.model().text(m_rowType);
    return letter.isEmpty() ? QChar() : letter.at(0).toUpper();
}

void ItemRowsPart::setType(QChar letter)
{
    // Only letters the kind offers (those with a row type text) are written, so other letters
    // leave the field unchanged.
    if (!m_host.profile().rowTypeText(letter).isEmpty())
        m_links.model().setText(m_rowType, QString(letter));
}

// --- row type and item ------------------------------------------------------------------

void ItemRowsPart::onTypeChanged()
{
    // A text row has no item: its description is typed, an item's comes from its registry.
    if (currentType() == QLatin1Char('N'))
        m_links.model().setText(m_tArt, QString());
    // The host is told its state changed before the item is looked up again under the new type.
    m_host.stateChanged();
    onItemCodeChanged();
}

void ItemRowsPart::onItemCodeChanged()
{
    const QChar type = currentType();
    // Without a type the code is looked up nowhere, and a text row has none.
    if (!rowEditing() || !rowTypeInfo(type))
        return;
    DocumentModel &model = m_links.model();
    std::optional<QSqlRecord> item;
    try {
        item = m_links.archive().item(type, model.text(m_tArt));
    } catch (const DbError &error) {
        m_links.report(error); // not a wrong code: the archive could not be read
        return;
    }
    // An unknown code clears the filled fields, clears the depot only where the kind has one, and
    // sets the id to "0". That id decodes to nothing while editing, so the typed code stays for
    // the check.
    if (!item) {
        for (const QString &name : {m_tDescRig, m_tUM, m_tPU, m_tPUEuro, m_tIva})
            model.setText(name, QString());
        model.setTextIfAny(m_tDeposito, QString());
        model.setText(m_tAppoArt, QStringLiteral("0"));
        return;
    }
    // Column names from the profile: index 0 is unit, 1 is euro price, 2 is VAT code.
    const QStringList &priceFields = m_host.profile().newRowPriceFields; // unit, euro price, VAT code
    auto column = [&item](const QString &name) { return item->value(name); };
    if (!column(QStringLiteral("Descrizione")).isNull())
        model.setText(m_tDescRig, column(QStringLiteral("Descrizione")).toString());
    if (!column(priceFields.value(0)).isNull())
        model.setText(m_tUM, column(priceFields.value(0)).toString());
    const QVariant price = column(priceFields.value(1));
    // A null price gives "0". Writing the price marks it as typed, so the conversion below resets
    // the flag to "N".
    model.setText(m_tPUEuro, price.isNull() ? QStringLiteral("0") : DocumentModel::textOf(price));
    m_links.toLire(m_tPUEuro, m_tPU);
    m_links.setEuroEdited(QStringLiteral("N"));
    // An exempt customer's row keeps its VAT code as it is.
    if (!PartyPart::customerExempt(m_host.behaviour()) && !column(priceFields.value(2)).isNull())
        model.setText(m_tIva, column(priceFields.value(2)).toString());
    model.setTextIfAny(m_tDeposito, column(QStringLiteral("idDeposito")).toString());
    // Written last, so its change notification runs showRowItem once the rest of the row is
    // filled.
    model.setText(m_tAppoArt, column(QStringLiteral("id")).toString());
}

void ItemRowsPart::showRowItem()
{
    DocumentModel &model = m_links.model();
    const QString id = model.text(m_tAppoArt);
    IBase *base = m_host.base();
    if (id.isEmpty() || !base)
        return;
    // While a row is entered its type decides the registry; while rows are
    // browsed the stored type does, and the list follows it.
    const bool editing = rowEditing();
    QChar type = currentType();
    if (!editing) {
        // Only a single-letter stored type is used. Anything else gives a null type and no
        // decoding.
        const QString stored =
            m_host.workingCopy().row().value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
        type = stored.size() == 1 ? stored.at(0) : QChar();
    }
    try {
        // A browsed text row shows no code, and the list shows 'N'.
        if (!editing && type == QLatin1Char('N')) {
            model.setText(m_tArt, QString());
            setType(type);
            return;
        }
        const RowTypeInfo *item = rowTypeInfo(type);
        if (!item)
            return;
        const QString code = base->decodeCode(QStringLiteral("id"), id, item->registry, QStringLiteral("Codice"), false);
        // While a row is entered, an id that names nothing (0 after a code
        // that matched nothing) leaves the typed code for the row check.
        if (!editing || !code.isEmpty())
            model.setText(m_tArt, code);
        // While browsing, the list follows the stored type. The resulting item lookup ends early
        // because no row is being edited.
        if (!editing)
            setType(type);
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

QString ItemRowsPart::storedItemCode(const QSqlRecord &row) const
{
    IBase *base = m_host.base();
    const QString type = row.value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
    const QVariant id = row.value(QStringLiteral("idArticolo"));
    const RowTypeInfo *item = type.size() == 1 ? rowTypeInfo(type.at(0)) : nullptr;
    // Gives an empty code when there is no base, when the stored type is not a single known
    // letter, when the id is null, or for a text row. Otherwise the code is read from the type's
    // registry.
    if (!base || !item || id.isNull() || type == QLatin1String("N"))
        return {};
    return base->decodeCode(QStringLiteral("id"), id.toString(), item->registry, QStringLiteral("Codice"), false);
}

void ItemRowsPart::itemLookup()
{
    IBase *base = m_host.base();
    if (!base)
        return;
    // Local, so a price list choice never outlives this lookup.
    bool priceListChosen = false;
    const QChar type = currentType();
    const RowTypeInfo *item = rowTypeInfo(type);
    if (!item)
        return;
    DocumentModel &model = m_links.model();
    try {
        // Only a kind with a price list offers its rows.
        const bool priceList = model.has(m_tListino) && !model.text(m_tListino).isEmpty()
                               && !model.text(m_tDescListino).isEmpty();
        const qint64 priceListId = priceList ? model.integer(m_tAppoListini) : 0;
        // The price list lookup is used only if the type has one and the list holds rows of this
        // type. Otherwise the type's own lookup is called as a member of the base.
        if (priceList && item->priceListLookup && m_links.archive().priceListHasRows(priceListId, type)) {
            const QString error = base->openLookup(item->priceListLookup, {{{QStringLiteral("Codice"), priceListId}}});
            if (!error.isEmpty()) {
                ui::showMessage(error, m_host.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                                m_host.dialogParent());
                return;
            }
            priceListChosen = true;
        } else {
            (base->*item->lookup)();
        }
    } catch (const DbError &error) {
        m_links.report(error);
        return;
    }
    // Result 1 is the chosen item id and result 2 the list price. An empty id, as after a
    // cancelled lookup, changes nothing.
    const QString chosen = base->lookupResult(1);
    const QString listPrice = base->lookupResult(2);
    if (chosen.isEmpty())
        return;
    // When the chosen id equals the one already held, showRowItem is called directly instead of
    // rewriting the field. Otherwise the change notification runs it.
    if (model.text(m_tAppoArt) == chosen)
        showRowItem();
    else
        model.setText(m_tAppoArt, chosen);
    // The decode refills the row from the registry, price included. The list price is written
    // after that so it replaces the registry price.
    if (priceListChosen) {
        // The price list's price takes the place of the item's own.
        model.setText(m_tPUEuro, listPrice);
        m_links.toLire(m_tPUEuro, m_tPU);
        m_links.setEuroEdited(QStringLiteral("N"));
    }
}

// --- amounts --------------------------------------------------------------------------------

void ItemRowsPart::onEuroPriceLeft()
{
    // "E" means the price was typed since the last conversion. Only then is the lire price
    // refreshed.
    if (m_links.euroEdited() == QLatin1String("E")) {
        m_links.toLire(m_tPUEuro, m_tPU);
        m_links.setEuroEdited(QStringLiteral("N"));
    }
    computeRowAmounts();
}

void ItemRowsPart::computeRowAmounts()
{
    if (!rowEditing())
        return;
    DocumentModel &model = m_links.model();
    try {
        // Missing discount fields count as "0".
        const bool rowDiscount = model.has(m_tScontoRiga);
        const bool documentDiscount = model.has(m_tSconto);
        RowTexts texts{model.text(m_tQNT), model.text(m_tPUEuro),
                       rowDiscount ? model.text(m_tScontoRiga) : QStringLiteral("0"),
                       documentDiscount ? model.text(m_tSconto) : QStringLiteral("0")};
        const QString vat = model.text(m_tIva);
        // An empty VAT code passes no rate. A lookup failure is reported through the catch below.
        const std::optional<double> rate = vat.isEmpty() ? std::nullopt : m_links.archive().vatPercent(vat);
        const RowAmounts amounts = invoicing::computeRowAmounts(texts, rate);
        // The texts are written back as they stand after the calculation.
        model.setText(m_tQNT, texts.quantity);
        model.setText(m_tPUEuro, texts.unitPriceEuro);
        if (rowDiscount)
            model.setText(m_tScontoRiga, texts.rowDiscountPercent);
        if (documentDiscount)
            model.setText(m_tSconto, texts.documentDiscountPercent);

        // The discount total has no field and goes straight into the row record.
        m_host.workingCopy().setRowValue(QStringLiteral("TotScontiEuro"), amounts.discounts);
        m_links.showEuro(m_tImpRigaEuro, m_tImpRiga, amounts.taxable);
        m_links.showEuro(m_tImposRigaEuro, m_tImposRiga, amounts.vat);
        m_links.showEuro(m_tTotRigaEuro, m_tTotRiga, amounts.total);
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

// --- check and storing ------------------------------------------------------------------------

RowFields ItemRowsPart::rowFields() const
{
    const DocumentModel &model = m_links.model();
    RowFields f;
    f.type = currentType();
    f.code = model.text(m_tArt);
    f.description = model.text(m_tDescRig);
    f.unit = model.text(m_tUM);
    f.unitDescription = model.text(m_tDescUM);
    f.quantity = model.text(m_tQNT);
    f.unitPrice = model.text(m_tPUEuro);
    // Discount and depot fields may not exist for this kind, so they are read with textIfAny.
    f.discount = model.textIfAny(m_tScontoRiga);
    f.vat = model.text(m_tIva);
    f.vatDescription = model.text(m_tDescIva);
    f.depot = model.textIfAny(m_tDeposito);
    f.depotDescription = model.textIfAny(m_tDescDeposito);
    return f;
}

std::optional<Outcome> ItemRowsPart::validateRow()
{
    m_host.clearErrors();
    IBase *base = m_host.base();
    const KindProfile &profile = m_host.profile();
    DocumentModel &model = m_links.model();
    const RowFields fields = rowFields();
    // The type is stored in the row even if the check refuses it.
    if (!fields.type.isNull())
        m_host.workingCopy().setRowValue(QStringLiteral("TipoRiga"), QString(fields.type));

    // Unlike the rows page, the range check, its message and the depot rule come from the kind's
    // profile.
    RowContext context;
    context.customerExempt = PartyPart::customerExempt(m_host.behaviour());
    context.refuseExemptVat = profile.features.vatExemptionRefusal;
    context.discounts = model.has(m_tScontoRiga);
    context.discountRangeChecked = profile.features.discountRangeChecked;
    context.discountError = profile.rowDiscountError;
    // The stock question needs both a warehouse in the base and the kind's stock question feature.
    context.warehousePresent = base->values().warehousePresent && profile.features.stockQuestion;
    context.depotRequired = profile.features.depotRequired;
    if (!fields.vat.isEmpty())
        context.vatPercent = m_links.archive().vatPercent(fields.vat);
    const RowCheck check = checkRow(fields, context);

    // The fields as the check left them: a text row has no item.
    if (check.textRow) {
        model.setText(m_tArt, QString());
        model.setText(m_tAppoArt, QStringLiteral("0"));
    }
    model.setText(m_tQNT, check.fields.quantity);
    model.setText(m_tPUEuro, check.fields.unitPrice);
    if (context.discounts)
        model.setText(m_tScontoRiga, check.fields.discount);
    model.setTextIfAny(m_tDeposito, check.fields.depot);

    // A refusal returns the failure outcome. A pass returns nullopt, which saveRow reads as "go
    // on".
    if (check.error)
        return m_host.failOnPage(kRowsPanel, check.error->message, check.error->box);
    if (check.checkStock) {
        // An unparsable quantity counts as 0 when stock is checked against the row counter and the
        // item id.
        const double quantity = Amounts::parse(check.fields.quantity).value_or(0.0);
        const StockCheck stock = base->stockAvailable(m_host.workingCopy().rowCounter(), quantity, model.integer(m_tAppoArt));
        if (!stock.enough
            && !ui::askYesNo(QStringLiteral("Quantità Richiesta Non Disponibile in Giacenza.\nQuantità Massima Disponibile ")
                                 + Amounts::plainText(stock.available) + QStringLiteral("\nAccettare Comunque?"),
                             QString(), ui::Icon::None, ui::Button::Yes, m_host.dialogParent())) {
            // When stock is short and the user declines, the rows page is shown and the row stops
            // without an error message.
            m_host.setPage(profile.pageOf(kRowsPanel));
            return Outcome::stopped();
        }
    }
    // Recomputing after the rewrite keeps the amounts in step with the stored texts.
    computeRowAmounts();
    return std::nullopt;
}

void ItemRowsPart::fillRowKeys()
{
    WorkingCopy &copy = m_host.workingCopy();
    const DocumentModel &model = m_links.model();
    // Only a new row gets its key: the header date (display form to ISO), the internal number and
    // the working copy's row counter.
    if (copy.rowMode() == WorkingCopy::EditMode::Add) {
        copy.setRowValue(QStringLiteral("DataReg"), Dates::toIso(Dates::fromDisplay(model.text(m_TDataReg))));
        copy.setRowValue(QStringLiteral("NumInt"), model.text(m_tNumInt).toInt());
        copy.setRowValue(QStringLiteral("Riga"), copy.rowCounter());
    }
    markStockChange(copy.row());
}

void ItemRowsPart::markStockChange(const QSqlRecord &row)
{
    // Articles, bills of materials and materials move stock: a change to one of
    // them may no longer match a movement already written.
    const QString type = row.value(QStringLiteral("TipoRiga")).toString().toUpper();
    // The type is uppercased but not trimmed. Any type other than "S" or "N", an empty one
    // included, raises the flag.
    if (type != QLatin1String("S") && type != QLatin1String("N"))
        setStockRowsChanged(true);
}

QString ItemRowsPart::rowFieldsToRecord()
{
    WorkingCopy &copy = m_host.workingCopy();
    QSqlRecord row = copy.row();
    // collect fills a copy of the row from every row-scoped field and returns the name of the
    // first field it could not convert. The working copy changes only when none failed.
    if (const QString wrong = m_host.model().collect(DocumentModel::Scope::Row, row); !wrong.isEmpty())
        return wrong;
    for (int i = 0; i < row.count(); ++i)
        copy.setRowValue(row.fieldName(i), row.value(i));
    return {};
}

void ItemRowsPart::showRowType()
{
    const WorkingCopy &copy = m_host.workingCopy();
    // The stored type, trimmed and uppercased, for the list.
    const QString letter = copy.row().value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
    // A type the kind does not offer (a row the wizard wrote) leaves the list
    // without a choice, so that nothing rewrites the row's own type.
    m_host.model().setText(m_rowType, !letter.isEmpty() && !kind().rowTypeText(letter.at(0)).isEmpty() ? letter
                                                                                                       : QString());
    // Only while browsing is the stored item decoded. A row being entered keeps its typed code.
    if (copy.rowMode() == WorkingCopy::EditMode::None)
        showRowItem();
}

Outcome ItemRowsPart::saveRow()
{
    // Each step stops at the first refusal: the check, then the field collection, and only then
    // keys, storing and the refresh.
    if (const auto refused = validateRow())
        return *refused;
    if (const QString wrong = rowFieldsToRecord(); !wrong.isEmpty())
        return m_host.failOnPage(kRowsPanel, QStringLiteral("Errore : Valore Numerico Errato"), wrong);
    fillRowKeys();
    m_host.workingCopy().storeRow();
    m_host.showWorkingCopy();
    m_host.rowToolbarIdle();
    // Totals are refreshed after the row is stored so they include it.
    m_host.behaviour().totals().refreshTotals();
    // The list is reset from the stored row so it matches what was written.
    showRowType();
    return Outcome::ok();
}

Outcome ItemRowsPart::deleteRow()
{
    if (!ui::askYesNo(QStringLiteral("Si Desidera Eliminare la Riga Selezionata ?"), m_host.title(), ui::Icon::None,
                      ui::Button::Yes, m_host.dialogParent()))
        return Outcome::stopped();
    // Copied before deletion, since the current row changes afterwards, so the stock flag uses the
    // deleted row's type.
    const QSqlRecord deleted = m_host.workingCopy().row();
    m_host.workingCopy().deleteCurrentRow();
    markStockChange(deleted);
    m_host.showWorkingCopy();
    m_host.rowToolbarIdle();
    m_host.behaviour().totals().refreshTotals();
    return Outcome::ok();
}

// --- delivery notes -------------------------------------------------------------------------------

DeliveryNoteImportPart::DeliveryNoteImportPart(PartHost &host)
    : EditorPart(host)
{
}

void DeliveryNoteImportPart::describe(EditorLayout &layout) const
{
    layout.addRowButton(QStringLiteral("BDDT"), QStringLiteral("D.D.T."), 50);
}

bool DeliveryNoteImportPart::rowCommand(const QString &key, Outcome *outcome)
{
    // Other keys return false and are left to the other parts. For BDDT the outcome is ok even
    // when nothing is imported, such as with no base or no customer.
    if (key != QLatin1String("BDDT"))
        return false;
    *outcome = Outcome::ok();
    IBase *base = m_host.base();
    const QString customer = m_host.model().text(m_partyId).trimmed();
    if (!base || customer.isEmpty())
        return true;
    QList<ChosenNote> chosen;
    {
        // The picker is closed at the end of this block, before any rows are appended.
        RicDDT picker(*base, m_host.dialogParent());
        picker.setCustomerId(customer);
        picker.exec();
        chosen = picker.chosen();
    }
    appendRows(chosen);
    return true;
}

void DeliveryNoteImportPart::appendRows(const QList<ChosenNote> &notes)
{
    // The wait cursor stays for the whole import.
    ui::WaitCursor wait;
    WorkingCopy &copy = m_host.workingCopy();
    const DocumentModel &model = m_host.model();
    // The new rows take the header's date and internal number, and number on from the current row
    // counter.
    DeliveryNotes::Target target{Dates::fromDisplay(model.text(m_TDataReg).trimmed()),
                                 model.text(m_tNumInt).trimmed().toInt(), copy.rowCounter()};
    DeliveryNotes::ImportResult result;
    try {
        result = DeliveryNotes(copy.database()).append(copy, notes, target);
    } catch (const DbError &) {
        // On a database error the counter keeps the rows already numbered, the view is refreshed,
        // and the error is passed on to the caller.
        copy.setRowCounter(target.rowCounter);
        m_host.showWorkingCopy();
        m_host.rowToolbarIdle();
        throw;
    }
    // The counter as append left it in target, so later new rows number on after the imported
    // ones.
    copy.setRowCounter(target.rowCounter);
    // Stock rows added under an existing movement must bring its warning at save.
    if (result.stockRows)
        m_host.behaviour().rows().setStockRowsChanged(true);
    // Only when some note was handled does the view move to the first row and refresh the totals.
    if (result.notesHandled > 0) {
        copy.setCurrentRow(0);
        m_host.showWorkingCopy();
        m_host.behaviour().totals().refreshTotals();
    }
    m_host.rowToolbarIdle();
}

} // namespace amb::invoicing
