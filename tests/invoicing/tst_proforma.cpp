// The pro-forma invoice: its header and row checks as tables of cases (every
// message), the keys a new row gets, the row amounts and the sums of the
// rows; load, new, save, copy and delete with their messages; the editing
// count over every way into and out of editing; the print amounts as table
// cases, the print's ways out and a demo pro-forma as a PDF file
// (tests/output/FatPro-demo.pdf) for a person to look at.
#include "DocumentPrint.h"
#include "HeaderParts.h"
#include "KindBehaviour.h"
#include "ModalDriver.h"
#include "ReducedFixture.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"

#include <QFileInfo>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

namespace {

// Looks up the FATPRO profile again on each call instead of keeping a copy.
const KindProfile &proforma()
{
    return KindProfile::of(DocumentKinds::of("FATPRO"));
}

// A header that passes every check: customer C001 with its agent, price
// list RIV and payment.
HeaderFields goodHeader()
{
    // Starts from the common customer header for number P1 and adds price list RIV with its
    // description. The "price list" case shows that an empty description fails the check.
    HeaderFields f = customerHeader(QStringLiteral("P1"));
    f.priceList = QStringLiteral("RIV");
    f.priceListDescription = QStringLiteral("Listino Rivenditori");
    return f;
}

} // namespace

// Runs the pro-forma kind through its checks, editing commands, amounts and printing, each test
// function on a freshly started demo workstation.
class TestProforma : public QObject
{
    Q_OBJECT

private:
    // Started in init and stopped in cleanup for every test function and every data row, so
    // nothing stored by one case is seen by the next.
    DemoWorkstation m_demo;
    // Returned again by each m_demo.start(). Answers are queued on it before the command that
    // asks, and afterwards it reports the texts that were shown.
    ScriptedDialogs *m_dialogs = nullptr;
    // Records the report engine's operations, variables and pages between start and stop.
    ReportWatch m_watch;

    // Builds a FATPRO controller on the demo base by default, or on another workstation's base so
    // that a test can hold a lock from a second user.
    std::unique_ptr<DocumentController> make(IBase *base = nullptr)
    {
        return makeController(base ? base : m_demo.base.get(), DocumentKinds::of("FATPRO"));
    }

    // Counts the FATPRO documents stored in the archive.
    int stored() { return storedDocuments(*m_demo.base, DocumentKinds::of("FATPRO")); }

