// The main window, its menu dispatcher, the lock registry viewer and the
// about box, over a started shell on the demo data.
#include "AboutForm.h"
#include "BandPlacement.h"
#include "Database.h"
#include "DocumentKinds.h"
#include "LockViewer.h"
#include "MainWindow.h"
#include "MainWindowTools.h"
#include "MenuDispatcher.h"
#include "ModalDriver.h"
#include "ModuleLoader.h"
#include "ProgramExit.h"
#include "ProgramFixture.h"
#include "ScriptedDialogs.h"
#include "Shell.h"
#include "WindowChecks.h"
#include "WindowFitting.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

using namespace amb;
using namespace amb::shell;

namespace {
// The current year as text. It serves as the fiscal-year code startShell sets and as the year the
// status panel must show, and it is computed once when the test binary starts.
const QString kYear = QString::number(QDate::currentDate().year());
}

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Leaves the standard band floating at `at` and saves the layout, as a
    // drag out of its dock and the window's closing do.
    static bool leaveStandardBandFloating(MainWindow &window, QPoint at)
    {
        QToolBar *band = window.band(QStringLiteral("BStandard"));
        // Tool-window flags with no frame, then sized, moved and shown, turn the band into a
        // floating window at the given point. The result is true only if the band then reports
        // itself floating and the layout was saved.
        band->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        band->adjustSize();
        band->move(at);
        band->show();
        return band->isFloating() && window.saveLayout();
    }

    // A fresh program folder for each test that calls startShell. Cleanup drops it after the shell
    // that works in it.
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<Shell> m_shell;
    // The scripted dialog seam installed in init: it records each box shown, and answers with what
    // answer() or answerFile() queued.
    ScriptedDialogs *m_dialogs = nullptr;
    // How many times the exit handler ran. Tests that close the main window compare it, since init
    // replaces the default ending with this counter.
    int m_exits = 0;

    // Dereferences the started shell's base with no check, so it is valid only after startShell
    // has succeeded.
    IBase &base() { return *m_shell->state().base(); }

    // Writes ambrivov.dat with the folder itself on the first line and 0 on the second, removes
    // the named modules from the folder's registry, and starts the shell. The modules are removed
    // before start so the shell finds them absent.
    void startShell(const QStringList &droppedModules = {})
    {
        m_folder = std::make_unique<ProgramFixture>();
        QFile file(m_folder->path(QStringLiteral("ambrivov.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((m_folder->folder() + QStringLiteral("/\r\n0\r\n")).toLocal8Bit());
        file.close();
        for (const QString &module : droppedModules)
            ModuleRegistry(m_folder->folder()).remove(module);
        m_shell = std::make_unique<Shell>(m_folder->folder());
        QVERIFY(m_shell->start());
        // Set after start, so they override what the start read: user, workstation, this year and
        // administrator rights. Tests change them further before building a window.
        base().values().userCode = QStringLiteral("MARIO");
        base().values().workstation = QStringLiteral("PC1");
        base().values().fiscalYearCode = kYear;
        base().values().isAdministrator = true;
    }

    // Runs a scalar query on the base's connection and reads the first value as an int, such as a
    // count(*).
    int count(const QString &sql) { return Sql::value(base().database(), sql).toInt(); }

private Q_SLOTS:
    // Installs a fresh dialog seam and swaps the default program ending for a counter. Closing a
    // main window in a test then counts an exit instead of ending the test process.
    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        m_exits = 0;
        ProgramExit::reset();
        ProgramExit::setHandler([this](int) { ++m_exits; });
    }

    // Deletes every parentless top-level window before the shell they were built on. QPointer
    // turns any window already deleted by an earlier deletion into a null delete.
    void cleanup()
    {
        // Windows owned by others (menus, dialogs) go with their owners.
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->parentWidget())
                windows << window;
        }
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
        // The shell goes before the folder whose files it uses.
        m_shell.reset();
        m_folder.reset();
        ProgramExit::reset();
    }

    // With the krenna and velto modules removed, their tools and bands stay hidden while Magazzino
    // and BZelbo show. The panels carry the user, the year with three trailing blanks, and today's
    // date as dd/MM/yyyy.
    void bandsOfAbsentModulesAreHidden()
    {
        startShell({QStringLiteral("krenna.krennaclass"), QStringLiteral("velto.veltoclass")});
        MainWindow window(m_shell->state());
        window.show();
        QVERIFY(window.tool(QStringLiteral("Magazzino"))->isVisible());
        QVERIFY(window.band(QStringLiteral("BZelbo"))->isVisible());
        QVERIFY(!window.tool(QStringLiteral("Pagamenti"))->isVisible());
        QVERIFY(!window.band(QStringLiteral("BKrenna"))->isVisible());
        QVERIFY(!window.tool(QStringLiteral("Fatturazione"))->isVisible());
        QVERIFY(!window.band(QStringLiteral("BVelto"))->isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Ambrivo V"));
        QCOMPARE(window.panel(1)->text(), QStringLiteral("Utente Collegato : MARIO"));
        QCOMPARE(window.panel(2)->text(), QStringLiteral("Esercizio Azienda : %1   ").arg(kYear));
        QCOMPARE(window.panel(3)->text(), QStringLiteral("Data : %1   ").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        // The default background picture of the program folder.
        QVERIFY(window.hasBackground());
    }

    // With no year chosen, any command first warns and opens the year search. Typing 2001 and
    // Return picks that year, and the requested command does not run. The panel then shows the
    // year with four trailing blanks, against three when chosen through ricesercizio.
    void fiscalYearRule()
    {
        startShell();
        base().values().fiscalYearCode.clear();
        MainWindow window(m_shell->state());
        QCOMPARE(window.panel(2)->text(), QStringLiteral("Esercizio Azienda : Non Definito   "));
        // Queued before run because the year search is modal: the handler must be waiting to drive
        // it when it opens.
        onNextModal([](QWidget *dialog) {
            auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("tRicerca"));
            search->setText(QStringLiteral("2001"));
            QTest::keyClick(search, Qt::Key_Return);
        });
        window.dispatcher().run(QStringLiteral("clienti"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Esercizio Azienda Non Definito \n\nImpostare l'Esercizio dell' Azienda"));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Warning);
        QCOMPARE(base().values().fiscalYearCode, QStringLiteral("2001"));
        QCOMPARE(window.panel(2)->text(), QStringLiteral("Esercizio Azienda : 2001    "));
        // The command itself did not run.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QLatin1String("CustomersForm") || !top->isVisible());

        // The year choice from its own key: no message, three blanks.
        m_dialogs->clear();
        onNextModal([](QWidget *dialog) {
            auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("tRicerca"));
            search->setText(kYear);
            QTest::keyClick(search, Qt::Key_Return);
        });
        window.dispatcher().run(QStringLiteral("ricesercizio"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(window.panel(2)->text(), QStringLiteral("Esercizio Azienda : %1   ").arg(kYear));

        // Nothing chosen changes nothing.
        onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // Escape leaves the search with no choice, so the year set just before stays.
        window.dispatcher().run(QStringLiteral("ricesercizio"));
        QCOMPARE(base().values().fiscalYearCode, kYear);
    }

    // For a user without administrator rights, both password and gestioneloc each show exactly one
    // refusal box and open nothing: no table editor and no GestAccessi window.
    void administratorsOnly()
    {
        startShell();
        base().values().isAdministrator = false;
        MainWindow window(m_shell->state());
        for (const QString &key : {QStringLiteral("password"), QStringLiteral("gestioneloc")}) {
            m_dialogs->clear();
            window.dispatcher().run(key);
            QCOMPARE(m_dialogs->boxes().size(), 1);
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Accesso non autorizzato agli Utenti"));
        }
        QVERIFY(!base().tableEditorForm());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QLatin1String("GestAccessi"));
    }

    // With the editing counter at 1, the server key is refused with a box. Closing the main window
    // first asks whether to end. On Yes it refuses a second time because forms are editing, so
    // close returns false and no exit is counted.
    void refusedWhileAWindowEdits()
    {
        startShell();
        MainWindow window(m_shell->state());
        base().setEditingFormsCount(1);
        window.dispatcher().run(QStringLiteral("server"));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Attenzione: Impossibile Accedere a questa Funzione.\n"
                                                        "Alcune Maschere sono in Modifica.\nChiudere le Maschere e Ritentare."));
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(!window.close());
        QCOMPARE(m_dialogs->boxes().size(), 2);
        QCOMPARE(m_dialogs->boxes()[0].text, QStringLiteral("Si Desidera Terminare la Sessione di Lavoro?"));
        QCOMPARE(m_dialogs->boxes()[1].text, QStringLiteral("Attenzione: Non è possibile Uscire se delle Maschere sono in Modifica!"));
        QCOMPARE(m_exits, 0);
        // No to the first question never reaches the check.
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::No);
        QVERIFY(!window.close());
        // On No the close stops after the first question, so only one box is shown.
        QCOMPARE(m_dialogs->boxes().size(), 1);
        base().setEditingFormsCount(0);
    }

    // Three lock rows: this user at PC1 written in lower case, this user at PC2, and another user
    // at PC1. On Yes one exit is counted and 2001 is stored as this user's year. Only the row of
    // this user at this workstation goes, despite its letter case, so 3 rows become 2.
    void exitStoresTheYearAndClearsTheLocks()
    {
        startShell();
        Sql::exec(base().database(), QStringLiteral("INSERT INTO usr.Accessi (User, Postazione, Modulo) VALUES "
                                                    "('mario', 'PC1', 'A'), ('MARIO', 'PC2', 'B'), ('ADMIN', 'PC1', 'C')"));
        base().values().fiscalYearCode = QStringLiteral("2001");
        MainWindow window(m_shell->state());
        // Removed so the last check proves the close itself writes the layout file.
        QFile::remove(window.layoutPath());
        m_dialogs->answer(ui::Button::Yes);
        window.close();
        QCOMPARE(m_exits, 1);
        QCOMPARE(Sql::value(base().database(), QStringLiteral("SELECT esercizio FROM usr.Password WHERE Codice = 'MARIO'")).toString(),
                 QStringLiteral("2001"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE Postazione = 'PC1' AND User = 'MARIO'")), 0);
        QVERIFY(QFile::exists(window.layoutPath()));
    }

    // The data-source window opened from the menu ends the program once its
    // settings are written: through the one ending path, as the exit from
    // the main window does, with the window that asked still on the stack.
    void dataSourceChangeEndsLikeEveryExit()
    {
        startShell();
        ProgramExit::reset(); // the real ending path, not the test's handler
        // One lock row of this user and one of another. After the ending only the other's row
        // stays, 2 rows becoming 1.
        Sql::exec(base().database(), QStringLiteral("INSERT INTO usr.Accessi (User, Postazione, Modulo) VALUES "
                                                    "('MARIO', 'PC1', 'A'), ('ADMIN', 'PC1', 'C')"));
        base().values().fiscalYearCode = QStringLiteral("2001");
        // Heap-made, delete-on-close and watched by a QPointer, so the test can see the window
        // survive the ending until ProgramExit::finish runs.
        QPointer<MainWindow> window = new MainWindow(m_shell->state());
        window->setAttribute(Qt::WA_DeleteOnClose);
        QFile::remove(window->layoutPath());
        const QString layout = window->layoutPath();
        window->show();
        // The server window is modal. The queued handler checks that it is RicercaServer and
        // confirms with BOK, after which the restart box is shown and the ending starts.
        onNextModal([](QWidget *dialog) {
            QVERIFY(dialog->objectName() == QStringLiteral("RicercaServer"));
            dialog->findChild<QPushButton *>(QStringLiteral("BOK"))->click();
        });
        window->dispatcher().run(QStringLiteral("server"));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Rilanciare il Programma per rendere Effettive le Impostazioni"));
        // isEnding is already true when run returns, while the window and the locks are still
        // there.
        QVERIFY(ProgramExit::isEnding());
        QVERIFY(window); // still there: deleted only once the stack has unwound
        // finish completes the ending: the window is deleted, this user's locks removed, the year
        // 2001 stored and the layout written.
        ProgramExit::finish();
        QVERIFY(!window);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE User = 'MARIO'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi")), 1);
        QCOMPARE(Sql::value(base().database(), QStringLiteral("SELECT esercizio FROM usr.Password WHERE Codice = 'MARIO'")).toString(),
                 QStringLiteral("2001"));
        QVERIFY(QFile::exists(layout));
        // The ending asked every event loop to end; the next test starts afresh.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    // The first time the window opens maximised; the next time where and as
    // large as it was left.
    void opensMaximisedThenAsLeft()
    {
        // A first window is built only to learn the layout path and delete that file, so the next
        // window has no saved layout.
        startShell();
        {
            MainWindow window(m_shell->state());
            QFile::remove(window.layoutPath());
        }
        QRect left;
        {
            MainWindow window(m_shell->state());
            // With no saved layout the window opens maximised. showNormal comes before setGeometry
            // so the rectangle set is the normal geometry that gets saved.
            window.showAsLastLeft();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.isMaximized());
            window.showNormal();
            window.setGeometry(40, 50, 700, 500);
            // Lets the geometry change be handled before it is read and saved.
            QCoreApplication::processEvents();
            left = window.geometry();
            QVERIFY(window.saveLayout());
        }
        // Built after the previous window is destroyed, it reads the saved layout and must come
        // back unmaximised at exactly that geometry.
        MainWindow again(m_shell->state());
        again.showAsLastLeft();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(!again.isMaximized());
        QCOMPARE(again.geometry(), left);
    }

    // On a screen of a usual width the bands take as many rows as they need
    // and no tool is left in a band's overflow.
    void everyToolIsShown()
    {
        // arrangeBands is given the 1280 width the window is resized to, so the bands are laid out
        // in rows for that width before showing. The list hiddenTools returns must be empty.
        startShell();
        MainWindow window(m_shell->state());
        window.arrangeBands(1280);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(hiddenTools(&window), QStringList());
    }

    // Locking keeps the MBlocca caption "Menù &Bloccati" and gives the bands the lock flag.
    // BStandard then cannot move. The saved layout carries the lock into a new window, where
    // BVelto too has the flag. Unlocking there turns the caption into "Menù S&bloccati", clears
    // the flag and frees BStandard.
    void menuLockAndLayoutSurviveARestart()
    {
        startShell();
        {
            MainWindow window(m_shell->state());
            QCOMPARE(window.tool(QStringLiteral("MBlocca"))->text(), QStringLiteral("Menù &Bloccati"));
            window.tool(QStringLiteral("MBlocca"))->trigger();
            QVERIFY(window.menuLocked());
            QCOMPARE(window.tool(QStringLiteral("MBlocca"))->text(), QStringLiteral("Menù &Bloccati"));
            QCOMPARE(window.bandFlags(QStringLiteral("BAnag")), MainWindow::kLockFlag);
            QCOMPARE(window.bandFlags(QStringLiteral("Menù Generale")), MainWindow::kLockFlag);
            QVERIFY(!window.band(QStringLiteral("BStandard"))->isMovable());
            QVERIFY(window.saveLayout());
        }
        MainWindow again(m_shell->state());
        QVERIFY(again.menuLocked());
        QCOMPARE(again.bandFlags(QStringLiteral("BVelto")), MainWindow::kLockFlag);
        again.tool(QStringLiteral("MBlocca"))->trigger();
        QCOMPARE(again.tool(QStringLiteral("MBlocca"))->text(), QStringLiteral("Menù S&bloccati"));
        QCOMPARE(again.bandFlags(QStringLiteral("BVelto")), 0);
        QVERIFY(again.band(QStringLiteral("BStandard"))->isMovable());
        // A damaged layout file leaves the bars as designed.
        QFile file(again.layoutPath());
        // Truncated first, so the file holds only these five bytes and no leftover of the saved
        // layout.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("rotto");
        file.close();
        MainWindow fresh(m_shell->state());
        QVERIFY(!fresh.menuLocked());
    }

    // A band left floating comes back after a restart shown, on the screen,
    // and kept above the main window (transient for it).
    void floatingBandComesBackInSight()
    {
        // Left floating at 5000,4000, beyond the screen, the band must come back floating and
        // visible. It must lie inside the screen's available area and be transient for the main
        // window's native window.
        startShell();
        {
            MainWindow window(m_shell->state());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Dragged loose, and left where a larger screen reached.
            QVERIFY(leaveStandardBandFloating(window, QPoint(5000, 4000)));
        }
        MainWindow again(m_shell->state());
        again.showAsLastLeft();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QToolBar *band = again.band(QStringLiteral("BStandard"));
        QVERIFY(band->isFloating());
        QVERIFY(band->isVisible());
        QVERIFY(again.screen()->availableGeometry().contains(band->frameGeometry()));
        QVERIFY(band->windowHandle());
        QCOMPARE(band->windowHandle()->transientParent(), again.windowHandle());
    }

    // A band left floating over the main window's title bar or menu bar
    // would hide them at every start: it may not come back there.
    void aFloatingBandMayNotCoverTheTitleOrTheMenus_data()
    {
        // Each row gives the window's frame and client rectangles, the band's rectangle, and
        // whether the band may float there.
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("band");
        QTest::addColumn<bool>("allowed");
        // Framed by the window manager: a title bar of 28, then a menu bar of 24.
        const QRect frame(0, 0, 1024, 768);
        const QRect client(0, 28, 1024, 740);
        // The forbidden strip runs from the frame's top to the menu bar's bottom. With the client
        // at y=28 and a menu of 24 it ends at y=51, so a band at y=40 is refused and one starting
        // at y=52 is allowed.
        QTest::newRow("at 0,0, on the title") << frame << client << QRect(0, 0, 300, 30) << false;
        QTest::newRow("on the title's right end") << frame << client << QRect(900, 5, 100, 20) << false;
        QTest::newRow("on the menu bar") << frame << client << QRect(400, 40, 300, 30) << false;
        QTest::newRow("just below the menu bar") << frame << client << QRect(0, 52, 300, 30) << true;
        QTest::newRow("over the work area") << frame << client << QRect(500, 400, 300, 30) << true;
        // A band beside the window rather than over it is allowed, even at the height of the
        // window's title.
        QTest::newRow("beside the window") << QRect(300, 200, 600, 400) << QRect(300, 228, 600, 372)
                                           << QRect(0, 200, 250, 30) << true;
        // Not framed yet: the title bar is taken to lie above the client area.
        QTest::newRow("unframed, on the title") << QRect(0, 28, 1024, 740) << QRect(0, 28, 1024, 740)
                                                << QRect(0, 0, 300, 30) << false;
        // When frame and client are equal, the 28-pixel title is placed just above the client. A
        // client at y=100 puts it at 72..99, clear of a band at 0..29. The row before, with the
        // client at 28, puts it at 0..27, under the band.
        QTest::newRow("unframed, above the title") << QRect(0, 100, 1024, 600) << QRect(0, 100, 1024, 600)
                                                   << QRect(0, 0, 300, 30) << true;
    }

    void aFloatingBandMayNotCoverTheTitleOrTheMenus()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, client);
        QFETCH(QRect, band);
        QFETCH(bool, allowed);
        // The menu bar is the client's top 24 pixels across its width, and 28 is the title height
        // assumed where the frame shows none.
        const QRect menuBar(client.left(), client.top(), client.width(), 24);
        QCOMPARE(mayFloatAt(band, titleAndMenuStrip(frame, client, menuBar, 28)), allowed);
    }

    // Left floating at 0,0 over the maximised window's title and menu bar,
    // a band comes back docked, in its area below the menu bar.
    void aBandLeftOverTheMenusComesBackDocked()
    {
        // The first window only deletes the saved layout, so the second opens maximised. Its band
        // is then left floating at the frame's top-left, over the title and the menus.
        startShell();
        {
            MainWindow window(m_shell->state());
            QFile::remove(window.layoutPath());
        }
        {
            MainWindow window(m_shell->state());
            window.showAsLastLeft();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(leaveStandardBandFloating(window, window.frameGeometry().topLeft()));
        }
        MainWindow again(m_shell->state());
        again.showAsLastLeft();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QToolBar *band = again.band(QStringLiteral("BStandard"));
        // Instead of coming back floating there, the band is docked in the new window's top area.
        QVERIFY(!band->isFloating());
        QVERIFY(band->isVisible());
        QCOMPARE(band->window(), &again);
        QCOMPARE(again.toolBarArea(band), Qt::TopToolBarArea);
        // Below the menu bar, where the user sees and reaches both, once the
        // window has laid its bands out again.
        QCoreApplication::processEvents();
        // Both rectangles are in global coordinates. The band must not touch the menu bar and must
        // lie inside the window.
        const QRect menus(again.menuBar()->mapToGlobal(QPoint(0, 0)), again.menuBar()->size());
        const QRect shown(band->mapToGlobal(QPoint(0, 0)), band->size());
        QVERIFY(!shown.intersects(menus));
        QVERIFY(again.geometry().contains(shown));
    }

    // Yes with no file chosen removes the background, yet the window keeps showing it, and a new
    // window has none. Choosing Splash.bmp then sets it, read back by the third window. Each box
    // is parented to the window that asked.
    void backgroundChoice()
    {
        startShell();
        {
            MainWindow window(m_shell->state());
            QVERIFY(window.hasBackground());
            m_dialogs->answer(ui::Button::Yes); // no file chosen: remove the background
            window.changeBackground();
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Lo Sfondo è stato Eliminato. Le Modifiche Avranno Effetto dal Prossimo Riavvio"));
            QCOMPARE(m_dialogs->last().parent.data(), static_cast<QWidget *>(&window));
            QVERIFY(window.hasBackground()); // takes effect at the next start
        }
        {
            MainWindow window(m_shell->state());
            QVERIFY(!window.hasBackground());
            m_dialogs->answerFile(m_folder->path(QStringLiteral("Splash.bmp")));
            window.changeBackground();
            QCOMPARE(m_dialogs->last().text, QStringLiteral("Lo Sfondo è stato Modificato. Le Modifiche Avranno Effetto dal Prossimo Riavvio"));
            QCOMPARE(m_dialogs->last().parent.data(), static_cast<QWidget *>(&window));
        }
        MainWindow window(m_shell->state());
        QCOMPARE(window.backgroundPath(), m_folder->path(QStringLiteral("Splash.bmp")));
        // Both changes leave a single row in OpzUtente.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM main.OpzUtente")), 1);
    }

    // "zone" opens the single table editor. Running "zone" again or "unità" reuses that same
    // object, after which Tag reads "1" and the help context 2001. "Unità" and "unita" change
    // nothing, and exactly one TableEditorForm exists at the end.
    void codeTableOpenedTwiceIsOneEditor()
    {
        startShell();
        MainWindow window(m_shell->state());
        window.dispatcher().run(QStringLiteral("zone"));
        QObject *first = base().tableEditorForm();
        QVERIFY(first);
        QCOMPARE(qobject_cast<QWidget *>(first)->windowTitle(), QStringLiteral("Ambrivo V : Tabella Zone"));
        window.dispatcher().run(QStringLiteral("zone"));
        QCOMPARE(base().tableEditorForm(), first);
        window.dispatcher().run(QStringLiteral("unità"));
        QCOMPARE(base().tableEditorForm(), first);
        QCOMPARE(Meta::property(first, QStringLiteral("Tag")).toString(), QStringLiteral("1"));
        QCOMPARE(Meta::property(first, QStringLiteral("HelpContextID")).toInt(), 2001);
        // Keys are compared exactly.
        window.dispatcher().run(QStringLiteral("Unità"));
        window.dispatcher().run(QStringLiteral("unita"));
        QCOMPARE(Meta::property(first, QStringLiteral("Tag")).toString(), QStringLiteral("1"));
        int editors = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            editors += top->objectName() == QLatin1String("TableEditorForm") ? 1 : 0;
        QCOMPARE(editors, 1);
    }

    // The dispatcher answers every key the menu runs, the main window's
    // tools' and the kinds', compared exactly: the same key in other letter
    // case or without its accent runs nothing.
    void everyKeyOfTheMenuIsAnsweredAsWritten()
    {
        // Every key to check: each main window tool that carries one and each document kind's key.
        QStringList keys;
        for (const MainWindowTool &tool : kMainWindowTools) {
            if (!tool.key.empty())
                keys << DocumentKind::text(tool.key);
        }
        for (const DocumentKind &kind : kDocumentKinds)
            keys << kind.keyText();
        using Command = MenuDispatcher::Command;
        for (const QString &key : std::as_const(keys)) {
            QVERIFY2(MenuDispatcher::commandOf(key) != Command::Nothing, qPrintable(key));
            // Flips the key's case: an all-lower key is tried in upper case, any other in lower,
            // so "zone" becomes "ZONE" and "FATVE" becomes "fatve". Either way the variant must
            // run Nothing.
            const QString otherCase = key == key.toLower() ? key.toUpper() : key.toLower();
            QVERIFY2(MenuDispatcher::commandOf(otherCase) == Command::Nothing, qPrintable(otherCase));
        }
        for (const char *unaccented : {"unita", "localita", "attivita"})
            QCOMPARE(MenuDispatcher::commandOf(QString::fromLatin1(unaccented)), Command::Nothing);
        // A trailing blank or an empty key runs nothing either.
        QCOMPARE(MenuDispatcher::commandOf(QStringLiteral("zone ")), Command::Nothing);
        QCOMPARE(MenuDispatcher::commandOf(QString()), Command::Nothing);
    }

    // Each kind of the kinds table has its tool on the invoicing menu and band,
    // in the table's order, and its key opens the kind's editor.
    void everyKindHasItsToolAndEditor()
    {
        // With krenna removed, BVelto holds one tool per kind in the table's order, then BStat,
        // then one more action: count + 2. Each tool carries its kind's caption, status tip and
        // key as data and sits in the Fatturazione menu. Its key shows a visible top-level window
        // with the kind's window name.
        startShell({QStringLiteral("krenna.krennaclass")});
        MainWindow window(m_shell->state());
        const QList<QAction *> band = window.band(QStringLiteral("BVelto"))->actions();
        QCOMPARE(band.size(), DocumentKinds::count + 2);
        for (int i = 0; i < DocumentKinds::count; ++i) {
            const DocumentKind &kind = DocumentKinds::at(i);
            QAction *tool = window.tool(DocumentKind::text(kind.menuTool));
            QVERIFY2(tool, kind.key.data());
            QCOMPARE(band.at(i), tool);
            QCOMPARE(tool->text(), DocumentKind::text(kind.menuCaption));
            QCOMPARE(tool->statusTip(), DocumentKind::text(kind.menuDescription));
            QCOMPARE(tool->data().toString(), kind.keyText());
            QVERIFY(window.tool(QStringLiteral("Fatturazione"))->menu()->actions().contains(tool));

            window.dispatcher().run(kind.keyText());
            bool shown = false;
            for (QWidget *top : QApplication::topLevelWidgets())
                shown = shown || (top->objectName() == kind.window() && top->isVisible());
            QVERIFY2(shown, kind.key.data());
        }
        QCOMPARE(band.at(DocumentKinds::count)->objectName(), QStringLiteral("BStat"));
    }

    void moduleWindowsOpenByKey()
    {
        startShell({QStringLiteral("krenna.krennaclass")});
        MainWindow window(m_shell->state());
        // With krenna removed, the keys of the modules present open FRMDDT, FRMFATVE, FRMRIEPAGE
        // and Grafici as visible top-level windows.
        window.dispatcher().run(QStringLiteral("ddt"));
        bool found = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            found = found || (top->objectName() == QLatin1String("FRMDDT") && top->isVisible());
        QVERIFY(found);
        // The invoicing module's keys open its windows by member name.
        window.dispatcher().run(QStringLiteral("FATVE"));
        bool invoices = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            invoices = invoices || (top->objectName() == QLatin1String("FRMFATVE") && top->isVisible());
        QVERIFY(invoices);
        // The agent summary's key opens its window.
        window.dispatcher().run(QStringLiteral("riepage"));
        bool summary = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            summary = summary || (top->objectName() == QLatin1String("FRMRIEPAGE") && top->isVisible());
        QVERIFY(summary);
        // The statistics key opens the statistics window.
        window.dispatcher().run(QStringLiteral("STAT"));
        bool statistics = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            statistics = statistics || (top->objectName() == QLatin1String("Grafici") && top->isVisible());
        QVERIFY(statistics);
        // An absent module's key reports the missing object.
        window.dispatcher().run(QStringLiteral("ORDAC"));
        // An absent module's key shows a Critical box with the missing-object message instead of a
        // window.
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Variabile oggetto o variabile del blocco With non impostata"));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
    }

    void wizardOpensByItsKey()
    {
        startShell();
        MainWindow window(m_shell->state());
        const int before = base().openFormsCount();
        // Lists the visible top-level AutoComp windows, and is called afresh at each check.
        auto wizards = [] {
            QList<QWidget *> found;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1String("AutoComp") && top->isVisible())
                    found << top;
            }
            return found;
        };
        window.dispatcher().run(QStringLiteral("AUTOCOMP"));
        QCOMPARE(wizards().size(), 1);
        QCOMPARE(wizards().first()->windowTitle(), QStringLiteral("Ambrivo V : Autocomposizione Documenti"));
        // Asked again, the open wizard comes forward.
        window.dispatcher().run(QStringLiteral("AUTOCOMP"));
        QCOMPARE(wizards().size(), 1);
        // The second run brought the open wizard forward: still one window, one open form more
        // than before, no edit and no box.
        QCOMPARE(base().openFormsCount(), before + 1);
        QCOMPARE(base().editingFormsCount(), 0);
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Closed on its welcome page, it is gone; the next key loads it afresh.
        QPointer<QWidget> first = wizards().first();
        QVERIFY(first->close());
        // close only schedules the deletion. Sending the deferred deletes carries it out now, so
        // the pointer clears and the open-forms count drops back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(base().openFormsCount(), before);
        window.dispatcher().run(QStringLiteral("AUTOCOMP"));
        QCOMPARE(wizards().size(), 1);
    }

    void settingsWindowsOpenByKey()
    {
        startShell();
        MainWindow window(m_shell->state());
        // Counts visible top-level windows with the given object name, so a window opened twice
        // would show as 2.
        auto shown = [](const QString &name) {
            int windows = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                windows += top->objectName() == name && top->isVisible() ? 1 : 0;
            return windows;
        };
        const QList<QPair<QString, QString>> keys = {{QStringLiteral("azienda"), QStringLiteral("DatiAzienda")},
                                                     {QStringLiteral("modpaga"), QStringLiteral("ModPaga")},
                                                     {QStringLiteral("numeratori"), QStringLiteral("Numeratori")},
                                                     {QStringLiteral("località"), QStringLiteral("Localita")},
                                                     {QStringLiteral("importadati"), QStringLiteral("Importazione")}};
        for (const auto &[key, name] : keys) {
            window.dispatcher().run(key);
            QCOMPARE(shown(name), 1);
            // Open already: brought to the front, not opened twice.
            window.dispatcher().run(key);
            QCOMPARE(shown(name), 1);
        }
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Each of the five keys opened its window once despite running twice, so the base counts
        // exactly five open forms.
        QCOMPARE(base().openFormsCount(), 5);
        // Closed, it opens afresh.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("ModPaga"))
                top->close();
        }
        // QTRY_COMPARE retries until no visible ModPaga remains after the close.
        QTRY_COMPARE(shown(QStringLiteral("ModPaga")), 0);
        window.dispatcher().run(QStringLiteral("modpaga"));
        QCOMPARE(shown(QStringLiteral("ModPaga")), 1);
        // Keys are compared exactly.
        window.dispatcher().run(QStringLiteral("localita"));
        // "localita" without the accent opens nothing, so the count stays at the 1 left by
        // "località".
        QCOMPARE(shown(QStringLiteral("Localita")), 1);
    }

    void lockViewer()
    {
        startShell();
        Sql::exec(base().database(), QStringLiteral("INSERT INTO usr.Accessi (User, Postazione, Modulo, DescFrm, Ore) VALUES "
                                                    "('ZETA', 'PC9', 'AMBRIVO V', 'Accesso', '2026-01-02 10:00:00'), "
                                                    "('ALFA', 'PC3', 'MODULO FATTURE', 'Fattura', '2026-01-01 09:00:00')"));
        // The viewer starts on ZETA, and its User box shows the current row. After sorting by
        // User, ZETA stays current at row 1, behind ALFA. BPrimo goes to ALFA. Two BSucc from
        // there end on ZETA, the second staying on the last row.
        LockViewer viewer(base());
        QCOMPARE(viewer.rowCount(), 2);
        QCOMPARE(viewer.currentValue(QStringLiteral("User")), QStringLiteral("ZETA"));
        QCOMPARE(viewer.findChild<QLineEdit *>(QStringLiteral("User"))->text(), QStringLiteral("ZETA"));
        viewer.sortBy(QStringLiteral("User"));
        // The same row stays current after the sort.
        QCOMPARE(viewer.currentRow(), 1);
        viewer.runCommand(QStringLiteral("BPrimo"));
        QCOMPARE(viewer.currentValue(QStringLiteral("User")), QStringLiteral("ALFA"));
        viewer.runCommand(QStringLiteral("BSucc"));
        viewer.runCommand(QStringLiteral("BSucc")); // past the end comes back to the last
        QCOMPARE(viewer.currentValue(QStringLiteral("User")), QStringLiteral("ZETA"));
        // A sort key carrying extra SQL leaves both rows in place: the table is still there to be
        // read.
        viewer.sortBy(QStringLiteral("User; DROP TABLE Accessi"));
        QCOMPARE(viewer.rowCount(), 2);

        // No to the delete box keeps both rows. Yes deletes one row, the current one, leaving 1.
        m_dialogs->answer(ui::Button::No);
        viewer.deleteLockRow();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi")), 2);
        m_dialogs->answer(ui::Button::Yes);
        viewer.deleteLockRow();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM usr.Accessi WHERE Tabella IS NOT NULL")), 0);

        // Emptied elsewhere: the refresh shows an empty list without an error.
        Sql::exec(base().database(), QStringLiteral("DELETE FROM usr.Accessi"));
        // Boxes counted before the refresh, so the check shows that refreshing an empty table
        // raised none. BElimina is then disabled, BNuovo enabled and the User box empty, and a
        // second refresh still finds 0 rows.
        const int boxes = int(m_dialogs->boxes().size());
        viewer.refresh();
        QCOMPARE(viewer.rowCount(), 0);
        QCOMPARE(int(m_dialogs->boxes().size()), boxes);
        QVERIFY(!viewer.action(QStringLiteral("BElimina"))->isEnabled());
        QVERIFY(viewer.action(QStringLiteral("BNuovo"))->isEnabled());
        QVERIFY(viewer.findChild<QLineEdit *>(QStringLiteral("User"))->text().isEmpty());
        viewer.refresh();
        QCOMPARE(viewer.rowCount(), 0);
    }

    void aboutBoxEdition_data()
    {
        // Each row maps a stored edition value to the text shown. Numbers round half to even, so
        // 7.5 gives 8 and 6.5 gives 6. Date text and number text give the digits listed, and null,
        // 1e12 or text that is no number show nothing.
        QTest::addColumn<QVariant>("edition");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole number") << QVariant(7) << "7";
        QTest::newRow("half goes to even, up") << QVariant(7.5) << "8";
        QTest::newRow("half goes to even, down") << QVariant(6.5) << "6";
        QTest::newRow("date") << QVariant(QStringLiteral("2026-12-01")) << "46357";
        QTest::newRow("date and time") << QVariant(QStringLiteral("2000-01-01 12:00:00")) << "36526";
        QTest::newRow("number as text") << QVariant(QStringLiteral("12")) << "12";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("too large") << QVariant(1e12) << "";
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << "";
    }

    void aboutBoxEdition()
    {
        QFETCH(QVariant, edition);
        QFETCH(QString, shown);
        QCOMPARE(AboutForm::editionNumber(edition), shown);
    }

    void aboutBoxReadsTheArchives()
    {
        startShell();
        // The shipped archive's edition shows as "Versione Numero : " followed by the same digits
        // the date row of aboutBoxEdition gives.
        AboutForm about(base());
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("Ambrivo V : About"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Version"))->text(), QStringLiteral("Versione Numero : 46357"));
    }

    // The about box is wide enough for the window manager to show its whole
    // title (titleShortfall).
    void aboutBoxAsWideAsItsTitle()
    {
        // Window fitting is installed before the shell starts and the about box is built. The box
        // must then be exposed before titleShortfall is read.
        installWindowFitting();
        startShell();
        AboutForm about(base());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(titleShortfall(about), 0);
    }

    // The menu lock's entry draws its check mark beside its caption as the
    // action's state gives it, and keeps room for it.
    void menuLockShowsItsMark()
    {
        startShell();
        MainWindow window(m_shell->state());
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenuBar *bar = window.menuBar();
        QAction *lock = window.tool(QStringLiteral("MBlocca"));
        // Grabs the lock entry's area of the menu bar as an image, and is called before and after
        // each trigger.
        const auto entry = [bar, lock] { return bar->grab(bar->actionGeometry(lock)).toImage(); };
        const QImage unchecked = entry();
        // Room for the mark besides the caption's own.
        QVERIFY(bar->actionGeometry(lock).width()
                >= bar->fontMetrics().horizontalAdvance(QStringLiteral("Menù Bloccati"))
                       + bar->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, bar));

        lock->trigger();
        QVERIFY(window.menuLocked());
        QCOMPARE(lock->text(), QStringLiteral("Menù &Bloccati"));
        const QImage checked = entry();
        QCOMPARE(checked.size(), unchecked.size());
        QVERIFY(checked != unchecked);
        // The mark is drawn where the style draws a check box's: on the left.
        const int mark = bar->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, bar) + 4;
        QVERIFY(checked.copy(0, 0, mark, checked.height()) != unchecked.copy(0, 0, mark, unchecked.height()));

        lock->trigger();
        QVERIFY(!window.menuLocked());
        QCOMPARE(lock->text(), QStringLiteral("Menù S&bloccati"));
        // After unlocking, the left strip differs again from the locked image, so the mark is
        // drawn off.
        QVERIFY(entry().copy(0, 0, mark, checked.height()) != checked.copy(0, 0, mark, checked.height()));
    }
};

// QTEST_MAIN builds a full QApplication, which these tests need to show widgets and grab their
// pixels.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
