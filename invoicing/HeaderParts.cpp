/*
 * Declares the header parts of a document kind, each a FieldPart over a PartHost and FieldLinks.
 * describe() places a part's boxes as captioned lines on a panel, with a column and a line order.
 * attach() wires code tables, registries and box events. readHeader() copies the part's model
 * fields into HeaderFields, and checkHeader() tests them, filling HeaderCheck on a failure.
 * InvoiceHeaderPart runs the whole header check through the kind's behaviour and turns its outcome
 * into an Outcome. Parts on a transport page also check at save through checkBeforeSave().
 */
#include "HeaderParts.h"

#include "Amounts.h"
#include "CounterpartyFields.h"
#include "Dates.h"
#include "Dialogs.h"
#include "DocumentModel.h"
#include "EditorLayout.h"
#include "PartHost.h"
#include "WorkingCopy.h"

namespace amb::invoicing {

namespace {

const QString kHeaderPanel = QStringLiteral("PanTestata");
const QString kTransportPanel = QStringLiteral("PanTras");
const QString kRowsPanel = QStringLiteral("PanDettaglio");

// Captions with accented letters come from UTF-8 literals.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// --- the invoice header --------------------------------------------------------------------------

InvoiceHeaderPart::InvoiceHeaderPart(PartHost &host, FieldLinks &links)
    : FieldPart(host, links)
    , m_validation(host.archive(), host.profile())
{
}

void InvoiceHeaderPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    // BoxSpec builders take the model field held in the member and the stored column, here
    // "DataReg".
    layout.addLine(kHeaderPanel, {QStringLiteral("Data"), {B::date(m_TDataReg, QStringLiteral("DataReg"))},
                                  lineorder::Date});
    layout.addLine(kHeaderPanel, {QStringLiteral("Numero"), {B::text(m_TNumReg, QStringLiteral("Numero"), 15)},
                                  lineorder::Number});
    layout.addLine(kHeaderPanel, {QStringLiteral("Causale"),
                                  {B::text(m_tCausale, QStringLiteral("idCausaleDoc"), 5),
                                   B::description(m_tDescCausaleDoc)},
                                  lineorder::Causal});
    layout.addLine(kHeaderPanel, {QStringLiteral("Note"), {B::text(m_TNote, QStringLiteral("NoteDoc"), 0)},
                                  lineorder::Note});
    // A captionless line of hidden boxes holds the fiscal year, which the header check writes, and
    // the internal number.
    layout.addLine(kHeaderPanel, {QString(),
                                  {B::hidden(m_tEsercizio, QStringLiteral("idEsercizio")),
                                   B::hidden(m_tNumInt, QStringLiteral("NumInt"))},
                                  lineorder::Hidden});
}

void InvoiceHeaderPart::attach()
{
    m_links.codeTable(m_tCausale, m_tDescCausaleDoc, QStringLiteral("CausaliDoc"), lookup::DocumentCausals);
    // A double-click on the note opens the host's long-text editor.
    m_host.onField(m_TNote, PartHost::FieldEvent::DoubleClick,
                         [this] { m_host.editLongText(m_TNote); });
}

void InvoiceHeaderPart::readHeader(HeaderFields &f) const
{
    const DocumentModel &model = m_links.model();
    f.dataReg = model.text(m_TDataReg);
    f.number = model.text(m_TNumReg);
    f.numInt = model.text(m_tNumInt);
    f.causal = model.text(m_tCausale);
    f.causalDescription = model.text(m_tDescCausaleDoc);
}

// The invoice header's own check is HeaderValidation's.
bool InvoiceHeaderPart::checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const
{
    return m_validation.checkHeader(fields, context, check);
}

QString InvoiceHeaderPart::panelOf(const QString &field) const
{
    const QString panel = m_host.layout().panelOf(field);
    // A field the layout does not place falls back to the header panel.
    return panel.isEmpty() ? kHeaderPanel : panel;
}

// context.state takes the host's state by value, so the two enums must keep the same numbers for
// Browse, Edit and New.
static_assert(int(PartHost::Browse) == HeaderContext::Browse && int(PartHost::Edit) == HeaderContext::Edit
              && int(PartHost::New) == HeaderContext::New);

Outcome InvoiceHeaderPart::validateHeader(int mode)
{
    m_host.clearErrors();
    IBase *base = m_host.base();
    HeaderContext context;
    context.state = m_host.state();
    context.fiscalYearCode = base->values().fiscalYearCode;
    context.warehousePresent = base->values().warehousePresent;
    context.movementWanted = m_host.movementWanted();
    context.rowCount = m_host.workingCopy().rowCount();
    const KindBehaviour &behaviour = m_host.behaviour();
    // The fields and the check come from the kind's behaviour, not from this part alone.
    const HeaderCheck check = behaviour.checkHeader(behaviour.headerFields(), context, mode);

    DocumentModel &model = m_links.model();
    // The fiscal year and the zeroed discount are written before the outcome is looked at, so they
    // land even on a failure.
    if (!check.fiscalYear.isEmpty())
        model.setText(m_tEsercizio, check.fiscalYear);
    if (check.discountZeroed)
        model.setText(m_tSconto, QStringLiteral("0"));

    switch (check.outcome) {
    case HeaderCheck::Outcome::Passed:
        return Outcome::ok();
    case HeaderCheck::Outcome::Failed:
        // On the page of the field it names (the payment and the movement may
        // lie on another page than the header).
        return m_host.failOnPage(panelOf(check.error.box), check.error.message, check.error.box);
    case HeaderCheck::Outcome::NoRows: {
        // A new row opens for entry, with the message on the rows page.
        m_host.setPage(m_host.profile().pageOf(kRowsPanel));
        m_host.runRowCommand(QStringLiteral("BNuovo"));
        // The message goes to the rows panel with no box.
        return m_host.failOnPage(kRowsPanel, check.error.message);
    }
    case HeaderCheck::Outcome::DuplicateNumber:
        if (ui::askYesNo(QStringLiteral("Numero Documento Duplicato per Esercizio\nAccettare Comunque la Numerazione ?"),
                         m_host.title(), ui::Icon::None, ui::Button::Yes, m_host.dialogParent()))
            return Outcome::ok();
        // Answering no shows the error on the header panel at the number's box.
        return m_host.failOnPage(kHeaderPanel, check.error.message, check.error.box);
    }
    // Reached only for an outcome value outside the four cases.
    return Outcome::stopped();
}

// --- delivery date, discount ------------------------------------------------------------------------

void DeliveryDatePart::describe(EditorLayout &layout) const
{
    // The caption comes from the profile, so each kind labels the date its own way.
    layout.addLine(kHeaderPanel, {layout.profile().deliveryDateCaption,
                                  {BoxSpec::date(m_tDtCons, QStringLiteral("DtCons"))},
                                  lineorder::DeliveryDate});
}

void DeliveryDatePart::readHeader(HeaderFields &fields) const
{
    fields.deliveryDate = m_links.model().text(m_tDtCons);
}

bool DeliveryDatePart::checkHeader(const HeaderFields &fields, const HeaderContext &, HeaderCheck &check) const
{
    // An empty date mask passes, since the delivery date may be left out.
    if (Dates::isEmptyMask(fields.deliveryDate))
        return true;
    const auto delivery = HeaderValidation::dateOf(fields.deliveryDate);
    // A date that does not parse fails before the comparison with the document's date.
    if (!delivery)
        return HeaderValidation::fail(check, QStringLiteral("Errore : Data Consegna Errata"), m_tDtCons);
    // The header's check before this one found the document's date.
    if (*delivery < HeaderValidation::dateOf(fields.dataReg).value_or(QDate()))
        return HeaderValidation::fail(check, QStringLiteral("Errore : Data Consegna Anteriore Data Fattura"),
                                      m_tDtCons);
    return true;
}

void DiscountPart::describe(EditorLayout &layout) const
{
    // KeyKind::Number is given for this box.
    layout.addLine(kHeaderPanel, {QStringLiteral("% Sconto"),
                                  {BoxSpec::text(m_tSconto, QStringLiteral("PercSconto"), 5, KeyKind::Number)},
                                  lineorder::Discount});
}

void DiscountPart::attach()
{
    // Entering the box selects its text through the host.
    m_host.onField(m_tSconto, PartHost::FieldEvent::Entered,
                         [this] { m_host.selectField(m_tSconto); });
}

void DiscountPart::readHeader(HeaderFields &fields) const
{
    fields.discount = m_links.model().text(m_tSconto);
}

bool DiscountPart::checkHeader(const HeaderFields &fields, const HeaderContext &, HeaderCheck &check) const
{
    const KindProfile &profile = m_host.profile();
    QString discount = fields.discount;
    // An empty discount counts as 0 and sets discountZeroed, which validateHeader turns into a "0"
    // written into the box.
    if (discount.isEmpty()) {
        check.discountZeroed = true;
        discount = QStringLiteral("0");
    }
    const auto percent = Amounts::parse(discount);
    // Text that does not parse fails with the profile's message.
    if (!percent)
        return HeaderValidation::fail(check, profile.documentDiscountError, m_tSconto);
    // Without a range check a discount outside 0..100 passes (a negative one applies as none).
    if (profile.features.discountRangeChecked && (*percent < 0 || *percent > 100))
        return HeaderValidation::fail(check, profile.documentDiscountError + QStringLiteral(" (0..100)"),
                                      m_tSconto);
    return true;
}

// --- the counterparty ------------------------------------------------------------------------------

void PartyPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    const KindProfile &profile = layout.profile();
    // The visible code box has no column; the hidden id stores the party under the profile's key
    // column.
    layout.addLine(kHeaderPanel, {profile.partyCaption,
                                  {B::text(m_partyCode, QString(), 10), B::description(m_partyName),
                                   B::hidden(m_partyId, profile.partyKeyField, 10)},
                                  lineorder::Party});
    // The six address lines take consecutive orders from lineorder::Address.
    const QList<LineSpec> address = {
        {QStringLiteral("Denom."), {B::text(m_TDenom, profile.partyNameColumn, 200)}, lineorder::Address},
        {QStringLiteral("Indirizzo"), {B::text(m_TInd, QStringLiteral("Indirizzo"), 100)}, lineorder::Address + 1},
        {s("Località"), {B::text(m_TLoc, QStringLiteral("Localita"), 50)}, lineorder::Address + 2},
        {QStringLiteral("Stato"), {B::text(m_TStato, QStringLiteral("Stato"), 3)}, lineorder::Address + 3},
        {QStringLiteral("PR"), {B::text(m_TPv, QStringLiteral("PV"), 5)}, lineorder::Address + 4},
        {QStringLiteral("C.A.P."), {B::text(m_TCAP, QStringLiteral("CAP"), 6)}, lineorder::Address + 5},
    };
    for (const LineSpec &line : address)
        layout.addLine(kHeaderPanel, line);
}

