// The statistics reports: the rows and registry of each kind, the call
// sequence of print, preview and layout designer with each way out, the
// viewer's print button and menu, and a PDF of each statistic written into
// the tests' output folder (tests/output/grafico*-demo.pdf) for a person to
// look at.
#include "ChartAggregator.h"
#include "ChartReport.h"
#include "ReportTestSupport.h"
#include "StatsFixture.h"
#include "VisGrafici.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace statstest;
using report::ReportEngine;

namespace {

// Parses a yyyy-mm-dd string as an ISO date.
QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

// Only Statistic is declared here, so the PDF rows carry the split as an int and cast it back.
Q_DECLARE_METATYPE(amb::stats::Statistic)

class TestReport : public QObject
{
    Q_OBJECT

private:
    Workstation m_station;
    // Set in init from the station's open(), this scripts the answers to dialogs and records the
    // messages shown.
    ScriptedDialogs *m_dialogs = nullptr;
    // Collects the engine's operations, the recorded pages and variable values, and what the
    // report UI was asked to show.
    ReportWatch m_watch;

    // Aggregates the whole of 2002 with notes subtracted by default, choosing every statistics
    // kind for the balance. The report then reads the same rows as the aggregation tests' matching
    // cases.
    void runStatistic(Statistic statistic, Split split = Split::Year, bool notes = true)
    {
        StatisticCriteria criteria;
        criteria.from = day("2002-01-01");
        criteria.to = day("2002-12-31");
        criteria.split = split;
        criteria.subtractNotes = notes;
        const QList<const DocumentKind *> kinds = DocumentKinds::inStatistics();
        criteria.balanceKinds = QSet<const DocumentKind *>(kinds.cbegin(), kinds.cend());
        ChartAggregator aggregator(m_station.database());
        QVERIFY(aggregator.run(statistic, criteria));
    }

    // The report covers the same period as runStatistic. The tag selects which statistic it
    // prints, as rowsOfEachKind shows for each tag.
    std::unique_ptr<ChartReport> report(const QString &tag)
    {
        auto result = std::make_unique<ChartReport>(*m_station.base, nullptr);
        result->setTag(tag);
        result->setPeriod(day("2002-01-01"), day("2002-12-31"));
        return result;
    }

    QStringList operations() const { return m_watch.operations(); }
    int tableLines() const { return m_watch.tableLines(); }