    // A stored pro-forma P1 of customer C001 with an article, a material and
    // a text row, shown in browse.
    std::unique_ptr<DocumentController> storedProforma()
    {
        // Builds the document as a new entry with three rows: 4 of article MAGT2P16, 10 of
        // material SCA100, and a text row of 1 × 12,50 at VAT code 10.
        auto c = make();
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("C001"));
        c->model().setText(QStringLiteral("TNote"), QStringLiteral("Offerta valida 30 giorni"));
        enterRow(*c, QStringLiteral("A"), QStringLiteral("MAGT2P16"), QStringLiteral("4"), QString(), QString());
        enterRow(*c, QStringLiteral("M"), QStringLiteral("SCA100"), QStringLiteral("10"), QString(), QString());
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("12,50"), QStringLiteral("10"),
                 QStringLiteral("Trasporto e consegna"));
        // Only after the save does P1 exist in the archive, so the show below can find it.
        save(*c);
        if (!show(*c, QStringLiteral("P1")))
            qWarning("P1 not found");
        // Clears the dialog texts and recorded report values from the setup, so each test sees
        // only what its own commands produce.
        m_dialogs->clear();
        m_watch.recorder.clear();
        return c;
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
        m_watch.start();
    }

    void cleanup()
    {
        m_watch.stop();
        m_demo.stop();
    }

    // Each changes string is a list of key=value pairs separated by ';', applied to goodHeader. An
    // empty message means the header passes, and field names the box that gets the error.
    void headerChecks_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString y = yearText();
        QTest::newRow("passes") << "" << 0 << "" << "";
        QTest::newRow("date") << "dataReg=31/02/" + y << 0 << "Errore : Data Registrazione Errata" << "TDataReg";
        // Moves the header into a year the company has no fiscal year for.
        QTest::newRow("no fiscal year") << "year=1999" << 0 << "Errore : Esercizio Azienda non Impostato" << "TDataReg";
        QTest::newRow("out of the year")
            << QStringLiteral("dataReg=31/12/%1").arg(year() - 1) << 0
            << QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(y) << "TDataReg";
        // The same out-of-year date passes once state=1 is among the changes, so the fiscal-year
        // check does not apply in that case.
        QTest::newRow("out of the year, edited") << QStringLiteral("state=1;dataReg=31/12/%1").arg(year() - 1) << 0 << ""
                                                 << "";
        QTest::newRow("number") << "number=" << 0 << "Errore : Numero Registrazione non Inserito" << "TNumReg";
        QTest::newRow("causal") << "causalDescription=" << 0 << "Errore : Codice Causale Errato" << "tCausale";
        QTest::newRow("no customer") << "party=;partyDescription=" << 0 << "Errore : Codice Cliente Errato" << "tCodCli";
        QTest::newRow("price list") << "priceListDescription=" << 0 << "Errore : Codice Listino Errato" << "tListino";
        // The price list is checked before the agent.
        QTest::newRow("price list before agent") << "priceListDescription=;agentDescription=" << 0
                                                 << "Errore : Codice Listino Errato" << "tListino";
        QTest::newRow("agent") << "agentDescription=" << 0 << "Errore : Agente Errato" << "tAgente";
        QTest::newRow("method without type") << "paymentType=" << 0 << "Errore : Codice Pagamento Errato" << "tCodPag";
        QTest::newRow("type without method") << "paymentMode=" << 0 << "Errore : Codice Pagamento Errato" << "tCodModPag";
        // Causal, price list and payment are optional: they are refused only when a code is given
        // without a valid description, not when both are empty.
        QTest::newRow("nothing optional given")
            << "causal=;causalDescription=;priceList=;priceListDescription=;paymentType=;paymentMode=" << 0 << "" << "";
        // With mode 0 a header without rows fails; with mode 1 the same header passes, so the row
        // count check depends on the mode.
        QTest::newRow("no rows") << "rows=0" << 0 << "Errore : Nessuna Riga Dettaglio Inserita" << "";
        QTest::newRow("no rows, before a new row") << "rows=0" << 1 << "" << "";
        // No warehouse, delivery date or discount on a pro-forma.
        QTest::newRow("movement not checked") << "movement=yes;movementDate=" + shown(2, 3) << 0 << "" << "";
        QTest::newRow("delivery date not checked") << "deliveryDate=xx" << 0 << "" << "";
        QTest::newRow("discount not checked") << "discount=x" << 0 << "" << "";
    }

    void headerChecks()
    {
        QFETCH(QString, changes);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Applies the case's changes to goodHeader and runs the kind's header check in the case's
        // mode.
        const HeaderCheck check = checkHeader(*m_demo.base, proforma(), goodHeader(),
                                              {2, yearText(), true, false, 1}, changes, mode);
        // failureOf joins message and box with '|', so a passing case must give exactly "|".
        QCOMPARE(failureOf(check), message + QLatin1Char('|') + field);
        // passed() must agree with the table: the header passes exactly when no message is
        // expected.
        QCOMPARE(check.passed(), message.isEmpty());
    }

    // Failures of the header show on the header page, the payment's too.
    void failuresShowOnTheHeaderPage()
    {
        // Header failures move the view back to the header page; a missing row moves it to the
        // rows page instead.
        auto c = make();
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("C001"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), QString(),
                 QStringLiteral("Riga"));
        // Sets a payment mode code that does not exist, so only the payment check fails.
        c->model().setText(QStringLiteral("tCodModPag"), QStringLiteral("ZZZ"));
        // Starts the save from page 2, to show that the failure switches the view to page 1.
        c->setPage(2);
        QVERIFY(!c->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(c->view().page(), 1);
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarTes")), QStringLiteral("Errore : Codice Pagamento Errato"));
        // Cancels so that the next new document starts from browse.
        c->runCommand(QStringLiteral("BAnnulla"));

        // A document without rows: the rows page with a new row opened.
        newDocument(*c, QStringLiteral("P2"), QStringLiteral("C001"));
        QVERIFY(!c->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(c->view().page(), 2);
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Errore : Nessuna Riga Dettaglio Inserita"));
        QVERIFY(c->view().rowEntryEnabled());
        // Salva with a row open.
        c->setPage(1);
        QVERIFY(!c->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(c->view().page(), 2);
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        c->runCommand(QStringLiteral("BAnnulla"));
        // Neither P1 nor P2 was stored.
        QCOMPARE(stored(), 0);
    }

    // Cases for single rows, built from articleRow. exempt marks the customer as VAT exempt.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("passes") << "" << false << "" << "";
        QTest::newRow("article without code") << "code=" << false << "Errore : Codice Articolo non Inserito" << "tArt";
        QTest::newRow("material not found") << "type=M;description=" << false << "Errore : Codice Materiale Errato"
                                            << "tArt";
        QTest::newRow("text row without description") << "type=N;description=" << false
                                                      << "Errore : Descrizione Riga non Inserita" << "tDescRig";
        QTest::newRow("unit") << "unitDescription=" << false << "Errore : Unità di Misura Errata" << "tUM";
        QTest::newRow("quantity") << "quantity=uno" << false << "Errore : Quantità Riga Errata" << "tQNT";
        QTest::newRow("price") << "unitPrice=a" << false << "Errore : Prezzo Unitario Errato" << "tPUEuro";
        QTest::newRow("VAT code") << "vatDescription=" << false << "Errore : Codice Iva Errata" << "tIva";
        // For an exempt customer, a row that carries a VAT code is refused.
        QTest::newRow("exempt customer") << "" << true << "Errore : Cliente con Esenzione IVA" << "tIva";
        // When the VAT code itself is wrong, that error is reported first, even for an exempt
        // customer.
        QTest::newRow("exempt customer, no VAT code") << "vatDescription=" << true << "Errore : Codice Iva Errata"
                                                      << "tIva";
        QTest::newRow("depot") << "depot=XX" << false << "Errore : Codice Deposito Errato" << "tDeposito";
        // An empty depot passes; only a depot code that is not found fails.
        QTest::newRow("no depot") << "depot=" << false << "" << "";
        // An empty quantity and an empty price pass the check.
        QTest::newRow("empty quantity and price") << "quantity=;unitPrice=" << false << "" << "";
    }

    void rowChecks()
    {
        QFETCH(QString, changes);
        QFETCH(bool, exempt);
        QFETCH(QString, message);
        QFETCH(QString, field);
        RowFields f = articleRow();
        applyRowChanges(f, changes);
        // Checks the changed row in the pro-forma context, with or without the exemption.
        const RowCheck check = checkRow(f, rowContext(proforma(), exempt));
        // When there is no error, both the message and the box are compared with empty strings.
        QCOMPARE(check.error ? check.error->message : QString(), message);
        QCOMPARE(check.error ? check.error->box : QString(), field);
        // A pro-forma row never asks for a stock check, whatever its fields are.
        QVERIFY(!check.checkStock);
        // Only "quantity=;unitPrice=" contains "quantity=;". In that case the passed row's empty
        // quantity has become "0".
        if (!check.error && changes.contains(QLatin1String("quantity=;")))
            QCOMPARE(check.fields.quantity, QStringLiteral("0"));
    }

    // An exempt customer's rows: the item's VAT code is not taken, a typed
    // one is refused; the flag follows the customer code, also in browse.
    void anExemptCustomersRows()
    {
        // C004 is an exempt customer; the flag is set as soon as the code is entered on a new
        // document.
        auto c = make();
        newDocument(*c, QStringLiteral("P9"), QStringLiteral("C004"));
        QVERIFY(PartyPart::customerExempt(c->behaviour()));
        QVERIFY(c->runRowCommand(QStringLiteral("BNuovo")).done);
        DocumentModel &model = c->model();
        model.setText(QStringLiteral("CBTipoRiga"), QStringLiteral("A"));
        // Choosing the item fills the unit price with its sales price but leaves the VAT code
        // empty for this customer.
        model.setText(QStringLiteral("tArt"), QStringLiteral("INT10A"));
        QCOMPARE(model.text(QStringLiteral("tIva")), QString());
        QCOMPARE(model.text(QStringLiteral("tPUEuro")), QStringLiteral("4,2")); // the sales price
        // A VAT code typed by hand is refused at the row save, and the row is accepted once the
        // code is cleared.
        model.setText(QStringLiteral("tIva"), QStringLiteral("22"));
        QVERIFY(!c->runRowCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(c->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Errore : Cliente con Esenzione IVA"));
        model.setText(QStringLiteral("tIva"), QString());
        QVERIFY(c->runRowCommand(QStringLiteral("BSalva")).done);
        save(*c);
        // Shown again: the flag comes from the stored customer.
        auto other = make();
        QVERIFY(!PartyPart::customerExempt(other->behaviour()));
        QVERIFY(show(*other, QStringLiteral("P9")));
        QVERIFY(PartyPart::customerExempt(other->behaviour()));
    }

    // A new row gets the document's key and the next line number; the save
    // numbers the rows 1..n again.
    void rowKeysAndNumbering()
    {
        // Checks that rows are keyed by the header's date and internal number, and numbered apart
        // from the displayed order.
        auto c = make();
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("C001"));
        // The internal number is read before any row is entered, since every row's key must match
        // it.
        const QString numInt = c->model().text(QStringLiteral("tNumInt"));
        for (const char *text : {"uno", "due", "tre"})
            enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("1"), QString(),
                     QString::fromLatin1(text));
        QStringList keys;
        // Each key is date (the first 10 characters of DataReg)/NumInt/Riga. Three rows give keys
        // ending in /1, /2 and /3.
        for (const QSqlRecord &row : c->workingCopy().rows())
            keys << row.value(QStringLiteral("DataReg")).toString().left(10) + QLatin1Char('/') +
                        row.value(QStringLiteral("NumInt")).toString() + QLatin1Char('/') +
                        row.value(QStringLiteral("Riga")).toString();
        const QString key = iso(2, 2) + QLatin1Char('/') + numInt + QLatin1Char('/');
        QCOMPARE(keys, QStringList({key + "1", key + "2", key + "3"}));
        // Index 1 is the second row, "due", as the stored result below shows.
        c->chooseRow(1);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runRowCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Si Desidera Eliminare la Riga Selezionata ?"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("1"), QString(),
                 QStringLiteral("quattro"));
        // After "due" is deleted the new row gets Riga 4, not 3, because the counter does not
        // reuse freed numbers.
        QCOMPARE(c->workingCopy().rows().last().value(QStringLiteral("Riga")).toInt(), 4); // the row counter went on
        save(*c);
        // The save renumbers to 1..3 in order: uno 1, tre 2, quattro 3.
        QCOMPARE(storedRows(*m_demo.base, proforma().rowsTable, iso(2, 2), 1),
                 QStringList({"1:uno", "2:tre", "3:quattro"}));
    }

    // Row amounts (no discount) and the header totals as sums of the rows.
    void rowAmountsAndTotals()
    {
        // Enters one article row and one text row, then checks the row values and the totals in
        // the header fields.
        auto c = make();
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("C001"));
        enterRow(*c, QStringLiteral("A"), QStringLiteral("MAGT2P16"), QStringLiteral("3"), QString(), QString());
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("2"), QStringLiteral("1,005"), QStringLiteral("4"),
                 QStringLiteral("Opuscoli"));
        const QList<QSqlRecord> rows = c->workingCopy().rows();
        // 3 x 18,5 = 55,5 at 22%: 12,21; 2 x 1,005 = 2,01 at 4%: 0,0804 -> 0,08.
        QCOMPARE(rows.value(0).value(QStringLiteral("ValoreEuro")).toDouble(), 55.5);
        QCOMPARE(rows.value(0).value(QStringLiteral("ImpostaEuro")).toDouble(), 12.21);
        QCOMPARE(rows.value(0).value(QStringLiteral("TotRigaEuro")).toDouble(), 67.71);
        QCOMPARE(rows.value(1).value(QStringLiteral("ValoreEuro")).toDouble(), 2.01);
        QCOMPARE(rows.value(1).value(QStringLiteral("ImpostaEuro")).toDouble(), 0.08);
        // In lire the row value is 2,01 × 1936,27 = 3891,90, which rounds to 3892.
        QCOMPARE(rows.value(1).value(QStringLiteral("ValoreLit")).toDouble(), 3892.0);
        DocumentModel &model = c->model();
        // The header sums are 55,5 + 2,01 = 57,51 and 12,21 + 0,08 = 12,29, so the total is 69,80,
        // shown without its trailing zero as "69,8".
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("57,51"));
        QCOMPARE(model.text(QStringLiteral("tTotIVAEuro")), QStringLiteral("12,29"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("69,8"));
        // 57,51 euro converted (111354,89); the rows' 107463 + 3892 happen to agree.
        QCOMPARE(model.text(QStringLiteral("tTotImporto")), QStringLiteral("111355"));
        save(*c);
        // Only one document is stored, so the query reads the total of P1.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT TotFATPROlEURO FROM data.FATPROTes")).toDouble(), 69.8);
        // No movement and no stock change for a pro-forma.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NoteDoc LIKE '%P1'")), 0);
    }

    // The header totals to the cent, as every kind keeps them, on screen, in
    // the search list and in the archive, while the row's VAT keeps its
    // three decimals: 13,69 at 22% gives a row VAT of 3,012, totals of 3,01
    // and 16,7.
    void headerTotalsToTheCent()
    {
        // Shows that the row keeps three decimals of VAT while the header keeps cents.
        auto c = make();
        newDocument(*c, QStringLiteral("P1"), QStringLiteral("C001"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("13,69"), QStringLiteral("22"),
                 QStringLiteral("Consulenza"));
        // 13,69 × 0,22 = 3,0118, kept on the row as 3,012.
        QCOMPARE(c->workingCopy().rows().value(0).value(QStringLiteral("ImpostaEuro")).toDouble(), 3.012);
        DocumentModel &model = c->model();
        QCOMPARE(model.text(QStringLiteral("tTotIVAEuro")), QStringLiteral("3,01"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("16,7"));
        save(*c);
        // The archive gives the amounts with a dot as separator, so the two totals are joined with
        // '/' and compared as one text.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT ImpostaFATPROlEURO || '/' || TotFATPROlEURO FROM data.FATPROTes"))
                     .toString(),
                 QStringLiteral("3.01/16.7"));
        // choose selects P1 in the search list, and the listed euro total must be the rounded 16,7
        // as well.
        QVERIFY(choose(*c, QStringLiteral("P1")));
        const QSqlRecord listed = c->searchList().result().record(c->searchList().currentRow());
        QCOMPARE(listed.value(proforma().searchEuroTotal).toDouble(), 16.7);
    }

    // Load, edit and save, copy (from the page and from the search page),
    // delete: the messages, what is kept and what is new.
    void loadSaveCopyAndDelete()
    {
        // Starts from P1 shown in browse on page 1, with the customer's agent, notes and all three
        // rows loaded.
        auto c = storedProforma();
        DocumentModel &model = c->model();
        QCOMPARE(c->state(), DocumentController::Browse);
        QCOMPARE(c->view().page(), 1);
        QCOMPARE(model.text(QStringLiteral("tCodCli")), QStringLiteral("C001"));
        QCOMPARE(model.text(QStringLiteral("tAgente")), QStringLiteral("AG01"));
        QCOMPARE(model.text(QStringLiteral("TNote")), QStringLiteral("Offerta valida 30 giorni"));
        QCOMPARE(c->workingCopy().rowCount(), 3);

        // Edited: the notes change, the number and date stay.
        QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        QCOMPARE(c->state(), DocumentController::Edit);
        QVERIFY(!c->view().dateEnabled());
        model.setText(QStringLiteral("TNote"), QStringLiteral("Prezzi aggiornati"));
        save(*c);
        QCOMPARE(stored(), 1);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT NoteDoc FROM data.FATPROTes WHERE NumInt = 1")).toString(),
                 QStringLiteral("Prezzi aggiornati"));
        // After the save the view is on the search page and the working copy holds no header.
        QCOMPARE(c->view().page(), 0);
        QVERIFY(!c->workingCopy().hasHeader());

        // Copied from the search page without opening it.
        fixToday(3, 10);
        QVERIFY(choose(*c, QStringLiteral("P1")));
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BCopia")).done);
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("Si vuole Eseguire una Copia del Documento : \nFattura Del %1 Numero P1").arg(shown(2, 2)));
        QCOMPARE(c->state(), DocumentController::New);
        QCOMPARE(model.text(QStringLiteral("TDataReg")), shown(3, 10));
        // The copy gets the next internal number and number, 2, and keeps the agent, the notes and
        // the three rows.
        QCOMPARE(model.text(QStringLiteral("tNumInt")), QStringLiteral("2"));
        QCOMPARE(model.text(QStringLiteral("TNumReg")), QStringLiteral("2"));
        QCOMPARE(model.text(QStringLiteral("tAgente")), QStringLiteral("AG01"));
        QCOMPARE(model.text(QStringLiteral("TNote")), QStringLiteral("Prezzi aggiornati"));
        QCOMPARE(c->workingCopy().rowCount(), 3);
        // Copying while editing does nothing.
        QVERIFY(!c->runCommand(QStringLiteral("BCopia")).done);
        save(*c);
        QCOMPARE(stored(), 2);
        // The copy's rows are stored under the new date and internal number 2.
        QCOMPARE(storedRows(*m_demo.base, proforma().rowsTable, iso(3, 10), 2).size(), 3);

        // Deleted: the lock first, then the question; the search runs again.
        QVERIFY(show(*c, QStringLiteral("P1")));
        // A second user on another workstation puts P1 in edit and so holds its lock.
        auto mario = otherWorkstation(*m_demo.folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
        auto theirs = make(mario.get());
        QVERIFY(show(*theirs, QStringLiteral("P1")));
        QVERIFY(theirs->runCommand(QStringLiteral("BModifica")).done);
        m_dialogs->clear();
        // While P1 is locked, the delete stops before asking its question and nothing is removed.
        c->runCommand(QStringLiteral("BElimina"));
        QVERIFY(!m_dialogs->texts().contains(QStringLiteral("Si Desidera Eliminare il Documento ?")));
        QCOMPARE(stored(), 2);
        // Cancelling on the other workstation frees the lock.
        theirs->runCommand(QStringLiteral("BAnnulla"));
        m_dialogs->clear();
        // Answering No keeps both documents; only the question was shown.
        m_dialogs->answer(ui::Button::No);
        c->runCommand(QStringLiteral("BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(stored(), 2);
        // Answering Yes removes P1's header and its rows (internal number 1).
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(stored(), 1);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATPRORig WHERE NumInt = 1")), 0);
        // After the delete the search runs again, lists only the copy, and no edit lock is left.
        QCOMPARE(c->view().page(), 0);
        QCOMPARE(c->searchList().result().rowCount(), 1);
        QCOMPARE(editLocks(*m_demo.base), 0);
    }

    // The editing count rises once on every way into edit or new and falls
    // once on every way out; a way that does not leave keeps it.
    void editingCountOverEveryWayInAndOut_data()
    {
        // For each way in, the way out gives the expected count: 0 when editing has ended, 1 when
        // the form is still editing.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("after");
        for (const char *in : {"new", "copy", "modify"}) {
            QTest::addRow("%s, save", in) << in << "save" << 0;
            QTest::addRow("%s, cancel", in) << in << "cancel" << 0;
            QTest::addRow("%s, failed check", in) << in << "failed check" << 1;
            QTest::addRow("%s, close Yes", in) << in << "close yes" << 0;
            QTest::addRow("%s, close No", in) << in << "close no" << 1;
            QTest::addRow("%s, then another way in refused", in) << in << "again" << 1;
        }
        // These ways in never reach editing, so the count is checked right after the command and
        // no way out is tried.
        QTest::newRow("copy answered No") << "copy no" << "" << 0;
        QTest::newRow("modify refused by a lock") << "modify locked" << "" << 0;
    }

    void editingCountOverEveryWayInAndOut()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(int, after);
        // Each case starts from P1 stored and shown in browse.
        auto c = storedProforma();
        // Declared outside the branch so that the other workstation and its lock live until the
        // end of the case.
        std::unique_ptr<base::BaseClass> mario;
        std::unique_ptr<DocumentController> theirs;
        if (in == QLatin1String("new")) {
            QVERIFY(c->runCommand(QStringLiteral("BNuovo")).done);
            c->model().setText(QStringLiteral("TNumReg"), QStringLiteral("P2"));
            c->model().setText(QStringLiteral("tCodCli"), QStringLiteral("C001"));
            enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("1"), QString(),
                     QStringLiteral("Riga"));
        } else if (in.startsWith(QLatin1String("copy"))) {
            // "copy" answers Yes to the copy question and "copy no" answers No.
            m_dialogs->answer(in == QLatin1String("copy") ? ui::Button::Yes : ui::Button::No);
            c->runCommand(QStringLiteral("BCopia"));
        } else if (in == QLatin1String("modify locked")) {
            mario = otherWorkstation(*m_demo.folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
            theirs = make(mario.get());
            QVERIFY(show(*theirs, QStringLiteral("P1")));
            QVERIFY(theirs->runCommand(QStringLiteral("BModifica")).done);
            // The command is refused because of the other user's lock, and the state stays browse.
            c->runCommand(QStringLiteral("BModifica"));
            QCOMPARE(c->state(), DocumentController::Browse);
        } else {
            QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        }
        if (out.isEmpty()) {
            QCOMPARE(m_demo.base->editingFormsCount(), after);
            return;
        }
        // Every way in that reaches editing counts exactly once.
        QCOMPARE(m_demo.base->editingFormsCount(), 1);

        if (out == QLatin1String("save")) {
            save(*c);
        } else if (out == QLatin1String("cancel")) {
            QVERIFY(c->runCommand(QStringLiteral("BAnnulla")).done);
        } else if (out == QLatin1String("failed check")) {
            // Emptying the number makes the save fail, so the form stays in editing.
            c->model().setText(QStringLiteral("TNumReg"), QString());
            QVERIFY(!c->runCommand(QStringLiteral("BSalva")).done);
        } else if (out == QLatin1String("close yes") || out == QLatin1String("close no")) {
            const bool yes = out == QLatin1String("close yes");
            m_dialogs->answer(yes ? ui::Button::Yes : ui::Button::No);
            // requestClose returns the answer given. Its question differs for an edited document
            // and for a new or copied one.
            QCOMPARE(c->requestClose(), yes);
            QCOMPARE(m_dialogs->last().text,
                     in == QLatin1String("modify")
                         ? QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?")
                         : QStringLiteral("E' Stato Inserito un Nuovo Documento\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        } else if (out == QLatin1String("again")) {
            // A second way in is refused while editing, so the count is not raised again.
            QVERIFY(!c->runCommand(QStringLiteral("BNuovo")).done);
            QVERIFY(!c->runCommand(QStringLiteral("BModifica")).done);
            QVERIFY(!c->runCommand(QStringLiteral("BCopia")).done);
        }
        QCOMPARE(m_demo.base->editingFormsCount(), after);
        // An edit lock is held only when an edit of the stored P1 is still open.
        QCOMPARE(editLocks(*m_demo.base), after == 1 && in == QLatin1String("modify") ? 1 : 0);
        c.reset(); // a closed window gives back what it still holds
        // Destroying the controller gives back both the count and any lock, whatever state it was
        // in.
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
    }

    // The print amounts: the euro amount times the factor, rounded to the
    // decimals, as plain text; the unit price in euro as stored.
    void printAmounts_data()
    {
        // amount is the euro value. scaled is the expected amountText at factor and decimals, and
        // stored is the expected text of the amount as stored.
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("scaled");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trailing zero dropped") << QVariant(12.50) << 1.0 << 2 << "12,5" << "12,5";
        QTest::newRow("whole number") << QVariant(3.0) << 1.0 << 2 << "3" << "3";
        QTest::newRow("unit price with four decimals") << QVariant(0.1234) << 1.0 << 2 << "0,12" << "0,1234";
        QTest::newRow("no thousands separator") << QVariant(1234.5) << 1.0 << 2 << "1234,5" << "1234,5";
        // 12,5 × 1936,27 = 24203,375, which rounds to 24203 at 0 decimals.
        QTest::newRow("lire") << QVariant(12.50) << 1936.27 << 0 << "24203" << "12,5";
        // 0,1234 × 1936,27 = 238,94, which rounds to 239.
        QTest::newRow("lire of a unit price") << QVariant(0.1234) << 1936.27 << 0 << "239" << "0,1234";
        // -0,005 rounds away from zero to -0,01, not to -0,00.
        QTest::newRow("half away from zero") << QVariant(-0.005) << 1.0 << 2 << "-0,01" << "-0,005";
        // An empty value prints as "0" in both forms.
        QTest::newRow("empty amount") << QVariant() << 1936.27 << 0 << "0" << "0";
    }

    void printAmounts()
    {
        QFETCH(QVariant, amount);
        QFETCH(double, factor);
        QFETCH(int, decimals);
        QFETCH(QString, scaled);
        QFETCH(QString, stored);
        // The currency's name plays no part in the amounts checked here.
        const PrintCurrency currency{QStringLiteral("X"), factor, decimals};
        QCOMPARE(currency.amountText(amount), scaled);
        QCOMPARE(PrintValues::stored(amount), stored);
    }

    // The print in euro and in lire: the PROFORMA variables, the unit price
    // with its decimals in euro, no due dates.
    void printVariables()
    {
        auto c = storedProforma();
        // Changes row 3's unit price directly in the archive, and the show below loads it again,
        // so the print reads a price with four decimals.
        Sql::exec(m_demo.base->database(), QStringLiteral("UPDATE data.FATPRORig SET PUnitEuro = 0.1234 WHERE Riga = 3"));
        QVERIFY(show(*c, QStringLiteral("P1")));
        m_watch.recorder.clear();
        // Chooses the euro currency, answers Yes to the preview question and accepts the print
        // options.
        choosePrintCurrency(0);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_dialogs->texts().first(), QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?"));
        // The full order of report operations for one previewed print, from clearing the variables
        // to deleting the preview.
        QCOMPARE(m_watch.operations(), (QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog",
                                                   "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}));
        const auto variable = [this](const char *name) { return m_watch.recorder.lastValue(QString::fromLatin1(name)); };
        // 4 x 18,5 + 10 x 2,4 + 12,5 = 110,5 taxable; 16,28 + 5,28 + 1,25 VAT.
        QCOMPARE(variable("PROFORMA.Testata.Valuta"), QStringLiteral("EURO"));
        QCOMPARE(variable("PROFORMA.Testata.Imponibile"), QStringLiteral("110,5"));
        // 16,28 + 5,28 + 1,25 = 22,81, and 110,5 + 22,81 = 133,31.
        QCOMPARE(variable("PROFORMA.Testata.Imposta"), QStringLiteral("22,81"));
        QCOMPARE(variable("PROFORMA.Testata.Totale"), QStringLiteral("133,31"));
        QCOMPARE(m_watch.values(QStringLiteral("PROFORMA.Dettaglio.Prezzo Unitario"), true).last(),
                 QStringLiteral("0,1234"));
        QCOMPARE(m_watch.values(QStringLiteral("PROFORMA.Dettaglio.Codice Riga"), true),
                 QStringList({"MAGT2P16", "MAGT2P16", "SCA100", ""}));
        QCOMPARE(variable("RIEP_IVA.Codice_IVA_1"), QStringLiteral("10"));
        // The second VAT group is 74 + 24 = 98 at 22%, printed with two fixed decimals, unlike the
        // other amounts.
        QCOMPARE(variable("RIEP_IVA.Impon_2"), QStringLiteral("98,00"));
        QCOMPARE(variable("Agenti.Denominazione"), QStringLiteral("Rossi Giovanni"));
        QCOMPARE(variable("Anagrafica.Codice"), QStringLiteral("C001"));
        // A pro-forma prints no due dates, so their variable is never defined.
        QVERIFY(!m_watch.defined(QStringLiteral("Scadenze.Rate")));
        // After printing, the working copy's current row is back on the first row.
        QCOMPARE(c->workingCopy().currentRow(), 0);

        m_watch.recorder.clear();
        choosePrintCurrency(1);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(variable("PROFORMA.Testata.Valuta"), QStringLiteral("LIT"));
        // The stored total converted, 133,31 x 1936,27 (the converted
        // summary's groups added up made 258123).
        QCOMPARE(variable("PROFORMA.Testata.Totale"), QStringLiteral("258124"));
        // The unit price of 0,1234 converted to lire prints as 239, as in the printAmounts case.
        QCOMPARE(m_watch.values(QStringLiteral("PROFORMA.Dettaglio.Prezzo Unitario"), true).last(), QStringLiteral("239"));
    }

    // The print menu's ways out, each ending the job it started.
    void printWaysOut_data()
    {
        // Cases for every way out of the print menu. The operation list is the exact sequence
        // recorded, and an empty list means the engine was never touched.
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("currency"); // -1 cancels, -2 not asked
        QTest::addColumn<QString>("project"); // "" cancels, "-" not asked
        QTest::addColumn<QList<bool>>("prints");
        QTest::addColumn<int>("abortAtLine");
        QTest::addColumn<QStringList>("operations");
        const QStringList clear{"clearVariables", "clearFields"};
        QTest::newRow("currency cancelled") << "BStampa" << -1 << "-" << QList<bool>{} << -1 << QStringList();
        QTest::newRow("project choice cancelled")
            << "BAnteprima" << 0 << "" << QList<bool>{} << -1 << clear + QStringList{"selectProject=-99"};
        // Declining the printer options still ends the job that was started.
        QTest::newRow("printer options cancelled") << "BStampa" << 0 << "-" << QList<bool>{false} << -1
                                                   << clear + QStringList{"startJob", "printOptionsDialog=-99", "endJob"};
        // With abortAtLine 1, the progress box stops the table lines and the job is ended.
        QTest::newRow("stopped in the progress box")
            << "BAnteprima" << 1 << "FatPro.lst" << QList<bool>{true} << 1
            << clear + QStringList{"selectProject",      "startJob",           "printOptionsDialog", "printPage",
                                   "printTableLine=-99", "printTableLine=-99", "finishTable=-99",    "endJob"};
        // The designer item asks for no currency; cancelling its project choice stops before the
        // designer opens.
        QTest::newRow("designer, choice cancelled")
            << "BModifica" << -2 << "" << QList<bool>{} << -1 << clear + QStringList{"selectProject=-99"};
        QTest::newRow("designer") << "BModifica" << -2 << "FatPro.lst" << QList<bool>{} << -1
                                  << clear + QStringList{"selectProject", "openDesigner"};
    }

    void printWaysOut()
    {
        QFETCH(QString, item);
        QFETCH(int, currency);
        QFETCH(QString, project);
        QFETCH(QList<bool>, prints);
        QFETCH(int, abortAtLine);
        QFETCH(QStringList, operations);
        auto c = storedProforma();
        // Moves to row 2 so the test can see that every way out returns to row 0.
        c->workingCopy().setCurrentRow(2);
        m_watch.ui->abortAtLine = abortAtLine;
        m_dialogs->answer(ui::Button::Yes);
        // A file answer is queued only when the case expects the project choice to be asked; an
        // empty path cancels that choice.
        if (project != QLatin1String("-"))
            m_dialogs->answerFile(project.isEmpty() ? QString() : m_demo.folder->path(QStringLiteral("report/") + project));
        // Queues one answer for each printer options dialog the case expects.
        for (bool accepted : prints)
            m_dialogs->answerPrint(accepted);
        // -1 queues a cancelled currency choice; -2 queues none, since that item does not ask.
        if (currency >= -1)
            choosePrintCurrency(currency);
        c->printMenu(menuEntry(proforma(), item));
        QCOMPARE(m_watch.operations(), operations);
        // No preview is left open after any way out.
        QCOMPARE(m_watch.ui->previews.size(), 0);
        QCOMPARE(m_watch.ui->designers.size(), operations.contains(QStringLiteral("openDesigner")) ? 1 : 0);
        QCOMPARE(c->workingCopy().currentRow(), 0);
        // Only the item's own confirmation text was shown, with no error boxes.
        QCOMPARE(m_dialogs->texts(), QStringList({menuEntry(proforma(), item).confirmation}));
        // The layout chooser opens on the kind's own project.
        if (project != QLatin1String("-"))
            QCOMPARE(QFileInfo(m_dialogs->fileRequests().last().folder).fileName(), QStringLiteral("FatPro.lst"));
        if (item == QLatin1String("BStampa"))
            QCOMPARE(m_dialogs->texts().first(), QStringLiteral("Sicuro di voler stampare il Fattura ?"));
    }

    // In lire the printed VAT summary adds up to the printed totals to the lira.
    void lirePrintAgreesWithItsSummary()
    {
        // Prints P1 in lire to a PDF with the kind's first report project.
        auto c = storedProforma();
        c->behaviour().print().setReportProject(proforma().reportProjects.value(0));
        choosePrintCurrency(1);
        m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("FatPro-lire.pdf")));
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        QVERIFY(!m_watch.recorder.pages.isEmpty());
        // An empty result means the printed VAT summary and the printed total match.
        QCOMPARE(summaryDisagreement(m_watch.recorder.pages.last(), QStringLiteral("TOTALE PRO FORMA LIT")), QString());
    }

    void demoProformaAsPdf()
    {
        // Removes any earlier file so that the page count refers to this run's output.
        const QString path = QDir(outputFolder()).filePath(QStringLiteral("FatPro-demo.pdf"));
        QFile::remove(path);
        auto c = storedProforma();
        c->behaviour().print().setReportProject(proforma().reportProjects.value(0));
        choosePrintCurrency(0);
        m_dialogs->answerFile(path);
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        // No message box may appear during the print; the shown texts become the failure message.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QVERIFY(pdfPageCount(path) >= 1);
        QString printed;
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += page.plainText();
        // Checks the printed text for the title, the company, the agent, an item description, the
        // total and the footer note.
        for (const char *text : {"FATTURA PRO FORMA", "Elettroimpianti Brambilla S.n.c.", "Rossi Giovanni",
                                 "Interruttore magnetotermico 2P 16A 4,5kA", "TOTALE PRO FORMA", "133,31",
                                 "Documento privo di valore fiscale"})
            QVERIFY2(printed.contains(QString::fromUtf8(text)), text);
        // Like the print variables, the printed text has no due-dates section.
        QVERIFY(!printed.contains(QStringLiteral("Scadenze")));
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }
};

// Creates the application and runs every test slot of TestProforma.
QTEST_MAIN(TestProforma)
#include "tst_proforma.moc"
