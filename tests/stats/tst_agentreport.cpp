// The agent summary report: the print guard, the print button and each entry
// of its menu with their questions, the call sequence with every way out
// (currency, project choice, printer options, abort), the variables and
// fields in euro and in lire, the order of the rows, the agent of the last
// run, the designer in euro, and a PDF of a demo agent's statement written
// into the tests' output folder (tests/output/RIEPAGE-demo.pdf) for a person
// to look at.
#include "AgentFixture.h"
#include "AgentSummaryReport.h"
#include "AgentSummaryWindow.h"
#include "Clock.h"
#include "ModalDriver.h"
#include "ReportTestSupport.h"

#include <QAction>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace agenttest;
using report::ReportEngine;

// Registers PrintEntry with Qt's meta-type system so that it can be held in a QVariant.
Q_DECLARE_METATYPE(amb::stats::PrintEntry)

class TestAgentReport : public QObject
{
    Q_OBJECT

private:
    // Opened in init() and closed in cleanup(), so each test starts from the station's demo folder
    // with the agent documents added.
    statstest::Workstation m_station;
    // Set by each open() of the station. It records every message box and is scripted with the
    // answers that the next boxes and the file and print dialogs will get.
    ScriptedDialogs *m_dialogs = nullptr;
    // Captures the engine's operations and the previews and designers that the report UI would
    // have shown.
    ReportWatch m_watch;

    // The window after a run of AG01 over 2002, the boxes and recorder cleared.
    std::unique_ptr<AgentSummaryWindow> windowAfterRun(const QString &agent = QStringLiteral("AG01"),
                                                       const QString &from = QStringLiteral("01/01/2002"))
    {
        auto window = std::make_unique<AgentSummaryWindow>(m_station.base.get());
        window->show();
        // The end date always stays 31/12/2002. Only the start and the agent vary; for example,
        // AG02 from 01/06/2002 gives a run that finds nothing.
        window->findChild<QLineEdit *>("RicDT1")->setText(from);
        window->findChild<QLineEdit *>("RicDT2")->setText(QStringLiteral("31/12/2002"));
        window->findChild<QLineEdit *>("tAgente")->setText(agent);
        // The run that later prints rely on. Clearing the boxes and the recorder after it leaves
        // only what the print itself does for a test to inspect.
        window->elabora();
        m_dialogs->clear();
        m_watch.recorder.clear();
        return window;
    }

    QStringList operations() const { return m_watch.operations(); }

    // Every value a field was given, in order (the first before the job).
    QStringList fieldValues(const QString &name) const { return m_watch.values(name, true); }

    // The last value the recorder saw for a report variable, which is the value the job used.
    QString variable(const QString &name) const { return m_watch.recorder.lastValue(name); }

    // The existing project file in the station's report folder, given as the answer when the
    // report asks for a project.
    QString project() const { return QDir(m_station.folder->folder()).filePath(QStringLiteral("report/RIEPAGE.lst")); }

private Q_SLOTS:
    void init()
    {
        // The station opens before the documents are added, and the watch starts last, so its
        // recorder holds nothing from the setup.
        m_dialogs = m_station.open();
        addAgentDocuments(m_station.database());
        m_watch.start();
    }

    void cleanup()
    {
        // Runs in the reverse order of init(): the sink and UI are detached before the station
        // closes, and the clock is reset so that no test carries a fixed time into the next.
        m_watch.stop();
        Clock::reset();
        m_station.close();
    }