void PartyPart::attach()
{
    const KindProfile &profile = m_host.profile();
    // optional stays false, so emptying the party code never empties the party's id.
    FieldLinks::Registry party{m_partyCode, m_partyName, m_partyId,
                               profile.partyRegistry, QStringLiteral("Denominazione"), {}, {}};
    party.openLookup = [this] { m_host.openPartyLookup(); };
    party.looked = [this](const std::optional<QSqlRecord> &found) {
        // The exempt flag is kept on the part and follows every lookup, even in browse.
        m_customerExempt = (found && found->value(QStringLiteral("Esente")).toInt() != 0);
        if (m_host.state() == PartHost::Browse)
            return;
        if (found)
            fillFromCounterparty(*found);
        else
            clearCounterpartyFields();
    };
    m_links.registry(party);

    // The place look-ups, each narrowed by the fields before it.
    DocumentModel &model = m_links.model();
    // Only TStato's presence is tested before all three place look-ups are hooked.
    if (!model.has(m_TStato))
        return;
    m_host.onField(m_TStato, PartHost::FieldEvent::DoubleClick,
                         [this] { m_links.lookupInto(m_TStato, lookup::States); });
    m_host.onField(m_TPv, PartHost::FieldEvent::DoubleClick, [this] {
        // Province is narrowed by the state as it stands at the double-click and takes result 2;
        // the postal code uses both and takes result 3.
        m_links.lookupInto(m_TPv, lookup::Provinces,
                           {{{QStringLiteral("idStato"), m_links.model().text(m_TStato)}}}, 2);
    });
    m_host.onField(m_TCAP, PartHost::FieldEvent::DoubleClick, [this] {
        const DocumentModel &fields = m_links.model();
        m_links.lookupInto(m_TCAP, lookup::PostalCodes,
                           {{{QStringLiteral("idStato"), fields.text(m_TStato)},
                             {QStringLiteral("idProvincia"), fields.text(m_TPv)}}},
                           3);
    });
    // &m_links is the context, so the connection lasts as long as the FieldLinks. Only a change of
    // TCAP reaches onPostalCodeChanged.
    QObject::connect(&model, &DocumentModel::changed, &m_links, [this](const QString &name) {
        if (name == m_TCAP)
            onPostalCodeChanged();
    });
}

