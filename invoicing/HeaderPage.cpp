/*
 * Builds the header and transport pages of a DocumentEditor over its CodeFields. The constructor
 * wires code tables, registries and box events. When the party is looked up, the counterparty's
 * columns fill or empty the header boxes, and a postal code fills the town from the archive.
 * validateHeader() and validateTransport() read the boxes into field structs, hand them to
 * HeaderValidation, apply what the check returns and, on a failure, switch to the failing panel's
 * page and show the message. Every box is reached by its name through m_fields.
 */
#include "HeaderPage.h"

#include "Dialogs.h"
#include "DocumentEditor.h"
#include "FieldBinder.h"

#include <QLineEdit>

namespace amb::invoicing {

namespace {
// Panel names, which the profile's pageOf maps to the page to show on a failure.
const QString kHeaderPanel = QStringLiteral("PanTestata");
const QString kTransportPanel = QStringLiteral("PanTras");
const QString kRowsPanel = QStringLiteral("PanDettaglio");

// The columns of one of the customer's two address sets, in the order the
// header's address boxes take them.
QStringList addressSet(int n)
{
    // addressSet(2) gives "Indirizzo2", "Localita2", "idStato2", "idPv2", "idCAP2".
    const QString s = QString::number(n);
    return {QStringLiteral("Indirizzo") + s, QStringLiteral("Localita") + s, QStringLiteral("idStato") + s,
            QStringLiteral("idPv") + s, QStringLiteral("idCAP") + s};
}

// The header boxes the counterparty gives, in the order they are emptied.
const QStringList &counterpartyBoxes()
{
    // Built once on first use. TAgenteAppo and TZona are emptied along with the address and
    // payment boxes.
    static const QStringList boxes = {QStringLiteral("TDenom"),  QStringLiteral("TInd"),       QStringLiteral("TLoc"),
                                      QStringLiteral("TStato"),  QStringLiteral("TPv"),        QStringLiteral("TCAP"),
                                      QStringLiteral("tCodPag"), QStringLiteral("tCodModPag"), QStringLiteral("tSconto"),
                                      QStringLiteral("tAgenteAppo"), QStringLiteral("tZona")};
    return boxes;
}

} // namespace

// The editor is the QObject parent, so the page is destroyed with it. m_validation is built from
// the archive and profile before the body wires anything.
HeaderPage::HeaderPage(DocumentEditor &editor, CodeFields &fields)
    : QObject(&editor)
    , m_editor(editor)
    , m_fields(fields)
    , m_validation(fields.archive(), editor.profile())
{
    const KindProfile &profile = editor.profile();
    IBase *base = editor.base();

    // Each code table pairs a code box with its description box, a table, and the numbered look-up
    // that a double-click opens.
    fields.codeTable(QStringLiteral("tCausale"), QStringLiteral("tDescCausaleDoc"), QStringLiteral("CausaliDoc"),
                     lookup::DocumentCausals);
    fields.codeTable(QStringLiteral("tCauMag"), QStringLiteral("tDescCauMag"), QStringLiteral("CauMag"),
                     lookup::WarehouseCausals);
    fields.codeTable(QStringLiteral("tZona"), QStringLiteral("tDescZona"), QStringLiteral("Zone"), lookup::Zones);
    fields.codeTable(QStringLiteral("tCodPag"), QStringLiteral("tDescPag"), QStringLiteral("TipoPag"), lookup::PaymentTypes);
    fields.codeTable(QStringLiteral("tCodModPag"), QStringLiteral("tDescModPag"), QStringLiteral("ModPag"),
                     lookup::PaymentMethods);

    // Built by position (code, description, id, table, description column, look-up, after-lookup);
    // optional stays false, so emptying the party code never empties its id.
    CodeFields::Registry party{profile.headerParty.code, profile.headerParty.name, profile.headerParty.id,
                               profile.partyRegistry, QStringLiteral("Denominazione"), {}, {}};
    // base is captured once, at construction, and profile by reference, so the editor's profile
    // must outlive the page.
    party.openLookup = [base, &profile] {
        if (profile.partyLookup == PartyLookup::Customer)
            base->openCustomerLookup();
        else
            base->openSupplierLookup();
    };
    // The exempt flag follows every lookup, even in browse; the header boxes change only outside
    // browse.
    party.looked = [this](const std::optional<QSqlRecord> &customer) {
        m_editor.setCustomerExempt(customer && customer->value(QStringLiteral("Esente")).toInt() != 0);
        if (m_editor.state() == DocumentEditor::Browse)
            return;
        if (customer)
            fillFromCounterparty(*customer);
        else
            clearCounterpartyFields();
    };
    fields.registry(party);
    // Price list and agent are optional registries: emptying their code outside browse empties
    // their hidden id.
    fields.registry({QStringLiteral("tListino"), QStringLiteral("tDescListino"), QStringLiteral("tAppoListini"),
                     QStringLiteral("Listini"), QStringLiteral("Desc"), [base] { base->openPriceListLookup(); }, {}, true});
    fields.registry({QStringLiteral("tAgente"), QStringLiteral("tDescAgente"), QStringLiteral("tAgenteAppo"),
                     QStringLiteral("Agenti"), QStringLiteral("Denominazione"), [base] { base->openAgentLookup(); }, {},
                     true});
    // Two carriers, whose hidden ids are "tVett1Appo" and "tVett2Appo".
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        fields.registry({QStringLiteral("tVett") + n, QStringLiteral("tDescVett") + n, QStringLiteral("tVett%1Appo").arg(n),
                         QStringLiteral("Vettori"), QStringLiteral("Denominazione"), [base] { base->openCarrierLookup(); },
                         {}, true});
    }

