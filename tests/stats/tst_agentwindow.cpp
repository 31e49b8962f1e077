// The agent summary window: the module member that opens it, its first
// activation (work table emptied, the fiscal year's period), the customer
// and agent boxes with their decoding, look-ups and key filters, "Elabora"
// with its check, its totals, lists and commission, what a later change of
// the criteria does, and a database failure.
#include "ModelChecks.h"
#include "AgentFixture.h"
#include "AgentSummaryWindow.h"
#include "Clock.h"
#include "FormHandle.h"
#include "ModalDriver.h"
#include "RowWindowModel.h"
#include "SummaryDocumentsModel.h"
#include "VeltoClass.h"
#include "WindowChecks.h"
#include "WindowedGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace agenttest;
using namespace statstest;

class TestAgentWindow : public QObject
{
    Q_OBJECT

private:
    statstest::Workstation m_station;
    ScriptedDialogs *m_dialogs = nullptr;

    // The window, with Qt's model tester on its grids' models.
    std::unique_ptr<AgentSummaryWindow> openWindow()
    {
        auto window = std::make_unique<AgentSummaryWindow>(m_station.base.get());
        window->show();
        modelchecks::watchGridModels(window.get());
        return window;
    }

    // The nine sums and the two commissions as the boxes show them.
    static QStringList shown(const QWidget &window)
    {
        QStringList texts;
        for (const char *kind : {"VE", "SE", "NC"}) {
            for (int i = 1; i <= 3; ++i)
                texts << text(window, QStringLiteral("Tot%1%2").arg(QString::fromLatin1(kind)).arg(i));
        }
        return texts << text(window, "TotAgeImponEuro") << text(window, "TotAgeEuro");
    }
    // A row of a grid as its cells joined by "|".
    static QString rowText(const QModelIndex &row)
    {
        QStringList cells;
        for (int column = 0; column < row.model()->columnCount(); ++column)
            cells << row.siblingAtColumn(column).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    // The rows of a list as rowText shows them.
    static QStringList listed(const QWidget &window, const QString &grid)
    {
        QStringList rows;
        const QAbstractItemModel *model = window.findChild<QTableView *>(grid)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << rowText(model->index(row, 0));
        return rows;
    }
    // 230 more invoices of AG01 for C001, three a day from 1 June 2002
    // (after the fixture's four of January to May): the i-th numbered
    // 100 + i, taxable i, tax i x 0,22, total i x 1,22. Answers how many.
    int addJuneInvoices()
    {
        const int added = 2 * NumberedRecordModel::kDefaultPageSize + 30;
        Sql::exec(m_station.database(),
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                                 "idAgente, ImpostaFATVELire, ImpostaFATVElEURO, ImponFATVELire, ImponFATVElEURO, "
                                 "TotFATVELire, TotFATVElEURO) "
                                 "SELECT date('2002-06-01', '+' || (i / 3) || ' days'), 100 + i, (100 + i) || '/2002', "
                                 "'VEN', 1, 'Cliente 1', 1, 0, i * 0.22, 0, i, 0, i * 1.22 FROM n")
                      .arg(added));
        return added;
    }
    // The i-th of them as its row of the list shows it.
    static QString juneInvoice(int i)
    {
        return QStringLiteral("%1|%2/2002|%2|VEN|C001|Elettroimpianti Brambilla S.n.c.|%3")
            .arg(QDate(2002, 6, 1).addDays(i / 3).toString(QStringLiteral("dd/MM/yyyy")))
            .arg(100 + i)
            .arg(Amounts::plainText(i * 1.22));
    }
    // The sales invoices' grid, the page of the lists brought to the front and laid out.
    static QTableView *salesGridInSight(QWidget &window)
    {
        window.findChild<QTabWidget *>("TabDoc")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        return window.findChild<QTableView *>("GridVE");
    }
    static void criteria(QWidget &window, const QString &from, const QString &to, const QString &agent)
    {
        type(window, "RicDT1", from);
        type(window, "RicDT2", to);
        type(window, "tAgente", agent);
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_station.open();
        addAgentDocuments(m_station.database());
        Clock::setFixed(QDateTime(QDate(2002, 6, 15), QTime(9, 0)));
    }

