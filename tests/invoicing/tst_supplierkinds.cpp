// The debit note and the purchase invoice: the header and row checks as
// tables of cases for both kinds (the refused causal signs among them), the
// supplier's data on the header, purchase rows with the purchase item data
// and price-list prices, a document of each kind entered, saved with its
// warehouse movement, reloaded, copied and deleted with the stock after each,
// and the search by supplier and period.
#include "DocumentSearch.h"
#include "HeaderValidation.h"
#include "ModalDriver.h"
#include "ReducedFixture.h"
#include "RowValidation.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

namespace {

// A header of a supplier document that passes every check: supplier F001
// with its payment, price list RIV, delivered on 5 February; no movement.
HeaderFields goodHeader()
{
    // Registered on 2 February, so the delivery on 5 February falls after it; number "ND1" and
    // internal number "1".
    HeaderFields f;
    f.dataReg = shown(2, 2);
    f.number = QStringLiteral("ND1");
    f.numInt = QStringLiteral("1");
    f.causal = QStringLiteral("ACQ");
    f.causalDescription = QStringLiteral("Acquisto");
    f.party = QStringLiteral("F001");
    f.partyDescription = QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A.");
    f.priceList = QStringLiteral("RIV");
    f.priceListDescription = QStringLiteral("Listino Rivenditori");
    f.deliveryDate = shown(2, 5);
    f.paymentType = QStringLiteral("RB");
    f.paymentTypeDescription = QStringLiteral("Ricevuta Bancaria");
    f.paymentMode = QStringLiteral("60FM");
    f.paymentModeDescription = QStringLiteral("60 gg Fine Mese");
    // The empty date mask of the date boxes, which the empty-date case also uses; without
    // "movement=yes" nothing is asked of the movement fields.
    f.movementDate = QStringLiteral("  /  /    ");
    return f;
}

// The causal descriptions as the movement frame shows them.
QString causalDescription(const QString &code)
{
    // Only the three causals the cases below set; any other code gets no description, which is how
    // a causal reaches the check undecoded.
    if (code == QLatin1String("CAR"))
        return QStringLiteral("Carico da Acquisto");
    if (code == QLatin1String("VEN"))
        return QStringLiteral("Vendita - Scarico Merce");
    if (code == QLatin1String("SCA"))
        return QStringLiteral("Scarico Solo Articoli");
    return QString();
}

} // namespace

