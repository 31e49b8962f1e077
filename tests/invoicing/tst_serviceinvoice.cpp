// The service invoice: row amounts with the row and the document discount
// as a table of cases; the service rows (registry, price list, a code that
// matches nothing, an exempt customer) and the row check; the header check
// with its own messages and order; the customer's fields; the expenses check
// with every message and the totals with weighted expenses on a worked
// example; copy and new after a document with weighted expenses; save,
// reload, edit and delete; the window's toolbar and long texts.
#include "ServiceFixture.h"
#include "Amounts.h"
#include "DocumentEditor.h"
#include "DocumentPrint.h"
#include "ModalDriver.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"

#include <QDialog>
#include <QSignalSpy>

using namespace servicetest;

namespace {

// A header of a service invoice that passes every check: customer C001 with
// its agent and payment, price list INST and a discount of 5%.
HeaderFields goodHeader()
{
    // The header starts from the customer header for number S1. The price list is given both a
    // code and a description because the header check goes by the description boxes: the case that
    // empties priceListDescription fails on the price list even though the code stays.
    HeaderFields f = customerHeader(QStringLiteral("S1"));
    f.priceList = QStringLiteral("INST");
    f.priceListDescription = QStringLiteral("Listino Installatori");
    f.discount = QStringLiteral("5");
    return f;
}

} // namespace

// Each test slot gets a fresh demo workstation from init and gives it up in cleanup, so invoices
// stored by one slot are never seen by the next. Counts such as storedInvoices or tNumInt
// therefore start from an empty archive in every slot.
class TestServiceInvoice : public QObject
{
    Q_OBJECT

private:
    // Gives the database base, the output folder and the scripted dialogs. start() is called per
    // test in init, and stop() in cleanup.
    DemoWorkstation m_demo;
    // Set in init from m_demo.start(). Answers queued on it with answer(), answerPrint() or
    // answerFile() are used by the next question the controller asks, and its texts() keep every
    // question asked.
    ScriptedDialogs *m_dialogs = nullptr;
    // Records the report operations and variables of each print. It is started after the
    // workstation and stopped before it, so the workstation is running for as long as the
    // recording lasts.
    ReportWatch m_watch;

    // Without an argument the controller runs on the demo base of this test.
    std::unique_ptr<DocumentController> make(IBase *base = nullptr)
    {
        return makeService(base ? base : m_demo.base.get());
    }

    // Reads a stored column of a row of the working copy as text. Row indices count from 0 in the
    // order the rows were saved.
    QString rowValue(DocumentController &c, int row, const char *column)
    {
        return DocumentModel::textOf(c.workingCopy().rows().value(row).value(QString::fromLatin1(column)));
    }

private Q_SLOTS:
    void init()
    {
        // The dialogs pointer must be taken from this start, because each start gives the test a
        // fresh set of scripted answers.
        m_dialogs = m_demo.start();
        m_watch.start();
    }
    void cleanup()
    {
        m_watch.stop();
        m_demo.stop();
    }

    // The amounts of a row as its boxes are left: gross, less the row
    // discount, less the document discount on what is left; VAT with three
    // decimals; a discount of 0 or less is none, one above 100 is applied.
    void rowAmounts_data()
    {
        // The header discount is set before the row is opened, so the row's amounts are computed
        // with it.
        QTest::addColumn<QString>("document"); // the header's % Sconto
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount"); // the row's % Sconto
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QStringList>("amounts"); // TotScontiEuro, taxable, VAT, total, lire taxable
        // 10,05 at 4% gives VAT 0,402, kept with three decimals, and a total of 10,452 shown as
        // 10,45. The lire taxable is 10,05 x 1936,27 = 19460,5, shown as 19460.
        QTest::newRow("no discounts, VAT with three decimals")
            << "" << "1" << "10,05" << "" << "4" << QStringList{"0", "10,05", "0,402", "10,45", "19460"};
        // 100 less 10% is 90, less 5% of 90 (4,5) is 85,5. The discounts are 10 + 4,5 = 14,5, the
        // VAT is 22% of 85,5 = 18,81, and 85,5 x 1936,27 = 165551 lire.
        QTest::newRow("both discounts") << "5" << "1" << "100" << "10" << "22"
                                        << QStringList{"14,5", "85,5", "18,81", "104,31", "165551"};
        // 3 x 12,34 = 37,02. Less 10% (3,702) that is 33,318, less 5% (1,6659) it is 31,652, shown
        // as 31,65. The discounts add up to 5,3679, shown as 5,37. VAT is 4% of 31,65 = 1,266, the
        // total 32,916 is shown as 32,92, and 31,65 x 1936,27 = 61283 lire.
        QTest::newRow("worked example") << "5" << "3" << "12,34" << "10" << "4"
                                        << QStringList{"5,37", "31,65", "1,266", "32,92", "61283"};
        // 2 x 32 = 64, and the document's 20% of it is 12,8. The taxable 51,2 at 10% gives 5,12,
        // so the total is 56,32.
        QTest::newRow("document discount only") << "20" << "2" << "32" << "0" << "10"
                                                << QStringList{"12,8", "51,2", "5,12", "56,32", "99137"};
        // The -10 is treated as no discount: 100 stays the taxable, with 22 of VAT.
        QTest::newRow("negative row discount is none") << "" << "2" << "50" << "-10" << "22"
                                                       << QStringList{"0", "100", "22", "122", "193627"};
        // The -5 of the header is ignored and only the row's 10% comes off 100. An empty VAT code
        // gives no VAT.
        QTest::newRow("negative document discount is none")
            << "-5" << "2" << "50" << "10" << "" << QStringList{"10", "90", "0", "90", "174264"};
        // 150% of 100 is taken off in full, so the taxable, the total and the lire taxable all
        // turn negative.
        QTest::newRow("a row discount above 100 is applied")
            << "" << "1" << "100" << "150" << "" << QStringList{"150", "-50", "0", "-50", "-96814"};
        // 7 x 1,333 = 9,331. Less 12,5% (1,166375) that is 8,164625, less 3% (0,2449) it is
        // 7,9197, shown as 7,92. The discounts come to 1,41, and 7,92 at 10% gives 0,792 and
        // 8,712, shown as 8,71.
        QTest::newRow("rounding of each step") << "3" << "7" << "1,333" << "12,5" << "10"
                                               << QStringList{"1,41", "7,92", "0,792", "8,71", "15335"};
    }