    void cleanup()
    {
        Clock::reset();
        m_station.close();
    }

    void moduleMemberOpensAndClosesTheWindow()
    {
        invoicing::VeltoClass module;
        module.setObjBase(m_station.base.get());
        auto *member = qobject_cast<FormHandle *>(module.objRIEPAGE());
        QVERIFY(member);
        const int before = m_station.base->openFormsCount();
        QVERIFY(member->Show());
        auto *window = qobject_cast<AgentSummaryWindow *>(member->window());
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("FRMRIEPAGE"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Ambrivo V : Riepilogo per Agente"));
        QVERIFY(window->isVisible());
        QCOMPARE(m_station.base->openFormsCount(), before + 1);
        auto *tabs = window->findChild<QTabWidget *>("TabDoc");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Elaborazione"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Elenco Documenti"));
        QCOMPARE(window->action("BElabora")->text(), QStringLiteral("   Elabora   "));
        // Everything in sight: the toolbar, no box over another, every list's columns.
        QCOMPARE(hiddenTools(window), QStringList());
        QCOMPARE(overlappingBoxes(tabs->widget(0)), QStringList());
        tabs->setCurrentIndex(1);
        for (const char *grid : {"GridVE", "GridSE", "GridNC"})
            QCOMPARE(clippedColumns(window->findChild<QTableView *>(grid)), QStringList());
        window->action("BEsci")->trigger();
        QTRY_VERIFY(!member->isLoaded());
        QCOMPARE(m_station.base->openFormsCount(), before);
        module.setObjBase(nullptr);
    }

    void firstActivationEmptiesTheWorkTableEveryLoad()
    {
        addPreviousRow(m_station.database());
        Sql::exec(m_station.database(), QStringLiteral("INSERT INTO data.Esercizio (Codice, DTIn, DTFi) VALUES "
                                                       "('0102', '2001-07-01', '2002-06-30')"));
        m_station.base->values().fiscalYearCode = QStringLiteral("0102");
        auto window = openWindow();
        QVERIFY(workTable(m_station.database()).isEmpty());
        QCOMPARE(text(*window, "RicDT1"), QStringLiteral("01/07/2001"));
        QCOMPARE(text(*window, "RicDT2"), QStringLiteral("30/06/2002"));
        for (const char *name : {"tRicCodCli", "tRicDescCli", "tAgente", "tDescAgente", "tperc"})
            QCOMPARE(text(*window, QString::fromLatin1(name)), QString());
        QCOMPARE(shown(*window), QStringList(11, QStringLiteral("0")));
        QVERIFY(listed(*window, "GridVE").isEmpty());

        // A run, then the window closed and opened again: the work table is emptied again.
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        QCOMPARE(workTable(m_station.database()).size(), 6);
        window.reset();
        QCOMPARE(workTable(m_station.database()).size(), 6); // nothing happens at the unload
        window = openWindow();
        QVERIFY(workTable(m_station.database()).isEmpty());
        // Without the fiscal year in the archive: the calendar year.
        m_station.base->values().fiscalYearCode = QStringLiteral("1999");
        window = openWindow();
        QCOMPARE(text(*window, "RicDT1"), QStringLiteral("01/01/2002"));
        QCOMPARE(text(*window, "RicDT2"), QStringLiteral("31/12/2002"));
    }

    void agentBoxesDecodeAndBringTheRate()
    {
        auto window = openWindow();
        type(*window, "tAgente", "ag02");
        QCOMPARE(text(*window, "tAgente"), QStringLiteral("AG02")); // written back from the id
        QCOMPARE(text(*window, "tDescAgente"), QStringLiteral("Bianchi Laura"));
        QCOMPARE(text(*window, "tAgenteAppo"), QStringLiteral("2"));
        QCOMPARE(text(*window, "tperc"), QStringLiteral("3,5"));
        QCOMPARE(text(*window, "TotAgeImponEuro"), QStringLiteral("0,00"));
        // A code of nobody: no name; the id and the percentage stay, and the check refuses it.
        type(*window, "tAgente", "AG9");
        QCOMPARE(text(*window, "tDescAgente"), QString());
        QCOMPARE(text(*window, "tAgenteAppo"), QStringLiteral("2"));
        QCOMPARE(text(*window, "tperc"), QStringLiteral("3,5"));
        QVERIFY(window->validateAgentSummary());
        QCOMPARE(window->errorLine(), QStringLiteral("Errore : Codice Agente Errato"));
        QCOMPARE(window->focusWidget(), box(*window, "tAgente"));
        // The look-up chooses by id.
        chooseInLookup(QStringLiteral("Rossi"));
        QTest::mouseDClick(box(*window, "tDescAgente"), Qt::LeftButton);
        QCOMPARE(text(*window, "tAgente"), QStringLiteral("AG01"));
        QCOMPARE(text(*window, "tDescAgente"), QStringLiteral("Rossi Giovanni"));
        QCOMPARE(text(*window, "tperc"), QStringLiteral("5"));
        QVERIFY(!window->validateAgentSummary());
        QCOMPARE(window->errorLine(), QString());
    }

    void customerBoxesDecode()
    {
        auto window = openWindow();
        type(*window, "tRicCodCli", "c002");
        QCOMPARE(text(*window, "tRicCodCli"), QStringLiteral("C002"));
        QCOMPARE(text(*window, "tRicDescCli"), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(text(*window, "tAppoRicCli"), QStringLiteral("2"));
        chooseInLookup(QStringLiteral("Rota"));
        QTest::mouseDClick(box(*window, "tRicCodCli"), Qt::LeftButton);
        QCOMPARE(text(*window, "tRicCodCli"), QStringLiteral("C003"));
        QCOMPARE(text(*window, "tRicDescCli"), QStringLiteral("Ferramenta Rota di Rota Luca"));
        QCOMPARE(text(*window, "tAppoRicCli"), QStringLiteral("3"));
        // The percentage's keys pass through the base object's number filter.
        auto *percentage = box(*window, "tperc");
        percentage->clear();
        QTest::keyClicks(percentage, QStringLiteral("1a2,5"));
        QCOMPARE(percentage->text(), QStringLiteral("12,5"));
    }

    void elaboraShowsSumsListsAndCommission()
    {
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->action("BElabora")->trigger();
        QCOMPARE(window->errorLine(), QString());
        QVERIFY(m_dialogs->boxes().isEmpty());
        // At 5 %: (1150 + 200 - 100) and (1403 + 244 - 122).
        QCOMPARE(shown(*window), (QStringList{"1150", "258", "1403", "200", "44", "244", "100", "22", "122", "62,50",
                                              "76,25"}));
        QCOMPARE(listed(*window, "GridVE"),
                 (QStringList{"15/01/2002|1/2002|1|VEN|C002|Impresa Edile Colombo S.p.A.|1220",
                              "15/01/2002|2/2002|2|VEN|C001|Elettroimpianti Brambilla S.n.c.|122",
                              "01/03/2002|3/2002|3|VEN|C001|Elettroimpianti Brambilla S.n.c.|61",
                              "05/05/2002|4/2002|4|VEN|C003|Ferramenta Rota di Rota Luca|"}));
        QCOMPARE(listed(*window, "GridSE"),
                 QStringList{"14/02/2002|1/2002|1|VEN|C001|Elettroimpianti Brambilla S.n.c.|244"});
        QCOMPARE(listed(*window, "GridNC"), QStringList{"05/04/2002|1/2002|1|VEN|C002|Impresa Edile Colombo S.p.A.|122"});
        const QAbstractItemModel *model = window->findChild<QTableView *>("GridVE")->model();
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"Data Fattura", "Numero", "NumInt", "Causale", "Cliente", "Denominazione",
                                        "Tot. Fattura"}));

        // A new percentage recomputes the commission at once; a new agent
        // brings its rate, but the sums and lists stay those of the run.
        type(*window, "tperc", "10");
        QCOMPARE(shown(*window).mid(9), (QStringList{"125,00", "152,50"}));
        type(*window, "tAgente", "AG02");
        QCOMPARE(shown(*window), (QStringList{"1150", "258", "1403", "200", "44", "244", "100", "22", "122", "43,75",
                                              "53,38"}));
        QCOMPARE(listed(*window, "GridVE").size(), 4);
        QCOMPARE(workTable(m_station.database()).size(), 6);
        type(*window, "tperc", "x");
        QCOMPARE(shown(*window).mid(9), (QStringList{"0", "0"}));
    }

    void sumsOfThousandsOfDocumentsShowNoBinaryNoise()
    {
        const QList<qint64> cents = addInvoicesWithBinaryRemainders(m_station.database());
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        const QStringList texts = shown(*window);
        // The boxes show taxable amount, VAT and total.
        const qint64 expected[] = {cents.at(1), cents.at(0), cents.at(2)};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(showsCents(texts.at(i), expected[i]), qPrintable(texts.at(i)));
    }

    // A list longer than the pages a grid reads at a time shows its whole
    // length from the start: the scroll bar dragged to its end, or Ctrl+End,
    // brings the last document into sight, the bar dragged to its middle the
    // documents standing there, Ctrl+Home the first again; the grid itself
    // knows only the rows in sight; the sums count every document.
    void longListShowsTheDocumentsWhereTheBarIs_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("scroll bar at its end") << "end";
        QTest::newRow("Ctrl+End") << "Ctrl+End";
        QTest::newRow("scroll bar in the middle") << "middle";
        QTest::newRow("Ctrl+End, then Ctrl+Home") << "Ctrl+Home";
    }

    void longListShowsTheDocumentsWhereTheBarIs()
    {
        QFETCH(QString, move);
        const int added = addJuneInvoices();
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        // 1150 + 26565, 258 + 5844,3, 1403 + 32409,3.
        QCOMPARE(shown(*window).mid(0, 3), (QStringList{"27715", "6102,3", "33812,3"}));

        auto *grid = salesGridInSight(*window);
        // The grid holds the rows in sight and the one partly shown below them.
        const int inSight = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        QVERIFY(inSight >= 3);
        const QAbstractItemModel *model = grid->model();
        QCOMPARE(model->rowCount(), inSight + 1);
        // Its scroll bar spans every document.
        QScrollBar *bar = WindowedGrid::around(grid)->scrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 4 + added - inSight);
        QCOMPARE(bar->pageStep(), inSight);
        // The document to check (its place in the list) and the row that shows it.
        int document = 4 + added - 1;
        if (move.startsWith(QLatin1String("Ctrl"))) {
            grid->setFocus();
            grid->setCurrentIndex(model->index(0, 0));
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            if (move == QLatin1String("Ctrl+Home")) {
                QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
                document = 0;
            }
            QCOMPARE(WindowedGrid::around(grid)->currentRow(), document);
            QCOMPARE(grid->currentIndex().row(), document - bar->value());
        } else if (move == QLatin1String("end")) {
            bar->setValue(bar->maximum());
        } else {
            bar->setValue(bar->maximum() / 2);
            document = bar->maximum() / 2;
        }
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), move == QLatin1String("middle") ? bar->maximum() / 2
                               : move == QLatin1String("Ctrl+Home")   ? 0
                                                                      : bar->maximum());
        QVERIFY2(model->rowCount() <= inSight + 1, qPrintable(QString::number(model->rowCount())));
        const QModelIndex checked = model->index(document - bar->value(), 0);
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(checked)));
        if (move == QLatin1String("middle"))
            QCOMPARE(grid->indexAt(QPoint(0, 0)), checked);
        const QString cells = rowText(checked);
        if (move == QLatin1String("Ctrl+Home"))
            QCOMPARE(cells, QStringLiteral("15/01/2002|1/2002|1|VEN|C002|Impresa Edile Colombo S.p.A.|1220"));
        else
            QCOMPARE(cells, juneInvoice(document - 3));
        if (move != QLatin1String("middle") && move != QLatin1String("Ctrl+Home"))
            QCOMPARE(cells, QStringLiteral("16/08/2002|330/2002|330|VEN|C001|Elettroimpianti Brambilla S.n.c.|280,6"));
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    // The arrows and page keys past the rows in sight move the rows shown:
    // the next (previous) document becomes current, in sight, with its cells.
    void keysMovePastTheRowsInSight()
    {
        addJuneInvoices();
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        auto *grid = salesGridInSight(*window);
        WindowedGrid *windowed = WindowedGrid::around(grid);
        QVERIFY(windowed);
        const int inSight = windowed->rows()->rowsInSight();
        const QAbstractItemModel *model = grid->model();
        grid->setFocus();
        // The last row fully in sight, then Down.
        grid->setCurrentIndex(model->index(inSight - 1, 1));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(windowed->currentRow(), inSight);
        QCOMPARE(windowed->scrollBar()->value(), 1);
        QCOMPARE(grid->currentIndex().row(), inSight - 1);
        QCOMPARE(grid->currentIndex().data().toString(), juneInvoice(inSight - 3).section(QLatin1Char('|'), 1, 1));
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
        // Page Down a whole screen on; Up at the top row brings the one above.
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(windowed->currentRow(), 2 * inSight);
        QCOMPARE(grid->currentIndex().data().toString(), juneInvoice(2 * inSight - 3).section(QLatin1Char('|'), 1, 1));
        windowed->scrollBar()->setValue(windowed->currentRow());
        QCOMPARE(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(windowed->currentRow(), 2 * inSight - 1);
        QCOMPARE(windowed->scrollBar()->value(), 2 * inSight - 1);
        QCOMPARE(grid->currentIndex().row(), 0);
        // The current document out of sight is current again when it comes back.
        windowed->scrollBar()->setValue(windowed->scrollBar()->maximum());
        QVERIFY(!grid->currentIndex().isValid());
        windowed->scrollBar()->setValue(2 * inSight - 2);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().data().toString(), juneInvoice(2 * inSight - 4).section(QLatin1Char('|'), 1, 1));
    }

    // A page that cannot be read when the bar is dragged there: one message,
    // empty cells, and no page asked again at each drawing.
    void pageThatCannotBeReadIsSaidOnce()
    {
        addJuneInvoices();
        auto window = openWindow();
        auto *grid = window->findChild<QTableView *>("GridVE");
        // Pages of ten rows: the rows read at first, wherever they are, leave the middle unread.
        qobject_cast<NumberedRecordModel *>(WindowedGrid::around(grid)->rows()->list())->setPageSize(10);
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        salesGridInSight(*window);
        Sql::exec(m_station.database(), QStringLiteral("ALTER TABLE data.Clienti RENAME TO ClientiAltrove"));
        // The cells the grid asks for as the bar goes to the middle.
        const QAbstractItemModel *model = grid->model();
        QScrollBar *bar = WindowedGrid::around(grid)->scrollBar();
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(model->index(0, 1).data().toString(), QString());
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QVERIFY2(m_dialogs->last().text.contains(QLatin1String("Clienti")), qPrintable(m_dialogs->last().text));
        // Another place: not read again, nothing said again.
        bar->setValue(bar->maximum() / 4);
        QCOMPARE(model->index(0, 1).data().toString(), QString());
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs->boxes().size(), 1);
        Sql::exec(m_station.database(), QStringLiteral("ALTER TABLE data.ClientiAltrove RENAME TO Clienti"));
    }

    // Each field is read out by the label beside it (with its frame where
    // the same label stands in several), never by the frame's title alone.
    void fieldsTakeTheirLabelsAsNames()
    {
        auto window = openWindow();
        const QStringList unnamed = unnamedFieldsOfEveryPage(window->findChild<QTabWidget *>("TabDoc"));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        const auto name = [&window](const char *box) { return accessibleName(window.get(), box); };
        QCOMPARE(name("RicDT1"), QStringLiteral("Documenti dal"));
        QCOMPARE(name("tAgente"), QStringLiteral("Agente"));
        QCOMPARE(name("tperc"), QStringLiteral("% Agente"));
        QVERIFY(name("TotVE1").startsWith(QStringLiteral("Imponibile - ")));
    }

    // The boxes of the sums and commissions show the largest amount whole,
    // its first digit included.
    void sumBoxesHoldTheLargestAmount()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList boxes{"TotAgeImponEuro", "TotAgeEuro"};
        for (const char *stem : {"VE", "SE", "NC"}) {
            for (int j = 1; j <= 3; ++j)
                boxes << QStringLiteral("Tot%1%2").arg(QLatin1String(stem)).arg(j);
        }
        QCOMPARE(tooNarrowBoxes(window.get(), boxes, QStringLiteral("-9.999.999.999.999,99")), QStringList());
    }

    void customerFilterAndEmptyKinds()
    {
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        type(*window, "tRicCodCli", "C001");
        window->elabora();
        QCOMPARE(shown(*window),
                 (QStringList{"150", "33", "183", "200", "44", "244", "0", "0", "0", "17,50", "21,35"}));
        QVERIFY(listed(*window, "GridNC").isEmpty());
        // The customer code emptied: all the agent's customers again.
        type(*window, "tRicCodCli", "");
        window->elabora();
        QCOMPARE(listed(*window, "GridVE").size(), 4);
    }

    void failedCheckRunsNothing()
    {
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        type(*window, "tAgente", "");
        window->findChild<QTabWidget *>("TabDoc")->setCurrentIndex(1);
        window->action("BElabora")->trigger();
        QCOMPARE(window->errorLine(), QStringLiteral("Errore : Codice Agente non Inserito"));
        QCOMPARE(window->findChild<QTabWidget *>("TabDoc")->currentIndex(), 0);
        QCOMPARE(window->focusWidget(), box(*window, "tAgente"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(workTable(m_station.database()).size(), 6);
        QCOMPARE(listed(*window, "GridVE").size(), 4);
        type(*window, "tAgente", "AG01");
        type(*window, "tperc", "101");
        window->elabora();
        QCOMPARE(window->errorLine(), QStringLiteral("Errore : Percentuale non compresa tra 0 - 100"));
        QCOMPARE(window->focusWidget(), box(*window, "tperc"));
    }

    void databaseFailureIsSaidAndChangesNothing()
    {
        auto window = openWindow();
        criteria(*window, "01/01/2002", "31/12/2002", "AG01");
        window->elabora();
        const QStringList before = shown(*window);
        Sql::exec(m_station.database(), QStringLiteral("DROP TABLE data.FATSETes"));
        type(*window, "RicDT1", "01/02/2002");
        window->elabora();
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QVERIFY2(m_dialogs->last().text.contains(QLatin1String("FATSETes")), qPrintable(m_dialogs->last().text));
        QCOMPARE(shown(*window), before);
        QCOMPARE(listed(*window, "GridVE").size(), 4);
        QCOMPARE(workTable(m_station.database()).size(), 6);
    }
};

QTEST_MAIN(TestAgentWindow)
#include "tst_agentwindow.moc"