void PartyPart::readHeader(HeaderFields &fields) const
{
    fields.party = m_links.model().text(m_partyCode);
    fields.partyDescription = m_links.model().text(m_partyName);
}

bool PartyPart::checkHeader(const HeaderFields &fields, const HeaderContext &, HeaderCheck &check) const
{
    const KindProfile &profile = m_host.profile();
    // An empty description means the code did not decode, since the registry empties it on no
    // match.
    if (fields.party.isEmpty() || fields.partyDescription.isEmpty())
        return HeaderValidation::fail(check, profile.searchError, m_partyCode);
    return true;
}

void PartyPart::onPostalCodeChanged()
{
    const DocumentModel &model = m_links.model();
    // In browse, or with an empty postal code, the town is left alone.
    if (m_host.state() == PartHost::Browse || model.text(m_TCAP).isEmpty())
        return;
    // The town of the postal code replaces the one there (sales invoice) or
    // fills an empty one (the other kinds).
    if (!m_host.profile().features.placeFillOverwrites && !model.text(m_TLoc).isEmpty())
        return;
    try {
        // An empty optional from place() leaves the town as it is.
        if (const auto place = m_links.archive().place(model.text(m_TStato), model.text(m_TPv),
                                                       model.text(m_TCAP)))
            m_links.model().setText(m_TLoc, *place);
    } catch (const DbError &error) {
        // A failed read shows the database error, and the town keeps its text.
        m_links.report(error);
    }
}

