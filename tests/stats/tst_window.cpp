// The statistics window: the check of each page (every message), the
// default period, the pages and their party boxes, the run with its
// confirmation, "nothing found" and database failures, what the chart viewer
// is given for each page, and the module member that opens the window.
#include "ChartAggregator.h"
#include "Clock.h"
#include "Grafici.h"
#include "ModalDriver.h"
#include "StatsFixture.h"
#include "VeltoClass.h"
#include "VisGrafici.h"
#include "WindowChecks.h"

#include "Dates.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace statstest;

// Lets CheckedBox serve as a QTest data column type, so that checks_data can add it and checks can
// QFETCH it.
Q_DECLARE_METATYPE(amb::stats::CheckedBox)

class TestWindow : public QObject
{
    Q_OBJECT

private:
    // Opened anew by init and closed by cleanup, so each test function gets its own base and
    // database.
    Workstation m_station;
    // Taken from the station on each init. It records every message box the window shows and
    // answers them as scripted, so tests read the boxes' texts, icons and titles from it.
    ScriptedDialogs *m_dialogs = nullptr;

    // Builds the window on the station's base and shows it. Handing it back as a unique_ptr lets a
    // test end it with reset(); openingShowsTheSalesPageWithTheFiscalYear relies on that to see
    // the base's open-form count fall back.
    std::unique_ptr<Grafici> openWindow()
    {
        auto window = std::make_unique<Grafici>(m_station.base.get());
        window->show();
        return window;
    }

    // Pages count from 0, but the date boxes' names count from 1: page 2 fills tDataDal3 and
    // tDataAl3.
    static void setPeriod(Grafici &window, int page, const QString &from, const QString &to)
    {
        type(window, QStringLiteral("tDataDal%1").arg(page + 1), from);
        type(window, QStringLiteral("tDataAl%1").arg(page + 1), to);
    }
    // An unfilled date box holds the date mask rather than an empty string, so emptiness is judged
    // by Dates, not by QString::isEmpty.
    static bool isEmptyDate(const QString &masked) { return Dates::isEmptyMask(masked); }

private Q_SLOTS:
    // Fixture documents are added for each test, and the clock is fixed to 15/06/2002 09:00. Every
    // expectation of the calendar year 2002 rests on that fixed date.
    void init()
    {
        m_dialogs = m_station.open();
        addFixtureDocuments(m_station.database());
        Clock::setFixed(QDateTime(QDate(2002, 6, 15), QTime(9, 0)));
    }

    // Undoes init in reverse order: the clock first, then the station and its database.
    void cleanup()
    {
        Clock::reset();
        m_station.close();
    }

