// Printing of the sales invoice on the demo data: the variables and fields
// the report is given in euro and in lire, the print menu with each of its
// ways out, the layout designer, a document without rows, long expenses
// each beside its own amount, and the demo invoices written as PDF files
// into the tests' output folder (tests/output/FatVe-demo.pdf and
// FatAcc-demo.pdf) for a person to look at.
#include "ReportEngine.h"
#include "ReportSink.h"
#include "ModalDriver.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"
#include "StepsFixture.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using report::ReportRecorder;

// Drives the invoice editor of the demo workstation through its print paths and checks what the
// report engine is given and what it draws. init starts the demo base and the report watch for
// each test, and openInvoice loads a stored invoice and then empties the scripted dialogs and the
// recorder, so the checks see only the print the test triggers. Answers for the confirmation, the
// print currency, the printer dialogs and the target file are queued before the click, and the
// recorded variables, fields, operations, previews and pages are read from m_watch afterwards. SQL
// changes to the data tables must come before openInvoice, and changes to main tables need the
// working copy refreshed and shown again.
class TestPrint : public QObject
{
    Q_OBJECT

private:
    // The demo base and workstation, started in init and stopped in cleanup for every test.
    DemoWorkstation m_demo;
    // Set from m_demo.start() in each init; it queues the scripted answers and records the message
    // boxes the print shows.
    ScriptedDialogs *m_dialogs = nullptr;
    // Records the report engine's operations, variables, fields and pages, and the previews and
    // designers the UI was asked for.
    ReportWatch m_watch;

    // The editor with the stored invoice `numInt` shown in browse.
    std::unique_ptr<DocumentEditor> openInvoice(int numInt)
    {
        // The editor is opened first and only then searched for the invoice, so a missing number
        // still returns a usable editor; the warning points at the cause when later checks fail.
        auto editor = salestest::openWithSteps(m_demo.base.get());
        if (!salestest::openStored(*editor, numInt))
            qWarning("invoice %d not found", numInt);
        // Opening the document can leave dialogs and recorded values behind; clearing them here
        // means the compared lists start with the print under test.
        m_dialogs->clear();
        m_watch.recorder.clear();
        return editor;
    }

    // A unit price with four decimals on the first row of invoice 1.
    void fourDecimalPrice()
    {
        // The change is made in the archive table, so it must run before openInvoice loads the
        // rows; both callers keep that order. With four decimals the unit price shows whether the
        // print uses the stored value or a rounded one.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.FATVERig SET PUnitEuro = 1.2345 WHERE NumInt = 1 AND Riga = 1"));
    }

private Q_SLOTS:
    // Dialogs are started with the demo, and the watch is started after it so that it records this
    // test's print only.
    void init()
    {
        m_dialogs = m_demo.start();
        m_watch.start();
    }

    void cleanup()
    {
        // Stopped in the reverse order of init.
        m_watch.stop();
        m_demo.stop();
    }

    void variablesInThePrintCurrency_data()
    {
        QTest::addColumn<int>("currency");
        QTest::addColumn<QStringList>("header");    // Valuta, Imponibile, Imposta, Totale
        QTest::addColumn<QStringList>("unitPrice"); // before the job, then in the print loop
        QTest::addColumn<QStringList>("firstRow");  // Imponibile, Imposta, Totale of row 1
        QTest::addColumn<QStringList>("summary");   // code, taxable, VAT of the two slots

        // The euro summary adds up to the header: 90 + 256,75 = 346,75 of taxable and 9 + 56,49 =
        // 65,49 of VAT.
        QTest::newRow("EURO") << 0 << QStringList{"EURO", "346,75", "65,49", "412,24"} << QStringList{"1,23", "1,2345"}
                              << QStringList{"67,6", "14,87", "82,47"}
                              << QStringList{"10", "90", "9", "22", "256,75", "56,49"};
        // Lire: factor 1936,27 and no decimals, the unit price scaled too.
        // In lire the totals are the stored euro ones converted (346,75,
        // 65,49 and 412,24); the summary's last group takes what the first
        // leaves of them: 671402 - 174264, 126806 - 17426.
        QTest::newRow("LIT") << 1 << QStringList{"LIT", "671402", "126806", "798208"} << QStringList{"2390", "2390"}
                             << QStringList{"130892", "28796", "159684"}
                             << QStringList{"10", "174264", "17426", "22", "497138", "109380"};
    }