    void rowAmounts()
    {
        QFETCH(QString, document);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, vat);
        QFETCH(QStringList, amounts);
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        c->model().setText(QStringLiteral("tSconto"), document);
        ServiceRow row;
        row.type = QStringLiteral("N");
        row.code = QStringLiteral("Prestazione");
        row.quantity = quantity;
        row.price = price;
        row.discount = discount;
        row.vat = vat;
        openRow(*c, row);
        const DocumentModel &model = c->model();
        // TotScontiEuro is read from the row being edited rather than from a box. The other four
        // are the boxes of the rows page, compared in the same order as the amounts column.
        QCOMPARE((QStringList{DocumentModel::textOf(c->workingCopy().row().value(QStringLiteral("TotScontiEuro"))),
                              model.text(QStringLiteral("tImpRigaEuro")), model.text(QStringLiteral("tImposRigaEuro")),
                              model.text(QStringLiteral("tTotRigaEuro")), model.text(QStringLiteral("tImpRiga"))}),
                 amounts);
        // An empty discount is 0 in its box.
        if (document.isEmpty())
            QCOMPARE(model.text(QStringLiteral("tSconto")), QStringLiteral("0"));
        // Stored as computed.
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        // After the row is saved, the stored columns of row 0 must hold exactly what the boxes
        // showed, in the same order.
        QCOMPARE((QStringList{rowValue(*c, 0, "TotScontiEuro"), rowValue(*c, 0, "ValoreEuro"),
                              rowValue(*c, 0, "ImpostaEuro"), rowValue(*c, 0, "TotRigaEuro"), rowValue(*c, 0, "ValoreLit")}),
                 amounts);
        // The row discount is stored as typed, so -10 stays -10 although it was applied as none.
        // Only an empty discount is stored as 0.
        QCOMPARE(rowValue(*c, 0, "Sconto"), discount.isEmpty() ? QStringLiteral("0") : discount);
        // The invoice is abandoned, so the next data case starts from a new invoice and not from
        // this one.
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // A service row takes its text, unit, price and VAT code from Servizi;
    // shown again it shows its code; a text row has no service.
    void serviceRowsFromTheRegistry()
    {
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        ServiceRow row;
        row.code = QStringLiteral("INST");
        openRow(*c, row);
        const DocumentModel &model = c->model();
        // Code INST fills the row's text, unit and unit description, the euro price and the lire
        // price, and the VAT code from the services registry.
        QCOMPARE(model.text(QStringLiteral("tDescRig")), QStringLiteral("Manodopera installazione impianto elettrico"));
        QCOMPARE(model.text(QStringLiteral("tUM")), QStringLiteral("ORE"));
        QCOMPARE(model.text(QStringLiteral("tDescUM")), QStringLiteral("Ore"));
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("32"));
        QCOMPARE(model.text(QStringLiteral("tPU")), QStringLiteral("61961")); // 32 x 1936,27
        QCOMPARE(model.text(QStringLiteral("tIva")), QStringLiteral("10"));
        // tAppoArt holds the service's key, the same 1 that is stored as idArticolo once the row
        // is saved.
        QCOMPARE(model.text(QStringLiteral("tAppoArt")), QStringLiteral("1"));
        c->model().setText(QStringLiteral("tQNT"), QStringLiteral("3"));
        // The quantity of 3 at a price of 32 gives the stored ValoreEuro of 96, because this row
        // has no discount and the header has none.
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(rowValue(*c, 0, "TipoRiga"), QStringLiteral("S"));
        QCOMPARE(rowValue(*c, 0, "idArticolo"), QStringLiteral("1"));
        QCOMPARE(rowValue(*c, 0, "ValoreEuro"), QStringLiteral("96"));
        // A service row carries no warehouse.
        QVERIFY(c->workingCopy().rows().value(0).value(QStringLiteral("Deposito")).isNull());

        // A text row: whatever the code box held, no service.
        ServiceRow text;
        text.type = QStringLiteral("S");
        text.code = QStringLiteral("SOPR");
        openRow(*c, text);
        // The row type is switched to text after SOPR was typed as its code. The saved row must
        // then keep no service: idArticolo is 0.
        c->model().setText(QStringLiteral("CBTipoRiga"), QStringLiteral("N"));
        c->model().setText(QStringLiteral("tDescRig"), QStringLiteral("Nota a margine"));
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(rowValue(*c, 1, "TipoRiga"), QStringLiteral("N"));
        QCOMPARE(rowValue(*c, 1, "idArticolo"), QStringLiteral("0"));