QStringList PartyPart::counterpartyFields() const
{
    // Its discount and zone only where the kind takes them from it.
    QStringList fields = {m_TDenom,  m_TInd,       m_TLoc,    m_TStato,      m_TPv,  m_TCAP,
                          m_tCodPag, m_tCodModPag, m_tSconto, m_tAgenteAppo, m_tZona};
    // Without partyGivesDiscount, discount and zone are neither emptied nor filled from the party,
    // so values typed there survive a change of party.
    if (!kind().features.partyGivesDiscount) {
        fields.removeOne(m_tSconto);
        fields.removeOne(m_tZona);
    }
    // The hidden agent id is touched only by kinds that have the Agent part.
    if (!kind().has(KindPart::Agent))
        fields.removeOne(m_tAgenteAppo);
    return fields;
}

void PartyPart::clearCounterpartyFields()
{
    // When the header is not being edited or added, the boxes keep their values.
    if (m_host.workingCopy().headerMode() == WorkingCopy::EditMode::None)
        return;
    for (const QString &name : counterpartyFields())
        m_links.model().setText(name, QString());
}

void PartyPart::fillFromCounterparty(const QSqlRecord &party)
{
    if (m_host.state() == PartHost::Browse)
        return;
    DocumentModel &model = m_links.model();
    const QStringList given = counterpartyFields();
    // Only the fields this kind takes from the party are emptied.
    for (const QString &name : given)
        model.setText(name, QString());
    const QList<QPair<QString, QString>> copied = {
        {QStringLiteral("Denominazione"), m_TDenom}, {QStringLiteral("idPagamento"), m_tCodPag},
        {QStringLiteral("idModPag"), m_tCodModPag},  {QStringLiteral("Sconto"), m_tSconto},
        {QStringLiteral("idAgente"), m_tAgenteAppo}, {QStringLiteral("idZona"), m_tZona}};
    for (const auto &[column, name] : copied) {
        const QVariant value = party.value(column);
        // A column is copied only when it is not null and its field is one the kind takes, so a
        // zone in the record is ignored where the kind keeps its own.
        if (!value.isNull() && given.contains(name))
            model.setText(name, DocumentModel::textOf(value));
    }
    // The postal code last, so that its place is looked up with state and
    // province in place.
    const QStringList columns = CounterpartyFields::addressColumns(party);
    const QStringList fields = {m_TInd, m_TLoc, m_TStato,
                                m_TPv, m_TCAP};
    // fields[i] takes columns[i], so the postal code is written after state and province and its
    // town lookup sees them.
    for (int i = 0; i < fields.size(); ++i)
        model.setText(fields[i], DocumentModel::textOf(party.value(columns[i])));
}