    // Only the value of the print currency and the expected strings change between rows; invoice 1
    // and its four-decimal price are the same in both.
    void variablesInThePrintCurrency()
    {
        QFETCH(int, currency);
        QFETCH(QStringList, header);
        QFETCH(QStringList, unitPrice);
        QFETCH(QStringList, firstRow);
        QFETCH(QStringList, summary);
        // Runs before openInvoice so that the loaded row already carries 1,2345.
        fourDecimalPrice();
        auto editor = openInvoice(1);

        // The toolbar's print button: a preview without the printer set-up.
        choosePrintCurrency(currency);
        // Accepts the one printer dialog the toolbar print asks for.
        m_dialogs->answerPrint(true);
        QVERIFY(click(*editor, "BStampa"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Sicuro di voler visualizzare l'anteprima della Stampa della Fattura di Vendita?"}));
        // The toolbar print goes to a preview, so exactly one preview is expected and nothing is
        // printed to a device.
        QCOMPARE(m_watch.ui->previews.size(), 1);

        // Reads the last value the recorder holds for a variable, so a variable defined more than
        // once is checked at its final value.
        const auto variable = [this](const QString &name) { return m_watch.recorder.lastValue(name); };
        QCOMPARE((QStringList{variable("FATTURE_VE.Testata.Valuta"), variable("FATTURE_VE.Testata.Imponibile"),
                              variable("FATTURE_VE.Testata.Imposta"), variable("FATTURE_VE.Testata.Totale")}),
                 header);
        // The first value is the one defined before the job and the second is the one set for row
        // 1. In euro these are 1,23 and the unrounded 1,2345; in lire both are 1,2345 × 1936,27 =
        // 2390,32, which becomes 2390.
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Prezzo Unitario", true).mid(0, 2), unitPrice);
        // Index 1 skips the value defined before the job. In lire 67,6 × 1936,27 = 130891,85 is
        // printed as 130892.
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Imponibile", true).at(1), firstRow[0]);
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Imposta", true).at(1), firstRow[1]);
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Totale", true).at(1), firstRow[2]);
        QCOMPARE((QStringList{variable("RIEP_IVA.Codice_IVA_1"), variable("RIEP_IVA.Impon_1"),
                              variable("RIEP_IVA.Impos_1"), variable("RIEP_IVA.Codice_IVA_2"),
                              variable("RIEP_IVA.Impon_2"), variable("RIEP_IVA.Impos_2")}),
                 summary);
        // Ten summary slots and four expenses, the unused ones empty.
        QCOMPARE(m_watch.values("RIEP_IVA.Desc_IVA_10", false).size(), 1);
        // Slots beyond the two used groups are defined but left empty.
        QCOMPARE(variable("RIEP_IVA.Codice_IVA_3"), QString());
        // The fourth expense slot is defined once even though invoice 1 uses none, and the first
        // expense's description is empty.
        QCOMPARE(m_watch.values("SPESE.4.IMPORTO", false).size(), 1);
        QCOMPARE(variable("SPESE.1.DS"), QString());

        // The header joined with its tables, the customer, the due dates, the company.
        QCOMPARE(variable("FATVETes.Numero"), QStringLiteral("1"));
        QCOMPARE(variable("CausaliDoc.Desc"), QStringLiteral("Vendita"));
        QCOMPARE(variable("ModPag.Desc"), QStringLiteral("30 gg Data Fattura"));
        QCOMPARE(variable("Agenti.Denominazione"), QStringLiteral("Rossi Giovanni"));
        QCOMPARE(variable("Clienti.Codice"), QStringLiteral("C001"));
        QCOMPARE(variable("Anagrafica.Denominazione"), QStringLiteral("Elettroimpianti Brambilla S.n.c."));
        QCOMPARE(variable("Scadenze.Rate"), QStringLiteral("1"));
        QCOMPARE(variable("Azienda.Denominazione"), QStringLiteral("Ferramenta Elettrica Brianza S.r.l."));
        // One value is given before the job and one for each of the six rows.
        QCOMPARE(m_watch.values("FATVERig.Descrizione", true).size(), 1 + 6);
        // Each printed row with its own item code, the text row with none.
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Codice Riga", true),
                 QStringList({"MAGT2P16", "MAGT2P16", "DIFF2P25", "QE12M", "SCA100", "INST", ""}));
        // Six table lines, one per row of invoice 1, the text row included.
        QCOMPARE(m_watch.tableLines(), 6);
        // No amount carries a thousands separator.
        static const QRegularExpression amounts(
            QStringLiteral("(Imponibile|Imposta|Totale|Prezzo Unitario|Sconto Riga|Impon_|Impos_|IMPORTO)"));
        // Every recorded definition whose name looks like an amount must hold no '.', which rules
        // out a thousands separator in the values given to the report.
        for (const ReportRecorder::Definition &definition : m_watch.recorder.definitions) {
            if (definition.name.contains(amounts))
                QVERIFY2(!definition.value.contains(QLatin1Char('.')), qPrintable(definition.name + definition.value));
        }
        // The report title appears on the first page, whatever the currency.
        QVERIFY(m_watch.ui->previews.first().pages.first().plainText().contains(QStringLiteral("FATTURA DI VENDITA")));
        // The page shows the amounts with the print currency's decimals: in
        // lire none at all.
        const QString last = m_watch.ui->previews.first().pages.last().plainText();
        // The page itself groups thousands with '.', unlike the variables checked above. In lire
        // 412,24 × 1936,27 = 798207,94 gives 798.208, which also equals 671402 + 126806.
        const QString total = currency == 0 ? QStringLiteral("412,24") : QStringLiteral("798.208");
        // Requiring a line break or the end of the text after the total keeps a longer number that
        // merely starts with it from passing.
        QVERIFY2(last.contains(total + QLatin1Char('\n')) || last.endsWith(total), qPrintable(last));
        if (currency == 1)
            QVERIFY2(!last.contains(QStringLiteral(",00")), qPrintable(last));
    }

    // Uses invoice 2 because it has a transport expense.
    void expensesInLire()
    {
        // Invoice 2 and its transport expense of 15 euro at VAT 22, in lire:
        // the expense is scaled like the rows and joins their group.
        auto editor = openInvoice(2);
        // Row 1 of the currency choice is lire.
        choosePrintCurrency(1);
        m_dialogs->answerPrint(true);
        QVERIFY(click(*editor, "BStampa"));
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QStringList given;
        for (const char *name : {"SPESE.1.DS", "SPESE.1.IMPORTO", "SPESE.1.IVA", "RIEP_IVA.Codice_IVA_1",
                                 "RIEP_IVA.Impon_1", "RIEP_IVA.Impos_1", "FATTURE_VE.Testata.Totale"})
            given << m_watch.recorder.lastValue(QString::fromLatin1(name));
        // The one group holds the document's totals converted, 540,83 and
        // 118,98, the total is 659,81 converted (the VAT worked out on the
        // lire taxable made 230382, the total 1277575).
        QCOMPARE(given, QStringList({"Spese di trasporto", "29044", "22", "22", "1047193", "230377", "1277570"}));
        // The printed lire total must equal the lire total stored in the archive header.
        QCOMPARE(given.last(), value(*m_demo.base, QStringLiteral("SELECT TotFATVELire FROM data.FATVETes WHERE NumInt = 2")).toString());
    }

    void menuAndItsWaysOut_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("confirm");
        // Only values of -1 or more are queued as an answer; with -2 no currency answer is queued
        // at all.
        QTest::addColumn<int>("currency");       // -1 cancels, -2 not asked
        QTest::addColumn<QList<bool>>("prints"); // the printer dialogs' answers
        QTest::addColumn<int>("abortAtLine");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("previews");
        QTest::addColumn<int>("designers");
        QTest::addColumn<bool>("toFirstRow");

        // Every print path that gets past the questions starts by clearing the report's variables
        // and fields.
        const QStringList clear{"clearVariables", "clearFields"};
        // Declining the confirmation runs no operation at all and, as the last column shows,
        // leaves the current row where it was.
        QTest::newRow("No at the confirmation")
            << "BStampa" << false << -2 << QList<bool>{} << -1 << QStringList() << 0 << 0 << false;
        QTest::newRow("currency cancelled")
            << "BAnteprima" << true << -1 << QList<bool>{} << -1 << QStringList() << 0 << 0 << true;
        QTest::newRow("printer set-up cancelled") << "BAnteprima" << true << 0 << QList<bool>{false} << -1
                                                  << clear + QStringList{"printerSetup=-99"} << 0 << 0 << true;
        QTest::newRow("options dialog cancelled")
            << "BStampa" << true << 0 << QList<bool>{false} << -1
            << clear + QStringList{"startJob", "printOptionsDialog=-99", "endJob"} << 0 << 0 << true;
        // With abortAtLine set to 2 and lire chosen, the job is ended without a preview.
        QTest::newRow("print aborted, no preview")
            << "BAnteprima2" << true << 1 << QList<bool>{true, true} << 2
            << clear + QStringList{"printerSetup", "startJob",        "printOptionsDialog",
                                   "printPage",    "printTableLine=-99", "printTableLine=-99",
                                   "printTableLine=-99", "printTableLine=-99", "finishTable=-99", "endJob"}
            << 0 << 0 << true;
        QTest::newRow("preview") << "BAnteprima" << true << 0 << QList<bool>{true, true} << -1
                                 << clear + QStringList{"printerSetup", "startJob",     "printOptionsDialog",
                                                        "printPage",    "finishTable",  "endJob",
                                                        "showPreview",  "deletePreview"}
                                 << 1 << 0 << true;
        // The designer paths ask no currency, hence -2.
        QTest::newRow("designer set-up cancelled") << "BModifica" << true << -2 << QList<bool>{false} << -1
                                                   << clear + QStringList{"printerSetup=-99"} << 0 << 0 << true;
        QTest::newRow("designer") << "BModifica2" << true << -2 << QList<bool>{true} << -1
                                  << clear + QStringList{"printerSetup", "openDesigner"} << 0 << 1 << true;
    }