// Each test starts the demo workstation, which hands back the scripted dialogs, and stops it
// afterwards; controllers are made inside each test for one kind.
class TestSupplierKinds : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    // Answers queued with answer() are given in order to the controller's questions, and texts()
    // lists the questions asked; the pointer is set only between init and cleanup.
    ScriptedDialogs *m_dialogs = nullptr;

    // A controller for the kind on the demo base; the tests drive it through commands and through
    // the model's boxes.
    std::unique_ptr<DocumentController> make(const DocumentKind &kind) { return makeController(m_demo.base.get(), kind); }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void headerChecks_data()
    {
        // kind is an index in DocumentKinds; changes holds "name=value" pairs separated by ";",
        // applied to the good header and its context; mode is passed to checkHeader; message and
        // field are the expected error text and box, both empty when the header passes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString y = yearText();
        const QString wrongSign = QStringLiteral("Errore : Causale con Segno Operazione Errata per Fattura");
        const int nd = DocumentKinds::indexOf("FATND"), ac = DocumentKinds::indexOf("FATAC");
        // The same cases run for both kinds, each name prefixed by the kind so the rows stay
        // distinct.
        for (const int kind : {nd, ac}) {
            const char *k = kind == nd ? "debit note: " : "purchase invoice: ";
            const auto row = [k](const char *name) -> QTestData & { return QTest::addRow("%s%s", k, name); };
            row("passes") << kind << "" << 0 << "" << "";
            row("empty date") << kind << "dataReg=  /  /    " << 0 << "Errore : Data Registrazione Errata"
                                            << "TDataReg";
            // Delivery is cleared so that only the registration date is judged; the next case
            // needs this, because 5 February of this year would fall before its date.
            row("first day of the year")
                << kind << QStringLiteral("dataReg=01/01/%1;deliveryDate=").arg(y) << 0 << "" << "";
            // 1 January of next year is outside the fiscal year, and the message gives the year's
            // range: for year Y, 01/01/Y - 31/12/Y.
            row("a day after the year")
                << kind << QStringLiteral("dataReg=01/01/%1;deliveryDate=").arg(year() + 1) << 0
                << QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(y) << "TDataReg";
            // With state=1 the same date passes, so the fiscal-year range is not applied there.
            row("edited out of the year passes")
                << kind << QStringLiteral("state=1;dataReg=01/01/%1;deliveryDate=").arg(year() + 1) << 0 << "" << "";
            // A year with no fiscal year set is refused on the date box.
            row("no fiscal year") << kind << "year=1999" << 0 << "Errore : Esercizio Azienda non Impostato"
                                                << "TDataReg";
            row("number") << kind << "number=" << 0 << "Errore : Numero Registrazione non Inserito"
                                        << "TNumReg";
            // A causal code whose description is cleared counts as not decoded, while an empty
            // code with an empty description passes.
            row("causal") << kind << "causalDescription=" << 0 << "Errore : Codice Causale Errato"
                                        << "tCausale";
            row("empty causal passes") << kind << "causal=;causalDescription=" << 0 << "" << "";
            // An empty supplier and a supplier code left undecoded give the same message and box.
            row("no supplier") << kind << "party=;partyDescription=" << 0
                                             << "Errore : Codice Fornitore Errato" << "tCodFor";
            row("unknown supplier") << kind << "partyDescription=" << 0 << "Errore : Codice Fornitore Errato"
                                                  << "tCodFor";
            row("price list") << kind << "priceListDescription=" << 0 << "Errore : Codice Listino Errato"
                                            << "tListino";
            row("no price list passes") << kind << "priceList=;priceListDescription=" << 0 << "" << "";
            // 30 February is not a valid date.
            row("delivery date") << kind << "deliveryDate=30/02/" + y << 0 << "Errore : Data Consegna Errata"
                                               << "tDtCons";
            // Delivery on 1 February, the day before registration, is refused; on the same day it
            // passes.
            row("delivered the day before")
                << kind << "deliveryDate=" + shown(2, 1) << 0 << "Errore : Data Consegna Anteriore Data Fattura" << "tDtCons";
            row("delivered the same day") << kind << "deliveryDate=" + shown(2, 2) << 0 << "" << "";
            row("no delivery date") << kind << "deliveryDate=  /  /    " << 0 << "" << "";
            // A payment type without its mode is refused; with both codes cleared the header
            // passes, although their descriptions are still set.
            row("payment without its method")
                << kind << "paymentMode=;paymentModeDescription=" << 0 << "Errore : Codice Pagamento Errato" << "tCodModPag";
            row("no payment passes") << kind << "paymentType=;paymentMode=" << 0 << "" << "";
            // No agent and no discount on the supplier side.
            row("agent not checked") << kind << "agentDescription=" << 0 << "" << "";
            row("discount not checked") << kind << "discount=x" << 0 << "" << "";
            // A movement wanted with only its date: the causal is empty, so the movement reference
            // is incomplete.
            row("movement half given")
                << kind << "movement=yes;movementDate=" + shown(2, 3) << 0
                << "Errore : Rif. Mov. Magazzino non Inseriti Completamente" << "tDtMag";
            // headerChecks leaves ZZZ without a description, so the movement causal is not
            // decoded.
            row("movement causal not decoded")
                << kind << "movement=yes;movementDate=" + shown(2, 3) + ";movementCausal=ZZZ" << 0
                << "Errore : Causale Magazzino Errato" << "tCauMag";
            // A movement dated in the previous year is refused on its date, even with SCA, which
            // on a purchase invoice would also carry the wrong sign.
            row("movement date out of the year")
                << kind << QStringLiteral("movement=yes;movementDate=05/05/%1;movementCausal=SCA").arg(year() - 1) << 0
                << "Errore : Data Movimento Magazzino Errata per Esercizio" << "tDtMag";
            // Movement fields filled without "movement=yes" are not checked.
            row("movement fields without a movement wanted")
                << kind << "movementDate=" + shown(2, 3) << 0 << "" << "";
            // With no rows, mode 0 reports the error on no box, while mode 1 lets the header pass.
            row("no rows") << kind << "rows=0" << 0 << "Errore : Nessuna Riga Dettaglio Inserita" << "";
            row("no rows, before a new row") << kind << "rows=0" << 1 << "" << "";
        }
        // Goods coming in ("+") on a purchase invoice, going out ("-") on a debit note.
        QTest::newRow("debit note: loading causal refused")
            << nd << "movement=yes;movementDate=" + shown(2, 3) + ";movementCausal=CAR" << 0 << wrongSign << "tCauMag";
        // The causal signs: VEN passes on a debit note; on a purchase invoice SCA is refused and
        // CAR passes; both refusals give the same message on tCauMag.
        QTest::newRow("debit note: unloading causal accepted")
            << nd << "movement=yes;movementDate=" + shown(2, 3) + ";movementCausal=VEN" << 0 << "" << "";
        QTest::newRow("purchase invoice: unloading causal refused")
            << ac << "movement=yes;movementDate=" + shown(2, 3) + ";movementCausal=SCA" << 0 << wrongSign << "tCauMag";
        QTest::newRow("purchase invoice: loading causal accepted")
            << ac << "movement=yes;movementDate=" + shown(2, 3) + ";movementCausal=CAR" << 0 << "" << "";
    }

    void headerChecks()
    {
        QFETCH(int, kind);
        QFETCH(QString, changes);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, field);
        HeaderFields f = goodHeader();
        // applyChanges gets both the fields and this context, so a case can alter either.
        HeaderContext context{2, yearText(), true, false, 1};
        applyChanges(f, context, changes);
        // A causal other than ZZZ gets the description the movement frame would show, so only ZZZ
        // reaches the check undecoded.
        if (!f.movementCausal.isEmpty() && f.movementCausal != QLatin1String("ZZZ"))
            f.movementCausalDescription = causalDescription(f.movementCausal);
        // A controller for the kind, used only for its behaviour's header check; no document is
        // opened.
        const DocumentController controller(m_demo.base.get(), KindProfile::of(DocumentKinds::at(kind)));
        const HeaderCheck check = controller.behaviour().checkHeader(f, context, mode);
        QCOMPARE(check.error.message, message);
        QCOMPARE(check.error.box, field);
        // passed() must agree with the message: it is true exactly when no message is expected.
        QCOMPARE(check.passed(), message.isEmpty());
        // A causal that passes carries the kind's sign: "-" on a debit note, "+" on a purchase
        // invoice.
        if (check.passed() && !f.movementCausal.isEmpty())
            QCOMPARE(check.causalSign, kind == DocumentKinds::indexOf("FATND") ? QStringLiteral("-") : QStringLiteral("+"));
    }

    // What the controller makes of a failed header check: the movement
    // fields' failures on the third page, in its error line; the header's on
    // the header page. A duplicate number answered No stays on the header.
    void failuresShowOnTheirPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("causal");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<QString>("message");
        // Causal failures go to page 3 and its error line ErrBarTras; the unknown supplier goes to
        // page 1 and ErrBarTes.
        QTest::newRow("debit note, loading causal")
            << DocumentKinds::indexOf("FATND") << "CAR" << "F001" << 3 << "ErrBarTras"
            << "Errore : Causale con Segno Operazione Errata per Fattura";
        QTest::newRow("purchase invoice, unloading causal")
            << DocumentKinds::indexOf("FATAC") << "VEN" << "F001" << 3 << "ErrBarTras"
            << "Errore : Causale con Segno Operazione Errata per Fattura";
        QTest::newRow("unknown supplier") << DocumentKinds::indexOf("FATAC") << "CAR" << "F999" << 1 << "ErrBarTes"
                                          << "Errore : Codice Fornitore Errato";
    }

    void failuresShowOnTheirPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, causal);
        QFETCH(QString, supplier);
        QFETCH(int, page);
        QFETCH(QString, errorLine);
        QFETCH(QString, message);
        auto c = make(DocumentKinds::at(kind));
        // A new document X1 for F001 with one text row of quantity 1 and price 10, so the rows
        // check passes and only the changes below can fail.
        newDocument(*c, QStringLiteral("X1"), QStringLiteral("F001"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), QString(),
                 QStringLiteral("Riga"));
        // Supplier, causal and movement date are set after the row, so the movement reference is
        // complete and only the sign or the supplier is wrong.
        c->model().setText(QStringLiteral("tCodFor"), supplier);
        c->model().setText(QStringLiteral("tCauMag"), causal);
        c->model().setText(QStringLiteral("tDtMag"), shown(2, 3));
        // The save fails, the view turns to the page of the failing box, the document stays New
        // and nothing is stored.
        const Outcome outcome = c->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QCOMPARE(c->view().page(), page);
        QCOMPARE(c->view().errorText(errorLine), message);
        QCOMPARE(c->state(), DocumentController::New);
        QCOMPARE(storedDocuments(*m_demo.base, DocumentKinds::at(kind)), 0);
        // Cancelled, so the new document is abandoned before the test ends.
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    void rowChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("changes"); // quantity, price, unit, VAT, depot
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // A typed row with an empty or unknown code fails on tArt; a text row needs a description
        // instead.
        QTest::newRow("article without code") << "A" << "" << "" << "" << "Errore : Codice Articolo non Inserito" << "tArt";
        QTest::newRow("material without code") << "M" << "" << "" << "" << "Errore : Codice Materiale non Inserito"
                                               << "tArt";
        QTest::newRow("article not found") << "A" << "XX" << "" << "" << "Errore : Codice Articolo Errato" << "tArt";
        QTest::newRow("text row without description") << "N" << "" << "" << ""
                                                      << "Errore : Descrizione Riga non Inserita" << "tDescRig";
        // From here on, article INT10A with a description, plus one change that empties a
        // description or spoils a value, failing on that box.
        QTest::newRow("unit") << "A" << "INT10A" << "Interruttore" << "unitDescription=" << "Errore : Unità di Misura Errata"
                              << "tUM";
        QTest::newRow("quantity") << "A" << "INT10A" << "Interruttore" << "quantity=tre" << "Errore : Quantità Riga Errata"
                                  << "tQNT";
        QTest::newRow("price") << "A" << "INT10A" << "Interruttore" << "unitPrice=1,2,3" << "Errore : Prezzo Unitario Errato"
                               << "tPUEuro";
        QTest::newRow("VAT code") << "A" << "INT10A" << "Interruttore" << "vatDescription=" << "Errore : Codice Iva Errata"
                                  << "tIva";
        QTest::newRow("depot") << "A" << "INT10A" << "Interruttore" << "depot=XX" << "Errore : Codice Deposito Errato"
                               << "tDeposito";
        // An empty depot passes where the unknown XX fails.
        QTest::newRow("no depot passes") << "A" << "INT10A" << "Interruttore" << "depot=" << "" << "";
        // A text row with empty quantity and price passes; rowChecks then expects the quantity
        // rewritten as "0".
        QTest::newRow("empty quantity and price pass") << "N" << "" << "Trasporto" << "quantity=;unitPrice=" << "" << "";
    }

    void rowChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, changes);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Starts from a row that passes (unit PZ, quantity 10, price 2,1, VAT 22 and depot DEP,
        // all decoded); the case's type, code, description and changes are laid over it.
        RowFields f;
        f.type = type.at(0);
        f.code = code;
        f.description = description;
        f.unit = QStringLiteral("PZ");
        f.unitDescription = QStringLiteral("Pezzi");
        f.quantity = QStringLiteral("10");
        f.unitPrice = QStringLiteral("2,1");
        f.vat = QStringLiteral("22");
        f.vatDescription = QStringLiteral("Aliquota Ordinaria 22%");
        f.depot = QStringLiteral("DEP");
        f.depotDescription = QStringLiteral("Deposito Principale");
        applyRowChanges(f, changes);
        // Both supplier kinds must give the same answer for the same row.
        for (const DocumentKind *kind : {&DocumentKinds::of("FATND"), &DocumentKinds::of("FATAC")}) {
            const RowCheck check = checkRow(f, rowContext(KindProfile::of(*kind)));
            QCOMPARE(check.error ? check.error->message : QString(), message);
            QCOMPARE(check.error ? check.error->box : QString(), field);
            // No supplier row asks for a stock check, whether it passes or not.
            QVERIFY(!check.checkStock);
            // A passing row with an empty quantity comes back with quantity "0".
            if (!check.error && f.quantity.isEmpty())
                QCOMPARE(check.fields.quantity, QStringLiteral("0"));
        }
    }

    // The supplier fills the header while the document is new; a code that
    // names nobody empties what it filled and keeps the hidden id.
    void theSupplierFillsTheHeader()
    {
        // F002 gets a second address with a street but no locality; the locality must then come
        // from the postal code 25121.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.Fornitori SET Indirizzo2 = 'Via Magazzini 3', Localita2 = NULL, "
                                 "idStato2 = 'IT', idPv2 = 'BS', idCAP2 = '25121' WHERE Codice = 'F002'"));
        auto c = make(DocumentKinds::of("FATAC"));
        // BNuovo puts the controller in the new state, in which the supplier code fills the
        // header.
        QVERIFY(c->runCommand(QStringLiteral("BNuovo")).done);
        DocumentModel &model = c->model();
        // The supplier's code fills its description, name, address, province, payment type and
        // mode, and the hidden id tAppoFor, which is 1 for F001.
        model.setText(QStringLiteral("tCodFor"), QStringLiteral("F001"));
        QCOMPARE(model.text(QStringLiteral("TDescFor")), QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
        QCOMPARE(model.text(QStringLiteral("TDenom")), QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
        QCOMPARE(model.text(QStringLiteral("TInd")), QStringLiteral("Via Stephenson 94"));
        QCOMPARE(model.text(QStringLiteral("TLoc")), QStringLiteral("MILANO"));
        QCOMPARE(model.text(QStringLiteral("TPv")), QStringLiteral("MI"));
        QCOMPARE(model.text(QStringLiteral("tCodPag")), QStringLiteral("RB"));
        QCOMPARE(model.text(QStringLiteral("tCodModPag")), QStringLiteral("60FM"));
        QCOMPARE(model.text(QStringLiteral("tDescModPag")), QStringLiteral("60 gg Fine Mese"));
        QCOMPARE(model.text(QStringLiteral("tAppoFor")), QStringLiteral("1"));

        // The second address is taken whole when it has a street; its
        // missing locality comes from the postal code.
        model.setText(QStringLiteral("tCodFor"), QStringLiteral("F002"));
        // With a street in the second address, the second address is used: Via Magazzini 3, postal
        // code 25121, province BS, and the locality BRESCIA found from the postal code.
        QCOMPARE(model.text(QStringLiteral("TInd")), QStringLiteral("Via Magazzini 3"));
        QCOMPARE(model.text(QStringLiteral("TCAP")), QStringLiteral("25121"));
        QCOMPARE(model.text(QStringLiteral("TLoc")), QStringLiteral("BRESCIA"));
        QCOMPARE(model.text(QStringLiteral("TPv")), QStringLiteral("BS"));

        // A code that names nobody.
        model.setText(QStringLiteral("tCodFor"), QStringLiteral("F\"9' OR 1=1"));
        // A code made of quotes and SQL text names nobody, so the description, name, address,
        // state, province, postal code and payment are emptied.
        QCOMPARE(model.text(QStringLiteral("TDescFor")), QString());
        for (const char *name : {"TDenom", "TInd", "TStato", "TPv", "TCAP", "tCodPag", "tCodModPag"})
            QCOMPARE(model.text(QString::fromLatin1(name)), QString());
        // tAppoFor keeps the 2 that F002 left there.
        QCOMPARE(model.text(QStringLiteral("tAppoFor")), QStringLiteral("2"));
        // Cancelled, so nothing is saved.
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // Purchase rows take the item's purchase unit, price, VAT code and depot;
    // with a price list on the header a double click offers its prices.
    void purchaseRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("debit note") << DocumentKinds::indexOf("FATND");
        QTest::newRow("purchase invoice") << DocumentKinds::indexOf("FATAC");
    }

    void purchaseRows()
    {
        QFETCH(int, kind);
        // SCA100 gets purchase VAT 10 and purchase unit CF, so a row that shows 10 and CF has
        // taken the purchase data.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.Materiali SET idIvaAcq = '10', idUMAcq = 'CF' WHERE Codice = 'SCA100'"));
        auto c = make(DocumentKinds::at(kind));
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("F001"));
        DocumentModel &model = c->model();
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        // A material row; the code fills the description, unit CF, price 1,1, the lire price, VAT
        // 10 and the depot DEP.
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("M"));
        model.setText(QStringLiteral("tArt"), QStringLiteral("SCA100"));
        QCOMPARE(model.text(QStringLiteral("tDescRig")), QStringLiteral("Scatola di derivazione 100x100 IP55"));
        QCOMPARE(model.text(QStringLiteral("tUM")), QStringLiteral("CF"));
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("1,1"));
        QCOMPARE(model.text(QStringLiteral("tPU")), QStringLiteral("2130")); // 1,1 x 1936,27
        QCOMPARE(model.text(QStringLiteral("tIva")), QStringLiteral("10"));
        QCOMPARE(model.text(QStringLiteral("tDeposito")), QStringLiteral("DEP"));
        // 10 x 1,1 gives 11,0 taxable; 10% VAT gives 1,1; the total is 12,1.
        model.setText(QStringLiteral("tQNT"), QStringLiteral("10"));
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        const QSqlRecord row = c->workingCopy().rows().value(0);
        QCOMPARE(row.value(QStringLiteral("ValoreEuro")).toDouble(), 11.0);
        QCOMPARE(row.value(QStringLiteral("ImpostaEuro")).toDouble(), 1.1);
        QCOMPARE(row.value(QStringLiteral("TotRigaEuro")).toDouble(), 12.1);

        // Without a price list a double click opens the articles.
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("A"));
        // chooseInLookup sets the choice the next lookup makes, and offered receives how many
        // items that lookup listed.
        int offered = 0;
        chooseInLookup(QStringLiteral("MAGT2P16"), &offered);
        // Without a price list on the header, the double click lists all ten articles and takes
        // the chosen one's own price, 9,8.
        c->fieldEvent(QStringLiteral("tArt"), DocumentController::FieldEvent::DoubleClick);
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("MAGT2P16"));
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("9,8"));
        QCOMPARE(offered, 10);
        // The row is cancelled, so only the first row stays in the working copy.
        c->runRowCommand(QStringLiteral("BAnnulla"));

        // With the price list RIV its six articles, at its price.
        model.setText(QStringLiteral("tListino"), QStringLiteral("RIV"));
        // The price-list code set on the header is decoded at once.
        QCOMPARE(model.text(QStringLiteral("tDescListino")), QStringLiteral("Listino Rivenditori"));
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("A"));
        chooseInLookup(QStringLiteral("INT10A"), &offered);
        c->fieldEvent(QStringLiteral("tArt"), DocumentController::FieldEvent::DoubleClick);
        // With RIV the lookup lists the six articles of the price list, and the price taken is the
        // list's, 3,6.
        QCOMPARE(offered, 6);
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("INT10A"));
        QCOMPARE(model.text(QStringLiteral("tDescRig")), QStringLiteral("Interruttore unipolare 10A serie civile bianco"));
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("3,6"));
        // 3,6 x 1936,27 = 6970,57, shown rounded as 6971.
        QCOMPARE(model.text(QStringLiteral("tPU")), QStringLiteral("6971"));
        model.setText(QStringLiteral("tQNT"), QStringLiteral("5"));
        // 5 x 3,6 gives 18,0 taxable.
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(c->workingCopy().rows().value(1).value(QStringLiteral("ValoreEuro")).toDouble(), 18.0);
        // 12,1 + 18,0 x 1,22 (that is, 12,1 + 21,96) makes 34,06 for the document.
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("34,06"));
        // Cancelled, so neither row is stored.
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // A document of each kind with its movement: saved (the stock moves by
    // the kind's sign), shown again, copied without the movement, deleted
    // with its movement (the stock comes back).
    void enteredSavedCopiedAndDeleted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("causal");
        QTest::addColumn<double>("sign");
        QTest::addColumn<QString>("note");
        // The sign the stock moves by on save: -1 for the debit note with VEN, +1 for the purchase
        // invoice with CAR. The %1 in the note takes the registration date as shown.
        QTest::newRow("debit note") << DocumentKinds::indexOf("FATND") << "VEN" << -1.0
                                    << "Movimento creato in Automatico da Nota di Debito Del %1 N. D7";
        QTest::newRow("purchase invoice") << DocumentKinds::indexOf("FATAC") << "CAR" << 1.0
                                          << "Movimento creato in Automatico dalla Fattura di Acquisto Del %1 N. D7";
    }

    void enteredSavedCopiedAndDeleted()
    {
        QFETCH(int, kind);
        QFETCH(QString, causal);
        QFETCH(double, sign);
        QFETCH(QString, note);
        const KindProfile &profile = KindProfile::of(DocumentKinds::at(kind));
        IBase &base = *m_demo.base;
        // Stocks are read before anything is entered; each must move by the kind's sign times the
        // quantity entered (4 and 100) and come back after the delete.
        const double before = stock(base, 4);
        const double materialBefore = stock(base, 1, QStringLiteral("M"));
        // Counts every movement row in the archive, so the checks measure only what this document
        // adds.
        const auto movementRows = [&base] { return count(base, QStringLiteral("SELECT count(*) FROM data.MovMagaRig")); };
        const int movementRowsBefore = movementRows();
        auto c = make(DocumentKinds::at(kind));
        newDocument(*c, QStringLiteral("D7"), QStringLiteral("F001"), causal);
        c->model().setText(QStringLiteral("tDtCons"), shown(2, 6));
        // An article row of 4, a material row of 100 and a text row "Spese di trasporto" at 12,5
        // with VAT 22; the first two rows take their prices from their items.
        enterRow(*c, QStringLiteral("A"), QStringLiteral("MAGT2P16"), QStringLiteral("4"), QString(), QString());
        enterRow(*c, QStringLiteral("M"), QStringLiteral("GUA20"), QStringLiteral("100"), QString(), QString());
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("12,5"), QStringLiteral("22"),
                 QStringLiteral("Spese di trasporto"));
        // After the save the controller is back in Browse, with one document stored.
        save(*c);
        QCOMPARE(c->state(), DocumentController::Browse);
        QCOMPARE(storedDocuments(base, DocumentKinds::at(kind)), 1);
        QCOMPARE(stock(base, 4), before + sign * 4);
        QCOMPARE(stock(base, 1, QStringLiteral("M")), materialBefore + sign * 100);
        const QSqlRecord stored =
            Sql::records(base.database(), QStringLiteral("SELECT * FROM data.%1").arg(profile.headerTable)).value(0);
        // The stored header carries the supplier's id, name and payment, the delivery date (its
        // first ten characters, the date part) and the causal of its movement.
        QCOMPARE(stored.value(QStringLiteral("idFornitore")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("DSFor")).toString(), QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
        QCOMPARE(stored.value(QStringLiteral("idPagamento")).toString(), QStringLiteral("RB"));
        QCOMPARE(stored.value(QStringLiteral("DtCons")).toString().left(10), iso(2, 6));
        QCOMPARE(stored.value(QStringLiteral("MMidCausaleDoc")).toString(), causal);
        // 4 x 9,8 + 100 x 0,25 + 12,5 = 76,7 taxable, 16,874 VAT.
        QCOMPARE(stored.value(profile.euroTotals.at(0)).toDouble(), 76.7);
        // 76,7 + 16,874 = 93,574, stored as 93,57.
        QCOMPARE(stored.value(profile.euroTotals.at(2)).toDouble(), 93.57);
        // Three rows stored under registration date 2 February and internal number 1.
        QCOMPARE(storedRows(base, profile.rowsTable, iso(2, 2), 1).size(), 3);
        const QString movementNote = note.arg(shown(2, 2));
        QCOMPARE(count(base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NoteDoc = ? AND idCausaleDoc = ?"),
                       {movementNote, causal}),
                 1);
        // Two movement rows for three document rows: the text row moves no stock.
        QCOMPARE(movementRows(), movementRowsBefore + 2);
        // No edit lock is left once the save is done.
        QCOMPARE(editLocks(base), 0);

        // Shown again: the supplier, the delivery date, the linked movement.
        QVERIFY(show(*c, QStringLiteral("D7")));
        DocumentModel &model = c->model();
        QCOMPARE(model.text(QStringLiteral("tCodFor")), QStringLiteral("F001"));
        QCOMPARE(model.text(QStringLiteral("tDtCons")), shown(2, 6));
        QCOMPARE(model.text(QStringLiteral("tCauMag")), causal);
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("93,57"));
        // The stored document already has its movement, so no new movement is wanted and the
        // movement frame is disabled.
        QVERIFY(!c->movementWanted());
        QVERIFY(!c->view().movementFrameEnabled());
        QCOMPARE(c->workingCopy().rowCount(), 3);

        // Copied: a new document without the movement link.
        m_dialogs->answer(ui::Button::Yes);
        // The Yes answers the copy's question; the copy is a new document with no movement causal
        // and a movement wanted.
        QVERIFY(c->runCommand(QStringLiteral("BCopia")).done);
        QCOMPARE(c->state(), DocumentController::New);
        QCOMPARE(model.text(QStringLiteral("tCauMag")), QString());
        QVERIFY(c->movementWanted());
        // The copy gets its own number, D8.
        model.setText(QStringLiteral("TNumReg"), QStringLiteral("D8"));
        save(*c);
        QCOMPARE(storedDocuments(base, DocumentKinds::at(kind)), 2);
        // Saving the copy leaves the stock where the first save left it.
        QCOMPARE(stock(base, 4), before + sign * 4);

        // Deleted with its movement.
        QVERIFY(show(*c, QStringLiteral("D7")));
        // Earlier questions are cleared so that texts() lists only the two the delete asks, each
        // answered Yes.
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Si Desidera Eliminare il Documento ?", "Eliminare i Movimenti di Magazzino Collegati ?"}));
        QCOMPARE(storedDocuments(base, DocumentKinds::at(kind)), 1);
        // The stock of both items is back where it started, and the movement and its rows are
        // gone.
        QCOMPARE(stock(base, 4), before);
        QCOMPARE(stock(base, 1, QStringLiteral("M")), materialBefore);
        QCOMPARE(count(base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NoteDoc = ?"), {movementNote}), 0);
        QCOMPARE(movementRows(), movementRowsBefore);
        // After the delete the working copy is empty and the view is back on page 0, with no edit
        // lock left.
        QVERIFY(!c->workingCopy().hasHeader());
        QCOMPARE(c->view().page(), 0);
        QCOMPARE(editLocks(base), 0);
    }

    // The search by supplier and period, both kinds: every document of the
    // period by date and internal number, or those of one supplier (the code
    // a bound value); a document whose supplier is gone is still listed.
    void searchBySupplierAndPeriod_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("debit note") << DocumentKinds::indexOf("FATND");
        QTest::newRow("purchase invoice") << DocumentKinds::indexOf("FATAC");
    }

    void searchBySupplierAndPeriod()
    {
        QFETCH(int, kind);
        const KindProfile &profile = KindProfile::of(DocumentKinds::at(kind));
        auto c = make(DocumentKinds::at(kind));
        // S1 and S3 for F002 on 10 February and S2 for F001 on 4 February, each with one text row
        // of 10.
        const QList<QPair<QString, QString>> documents = {{QStringLiteral("S1"), QStringLiteral("F002")},
                                                          {QStringLiteral("S2"), QStringLiteral("F001")},
                                                          {QStringLiteral("S3"), QStringLiteral("F002")}};
        const QStringList dates = {shown(2, 10), shown(2, 4), shown(2, 10)};
        for (int i = 0; i < documents.size(); ++i) {
            // Each document is entered with its own registration date from dates.
            newDocument(*c, documents[i].first, documents[i].second, QString(), dates[i]);
            enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), QString(),
                     QStringLiteral("Riga"));
            save(*c);
        }
        const auto numbers = [](const QList<QSqlRecord> &found) {
            QStringList result;
            for (const QSqlRecord &record : found)
                result << record.value(QStringLiteral("Numero")).toString();
            return result;
        };
        const DocumentSearch search(m_demo.base->database(), profile);
        // The whole of February lists S2 (4 February) first, then S1 and S3, which share a date,
        // by internal number.
        QCOMPARE(numbers(search.run({shown(2, 1), shown(2, 28), QString(), QString()})), QStringList({"S2", "S1", "S3"}));
        QCOMPARE(numbers(search.run({shown(2, 1), shown(2, 28), QStringLiteral("F002"), QString()})),
                 QStringList({"S1", "S3"}));
        // A one-day period includes both its ends.
        QCOMPARE(numbers(search.run({shown(2, 10), shown(2, 10), QString(), QString()})), QStringList({"S1", "S3"}));
        // A supplier code with quotes and an OR condition matches nobody, because the bound value
        // is compared whole.
        QCOMPARE(numbers(search.run({shown(2, 1), shown(2, 28), QStringLiteral("F002\" OR \"1\"=\"1"), QString()})),
                 QStringList());
        // The record for S2 carries the supplier's name and the document's euro total, 10,0 for
        // its one row.
        const QList<QSqlRecord> found = search.run({shown(2, 4), shown(2, 4), QString(), QString()});
        QCOMPARE(found.value(0).value(QStringLiteral("Denominazione")).toString(),
                 QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
        QCOMPARE(found.value(0).value(profile.searchEuroTotal).toDouble(), 10.0);

        // Through the search page: the supplier's code decoded, a wrong one refused.
        DocumentModel &model = c->model();
        model.setText(QStringLiteral("RicDT1"), shown(2, 1));
        model.setText(QStringLiteral("RicDT2"), shown(2, 28));
        // Setting the supplier code on the search page decodes its name at once, and the search
        // then finds S2 alone.
        model.setText(QStringLiteral("tRicCodFor"), QStringLiteral("F001"));
        QCOMPARE(model.text(QStringLiteral("tRicDescFor")), QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
        c->runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(c->searchList().result().rowCount(), 1);
        // An unknown code is refused on the search error line.
        model.setText(QStringLiteral("tRicCodFor"), QStringLiteral("F999"));
        c->runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRic")), QStringLiteral("Errore : Codice Fornitore Errato"));
        model.setText(QStringLiteral("tRicCodFor"), QString());
        // A start of 1 March after the end of 28 February is refused.
        model.setText(QStringLiteral("RicDT1"), shown(3, 1));
        c->runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRic")), QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta"));

        // The supplier deleted from the registry: its document stays listed.
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.Fornitori WHERE Codice = 'F001'"));
        // The search still lists S2, with Codice null in place of the deleted supplier's code.
        const QList<QSqlRecord> orphan = search.run({shown(2, 4), shown(2, 4), QString(), QString()});
        QCOMPARE(numbers(orphan), QStringList({"S2"}));
        QVERIFY(orphan.value(0).value(QStringLiteral("Codice")).isNull());
    }
};

QTEST_MAIN(TestSupplierKinds)
#include "tst_supplierkinds.moc"