    void guardBeforeAnyQuestion()
    {
        // A window with no run behind it, used to show the guard's answers before and after the
        // criteria are right.
        auto window = std::make_unique<AgentSummaryWindow>(m_station.base.get());
        window->show();
        // Criteria wrong: the message in the error line, nothing asked.
        window->action("BStampa")->trigger();
        QCOMPARE(window->errorLine(), QStringLiteral("Errore : Codice Agente non Inserito"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Right criteria, no run yet: nothing to print.
        window->findChild<QLineEdit *>("tAgente")->setText(QStringLiteral("AG01"));
        window->action("BStampa")->trigger();
        // With valid criteria but no run, there is nothing to print, and an information box says
        // so.
        QCOMPARE(m_dialogs->texts(), QStringList{"Nessun Documento da Stampare"});
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        // A run that found nothing: the same.
        window = windowAfterRun(QStringLiteral("AG02"), QStringLiteral("01/06/2002"));
        // The menu's layout entry goes through the same guard as the button.
        window->findChild<QMenu *>("MenuStampa")->findChild<QAction *>("BModifica")->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{"Nessun Documento da Stampare"});
        // The guard stops before the engine is touched, so no operation is recorded.
        QVERIFY(m_watch.recorder.operations.isEmpty());
    }

    // The print button and its menu: the question each asks, and which way
    // the report goes on Yes (the printer options or the project choice
    // cancelled, so that nothing is really printed).
    void entries_data()
    {
        QTest::addColumn<QString>("item"); // "" the button itself
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("currencyAsked");
        QTest::addColumn<QStringList>("operations");
        const QString preview = QStringLiteral("Si desidera visualizzare l'anteprima della Stampa?");
        // The printer options are cancelled in every row, so the button's job ends right after
        // printOptionsDialog, which keeps its refusal.
        QTest::newRow("the button previews without the project choice")
            << QString() << preview << true << true
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"};
        QTest::newRow("Anteprima offers the project choice")
            << "BAnteprima" << preview << true << true << QStringList{"clearVariables", "clearFields", "selectProject=-99"};
        QTest::newRow("Stampa Diretta prints without the choice")
            << "BStampa" << "Si desidera stampare il Riepilogo?" << true << true
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"};
        QTest::newRow("Modifica Layout asks no currency and offers the choice")
            << "BModifica" << "Si desidera modificare la Stampa?" << true << false
            << QStringList{"clearVariables", "clearFields", "selectProject=-99"};
        // Answering No ends the entry at the question: no currency list appears and the engine is
        // not called.
        QTest::newRow("No does nothing") << "BStampa" << "Si desidera stampare il Riepilogo?" << false << false
                                         << QStringList{};
    }

    void entries()
    {
        QFETCH(QString, item);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(bool, currencyAsked);
        QFETCH(QStringList, operations);
        auto window = windowAfterRun();
        bool asked = false;
        if (currencyAsked) {
            // The currency list is modal, so its handler has to be in place before the trigger. It
            // selects the first row and activates it.
            onNextModal([&asked](QWidget *dialog) {
                asked = true;
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstScelta"));
                list->setCurrentRow(0);
                Q_EMIT list->itemActivated(list->currentItem());
            });
        }
        m_dialogs->answer(yes ? ui::Button::Yes : ui::Button::No);
        // Cancels the printer options, so any entry that starts a job stops there without printing
        // or previewing.
        m_dialogs->answerPrint(false);
        // Both the window and its menu hold an action named BStampa. The button is therefore
        // searched among the window's direct children only, and a menu entry is searched inside
        // the menu.
        QAction *action = item.isEmpty()
                              ? window->findChild<QAction *>(QStringLiteral("BStampa"), Qt::FindDirectChildrenOnly)
                              : window->findChild<QMenu *>(QStringLiteral("MenuStampa"))->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{question});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Question);
        QCOMPARE(asked, currencyAsked);
        QCOMPARE(this->operations(), operations);
        // No row may reach a preview, because each one ends at a declined or cancelled step.
        QVERIFY(m_watch.ui->previews.isEmpty());
    }

    void wayOutOfEachStep_data()
    {
        QTest::addColumn<int>("currency"); // -1 cancels the choice
        QTest::addColumn<bool>("chooseProject");
        QTest::addColumn<bool>("projectChosen");
        QTest::addColumn<bool>("printOptions"); // the printer options answered
        QTest::addColumn<int>("abortAtLine");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("previews");
        // Cancelling the currency ends the print before the engine is touched, even though every
        // later step would have been answered.
        QTest::newRow("currency cancelled: nothing at all") << -1 << true << true << true << -1 << QStringList{} << 0;
        QTest::newRow("project choice cancelled: no job")
            << 0 << true << false << true << -1 << QStringList{"clearVariables", "clearFields", "selectProject=-99"}
            << 0;
        // Without the project choice, the job starts directly and is ended after the cancelled
        // printer options.
        QTest::newRow("printer options cancelled: the job ends")
            << 0 << false << false << false << -1
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"} << 0;
        // The UI aborts at the second table line. The refused line and the table end keep their
        // answer, the job is still ended, and no preview follows.
        QTest::newRow("aborted while printing: the job ends, no preview")
            << 0 << false << false << true << 2
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog", "printPage",
                           "printTableLine=-99", "finishTable=-99", "endJob"}
            << 0;
        // With every step answered, the job runs through, and its preview is shown and then
        // deleted.
        QTest::newRow("project chosen: every line, then the preview")
            << 0 << true << true << true << -1
            << QStringList{"clearVariables", "clearFields", "selectProject", "startJob", "printOptionsDialog",
                           "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}
            << 1;
    }

    void wayOutOfEachStep()
    {
        QFETCH(int, currency);
        QFETCH(bool, chooseProject);
        QFETCH(bool, projectChosen);
        QFETCH(bool, printOptions);
        QFETCH(int, abortAtLine);
        QFETCH(QStringList, operations);
        QFETCH(int, previews);
        auto window = windowAfterRun();
        // When no file is answered, the project choice counts as cancelled, as the second row
        // shows.
        if (projectChosen)
            m_dialogs->answerFile(project());
        m_dialogs->answerPrint(printOptions);
        // A value of -1 lets every line print; any other number makes the UI abort at that table
        // line.
        m_watch.ui->abortAtLine = abortAtLine;
        choosePrintCurrency(currency);
        // The Preview entry offers the project choice and the button does not. Both ask the same
        // question, which the check of the box texts relies on.
        window->printEntry(chooseProject ? PrintEntry::Preview : PrintEntry::Button);
        QCOMPARE(this->operations(), operations);
        QCOMPARE(m_watch.ui->previews.size(), previews);
        QCOMPARE(m_dialogs->texts(), QStringList{"Si desidera visualizzare l'anteprima della Stampa?"});
        // A full print writes six table lines for the rows of the AG01 run.
        if (previews)
            QCOMPARE(m_watch.tableLines(), 6);
        // The wait cursor must be restored on every way out, whichever step stopped the print.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A currency whose rate cannot be handed on readably (one too large for
    // a number) prints nothing, rather than the euro in its place, and says
    // why.
    void aCurrencyThatCannotBeReadPrintsNothing()
    {
        // 9e999 is beyond the range of a double, so the rate reads as infinity, which appears as
        // "inf;2" in the message.
        Sql::exec(m_station.database(), QStringLiteral("INSERT INTO data.Valute (Codice, \"Desc\", Cambio, Decimali) "
                                                       "VALUES ('ZZZ', 'Valuta guasta', 9e999, 2)"));
        auto window = windowAfterRun();
        onNextModal([](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstScelta"));
            // The handler activates the list's last row, which the lookup check below expects to
            // be ZZZ.
            list->setCurrentRow(list->count() - 1);
            Q_EMIT list->itemActivated(list->currentItem());
        });
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        // The choice itself is stored, yet it stops the print before any engine operation.
        QCOMPARE(m_station.base->lookupResult(1), QStringLiteral("ZZZ"));
        QCOMPARE(operations(), QStringList{});
        QVERIFY(m_watch.ui->previews.isEmpty());
        QCOMPARE(m_dialogs->texts(), (QStringList{"Si desidera visualizzare l'anteprima della Stampa?",
                                                  "Impossibile leggere la valuta di stampa \"ZZZ\": il cambio e i "
                                                  "decimali \"inf;2\" non sono validi."}));
        // A critical box explains why nothing was printed, and the cursor is back to normal.
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Right after the question box closes no window may be active yet: the
    // print-currency list still opens over the summary, not over the main
    // window, and the summary is in front again when the list closes.
    void currencyListBelongsToTheSummary()
    {
        QWidget main;
        main.show();
        // Registers a second visible window as the main form, so that the owner check below can
        // tell the two windows apart.
        m_station.base->setMainForm(&main);
        auto window = windowAfterRun();
        // Simulates the moment right after the question box closes, when no window is active.
        QApplication::setActiveWindow(nullptr);
        QWidget *owner = nullptr;
        onNextModal([&](QWidget *dialog) {
            // Records the top-level window that owns the currency list, then presses Escape to
            // cancel the list.
            owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        window->printEntry(PrintEntry::Button);
        // Cleared before the checks, because main is a local widget that is destroyed at the end
        // of the test.
        m_station.base->setMainForm(nullptr);
        QCOMPARE(owner, window.get());
        // Activation happens asynchronously, so QTRY_COMPARE waits for the summary to become
        // active again.
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QVERIFY(operations().isEmpty()); // "Annulla": nothing printed
    }

    void valuesAndCommissionsInLire()
    {
        auto window = windowAfterRun();
        // Row 1 of the currency list is the lire, whose rate of 1936,27 and zero decimals the
        // values below reflect.
        choosePrintCurrency(1);
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QCOMPARE(variable("RIEPILOGO.Valuta"), QStringLiteral("LIT"));
        // The box's 5 percent, which gave the euro commissions 62,50 and 76,25 on a net taxable
        // amount of 1250 euro.
        QCOMPARE(variable("RIEPILOGO.Percentuale Provvigione Agente"), QStringLiteral("5"));
        // The euro commissions of the window, 62,50 and 76,25, converted.
        QCOMPARE(variable("RIEPILOGO.Provvigioni su Imponibile"), QStringLiteral("121.017"));
        QCOMPARE(variable("RIEPILOGO.Provvigioni su Totale"), QStringLiteral("147.641"));
        QCOMPARE(variable("RIEPILOGO.Periodo"), QStringLiteral("dal 01/01/2002 al 31/12/2002"));
        QCOMPARE(variable("RIEPILOGO.Decimali"), QStringLiteral("0"));
        // The turnover of the rows printed, in lire, made of the lines: the
        // totals 2362249 + 236225 + 118112 + 472450 - 236225, not 1525 euro
        // converted (2952812).
        QCOMPARE(variable("RIEPILOGO.Fatturato Imponibile"), QStringLiteral("2420338"));
        QCOMPARE(variable("RIEPILOGO.Fatturato Totale"), QStringLiteral("2952811"));
        QCOMPARE(variable("RIEPILOGO.Imponibile Note di Credito"), QStringLiteral("193627"));
        QCOMPARE(variable("Agenti.Denominazione"), QStringLiteral("Rossi Giovanni"));
        QCOMPARE(variable("Azienda.Denominazione"), QStringLiteral("Ferramenta Elettrica Brianza S.r.l."));
        // Credit notes first, then services, then sales; a day's documents by customer code.
        QCOMPARE(fieldValues("RiepAgente.Tipo"), (QStringList{"N", "N", "S", "V", "V", "V", "V"}));
        // The customer codes follow the same order, with a day's documents sorted by customer
        // code.
        QCOMPARE(fieldValues("Clienti.Codice"), (QStringList{"C002", "C002", "C001", "C001", "C002", "C001", "C003"}));
        // The last line is a sales invoice, named by its document-type text.
        QCOMPARE(fieldValues("DOCUMENTI.Tipo Documento").last(), QStringLiteral("Fattura di Vendita"));
        // Each amount times 1936,27 with no decimals; a missing amount as 0.
        QCOMPARE(fieldValues("DOCUMENTI.Imponibile"),
                 (QStringList{"193627", "193627", "387254", "193627", "1936270", "96814", "0"}));
        // mid(1, 3) skips the value given before the job; 50 euro on its own would give 96813,5,
        // which is printed as 96814.
        QCOMPARE(fieldValues("DOCUMENTI.Totale").mid(1, 3), (QStringList{"236225", "472450", "236225"}));
        // The turnover block is printed on the last page of the preview.
        const QString last = m_watch.ui->previews.first().pages.last().plainText();
        for (const char *shows : {"RIEPILOGO PER AGENTE", "Agente AG01 - Rossi Giovanni", "2.420.338", "121.017",
                                  "Provvigioni agente (LIT)", "Fatturato netto", "Nota di Credito"})
            QVERIFY2(last.contains(QString::fromUtf8(shows)), qPrintable(QString::fromUtf8(shows) + "\n" + last));
        // A lire amount carries no decimal part, so the grouped turnover is never followed by a
        // comma.
        QVERIFY2(!last.contains(QStringLiteral("2.420.338,")), qPrintable(last));
    }

    // On the page in lire every turnover line is the sum of the lines of
    // its kind as they print, the net turnover made of them. Four sales of
    // 1,00 euro print 1.936 each (1.936,27): with the period's 50,00 euro
    // sale (96.813,5, printed 96.814) they lose 0,58 lire that a conversion
    // of the kind's euro sum would round back into the total; three would
    // lose 0,31, which rounds away either way.
    void lireTurnoverAddsUpTheLinesPrinted()
    {
        // Four extra sales invoices in July, each with a total of 1 euro, whose lire lines print
        // 1.936 each.
        for (int i = 0; i < 4; ++i)
            addAgentDocument(m_station.database(), DocumentKinds::of("FATVE"), QStringLiteral("2002-07-01"), 1, 1, 1, 0, 1);
        auto window = windowAfterRun();
        choosePrintCurrency(1);
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        const QList<report::ReportPage> &pages = m_watch.ui->previews.first().pages;
        // Imponibile and Totale of each kind, added up from the table's lines.
        QMap<QString, QPair<double, double>> lines;
        int ones = 0;
        for (const report::ReportPage &page : pages) {
            for (const QStringList &line : page.lines) {
                QPair<double, double> &sums = lines[line.value(0)];
                sums.first += QLocale().toDouble(line.value(6));
                sums.second += QLocale().toDouble(line.value(8));
                // Counts the lines whose total prints as 1.936; there must be exactly four, one
                // for each added invoice.
                ones += line.value(8) == QLatin1String("1.936") ? 1 : 0;
            }
        }
        QCOMPARE(ones, 4);
        const report::ReportPage &last = pages.last();
        // Reads the two amounts printed on the last page's line with the given caption.
        const auto printed = [&last](const QString &caption) {
            const QStringList texts = onTheLineOf(last, caption);
            return QPair<double, double>(QLocale().toDouble(texts.value(0)), QLocale().toDouble(texts.value(1)));
        };
        const QPair<double, double> sales = printed(QStringLiteral("Fatture di Vendita"));
        const QPair<double, double> services = printed(QStringLiteral("Fatture di Servizi"));
        const QPair<double, double> notes = printed(QStringLiteral("Note di Credito (a dedurre)"));
        // Each kind's printed turnover must equal the sum of its printed lines, not a conversion
        // of its euro sum.
        QCOMPARE(sales, lines.value(QStringLiteral("Fattura di Vendita")));
        QCOMPARE(services, lines.value(QStringLiteral("Fattura di Servizi")));
        QCOMPARE(notes, lines.value(QStringLiteral("Nota di Credito")));
        // The net line must be built from the three printed kinds, with the credit notes deducted.
        QCOMPARE(printed(QStringLiteral("Fatturato netto")),
                 qMakePair(sales.first + services.first - notes.first, sales.second + services.second - notes.second));
    }

    void agentOfTheLastRunWithThePercentageOfNow()
    {
        auto window = windowAfterRun();
        // The box now names AG02, but without a new run the print still uses the agent of the run.
        window->findChild<QLineEdit *>("tAgente")->setText(QStringLiteral("AG02")); // no new run
        choosePrintCurrency(0);
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        QCOMPARE(variable("Agenti.Codice"), QStringLiteral("AG01"));
        // The percentage is the one now in the window, 3,5, so the commission becomes 1250 × 3,5%
        // = 43,75 where 5% gave 62,50.
        QCOMPARE(variable("RIEPILOGO.Percentuale Provvigione Agente"), QStringLiteral("3,5"));
        QCOMPARE(variable("RIEPILOGO.Provvigioni su Imponibile"), QStringLiteral("43,75"));
        QCOMPARE(variable("RIEPILOGO.Valuta"), QStringLiteral("EURO"));
        // In euro, the amounts print without trailing zeros: 100 and 200, not 100,00.
        QCOMPARE(fieldValues("DOCUMENTI.Imponibile").mid(1, 2), (QStringList{"100", "200"}));
    }

    void creditNotesOnly()
    {
        // From 21/01/2002, the AG02 run finds credit notes only, so the totals checked below are
        // negative.
        auto window = windowAfterRun(QStringLiteral("AG02"), QStringLiteral("21/01/2002"));
        choosePrintCurrency(0);
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        // The first value is the one given before the job, which leaves a single credit-note line.
        QCOMPARE(fieldValues("RiepAgente.Tipo"), (QStringList{"N", "N"}));
        // -30 × 3,5% = -1,05.
        QCOMPARE(variable("RIEPILOGO.Provvigioni su Imponibile"), QStringLiteral("-1,05"));
        QCOMPARE(variable("RIEPILOGO.Fatturato Totale"), QStringLiteral("-36,6"));
        // A print made only of negative amounts still reaches the preview.
        QCOMPARE(m_watch.ui->previews.size(), 1);
    }

    void manyDocumentsBreakOverPagesWithTheTurnoverOnTheLast()
    {
        // Seventy more sales invoices spread over June's days, enough to need more than one page.
        for (int i = 0; i < 70; ++i)
            addAgentDocument(m_station.database(), DocumentKinds::of("FATVE"),
                             QStringLiteral("2002-06-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), 1, i % 3 + 1, 10,
                             2.2, 12.2);
        auto window = windowAfterRun();
        choosePrintCurrency(0);
        m_dialogs->answerPrint(true);
        window->printEntry(PrintEntry::Button);
        // The six lines of the run plus the seventy added.
        QCOMPARE(m_watch.tableLines(), 76);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        const QList<report::ReportPage> &pages = m_watch.ui->previews.first().pages;
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        int lines = 0;
        for (const report::ReportPage &page : pages) {
            lines += int(page.lines.size());
            const bool last = &page == &pages.last();
            // The turnover block must appear on the last page only.
            QCOMPARE(page.plainText().contains(QStringLiteral("Fatturato netto")), last);
            QVERIFY(page.plainText().contains(QStringLiteral("Agente AG01 - Rossi Giovanni")));
            // Every page carries the agent header and its own number out of the total page count.
            QVERIFY(page.plainText().contains(QStringLiteral("Pagina %1 di %2").arg(page.number).arg(pages.size())));
        }
        // Page breaks must neither drop nor repeat a line.
        QCOMPARE(lines, 76);
    }

    void designerInEuroWhateverTheLastCurrency()
    {
        auto window = windowAfterRun();
        choosePrintCurrency(1);
        m_dialogs->answerPrint(false);
        // Leaves the lire as the last currency chosen before the designer opens.
        window->printEntry(PrintEntry::Button); // a lire print, cancelled
        m_watch.recorder.clear();
        m_dialogs->answerFile(project());
        // The layout entry asks for no currency and opens the designer on the answered project.
        window->printEntry(PrintEntry::Layout);
        QCOMPARE(operations(), (QStringList{"clearVariables", "clearFields", "selectProject", "openDesigner"}));
        QCOMPARE(m_watch.ui->designers.size(), 1);
        const report::DesignerRequest &request = m_watch.ui->designers.first();
        QCOMPARE(request.title, QStringLiteral("Modifica Stampa"));
        QVERIFY(request.path.endsWith(QLatin1String("RIEPAGE.lst")));
        // The project file exists, so the designer opens it rather than starting a new one.
        QVERIFY(!request.isNew);
        // The designer's sample values are in euro despite the lire print before.
        QCOMPARE(*request.variables.find(QStringLiteral("RIEPILOGO.Valuta")), QStringLiteral("EURO"));
        QCOMPARE(*request.fields.find(QStringLiteral("DOCUMENTI.Imponibile")), QStringLiteral("100"));
        QVERIFY(request.fields.find(QStringLiteral("Clienti.Denominazione")));
        QVERIFY(request.variables.find(QStringLiteral("Agenti.ProvvAg")));
        // The currency lookup now holds the euro's rate and decimals, "1;2".
        QCOMPARE(m_station.base->lookupResult(2), QStringLiteral("1;2"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void demoAgentStatementAsPdf()
    {
        // The demo's two invoices of AG01 this year, with a few documents more.
        m_station.close();
        // Closed and reopened so that the run works on the demo data with only the documents added
        // below, not with the documents added by init().
        m_dialogs = m_station.open();
        const QSqlDatabase db = m_station.database();
        // The documents are dated in the current year; the run below types no dates.
        const QString year = QString::number(QDate::currentDate().year());
        addAgentDocument(db, DocumentKinds::of("FATVE"), year + "-03-04", 1, 3, 1250.4, 275.09, 1525.49);
        addAgentDocument(db, DocumentKinds::of("FATVE"), year + "-03-18", 1, 1, 86.2, 18.96, 105.16);
        addAgentDocument(db, DocumentKinds::of("FATSE"), year + "-02-25", 1, 2, 320, 70.4, 390.4);
        addAgentDocument(db, DocumentKinds::of("FATNC"), year + "-03-20", 1, 1, 40, 8.8, 48.8);
        auto window = std::make_unique<AgentSummaryWindow>(m_station.base.get());
        window->show();
        window->findChild<QLineEdit *>("tAgente")->setText(QStringLiteral("AG01"));
        window->elabora();
        // The run has to count four before its print is worth checking.
        QCOMPARE(window->lastRun()->counts[0], qint64(4));

        const QString path = QDir(outputFolder()).filePath(QStringLiteral("RIEPAGE-demo.pdf"));
        // Removes any earlier file, so that the page count below is that of this print.
        QFile::remove(path);
        window->report().engine().setPdfFile(path);
        const auto shown = [&window](const char *name) { return window->findChild<QLineEdit *>(name)->text(); };
        const AgentSummaryCriteria &run = window->lastRun()->criteria;
        const QString commission = shown("TotAgeImponEuro");
        choosePrintCurrency(0);
        // Prints straight to PDF with the last run's agent and period and the window's texts for
        // percentage, commission and total commission.
        window->report().print(ReportEngine::ToPdf, false,
                               {run.agentId, run.from, run.to, shown("tperc"), commission, shown("TotAgeEuro")});
        // Any box shown would have interrupted the print; the texts of any such box are joined
        // into the failure message.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // There must be exactly one outcome: the PDF delivered.
        QCOMPARE(m_watch.recorder.outcomes, QList<report::ReportSink::Outcome>{report::ReportSink::Outcome::Delivered});
        // The four documents must fit on a single page.
        QCOMPARE(pdfPageCount(path), 1);
        QString printed;
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += shownText(page);
        for (const char *shows : {"RIEPILOGO PER AGENTE", "Agente AG01 - Rossi Giovanni", "Rossi Giovanni",
                                  "Impresa Edile Colombo S.p.A.", "Nota di Credito", "Fattura di Servizi",
                                  "Fatturato netto", "Pagina 1 di 1"})
            QVERIFY2(printed.contains(QString::fromUtf8(shows)), qPrintable(QString::fromUtf8(shows) + "\n" + printed));
        // The commission, as shown in the window, must appear in the printed text.
        QVERIFY2(printed.contains(commission), qPrintable(commission));
        // Logs where the PDF was written so that a person can open it.
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }
};

QTEST_MAIN(TestAgentReport)
#include "tst_agentreport.moc"