    // The editor sits on row 2 before the menu item fires, so the last column tells whether the
    // print moved it back to the first row.
    void menuAndItsWaysOut()
    {
        QFETCH(QString, item);
        QFETCH(bool, confirm);
        QFETCH(int, currency);
        QFETCH(QList<bool>, prints);
        QFETCH(int, abortAtLine);
        QFETCH(QStringList, operations);
        QFETCH(int, previews);
        QFETCH(int, designers);
        QFETCH(bool, toFirstRow);

        auto editor = openInvoice(1);
        editor->workingCopy().setCurrentRow(2);
        // Set on the UI stub before the trigger so that the print loop sees it.
        m_watch.ui->abortAtLine = abortAtLine;
        // Exactly one confirmation answer is queued, followed by the printer answers in the order
        // the dialogs come.
        m_dialogs->answer(confirm ? ui::Button::Yes : ui::Button::No);
        for (bool accepted : prints)
            m_dialogs->answerPrint(accepted);
        if (currency >= -1)
            choosePrintCurrency(currency);
        editor->printMenuAction(item)->trigger();

        QCOMPARE(m_watch.operations(), operations);
        QCOMPARE(m_watch.ui->previews.size(), previews);
        QCOMPARE(m_watch.ui->designers.size(), designers);
        // The menu items whose names end in '2' select the accompanying-invoice project; every
        // other item selects the sales-invoice one.
        const QString project =
            item.endsWith(QLatin1Char('2')) ? QStringLiteral("FatAcc.lst") : QStringLiteral("FatVe.lst");
        QCOMPARE(editor->reportProject(), project);
        if (designers > 0)
            QVERIFY(m_watch.ui->designers.first().path.endsWith(QLatin1Char('/') + project));
        // Every path but declining the confirmation leaves the working copy on row 0.
        QCOMPARE(editor->workingCopy().currentRow(), toFirstRow ? 0 : 2);
        // One confirmation, with the item's text, Yes by default and no icon.
        QCOMPARE(m_dialogs->boxes().size(), 1);
        const auto &box = m_dialogs->boxes().first();
        QVERIFY(box.text.startsWith(QLatin1String("Si Vuole ")));
        QVERIFY(box.text.endsWith(project == QLatin1String("FatAcc.lst") ? QLatin1String("Accompagnatoria ?")
                                                                         : QLatin1String("di Vendita ?")));
        QCOMPARE(box.icon, ui::Icon::None);
        QCOMPARE(box.defaultButton, ui::Button::Yes);
        QCOMPARE(box.title, QStringLiteral("Ambrivo V"));
    }