    // Each row gives a page, the inputs validatePage reads, and the failure expected. An empty
    // message means the page passes, and then focus must be None.
    void checks_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("anyKind");
        QTest::addColumn<QString>("message"); // "" passes
        QTest::addColumn<CheckedBox>("focus");
        // A date left blank is given as the mask text an unfilled box shows, not as an empty
        // string.
        const QString empty = QString::fromLatin1(Dates::kEmptyMask);
        QTest::newRow("start missing") << 0 << empty << "10/02/2002" << "" << "" << true
                                       << " Errore: Data non Inserita" << CheckedBox::PeriodStart;
        QTest::newRow("end missing") << 1 << "15/01/2002" << empty << "" << "" << true << " Errore: Data non Inserita"
                                     << CheckedBox::PeriodEnd;
        QTest::newRow("impossible start") << 2 << "31/02/2002" << "10/03/2002" << "" << "" << true
                                          << " Errore: Data Errata" << CheckedBox::PeriodStart;
        QTest::newRow("partial end") << 3 << "01/02/2002" << "10/0 /2002" << "" << "" << true << " Errore: Data Errata"
                                     << CheckedBox::PeriodEnd;
        // When both dates are valid but reversed, the failure points at the start box, not the end
        // box.
        QTest::newRow("start after end") << 0 << "01/12/2002" << "02/01/2002" << "" << "" << true
                                         << " Errore: Data Inizio Periodo maggiore Data Fine Periodo"
                                         << CheckedBox::PeriodStart;
        QTest::newRow("period across a month") << 0 << "15/01/2002" << "10/02/2002" << "" << "" << true << ""
                                               << CheckedBox::None;
        QTest::newRow("one day") << 1 << "10/02/2002" << "10/02/2002" << "" << "" << true << "" << CheckedBox::None;
        // The same unknown code "ZZZ" gives a different message on each of the first three pages;
        // each row pins that page's own text as it stands.
        QTest::newRow("sales: unknown customer") << 0 << "01/01/2002" << "31/12/2002" << "ZZZ" << "" << true
                                                 << " Errore: Codice Cliente Errato" << CheckedBox::PartyCode;
        QTest::newRow("purchases: unknown supplier") << 1 << "01/01/2002" << "31/12/2002" << "ZZZ" << "" << true
                                                     << " Errore: Cliente Errato" << CheckedBox::PartyCode;
        QTest::newRow("services: unknown customer") << 2 << "01/01/2002" << "31/12/2002" << "ZZZ" << "" << true
                                                    << " Errore: Agente Errato" << CheckedBox::PartyCode;
        QTest::newRow("a known customer") << 0 << "01/01/2002" << "31/12/2002" << "C001" << "Brambilla" << true << ""
                                          << CheckedBox::None;
        // With no document kind chosen the balance page fails even though its dates are good, and
        // it names no box to focus.
        QTest::newRow("balance without kinds") << 3 << "01/01/2002" << "31/12/2002" << "" << "" << false
                                               << " Errore: Nessun Tipo Documento Selezionato" << CheckedBox::None;
    }

    // Runs validatePage on its own, with no window. It first checks that a failure occurs exactly
    // when a message is expected, and only then compares the message and the box.
    void checks()
    {
        QFETCH(int, page);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, anyKind);
        QFETCH(QString, message);
        QFETCH(CheckedBox, focus);
        // The braces fill the page's inputs in the same order as the columns: start, end, code,
        // name, any kind.
        const auto failure = validatePage(StatisticsPage::at(page), {start, end, code, name, anyKind});
        QCOMPARE(failure.has_value(), !message.isEmpty());
        if (failure) {
            QCOMPARE(failure->message, message);
            QCOMPARE(failure->box, focus);
        }
    }

    // Adds a fiscal year row "0102" running from 2001-07-01 to 2002-06-30. Asking for it gives
    // those dates in dd/MM/yyyy form. A code with no row falls back to the calendar year of the
    // given date: 2002 gives 01/01/2002 to 31/12/2002.
    void defaultPeriod()
    {
        const QSqlDatabase db = m_station.database();
        Sql::exec(db, QStringLiteral("INSERT INTO data.Esercizio (Codice, DTIn, DTFi) VALUES ('0102', '2001-07-01', "
                                     "'2002-06-30')"));
        const PeriodText fiscal = stats::defaultPeriod(db, QStringLiteral("0102"), QDate(2002, 6, 15));
        QCOMPARE(fiscal.start, QStringLiteral("01/07/2001"));
        QCOMPARE(fiscal.end, QStringLiteral("30/06/2002"));
        const PeriodText calendar = stats::defaultPeriod(db, QStringLiteral("\"1999"), QDate(2002, 6, 15));
        QCOMPARE(calendar.start, QStringLiteral("01/01/2002"));
        QCOMPARE(calendar.end, QStringLiteral("31/12/2002"));
    }

    // Counts the base's open forms before the window opens, expects one more while it is open, and
    // the first count again once reset() has destroyed it.
    void openingShowsTheSalesPageWithTheFiscalYear()
    {
        const int before = m_station.base->openFormsCount();
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Statistiche e Grafici"));
        QCOMPARE(m_station.base->openFormsCount(), before + 1);
        QCOMPARE(window->currentPage(), 0);
        // The first page's default period is built from the base's fiscal year code used as a
        // year, e.g. "2002" gives 01/01/2002 to 31/12/2002.
        const QString year = m_station.base->values().fiscalYearCode;
        QCOMPARE(text(*window, "tDataDal1"), QStringLiteral("01/01/") + year);
        QCOMPARE(text(*window, "tDataAl1"), QStringLiteral("31/12/") + year);
        // The numbers here are box suffixes, so 2 to 4 are the purchases, services and balance
        // pages; each keeps an unfilled mask.
        for (int page = 2; page <= 4; ++page) {
            QVERIFY(isEmptyDate(text(*window, QStringLiteral("tDataDal%1").arg(page))));
            QVERIFY(isEmptyDate(text(*window, QStringLiteral("tDataAl%1").arg(page))));
        }
        // On opening, only the sales panel is enabled, the year option is chosen and the progress
        // bar stays hidden.
        QVERIFY(window->findChild<QGroupBox *>("Pannello1")->isEnabled());
        QVERIFY(!window->findChild<QGroupBox *>("Pannello2")->isEnabled());
        QVERIFY(window->findChild<QRadioButton *>("optAnnoC(0)")->isChecked());
        QVERIFY(!window->findChild<QProgressBar *>("Progress")->isVisible());
        window.reset();
        QCOMPARE(m_station.base->openFormsCount(), before);
    }

    // Each field is read out by the label beside it, not by its frame's title.
    void fieldsTakeTheirLabelsAsNames()
    {
        auto window = openWindow();
        // Collects every field on any tab that has no accessible name. On failure the message
        // lists them one per line.
        const QStringList unnamed = unnamedFieldsOfEveryPage(window->findChild<QTabWidget *>());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        // The lambda binds the window so each check below names only the box.
        const auto name = [&window](const char *box) { return accessibleName(window.get(), box); };
        QCOMPARE(name("tDataDal1"), QStringLiteral("Periodo dal"));
        QCOMPARE(name("tDataAl3"), QStringLiteral("Periodo al"));
        QCOMPARE(name("tCodAna(0)"), QStringLiteral("Cliente"));
    }

    void withoutTheFiscalYearTheCalendarYear()
    {
        // No fiscal year row carries the code "1999", so the window falls back to the calendar
        // year of the fixed clock, which is 2002.
        m_station.base->values().fiscalYearCode = QStringLiteral("1999");
        auto window = openWindow();
        QCOMPARE(text(*window, "tDataDal1"), QStringLiteral("01/01/2002"));
        QCOMPARE(text(*window, "tDataAl1"), QStringLiteral("31/12/2002"));
    }

    // A lowercase "c002" still decodes, filling the id box with 2 and the name box with the
    // description, and the period frame is disabled. Cutting the code to "C00" clears both, sets
    // the id to 0 and enables the frame again. Validation then fails, with focus on the code box.
    void partyBoxesDecodeAndTheSplitFollows()
    {
        auto window = openWindow();
        auto *split = window->findChild<QGroupBox *>("frmPeriodo(0)");
        type(*window, "tCodAna(0)", "c002");
        QCOMPARE(text(*window, "tAppoAna(0)"), QStringLiteral("2"));
        QCOMPARE(text(*window, "TDescAna(0)"), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QVERIFY(!split->isEnabled());
        type(*window, "tCodAna(0)", "C00");
        QCOMPARE(text(*window, "tAppoAna(0)"), QStringLiteral("0"));
        QCOMPARE(text(*window, "TDescAna(0)"), QString());
        QVERIFY(split->isEnabled());
        QVERIFY(!window->validateSalesPanel());
        QCOMPARE(window->errorLine(), QStringLiteral(" Errore: Codice Cliente Errato"));
        QCOMPARE(window->focusWidget(), box(*window, "tCodAna(0)"));
    }

    void lookupChoosesTheParty()
    {
        auto window = openWindow();
        window->setPage(1);
        // Set before the double click that opens the lookup, so the choice of "Viteria" is ready
        // when the lookup appears.
        chooseInLookup(QStringLiteral("Viteria"));
        QTest::mouseDClick(box(*window, "tCodAna(1)"), Qt::LeftButton);
        QCOMPARE(text(*window, "tCodAna(1)"), QStringLiteral("F003"));
        QCOMPARE(text(*window, "tAppoAna(1)"), QStringLiteral("3"));
        QCOMPARE(text(*window, "TDescAna(1)"), QStringLiteral("Viteria Comasca S.n.c."));
    }

    // Leaving a page clears its dates, code and description. Coming back to the first page
    // restores its fiscal year default, while the second page's dates stay blank.
    void changingPageResetsTheOthers()
    {
        auto window = openWindow();
        setPeriod(*window, 0, "01/03/2002", "31/03/2002");
        type(*window, "tCodAna(0)", "C001");
        window->setPage(1);
        QVERIFY(isEmptyDate(text(*window, "tDataDal1")));
        QCOMPARE(text(*window, "tCodAna(0)"), QString());
        QCOMPARE(text(*window, "TDescAna(0)"), QString());
        QVERIFY(!window->findChild<QGroupBox *>("Pannello1")->isEnabled());
        QVERIFY(window->findChild<QGroupBox *>("Pannello2")->isEnabled());
        window->setPage(0);
        const QString year = m_station.base->values().fiscalYearCode;
        QCOMPARE(text(*window, "tDataDal1"), QStringLiteral("01/01/") + year);
        QVERIFY(isEmptyDate(text(*window, "tDataDal2")));
    }

    void failedCheckRunsNothing()
    {
        auto window = openWindow();
        window->setPage(3);
        // Unchecks the balance box of every document kind in the statistics. QVERIFY2 names any
        // box the window lacks.
        for (const DocumentKind *kind : DocumentKinds::inStatistics()) {
            auto *box = window->findChild<QCheckBox *>(DocumentKind::text(kind->statistics.balanceBox));
            QVERIFY2(box, qPrintable(DocumentKind::text(kind->statistics.balanceBox)));
            box->setChecked(false);
        }
        window->action("BElabora")->trigger();
        // The check runs before the confirmation question, so a failed check shows only the error
        // line and no dialog at all.
        QCOMPARE(window->errorLine(), QStringLiteral(" Errore: Nessun Tipo Documento Selezionato"));
        QVERIFY(m_dialogs->boxes().isEmpty()); // not even the question
    }

    void answeringNoRunsNothing()
    {
        // Seeds one old chart row, so the test can show that a refused run leaves the table
        // untouched.
        ChartTable::replace(m_station.database(), {previousRow()});
        auto window = openWindow();
        setPeriod(*window, 0, "01/01/2002", "31/12/2002");
        m_dialogs->answer(ui::Button::No);
        window->action("BElabora")->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList{"Si Desidera Effettuare l'Elaborazione ?"});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(chartLines(m_station.database()), QStringList{"OLD 1999 0: 1.00 1.00 1.00"});
        // After a refusal, focus goes back to the start date of the page.
        QCOMPARE(window->focusWidget(), box(*window, "tDataDal1"));
    }

    void nothingFoundIsSaid()
    {
        auto window = openWindow();
        // The fixture holds no documents in 2005. After the question, the run ends with an
        // information box, and the progress bar is hidden again.
        setPeriod(*window, 0, "01/01/2005", "31/12/2005");
        window->action("BElabora")->trigger();
        QCOMPARE(m_dialogs->texts(), (QStringList{"Si Desidera Effettuare l'Elaborazione ?",
                                                  "Nessun Documento Trovato con i Dati Inseriti."}));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QVERIFY(!window->findChild<QProgressBar *>("Progress")->isVisible());
    }

    void databaseFailureIsSaidAndKeepsTheRows()
    {
        ChartTable::replace(m_station.database(), {previousRow()});
        // Dropping FATSETes makes the services run fail inside the database. Two boxes follow, the
        // question and a critical one naming the table, and the old chart row survives the
        // failure.
        Sql::exec(m_station.database(), QStringLiteral("DROP TABLE data.FATSETes"));
        auto window = openWindow();
        window->setPage(2);
        setPeriod(*window, 2, "01/01/2002", "31/12/2002");
        window->action("BElabora")->trigger();
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QVERIFY2(m_dialogs->last().text.contains(QLatin1String("FATSETes")), qPrintable(m_dialogs->last().text));
        QCOMPARE(chartLines(m_station.database()), QStringList{"OLD 1999 0: 1.00 1.00 1.00"});
    }

    // For each page and each choice of month or year, the row gives what the viewer must get: its
    // tag, its chart title, the axis field, whether the Mese column is hidden, the party column's
    // heading, and the bars' labels in order.
    void viewerSetUpForEachPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("byMonth");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<bool>("monthHidden");
        QTest::addColumn<QString>("partyColumn"); // heading, or "" when hidden
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("sales by year") << 0 << false << "venduto" << "Grafico del Venduto" << "idAnag" << true
                                       << "Cod. Cliente"
                                       << QStringList{"C001 Imposta", "C002 Imposta", "C003 Imposta",
                                                      "#ELIMINATI# Imposta"};
        QTest::newRow("purchases by month") << 1 << true << "acquistato" << "Grafico degli Acquisti Effettuati"
                                            << "idAnag" << false << "Cod. Fornit."
                                            << QStringList{"F001 Imposta", "F002 Imposta", "#ELIMINATI# Imposta"};
        QTest::newRow("services by year") << 2 << false << "servizi" << "Grafico dei Servizi Effettuati" << "idAnag"
                                          << true << "Cod. Cliente" << QStringList{"C001 Imposta"};
        // The balance page has no party column, so its axis is Mese by month and Anno by year.
        QTest::newRow("balance by month") << 3 << true << "bilancio" << "Grafico del Bilancio" << "Mese" << false << ""
                                          << QStringList{"Gen. Imposta", "Feb. Imposta", "Mar. Imposta",
                                                         "Apr. Imposta", "Mag. Imposta"};
        QTest::newRow("balance by year") << 3 << false << "bilancio" << "Grafico del Bilancio" << "Anno" << true << ""
                                         << QStringList{"2002 Imposta"};
    }

    void viewerSetUpForEachPage()
    {
        QFETCH(int, page);
        QFETCH(bool, byMonth);
        QFETCH(QString, tag);
        QFETCH(QString, title);
        QFETCH(QString, axis);
        QFETCH(bool, monthHidden);
        QFETCH(QString, partyColumn);
        QFETCH(QStringList, labels);
        auto window = openWindow();
        window->setPage(page);
        setPeriod(*window, page, "01/01/2002", "31/12/2002");
        // Both options are set explicitly, so the row alone decides between month and year.
        window->findChild<QRadioButton *>(QStringLiteral("optMeseC(%1)").arg(page))->setChecked(byMonth);
        window->findChild<QRadioButton *>(QStringLiteral("optAnnoC(%1)").arg(page))->setChecked(!byMonth);
        bool seen = false;
        // Registered before the trigger, because the viewer runs modally and blocks the trigger
        // until it closes. The handler checks the viewer, then rejects it so the run can return;
        // seen proves the handler ran.
        onNextModal([&](QWidget *modal) {
            auto *viewer = qobject_cast<VisGrafici *>(modal);
            QVERIFY(viewer);
            seen = true;
            QCOMPARE(viewer->windowTitle(), QStringLiteral("Risultato Elaborazione"));
            QCOMPARE(viewer->tag(), tag);
            QCOMPARE(viewer->chartTitle(), title);
            QCOMPARE(viewer->axisField(), axis);
            QCOMPARE(viewer->isGridColumnHidden(QStringLiteral("Mese")), monthHidden);
            // The party column is hidden exactly when the row gives no heading for it.
            QCOMPARE(viewer->isGridColumnHidden(QStringLiteral("idAnag")), partyColumn.isEmpty());
            if (!partyColumn.isEmpty())
                QCOMPARE(viewer->gridColumnHeading(QStringLiteral("idAnag")), partyColumn);
            QStringList shown;
            for (const ChartBar &bar : viewer->bars())
                shown << bar.label;
            QCOMPARE(shown, labels);
            viewer->reject();
        });
        window->action("BElabora")->trigger();
        QVERIFY(seen);
        QVERIFY(!window->findChild<QProgressBar *>("Progress")->isVisible());
        // A successful run shows no message box beyond the confirmation question.
        QCOMPARE(m_dialogs->texts(), QStringList{"Si Desidera Effettuare l'Elaborazione ?"});
    }

    void progressEndsAtTheDocumentsOfThePass()
    {
        auto window = openWindow();
        setPeriod(*window, 0, "01/01/2002", "31/12/2002");
        window->findChild<QCheckBox *>("chkNotaCr")->setChecked(true);
        // Calls the sales aggregation directly, so no question is asked. With credit notes
        // included, the progress bar ends at the last pass's document count of 2, and four chart
        // rows are written.
        QVERIFY(window->aggregateSales());
        auto *progress = window->findChild<QProgressBar *>("Progress");
        QCOMPARE(progress->maximum(), 2); // the credit notes' pass came last
        QCOMPARE(progress->value(), 2);
        QCOMPARE(chartLines(m_station.database()).size(), 4);
    }

    void moduleMemberOpensTheWindow()
    {
        // The module gets the station's base before objGRAF is asked for the member. Show opens
        // the statistics window, and BEsci closes it. QTRY_VERIFY waits for the member to unload,
        // and only then is the base taken away.
        invoicing::VeltoClass module;
        module.setObjBase(m_station.base.get());
        auto *member = qobject_cast<FormHandle *>(module.objGRAF());
        QVERIFY(member);
        QVERIFY(member->Show());
        auto *window = qobject_cast<Grafici *>(member->window());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        window->action("BEsci")->trigger();
        QTRY_VERIFY(!member->isLoaded());
        module.setObjBase(nullptr);
    }
};

// QTEST_MAIN builds the application and runs every private slot. Since the Q_OBJECT class is
// declared in this .cpp, the included moc output supplies its meta-object.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
