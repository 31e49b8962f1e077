// Every window the main window opens, on a laptop's screen: a child window
// of the main window (which the window manager keeps above it), its frame
// on the screen and its error lines inside it. The screen's size comes from
// AMB_TEST_SCREEN ("1366x768" unless given); every editor's rows grid shows
// several rows.
#include "DocumentKinds.h"
#include "MainWindow.h"
#include "MenuDispatcher.h"
#include "ModalDriver.h"
#include "ProgramExit.h"
#include "ProgramFixture.h"
#include "ScriptedDialogs.h"
#include "SettingsWindows.h"
#include "Shell.h"
#include "WindowFitting.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace amb;
using namespace amb::shell;

namespace {

QSize testScreen()
{
    // An unset or empty AMB_TEST_SCREEN gives "1366x768". A value such as "1280x720" splits into
    // two sides and gives QSize(1280, 720). A value without exactly one 'x', such as "1280", falls
    // back to 1366x768.
    const QByteArray given = qgetenv("AMB_TEST_SCREEN");
    const QList<QByteArray> sides = (given.isEmpty() ? QByteArray("1366x768") : given).split('x');
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize(1366, 768);
}

// What is wrong with how `window` lies on `area`: its frame off the screen,
// no owner kept below it, an error line cut off. Empty when nothing is.
QStringList misplaced(QWidget *window, QWidget *main, const QRect &area)
{
    // Each check below appends its own line independently, so one window can report several faults
    // at once.
    QStringList faults;
    const QString name = window->objectName();
    // The frame geometry includes the window manager's title bar and borders, so those must lie
    // inside the available area as well. The message adds minimumSizeHint to show whether the
    // window could shrink enough to fit.
    if (!area.contains(window->frameGeometry()))
        faults << QStringLiteral("%1: frame %2,%3 %4x%5 off the screen (smallest %6x%7)")
                      .arg(name)
                      .arg(window->frameGeometry().x())
                      .arg(window->frameGeometry().y())
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height())
                      .arg(window->minimumSizeHint().width())
                      .arg(window->minimumSizeHint().height());
    // The transient-parent check only runs once the owner and window type are right. A window that
    // fails the first test reports only the ownership fault.
    if (window->parentWidget() != main || window->windowType() != Qt::Dialog)
        faults << name + QStringLiteral(": not a child window of the main window");
    else if (!window->windowHandle() || window->windowHandle()->transientParent() != main->windowHandle())
        faults << name + QStringLiteral(": not transient for the main window");
    const auto lines = window->findChildren<QStatusBar *>();
    for (QStatusBar *line : lines) {
        // Error lines hidden on a page that is not current are skipped here. The caller switches
        // pages and calls again to check them.
        if (!line->isVisibleTo(window))
            continue;
        // Mapping the origin into window coordinates gives the line's rectangle inside the window.
        // It counts as cut off when it pokes outside the window or is squeezed below its preferred
        // height.
        const QRect shown(line->mapTo(window, QPoint()), line->size());
        if (!window->rect().contains(shown) || line->height() < line->sizeHint().height())
            faults << QStringLiteral("%1: error line %2 cut off").arg(name, line->objectName());
    }
    return faults;
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private:
    // Created in init() and destroyed in cleanup() after m_shell, because the shell runs on this
    // folder.
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<Shell> m_shell;
    ScriptedDialogs *m_dialogs = nullptr;