    placeLookups();
    // Box events are hooked only for boxes the page really has.
    if (QLineEdit *note = fields.box(QStringLiteral("TNote")))
        fields.events().onDoubleClick(note, [base, note] { base->editLongText(note); });
    if (QLineEdit *discount = fields.box(QStringLiteral("tSconto")))
        fields.events().onFocusIn(discount, [base, discount] { base->selectControl(discount); });
}

void HeaderPage::placeLookups()
{
    QLineEdit *state = m_fields.box(QStringLiteral("TStato"));
    QLineEdit *province = m_fields.box(QStringLiteral("TPv"));
    QLineEdit *postalCode = m_fields.box(QStringLiteral("TCAP"));
    // All three place boxes are needed; if any is missing, none of the place look-ups is hooked.
    if (!state || !province || !postalCode)
        return;
    PageEvents &events = m_fields.events();
    events.onDoubleClick(state, [this, state] { m_fields.lookupInto(state, lookup::States); });
    events.onDoubleClick(province, [this, state, province] {
        // The province look-up is narrowed by the state's text as it stands at the double-click,
        // and takes result 2.
        m_fields.lookupInto(province, lookup::Provinces, {{{QStringLiteral("idStato"), state->text()}}}, 2);
    });
    events.onDoubleClick(postalCode, [this, state, province, postalCode] {
        // The postal-code look-up is narrowed by both state and province, and takes result 3.
        m_fields.lookupInto(postalCode, lookup::PostalCodes,
                            {{{QStringLiteral("idStato"), state->text()}, {QStringLiteral("idProvincia"), province->text()}}},
                            3);
    });
    // QLineEdit emits textChanged both for typing and for a programmatic setText.
    connect(postalCode, &QLineEdit::textChanged, this, &HeaderPage::onPostalCodeChanged);
}

void HeaderPage::onPostalCodeChanged()
{
    // In browse, or with an empty postal code, the town is left alone.
    if (m_editor.state() == DocumentEditor::Browse || m_fields.text(QStringLiteral("TCAP")).isEmpty())
        return;
    try {
        // An empty optional from place() leaves TLoc as it is; a found place overwrites whatever
        // town was there.
        if (const auto place =
                m_fields.archive().place(m_fields.text(QStringLiteral("TStato")), m_fields.text(QStringLiteral("TPv")), m_fields.text(QStringLiteral("TCAP"))))
            m_fields.setText(QStringLiteral("TLoc"), *place);
    } catch (const DbError &error) {
        m_fields.report(error);
    }
}