    // Layout projects live in the report folder inside the station's folder.
    QString project(const char *name) const
    {
        return QDir(m_station.folder->folder()).filePath(QStringLiteral("report/") + QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_station.open();
        addFixtureDocuments(m_station.database());
        // The watch starts after the fixture is loaded.
        m_watch.start();
    }

    void cleanup()
    {
        // The watch stops before the station closes.
        m_watch.stop();
        m_station.close();
    }

    void rowsOfEachKind_data()
    {
        QTest::addColumn<Statistic>("statistic");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("lines"); // idAnag | registry name | Anno | Mese, in report order
        QTest::newRow("sales join the customers") << Statistic::Sales << "venduto"
                                                  << QStringList{"#ELIMINATI#||2002|0",
                                                                 "C001|Elettroimpianti Brambilla S.n.c.|2002|0",
                                                                 "C002|Impresa Edile Colombo S.p.A.|2002|0",
                                                                 "C003|Ferramenta Rota di Rota Luca|2002|0"};
        QTest::newRow("services join the customers")
            << Statistic::Services << "servizi" << QStringList{"C001|Elettroimpianti Brambilla S.n.c.|2002|0"};
        QTest::newRow("purchases join the suppliers")
            << Statistic::Purchases << "acquistato"
            << QStringList{"#ELIMINATI#||2002|0", "F001|Distribuzione Materiale Elettrico Nord S.p.A.|2002|0",
                           "F002|Utensilerie Riunite Bresciane S.r.l.|2002|0",
                           "F003|Viteria Comasca S.n.c.|2002|0"};
        QTest::newRow("the balance joins nothing") << Statistic::Balance << "bilancio"
                                                   << QStringList{"Bilancio|<none>|2002|0"};
    }

    void rowsOfEachKind()
    {
        QFETCH(Statistic, statistic);
        QFETCH(QString, tag);
        QFETCH(QStringList, lines);
        runStatistic(statistic);
        QStringList got;
        // Each row is read back through the report's own query. The balance's query has no
        // Denominazione column, and #ELIMINATI# matches no registry entry, so its name is empty.
        for (const QSqlRecord &row : report(tag)->rows()) {
            const QString name = row.indexOf(QStringLiteral("Denominazione")) < 0
                                     ? QStringLiteral("<none>")
                                     : row.value(QStringLiteral("Denominazione")).toString();
            got << QStringList{row.value(0).toString(), name, row.value(1).toString(), row.value(2).toString()}.join('|');
        }
        QCOMPARE(got, lines);
    }

    void previewPrintsEveryRowThenShowsIt()
    {
        runStatistic(Statistic::Sales, Split::Month);
        // No print answer is scripted yet, so the options dialog ends as in the cancelled case:
        // the job starts and ends without printing a page.
        report(QStringLiteral("venduto"))->print(ReportEngine::ToPreview, false);
        QCOMPARE(operations(), (QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99",
                                            "endJob"}));
        // Clearing the recorder keeps the second call's operations separate from the first call's.
        m_watch.recorder.clear();
        m_dialogs->answerPrint(true);
        report(QStringLiteral("venduto"))->print(ReportEngine::ToPreview, false);
        QCOMPARE(operations(), (QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog",
                                            "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}));
        // There is one line for each of the seven rows of monthly sales less credit notes.
        QCOMPARE(tableLines(), 7);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        QCOMPARE(m_watch.ui->progressBoxes, 2);
        // The period prints with day, month and year in dd/MM/yyyy order.
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("Statistica.Periodo")), QStringLiteral("dal 01/01/2002 al 31/12/2002"));
        // Sales less credit notes, in euro.
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("Statistica.Totale")), QStringLiteral("217,6"));
        // The 180 is 120.00 + 45.00 + 10.00 + 5.00 of taxable, and the 37,6 is 26.60 + 10.00 +
        // 0.00 + 1.00 of tax. The variables drop trailing zeros, unlike the printed 217,60.
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("Statistica.Totale Imponibile")), QStringLiteral("180"));
        QCOMPARE(m_watch.recorder.lastValue(QStringLiteral("Statistica.Totale Imposta")), QStringLiteral("37,6"));
        // January's and April's rows are on the first page; April's comes only from C002's credit
        // note.
        const QString text = m_watch.ui->previews.first().pages.first().plainText();
        QVERIFY2(text.contains(QStringLiteral("Gen.")) && text.contains(QStringLiteral("Apr.")), qPrintable(text));
        // The grand total prints on the last page with two decimals.
        QVERIFY2(m_watch.ui->previews.first().pages.last().plainText().contains(QStringLiteral("217,60")), qPrintable(text));
    }

    // The totals are the sums of the lines as they print, also when the
    // work table holds amounts past the cent (each line 0,004 more prints
    // the same, and seven of them would add a cent to the totals).
    void totalsAddUpTheLinesPrinted()
    {
        runStatistic(Statistic::Sales, Split::Month);
        // Adding 0.004 leaves each printed amount the same, while the raw sum of the seven lines
        // grows by 0.028 in each column.
        Sql::exec(m_station.database(), QStringLiteral("UPDATE main.Grafico SET ImponibileEuro = ImponibileEuro + 0.004, "
                                                       "ImpostaEuro = ImpostaEuro + 0.004, TotaleEuro = TotaleEuro + 0.004"));
        m_dialogs->answerPrint(true);
        report(QStringLiteral("venduto"))->print(ReportEngine::ToPreview, false);
        QCOMPARE(m_watch.ui->previews.size(), 1);
        double taxable = 0.0;
        double tax = 0.0;
        double total = 0.0;
        for (const report::ReportPage &page : m_watch.ui->previews.first().pages) {
            for (const QStringList &line : page.lines) {
                taxable += QLocale().toDouble(line.value(5));
                tax += QLocale().toDouble(line.value(6));
                total += QLocale().toDouble(line.value(7));
            }
        }
        const QString last = m_watch.ui->previews.first().pages.last().plainText();
        // Each total must appear as a whole line on the last page, formatted as the lines are, so
        // it equals the sum of what was printed.
        for (const double sum : {taxable, tax, total})
            QVERIFY2(last.contains(QStringLiteral("\n") + Amounts::groupedText(sum, 2) + QStringLiteral("\n")),
                     qPrintable(Amounts::groupedText(sum, 2) + QStringLiteral(" in\n") + last));
    }

    void wayOutOfEachStep_data()
    {
        QTest::addColumn<bool>("chooseProject");
        QTest::addColumn<QString>("chosen");   // "" cancels the project choice
        QTest::addColumn<bool>("printOptions"); // the print options dialog answered
        // This is the table line at which the UI aborts the print; -1 never aborts.
        QTest::addColumn<int>("abortAtLine");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<int>("previews");
        const QString cli = QStringLiteral("graficocli.lst");
        // With no file scripted, the project choice is cancelled and nothing after it runs.
        QTest::newRow("project choice cancelled: nothing starts")
            << true << QString() << true << -1
            << QStringList{"clearVariables", "clearFields", "selectProject=-99"} << 0;
        QTest::newRow("project chosen, then the preview")
            << true << cli << true << -1
            << QStringList{"clearVariables", "clearFields", "selectProject", "startJob", "printOptionsDialog",
                           "printPage", "finishTable", "endJob", "showPreview", "deletePreview"}
            << 1;
        // Without chooseProject there is no selectProject step. A false print answer then ends the
        // job right after the options dialog.
        QTest::newRow("print options cancelled: the job ends, no preview")
            << false << QString() << false << -1
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"} << 0;
        // Aborting at the second table line makes finishTable fail too, yet the job still ends.
        QTest::newRow("aborted during the print: the job ends, no preview")
            << false << QString() << true << 2
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog", "printPage",
                           "printTableLine=-99", "finishTable=-99", "endJob"}
            << 0;
    }

    void wayOutOfEachStep()
    {
        QFETCH(bool, chooseProject);
        QFETCH(QString, chosen);
        QFETCH(bool, printOptions);
        QFETCH(int, abortAtLine);
        QFETCH(QStringList, operations);
        QFETCH(int, previews);
        runStatistic(Statistic::Sales);
        // A file answer is scripted only when a project name is given.
        if (!chosen.isEmpty())
            m_dialogs->answerFile(project(chosen.toLatin1().constData()));
        m_dialogs->answerPrint(printOptions);
        m_watch.ui->abortAtLine = abortAtLine;
        report(QStringLiteral("venduto"))->print(ReportEngine::ToPreview, chooseProject);
        QCOMPARE(this->operations(), operations);
        // The layout chooser opens on the statistic's own project.
        if (chooseProject)
            QCOMPARE(m_dialogs->fileRequests().last().folder, project("graficocli.lst"));
        QCOMPARE(m_watch.ui->previews.size(), previews);
        // None of these ways out may raise a message box.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
    }

    void emptyWorkTableIsANotice()
    {
        // With the work table empty, both print and design stop with one notice each.
        ChartTable::clear(m_station.database());
        report(QStringLiteral("venduto"))->print(ReportEngine::ToPreview, true);
        report(QStringLiteral("bilancio"))->design();
        QCOMPARE(m_dialogs->texts(), (QStringList{"Nessuna Giacenza da stampare!",
                                                  "Impossibile Modificare La Stampa. Nessuna Giacenza da stampare!"}));
        QVERIFY(!m_watch.recorder.operations.contains(QStringLiteral("startJob")));
        QVERIFY(m_watch.ui->designers.isEmpty());
    }

    void designerAfterTheProjectChoice()
    {
        runStatistic(Statistic::Purchases);
        report(QStringLiteral("acquistato"))->design();
        QVERIFY(m_watch.ui->designers.isEmpty()); // choice cancelled
        // The first design found no scripted file and stopped. This time the purchases project is
        // given, and the designer opens on it as an existing file, offering the suppliers' fields
        // and the statistic's variables.
        m_dialogs->answerFile(project("graficofor.lst"));
        report(QStringLiteral("acquistato"))->design();
        QCOMPARE(m_watch.ui->designers.size(), 1);
        const report::DesignerRequest &request = m_watch.ui->designers.first();
        QCOMPARE(request.title, QStringLiteral("Modifica Stampa"));
        QVERIFY(request.path.endsWith(QLatin1String("graficofor.lst")));
        QVERIFY(!request.isNew);
        QVERIFY(request.fields.find(QStringLiteral("Fornitori.Denominazione")));
        QVERIFY(request.fields.find(QStringLiteral("Grafico.TotaleEuro")));
        QVERIFY(request.variables.find(QStringLiteral("Statistica.Totale")));
        QVERIFY(request.variables.find(QStringLiteral("Azienda.Denominazione")));
    }

    // The viewer's print button and its menu: which questions come, and which
    // way the report goes after each.
    void viewerPrintMenu_data()
    {
        QTest::addColumn<QString>("item"); // "" the button itself
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("operations");
        QTest::newRow("the button previews without the project choice")
            << QString() << "Si desidera visualizzare l'anteprima della Stampa?" << true
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"};
        QTest::newRow("Anteprima offers the project choice")
            << "BAnteprima" << "Si desidera visualizzare l'anteprima della Stampa?" << true
            << QStringList{"clearVariables", "clearFields", "selectProject=-99"};
        QTest::newRow("Stampa Diretta prints without the choice")
            << "BStampa" << "Si desidera stampare l'anagrafico Articoli?" << true
            << QStringList{"clearVariables", "clearFields", "startJob", "printOptionsDialog=-99", "endJob"};
        QTest::newRow("Modifica Layout offers the choice")
            << "BModifica" << "Si desidera modificare la Stampa?" << true
            << QStringList{"clearVariables", "clearFields", "selectProject=-99"};
        QTest::newRow("No does nothing") << "BModifica" << "Si desidera modificare la Stampa?" << false << QStringList{};
    }

    void viewerPrintMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(QStringList, operations);
        runStatistic(Statistic::Sales);
        VisGrafici viewer(*m_station.base);
        viewer.setTag(QStringLiteral("venduto"));
        m_watch.recorder.clear();
        // The single scripted yes or no answers the one question the action asks.
        m_dialogs->answer(yes ? ui::Button::Yes : ui::Button::No);
        // BStampa names both the viewer's own button action and a menu item.
        // FindDirectChildrenOnly picks the button, while the menu lookup reaches the items.
        QAction *action = item.isEmpty()
                              ? viewer.findChild<QAction *>(QStringLiteral("BStampa"), Qt::FindDirectChildrenOnly)
                              : viewer.findChild<QMenu *>(QStringLiteral("MenuStampa"))->findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{question});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        // No print answer is scripted. A yes therefore ends either at the options dialog or at the
        // project choice, whichever the action reaches first.
        QCOMPARE(this->operations(), operations);
    }

    void statisticsAsPdf_data()
    {
        QTest::addColumn<Statistic>("statistic");
        QTest::addColumn<int>("split");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shows");
        // 217,60 is sales less credit notes, matching the preview total.
        QTest::newRow("sales") << Statistic::Sales << int(Split::Month) << "venduto" << "graficocli-demo.pdf"
                               << QStringList{"STATISTICA DEL VENDUTO", "Periodo dal 01/01/2002 al 31/12/2002",
                                              "Elettroimpianti Brambilla S.n.c.", "Gen.", "Totali del periodo",
                                              "217,60", "Pagina 1 di 1"};
        // 18,00 is C001's only service invoice.
        QTest::newRow("services") << Statistic::Services << int(Split::Year) << "servizi" << "graficoser-demo.pdf"
                                  << QStringList{"STATISTICA DEI SERVIZI", "MONZA", "18,00"};
        // -3,00 is F003's May debit note. 35,00 is the purchases total: 30.00 + 6.00 + 4.00 - 2.00
        // - 3.00.
        QTest::newRow("purchases") << Statistic::Purchases << int(Split::Month) << "acquistato"
                                   << "graficofor-demo.pdf"
                                   << QStringList{"STATISTICA DEGLI ACQUISTI", "Viteria Comasca S.n.c.", "Mag.",
                                                  "-3,00", "35,00"};
        // 270,60 is the balance of all kinds, as in the aggregation tests.
        QTest::newRow("balance") << Statistic::Balance << int(Split::Month) << "bilancio" << "graficobil-demo.pdf"
                                 << QStringList{"BILANCIO", "Mar.", "270,60"};
    }

    void statisticsAsPdf()
    {
        QFETCH(Statistic, statistic);
        QFETCH(int, split);
        QFETCH(QString, tag);
        QFETCH(QString, file);
        QFETCH(QStringList, shows);
        runStatistic(statistic, Split(split));
        const QString path = QDir(outputFolder()).filePath(file);
        // Removing any earlier file means the page count below reads this run's PDF.
        QFile::remove(path);
        auto chart = report(tag);
        chart->engine().setPdfFile(path);
        chart->print(ReportEngine::ToPdf, false);
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // The sink must report a single delivered outcome, and the file must hold exactly one
        // page.
        QCOMPARE(m_watch.recorder.outcomes, QList<report::ReportSink::Outcome>{report::ReportSink::Outcome::Delivered});
        QCOMPARE(pdfPageCount(path), 1);
        QString printed;
        // The checked texts come from the recorded pages, not from the PDF file.
        for (const report::ReportPage &page : m_watch.recorder.pages)
            printed += shownText(page);
        for (const QString &text : shows)
            QVERIFY2(printed.contains(text), qPrintable(text + QStringLiteral(" in\n") + printed));
        // The path is logged so a person can open the file.
        qInfo("%s", qPrintable(QStringLiteral("PDF: ") + path));
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
