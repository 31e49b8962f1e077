#include "RowsParts.h"

#include "Amounts.h"
#include "Dates.h"
#include "DeliveryNotes.h"
#include "Dialogs.h"
#include "DocumentController.h"
#include "EditorLayout.h"
#include "RicDDT.h"
#include "RowTypes.h"
#include "WaitCursor.h"

namespace amb::invoicing {

namespace {
const QString kRowsPanel = QStringLiteral("PanDettaglio");
const QString kRowType = QStringLiteral("CBTipoRiga");

QString s(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

void ItemRowsPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    const KindProfile &profile = layout.profile();
    layout.addRowButton(QStringLiteral("BNuovo"), QStringLiteral("Nuovo"), 10);
    layout.addRowButton(QStringLiteral("BModifica"), QStringLiteral("Modifica"), 20);
    layout.addRowButton(QStringLiteral("BAnnulla"), QStringLiteral("Annulla"), 30);
    layout.addRowButton(QStringLiteral("BSalva"), QStringLiteral("Salva"), 40);
    layout.addRowButton(QStringLiteral("BElimina"), QStringLiteral("Elimina"), 60);

    bool movesStock = false;
    for (const RowType &type : profile.rowTypes)
        movesStock = movesStock || invoicing::movesStock(type.letter);
    QList<LineSpec> lines = {
        {QStringLiteral("Codice"), {B::text(QStringLiteral("tArt"), QString(), 30), B::text(QStringLiteral("tDescRig"), QStringLiteral("Descrizione"), 100)}},
        {QStringLiteral("UM"), {B::text(QStringLiteral("tUM"), QStringLiteral("UM"), 5), B::description(QStringLiteral("tDescUM"))}},
        {s("Quantità"), {B::text(QStringLiteral("tQNT"), QStringLiteral("Quantita"), 0, KeyKind::Number)}},
        {QStringLiteral("P.U. Euro"), {B::text(QStringLiteral("tPUEuro"), QStringLiteral("PUnitEuro"), 0, KeyKind::Number)}},
    };
    if (profile.has(KindPart::Discount))
        lines.append({QStringLiteral("% Sconto"), {B::text(QStringLiteral("tScontoRiga"), QStringLiteral("Sconto"), 0, KeyKind::Number)}});
    lines.append({QStringLiteral("Cod. IVA"), {B::text(QStringLiteral("tIva"), QStringLiteral("CdIva"), 5), B::description(QStringLiteral("tDescIva"))}});
    if (movesStock)
        lines.append({QStringLiteral("Deposito"), {B::text(QStringLiteral("tDeposito"), QStringLiteral("Deposito"), 5),
                                                   B::description(QStringLiteral("tDescDeposito"))}});
    lines.append({QString(), {B::hidden(QStringLiteral("tAppoArt"), QStringLiteral("idArticolo")),
                              B::hidden(QStringLiteral("tPU"), QStringLiteral("PUnitLit")),
                              B::hidden(QStringLiteral("tImpRiga"), QStringLiteral("ValoreLit"), 10),
                              B::hidden(QStringLiteral("tImposRiga"), QStringLiteral("ImpostaLit"), 10),
                              B::hidden(QStringLiteral("tTotRiga"), QStringLiteral("TotRigaLit"), 10)}});
    lines.append({QStringLiteral("Imponibile Euro"), {B::shown(QStringLiteral("tImpRigaEuro"), QStringLiteral("ValoreEuro"))}});
    lines.append({QStringLiteral("Imposta Euro"), {B::shown(QStringLiteral("tImposRigaEuro"), QStringLiteral("ImpostaEuro"))}});
    lines.append({QStringLiteral("Totale Euro"), {B::shown(QStringLiteral("tTotRigaEuro"), QStringLiteral("TotRigaEuro"))}});
    for (LineSpec &line : lines) {
        for (BoxSpec &box : line.boxes)
            box.scope = DocumentModel::Scope::Row;
    }
    layout.addFrame(kRowsPanel, {QStringLiteral("FRMDati"), QString(), lines, 0});
}

void ItemRowsPart::attach()
{
    DocumentModel &model = m_links.model();
    model.define({kRowType, QString(), DocumentModel::Scope::Row, DocumentModel::Kind::Text});
    m_links.codeTable(QStringLiteral("tUM"), QStringLiteral("tDescUM"), QStringLiteral("UM"), lookup::Units);
    m_links.codeTable(QStringLiteral("tIva"), QStringLiteral("tDescIva"), QStringLiteral("Iva"), lookup::VatCodes);
    m_links.codeTable(QStringLiteral("tDeposito"), QStringLiteral("tDescDeposito"), QStringLiteral("Depositi"), lookup::Depots);

    QObject::connect(&model, &DocumentModel::changed, &m_links, [this](const QString &name) {
        if (name == kRowType)
            onTypeChanged();
        else if (name == QLatin1String("tArt"))
            onItemCodeChanged();
        else if (name == QLatin1String("tAppoArt"))
            showRowItem();
        else if (name == QLatin1String("tPUEuro") && m_controller.state() != DocumentController::Browse)
            m_controller.setEuroEdited(QStringLiteral("E"));
    });
    using E = DocumentController::FieldEvent;
    m_controller.onField(QStringLiteral("tArt"), E::DoubleClick, [this] { itemLookup(); });
    m_controller.onField(QStringLiteral("tPUEuro"), E::Entered, [this] { m_controller.selectField(QStringLiteral("tPUEuro")); });
    m_controller.onField(QStringLiteral("tPUEuro"), E::Left, [this] { onEuroPriceLeft(); });
    for (const char *name : {"tQNT", "tScontoRiga"}) {
        const QString field = QString::fromLatin1(name);
        m_controller.onField(field, E::Entered, [this, field] { m_controller.selectField(field); });
        m_controller.onField(field, E::Left, [this] { computeRowAmounts(); });
    }
    m_controller.onField(QStringLiteral("tIva"), E::Left, [this] { computeRowAmounts(); });
    if (m_controller.profile().features.rowDescriptionLongText)
        m_controller.onField(QStringLiteral("tDescRig"), E::DoubleClick,
                             [this] { m_controller.editLongText(QStringLiteral("tDescRig")); });
}

bool ItemRowsPart::rowEditing() const
{
    return m_controller.workingCopy().rowMode() != WorkingCopy::EditMode::None;
}

QChar ItemRowsPart::currentType() const
{
    const QString letter = m_links.model().text(kRowType);
    return letter.isEmpty() ? QChar() : letter.at(0).toUpper();
}

void ItemRowsPart::setType(QChar letter)
{
    if (!m_controller.profile().rowTypeText(letter).isEmpty())
        m_links.model().setText(kRowType, QString(letter));
}

// --- row type and item ------------------------------------------------------------------

void ItemRowsPart::onTypeChanged()
{
    // A text row has no item: its description is typed, an item's comes from its registry.
    if (currentType() == QLatin1Char('N'))
        m_links.model().setText(QStringLiteral("tArt"), QString());
    m_controller.stateChanged();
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
        item = m_links.archive().item(type, model.text(QStringLiteral("tArt")));
    } catch (const DbError &error) {
        m_links.report(error); // not a wrong code: the archive could not be read
        return;
    }
    if (!item) {
        for (const char *name : {"tDescRig", "tUM", "tPU", "tPUEuro", "tIva", "tDeposito"})
            model.setText(QString::fromLatin1(name), QString());
        model.setText(QStringLiteral("tAppoArt"), QStringLiteral("0"));
        return;
    }
    const QStringList &priceFields = m_controller.profile().newRowPriceFields; // unit, euro price, VAT code
    auto column = [&item](const QString &name) { return item->value(name); };
    if (!column(QStringLiteral("Descrizione")).isNull())
        model.setText(QStringLiteral("tDescRig"), column(QStringLiteral("Descrizione")).toString());
    if (!column(priceFields.value(0)).isNull())
        model.setText(QStringLiteral("tUM"), column(priceFields.value(0)).toString());
    const QVariant price = column(priceFields.value(1));
    model.setText(QStringLiteral("tPUEuro"), price.isNull() ? QStringLiteral("0") : DocumentModel::textOf(price));
    m_links.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
    m_controller.setEuroEdited(QStringLiteral("N"));
    // An exempt customer's row keeps its VAT code as it is.
    if (!m_controller.customerExempt() && !column(priceFields.value(2)).isNull())
        model.setText(QStringLiteral("tIva"), column(priceFields.value(2)).toString());
    model.setText(QStringLiteral("tDeposito"), column(QStringLiteral("idDeposito")).toString());
    model.setText(QStringLiteral("tAppoArt"), column(QStringLiteral("id")).toString());
}

void ItemRowsPart::showRowItem()
{
    DocumentModel &model = m_links.model();
    const QString id = model.text(QStringLiteral("tAppoArt"));
    IBase *base = m_controller.base();
    if (id.isEmpty() || !base)
        return;
    // While a row is entered its type decides the registry; while rows are
    // browsed the stored type does, and the list follows it.
    const bool editing = rowEditing();
    QChar type = currentType();
    if (!editing) {
        const QString stored =
            m_controller.workingCopy().row().value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
        type = stored.size() == 1 ? stored.at(0) : QChar();
    }
    try {
        if (!editing && type == QLatin1Char('N')) {
            model.setText(QStringLiteral("tArt"), QString());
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
            model.setText(QStringLiteral("tArt"), code);
        if (!editing)
            setType(type);
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

QString ItemRowsPart::storedItemCode(const QSqlRecord &row) const
{
    IBase *base = m_controller.base();
    const QString type = row.value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
    const QVariant id = row.value(QStringLiteral("idArticolo"));
    const RowTypeInfo *item = type.size() == 1 ? rowTypeInfo(type.at(0)) : nullptr;
    if (!base || !item || id.isNull() || type == QLatin1String("N"))
        return {};
    return base->decodeCode(QStringLiteral("id"), id.toString(), item->registry, QStringLiteral("Codice"), false);
}

void ItemRowsPart::itemLookup()
{
    IBase *base = m_controller.base();
    if (!base)
        return;
    bool priceListChosen = false;
    const QChar type = currentType();
    const RowTypeInfo *item = rowTypeInfo(type);
    if (!item)
        return;
    DocumentModel &model = m_links.model();
    try {
        const bool priceList =
            !model.text(QStringLiteral("tListino")).isEmpty() && !model.text(QStringLiteral("tDescListino")).isEmpty();
        const qint64 priceListId = model.integer(QStringLiteral("tAppoListini"));
        if (priceList && item->priceListLookup && m_links.archive().priceListHasRows(priceListId, type)) {
            const QString error = base->openLookup(item->priceListLookup, {{{QStringLiteral("Codice"), priceListId}}});
            if (!error.isEmpty()) {
                ui::showMessage(error, m_controller.title(), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                                m_controller.dialogParent());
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
    const QString chosen = base->lookupResult(1);
    const QString listPrice = base->lookupResult(2);
    if (chosen.isEmpty())
        return;
    if (model.text(QStringLiteral("tAppoArt")) == chosen)
        showRowItem();
    else
        model.setText(QStringLiteral("tAppoArt"), chosen);
    if (priceListChosen) {
        // The price list's price takes the place of the item's own.
        model.setText(QStringLiteral("tPUEuro"), listPrice);
        m_links.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
        m_controller.setEuroEdited(QStringLiteral("N"));
    }
}

// --- amounts --------------------------------------------------------------------------------

void ItemRowsPart::onEuroPriceLeft()
{
    if (m_controller.euroEdited() == QLatin1String("E")) {
        m_links.toLire(QStringLiteral("tPUEuro"), QStringLiteral("tPU"));
        m_controller.setEuroEdited(QStringLiteral("N"));
    }
    computeRowAmounts();
}

void ItemRowsPart::computeRowAmounts()
{
    if (!rowEditing())
        return;
    DocumentModel &model = m_links.model();
    try {
        const bool rowDiscount = model.has(QStringLiteral("tScontoRiga"));
        const bool documentDiscount = model.has(QStringLiteral("tSconto"));
        RowTexts texts{model.text(QStringLiteral("tQNT")), model.text(QStringLiteral("tPUEuro")),
                       rowDiscount ? model.text(QStringLiteral("tScontoRiga")) : QStringLiteral("0"),
                       documentDiscount ? model.text(QStringLiteral("tSconto")) : QStringLiteral("0")};
        const QString vat = model.text(QStringLiteral("tIva"));
        const std::optional<double> rate = vat.isEmpty() ? std::nullopt : m_links.archive().vatPercent(vat);
        const RowAmounts amounts = invoicing::computeRowAmounts(texts, rate);
        model.setText(QStringLiteral("tQNT"), texts.quantity);
        model.setText(QStringLiteral("tPUEuro"), texts.unitPriceEuro);
        if (rowDiscount)
            model.setText(QStringLiteral("tScontoRiga"), texts.rowDiscountPercent);
        if (documentDiscount)
            model.setText(QStringLiteral("tSconto"), texts.documentDiscountPercent);

        m_controller.workingCopy().setRowValue(QStringLiteral("TotScontiEuro"), amounts.discounts);
        m_links.showEuro(QStringLiteral("tImpRigaEuro"), QStringLiteral("tImpRiga"), amounts.taxable);
        m_links.showEuro(QStringLiteral("tImposRigaEuro"), QStringLiteral("tImposRiga"), amounts.vat);
        m_links.showEuro(QStringLiteral("tTotRigaEuro"), QStringLiteral("tTotRiga"), amounts.total);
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
    f.code = model.text(QStringLiteral("tArt"));
    f.description = model.text(QStringLiteral("tDescRig"));
    f.unit = model.text(QStringLiteral("tUM"));
    f.unitDescription = model.text(QStringLiteral("tDescUM"));
    f.quantity = model.text(QStringLiteral("tQNT"));
    f.unitPrice = model.text(QStringLiteral("tPUEuro"));
    f.discount = model.text(QStringLiteral("tScontoRiga"));
    f.vat = model.text(QStringLiteral("tIva"));
    f.vatDescription = model.text(QStringLiteral("tDescIva"));
    f.depot = model.text(QStringLiteral("tDeposito"));
    f.depotDescription = model.text(QStringLiteral("tDescDeposito"));
    return f;
}

std::optional<Outcome> ItemRowsPart::validateRow()
{
    m_controller.clearErrors();
    IBase *base = m_controller.base();
    const KindProfile &profile = m_controller.profile();
    DocumentModel &model = m_links.model();
    const RowFields fields = rowFields();
    if (!fields.type.isNull())
        m_controller.workingCopy().setRowValue(QStringLiteral("TipoRiga"), QString(fields.type));

    RowContext context;
    context.customerExempt = m_controller.customerExempt();
    context.refuseExemptVat = profile.features.vatExemptionRefusal;
    context.discounts = model.has(QStringLiteral("tScontoRiga"));
    context.discountRangeChecked = profile.features.discountRangeChecked;
    context.discountError = profile.rowDiscountError;
    context.warehousePresent = base->values().warehousePresent && profile.features.stockQuestion;
    context.depotRequired = profile.features.depotRequired;
    if (!fields.vat.isEmpty())
        context.vatPercent = m_links.archive().vatPercent(fields.vat);
    const RowCheck check = checkRow(fields, context);

    // The fields as the check left them: a text row has no item.
    if (check.textRow) {
        model.setText(QStringLiteral("tArt"), QString());
        model.setText(QStringLiteral("tAppoArt"), QStringLiteral("0"));
    }
    model.setText(QStringLiteral("tQNT"), check.fields.quantity);
    model.setText(QStringLiteral("tPUEuro"), check.fields.unitPrice);
    if (context.discounts)
        model.setText(QStringLiteral("tScontoRiga"), check.fields.discount);
    model.setText(QStringLiteral("tDeposito"), check.fields.depot);

    if (check.error)
        return m_controller.failOnPage(kRowsPanel, check.error->message, check.error->box);
    if (check.checkStock) {
        const double quantity = Amounts::parse(check.fields.quantity).value_or(0.0);
        const StockCheck stock = base->stockAvailable(m_controller.rowCounter(), quantity, model.integer(QStringLiteral("tAppoArt")));
        if (!stock.enough
            && !ui::askYesNo(QStringLiteral("Quantità Richiesta Non Disponibile in Giacenza.\nQuantità Massima Disponibile ")
                                 + Amounts::plainText(stock.available) + QStringLiteral("\nAccettare Comunque?"),
                             QString(), ui::Icon::None, ui::Button::Yes, m_controller.dialogParent())) {
            m_controller.setPage(profile.pageOf(kRowsPanel));
            return Outcome::stopped();
        }
    }
    computeRowAmounts();
    return std::nullopt;
}

void ItemRowsPart::fillRowKeys()
{
    WorkingCopy &copy = m_controller.workingCopy();
    const DocumentModel &model = m_links.model();
    if (copy.rowMode() == WorkingCopy::EditMode::Add) {
        copy.setRowValue(QStringLiteral("DataReg"), Dates::toIso(Dates::fromDisplay(model.text(QStringLiteral("TDataReg")))));
        copy.setRowValue(QStringLiteral("NumInt"), model.text(QStringLiteral("tNumInt")).toInt());
        copy.setRowValue(QStringLiteral("Riga"), m_controller.rowCounter());
    }
    markStockChange(copy.row());
}

void ItemRowsPart::markStockChange(const QSqlRecord &row)
{
    // Articles, bills of materials and materials move stock: a change to one of
    // them may no longer match a movement already written.
    const QString type = row.value(QStringLiteral("TipoRiga")).toString().toUpper();
    if (type != QLatin1String("S") && type != QLatin1String("N"))
        m_controller.setStockRowsChanged(true);
}

Outcome ItemRowsPart::saveRow()
{
    if (const auto refused = validateRow())
        return *refused;
    if (const QString wrong = m_controller.rowFieldsToRecord(); !wrong.isEmpty())
        return m_controller.failOnPage(kRowsPanel, QStringLiteral("Errore : Valore Numerico Errato"), wrong);
    fillRowKeys();
    m_controller.workingCopy().storeRow();
    m_controller.showWorkingCopy();
    m_controller.rowToolbarIdle();
    m_controller.behaviour().totals().computeTotals();
    m_controller.showRowType();
    return Outcome::ok();
}

Outcome ItemRowsPart::deleteRow()
{
    if (!ui::askYesNo(QStringLiteral("Si Desidera Eliminare la Riga Selezionata ?"), m_controller.title(), ui::Icon::None,
                      ui::Button::Yes, m_controller.dialogParent()))
        return Outcome::stopped();
    const QSqlRecord deleted = m_controller.workingCopy().row();
    m_controller.workingCopy().deleteCurrentRow();
    markStockChange(deleted);
    m_controller.showWorkingCopy();
    m_controller.rowToolbarIdle();
    m_controller.behaviour().totals().computeTotals();
    return Outcome::ok();
}

// --- delivery notes -------------------------------------------------------------------------------

DeliveryNoteImportPart::DeliveryNoteImportPart(DocumentController &controller)
    : EditorPart(controller)
{
}

void DeliveryNoteImportPart::describe(EditorLayout &layout) const
{
    layout.addRowButton(QStringLiteral("BDDT"), QStringLiteral("D.D.T."), 50);
}

bool DeliveryNoteImportPart::rowCommand(const QString &key, Outcome *outcome)
{
    if (key != QLatin1String("BDDT"))
        return false;
    *outcome = Outcome::ok();
    IBase *base = m_controller.base();
    const QString customer = m_controller.model().text(m_controller.profile().headerParty.id).trimmed();
    if (!base || customer.isEmpty())
        return true;
    QList<ChosenNote> chosen;
    {
        RicDDT picker(*base, m_controller.dialogParent());
        picker.setCustomerId(customer);
        picker.exec();
        chosen = picker.chosen();
    }
    appendRows(chosen);
    return true;
}

void DeliveryNoteImportPart::appendRows(const QList<ChosenNote> &notes)
{
    ui::WaitCursor wait;
    WorkingCopy &copy = m_controller.workingCopy();
    const DocumentModel &model = m_controller.model();
    DeliveryNotes::Target target{Dates::fromDisplay(model.text(QStringLiteral("TDataReg")).trimmed()),
                                 model.text(QStringLiteral("tNumInt")).trimmed().toInt(), m_controller.rowCounter()};
    DeliveryNotes::ImportResult result;
    try {
        result = DeliveryNotes(copy.database()).append(copy, notes, target);
    } catch (const DbError &) {
        m_controller.setRowCounter(target.rowCounter);
        m_controller.showWorkingCopy();
        m_controller.rowToolbarIdle();
        throw;
    }
    m_controller.setRowCounter(target.rowCounter);
    // Stock rows added under an existing movement must bring its warning at save.
    if (result.stockRows)
        m_controller.setStockRowsChanged(true);
    if (result.notesHandled > 0) {
        copy.setCurrentRow(0);
        m_controller.showWorkingCopy();
        m_controller.behaviour().totals().computeTotals();
    }
    m_controller.rowToolbarIdle();
}

} // namespace amb::invoicing