// --- price list, agent, payment -------------------------------------------------------------------------

void PriceListPart::describe(EditorLayout &layout) const
{
    layout.addLine(kHeaderPanel, {QStringLiteral("Listino"),
                                  {BoxSpec::text(m_tListino, QString(), 10),
                                   BoxSpec::description(m_tDescListino),
                                   BoxSpec::hidden(m_tAppoListini, QStringLiteral("idListino"))},
                                  lineorder::PriceList});
}

void PriceListPart::attach()
{
    IBase *base = m_host.base();
    // The price list is optional: emptying its code outside browse empties the hidden idListino
    // too.
    m_links.registry({m_tListino, m_tDescListino, m_tAppoListini,
                      QStringLiteral("Listini"), QStringLiteral("Desc"), [base] { base->openPriceListLookup(); }, {}, true});
}

void PriceListPart::readHeader(HeaderFields &fields) const
{
    fields.priceList = m_links.model().text(m_tListino);
    fields.priceListDescription = m_links.model().text(m_tDescListino);
}

bool PriceListPart::checkHeader(const HeaderFields &fields, const HeaderContext &, HeaderCheck &check) const
{
    // The code and its decoded description go to HeaderValidation::decodes with this part's
    // message and box.
    return HeaderValidation::decodes(check, fields.priceList, fields.priceListDescription,
                                     QStringLiteral("Errore : Codice Listino Errato"), m_tListino);
}

TransportPagePart::TransportPagePart(PartHost &host, FieldLinks &links, int headerPlace)
    : FieldPart(host, links)
    , m_headerPlace(headerPlace)
{
}

bool TransportPagePart::onTransportPage() const
{
    return m_host.profile().has(KindPart::TransportPage);
}

int TransportPagePart::headerCheckPlace() const
{
    // On a transport page this gives 0 instead of the part's header place, and the part's check
    // runs at save through checkBeforeSave.
    return onTransportPage() ? 0 : m_headerPlace;
}

