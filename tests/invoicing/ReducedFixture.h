#pragma once

// Shared by the tests of the credit note, debit note and purchase invoice:
// a controller of the kind on the demo workstation, documents and rows
// entered through its toolbars as a user enters them, and a stored document
// found again on the search page.
#include "DocumentController.h"
#include "DocumentModel.h"
#include "HeaderValidation.h"
#include "KindBehaviour.h"
#include "InvoicingFixture.h"
#include "KindProfile.h"
#include "RecordModel.h"
#include "RowValidation.h"

namespace reducedtest {

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

inline std::unique_ptr<DocumentController> makeController(IBase *base, const DocumentKind &kind)
{
    auto controller = std::make_unique<DocumentController>(base, KindProfile::of(kind));
    controller->activate();
    return controller;
}

// Enters a row through the rows toolbar: type, code (or the description of
// a text row), quantity, price and VAT code, then Salva. A null price or
// VAT code keeps what the item gave the row.
inline void enterRow(DocumentController &c, const QString &type, const QString &code, const QString &quantity,
                     const QString &price, const QString &vat, const QString &description = QString())
{
    const Outcome opened = c.runRowCommand(QStringLiteral("BNuovo"));
    QVERIFY2(opened.done, qPrintable(opened.message + c.view().errorText(QStringLiteral("ErrBarTes"))));
    DocumentModel &model = c.model();
    model.setText(QStringLiteral("CBTipoRiga"), type);
    if (type != QLatin1String("N"))
        model.setText(QStringLiteral("tArt"), code);
    else
        model.setText(QStringLiteral("tDescRig"), description);
    model.setText(QStringLiteral("tQNT"), quantity);
    if (!price.isNull())
        model.setText(QStringLiteral("tPUEuro"), price);
    if (!vat.isNull())
        model.setText(QStringLiteral("tIva"), vat);
    const Outcome saved = c.runRowCommand(QStringLiteral("BSalva"));
    QVERIFY2(saved.done, qPrintable(c.view().errorText(QStringLiteral("ErrBarRig")) + saved.message));
}

// A new document to `party` (a customer or a supplier code, as the kind
// has), dated `date` ("" keeps today), with the causal VEN and, when given,
// a warehouse movement of `causal` on 3 February.
inline void newDocument(DocumentController &c, const QString &number, const QString &party,
                        const QString &causal = QString(), const QString &date = QString())
{
    QVERIFY(c.runCommand(QStringLiteral("BNuovo")).done);
    DocumentModel &model = c.model();
    if (!date.isEmpty())
        model.setText(QStringLiteral("TDataReg"), date);
    model.setText(QStringLiteral("TNumReg"), number);
    model.setText(QStringLiteral("tCausale"), QStringLiteral("VEN"));
    model.setText(c.profile().headerParty.code, party);
    if (!causal.isEmpty()) {
        model.setText(QStringLiteral("tCauMag"), causal);
        model.setText(QStringLiteral("tDtMag"), shown(2, 3));
    }
}

// Saves and checks that the save went through without a message.
inline void save(DocumentController &c)
{
    const Outcome outcome = c.runCommand(QStringLiteral("BSalva"));
    QVERIFY2(outcome.done && outcome.message.isEmpty(),
             qPrintable(outcome.message + c.view().errorText(QStringLiteral("ErrBarTes")) +
                        c.view().errorText(QStringLiteral("ErrBarTras")) + c.view().errorText(QStringLiteral("ErrBarRig"))));
}

// Searches the whole year and puts the search page on the document numbered `numero`.
inline bool choose(DocumentController &c, const QString &numero)
{
    c.choosePage(0);
    c.model().setText(QStringLiteral("RicDT1"), shown(1, 1));
    c.model().setText(QStringLiteral("RicDT2"), shown(12, 31));
    c.runCommand(QStringLiteral("BRicerca"));
    for (int i = 0; i < c.searchList().result().rowCount(); ++i) {
        if (c.searchList().result().record(i).value(QStringLiteral("Numero")).toString() == numero) {
            c.searchList().choose(i);
            return c.searchList().currentRow() == i;
        }
    }
    return false;
}

// Shows the stored document numbered `numero`.
inline bool show(DocumentController &c, const QString &numero)
{
    return choose(c, numero) && c.runCommand(QStringLiteral("BOk")).done;
}

// The stock of an item in the main depot in the demo year.
inline double stock(IBase &base, int item, const QString &type = QStringLiteral("A"))
{
    return value(base,
                 QStringLiteral("SELECT Quantita FROM data.Giacenze WHERE idArticolo = ? AND TipoRiga = ? AND "
                                "Deposito = 'DEP' AND idEsercizio = ?"),
                 {item, type, QString::number(year())})
        .toDouble();
}

// The entry of the kind's print menu under the toolbar key `key`.
inline const PrintMenuEntry &menuEntry(const KindProfile &profile, const QString &key)
{
    for (const PrintMenuEntry &entry : profile.printMenu) {
        if (entry.key == key)
            return entry;
    }
    qFatal("no print menu entry %s", qPrintable(key));
}

inline int storedDocuments(IBase &base, const DocumentKind &kind)
{
    return count(base, QStringLiteral("SELECT count(*) FROM data.%1").arg(KindProfile::of(kind).headerTable));
}

inline QString yearText()
{
    return QString::number(year());
}

// A header that passes every check of a customer's document: dated 2
// February, causal VEN, customer C001 with its agent and payment.
inline HeaderFields customerHeader(const QString &number)
{
    HeaderFields f;
    f.dataReg = shown(2, 2);
    f.number = number;
    f.numInt = QStringLiteral("1");
    f.causal = QStringLiteral("VEN");
    f.causalDescription = QStringLiteral("Vendita");
    f.party = QStringLiteral("C001");
    f.partyDescription = QStringLiteral("Elettroimpianti Brambilla S.n.c.");
    f.agent = QStringLiteral("AG01");
    f.agentDescription = QStringLiteral("Rossi Giovanni");
    f.paymentType = QStringLiteral("RB");
    f.paymentTypeDescription = QStringLiteral("Ricevuta Bancaria");
    f.paymentMode = QStringLiteral("30DF");
    f.paymentModeDescription = QStringLiteral("30 gg Data Fattura");
    return f;
}

// A row of article MAGT2P16 in the main depot that passes every check.
inline RowFields articleRow()
{
    RowFields f;
    f.type = QLatin1Char('A');
    f.code = QStringLiteral("MAGT2P16");
    f.description = QStringLiteral("Interruttore magnetotermico");
    f.unit = QStringLiteral("PZ");
    f.unitDescription = QStringLiteral("Pezzi");
    f.quantity = QStringLiteral("2");
    f.unitPrice = QStringLiteral("18,5");
    f.vat = QStringLiteral("22");
    f.vatDescription = QStringLiteral("Aliquota Ordinaria 22%");
    f.depot = QStringLiteral("DEP");
    f.depotDescription = QStringLiteral("Deposito Principale");
    return f;
}

// What the row check of `kind` knows besides the row: VAT at 22% and
// whether the customer is exempt from VAT.
inline RowContext rowContext(const KindProfile &kind, bool exempt = false)
{
    RowContext context;
    context.customerExempt = exempt;
    context.refuseExemptVat = kind.features.vatExemptionRefusal;
    context.depotRequired = kind.features.depotRequired;
    context.vatPercent = 22.0;
    return context;
}

// Applies "name=value;name=value" to a header and its context, for the
// tables of header checks.
inline void applyChanges(HeaderFields &f, HeaderContext &context, const QString &changes)
{
    for (const QString &pair : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString text = pair.section(QLatin1Char('='), 1);
        if (name == QLatin1String("state"))
            context.state = text.toInt();
        else if (name == QLatin1String("year"))
            context.fiscalYearCode = text;
        else if (name == QLatin1String("movement"))
            context.movementWanted = text == QLatin1String("yes");
        else if (name == QLatin1String("rows"))
            context.rowCount = text.toInt();
        else if (name == QLatin1String("dataReg"))
            f.dataReg = text;
        else if (name == QLatin1String("number"))
            f.number = text;
        else if (name == QLatin1String("causalDescription"))
            f.causalDescription = text;
        else if (name == QLatin1String("causal"))
            f.causal = text;
        else if (name == QLatin1String("party"))
            f.party = text;
        else if (name == QLatin1String("partyDescription"))
            f.partyDescription = text;
        else if (name == QLatin1String("priceList"))
            f.priceList = text;
        else if (name == QLatin1String("priceListDescription"))
            f.priceListDescription = text;
        else if (name == QLatin1String("deliveryDate"))
            f.deliveryDate = text;
        else if (name == QLatin1String("paymentType"))
            f.paymentType = text;
        else if (name == QLatin1String("paymentMode"))
            f.paymentMode = text;
        else if (name == QLatin1String("paymentModeDescription"))
            f.paymentModeDescription = text;
        else if (name == QLatin1String("movementDate"))
            f.movementDate = text;
        else if (name == QLatin1String("movementCausal"))
            f.movementCausal = text;
        else if (name == QLatin1String("movementCausalDescription"))
            f.movementCausalDescription = text;
        else if (name == QLatin1String("agentDescription"))
            f.agentDescription = text;
        else if (name == QLatin1String("paymentTypeDescription"))
            f.paymentTypeDescription = text;
        else if (name == QLatin1String("discount"))
            f.discount = text;
        else
            QFAIL(qPrintable(QStringLiteral("unknown field ") + name));
    }
}

// The header check of `kind` (the checks of its parts) on a header and its
// context changed by `changes` (see applyChanges), in the editor's mode `mode`.
inline HeaderCheck checkHeader(IBase &base, const KindProfile &kind, HeaderFields f, HeaderContext context,
                               const QString &changes, int mode)
{
    applyChanges(f, context, changes);
    const DocumentController controller(&base, kind);
    return controller.behaviour().checkHeader(f, context, mode);
}

// What a header check said: its message and the box it points at.
inline QString failureOf(const HeaderCheck &check)
{
    return check.error.message + QLatin1Char('|') + check.error.box;
}

// Applies "name=value;name=value" to a row, for the tables of row checks; a
// depot given loses its description.
inline void applyRowChanges(RowFields &f, const QString &changes)
{
    for (const QString &pair : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString text = pair.section(QLatin1Char('='), 1);
        if (name == QLatin1String("type"))
            f.type = text.at(0);
        else if (name == QLatin1String("code"))
            f.code = text;
        else if (name == QLatin1String("description"))
            f.description = text;
        else if (name == QLatin1String("unitDescription"))
            f.unitDescription = text;
        else if (name == QLatin1String("quantity"))
            f.quantity = text;
        else if (name == QLatin1String("unitPrice"))
            f.unitPrice = text;
        else if (name == QLatin1String("vatDescription"))
            f.vatDescription = text;
        else if (name == QLatin1String("depot")) {
            f.depot = text;
            f.depotDescription.clear();
        }
    }
}

} // namespace reducedtest