    // Valid only between init() and cleanup(), while m_shell exists and has started.
    IBase &base() { return *m_shell->state().base(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The window fitting must be installed before any window opens. The comparison then fails
        // the whole run early if the platform screen is not the size under test, e.g. when
        // QT_QPA_PLATFORM is not offscreen.
        installWindowFitting();
        QCOMPARE(QGuiApplication::primaryScreen()->size(), testScreen());
    }

    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        ProgramExit::reset();
        // A no-op handler keeps an exit request raised by the program from ending the test
        // process.
        ProgramExit::setHandler([](int) {});
        m_folder = std::make_unique<ProgramFixture>();
        QFile file(m_folder->path(QStringLiteral("ambrivov.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes the folder path followed by "/", a CRLF, then a line holding 0, before the shell
        // starts on this folder.
        file.write((m_folder->folder() + QStringLiteral("/\r\n0\r\n")).toLocal8Bit());
        file.close();
        m_shell = std::make_unique<Shell>(m_folder->folder());
        // start() must succeed before base() is read on the next lines.
        QVERIFY(m_shell->start());
        // The session values are filled after start() and before any window is opened by a test.
        base().values().userCode = QStringLiteral("MARIO");
        base().values().workstation = QStringLiteral("PC1");
        base().values().fiscalYearCode = QString::number(QDate::currentDate().year());
        base().values().isAdministrator = true;
    }

    void cleanup()
    {
        // Tears down in the reverse order of init(): the shell goes before the folder it uses.
        m_shell.reset();
        m_folder.reset();
        ProgramExit::reset();
    }

    void everyWindowLiesOnTheScreenAboveTheMainWindow_data()
    {
        QTest::addColumn<QString>("key");
        QStringList keys;
        // Each key is built from its data and size, and becomes a data row of the same name.
        for (int i = 0; i < DocumentKinds::count; ++i)
            keys << QString::fromLatin1(DocumentKinds::at(i).key.data(), qsizetype(DocumentKinds::at(i).key.size()));
        keys << QStringLiteral("STAT") << QStringLiteral("riepage") << QStringLiteral("prev") << QStringLiteral("ddt")
             << QStringLiteral("movmaga") << QStringLiteral("reso") << QStringLiteral("caumag")
             << QStringLiteral("distinta") << QStringLiteral("giacenzeart") << QStringLiteral("inventario")
             << QStringLiteral("gestionegiacenze") << QStringLiteral("ORDAC") << QStringLiteral("ORDVE")
             << QStringLiteral("SCAD") << QStringLiteral("AUTOCOMP") << QStringLiteral("gestioneloc");
        keys << settings::SettingsWindows::keys();
        keys << QStringLiteral("clienti") << QStringLiteral("fornitori") << QStringLiteral("articoli")
             << QStringLiteral("agenti") << QStringLiteral("materiali") << QStringLiteral("servizi")
             << QStringLiteral("vettori") << QStringLiteral("listini") << QStringLiteral("gestimm");
        // Only the first code table is opened, as one representative.
        keys << QString::fromUtf8(MenuDispatcher::codeTables().first().key);
        for (const QString &key : std::as_const(keys))
            QTest::newRow(key.toUtf8().constData()) << key;
    }

    void everyWindowLiesOnTheScreenAboveTheMainWindow()
    {
        QFETCH(QString, key);
        MainWindow main(m_shell->state());
        main.showAsLastLeft();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QRect area = main.screen()->availableGeometry();
        // This snapshot lets only the windows opened by run(key) be counted below.
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        main.dispatcher().run(key);
        // QPointer turns null if a window is deleted with another, so the final delete of a null
        // pointer does nothing.
        QList<QPointer<QWidget>> opened;
        // Kept are new, visible top-level windows; popup menus are left out.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!before.contains(window) && window->isVisible() && window->isWindow()
                && !window->inherits("QMenu"))
                opened << window;
        }
        QVERIFY2(!opened.isEmpty(), qPrintable(key + QStringLiteral(" opened no window")));
        QStringList faults;
        for (const QPointer<QWidget> &window : std::as_const(opened)) {
            // Waiting for exposure lets the window handle, transient parent and frame geometry
            // settle before they are checked.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            faults << misplaced(window, &main, area);
            // Every page, with its own error line.
            const auto tabs = window->findChildren<QTabWidget *>();
            for (QTabWidget *pages : tabs) {
                if (!pages->isVisibleTo(window))
                    continue;
                // Page 0 was already checked by the call above, so the loop starts at 1.
                for (int page = 1; page < pages->count(); ++page) {
                    pages->setCurrentIndex(page);
                    // Processing events applies the new page's layout before it is measured.
                    QCoreApplication::processEvents();
                    faults << misplaced(window, &main, area);
                }
            }
        }
        // A fault found on every page is reported once, not once per page.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        for (const QPointer<QWidget> &window : std::as_const(opened))
            delete window.data();
    }

    // On the screen of a small laptop every editor's rows grid shows several
    // rows: the row form above it scrolls first.
    void everyEditorsRowsGridShowsSeveralRows_data()
    {
        QTest::addColumn<QString>("key");
        for (int i = 0; i < DocumentKinds::count; ++i) {
            const QString key = QString::fromLatin1(DocumentKinds::at(i).key.data(), qsizetype(DocumentKinds::at(i).key.size()));
            QTest::newRow(key.toUtf8().constData()) << key;
        }
    }

    void everyEditorsRowsGridShowsSeveralRows()
    {
        QFETCH(QString, key);
        // The least number of whole rows the grid must show.
        constexpr int kSeveral = 4;
        MainWindow main(m_shell->state());
        main.showAsLastLeft();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        main.dispatcher().run(key);
        QPointer<QWidget> editor;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // Any new visible window holding a GridLoc table qualifies. If several do, the last
            // one in the list wins.
            if (!before.contains(window) && window->isVisible() && window->findChild<QTableView *>(QStringLiteral("GridLoc")))
                editor = window;
        }
        QVERIFY2(editor, qPrintable(key + QStringLiteral(" opened no editor with rows")));
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));
        auto *pages = editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"));
        // Selects the TabDoc page that contains the grid, so the grid is actually shown when it is
        // measured.
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->widget(page)->isAncestorOf(grid))
                pages->setCurrentIndex(page);
        }
        QCoreApplication::processEvents();
        QVERIFY(grid->isVisible());
        // Integer division counts only whole rows. For example, a 100-pixel viewport with 24-pixel
        // rows gives 4 and passes, while a 95-pixel viewport gives 3 and fails.
        const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= kSeveral, qPrintable(QStringLiteral("%1: %2 rows in sight, in a window %3 pixels high")
                                                  .arg(key)
                                                  .arg(rows)
                                                  .arg(editor->height())));
        delete editor.data();
    }
};

int main(int argc, char **argv)
{
    // The offscreen platform on a screen of the size under test.
    QTemporaryDir folder;
    // The same size initTestCase later expects the primary screen to have.
    const QSize screen = testScreen();
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    // Without the config file the offscreen screen cannot be sized, so the run stops with 1.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Describes one screen named laptop at the origin with 96 dpi and a device pixel ratio of 1,
    // so logical and physical pixels match.
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    // The platform setting is rewritten only when it already names offscreen. Otherwise the
    // environment is left alone and the screen-size check in initTestCase decides.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    // The application is built after the environment is set, because the platform plugin reads it
    // at construction.
    QApplication app(argc, argv);
    TestWindowPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