// --- the counterparty ----------------------------------------------------------------

void HeaderPage::clearCounterpartyFields()
{
    // When the header is not being edited or added, the boxes keep their values.
    if (m_editor.workingCopy().headerMode() == WorkingCopy::EditMode::None)
        return;
    for (const QString &name : counterpartyBoxes())
        m_fields.setText(name, QString());
}

void HeaderPage::fillFromCounterparty(const QSqlRecord &customer)
{
    if (m_editor.state() == DocumentEditor::Browse)
        return;
    // Every box is emptied first, so a column that is null for this customer leaves an empty box
    // rather than the previous party's value.
    for (const QString &name : counterpartyBoxes())
        m_fields.setText(name, QString());
    const QList<QPair<QString, QString>> copied = {
        {QStringLiteral("Denominazione"), QStringLiteral("TDenom")}, {QStringLiteral("idPagamento"), QStringLiteral("tCodPag")},
        {QStringLiteral("idModPag"), QStringLiteral("tCodModPag")},  {QStringLiteral("Sconto"), QStringLiteral("tSconto")},
        {QStringLiteral("idAgente"), QStringLiteral("tAgenteAppo")}, {QStringLiteral("idZona"), QStringLiteral("tZona")}};
    for (const auto &[column, name] : copied) {
        const QVariant value = customer.value(column);
        // Null columns are skipped, which leaves their boxes empty from the step above.
        if (!value.isNull())
            m_fields.setText(name, FieldBinder::text(value));
    }
    // The second address set when it has an address, else the first; the
    // postal code last, so that its place is looked up with state and
    // province in place.
    const QString second = customer.value(QStringLiteral("Indirizzo2")).toString();
    // An empty "Indirizzo2" picks set 1; any text there picks set 2, for all five boxes.
    const QStringList columns = addressSet(second.isEmpty() ? 1 : 2);
    const QStringList boxes = {QStringLiteral("TInd"), QStringLiteral("TLoc"), QStringLiteral("TStato"),
                               QStringLiteral("TPv"), QStringLiteral("TCAP")};
    // boxes[i] takes columns[i]. A null column gives an empty text through FieldBinder::text.
    for (int i = 0; i < boxes.size(); ++i)
        m_fields.setText(boxes[i], FieldBinder::text(customer.value(columns[i])));
}

// --- checks --------------------------------------------------------------------------

HeaderFields HeaderPage::headerFields() const
{
    const KindProfile &profile = m_editor.profile();
    // Box texts are taken as they stand, with no trimming; the party's boxes come from the
    // profile's names.
    HeaderFields f;
    f.dataReg = m_fields.text(QStringLiteral("TDataReg"));
    f.number = m_fields.text(QStringLiteral("TNumReg"));
    f.numInt = m_fields.text(QStringLiteral("tNumInt"));
    f.causal = m_fields.text(QStringLiteral("tCausale"));
    f.causalDescription = m_fields.text(QStringLiteral("tDescCausaleDoc"));
    f.party = m_fields.text(profile.headerParty.code);
    f.partyDescription = m_fields.text(profile.headerParty.name);
    f.priceList = m_fields.text(QStringLiteral("tListino"));
    f.priceListDescription = m_fields.text(QStringLiteral("tDescListino"));
    f.deliveryDate = m_fields.text(QStringLiteral("tDtCons"));
    f.discount = m_fields.text(QStringLiteral("tSconto"));
    f.movementDate = m_fields.text(QStringLiteral("tDtMag"));
    f.movementCausal = m_fields.text(QStringLiteral("tCauMag"));
    f.movementCausalDescription = m_fields.text(QStringLiteral("tDescCauMag"));
    return f;
}

