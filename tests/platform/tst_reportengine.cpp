// The report engine's operations, driven as the document editors drive them.
#include "BaseClass.h"
#include "Error.h"
#include "ReportEngine.h"
#include "ReportSink.h"
#include "ReportTestSupport.h"
#include "ScriptedDialogs.h"

#include <QPrinter>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

using namespace amb::report;
using amb::ui::Icon;

namespace {

// The project file that init writes into each test's fixture folder; run uses it unless a test
// names another.
const QString kProject = QStringLiteral("Fattura.lst");

// Builds one row of three columns. The code is zero-padded to three digits and Importo is the
// number plus one half. For example, number 7 gives "R007", "Articolo 7" and 7.5.
QSqlRecord rowRecord(int number)
{
    QSqlRecord record;
    const auto add = [&record](const QString &name, const QVariant &value) {
        // The field takes its type from the value: a string for the first two columns and a double
        // for Importo, which is why the engine shows it as a number in the locale's form.
        QSqlField field(name, value.metaType());
        field.setValue(value);
        record.append(field);
    };
    add(QStringLiteral("Codice"), QStringLiteral("R%1").arg(number, 3, 10, QLatin1Char('0')));
    add(QStringLiteral("Descrizione"), QStringLiteral("Articolo %1").arg(number));
    add(QStringLiteral("Importo"), number + 0.5);
    return record;
}

// The print run of a document editor: the definitions, the optional printer
// set-up, the job, the options, the page, one table line per row (the base
// object declares the row and prints it), finishing the table while it asks
// to be called again, the end, and the preview.
void printDocument(ReportEngine &engine, amb::base::BaseClass &base, const QString &project, int mode, bool askSetup,
                   int rows)
{
    // Clearing first means a second run in the same test starts from no leftover definitions;
    // thePdfFileIsAskedFor runs twice on one engine.
    engine.clearVariables();
    engine.clearFields();
    engine.defineVariable(QStringLiteral("Doc.Numero"), 7);
    engine.defineVariable(QStringLiteral("Doc.Totale"), 1234.5);
    engine.defineVariable(QStringLiteral("Cliente.Nome"), QStringLiteral("Rossi S.p.A."));
    // This call, with false, declares the row's fields before the job but prints nothing.
    // aPreviewRunsTheWholeJob counts exactly one printTableLine per row, so this call adds none.
    base.declareReportFields(QStringLiteral("Riga"), rowRecord(1), engine, false);
    // The set-up is asked for only when askSetup is set. Cancelling it returns before startJob, so
    // no endJob follows, as the "printer set-up cancelled" row expects.
    if (askSetup && engine.printerSetup(nullptr, project) == ReportEngine::Cancelled)
        return;
    engine.startJob(project, mode, QStringLiteral("Stampa Fattura"), nullptr);
    // Once the job has started, a cancelled options dialog still closes it with endJob.
    if (engine.printOptionsDialog(nullptr, QStringLiteral("Configurazione Stampante")) == ReportEngine::Cancelled) {
        engine.endJob();
        return;
    }
    engine.printPage();
    for (int row = 1; row <= rows; ++row)
        base.declareReportFields(QStringLiteral("Riga"), rowRecord(row), engine, true);
    // Any answer other than CallAgain ends the loop, including the failure code that finishTable
    // gives after a failed startJob. For example, two full pages of rows make the first call ask
    // again and the second answer plainly.
    int answer = 0;
    do {
        answer = engine.finishTable();
    } while (answer == ReportEngine::CallAgain);
    // An abort during printing ends the job and skips the preview, so nothing is shown or kept.
    if (answer == ReportEngine::Cancelled) {
        engine.endJob();
        return;
    }
    engine.endJob();
    // The preview is deleted right after it is shown, so hasPreview is false once run returns.
    if (mode == ReportEngine::ToPreview) {
        engine.showPreview(project, nullptr);
        engine.deletePreview(project);
    }
}

// Takes its own copy and drops only the bare "printTableLine" entries. Entries carrying a result,
// such as "printTableLine=-99", stay, and cancellingStopsTheJob counts them apart.
QStringList withoutLines(QStringList operations)
{
    operations.removeAll(QStringLiteral("printTableLine"));
    return operations;
}

// Prints "on the printer" into a PDF file, so that the printer's road is seen whole.
class PdfPrinterDialogs : public ScriptedDialogs
{
public:
    // The path of the PDF. It must be set before the object is installed, because the print call
    // reads it.
    QString file;
    // Gets one entry for each print call: the set-up and the options dialog each add one when both
    // are asked.
    QList<QPageSize::PageSizeId> papers;
    bool print(QWidget *, QPrinter *printer, const QString &) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        papers << printer->pageLayout().pageSize().id();
        return true;
    }
};

} // namespace