std::optional<Outcome> TransportPagePart::checkBeforeSave()
{
    if (!onTransportPage())
        return std::nullopt;
    HeaderFields fields;
    readHeader(fields);
    HeaderCheck check;
    // A default HeaderContext is passed; the agent and payment checks do not read it.
    if (checkHeader(fields, HeaderContext(), check))
        return std::nullopt;
    // A failure is shown on the transport panel at the box the check named.
    return m_host.failOnPage(kTransportPanel, check.error.message, check.error.box);
}

AgentPart::AgentPart(PartHost &host, FieldLinks &links)
    : TransportPagePart(host, links, checkorder::Agent)
{
}

void AgentPart::describe(EditorLayout &layout) const
{
    // The hidden id stores the agent under "idAgente"; the visible code box has no column.
    const LineSpec line{QStringLiteral("Agente"),
                        {BoxSpec::text(m_tAgente, QString(), 10), BoxSpec::description(m_tDescAgente),
                         BoxSpec::hidden(m_tAgenteAppo, QStringLiteral("idAgente"), 10)},
                        lineorder::Agent};
    // On the transport page of a kind that has one.
    layout.addLine(layout.profile().has(KindPart::TransportPage) ? kTransportPanel : kHeaderPanel, line);
}

void AgentPart::attach()
{
    IBase *base = m_host.base();
    // The agent is optional: emptying its code outside browse empties its hidden id.
    m_links.registry({m_tAgente, m_tDescAgente, m_tAgenteAppo,
                      QStringLiteral("Agenti"), QStringLiteral("Denominazione"), [base] { base->openAgentLookup(); }, {},
                      true});
}

void AgentPart::readHeader(HeaderFields &fields) const
{
    fields.agent = m_links.model().text(m_tAgente);
    fields.agentDescription = m_links.model().text(m_tDescAgente);
}

bool AgentPart::checkHeader(const HeaderFields &fields, const HeaderContext &, HeaderCheck &check) const
{
    return HeaderValidation::decodes(check, fields.agent, fields.agentDescription, QStringLiteral("Errore : Agente Errato"),
                                     m_tAgente);
}

PaymentPart::PaymentPart(PartHost &host, FieldLinks &links)
    : TransportPagePart(host, links, checkorder::Payment)
{
}

void PaymentPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    // Both payment lines go in the "FRMPagam" frame on the panel the profile names.
    layout.addFrame(layout.profile().paymentPanel,
                    {QStringLiteral("FRMPagam"), QStringLiteral("Pagamento "),
                     {{QStringLiteral("Tipo"), {B::text(m_tCodPag, QStringLiteral("idPagamento"), 5),
                                                B::description(m_tDescPag)}},
                      {s("Modalità"), {B::text(m_tCodModPag, QStringLiteral("idModPag"), 5),
                                       B::description(m_tDescModPag)}}},
                     10});
}

void PaymentPart::attach()
{
    // Type and mode are code tables decoded by text code, and they store their codes directly,
    // with no hidden id.
    m_links.codeTable(m_tCodPag, m_tDescPag, QStringLiteral("TipoPag"), lookup::PaymentTypes);
    m_links.codeTable(m_tCodModPag, m_tDescModPag, QStringLiteral("ModPag"),
                      lookup::PaymentMethods);
}

void PaymentPart::readHeader(HeaderFields &fields) const
{
    const DocumentModel &model = m_links.model();
    fields.paymentType = model.text(m_tCodPag);
    fields.paymentTypeDescription = model.text(m_tDescPag);
    fields.paymentMode = model.text(m_tCodModPag);
    fields.paymentModeDescription = model.text(m_tDescModPag);
}

bool PaymentPart::checkHeader(const HeaderFields &f, const HeaderContext &, HeaderCheck &check) const
{
    const QString wrong = QStringLiteral("Errore : Codice Pagamento Errato");
    // Leaving both empty passes. Once either is given, both need a decoded description: a type
    // with an empty mode fails at the mode box.
    if (f.paymentType.isEmpty() && f.paymentMode.isEmpty())
        return true;
    if (f.paymentType.isEmpty() || f.paymentTypeDescription.isEmpty())
        return HeaderValidation::fail(check, wrong, m_tCodPag);
    if (f.paymentMode.isEmpty() || f.paymentModeDescription.isEmpty())
        return HeaderValidation::fail(check, wrong, m_tCodModPag);
    return true;
}