        // Browsing the rows shows each row's type and service code.
        c->chooseRow(0);
        // Choosing a stored row fills the type box and, for a service row, the code box from the
        // stored row.
        QCOMPARE(model.text(QStringLiteral("CBTipoRiga")), QStringLiteral("S"));
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("INST"));
        c->chooseRow(1);
        QCOMPARE(model.text(QStringLiteral("CBTipoRiga")), QStringLiteral("N"));
        // The text row's code box is empty, even though SOPR was typed into it before the type was
        // changed.
        QCOMPARE(model.text(QStringLiteral("tArt")), QString());
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // A service code that matches nothing empties what the service gave and
    // keeps the typed code; the row check then says the code is wrong.
    void aServiceCodeThatMatchesNothing()
    {
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        ServiceRow row;
        row.code = QStringLiteral("SOPR");
        openRow(*c, row);
        DocumentModel &model = c->model();
        // SOPR has first filled the row, and its price of 50 shows that the look-up took effect
        // before the code is changed.
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("50"));
        // Setting the code to one that matches nothing clears every box the service had filled.
        // The typed code stays, and the service key goes back to 0.
        model.setText(QStringLiteral("tArt"), QStringLiteral("SOPRX"));
        for (const char *name : {"tDescRig", "tUM", "tPU", "tPUEuro", "tIva"})
            QCOMPARE(model.text(QString::fromLatin1(name)), QString());
        QCOMPARE(model.text(QStringLiteral("tAppoArt")), QStringLiteral("0"));
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("SOPRX"));
        // The save is refused on the rows page with the code box as the field, and nothing is
        // added to the working copy.
        const Outcome refused = c->runRowCommand(QStringLiteral("BSalva"));
        QVERIFY(refused.failed());
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Errore : Codice Servizio Errato"));
        QCOMPARE(refused.field, QStringLiteral("tArt"));
        QCOMPARE(c->view().page(), 2);
        QCOMPARE(c->workingCopy().rowCount(), 0);
        // Corrected, the row goes in.
        model.setText(QStringLiteral("tArt"), QStringLiteral("CERT"));
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(rowValue(*c, 0, "Descrizione"), QStringLiteral("Dichiarazione di conformità impianto"));
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // The row check: its messages, each on the rows page with its field; a
    // discount is checked as a number only.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("code");
        // Each entry is "box=text". The text after the first '=' may be empty, which leaves that
        // box empty.
        QTest::addColumn<QStringList>("typed"); // box=text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // C001 is the ordinary customer. C004 is the one with a VAT exemption, used by two cases
        // below.
        const QString c1 = QStringLiteral("C001");
        // A service row without a code fails on the code. A text row without a code fails on the
        // description instead, as the next case shows.
        QTest::newRow("no service code") << c1 << "S" << "" << QStringList() << "Errore : Codice Servizio non Inserito"
                                         << "tArt";
        QTest::newRow("text row without text") << c1 << "N" << "" << QStringList()
                                               << "Errore : Descrizione Riga non Inserita" << "tDescRig";
        QTest::newRow("unit") << c1 << "S" << "SOPR" << QStringList{"tUM=XX"} << "Errore : Unità di Misura Errata"
                              << "tUM";
        QTest::newRow("quantity") << c1 << "S" << "SOPR" << QStringList{"tQNT=due"} << "Errore : Quantità Riga Errata"
                                  << "tQNT";
        QTest::newRow("price") << c1 << "S" << "SOPR" << QStringList{"tPUEuro=cinquanta"} << "Errore : Prezzo Unitario Errato"
                               << "tPUEuro";
        QTest::newRow("discount") << c1 << "S" << "SOPR" << QStringList{"tScontoRiga=abc"} << "Errore : % Sconto Errato"
                                  << "tScontoRiga";
        QTest::newRow("VAT code") << c1 << "S" << "SOPR" << QStringList{"tIva=99"} << "Errore : Codice Iva Errata" << "tIva";
        // The exempt customer fails only when a VAT code is typed; the last case, with none typed,
        // passes.
        QTest::newRow("exempt customer with a VAT code")
            << "C004" << "S" << "SOPR" << QStringList{"tIva=22"} << "Errore : Cliente con Esenzione IVA" << "tIva";
        // A row discount is only checked to be a number, so 150 and -5 both pass here, unlike
        // letters in the "discount" case.
        QTest::newRow("discount above 100 passes") << c1 << "S" << "SOPR" << QStringList{"tScontoRiga=150"} << "" << "";
        QTest::newRow("negative discount passes") << c1 << "S" << "SOPR" << QStringList{"tScontoRiga=-5"} << "" << "";
        // For a text row the code "Nota" is its text, and an emptied VAT code is accepted.
        QTest::newRow("no VAT code passes") << c1 << "N" << "Nota" << QStringList{"tIva="} << "" << "";
        QTest::newRow("exempt customer without VAT code") << "C004" << "S" << "SOPR" << QStringList() << "" << "";
    }

    void rowChecks()
    {
        QFETCH(QString, customer);
        QFETCH(QString, type);
        QFETCH(QString, code);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"), customer);
        ServiceRow row;
        row.type = type;
        row.code = code;
        openRow(*c, row);
        // An exempt customer's service leaves the VAT code box as it was.
        if (customer == QLatin1String("C004") && typed.isEmpty())
            QCOMPARE(c->model().text(QStringLiteral("tIva")), QString());
        // Each pair is split at the first '=': "tUM=XX" sets box tUM to XX, and "tIva=" empties
        // tIva.
        for (const QString &pair : typed)
            c->model().setText(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        const Outcome outcome = c->runRowCommand(QStringLiteral("BSalva"));
        // On success the error bar must be empty, because message is then the empty string.
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), message);
        if (message.isEmpty()) {
            QVERIFY(outcome.done);
            QCOMPARE(c->workingCopy().rowCount(), 1);
        } else {
            QVERIFY(outcome.failed());
            QCOMPARE(outcome.field, field);
            QCOMPARE(outcome.page, 2);
            QCOMPARE(c->workingCopy().rowCount(), 0);
            // A refused row stays open in add mode, so the user can correct it and save it again
            // without a new row.
            QCOMPARE(c->workingCopy().rowMode(), WorkingCopy::EditMode::Add);
        }
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // The header check of the service invoice: its order (price list before
    // agent), its discount message without range, payment on the header.
    void headerChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Header fields are changed with "name=value" pairs separated by ';', applied to
        // goodHeader.
        const QString y = yearText();
        QTest::newRow("date") << "dataReg=  /  /" + y << 0 << "Errore : Data Registrazione Errata" << "TDataReg";
        // Setting the year to 1999 leaves the document without a fiscal year of the firm, reported
        // on the date field.
        QTest::newRow("no fiscal year") << "year=1999" << 0 << "Errore : Esercizio Azienda non Impostato" << "TDataReg";
        QTest::newRow("date out of the year")
            << "dataReg=" + QStringLiteral("05/05/%1").arg(year() + 1) << 0
            << QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(y) << "TDataReg";
        // With state=1 (edit), neither the missing fiscal year nor a date three years back is
        // checked, and the header passes.
        QTest::newRow("edited: the year is not checked")
            << "state=1;year=1999;dataReg=" + QStringLiteral("05/05/%1").arg(year() - 3) << 0 << "" << "";
        QTest::newRow("number") << "number=" << 0 << "Errore : Numero Registrazione non Inserito" << "TNumReg";
        QTest::newRow("causal") << "causalDescription=" << 0 << "Errore : Codice Causale Errato" << "tCausale";
        QTest::newRow("customer") << "party=" << 0 << "Errore : Codice Cliente Errato" << "tCodCli";
        // Both the price list and the agent are emptied; only the price list is reported, since it
        // is checked first.
        QTest::newRow("price list before agent") << "priceListDescription=;agentDescription=" << 0
                                                 << "Errore : Codice Listino Errato" << "tListino";
        QTest::newRow("agent") << "agentDescription=" << 0 << "Errore : Agente Errato" << "tAgente";
        QTest::newRow("discount") << "discount=abc" << 0 << "Errore : % Sconto Errato" << "tSconto";
        QTest::newRow("discount above 100 passes") << "discount=150" << 0 << "" << "";
        QTest::newRow("negative discount passes") << "discount=-5" << 0 << "" << "";
        // Both the discount and the payment type are wrong; the discount is reported because it is
        // checked first.
        QTest::newRow("discount before payment") << "discount=x;paymentTypeDescription=" << 0 << "Errore : % Sconto Errato"
                                                 << "tSconto";
        QTest::newRow("payment type") << "paymentTypeDescription=" << 0 << "Errore : Codice Pagamento Errato" << "tCodPag";
        // An emptied payment method alone fails with the same message as the payment type, but it
        // points at tCodModPag.
        QTest::newRow("payment type without method") << "paymentMode=" << 0 << "Errore : Codice Pagamento Errato"
                                                     << "tCodModPag";
        // Emptying both the type and the method of payment is accepted.
        QTest::newRow("no payment passes") << "paymentType=;paymentMode=" << 0 << "" << "";
        // With no rows the failure has no field, so failureOf gives the message followed by a bare
        // '|'.
        QTest::newRow("no rows") << "rows=0" << 0 << "Errore : Nessuna Riga Dettaglio Inserita" << "";
        // Mode 1 checks the header before a new row is opened, so the missing rows are not
        // reported.
        QTest::newRow("no rows, before a new row") << "rows=0" << 1 << "" << "";
        // No delivery date or warehouse movement on a service invoice.
        QTest::newRow("delivery date not checked") << "deliveryDate=99/99/9999" << 0 << "" << "";
        // Even a movement asked for with causal XX passes, because the check has no warehouse
        // part.
        QTest::newRow("movement not checked") << "movement=yes;movementCausal=XX" << 0 << "" << "";
    }

    void headerChecks()
    {
        QFETCH(QString, change);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Every case is checked against the same base with goodHeader changed by its pairs, so
        // only the change of that case can make it fail.
        const HeaderCheck check = checkHeader(*m_demo.base, serviceInvoice(), goodHeader(),
                                              {2, yearText(), true, false, 1}, change, mode);
        // failureOf joins the message and the field with '|', so a passing header gives just "|".
        QCOMPARE(failureOf(check), message + QLatin1Char('|') + field);
        QCOMPARE(check.passed(), message.isEmpty());
        // No case reads the causal through the check.
        QVERIFY(!check.causalRead);
    }

    // An empty discount becomes 0; a save without rows opens a new row on the
    // rows page; the duplicate number is asked at save only.
    void headerCheckThroughTheEditor()
    {
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        // Saving a header with no rows fails, moves to the rows page and opens a new text row in
        // add mode. Before that, the empty discount is written as 0.
        QVERIFY(c->runCommand(QStringLiteral("BSalva")).failed());
        QCOMPARE(c->model().text(QStringLiteral("tSconto")), QStringLiteral("0"));
        QCOMPARE(c->view().page(), 2);
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Errore : Nessuna Riga Dettaglio Inserita"));
        QCOMPARE(c->workingCopy().rowMode(), WorkingCopy::EditMode::Add);
        QCOMPARE(c->model().text(QStringLiteral("CBTipoRiga")), QStringLiteral("N"));
        c->model().setText(QStringLiteral("tDescRig"), QStringLiteral("Assistenza"));
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        // The first invoice is stored under number S1.
        save(*c);

        // The second invoice reuses S1. Opening a row asks nothing, and the duplicate number is
        // only asked about at save.
        newInvoice(*c, QStringLiteral("S1"));
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done); // no question before a row
        QVERIFY(m_dialogs->boxes().isEmpty());
        c->model().setText(QStringLiteral("tDescRig"), QStringLiteral("Assistenza"));
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        // Answering No refuses the save on TNumReg and leaves a warning in the header error bar.
        m_dialogs->answer(ui::Button::No);
        const Outcome refused = c->runCommand(QStringLiteral("BSalva"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Numero Documento Duplicato per Esercizio\nAccettare Comunque la Numerazione ?"}));
        QVERIFY(refused.failed());
        QCOMPARE(refused.field, QStringLiteral("TNumReg"));
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarTes")),
                 QStringLiteral("Attenzione : Numero Documento Duplicato per Esercizio"));
        // Answering Yes accepts the duplicate numbering, so two invoices are stored under S1.
        m_dialogs->answer(ui::Button::Yes);
        save(*c);
        QCOMPARE(storedInvoices(*m_demo.base), 2);
    }

    // The customer gives name, address, payment and agent, not its discount;
    // a code that matches nothing empties them and leaves the discount typed.
    void theCustomerFillsTheHeader()
    {
        auto c = make();
        QVERIFY(c->runCommand(QStringLiteral("BNuovo")).done);
        DocumentModel &model = c->model();
        // The discount is typed before the customer. C002's own discount of 3 must not replace it.
        model.setText(QStringLiteral("tSconto"), QStringLiteral("7"));
        model.setText(QStringLiteral("tCodCli"), QStringLiteral("C002")); // its own discount is 3
        QCOMPARE(model.text(QStringLiteral("TDescCli")), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(model.text(QStringLiteral("TDenom")), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(model.text(QStringLiteral("TInd")), QStringLiteral("Cantiere Via Ornato 54"));
        QCOMPARE(model.text(QStringLiteral("TCAP")), QStringLiteral("20151"));
        QCOMPARE(model.text(QStringLiteral("tCodPag")), QStringLiteral("RB"));
        QCOMPARE(model.text(QStringLiteral("tCodModPag")), QStringLiteral("369FM"));
        QCOMPARE(model.text(QStringLiteral("tAgente")), QStringLiteral("AG01"));
        QCOMPARE(model.text(QStringLiteral("tSconto")), QStringLiteral("7"));
        // A customer code that matches nothing empties every box the customer filled, TLoc
        // included, but leaves the typed discount.
        model.setText(QStringLiteral("tCodCli"), QStringLiteral("C00X"));
        for (const char *name : {"TDescCli", "TDenom", "TInd", "TLoc", "TCAP", "tCodPag", "tCodModPag", "tAgente"})
            QCOMPARE(model.text(QString::fromLatin1(name)), QString());
        QCOMPARE(model.text(QStringLiteral("tSconto")), QStringLiteral("7"));
        // A postal code fills an empty town only.
        model.setText(QStringLiteral("TStato"), QStringLiteral("IT"));
        model.setText(QStringLiteral("TPv"), QStringLiteral("MB"));
        model.setText(QStringLiteral("TLoc"), QStringLiteral("ARCORE"));
        model.setText(QStringLiteral("TCAP"), QStringLiteral("20900"));
        QCOMPARE(model.text(QStringLiteral("TLoc")), QStringLiteral("ARCORE"));
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // A price list with services offers its services at its prices; one
    // without services the plain services look-up.
    void servicesFromThePriceList()
    {
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        DocumentModel &model = c->model();
        model.setText(QStringLiteral("tListino"), QStringLiteral("INST"));
        // Price list INST fills tAppoListini with 2, the same key later stored as idListino.
        QCOMPARE(model.text(QStringLiteral("tAppoListini")), QStringLiteral("2"));
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("S"));
        int offered = 0;
        // chooseInLookup prepares the next look-up to pick CERT and writes into offered. The value
        // it leaves is 2 for price list INST and 3 for RIV, so the two look-ups differ.
        chooseInLookup(QStringLiteral("CERT"), &offered);
        c->fieldEvent(QStringLiteral("tArt"), DocumentController::FieldEvent::DoubleClick);
        QCOMPARE(offered, 2);
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("CERT"));
        QCOMPARE(model.text(QStringLiteral("tDescRig")), QStringLiteral("Dichiarazione di conformità impianto"));
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("70")); // not the registry's 80
        // 70 x 1936,27 = 135538,9, shown as 135539 lire.
        QCOMPARE(model.text(QStringLiteral("tPU")), QStringLiteral("135539"));
        // A text row looks nothing up.
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("N"));
        // Once the row is a text row, double-clicking the code box leaves it empty rather than
        // showing CERT again.
        c->fieldEvent(QStringLiteral("tArt"), DocumentController::FieldEvent::DoubleClick);
        QCOMPARE(model.text(QStringLiteral("tArt")), QString());

        // With RIV, a price list without services, the same choice of CERT gives the registry
        // price of 80.
        model.setText(QStringLiteral("tListino"), QStringLiteral("RIV"));
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("S"));
        chooseInLookup(QStringLiteral("CERT"), &offered);
        c->fieldEvent(QStringLiteral("tArt"), DocumentController::FieldEvent::DoubleClick);
        QCOMPARE(offered, 3);
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("80"));
        // None of these look-ups shows a message box.
        QVERIFY(m_dialogs->boxes().isEmpty());
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // The check of the expenses at save: every message on the expenses page
    // with its field, the empty amounts made 0, nothing stored.
    void expenseChecks_data()
    {
        QTest::addColumn<bool>("rowsWithVat");
        // The lire amount IMPSpesa, the euro amount EURSpesa, the VAT code IVASpesa, the
        // description DSSpesa and the weighted mark CHKSpesa are numbered 1 to 4, one of each per
        // expense.
        QTest::addColumn<QStringList>("typed"); // box=text; "CHKSpesaN=1" ticks the box
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        auto row = [](const char *name, bool vat, const QStringList &typed, const QString &message, const char *field) {
            QTest::newRow(name) << vat << typed << message << QString::fromLatin1(field);
        };
        row("untouched expenses pass", true, {}, "", "");
        // A lire amount or a weighted mark alone does not put an expense in use. A VAT code or a
        // typed euro amount does, as the next two cases show.
        row("lire amount and weighted mark alone are not in use", true, {"IMPSpesa2=5000", "CHKSpesa2=1"}, "", "");
        row("a VAT code alone wants a description", true, {"IVASpesa3=22"}, "Errore : Descrizione Spesa non Inserita",
            "DSSpesa3");
        // Even a typed 0,00 counts as an amount and so asks for a description.
        row("0,00 is in use", true, {"EURSpesa2=0,00"}, "Errore : Descrizione Spesa non Inserita", "DSSpesa2");
        row("amount in letters", true, {"DSSpesa1=Trasferta", "EURSpesa1=dieci", "IVASpesa1=22"},
            "Errore : Importo Spesa Errato", "EURSpesa1");
        row("zero amount", true, {"DSSpesa1=Trasferta", "EURSpesa1=0", "IVASpesa1=22"}, "Errore : Importo Spesa Errato",
            "EURSpesa1");
        row("negative amount", true, {"DSSpesa4=Trasferta", "EURSpesa4=-5", "IVASpesa4=22"}, "Errore : Importo Spesa Errato",
            "EURSpesa4");
        // The weighted mark is set too, but the unknown VAT code is reported before it.
        row("unknown VAT code", true, {"DSSpesa1=Trasferta", "EURSpesa1=5", "IVASpesa1=XX", "CHKSpesa1=1"},
            "Errore : Codice IVA Errata", "IVASpesa1");
        // A weighted expense must have no VAT code. This message and the next carry no "Errore :"
        // prefix and are compared exactly as given.
        row("weighted with a code", true, {"DSSpesa2=Trasferta", "EURSpesa2=5", "IVASpesa2=22", "CHKSpesa2=1"},
            "Codice IVA Errata per Calcolo Ponderato", "IVASpesa2");
        row("neither code nor weighted", true, {"DSSpesa4=Bolli", "EURSpesa4=2"}, "Codice IVA non Iserita", "IVASpesa4");
        // Expense 2 fails on its amount and expense 3 on its missing VAT code. The expenses are
        // checked in their order, so expense 2 is reported.
        row("the first failing expense is reported", true,
            {"DSSpesa3=Bolli", "EURSpesa3=2", "DSSpesa2=Trasferta", "EURSpesa2=abc", "IVASpesa2=22"},
            "Errore : Importo Spesa Errato", "EURSpesa2");
        // Without rows that carry VAT, a weighted expense fails. The field given is DSSpesa1, not
        // that of the weighted expense 3.
        row("weighted without rows with VAT", false, {"DSSpesa3=Trasferta", "EURSpesa3=5", "CHKSpesa3=1"},
            "E' Stato Richiesto il Calcolo Ponderato senza Righe Dett. con IVA", "DSSpesa1");
        row("weighted with rows with VAT", true, {"DSSpesa3=Trasferta", "EURSpesa3=5", "CHKSpesa3=1"}, "", "");
    }

    void expenseChecks()
    {
        QFETCH(bool, rowsWithVat);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        ServiceRow row;
        // SOPR is a service row with VAT. The other branch is a text row with a price of 10 and no
        // VAT code, so the document has no rows with VAT.
        if (rowsWithVat) {
            row.code = QStringLiteral("SOPR");
        } else {
            row.type = QStringLiteral("N");
            row.code = QStringLiteral("Riga senza IVA");
            row.price = QStringLiteral("10");
        }
        addRow(*c, row);
        DocumentModel &model = c->model();
        for (const QString &pair : typed) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Entries starting with CHK tick the mark instead of typing into a box.
            if (name.startsWith(QLatin1String("CHK")))
                model.setChecked(name, true);
            else
                model.setText(name, pair.section(QLatin1Char('='), 1));
        }
        // The save starts from page 1, so a move to page 3 on failure shows in both the outcome
        // and the view.
        c->setPage(1);
        const Outcome outcome = c->runCommand(QStringLiteral("BSalva"));
        if (message.isEmpty()) {
            // A failed save shows the expenses error bar in the test log.
            QVERIFY2(outcome.done, qPrintable(c->view().errorText(QStringLiteral("ErrBarSpese"))));
            QCOMPARE(storedInvoices(*m_demo.base), 1);
            return;
        }
        QVERIFY(outcome.failed());
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarSpese")), message);
        QCOMPARE(outcome.page, 3);
        QCOMPARE(c->view().page(), 3);
        QCOMPARE(outcome.field, field);
        // A refused save stores nothing and leaves the document new.
        QCOMPARE(storedInvoices(*m_demo.base), 0);
        QCOMPARE(c->state(), DocumentController::New);
        // The empty amounts became 0, the typed ones stay as typed.
        for (const char *name : {"tSpesaLit", "IMPSpesa1", "EURSpesa3"}) {
            if (!typed.join(QLatin1Char(';')).contains(QLatin1String(name)))
                QCOMPARE(model.text(QString::fromLatin1(name)), QStringLiteral("0"));
        }
        for (const QString &pair : typed) {
            if (!pair.startsWith(QLatin1String("CHK")))
                QCOMPARE(model.text(pair.section(QLatin1Char('='), 0, 0)), pair.section(QLatin1Char('='), 1));
        }
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // Amounts typed on the expenses page in lire or in euro: each converted
    // into its twin when its box is left after typing, not otherwise.
    void expenseAmountsInLireOrEuro()
    {
        using E = DocumentController::FieldEvent;
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        DocumentModel &model = c->model();
        // 19363 lire typed in the first expense become 10 euro (19363 / 1936,27 = 10,0000).
        setExpense(*c, 1, QStringLiteral("Trasferta"), QStringLiteral("19363"), QStringLiteral("22"), false, true);
        QCOMPARE(model.text(QStringLiteral("EURSpesa1")), QStringLiteral("10"));
        // 12,5 euro in the second expense become 12,5 x 1936,27 = 24203,4, shown as 24203 lire.
        setExpense(*c, 2, QStringLiteral("Vitto"), QStringLiteral("12,5"), QStringLiteral("10"), false);
        QCOMPARE(model.text(QStringLiteral("IMPSpesa2")), QStringLiteral("24203"));
        // Left without typing: nothing converted.
        model.setText(QStringLiteral("IMPSpesa1"), QStringLiteral("1"));
        c->fieldEvent(QStringLiteral("IMPSpesa1"), E::Left);
        QCOMPARE(model.text(QStringLiteral("EURSpesa1")), QStringLiteral("10"));
        // Leaving an amount does not compute the totals; leaving a VAT code does.
        QCOMPARE(model.text(QStringLiteral("tSpesaEuro")), QStringLiteral("25,95")); // 10 + 2,2 + 12,5 + 1,25
        // 25,95 x 1936,27 = 50246,2, shown as 50246. The invoice totals equal the expenses because
        // this invoice has no rows.
        QCOMPARE(model.text(QStringLiteral("tSpesaLit")), QStringLiteral("50246"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("25,95"));
        QCOMPARE(model.text(QStringLiteral("tTotFatt")), QStringLiteral("50246"));
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // The worked example: the totals and the VAT summary with a weighted
    // expense typed in lire and two plain ones, stored with the document and
    // shown again as stored.
    void totalsWithWeightedExpenses()
    {
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        const DocumentModel &model = c->model();
        // The weighted expense was typed as 17717 lire, and 17717 / 1936,27 gives 9,15 euro.
        QCOMPARE(model.text(QStringLiteral("EURSpesa1")), QStringLiteral("9,15"));
        QCOMPARE(model.text(QStringLiteral("IMPSpesa1")), QStringLiteral("17717"));
        // Expenses: 9,15 + 5,25 + 0,53 + 0,125 + 0,01.
        QCOMPARE(model.text(QStringLiteral("tSpesaEuro")), QStringLiteral("15,065"));
        // The 0,53 and 0,01 above are 10% of 5,25 and 4% of 0,125, so the expenses total carries
        // the VAT of the plain expenses but none for the weighted one. 15,065 x 1936,27 = 29170
        // lire.
        QCOMPARE(model.text(QStringLiteral("tSpesaLit")), QStringLiteral("29170"));
        // VAT 10: 64 + 4,92 (share of 9,15 by 64 / 119) + 5,25 = 74,17, VAT 7,42;
        // VAT 22: 45 + 4,23 (the rest) = 49,23, VAT 10,83; VAT 4: 0,125 with
        // 0,01; the text row's 10 without VAT.
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("133,525"));
        // 7,42 + 10,83 + 0,01 = 18,26, and 133,525 + 18,26 gives the 151,785 total.
        QCOMPARE(model.text(QStringLiteral("tTotIVAEuro")), QStringLiteral("18,26"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("151,785"));
        // Each lire total is converted from its own euro figure: 258540 + 35356 = 293896, one
        // short of the 293897 converted from 151,785.
        QCOMPARE(model.text(QStringLiteral("tTotImporto")), QStringLiteral("258540"));
        QCOMPARE(model.text(QStringLiteral("tTotIVA")), QStringLiteral("35356"));
        QCOMPARE(model.text(QStringLiteral("tTotFatt")), QStringLiteral("293897"));
        // Only non-empty RIEP_IVA variables are kept, as code, description, taxable and VAT for
        // each rate, in the order of the summary.
        const QList<ReportVariable> print = c->behaviour().printVariables(PrintCurrency::euro());
        QStringList summary;
        for (const ReportVariable &variable : print) {
            if (variable.first.startsWith(QLatin1String("RIEP_IVA.")) && !variable.second.isEmpty())
                summary << variable.second;
        }
        // The 4% group's taxable of 0,125 is printed as 0,13.
        QCOMPARE(summary, QStringList({"10", "Aliquota Ridotta 10%", "74,17", "7,42", "22", "Aliquota Ordinaria 22%", "49,23",
                                       "10,83", "4", "Aliquota Minima 4%", "0,13", "0,01"}));

        save(*c);
        // The columns are joined with '/', and the stored numbers use a decimal point. CalcPond1
        // to CalcPond4 give "1000": only expense 1 is weighted.
        QCOMPARE(value(*m_demo.base,
                       QStringLiteral("SELECT ImponFATSElEURO || '/' || ImpostaFATSElEURO || '/' || TotFATSElEURO || '/' || "
                                      "ImponFATSELire || '/' || SpeseEuro || '/' || SpeseLire || '/' || CalcPond1 || "
                                      "CalcPond2 || CalcPond3 || CalcPond4 || '/' || IMPSpesa1 || '/' || EURSpesa1 "
                                      "FROM data.FATSETes"))
                     .toString(),
                 QStringLiteral("133.525/18.26/151.785/258540.0/15.065/29170.0/1000/17717.0/9.15"));
        // Shown again, the weighted mark, the VAT description of expense 2 and the total come from
        // what was stored.
        QVERIFY(show(*c, QStringLiteral("S1")));
        QVERIFY(model.isChecked(QStringLiteral("CHKSpesa1")));
        QVERIFY(!model.isChecked(QStringLiteral("CHKSpesa2")));
        QCOMPARE(model.text(QStringLiteral("DSIVASpesa2")), QStringLiteral("Aliquota Ridotta 10%"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("151,785"));
        // The search list's current record holds the same stored total.
        QCOMPARE(c->searchList().result().record(c->searchList().currentRow()).value(QStringLiteral("TotFATSElEURO")).toDouble(), 151.785);
    }

    // A copy takes the weighted marks of the document copied; "Nuovo"
    // starts without them, whatever was shown before.
    void copyAndNewAfterWeightedExpenses()
    {
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        save(*c);
        // Invoice S2 has only a CERT row and no weighted expenses, so the two copies below can be
        // told apart.
        newInvoice(*c, QStringLiteral("S2"));
        ServiceRow row;
        row.code = QStringLiteral("CERT");
        addRow(*c, row);
        save(*c);
        DocumentModel &model = c->model();

        // From the document page: its marks and totals, a new number, today.
        fixToday(2, 10);
        QVERIFY(show(*c, QStringLiteral("S1")));
        m_dialogs->answer(ui::Button::Yes);
        // The copy is made only after the question, answered Yes, names the date and number of the
        // document copied.
        QVERIFY(c->runCommand(QStringLiteral("BCopia")).done);
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("Si vuole Eseguire una Copia del Documento : \nFattura Del %1 Numero S1").arg(shown(2, 2)));
        QCOMPARE(c->state(), DocumentController::New);
        QVERIFY(model.isChecked(QStringLiteral("CHKSpesa1")));
        // The internal number 3 follows the two stored invoices, the rows of S1 come along, and
        // the copy holds the edit form open.
        QCOMPARE(model.text(QStringLiteral("tNumInt")), QStringLiteral("3"));
        QCOMPARE(model.text(QStringLiteral("TDataReg")), shown(2, 10));
        QCOMPARE(c->workingCopy().rowCount(), 3);
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        // A new number avoids the duplicate-number question at save.
        model.setText(QStringLiteral("TNumReg"), QStringLiteral("S3"));
        save(*c);
        QCOMPARE(stored(*m_demo.base, QStringLiteral("CalcPond1"), QStringLiteral("S3")).toInt(), 1);
        QCOMPARE(stored(*m_demo.base, QStringLiteral("TotFATSElEURO"), QStringLiteral("S3")).toDouble(), 151.785);
        QCOMPARE(stored(*m_demo.base, QStringLiteral("DataReg"), QStringLiteral("S3")).toString(), iso(2, 10));
        // The copy's rows are stored under the new date, three of them, like S1.
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATSERig"), iso(2, 10), 3).size(), 3);

        // From the search page, after a document with marks was shown: the
        // copied document's own marks (none).
        QVERIFY(show(*c, QStringLiteral("S1")));
        // S2 is chosen from the search list after S1 was shown. The copy is then made from page 0.
        QVERIFY(choose(*c, QStringLiteral("S2")));
        c->setPage(0);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BCopia")).done);
        // The copy takes S2's marks (none), not those of S1 shown just before.
        QVERIFY(!model.isChecked(QStringLiteral("CHKSpesa1")));
        QVERIFY(c->runCommand(QStringLiteral("BAnnulla")).done);

        // "Nuovo" after a document with marks: none, and no expenses.
        QVERIFY(show(*c, QStringLiteral("S1")));
        QVERIFY(model.isChecked(QStringLiteral("CHKSpesa1")));
        QVERIFY(c->runCommand(QStringLiteral("BNuovo")).done);
        // All four marks are cleared by "Nuovo", whatever S1 had.
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!model.isChecked(QStringLiteral("CHKSpesa%1").arg(n)));
        QCOMPARE(model.text(QStringLiteral("DSSpesa1")), QString());
        // 4 follows the three stored invoices S1, S2 and S3.
        QCOMPARE(model.text(QStringLiteral("tNumInt")), QStringLiteral("4"));
        QVERIFY(c->runCommand(QStringLiteral("BAnnulla")).done);
        // Abandoning the new document releases the edit form.
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
    }

    // Saved, found, shown, edited under a lock and saved again, deleted:
    // the archive, the numbering, the locks and the counters at each step.
    void saveReloadEditDelete()
    {
        auto c = make();
        newInvoice(*c, QStringLiteral("S1"));
        DocumentModel &model = c->model();
        model.setText(QStringLiteral("tListino"), QStringLiteral("INST"));
        model.setText(QStringLiteral("tSconto"), QStringLiteral("5"));
        model.setText(QStringLiteral("TNote"), QStringLiteral("Intervento del 30 gennaio"));
        ServiceRow work;
        work.code = QStringLiteral("INST");
        work.quantity = QStringLiteral("4");
        work.discount = QStringLiteral("10");
        addRow(*c, work);
        ServiceRow text;
        text.type = QStringLiteral("N");
        text.code = QStringLiteral("Uscita tecnico");
        text.quantity = QStringLiteral("1");
        text.price = QStringLiteral("25");
        text.vat = QStringLiteral("22");
        addRow(*c, text);
        // A row abandoned leaves a gap in the numbers until the save.
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        QVERIFY(c->runRowCommand(QStringLiteral("BAnnulla")).done);
        addRow(*c, work);
        QCOMPARE(rowValue(*c, 2, "Riga"), QStringLiteral("4"));
        // While the new invoice is being entered it holds one edit form, released at save.
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        save(*c);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        // After save the controller goes back to browsing on the search page with an empty working
        // copy.
        QCOMPARE(c->state(), DocumentController::Browse);
        QCOMPARE(c->view().page(), 0);
        QVERIFY(!c->workingCopy().hasHeader());
        QCOMPARE(storedInvoices(*m_demo.base), 1);
        // Saving leaves one numerator row for code FATSE.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idCodice = 'FATSE'")), 1);
        // 4 x 32 = 128, less 12,8, less 5,76: 109,44 at 10% twice; 25 less 1,25: 23,75 at 22%.
        QCOMPARE(stored(*m_demo.base, QStringLiteral("ImponFATSElEURO || '/' || ImpostaFATSElEURO || '/' || PercSconto || '/' || "
                                                     "idListino || '/' || idAgente || '/' || idPagamento || '/' || NoteDoc"),
                        QStringLiteral("S1"))
                     .toString(),
                 QStringLiteral("242.63/27.12/5.0/2/1/RB/Intervento del 30 gennaio"));
        // Stored, the rows are numbered 1 to 3 with no gap, though the working copy had given the
        // third row number 4.
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATSERig"), iso(2, 2), 1),
                 QStringList({"1:Manodopera installazione impianto elettrico", "2:Uscita tecnico",
                              "3:Manodopera installazione impianto elettrico"}));
        // Each INST row has 12,8 + 5,76 = 18,56 of discounts; the text row has 5% of 25 = 1,25.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT group_concat(TotScontiEuro, ';') FROM data.FATSERig")).toString(),
                 QStringLiteral("18.56;1.25;18.56"));

        // Shown again, as stored.
        QVERIFY(choose(*c, QStringLiteral("S1")));
        QCOMPARE(c->searchList().result().record(c->searchList().currentRow()).value(QStringLiteral("Codice")).toString(), QStringLiteral("C001"));
        // BOk on the chosen document shows it on page 1, and the code box shows the first row's
        // code.
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        QCOMPARE(c->view().page(), 1);
        QCOMPARE(model.text(QStringLiteral("tCodCli")), QStringLiteral("C001"));
        QCOMPARE(model.text(QStringLiteral("tListino")), QStringLiteral("INST"));
        QCOMPARE(model.text(QStringLiteral("tDescAgente")), QStringLiteral("Rossi Giovanni"));
        QCOMPARE(model.text(QStringLiteral("tSconto")), QStringLiteral("5"));
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("242,63"));
        QCOMPARE(model.text(QStringLiteral("tArt")), QStringLiteral("INST"));
        // Only showing a document holds no edit form.
        QCOMPARE(m_demo.base->editingFormsCount(), 0);

        // Edited under a lock: the date stays, a row goes, the totals follow.
        QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        QCOMPARE(c->state(), DocumentController::Edit);
        QVERIFY(!c->view().dateEnabled());
        QCOMPARE(editLocks(*m_demo.base), 1);
        QCOMPARE(c->workingCopy().rowCounter(), 3);
        c->chooseRow(2);
        m_dialogs->answer(ui::Button::Yes);
        // The third row goes after its question is answered Yes, and the totals follow at once.
        QVERIFY(c->runRowCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Si Desidera Eliminare la Riga Selezionata ?"));
        // 242,63 less the deleted row's 109,44 gives 133,19.
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("133,19"));
        save(*c);
        // Saving the edit releases its lock and keeps one invoice, with two stored rows.
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(storedInvoices(*m_demo.base), 1);
        QCOMPARE(stored(*m_demo.base, QStringLiteral("ImponFATSElEURO"), QStringLiteral("S1")).toDouble(), 133.19);
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATSERig"), iso(2, 2), 1).size(), 2);

        // Deleted: No keeps it; Yes deletes it, empties the working copy and
        // searches again.
        QVERIFY(show(*c, QStringLiteral("S1")));
        // The dialogs are cleared so that texts() holds only the two delete questions asked next.
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::No);
        // Answering No refuses the delete and keeps the invoice.
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).failed());
        QCOMPARE(storedInvoices(*m_demo.base), 1);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?", "Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(storedInvoices(*m_demo.base), 0);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATSERig")), 0);
        QVERIFY(!c->workingCopy().hasHeader());
        QCOMPARE(c->view().page(), 0);
        QCOMPARE(c->searchList().result().rowCount(), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
        // With nothing shown, copy is disabled.
        QVERIFY(!c->view().button(QStringLiteral("BCopia")).enabled);
    }

    // The print of the worked example in euro and in lire: the FATTURE_SE
    // variables, each row's service code, the expenses and the VAT summary
    // of the totals, the customer and the due dates of the document.
    void printVariables()
    {
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        save(*c);
        QVERIFY(show(*c, QStringLiteral("S1")));
        m_dialogs->clear();
        m_watch.recorder.clear();
        // Index 0 of the currency choice prints in euro; index 1, used later, prints in lire.
        choosePrintCurrency(0);
        m_dialogs->answer(ui::Button::Yes);
        // The preview question is answered Yes and the print options accepted, so the whole job
        // runs through preview.
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_dialogs->texts().first(), QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?"));
        // Variables and fields are cleared before the job starts, and the preview is deleted after
        // it is shown.
        QCOMPARE(m_watch.operations(), (QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog",
                                                   "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}));
        // Gives the last value the recorder got for a variable name.
        const auto variable = [this](const char *name) { return m_watch.recorder.lastValue(QString::fromLatin1(name)); };
        QCOMPARE(variable("FATTURE_SE.Testata.Valuta"), QStringLiteral("EURO"));
        // The printed totals round the stored 133,525 and 151,785 to two decimals.
        QCOMPARE(variable("FATTURE_SE.Testata.Imponibile"), QStringLiteral("133,53"));
        QCOMPARE(variable("FATTURE_SE.Testata.Imposta"), QStringLiteral("18,26"));
        QCOMPARE(variable("FATTURE_SE.Testata.Totale"), QStringLiteral("151,79"));
        QCOMPARE(m_watch.values(QStringLiteral("FATTURE_SE.Dettaglio.Codice Riga"), true),
                 QStringList({"INST", "INST", "SOPR", ""})); // the first defined before the job starts
        // Index 2 of the recorded values is the second row, the first value being defined before
        // the job starts.
        QCOMPARE(m_watch.values(QStringLiteral("FATTURE_SE.Dettaglio.Totale Sconto Riga"), true).value(2),
                 QStringLiteral("5"));
        QCOMPARE(variable("SPESE.1.DS"), QStringLiteral("Trasferta"));
        QCOMPARE(variable("SPESE.1.IMPORTO"), QStringLiteral("9,15"));
        QCOMPARE(variable("SPESE.3.IVA"), QStringLiteral("4"));
        QCOMPARE(variable("RIEP_IVA.Impon_1"), QStringLiteral("74,17"));
        QCOMPARE(variable("RIEP_IVA.Impos_2"), QStringLiteral("10,83"));
        QCOMPARE(variable("Anagrafica.Codice"), QStringLiteral("C001"));
        QCOMPARE(variable("Scadenze.Rate"), QStringLiteral("1"));
        // After the print the working copy's current row is 0.
        QCOMPARE(c->workingCopy().currentRow(), 0);

        m_watch.recorder.clear();
        choosePrintCurrency(1);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(variable("FATTURE_SE.Testata.Valuta"), QStringLiteral("LIT"));
        // The stored lire total, 151,785 euro converted (the converted
        // summary's groups added up, their VAT worked out on the lire
        // taxables, made 293882).
        QCOMPARE(variable("FATTURE_SE.Testata.Totale"), QStringLiteral("293897"));
        // The lire total printed is the stored TotFATSELire.
        QCOMPARE(variable("FATTURE_SE.Testata.Totale"), stored(*m_demo.base, QStringLiteral("TotFATSELire"), QStringLiteral("S1")).toString());
        // The weighted expense prints its typed 17717 lire.
        QCOMPARE(variable("SPESE.1.IMPORTO"), QStringLiteral("17717"));
    }

    // The print menu's direct print asks its own question; the designer opens
    // on the project chosen.
    void printMenu()
    {
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        save(*c);
        QVERIFY(show(*c, QStringLiteral("S1")));
        m_dialogs->clear();
        // The menu entry for BStampa carries its own question.
        QCOMPARE(menuEntry(serviceInvoice(), QStringLiteral("BStampa")).confirmation,
                 QStringLiteral("Sicuro di voler stampare il Fattura ?"));
        m_watch.recorder.clear();
        m_dialogs->answer(ui::Button::Yes);
        // The file answer points the designer at the project FatSe.lst in the demo folder.
        m_dialogs->answerFile(m_demo.folder->path(QStringLiteral("report/FatSe.lst")));
        // The BModifica entry asks its question, answered Yes, and opens one designer.
        c->printMenu(menuEntry(serviceInvoice(), QStringLiteral("BModifica")));
        QCOMPARE(m_dialogs->texts(), QStringList({"Sicuro di voler modificare la Stampa?"}));
        QCOMPARE(m_watch.ui->designers.size(), 1);
    }

    // In lire the printed VAT summary agrees with the printed totals to the
    // lira, the text row of 10 euro without a VAT code (19.363 lire) added.
    void lirePrintAgreesWithItsSummary()
    {
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        save(*c);
        QVERIFY(show(*c, QStringLiteral("S1")));
        m_watch.recorder.clear();
        // The project and currency are set directly and the PDF is printed without questions.
        c->behaviour().print().setReportProject(serviceInvoice().reportProjects.value(0));
        choosePrintCurrency(1);
        m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("FatSe-lire.pdf")));
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        QVERIFY(!m_watch.recorder.pages.isEmpty());
        // An empty result means the summary of the last page adds up to its lire total once the
        // text row's 19363 lire (10 x 1936,27 = 19362,7) are counted.
        QCOMPARE(summaryDisagreement(m_watch.recorder.pages.last(), QStringLiteral("TOTALE FATTURA LIT"), 19363),
                 QString());
    }

    // A demo service invoice as a PDF file for a person to look at.
    void demoServiceInvoiceAsPdf()
    {
        const QString path = QDir(outputFolder()).filePath(QStringLiteral("FatSe-demo.pdf"));
        // The old file is removed, so the page count below can only come from this print.
        QFile::remove(path);
        auto c = make();
        enterWorkedExample(*c, QStringLiteral("S1"));
        c->model().setText(QStringLiteral("TNote"), QStringLiteral("Intervento presso il cantiere di Monza"));
        save(*c);
        QVERIFY(show(*c, QStringLiteral("S1")));
        m_dialogs->clear();
        m_watch.recorder.clear();
        c->behaviour().print().setReportProject(serviceInvoice().reportProjects.value(0));
        choosePrintCurrency(0);
        m_dialogs->answerFile(path);
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        // A print that asks nothing leaves no boxes; any that appear are shown joined with '|'.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QVERIFY(pdfPageCount(path) >= 1);
        QString printed;
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += page.plainText();
        // The printed text of all pages must hold the title, the firm's name, the expense texts,
        // the rounded total and the due-date heading.
        for (const char *text : {"FATTURA", "Elettroimpianti Brambilla S.n.c.", "Trasferta", "Rimborso chilometrico",
                                 "151,79", "Scadenze"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
        // The path is logged so the PDF can be found and opened.
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }

    // The window: its caption, the exit button's caption, the rows' long
    // texts, and the close question in new mode.
    void theWindow()
    {
        DocumentEditor editor(m_demo.base.get(), serviceInvoice());
        editor.show();
        QCOMPARE(editor.windowTitle(), QStringLiteral("Ambrivo V : Fatture di Servizi"));
        QCOMPARE(editor.action(QStringLiteral("BEsci"))->text(), QStringLiteral(" Esci "));
        // The lire amount of expense 1 is visible, and there is no warehouse box.
        QVERIFY(!box(editor, QStringLiteral("IMPSpesa1"))->isHidden());
        QVERIFY(!box(editor, QStringLiteral("tDeposito")));
        QVERIFY(click(editor, QStringLiteral("BNuovo")));
        type(editor, QStringLiteral("tCodCli"), QStringLiteral("C001"));
        // The spy counts the long-text requests of the controller from here on.
        QSignalSpy longTexts(&editor.controller(), &DocumentController::longTextRequested);
        QVERIFY(clickRow(editor, QStringLiteral("BNuovo")));
        // The long-text dialog that opens is rejected as soon as it is shown, so the test goes on.
        onNextModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        editor.controller().fieldEvent(QStringLiteral("tDescRig"), DocumentController::FieldEvent::DoubleClick);
        QCOMPARE(longTexts.size(), 1);
        // The first argument of the request names the box, tDescRig.
        QCOMPARE(longTexts.first().first().toString(), QStringLiteral("tDescRig"));
        m_dialogs->answer(ui::Button::No);
        // In new mode closing asks its question. No keeps the window open and the edit form held.
        QVERIFY(!editor.close());
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("E' Stato Inserito un Nuovo Documento\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        m_dialogs->answer(ui::Button::Yes);
        // Yes closes the window, releasing the edit form and leaving no locks.
        QVERIFY(editor.close());
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
    }
};

// Builds the test runner's main for this class.
QTEST_MAIN(TestServiceInvoice)
#include "tst_serviceinvoice.moc"
