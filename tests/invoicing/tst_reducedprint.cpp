// Printing of the credit note, debit note and purchase invoice: the header,
// row and VAT-summary variables in euro and in lire for a document of three
// VAT rates, the print menu with each of its ways out, the layout designer,
// empty amounts, and a demo document of each kind written as a PDF file into
// the tests' output folder (NotaCr-demo.pdf, NotaDe-demo.pdf, FatAcq-demo.pdf)
// for a person to look at.
#include "DocumentEditor.h"
#include "KindBehaviour.h"
#include "ModalDriver.h"
#include "ReducedFixture.h"
#include "ReportEngine.h"
#include "ReportSink.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"
#include "WindowChecks.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

namespace {

QString partyOf(const DocumentKind &kind)
{
    // The credit note (FATNC) is made out to customer C001; the debit note and the purchase
    // invoice both go to supplier F001, and the tests read the counterparty back through this same
    // choice.
    return kind == DocumentKinds::of("FATNC") ? QStringLiteral("C001") : QStringLiteral("F001");
}

} // namespace

// Each test slot gets a fresh demo workstation from init() and gives it back in cleanup(), so no
// stored document, dialog answer or recorded engine call carries over from one slot to the next.
class TestReducedPrint : public QObject
{
    Q_OBJECT

private:
    // The demo base, its folder and its dialogs; start() hands back the scripted dialogs that
    // m_dialogs then points to until cleanup().
    DemoWorkstation m_demo;
    // Set only by init(); it is null before the first slot, so it must not be touched from a _data
    // function.
    ScriptedDialogs *m_dialogs = nullptr;
    // Records the report engine's calls, variables, pages and previews; tests compare its
    // operations() list in order, so it must be empty when the print under test begins.
    ReportWatch m_watch;

    // A stored document of the kind with rows at 22%, 10% and 4% and a row
    // without a VAT code, shown in browse.
    std::unique_ptr<DocumentController> threeRates(const DocumentKind &kind)
    {
        // Rows at 2 × 1234,5 = 2469, 1 × 100 = 100 and 3 × 1,2345 = 3,7035, plus 50 without a
        // code: the taxable total 2622,70 that the print tests expect.
        auto c = makeController(m_demo.base.get(), kind);
        newDocument(*c, QStringLiteral("R1"), partyOf(kind));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("2"), QStringLiteral("1234,5"), QStringLiteral("22"),
                 QStringLiteral("Quadri di distribuzione"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("10"),
                 QStringLiteral("Lavori di ristrutturazione"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("3"), QStringLiteral("1,2345"), QStringLiteral("4"),
                 QStringLiteral("Pubblicazioni tecniche"));
        // An empty VAT code: this row counts in the taxable total but in no group of the VAT
        // summary.
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral(""),
                 QStringLiteral("Rimborso spese"));
        save(*c);
        // Without the document in browse, the print menu does nothing (see
        // menuDoesNothingWithoutAStoredDocument), so every later check would fail for another
        // reason.
        if (!show(*c, QStringLiteral("R1")))
            qWarning("document R1 not found");
        // Saving and showing raise boxes and engine calls of their own; clearing both means the
        // tests see only what the print run produces.
        m_dialogs->clear();
        m_watch.recorder.clear();
        return c;
    }

    // Report projects live under the demo folder's report/ subfolder; menu tests answer the file
    // dialog with these paths.
    QString reportFile(const QString &name) const { return m_demo.folder->path(QStringLiteral("report/") + name); }

private Q_SLOTS:
    // The demo is started before the watch so the watch records only the engine calls of the test;
    // cleanup stops them in the reverse order.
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

    // Six rows: each of the three kinds printed once in euro (currency 0) and once in lire
    // (currency 1).
    void variablesInThePrintCurrency_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("currency");
        QTest::addColumn<QStringList>("header");     // Valuta, Imponibile, Imposta, Totale
        QTest::addColumn<QStringList>("unitPrices"); // the first declaration, then the row of 1,2345 in the loop
        QTest::addColumn<QStringList>("summary");    // three slots: code, taxable, VAT