// --- transport ----------------------------------------------------------------------------------------------

void TransportPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    QList<LineSpec> lines = {
        {QStringLiteral("Caus. Trasp."), {B::text(m_tCausTrasp, QStringLiteral("CausaleTrasp"), 50)}, 10},
        {QStringLiteral("Aspetto"), {B::text(m_tAspetto, QStringLiteral("Aspetto"), 50)}, 20},
        {QStringLiteral("Peso Kg."), {B::text(m_tPeso, QStringLiteral("PesoKG"), 10)}, 30},
        {QStringLiteral("Colli"), {B::text(m_tNumColli, QStringLiteral("Colli"), 10)}, 40},
    };
    // Carrier i takes order 50 + 10·i, and its note takes the next number.
    int order = 50;
    for (int i = 0; i < kCarriers; ++i) {
        const QString n = QString::number(i + 1);
        lines.append({QStringLiteral(" Vettore"),
                      {B::text(m_carriers[i], QString(), 10), B::description(m_carrierDescriptions[i]),
                       B::hidden(m_carrierIds[i], QStringLiteral("idVett") + n)},
                      order});
        // Each carrier's note has its own column, "NoteVett1", "NoteVett2" and so on.
        lines.append({QStringLiteral("Note"), {B::text(m_carrierNotes[i], QStringLiteral("NoteVett") + n, 100)}, order + 1});
        order += 10;
    }
    // The agent's line (order 130) comes between the carriers and the zone.
    lines.append({QStringLiteral("Zona"), {B::text(m_tZona, QStringLiteral("Zona"), 5),
                                           B::description(m_tDescZona)},
                  lineorder::Agent + 10});
    lines.append({QStringLiteral("Porto"), {B::text(m_tPorto, QStringLiteral("Porto"), 50, KeyKind::None)},
                  lineorder::Agent + 20});
    lines.append({QStringLiteral("a Cura"), {B::text(m_Text2, QStringLiteral("ACura"), 50, KeyKind::None)},
                  lineorder::Agent + 30});
    for (const LineSpec &line : lines)
        layout.addLine(kTransportPanel, line);
}

void TransportPart::attach()
{
    IBase *base = m_host.base();
    m_links.codeTable(m_tZona, m_tDescZona, QStringLiteral("Zone"), lookup::Zones);
    for (int i = 0; i < kCarriers; ++i) {
        // Every carrier is an optional registry with its own hidden id box, and all of them share
        // the carrier look-up.
        m_links.registry({m_carriers[i], m_carrierDescriptions[i], m_carrierIds[i], QStringLiteral("Vettori"),
                          QStringLiteral("Denominazione"), [base] { base->openCarrierLookup(); }, {}, true});
    }
}

std::optional<Outcome> TransportPart::checkBeforeSave()
{
    // Earlier messages are cleared before the carriers are checked.
    m_host.clearErrors();
    const DocumentModel &model = m_links.model();
    const QStringList wrong = {QStringLiteral("Errore : Primo Vettore Errato"),
                               QStringLiteral("Errore : Secondo Vettore Errato")};
    for (int i = 0; i < kCarriers; ++i) {
        // A carrier code with an empty description did not decode, and wrong[i] picks the message
        // for the first or the second carrier.
        if (!model.text(m_carriers[i]).isEmpty() && model.text(m_carrierDescriptions[i]).isEmpty())
            return m_host.failOnPage(kTransportPanel, wrong[i], m_carriers[i]);
    }
    // No failure, so the save goes on.
    return std::nullopt;
}

} // namespace amb::invoicing