TransportFields HeaderPage::transportFields() const
{
    TransportFields f;
    f.carrier1 = m_fields.text(QStringLiteral("tVett1"));
    f.carrier1Description = m_fields.text(QStringLiteral("tDescVett1"));
    f.carrier2 = m_fields.text(QStringLiteral("tVett2"));
    f.carrier2Description = m_fields.text(QStringLiteral("tDescVett2"));
    f.agent = m_fields.text(QStringLiteral("tAgente"));
    f.agentDescription = m_fields.text(QStringLiteral("tDescAgente"));
    f.paymentType = m_fields.text(QStringLiteral("tCodPag"));
    f.paymentTypeDescription = m_fields.text(QStringLiteral("tDescPag"));
    f.paymentMode = m_fields.text(QStringLiteral("tCodModPag"));
    f.paymentModeDescription = m_fields.text(QStringLiteral("tDescModPag"));
    return f;
}

void HeaderPage::fail(const QString &errorLine, const QString &panel, const FieldError &error)
{
    // The page switch comes first, so the box that gets the error is on the page being shown.
    m_editor.setPage(m_editor.profile().pageOf(panel));
    m_editor.showError(errorLine, error.message, m_fields.box(error.box));
}

bool HeaderPage::validateHeader(int mode)
{
    // Earlier messages are cleared, so only this check's message shows.
    m_editor.clearErrors();
    IBase *base = m_editor.base();
    HeaderContext context;
    // The context carries the editor's state, the base object's fiscal year and warehouse values,
    // and the working copy's row count.
    context.state = m_editor.state();
    context.fiscalYearCode = base->values().fiscalYearCode;
    context.warehousePresent = base->values().warehousePresent;
    context.movementWanted = m_editor.movementWanted();
    context.rowCount = m_editor.workingCopy().rowCount();
    const HeaderCheck check = m_validation.validate(headerFields(), context, mode);

    // The fiscal year, the zeroed discount and the warehouse causal are applied before the outcome
    // is looked at, so they land even when the check fails.
    if (!check.fiscalYear.isEmpty())
        m_fields.setText(QStringLiteral("tEsercizio"), check.fiscalYear);
    if (check.discountZeroed)
        m_fields.setText(QStringLiteral("tSconto"), QStringLiteral("0"));
    if (check.causalRead)
        m_editor.setWarehouseCausal(check.causalSign, check.causalType);

    switch (check.outcome) {
    case HeaderCheck::Outcome::Passed:
        return true;
    case HeaderCheck::Outcome::Failed:
        fail(QStringLiteral("ErrBarTes"), kHeaderPanel, check.error);
        return false;
    case HeaderCheck::Outcome::NoRows:
        // A new row opens for entry, with the message on the rows page.
        m_editor.setPage(m_editor.profile().pageOf(kRowsPanel));
        // The "BNuovo" row command opens the new row.
        m_editor.runRowCommand(QStringLiteral("BNuovo"));
        m_editor.showError(QStringLiteral("ErrBarRig"), check.error.message);
        return false;
    case HeaderCheck::Outcome::DuplicateNumber:
        // Yes is the default button; answering yes accepts the duplicate number and the check
        // passes.
        if (ui::askYesNo(QStringLiteral("Numero Documento Duplicato per Esercizio\nAccettare Comunque la Numerazione ?"),
                         m_editor.title(), ui::Icon::None, ui::Button::Yes, &m_editor))
            return true;
        fail(QStringLiteral("ErrBarTes"), kHeaderPanel, check.error);
        return false;
    }
    // Reached only for an outcome value outside the four cases.
    return false;
}

bool HeaderPage::validateTransport()
{
    m_editor.clearErrors();
    // validateTransport is static and gives an error only on a failure; no error means the page
    // passed.
    if (const auto error = HeaderValidation::validateTransport(transportFields())) {
        fail(QStringLiteral("ErrBarTras"), kTransportPanel, *error);
        return false;
    }
    return true;
}

} // namespace amb::invoicing