        // Taxable 2469 + 100 + 3,70 + 50 = 2622,7; VAT 2469 × 22% = 543,18, 100 × 10% = 10,00,
        // 3,7035 × 4% = 0,148 rounded to 0,15, together 553,33; total 2622,7 + 553,33 = 3176,03.
        const QStringList euroHeader{"EURO", "2622,7", "553,33", "3176,03"};
        // The summary's amounts with the currency's decimals and digit grouping, by code.
        const QStringList euroSummary{"10", "100,00", "10,00", "22", "2.469,00", "543,18", "4", "3,70", "0,15"};
        // In lire the totals are the euro ones converted; each group is its
        // line of the euro page converted (3,70 and 0,15 at 4%: 7164 and
        // 290, not the 287 of the rows' 0,148); the largest, 22%, takes the
        // lira by which the taxables and the row without a code (50 euro,
        // 96814 lire) are over the total: 5078255 - 193627 - 7164 - 96814.
        // The VAT lines, 19363 + 1051743 + 290, make the total as they are.
        const QStringList lireHeader{"LIT", "5078255", "1071396", "6149652"};
        // The codes come in the order of their text, so "10" comes before "22" and "22" before
        // "4".
        const QStringList lireSummary{"10", "193.627", "19.363", "22", "4.780.650", "1.051.743", "4", "7.164", "290"};
        // The data tag uses each kind's stem, and the kind itself travels as its index because the
        // column holds an int.
        for (const int kind : {DocumentKinds::indexOf("FATNC"), DocumentKinds::indexOf("FATND"), DocumentKinds::indexOf("FATAC")}) {
            const QString stem = KindProfile::of(DocumentKinds::at(kind)).stem;
            QTest::addRow("%s EURO", qPrintable(stem))
                << int(kind) << 0 << euroHeader << QStringList{"2469", "1,2345"} << euroSummary;
            // The row's own lire taxable is 4780651, its euro 2469 converted by itself, while the
            // summary's 22% group is 4780650, which it gets as what is left over; 2390 is the
            // converted 1,2345.
            QTest::addRow("%s LIT", qPrintable(stem))
                << int(kind) << 1 << lireHeader << QStringList{"4780651", "2390"} << lireSummary;
        }
    }

    void variablesInThePrintCurrency()
    {
        QFETCH(int, kind);
        QFETCH(int, currency);
        QFETCH(QStringList, header);
        QFETCH(QStringList, unitPrices);
        QFETCH(QStringList, summary);
        auto c = threeRates(DocumentKinds::at(kind));
        const KindProfile &profile = c->profile();
        // The header and row variables carry the kind's report prefix, for example FATTURE_NC. for
        // the credit note, while the RIEP_IVA summary variables are the same for every kind.
        const QString prefix = profile.reportPrefix + QLatin1Char('.');

        // The toolbar's button: a preview without the project choice.
        choosePrintCurrency(currency);
        // The answers are queued before the command runs: Yes for the confirmation box, then true
        // for the print options dialog.
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_dialogs->texts(), QStringList({"Sicuro di voler visualizzare l'anteprima della Stampa?"}));
        // Without a project choice, the run goes straight from clearing to the job, prints one
        // page, shows the preview and deletes it.
        QCOMPARE(m_watch.operations(), (QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog",
                                            "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}));
        QCOMPARE(m_watch.ui->previews.size(), 1);

        // lastValue gives the value a variable was last set to, so the checks see the final
        // declaration and not an earlier one.
        const auto variable = [this](const QString &name) { return m_watch.recorder.lastValue(name); };
        QCOMPARE((QStringList{variable(prefix + "Testata.Valuta"), variable(prefix + "Testata.Imponibile"),
                              variable(prefix + "Testata.Imposta"), variable(prefix + "Testata.Totale")}),
                 header);
        // The first declaration is of the current row (the first), scaled;
        // in the loop the unit price goes with all its decimals in euro.
        const QStringList prices = m_watch.values(prefix + "Dettaglio.Prezzo Unitario", true);
        // One declaration before the loop, taken from the current row, and then one for each of
        // the four rows.
        QCOMPARE(prices.size(), 1 + 4);
        // The current row is the first one, so its taxable is 2 × 1234,5, written 2469 in euro and
        // 4780651 in lire.
        QCOMPARE(m_watch.values(prefix + "Dettaglio.Imponibile", true).first(), unitPrices.at(0));
        // Index 0 is the declaration before the loop, so index 3 is the third row in the loop, the
        // one at 1,2345.
        QCOMPARE(prices.at(3), unitPrices.at(1));
        // The slots are collected as code, taxable and VAT for each of the first three, so they
        // line up with the summary column of the data table.
        QStringList slots;
        for (int k = 1; k <= 3; ++k) {
            slots << variable(QStringLiteral("RIEP_IVA.Codice_IVA_%1").arg(k))
                  << variable(QStringLiteral("RIEP_IVA.Impon_%1").arg(k))
                  << variable(QStringLiteral("RIEP_IVA.Impos_%1").arg(k));
        }
        QCOMPARE(slots, summary);
        // The third slot, code 4, also carries the description of its VAT code.
        QCOMPARE(variable("RIEP_IVA.Desc_IVA_3"), QStringLiteral("Aliquota Minima 4%"));
        // Ten slots, the row without a VAT code in none; no expenses.
        for (int k = 4; k <= 10; ++k)
            QCOMPARE(variable(QStringLiteral("RIEP_IVA.Codice_IVA_%1").arg(k)), QString());
        // Slots 1 to 10 are declared even when only three are filled, and an eleventh is not,
        // because three rates need no more than the ten.
        QVERIFY(m_watch.defined(QStringLiteral("RIEP_IVA.Impon_10")));
        QVERIFY(!m_watch.defined(QStringLiteral("RIEP_IVA.Impon_11")));
        // The document has no expenses, so no SPESE variable is declared.
        QVERIFY(!m_watch.defined(QStringLiteral("SPESE.1.DS")));

        // The header joined with its tables, the counterparty and due dates.
        QCOMPARE(variable(profile.headerTable + QStringLiteral(".Numero")), QStringLiteral("R1"));
        QCOMPARE(variable("CausaliDoc.Desc"), QStringLiteral("Vendita"));
        QCOMPARE(variable("Anagrafica.Codice"), partyOf(DocumentKinds::at(kind)));
        QCOMPARE(variable("Scadenze.Rate"), QStringLiteral("1"));
        QCOMPARE(variable("Azienda.Denominazione"), QStringLiteral("Ferramenta Elettrica Brianza S.r.l."));
        // Only the credit note carries an agent; the other two kinds declare the supplier and
        // leave the agent undeclared.
        if (DocumentKinds::at(kind) == DocumentKinds::of("FATNC")) {
            QCOMPARE(variable("Agenti.Denominazione"), QStringLiteral("Rossi Giovanni"));
        } else {
            QCOMPARE(variable("Fornitori.Denominazione"), QStringLiteral("Distribuzione Materiale Elettrico Nord S.p.A."));
            QVERIFY(!m_watch.defined(QStringLiteral("Agenti.Denominazione")));
        }
        // Row fields follow the same pattern as the unit price: one declaration and then the four
        // rows.
        QCOMPARE(m_watch.values(profile.rowsTable + QStringLiteral(".Descrizione"), true).size(), 1 + 4);

        // The page shows the summary and the total with the currency's decimals.
        const QString last = m_watch.ui->previews.first().pages.last().plainText();
        // The page shows the total grouped, 3.176,03 in euro, unlike the plain 3176,03 given to
        // the Testata.Totale variable.
        const QString total = currency == 0 ? QStringLiteral("3.176,03") : QStringLiteral("6.149.652");
        QVERIFY2(last.contains(total), qPrintable(last));
        QVERIFY2(last.contains(currency == 0 ? QStringLiteral("2.469,00") : QStringLiteral("4.780.650")), qPrintable(last));
        // Printing leaves the rows on the first row.
        QCOMPARE(c->workingCopy().currentRow(), 0);
    }

    // The print menu: its questions, and each way out of the run ends it
    // quietly; every way out leaves the rows on the first row.
    void menuAndItsWaysOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("confirm");
        // currency -1 queues a cancelled currency choice; -2 queues none, for paths that must not
        // ask for one.
        QTest::addColumn<int>("currency");      // -1 cancels, -2 not asked
        QTest::addColumn<QString>("project");   // the project chosen, "" cancels, "-" not asked
        QTest::addColumn<QList<bool>>("prints"); // the print options' answers
        QTest::addColumn<int>("abortAtLine");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("previews");
        QTest::addColumn<int>("designers");
        QTest::addColumn<bool>("toFirstRow");

        const QStringList clear{"clearVariables", "clearFields"};
        const QString preview = QStringLiteral("Sicuro di voler visualizzare l'anteprima della Stampa?");
        const QString design = QStringLiteral("Sicuro di voler modificare la Stampa?");
        const int nc = DocumentKinds::indexOf("FATNC"), nd = DocumentKinds::indexOf("FATND"), ac = DocumentKinds::indexOf("FATAC");
        // With No the run stops at the confirmation, so nothing reaches the engine and the row set
        // to 2 by the test stays where it is.
        QTest::newRow("No leaves the rows where they are")
            << nc << "BStampa" << false << -2 << "-" << QList<bool>{} << -1
            << "Sicuro di voler stampare la Nota Credito ?" << QStringList() << 0 << 0 << false;
        // Cancelling the currency stops the run before the clearing calls, but the rows still go
        // back to the first.
        QTest::newRow("currency cancelled: no engine call")
            << nd << "BAnteprima" << true << -1 << "-" << QList<bool>{} << -1 << preview << QStringList() << 0 << 0 << true;
        // The project is asked for after clearing; cancelling it ends the run before startJob.
        QTest::newRow("project choice cancelled: no job")
            << ac << "BAnteprima" << true << 0 << "" << QList<bool>{} << -1 << preview
            << clear + QStringList{"selectProject=-99"} << 0 << 0 << true;
        // Once the job has started, a rejected print options dialog still leads to endJob.
        QTest::newRow("print options cancelled: the job ends")
            << nd << "BStampa" << true << 0 << "-" << QList<bool>{false} << -1 << "Sicuro di voler stampare il Fattura ?"
            << clear + QStringList{"startJob", "printOptionsDialog=-99", "endJob"} << 0 << 0 << true;
        // abortAtLine 2 lets two table lines through; everything after them is recorded as ended,
        // endJob still runs, and no preview is shown.
        QTest::newRow("aborted in the progress box: no preview")
            << ac << "BAnteprima" << true << 1 << "FatAcq.lst" << QList<bool>{true} << 2 << preview
            << clear + QStringList{"selectProject", "startJob", "printOptionsDialog", "printPage", "printTableLine=-99",
                                   "printTableLine=-99", "finishTable=-99", "endJob"}
            << 0 << 0 << true;
        // The project chosen can belong to another kind: the credit note previews with the debit
        // note's NotaDe.lst.
        QTest::newRow("preview of another project")
            << nc << "BAnteprima" << true << 0 << "NotaDe.lst" << QList<bool>{true} << -1 << preview
            << clear + QStringList{"selectProject", "startJob",    "printOptionsDialog", "printPage", "finishTable",
                                   "endJob",        "showPreview", "deletePreview"}
            << 1 << 0 << true;
        // The designer is never asked for a currency, hence -2 in both designer rows.
        QTest::newRow("designer, project choice cancelled")
            << nc << "BModifica" << true << -2 << "" << QList<bool>{} << -1 << design
            << clear + QStringList{"selectProject=-99"} << 0 << 0 << true;
        // After the project choice the designer opens on that file; no job is started.
        QTest::newRow("designer") << nd << "BModifica" << true << -2 << "NotaDe.lst" << QList<bool>{} << -1 << design
                                  << clear + QStringList{"selectProject", "openDesigner"} << 0 << 1 << true;
    }

    void menuAndItsWaysOut()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(bool, confirm);
        QFETCH(int, currency);
        QFETCH(QString, project);
        QFETCH(QList<bool>, prints);
        QFETCH(int, abortAtLine);
        QFETCH(QString, question);
        QFETCH(QStringList, operations);
        QFETCH(int, previews);
        QFETCH(int, designers);
        QFETCH(bool, toFirstRow);

        auto c = threeRates(DocumentKinds::at(kind));
        // Starting on the third row makes any move back to the first row visible.
        c->workingCopy().setCurrentRow(2);
        m_watch.ui->abortAtLine = abortAtLine;
        m_dialogs->answer(confirm ? ui::Button::Yes : ui::Button::No);
        // "-" queues no file answer at all, so a run that asks anyway would not get this test's
        // file.
        if (project != QLatin1String("-"))
            m_dialogs->answerFile(project.isEmpty() ? QString() : reportFile(project));
        for (bool accepted : prints)
            m_dialogs->answerPrint(accepted);
        // Both -1 (queued as a cancel) and real currencies are queued here; only -2 queues
        // nothing.
        if (currency >= -1)
            choosePrintCurrency(currency);
        c->printMenu(menuEntry(c->profile(), item));

        QCOMPARE(m_watch.operations(), operations);
        QCOMPARE(m_watch.ui->previews.size(), previews);
        QCOMPARE(m_watch.ui->designers.size(), designers);
        if (designers > 0) {
            // The designer gets the full path of the project that was chosen, so comparing the end
            // of the path is enough.
            QVERIFY(m_watch.ui->designers.first().path.endsWith(QLatin1Char('/') + project));
            QCOMPARE(m_watch.ui->designers.first().title, QStringLiteral("Modifica Stampa"));
        }
        QCOMPARE(c->workingCopy().currentRow(), toFirstRow ? 0 : 2);
        // Exactly one box, the confirmation; a cancelled step that raised a box of its own would
        // fail here.
        QCOMPARE(m_dialogs->boxes().size(), 1);
        const auto &box = m_dialogs->boxes().first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("Ambrivo V"));
        QCOMPARE(box.defaultButton, ui::Button::Yes);
    }

    // Nothing while a document is edited, nor without a document.
    void menuDoesNothingWithoutAStoredDocument()
    {
        auto c = threeRates(DocumentKinds::of("FATAC"));
        // BModifica puts the document into editing; while it is being edited the print menu must
        // raise no box and make no engine call.
        QVERIFY(c->runCommand(QStringLiteral("BModifica")).done);
        c->printMenu(menuEntry(c->profile(), QStringLiteral("BAnteprima")));
        // After BAnnulla the print menu is tried once more, and it must still do nothing.
        QVERIFY(c->runCommand(QStringLiteral("BAnnulla")).done);
        c->printMenu(menuEntry(c->profile(), QStringLiteral("BStampa")));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(m_watch.recorder.operations.isEmpty());
    }

    // The designer shows the stored euro amounts, and leaves euro as the
    // print currency.
    void designerGetsTheStoredEuroValues()
    {
        auto c = threeRates(DocumentKinds::of("FATND"));
        // The third row, with the unit price 1,2345, becomes current, so the row fields handed to
        // the designer come from it.
        c->workingCopy().setCurrentRow(2);
        // Lookup 1 is set to LIT before the designer opens; the check at the end shows that it is
        // EURO again afterwards.
        m_demo.base->setLookupResult(1, QStringLiteral("LIT"));
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerFile(reportFile(QStringLiteral("NotaDe.lst")));
        c->printMenu(menuEntry(c->profile(), QStringLiteral("BModifica")));
        QCOMPARE(m_watch.ui->designers.size(), 1);
        const report::DesignerRequest &request = m_watch.ui->designers.first();
        const auto given = [](const report::Definitions &definitions, const QString &name) {
            const QString *value = definitions.find(name);
            return value ? *value : QStringLiteral("<none>");
        };
        QCOMPARE(given(request.variables, QStringLiteral("FATTURE_ND.Testata.Valuta")), QStringLiteral("EURO"));
        QCOMPARE(given(request.variables, QStringLiteral("FATTURE_ND.Testata.Totale")), QStringLiteral("3176,03"));
        QCOMPARE(given(request.fields, QStringLiteral("FATTURE_ND.Dettaglio.Prezzo Unitario")), QStringLiteral("1,2345"));
        // The row's VAT keeps three decimals: 3,7035 × 4% = 0,14814, given as 0,148 and not
        // rounded to the summary's 0,15.
        QCOMPARE(given(request.fields, QStringLiteral("FATTURE_ND.Dettaglio.Imposta")), QStringLiteral("0,148"));
        QCOMPARE(given(request.variables, QStringLiteral("RIEP_IVA.Impon_2")), QStringLiteral("2.469,00"));
        QCOMPARE(m_demo.base->lookupResult(1), QStringLiteral("EURO"));
        QCOMPARE(m_demo.base->lookupResult(2), QStringLiteral("1;2"));
    }

    // A document whose amounts were left empty (as a composed credit note
    // may be) prints 0 for them; one without rows prints its header and totals.
    void emptyAmountsPrintAsZero()
    {
        auto c = threeRates(DocumentKinds::of("FATNC"));
        // Clears the header's euro totals in the database, behind the controller's back, so the
        // document has to be shown again to read them.
        Sql::exec(m_demo.base->database(), QStringLiteral("UPDATE data.FATNCTes SET ImponFATNClEURO = NULL, "
                                                          "ImpostaFATNClEURO = NULL, TotFATNClEURO = NULL"));
        // Only row 1 loses its amounts: the 2 × 1234,5 row, the only one at 22%.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.FATNCRig SET ValoreEuro = NULL, ImpostaEuro = NULL, TotRigaEuro = NULL, "
                                 "PUnitEuro = NULL WHERE Riga = 1"));
        QVERIFY(show(*c, QStringLiteral("R1")));
        m_watch.recorder.clear();
        choosePrintCurrency(1);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("FATTURE_NC.Testata.Totale")), QStringLiteral("0"));
        // Index 1 is the first row in the loop, row 1, whose NULL amounts print as 0.
        QCOMPARE(m_watch.values(QStringLiteral("FATTURE_NC.Dettaglio.Imponibile"), true).at(1), QStringLiteral("0"));
        QCOMPARE(m_watch.values(QStringLiteral("FATTURE_NC.Dettaglio.Prezzo Unitario"), true).at(1), QStringLiteral("0"));
        // The group of 22% has no amount left: its code stays, its sums are empty.
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("RIEP_IVA.Codice_IVA_2")), QStringLiteral("22"));
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("RIEP_IVA.Impon_2")), QString());

        // Without rows the header and totals are still printed: the run goes from the job straight
        // to finishTable, with no table line.
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.FATNCRig"));
        QVERIFY(show(*c, QStringLiteral("R1")));
        m_watch.recorder.clear();
        m_watch.ui->previews.clear();
        choosePrintCurrency(0);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        // mid(2) skips the two clearing calls at the start of the run.
        QCOMPARE(m_watch.operations().mid(2), (QStringList{"startJob", "printOptionsDialog", "printPage", "finishTable", "endJob",
                                                   "showPreview", "deletePreview"}));
        QVERIFY(m_watch.ui->previews.first().pages.first().plainText().contains(QStringLiteral("NOTA DI CREDITO")));
    }

    // The header's euro totals as the rows' sums give them: taxable and VAT
    // with two decimals and grouping, the total their sum as plain text; each
    // box shows the largest amount whole, however long.
    void headerTotalsShownWholeAndFormatted_data()
    {
        QTest::addColumn<int>("kind");
        for (const int kind : {DocumentKinds::indexOf("FATNC"), DocumentKinds::indexOf("FATND"), DocumentKinds::indexOf("FATAC")})
            QTest::newRow(qPrintable(KindProfile::of(DocumentKinds::at(kind)).stem)) << kind;
    }

    void headerTotalsShownWholeAndFormatted()
    {
        QFETCH(int, kind);
        // The controller is dropped at once; the saved document R1 stays stored for the editor to
        // show.
        threeRates(DocumentKinds::at(kind)).reset();
        DocumentEditor editor(m_demo.base.get(), KindProfile::of(DocumentKinds::at(kind)));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(show(editor.controller(), QStringLiteral("R1")));
        const QStringList boxes{"tTotImportoEuro", "tTotIVAEuro", "tTotFattEuro"};
        const auto shown = [&editor, &boxes] {
            QStringList texts;
            for (const QString &name : boxes)
                texts << editor.findChild<QLineEdit *>(name)->text();
            return texts;
        };
        // The taxable and VAT boxes are grouped with two decimals (2.622,70 and 553,33), while the
        // total is the plain sum, 3176,03.
        QCOMPARE(shown(), QStringList({"2.622,70", "553,33", "3176,03"}));
        // Computed again after a row: the same forms.
        editor.controller().behaviour().totals().refreshTotals();
        QCOMPARE(shown(), QStringList({"2.622,70", "553,33", "3176,03"}));

        // The longest amount the boxes have to show whole: negative, thirteen whole digits with
        // grouping, and two decimals.
        const QString largest = QStringLiteral("-9.999.999.999.999,99");
        for (const QString &name : boxes)
            editor.controller().model().setText(name, largest);
        QCOMPARE(shown(), QStringList({largest, largest, largest}));
        // An empty list means that no box cuts the largest amount short.
        QCOMPARE(tooNarrowBoxes(&editor, boxes, largest), QStringList());
    }

    // In lire the printed VAT summary agrees with the printed totals to the
    // lira: its VAT added up is the total VAT, its taxables and the row
    // without a code (50 euro, 96.814 lire) the total taxable.
    void lirePrintAgreesWithItsSummary_data() { headerTotalsShownWholeAndFormatted_data(); }

    void lirePrintAgreesWithItsSummary()
    {
        QFETCH(int, kind);
        auto c = threeRates(DocumentKinds::at(kind));
        choosePrintCurrency(1);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        const report::ReportPage &page = m_watch.ui->previews.first().pages.last();
        // Read from the last page, the one with the summary, in the order of the codes as text:
        // 10, 22, 4.
        const QStringList taxables = columnUnder(page, QStringLiteral("Imponibile"));
        const QStringList vat = columnUnder(page, QStringLiteral("Imposta"));
        QCOMPARE(taxables, QStringList({"193.627", "4.780.650", "7.164"}));
        QCOMPARE(vat, QStringList({"19.363", "1.051.743", "290"}));
        // The caption of the total depends on the kind, so it is picked from the text the page
        // actually shows.
        const QString totalCaption = page.plainText().contains(QLatin1String("TOTALE NOTA DI CREDITO"))
                                         ? QStringLiteral("TOTALE NOTA DI CREDITO LIT")
                                     : page.plainText().contains(QLatin1String("TOTALE NOTA DI DEBITO"))
                                         ? QStringLiteral("TOTALE NOTA DI DEBITO LIT")
                                         : QStringLiteral("TOTALE FATTURA LIT");
        // 96814 is the 50 euro of the row without a code, converted; the summary's taxables plus
        // this make the printed total taxable.
        QCOMPARE(summaryDisagreement(page, totalCaption, 96814), QString());
    }

    // More than ten VAT codes: every group is printed.
    void everyVatGroupIsPrinted()
    {
        auto c = makeController(m_demo.base.get(), DocumentKinds::of("FATAC"));
        newDocument(*c, QStringLiteral("V11"), QStringLiteral("F001"));
        // Ten codes with one row of 10 each; the eleventh code is added below.
        const QStringList codes{"22", "20", "10", "5", "4", "E10", "E15", "NI8", "NI41", "FC"};
        for (const QString &code : codes)
            enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), code,
                     QStringLiteral("Riga ") + code);
        // Code 21 is inserted into the VAT table after the first ten rows are entered, and it is
        // used by the eleventh row.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES ('21', 'Aliquota 21%', 21)"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("21"),
                 QStringLiteral("Riga 21"));
        save(*c);
        QVERIFY(show(*c, QStringLiteral("V11")));
        choosePrintCurrency(0);
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answerPrint(true);
        QVERIFY(c->runCommand(QStringLiteral("BStampa")).done);
        QStringList printed;
        // Eleven slots are read, one more than the ten that a three-rate print declares.
        for (int k = 1; k <= 11; ++k)
            printed << m_watch.recorder.lastValue(QStringLiteral("RIEP_IVA.Codice_IVA_%1").arg(k));
        // Ordered as text: "10" before "20", "4" after "22", "E10" after "5", and "NI41" before
        // "NI8".
        QCOMPARE(printed, QStringList({"10", "20", "21", "22", "4", "5", "E10", "E15", "FC", "NI41", "NI8"}));
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("RIEP_IVA.Impos_11")), QStringLiteral("0,00"));
        // On the page: the eleven codes, and taxables that add up to the total.
        const report::ReportPage &page = m_watch.ui->previews.first().pages.last();
        QCOMPARE(columnUnder(page, QStringLiteral("Cod.")), printed);
        const QStringList taxables = columnUnder(page, QStringLiteral("Imponibile"));
        QCOMPARE(taxables.size(), 11);
        // Eleven rows of 10 each: the taxables on the page must add up to 110.
        QCOMPARE(shownSum(taxables), 110.0);
        QCOMPARE(besideCaption(page, QStringLiteral("Totale imponibile")), QStringLiteral("110,00"));
    }

    void demoDocumentsAsPdf_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("credit note") << DocumentKinds::indexOf("FATNC") << "NotaCr-demo.pdf"
                                     << QStringList{"NOTA DI CREDITO", "Elettroimpianti Brambilla S.n.c.", "Rossi Giovanni",
                                                    "TOTALE NOTA DI CREDITO", "3.176,03", "Aliquota Minima 4%"};
        QTest::newRow("debit note") << DocumentKinds::indexOf("FATND") << "NotaDe-demo.pdf"
                                    << QStringList{"NOTA DI DEBITO", "Distribuzione Materiale Elettrico Nord S.p.A.",
                                                   "Cod. Fornitore: F001", "TOTALE NOTA DI DEBITO", "3.176,03",
                                                   "Copia per il registro degli acquisti."};
        QTest::newRow("purchase invoice") << DocumentKinds::indexOf("FATAC") << "FatAcq-demo.pdf"
                                          << QStringList{"FATTURA DI ACQUISTO",
                                                         "Distribuzione Materiale Elettrico Nord S.p.A.",
                                                         "Pubblicazioni tecniche", "TOTALE FATTURA", "3.176,03",
                                                         "60 gg Fine Mese"};
    }

    void demoDocumentsAsPdf()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, shows);
        // The old PDF is removed first, so that the page count can only come from the file this
        // run writes.
        const QString path = QDir(outputFolder()).filePath(file);
        QFile::remove(path);
        auto c = threeRates(DocumentKinds::at(kind));
        // The first of the kind's report projects is used directly, without any project choice
        // dialog.
        c->behaviour().print().setReportProject(c->profile().reportProjects.value(0));
        choosePrintCurrency(0);
        // The file dialog is answered with the output path, which is where the PDF is written.
        m_dialogs->answerFile(path);
        c->behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        // Any box raised during the print fails the test, and the boxes' texts are shown in the
        // failure message.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // Exactly one outcome, Delivered: one PDF written, and nothing cancelled or repeated.
        QCOMPARE(m_watch.recorder.outcomes, QList<report::ReportSink::Outcome>{report::ReportSink::Outcome::Delivered});
        QVERIFY(pdfPageCount(path) >= 1);
        QString printed;
        // The pages' text is joined, so that each expected phrase may sit on any page.
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += page.plainText();
        for (const QString &text : shows)
            QVERIFY2(printed.contains(text), qPrintable(text + QStringLiteral(" in ") + printed));
        // The path is logged so that a person can find the PDF and look at it.
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }
};

// A single QApplication runs all the slots of TestReducedPrint in order.
QTEST_MAIN(TestReducedPrint)
#include "tst_reducedprint.moc"