// Each test starts from a fresh report folder holding the invoice project. It gets a new engine
// whose sink is the recorder, a new base object, and scripted dialogs and report UI. cleanup
// destroys the engine and uninstalls both.
class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ReportFolderFixture> m_folder;
    std::unique_ptr<ReportEngine> m_engine;
    std::unique_ptr<amb::base::BaseClass> m_base;
    ReportRecorder m_recorder;
    // Returned by install and used to queue answers and read the message boxes. The test keeps a
    // pointer but does not delete it.
    ScriptedDialogs *m_dialogs = nullptr;
    ScriptedReportUi *m_ui = nullptr;
    // Lines that fill one table page of the invoice, measured once for the whole test case.
    int m_perPage = 0;

    void run(int mode, bool askSetup, int rows, const QString &project = kProject)
    {
        printDocument(*m_engine, *m_base, project, mode, askSetup, rows);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Italian locale makes numbers use a comma for decimals and dots for grouping. For
        // example, 1234.5 with two decimals shows as "1.234,50", which the tests compare against.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        Definitions variables;
        // A hundred lines are laid out so the table must overflow the first page. The first page's
        // line count is then the number that fits.
        QList<Definitions> lines(100);
        for (Definitions &line : lines)
            line.define(QStringLiteral("Riga.Codice"), QStringLiteral("R"));
        m_perPage = int(laidOut(invoiceProject(), variables, lines).pages.first().lines.size());
    }

    void init()
    {
        // The project is written before the engine is made, so the engine's folder already holds
        // it.
        m_folder = std::make_unique<ReportFolderFixture>();
        m_folder->write(kProject, invoiceProject());
        m_engine = std::make_unique<ReportEngine>(m_folder->folder());
        m_engine->setSink(&m_recorder);
        m_base = std::make_unique<amb::base::BaseClass>();
        // The recorder is a member that lives across tests, so it is emptied here.
        m_recorder.clear();
        m_dialogs = ScriptedDialogs::install();
        m_ui = ScriptedReportUi::install();
    }

    void cleanup()
    {
        m_engine.reset();
        // Passing nullptr uninstalls the scripted UI and dialogs, so the next init installs new
        // ones with no queued answers left over.
        ReportUi::install(nullptr);
        amb::ui::Dialogs::install(nullptr);
    }

    void aPreviewRunsTheWholeJob()
    {
        // Two full pages plus five lines give three pages. For example, 20 lines per page makes 45
        // rows laid out as 20, 20 and 5.
        const int rows = 2 * m_perPage + 5;
        // The print answers are used in order: the first goes to the printer set-up, the second to
        // the options dialog.
        m_dialogs->answerPrint(true);  // printer set-up
        m_dialogs->answerPrint(true);  // options
        run(ReportEngine::ToPreview, true, rows);

        QCOMPARE(withoutLines(m_recorder.operations),
                 (QStringList{"clearVariables", "clearFields", "printerSetup", "startJob", "printOptionsDialog",
                              "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}));
        QCOMPARE(m_recorder.operations.count(QStringLiteral("printTableLine")), rows);
        // One progress box for the whole job, however many pages it runs to.
        QCOMPARE(m_ui->progressBoxes, 1);
        QVERIFY(m_dialogs->boxes().isEmpty());

        // The preview shows the three pages, and its pages are gone afterwards.
        QCOMPARE(m_ui->previews.size(), 1);
        const LaidOutReport &preview = m_ui->previews.first();
        QCOMPARE(preview.document.title, QStringLiteral("Stampa Fattura"));
        QCOMPARE(preview.pages.size(), 3);
        QVERIFY(!m_engine->hasPreview(kProject));
        QCOMPARE(m_recorder.pages.size(), 3);
        // The base object's columns reach the lines under its names, numbers in the plain Italian form.
        QCOMPARE(m_recorder.lastValue(QStringLiteral("Riga.Importo"), true), QString::number(rows) + QStringLiteral(",5"));
        QCOMPARE(preview.pages.last().lines.last(),
                 (QStringList{QStringLiteral("R%1").arg(rows, 3, 10, QLatin1Char('0')), QStringLiteral("Articolo %1").arg(rows),
                              QString::number(rows) + QStringLiteral(",50")}));
        // Every row is printed exactly once across the pages, and every page repeats the headings.
        int printed = 0;
        for (const ReportPage &page : preview.pages) {
            QVERIFY(page.headings);
            printed += int(page.lines.size());
        }
        QCOMPARE(printed, rows);
    }

    void theTableGoesOnForTheLastPageObjects()
    {
        // Two full pages: the total under the table needs a third.
        m_dialogs->answerPrint(true);
        // No set-up is asked, so one answer is enough for the options. Exactly two full pages
        // leave no room under the table for the total.
        run(ReportEngine::ToPreview, false, 2 * m_perPage);
        // The first finishTable answers with a code and the loop calls again; the second records
        // no code. The third page holds the total but no table lines.
        QCOMPARE(m_recorder.operations.count(QStringLiteral("finishTable=-998")), 1);
        QCOMPARE(m_recorder.operations.count(QStringLiteral("finishTable")), 1);
        const LaidOutReport &preview = m_ui->previews.first();
        QCOMPARE(preview.pages.size(), 3);
        QVERIFY(preview.pages.last().lines.isEmpty());
        QVERIFY(preview.pages.last().plainText().contains(QStringLiteral("Totale 1.234,50")));
    }

    void cancellingStopsTheJob_data()
    {
        QTest::addColumn<bool>("setup");
        QTest::addColumn<bool>("options");
        QTest::addColumn<int>("abortAt");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("outcome");

        // An outcome of -1 means the sink records none, because the job never started. An abortAt
        // of -1 means no abort.
        QTest::newRow("printer set-up cancelled")
            << false << true << -1 << QStringList{"clearVariables", "clearFields", "printerSetup=-99"} << -1;
        QTest::newRow("options cancelled")
            << true << false << -1
            << QStringList{"clearVariables", "clearFields", "printerSetup", "startJob", "printOptionsDialog=-99", "endJob"}
            << int(ReportSink::Outcome::Cancelled);
        QTest::newRow("aborted while printing")
            << true << true << 10
            << QStringList{"clearVariables", "clearFields", "printerSetup", "startJob", "printOptionsDialog",
                           "printPage", "finishTable=-99", "endJob"}
            << int(ReportSink::Outcome::Aborted);
    }

    void cancellingStopsTheJob()
    {
        QFETCH(bool, setup);
        QFETCH(bool, options);
        QFETCH(int, abortAt);
        QFETCH(QStringList, operations);
        QFETCH(int, outcome);
        m_dialogs->answerPrint(setup);
        m_dialogs->answerPrint(options);
        m_ui->abortAtLine = abortAt;
        run(ReportEngine::ToPreview, true, 30);

        QStringList seen = withoutLines(m_recorder.operations);
        if (abortAt >= 0) {
            // The lines after the abort are refused; the loop itself goes on to the end.
            QCOMPARE(seen.count(QStringLiteral("printTableLine=-99")), 30 - abortAt);
            seen.removeAll(QStringLiteral("printTableLine=-99"));
        }
        QCOMPARE(seen, operations);
        QCOMPARE(m_ui->previews.size(), 0);
        QVERIFY(!m_engine->hasPreview(kProject));
        QVERIFY(m_recorder.pages.isEmpty());
        QCOMPARE(m_recorder.outcomes.size(), outcome < 0 ? 0 : 1);
        if (outcome >= 0)
            QCOMPARE(int(m_recorder.outcomes.first()), outcome);
        QVERIFY(m_dialogs->boxes().isEmpty());
        // After every kind of cancellation the job is closed.
        QVERIFY(!m_engine->jobActive());
    }

    void aJobLeftOpenIsDroppedByTheNext()
    {
        // The options dialog is cancelled and the job is left without endJob. The next run's
        // startJob must drop that job, and then yields one single-page preview of 3 rows.
        m_dialogs->answerPrint(false);
        m_engine->startJob(kProject, ReportEngine::ToPreview, QString(), nullptr);
        QCOMPARE(m_engine->printOptionsDialog(nullptr, QString()), int(ReportEngine::Cancelled));
        // No end: the next run starts afresh.
        m_dialogs->answerPrint(true);
        run(ReportEngine::ToPreview, false, 3);
        QCOMPARE(m_ui->previews.size(), 1);
        QCOMPARE(m_ui->previews.first().pages.size(), 1);
    }

    // A caller that fails halfway through its rows (a database error, say)
    // has printed only part of the document: nothing of it goes out.
    void aJobLeftByAFailureDeliversNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("PDF") << int(ReportEngine::ToPdf);
        QTest::newRow("preview") << int(ReportEngine::ToPreview);
    }

    void aJobLeftByAFailureDeliversNothing()
    {
        QFETCH(int, mode);
        // Setting the PDF file beforehand keeps ToPdf from asking for one. The check afterwards is
        // that the file was never written.
        const QString pdf = m_folder->path(QStringLiteral("a-meta.pdf"));
        m_engine->setPdfFile(pdf);
        m_dialogs->answerPrint(true);
        try {
            QCOMPARE(m_engine->startJob(kProject, mode, QStringLiteral("Stampa Fattura"), nullptr), int(ReportEngine::Ok));
            // The throw leaves this scope before any endJob call, so only the destruction of this
            // object can close the job. The checks below expect the job closed, nothing delivered
            // and one Failed outcome.
            JobEnd end(*m_engine);
            QCOMPARE(m_engine->printOptionsDialog(nullptr, QString()), int(ReportEngine::Ok));
            m_engine->printPage();
            for (int row = 1; row <= 2 * m_perPage; ++row)
                m_base->declareReportFields(QStringLiteral("Riga"), rowRecord(row), *m_engine, true);
            throw amb::Error(QStringLiteral("Errore di prova a metà delle righe"));
        } catch (const amb::Error &) {
        }
        QVERIFY(!m_engine->jobActive());
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(m_ui->previews.size(), 0);
        QVERIFY(!m_engine->hasPreview(kProject));
        QVERIFY(m_recorder.pages.isEmpty());
        QCOMPARE(m_recorder.outcomes, QList<ReportSink::Outcome>{ReportSink::Outcome::Failed});
    }

    void aThreePageTableToPdf()
    {
        const QString pdf = m_folder->path(QStringLiteral("fattura.pdf"));
        m_engine->setPdfFile(pdf);
        run(ReportEngine::ToPdf, false, 2 * m_perPage + 5);
        QCOMPARE(pdfPageCount(pdf), 3);
        QCOMPARE(m_recorder.outcomes, QList<ReportSink::Outcome>{ReportSink::Outcome::Delivered});
        QCOMPARE(m_recorder.pages.size(), 3);
        for (const ReportPage &page : m_recorder.pages) {
            QVERIFY(page.headings);
            QVERIFY(page.plainText().contains(QStringLiteral("Pagina %1 di 3").arg(page.number)));
        }
    }

    void thePdfFileIsAskedFor()
    {
        // Cancelled: nothing is written.
        run(ReportEngine::ToPdf, false, 3);
        QVERIFY(m_recorder.operations.contains(QStringLiteral("printOptionsDialog=-99")));
        QCOMPARE(QDir(m_folder->folder()).entryList({QStringLiteral("*.pdf")}).size(), 0);
        // A name without extension gets ".pdf".
        m_dialogs->answerFile(m_folder->path(QStringLiteral("copia")));
        run(ReportEngine::ToPdf, false, 3);
        QCOMPARE(pdfPageCount(m_folder->path(QStringLiteral("copia.pdf"))), 1);
    }

    void thePrinterGetsTheProjectsPaper()
    {
        auto dialogs = std::make_unique<PdfPrinterDialogs>();
        // The pointer is taken before the move, so the test can still read papers and the file
        // afterwards.
        PdfPrinterDialogs *printer = dialogs.get();
        printer->file = m_folder->path(QStringLiteral("stampante.pdf"));
        amb::ui::Dialogs::install(std::move(dialogs));
        ReportProject a5 = invoiceProject();
        a5.paper = QPageSize::A5;
        // A shorter table, together with m_perPage rows measured on A4, forces the print onto more
        // than one page.
        a5.table->rect.setHeight(100);
        m_folder->write(QStringLiteral("A5.lst"), a5);

        // The project is named "a5.LST" but was written as "A5.lst". The engine still finds it,
        // just as "FATTURA.LST" resolves to Fattura.lst in theDesignerGetsTheValuesDefinedNow.
        run(ReportEngine::ToPrinter, true, m_perPage, QStringLiteral("a5.LST"));
        // Two entries because the set-up and the options each passed through print, and both had
        // the project's A5 paper.
        QCOMPARE(printer->papers, (QList<QPageSize::PageSizeId>{QPageSize::A5, QPageSize::A5}));
        QVERIFY(pdfPageCount(printer->file) >= 2);
        QCOMPARE(m_recorder.outcomes, QList<ReportSink::Outcome>{ReportSink::Outcome::Delivered});
    }

    void aPrinterThatCannotPrintGetsAMessage()
    {
        auto dialogs = std::make_unique<PdfPrinterDialogs>();
        // The folder "manca" is never created, so the PDF cannot be written. The job ends in one
        // critical message box.
        dialogs->file = m_folder->path(QStringLiteral("manca/stampante.pdf"));
        PdfPrinterDialogs *printer = dialogs.get();
        amb::ui::Dialogs::install(std::move(dialogs));
        run(ReportEngine::ToPrinter, false, 3);
        QCOMPARE(printer->boxes().size(), 1);
        QCOMPARE(printer->last().icon, Icon::Critical);
        QVERIFY(printer->last().text.startsWith(QStringLiteral("Impossibile stampare")));
        QVERIFY(m_recorder.operations.contains(QStringLiteral("endJob=-3")));
    }

    void aBadProjectGetsOneMessage_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("message");
        // The cases are a name absent from the folder, a file with an unknown section, a binary
        // file, and a relative path that leaves the folder.
        QTest::newRow("missing") << "FatAcc.lst"
                                 << "Il progetto di stampa \"FatAcc.lst\" non è stato trovato nella cartella dei report.";
        QTest::newRow("bad") << "Rotto.lst" << "Il progetto di stampa \"Rotto.lst\" non è valido (riga 3: sezione sconosciuta [Immagine]).";
        QTest::newRow("foreign") << "Vecchio.lst" << "Il progetto di stampa \"Vecchio.lst\" non è valido (non è un file di testo).";
        QTest::newRow("outside") << "../Fattura.lst"
                                 << "Il progetto di stampa \"../Fattura.lst\" non si trova nella cartella dei report.";
    }

    void aBadProjectGetsOneMessage()
    {
        QFETCH(QString, project);
        QFETCH(QString, message);
        m_folder->write(QStringLiteral("Rotto.lst"), "[Progetto]\nFormato = 1\n[Immagine]\n");
        // The length is given explicitly because the literal holds zero bytes. Built from the
        // pointer alone, the QByteArray would stop at the first zero.
        m_folder->write(QStringLiteral("Vecchio.lst"), QByteArray("\x00\x01\x02 old binary layout\x00", 22));
        m_dialogs->answerPrint(true);
        run(ReportEngine::ToPreview, false, 5, project);

        // Exactly one message, even though startJob fails and the later calls run on.
        QCOMPARE(m_dialogs->texts(), QStringList{message});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Stampa"));
        QCOMPARE(m_dialogs->last().icon, Icon::Critical);
        // After startJob fails, finishTable also fails. Its answer is not CallAgain, so run goes
        // on to endJob without a progress box.
        QVERIFY(m_recorder.operations.contains(QStringLiteral("startJob=-2")));
        QVERIFY(m_recorder.operations.contains(QStringLiteral("finishTable=-1")));
        QCOMPARE(m_ui->progressBoxes, 0);
        QCOMPARE(m_ui->previews.size(), 0);

        // The designer refuses a bad file the same way, and opens a new project on a missing one.
        m_dialogs->clear();
        m_engine->openDesigner(nullptr, QStringLiteral("Modifica Stampa"), project);
        // Only the missing project opens the designer, as a new project at its path inside the
        // folder; bad files get the same message as the print.
        if (project == QLatin1String("FatAcc.lst")) {
            QVERIFY(m_dialogs->boxes().isEmpty());
            QCOMPARE(m_ui->designers.size(), 1);
            QVERIFY(m_ui->designers.first().isNew);
            QCOMPARE(m_ui->designers.first().path, m_folder->path(project));
        } else {
            QCOMPARE(m_dialogs->texts(), QStringList{message});
            QCOMPARE(m_ui->designers.size(), 0);
        }
    }

    void theDesignerGetsTheValuesDefinedNow()
    {
        // Values defined before openDesigner reach it as text in the locale's form. For example,
        // 2.5 arrives as "2,5".
        m_engine->defineVariable(QStringLiteral("Doc.Numero"), 7);
        m_engine->defineField(QStringLiteral("Riga.Importo"), 2.5);
        QCOMPARE(m_engine->openDesigner(nullptr, QStringLiteral("Modifica Stampa"), QStringLiteral("FATTURA.LST")),
                 int(ReportEngine::Ok));
        QCOMPARE(m_ui->designers.size(), 1);
        const DesignerRequest &request = m_ui->designers.first();
        QCOMPARE(request.title, QStringLiteral("Modifica Stampa"));
        QCOMPARE(request.path, m_folder->path(kProject));
        QCOMPARE(request.project, invoiceProject());
        QVERIFY(!request.isNew);
        QCOMPARE(*request.variables.find(QStringLiteral("Doc.Numero")), QStringLiteral("7"));
        QCOMPARE(*request.fields.find(QStringLiteral("Riga.Importo")), QStringLiteral("2,5"));
    }

    void anotherProjectCanBeChosen()
    {
        QString project = kProject;
        // No file answer is queued, so the chooser is cancelled and the project name stays as it
        // was.
        QCOMPARE(m_engine->selectProject(nullptr, project), int(ReportEngine::Cancelled));
        QCOMPARE(project, kProject);
        // The chooser opened on the project to print, not on an empty name.
        QCOMPARE(m_dialogs->fileRequests().last().folder, m_folder->path(kProject));

        m_folder->write(QStringLiteral("Altra.lst"), invoiceProject());
        // The answer uses another case ("ALTRA.lst"). The project comes back spelled as the file
        // is, Altra.lst.
        m_dialogs->answerFile(m_folder->path(QStringLiteral("ALTRA.lst")));
        QCOMPARE(m_engine->selectProject(nullptr, project), int(ReportEngine::Ok));
        QCOMPARE(project, m_folder->path(QStringLiteral("Altra.lst")));

        // A project from another folder is refused with one message box, and the name keeps its
        // previous value.
        ReportFolderFixture elsewhere;
        elsewhere.write(QStringLiteral("Fuori.lst"), invoiceProject());
        m_dialogs->answerFile(elsewhere.path(QStringLiteral("Fuori.lst")));
        QCOMPARE(m_engine->selectProject(nullptr, project), int(ReportEngine::Cancelled));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(project, m_folder->path(QStringLiteral("Altra.lst")));
    }

    void operationsWithoutAJobDoNothing()
    {
        // Without startJob, each operation answers NoJob and shows no preview.
        QCOMPARE(m_engine->printTableLine(), int(ReportEngine::NoJob));
        QCOMPARE(m_engine->finishTable(), int(ReportEngine::NoJob));
        QCOMPARE(m_engine->endJob(), int(ReportEngine::NoJob));
        QCOMPARE(m_engine->showPreview(kProject, nullptr), int(ReportEngine::NoJob));
        QCOMPARE(m_ui->previews.size(), 0);
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