    // The toolbar's BModifica puts the editor in editing, and the same print-menu trigger used
    // elsewhere must then show no box and record nothing.
    void menuDoesNothingWhileEditing()
    {
        auto editor = openInvoice(1);
        QVERIFY(click(*editor, "BModifica"));
        editor->printMenuAction(QStringLiteral("BAnteprima"))->trigger();
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(m_watch.recorder.operations.isEmpty());
        // Leaves editing without saving.
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void designerGetsTheStoredEuroValues()
    {
        fourDecimalPrice();
        auto editor = openInvoice(1);
        // Slot 1 is preset to lire, but the designer path writes EURO there (checked at the end),
        // so the designer gets euro values whatever was chosen before.
        m_demo.base->setLookupResult(1, QStringLiteral("LIT"));
        // The designer path asks only the printer set-up.
        m_dialogs->answerPrint(true);
        editor->printMenuAction(QStringLiteral("BModifica"))->trigger();
        QCOMPARE(m_watch.ui->designers.size(), 1);
        const report::DesignerRequest &request = m_watch.ui->designers.first();
        const auto given = [](const report::Definitions &definitions, const QString &name) {
            const QString *value = definitions.find(name);
            return value ? *value : QStringLiteral("<none>");
        };
        QCOMPARE(request.title, QStringLiteral("Modifica Stampa"));
        QCOMPARE(given(request.variables, QStringLiteral("FATTURE_VE.Testata.Valuta")), QStringLiteral("EURO"));
        QCOMPARE(given(request.variables, QStringLiteral("FATTURE_VE.Testata.Totale")), QStringLiteral("412,24"));
        QCOMPARE(given(request.fields, QStringLiteral("FATTURE_VE.Dettaglio.Prezzo Unitario")),
                 QStringLiteral("1,2345"));
        // Fields are given unrounded: 67,6 × 22 % = 14,872.
        QCOMPARE(given(request.fields, QStringLiteral("FATTURE_VE.Dettaglio.Imposta")), QStringLiteral("14,872"));
        QCOMPARE(given(request.variables, QStringLiteral("RIEP_IVA.Impos_2")), QStringLiteral("56,49"));
        QCOMPARE(m_demo.base->lookupResult(1), QStringLiteral("EURO"));
        // After the designer call, lookup slot 2 holds "1;2" and slot 3 is empty.
        QCOMPARE(m_demo.base->lookupResult(2), QStringLiteral("1;2"));
        QCOMPARE(m_demo.base->lookupResult(3), QString());
    }

    void aDocumentWithoutRowsPrintsItsHeaderAndTotals()
    {
        auto editor = openInvoice(1);
        // The rows are deleted from the main working table and not from the archive, so the
        // refresh and showWorkingCopy below are needed for the editor to see an empty document.
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM main.FATVERig"));
        editor->workingCopy().refresh();
        editor->showWorkingCopy();
        choosePrintCurrency(0);
        m_dialogs->answerPrint(true);
        QVERIFY(click(*editor, "BStampa"));
        // mid(2) skips the two clearing operations. The toolbar print starts the job directly,
        // without printerSetup.
        QCOMPARE(m_watch.operations().mid(2), (QStringList{"startJob", "printOptionsDialog", "printPage", "finishTable",
                                                   "endJob", "showPreview", "deletePreview"}));
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QCOMPARE(m_watch.tableLines(), 0);
        // The header totals still come from the stored header, not from the now absent rows.
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("FATTURE_VE.Testata.Totale")), QStringLiteral("412,24"));
        QVERIFY(m_watch.ui->previews.first().pages.last().plainText().contains(QStringLiteral("412,24")));
    }

    void aLongDocumentPrintsWithoutRedrawingTheRowsGrid()
    {
        // Invoice 1's six rows copied 40 times: 240 rows over several pages.
        constexpr int copies = 40;
        auto editor = openInvoice(1);
        const QSqlDatabase database = m_demo.base->database();
        // Builds a quoted list of every FATVERig column except Riga, so the copy below carries all
        // values and sets only its own row number.
        const QString columns = Sql::records(database, QStringLiteral("SELECT group_concat('\"' || name || '\"', ', ') "
                                                                      "FROM pragma_table_info('FATVERig', 'main') "
                                                                      "WHERE name <> 'Riga'"))
                                    .first()
                                    .value(0)
                                    .toString();
        // Copies 1 to 39 each add six rows numbered Riga + copy × 100. Only the original rows have
        // Riga <= 6, so 6 + 39 × 6 = 240 rows in all.
        for (int copy = 1; copy < copies; ++copy) {
            Sql::exec(database, QStringLiteral("INSERT INTO main.FATVERig (Riga, %1) SELECT Riga + ?, %1 "
                                               "FROM main.FATVERig WHERE Riga <= 6").arg(columns),
                      {copy * 100});
        }
        // The rows were inserted behind the editor's back, so the working copy is reloaded and
        // shown again.
        editor->workingCopy().refresh();
        editor->showWorkingCopy();
        QCOMPARE(editor->workingCopy().rowCount(), 6 * copies);
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));
        int resets = 0;
        // Counts each modelReset of the grid's model during the print.
        connect(grid->model(), &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });

        choosePrintCurrency(0);
        m_dialogs->answerPrint(true);
        QVERIFY(click(*editor, "BStampa"));
        // The grid is drawn again once, when the print is over, not once a row.
        QVERIFY2(resets <= 1, qPrintable(QString::number(resets)));
        // After the print both the working copy and the grid are back on the first row.
        QCOMPARE(editor->workingCopy().currentRow(), 0);
        QCOMPARE(grid->currentIndex().row(), 0);

        // Every row printed with its own item code and description, in order.
        QCOMPARE(m_watch.tableLines(), 6 * copies);
        // The text row has no code; the first value is the one given before the job.
        const QStringList codes{"MAGT2P16", "DIFF2P25", "QE12M", "SCA100", "INST", ""};
        // The value defined before the job comes first, followed by the six codes once per copy.
        QStringList expected{codes.first()};
        for (int copy = 0; copy < copies; ++copy)
            expected += codes;
        QCOMPARE(m_watch.values("FATTURE_VE.Dettaglio.Codice Riga", true), expected);
        const QStringList descriptions = m_watch.values("FATVERig.Descrizione", true);
        QCOMPARE(descriptions.size(), 1 + 6 * copies);
        // The first copy's descriptions match the last copy's, so no row was printed with another
        // row's text.
        QCOMPARE(descriptions.mid(1, 6), descriptions.mid(1 + 6 * (copies - 1), 6));
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QVERIFY(m_watch.ui->previews.first().pages.size() > 1);
        QString printed;
        for (const report::ReportPage &page : m_watch.ui->previews.first().pages)
            printed += page.plainText();
        // The panel's description appears once per copy, 40 times across all pages.
        QCOMPARE(printed.count(QStringLiteral("Quadro elettrico 12 moduli completo")), copies);
    }

    // The printed page of a project in a print currency, through the PDF road.
    report::ReportPage printedLastPage(int invoice, const QString &project, int currency)
    {
        // The editor's project is replaced directly and the PDF route is taken without the print
        // menu or its confirmation.
        auto editor = openInvoice(invoice);
        editor->controller().behaviour().print().setReportProject(project);
        choosePrintCurrency(currency);
        // The PDF goes to a scratch file in the output folder; its name is the one the file dialog
        // returns.
        m_dialogs->answerFile(QDir(outputFolder()).filePath(QStringLiteral("stampa-di-prova.pdf")));
        editor->controller().behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        // An empty default page is returned when nothing was recorded, so the caller's comparison
        // fails with a message instead of reading past the end.
        if (m_watch.recorder.pages.isEmpty())
            return {};
        return m_watch.recorder.pages.last();
    }

    // Shared by two tests: invoice 1 goes with the sales project and invoice 2 with the
    // accompanying one.
    void everyLayoutOfTheKind_data()
    {
        QTest::addColumn<int>("invoice");
        QTest::addColumn<QString>("project");
        QTest::newRow("sales invoice") << 1 << "FatVe.lst";
        QTest::newRow("accompanying invoice") << 2 << "FatAcc.lst";
    }

    // The document discount of the header is printed with the totals it made.
    void documentDiscountPrinted_data() { everyLayoutOfTheKind_data(); }

    // The 12,5 % discount is written straight into the archive header before the invoice is
    // opened, and the euro print must show it beside its caption.
    void documentDiscountPrinted()
    {
        QFETCH(int, invoice);
        QFETCH(QString, project);
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.FATVETes SET PercSconto = 12.5 WHERE NumInt = %1").arg(invoice));
        const report::ReportPage page = printedLastPage(invoice, project, 0);
        QCOMPARE(besideCaption(page, QStringLiteral("Sconto sul documento")), QStringLiteral("12,5 %"));
    }

    // In lire the printed totals agree with the printed VAT summary to the
    // lira: its taxables and its VAT added up.
    void lirePrintAgreesWithItsSummary_data() { everyLayoutOfTheKind_data(); }

    void lirePrintAgreesWithItsSummary()
    {
        QFETCH(int, invoice);
        QFETCH(QString, project);
        const report::ReportPage page = printedLastPage(invoice, project, 1);
        // An empty string from summaryDisagreement means the summary lines add up to the totals
        // printed under the given caption.
        QCOMPARE(summaryDisagreement(page, QStringLiteral("TOTALE FATTURA LIT")), QString());
    }

    // Four expenses with the editor's longest descriptions: each prints on
    // the line of its own amount and VAT code, none beside another's.
    void expensesPrintBesideTheirAmounts_data()
    {
        QTest::addColumn<int>("invoice");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("currency");
        QTest::newRow("sales invoice in euro") << 1 << "FatVe.lst" << 0;
        QTest::newRow("accompanying invoice in lire") << 2 << "FatAcc.lst" << 1;
    }

    // Fills all four expense slots of the stored header, then prints once and checks each
    // description's first printed line.
    void expensesPrintBesideTheirAmounts()
    {
        QFETCH(int, invoice);
        QFETCH(QString, project);
        QFETCH(int, currency);
        // Typed in capitals, as many do: wider than their column at 8 pt.
        const QStringList descriptions{"SPESE DI IMBALLAGGIO IN CASSE DI LEGNO TRATTATO HT",
                                       "IMPOSTA DI BOLLO ASSOLTA IN MODO VIRTUALE AUT. 123",
                                       "COMMISSIONI DI INCASSO SU RICEVUTA BANCARIA A 60 G",
                                       "TRASPORTO CON MEZZO PROPRIO E CONSEGNA AL 3O PIANO"};
        const QStringList amounts{"12,34", "2,07", "1,50", "45,00"};
        // k picks the column suffix DSSpesa1 to DSSpesa4 with its matching amount and description.
        for (int k = 1; k <= 4; ++k) {
            Sql::exec(m_demo.base->database(),
                      QStringLiteral("UPDATE data.FATVETes SET DSSpesa%1 = ?, EURSpesa%1 = ?, IVASpesa%1 = '22' "
                                     "WHERE NumInt = ?").arg(k),
                      {descriptions[k - 1], QLocale().toDouble(amounts[k - 1]), invoice});
        }
        const report::ReportPage page = printedLastPage(invoice, project, currency);
        // Two decimals in euro and none in lire, passed to report::formatValue in the same form
        // the page uses.
        const QString decimals = currency == 0 ? QStringLiteral("2") : QStringLiteral("0");
        for (int k = 1; k <= 4; ++k) {
            const QString &description = descriptions[k - 1];
            QString firstLine;
            for (const report::PlacedText &text : page.texts) {
                // A placed text counts as the first line of a description only if it starts it and
                // is longer than ten characters, which keeps short texts that happen to match its
                // start from being taken.
                if (text.text.size() > 10 && description.startsWith(text.text))
                    firstLine = text.text;
            }
            QVERIFY2(!firstLine.isEmpty(), qPrintable(description));
            // The expected amount is the recorded variable formatted, so the lire case compares
            // against the converted value without redoing the conversion here.
            const QString amount =
                report::formatValue(m_watch.recorder.lastValue(QStringLiteral("SPESE.%1.IMPORTO").arg(k)), decimals);
            // The two nearest on its right (the totals' box lies further on).
            QCOMPARE(onTheLineOf(page, firstLine).mid(0, 2), QStringList({amount, QStringLiteral("22")}));
        }
    }

    void demoInvoicesAsPdf_data()
    {
        QTest::addColumn<int>("invoice");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("sales invoice") << 1 << "FatVe.lst"
                                       << "FatVe-demo.pdf"
                                       << QStringList{"FATTURA DI VENDITA", "Elettroimpianti Brambilla S.n.c.",
                                                      "Quadro elettrico 12 moduli completo", "412,24",
                                                      "30 gg Data Fattura"};
        QTest::newRow("accompanying invoice") << 2 << "FatAcc.lst"
                                              << "FatAcc-demo.pdf"
                                              << QStringList{"FATTURA ACCOMPAGNATORIA",
                                                             "Impresa Edile Colombo S.p.A.",
                                                             "Spese di trasporto",
                                                             "659,81",
                                                             "Causale del trasporto: Vendita",
                                                             "Colli: 6",
                                                             "Bancale"};
    }

    // Writes the two demo PDFs for a person to open and checks the recorded pages for the texts
    // listed in shows.
    void demoInvoicesAsPdf()
    {
        QFETCH(int, invoice);
        QFETCH(QString, project);
        QFETCH(QString, file);
        QFETCH(QStringList, shows);
        const QString path = QDir(outputFolder()).filePath(file);
        // Removes the previous run's file, so the page count below reads this run's output.
        QFile::remove(path);
        auto editor = openInvoice(invoice);
        editor->controller().behaviour().print().setReportProject(project);
        choosePrintCurrency(0);
        m_dialogs->answerFile(path);
        editor->controller().behaviour().print().printDocument(report::ReportEngine::ToPdf, false);
        // A box during the PDF print means an error or question; their texts are joined into the
        // failure message.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // Exactly one outcome, Delivered, is recorded for the job.
        QCOMPARE(m_watch.recorder.outcomes, QList<report::ReportSink::Outcome>{report::ReportSink::Outcome::Delivered});
        QVERIFY(pdfPageCount(path) >= 1);
        QString printed;
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += page.plainText();
        for (const QString &text : shows)
            QVERIFY2(printed.contains(text), qPrintable(text));
        // Prints the path so that the file can be found after the run.
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }
};

// Builds the test's own main, which runs every private slot above in turn with init and cleanup
// around each.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
