// The grid that knows only the rows in sight, over a list of a million rows
// that costs nothing to read: the table holds a handful of rows whatever the
// list's length, its own scroll bar spans the list, and the bar, the wheel,
// the keys and a new height show the right rows, under Qt's model tester;
// the keys and clicks move the current row and the selection over the whole
// list as a table's own would, as the rows shown have them; a click acts
// once, on the row under the pointer, and a new height or the focus leaves
// the rows the user picked as they are.
#include "RowWindowModel.h"
#include "WindowedGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableView>
#include <QtTest>

using namespace amb;

namespace {

// Row r shows "r/c" in column c.
class CountingList : public QAbstractTableModel
{
public:
    explicit CountingList(int rows, int columns = 3)
        : m_rows(rows)
        , m_columns(columns)
    {
    }
    void setRows(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    }

private:
    int m_rows;
    int m_columns;
};

} // namespace

class TestWindowedGrid : public QObject
{
    Q_OBJECT

private:
    static constexpr int kRowHeight = 20;

    // The time within which two clicks make a double click, set for as
    // long as it lives.
    class DoubleClickTime
    {
    public:
        explicit DoubleClickTime(int milliseconds)
            : m_before(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        {
            QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
        }
        ~DoubleClickTime() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_before); }
        DoubleClickTime(const DoubleClickTime &) = delete;
        DoubleClickTime &operator=(const DoubleClickTime &) = delete;

    private:
        int m_before;
    };

    // A grid over `list` whose table shows `inSight` rows whole.
    static std::unique_ptr<WindowedGrid> gridOver(QAbstractItemModel &list, int inSight)
    {
        auto grid = std::make_unique<WindowedGrid>(&list);
        new QAbstractItemModelTester(grid->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     grid.get());
        QTableView *view = grid->view();
        view->verticalHeader()->setDefaultSectionSize(kRowHeight);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->show();
        setRowsInSight(*grid, inSight);
        return grid;
    }
    static void setRowsInSight(WindowedGrid &grid, int rows)
    {
        QTableView *view = grid.view();
        const int frame = grid.height() - view->viewport()->height();
        grid.resize(400, frame + rows * kRowHeight + kRowHeight / 2);
        QCoreApplication::processEvents();
    }
    // What the table shows: the list's rows on screen, the current one, and
    // those shown selected.
    struct Shown
    {
        QList<int> rows;
        int current = -1;
        QList<int> selected;
        bool currentWhole = false;
    };
    static Shown shown(const WindowedGrid &grid)
    {
        Shown shown;
        const QTableView *view = grid.view();
        const QRect screen = view->viewport()->rect();
        const auto listRow = [](const QModelIndex &index) { return index.data().toString().section('/', 0, 0).toInt(); };
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (!screen.intersects(view->visualRect(index)))
                continue;
            shown.rows << listRow(index);
            if (view->selectionModel()->isRowSelected(row))
                shown.selected << listRow(index);
        }
        const QModelIndex current = view->currentIndex();
        if (current.isValid()) {
            shown.current = listRow(current);
            shown.currentWhole = screen.contains(view->visualRect(current));
        }
        return shown;
    }
    static void click(WindowedGrid &grid, int rowInSight, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView *view = grid.view();
        const QRect cell = view->visualRect(view->model()->index(rowInSight, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // One event of a click on the `rowInSight`th row on screen, where it is
    // now: a press, a move with the button held, a release, or the second
    // press of a double click. The event loop then runs, as it does between
    // two events of real input: whatever the grid put off till then (a
    // scroll) happens before the next event.
    static void mouse(WindowedGrid &grid, QEvent::Type type, int rowInSight, Qt::KeyboardModifiers modifiers)
    {
        QWidget *viewport = grid.view()->viewport();
        const QPointF point = grid.view()->visualRect(grid.view()->model()->index(rowInSight, 0)).center();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, viewport->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, modifiers);
        QCoreApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
    }
    // The cells of the table's rows, as it has them.
    static QStringList shownRows(const WindowedGrid &grid)
    {
        QStringList rows;
        const QAbstractItemModel *model = grid.view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

private Q_SLOTS:
    void tableHoldsOnlyTheRowsInSightOfAMillion()
    {
        CountingList list(1000000);
        auto grid = gridOver(list, 10);
        QTableView *view = grid->view();
        QCOMPARE(grid->rows()->rowsInSight(), 10);
        // The rows whole and the one partly shown: the header's sections too.
        QCOMPARE(view->model()->rowCount(), 11);
        QCOMPARE(view->verticalHeader()->count(), 11);
        QCOMPARE(grid->scrollBar()->maximum(), 1000000 - 10);
        QCOMPARE(grid->scrollBar()->pageStep(), 10);

        // The bar at its end: the list's last row the last whole row.
        grid->scrollBar()->setValue(grid->scrollBar()->maximum());
        QCOMPARE(view->model()->rowCount(), 10);
        QCOMPARE(shownRows(*grid).constLast(), QStringLiteral("999999/0"));
        const QModelIndex last = view->model()->index(9, 0);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(last)));
        // Anywhere else.
        grid->scrollBar()->setValue(500000);
        QCOMPARE(shownRows(*grid).constFirst(), QStringLiteral("500000/0"));
        QCOMPARE(view->verticalHeader()->count(), 11);

        // The wheel moves the bar, by the rows a notch scrolls.
        QWheelEvent wheel(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(grid->scrollBar()->value(), 500000 + QApplication::wheelScrollLines());
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        // Taller: more rows; shorter: fewer; the first row shown stays.
        setRowsInSight(*grid, 15);
        QCOMPARE(view->model()->rowCount(), 16);
        QCOMPARE(grid->scrollBar()->pageStep(), 15);
        QCOMPARE(shownRows(*grid).constFirst(), QStringLiteral("%1/0").arg(500000 + QApplication::wheelScrollLines()));
        setRowsInSight(*grid, 4);
        QCOMPARE(view->model()->rowCount(), 5);
    }

    // A list no longer than the rows in sight: all of it, and no bar; a new
    // list starts from its top with no current row.
    void shortListAndNewList()
    {
        CountingList list(3);
        auto grid = gridOver(list, 10);
        QCOMPARE(shownRows(*grid), (QStringList{"0/0", "1/0", "2/0"}));
        QVERIFY(!grid->scrollBar()->isVisible());
        list.setRows(50);
        QVERIFY(grid->scrollBar()->isVisible());
        grid->goToRow(30, 1);
        QCOMPARE(grid->view()->currentIndex().data().toString(), QStringLiteral("30/1"));
        list.setRows(40);
        QCOMPARE(grid->scrollBar()->value(), 0);
        QCOMPARE(grid->currentRow(), -1);
        QVERIFY(!grid->view()->currentIndex().isValid());
        list.setRows(0);
        QCOMPARE(grid->view()->model()->rowCount(), 0);
        QTest::keyClick(grid->view(), Qt::Key_Down);
        QCOMPARE(grid->currentRow(), -1);
    }

    // From a click on the fourth row of a long list, every key that moves
    // the current cell goes on past the rows in sight, and selects as the
    // grid's selection mode has it, the current row always whole on screen.
    // "click:N" and "shift-click:N" click the Nth row on screen, "bar:N"
    // drags the scroll bar to N.
    void keysActOverTheWholeList_data()
    {
        QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("firstShown");
        QTest::addColumn<QList<int>>("selectedShown");
        const auto single = QAbstractItemView::SingleSelection;
        const auto extended = QAbstractItemView::ExtendedSelection;
        QTest::newRow("shift+down onto the half-hidden row")
            << single << QStringList{"Shift+Down"} << 4 << 1 << QList<int>{4};
        QTest::newRow("shift and ctrl keys past the rows in sight")
            << single << QStringList{"Shift+Down", "Shift+Down", "Shift+PgDown", "Ctrl+Down", "Ctrl+PgDown"} << 14
            << 11 << QList<int>{14};
        QTest::newRow("up and page up past the top")
            << single << QStringList{"Ctrl+End", "Up", "PgUp", "Shift+Up"} << 4993 << 4993 << QList<int>{4993};
        QTest::newRow("end stays on the row") << single << QStringList{"End"} << 3 << 0 << QList<int>{3};
        QTest::newRow("shift+ctrl+end") << single << QStringList{"Shift+Ctrl+End"} << 4999 << 4996 << QList<int>{4999};
        QTest::newRow("shift+ctrl+home from the end")
            << single << QStringList{"Ctrl+End", "Shift+Ctrl+Home"} << 0 << 0 << QList<int>{0};
        QTest::newRow("ctrl+a selects no more than one row")
            << single << QStringList{"Ctrl+A"} << 3 << 0 << QList<int>{3};
        QTest::newRow("shift extends past the rows in sight")
            << extended << QStringList{"Shift+Down", "Shift+Down", "Shift+PgDown"} << 9 << 6 << QList<int>{6, 7, 8, 9};
        QTest::newRow("ctrl+a selects the whole list")
            << extended << QStringList{"Ctrl+A", "Ctrl+End"} << 4999 << 4996 << QList<int>{4996, 4997, 4998, 4999};
        QTest::newRow("shift+click extends from a row out of sight")
            << extended << QStringList{"bar:4996", "shift-click:1"} << 4997 << 4996 << QList<int>{4996, 4997};
        QTest::newRow("a click clears the rows selected out of sight")
            << extended << QStringList{"Ctrl+A", "Ctrl+End", "click:2", "Ctrl+Home"} << 0 << 0 << QList<int>{};
        // The half-hidden row under the pointer: the press and the release
        // (the pointer held still between them) act on it alone, which then
        // comes into sight; a double click stays on it too.
        QTest::newRow("a click on the half-hidden row")
            << single << QStringList{"press:4", "move:4", "release:4"} << 4 << 1 << QList<int>{4};
        QTest::newRow("a double click on the half-hidden row")
            << single << QStringList{"press:4", "release:4", "double:4", "release:4"} << 4 << 1 << QList<int>{4};
        QTest::newRow("ctrl+click adds the half-hidden row")
            << extended << QStringList{"ctrl-press:4", "ctrl-release:4"} << 4 << 1 << QList<int>{3, 4};
        QTest::newRow("shift+click extends onto the half-hidden row")
            << extended << QStringList{"Up", "shift-press:4", "shift-release:4"} << 4 << 1 << QList<int>{2, 3, 4};
        QTest::newRow("a click on a selected row keeps it alone")
            << extended << QStringList{"Shift+Up", "press:3", "release:3"} << 3 << 0 << QList<int>{3};
    }
    void keysActOverTheWholeList()
    {
        QFETCH(QAbstractItemView::SelectionMode, mode);
        QFETCH(QStringList, keys);
        // However slow the machine, the events of a double click come
        // within its time: the grid waits for a second click as long as the
        // test takes, and the test says when the click is done.
        const DoubleClickTime longWait(60 * 60 * 1000);
        CountingList list(5000);
        auto grid = gridOver(list, 4);
        grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->view()->setSelectionMode(mode);
        click(*grid, 3);
        QCOMPARE(shown(*grid).current, 3);
        for (const QString &key : std::as_const(keys)) {
            if (key.startsWith(QLatin1String("bar:"))) {
                grid->scrollBar()->setValue(key.section(':', 1).toInt());
                continue;
            }
            if (!key.contains(QLatin1Char(':'))) {
                QTest::keySequence(grid->view(), QKeySequence::fromString(key));
                QVERIFY2(shown(*grid).currentWhole, qPrintable(key));
                continue;
            }
            const QString button = key.section(':', 0, 0);
            const Qt::KeyboardModifiers modifiers = button.startsWith(QLatin1String("shift-")) ? Qt::ShiftModifier
                                                    : button.startsWith(QLatin1String("ctrl-")) ? Qt::ControlModifier
                                                                                                : Qt::NoModifier;
            const QEvent::Type type = button.endsWith(QLatin1String("click")) ? QEvent::None
                                      : button.endsWith(QLatin1String("press")) ? QEvent::MouseButtonPress
                                      : button.endsWith(QLatin1String("release")) ? QEvent::MouseButtonRelease
                                      : button.endsWith(QLatin1String("double")) ? QEvent::MouseButtonDblClick
                                                                                  : QEvent::MouseMove;
            if (type == QEvent::None)
                click(*grid, key.section(':', 1).toInt(), modifiers);
            else
                mouse(*grid, type, key.section(':', 1).toInt(), modifiers);
        }
        // A click brings its row into sight once it is done: no second
        // click can come now, and the grid's wait for one ends at once.
        if (auto *wait = grid->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly); wait && wait->isActive())
            wait->setInterval(0);
        QTRY_VERIFY(shown(*grid).currentWhole);
        const Shown after = shown(*grid);
        QTEST(after.current, "current");
        QTEST(after.rows.constFirst(), "firstShown");
        QTEST(after.selected, "selectedShown");
        QCOMPARE(grid->currentRow(), after.current);
    }

    // A Ctrl+click on a row inside a selected range deselects that row and
    // no other, as a table's own, and makes it current: a range in sight, one
    // that runs on below the rows shown, the whole list. The list's
    // selection says the same as the table shows. "bar:N" drags the scroll
    // bar to N, "click:N" and "shift-click:N" click the Nth row on screen.
    void ctrlClickDeselectsOneRowOfARange_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("ctrlClicked"); // the row on screen
        QTest::addColumn<QList<RowRange>>("selected");
        QTest::newRow("a range in sight") << QStringList{"click:1", "shift-click:3"} << 2
                                          << QList<RowRange>{{1, 1}, {3, 3}};
        QTest::newRow("a range running on below the rows shown")
            << QStringList{"bar:2000", "click:1", "Shift+PgDown", "bar:1999"} << 3
            << QList<RowRange>{{2001, 2001}, {2003, 2005}};
        QTest::newRow("the whole list") << QStringList{"click:0", "Ctrl+A", "bar:3000"} << 2
                                        << QList<RowRange>{{0, 3001}, {3003, 4999}};
    }
    void ctrlClickDeselectsOneRowOfARange()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, ctrlClicked);
        QFETCH(QList<RowRange>, selected);
        CountingList list(5000);
        auto grid = gridOver(list, 4);
        grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const QString &step : std::as_const(steps)) {
            const int number = step.section(':', 1).toInt();
            if (step.startsWith(QLatin1String("bar:")))
                grid->scrollBar()->setValue(number);
            else if (step.startsWith(QLatin1String("click:")))
                click(*grid, number);
            else if (step.startsWith(QLatin1String("shift-click:")))
                click(*grid, number, Qt::ShiftModifier);
            else
                QTest::keySequence(grid->view(), QKeySequence::fromString(step));
        }
        const int firstShown = grid->scrollBar()->value();
        click(*grid, ctrlClicked, Qt::ControlModifier);
        QCOMPARE(grid->selection().selectedWithin({0, 4999}), selected);
        QCOMPARE(grid->currentRow(), firstShown + ctrlClicked);
        QList<int> selectedShown;
        for (const int row : shown(*grid).rows) {
            if (grid->selection().isSelected(row))
                selectedShown << row;
        }
        QCOMPARE(shown(*grid).selected, selectedShown);
    }

    // Shrinking and growing the grid keeps the rows the user picked current
    // and selected, the current one whole on screen: a row clicked at the
    // top of the list, in the middle and at its end, and two rows selected.
    void aResizeKeepsTheRowsPicked_data()
    {
        QTest::addColumn<int>("firstShown");
        QTest::addColumn<int>("clicked"); // the row on screen
        QTest::addColumn<bool>("extendUp");
        QTest::newRow("top") << 0 << 6 << false;
        QTest::newRow("middle") << 2000 << 6 << false;
        QTest::newRow("end") << 4990 << 9 << false;
        QTest::newRow("two rows in the middle") << 2000 << 6 << true;
    }
    void aResizeKeepsTheRowsPicked()
    {
        QFETCH(int, firstShown);
        QFETCH(int, clicked);
        QFETCH(bool, extendUp);
        CountingList list(5000);
        auto grid = gridOver(list, 10);
        grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->view()->setSelectionMode(extendUp ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        grid->scrollBar()->setValue(firstShown);
        click(*grid, clicked);
        if (extendUp)
            QTest::keyClick(grid->view(), Qt::Key_Up, Qt::ShiftModifier);
        const int current = firstShown + clicked - (extendUp ? 1 : 0);
        const QList<int> selected = extendUp ? QList<int>{current, current + 1} : QList<int>{current};
        for (const int rows : {4, 12, 1, 10}) {
            setRowsInSight(*grid, rows);
            const Shown after = shown(*grid);
            QCOMPARE(after.current, current);
            QVERIFY2(after.currentWhole, qPrintable(QString::number(rows)));
            QCOMPARE(grid->currentRow(), current);
            const QList<RowRange> whole{{selected.constFirst(), selected.constLast()}};
            QCOMPARE(grid->selection().selectedWithin({0, 4999}), whole);
            if (rows > 1)
                QCOMPARE(after.selected, selected);
        }
    }

    // A key on a list with no current row (a new list, the grid given the
    // focus again) starts where a table's own key starts with no current
    // cell: on the first cell, whatever the key.
    void aKeyWithNoCurrentRowStartsAsATable_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"Down", "PgDown", "Home", "Up", "End", "Ctrl+End", "Right", "Shift+Down", "Tab", "Shift+Tab"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void aKeyWithNoCurrentRowStartsAsATable()
    {
        QFETCH(QString, key);
        CountingList list(50);
        auto grid = gridOver(list, 4);
        QTableView table;
        table.setModel(&list);
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(grid->view()), static_cast<QAbstractItemView *>(&table)}) {
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
        }
        table.show();
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        grid->view()->setFocus();
        grid->goToRow(30, 1);
        list.setRows(40);
        // The focus goes and comes back, as when the user looks at another
        // page; both lists are then scrolled, with nothing picked.
        grid->view()->clearFocus();
        grid->view()->setFocus(Qt::TabFocusReason);
        QCOMPARE(grid->currentRow(), -1);
        grid->scrollBar()->setValue(20);
        table.verticalScrollBar()->setValue(20);
        QTest::keySequence(grid->view(), QKeySequence::fromString(key));
        QTest::keySequence(&table, QKeySequence::fromString(key));
        const QModelIndex tableCurrent = table.currentIndex();
        QVERIFY(tableCurrent.isValid());
        QCOMPARE(grid->currentRow(), tableCurrent.row());
        QCOMPARE(grid->view()->currentIndex().data().toString(), tableCurrent.data().toString());
        QCOMPARE(shown(*grid).selected, QList<int>{tableCurrent.row()});
    }

    // Every key, Tab and Shift+Tab among them, with Ctrl, Alt or Meta held,
    // does on the grid what it does on a plain table of the whole list of
    // the same size: after each key the same current cell, the same rows
    // selected, the same first row and column on screen and the focus on
    // the same widget. The grid is narrow, so that its last column is partly
    // hidden until a key brings it into sight. Both start on the cell
    // `start` (column, row), with the focus; a key with nothing current is
    // aKeyWithNoCurrentRowStartsAsATable's.
    void everyKeyMovesAsOnAPlainTable_data()
    {
        QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
        QTest::addColumn<QSize>("list"); // columns x rows
        QTest::addColumn<bool>("tabKeys");
        QTest::addColumn<QPoint>("start"); // column, row
        QTest::addColumn<QStringList>("keys");
        const auto single = QAbstractItemView::SingleSelection;
        const auto extended = QAbstractItemView::ExtendedSelection;
        const QSize list(3, 40);
        QTest::newRow("tab from the last whole row on past the rows in sight")
            << single << list << true << QPoint(2, 3) << QStringList(8, QStringLiteral("Tab"));
        QTest::newRow("tab at the list's last cell goes on to its first")
            << single << list << true << QPoint(1, 39) << QStringList(3, QStringLiteral("Tab"));
        QTest::newRow("shift+tab and backtab back past the top and round to the end")
            << single << list << true << QPoint(1, 6)
            << (QStringList(4, QStringLiteral("Shift+Tab")) + QStringList(5, QStringLiteral("Backtab"))
                + QStringList(12, QStringLiteral("Shift+Tab")));
        QTest::newRow("tab clears the rows selected and selects its own")
            << extended << list << true << QPoint(2, 2)
            << QStringList{"Shift+Down", "Shift+Down", "Tab", "Shift+Down", "Shift+Tab", "Shift+Backtab"};
        QTest::newRow("ctrl+tab moves without selecting")
            << extended << list << true << QPoint(1, 3)
            << (QStringList(5, QStringLiteral("Ctrl+Tab")) + QStringList(7, QStringLiteral("Ctrl+Shift+Backtab"))
                + QStringList{"Ctrl+Shift+Tab"});
        QTest::newRow("ctrl+tab in a row selected alone deselects it")
            << single << list << true << QPoint(0, 3)
            << QStringList{"Ctrl+Tab", "Ctrl+Tab", "Ctrl+Tab", "Ctrl+Tab", "Ctrl+Shift+Backtab", "Ctrl+Shift+Backtab"};
        QTest::newRow("ctrl+tab at the list's last cell") << single << list << true << QPoint(2, 39) << QStringList{"Ctrl+Tab"};
        QTest::newRow("alt and meta held")
            << extended << list << true << QPoint(0, 2)
            << QStringList{"Alt+Down", "Alt+Down", "Alt+Down", "Alt+Shift+Down", "Alt+Tab", "Alt+Shift+Tab",
                           "Meta+PgDown", "Meta+Shift+Tab", "Alt+Ctrl+End", "Alt+Ctrl+Home"};
        QTest::newRow("the other keys")
            << extended << list << true << QPoint(1, 10)
            << QStringList{"Down", "PgDown", "Shift+PgUp", "End", "Left", "Ctrl+End", "Home", "Shift+Ctrl+Home", "Right",
                           "Ctrl+PgDown", "Shift+Up", "PgUp", "Ctrl+Up", "Shift+End"};
        // The rows the last key selected stay apart until a key that does
        // not extend: Shift after Ctrl replaces them, as in a table.
        QTest::newRow("shift after ctrl replaces the rows last selected")
            << extended << list << true << QPoint(1, 5)
            << QStringList{"Shift+Down", "Shift+Down", "Ctrl+Down", "Ctrl+Down", "Shift+Down", "Ctrl+Tab", "Shift+Tab",
                           "Ctrl+A", "Ctrl+PgUp", "Shift+Up"};
        QTest::newRow("a list of one row: tab goes round its cells")
            << single << QSize(3, 1) << true << QPoint(1, 0) << QStringList{"Tab", "Tab", "Shift+Tab"};
        QTest::newRow("a list of one cell: tab moves the focus on")
            << single << QSize(1, 1) << true << QPoint(0, 0) << QStringList{"Tab"};
        QTest::newRow("a list of one cell: shift+tab moves the focus back")
            << single << QSize(1, 1) << true << QPoint(0, 0) << QStringList{"Shift+Tab"};
        QTest::newRow("an empty list: tab moves the focus on") << single << QSize(3, 0) << true << QPoint(0, -1)
                                                               << QStringList{"Tab"};
        QTest::newRow("a table without tab keys: tab moves the focus on")
            << single << list << false << QPoint(2, 3) << QStringList{"Tab"};
    }
    void everyKeyMovesAsOnAPlainTable()
    {
        QFETCH(QAbstractItemView::SelectionMode, mode);
        QFETCH(QSize, list);
        QFETCH(bool, tabKeys);
        QFETCH(QPoint, start);
        QFETCH(QStringList, keys);
        CountingList rows(list.height(), list.width());
        // Each in a window of its own between two boxes, in the focus order
        // box, list, box.
        struct Side
        {
            QWidget window;
            QLineEdit *before = new QLineEdit(&window);
            QWidget *list = nullptr;
            QLineEdit *after = nullptr;
            QTableView *view = nullptr;

            QString focus() const
            {
                const QWidget *focus = window.focusWidget();
                return focus == view ? QStringLiteral("list") : focus == before ? QStringLiteral("before")
                                                            : focus == after    ? QStringLiteral("after")
                                                                                : QStringLiteral("elsewhere");
            }
        };
        Side grid;
        auto *windowed = new WindowedGrid(&rows, &grid.window);
        grid.list = windowed;
        grid.view = windowed->view();
        Side table;
        table.view = new QTableView(&table.window);
        table.list = table.view;
        table.view->setModel(&rows);
        // Row by row, as the grid's rows move.
        table.view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        for (Side *side : {&grid, &table}) {
            side->after = new QLineEdit(&side->window);
            QTableView *view = side->view;
            view->verticalHeader()->setDefaultSectionSize(kRowHeight);
            view->verticalHeader()->hide();
            view->horizontalHeader()->setDefaultSectionSize(100);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->setSelectionMode(mode);
            view->setTabKeyNavigation(tabKeys);
            side->before->setGeometry(0, 0, 100, 20);
            side->list->setGeometry(0, 30, 230, 200);
            side->after->setGeometry(0, 240, 100, 20);
            side->window.resize(300, 280);
            side->window.show();
        }
        // The grid's table shows four rows whole and the top half of a
        // fifth; the plain table shows as much of its list.
        const int frame = windowed->height() - grid.view->viewport()->height();
        windowed->resize(230, frame + 4 * kRowHeight + kRowHeight / 2);
        QCoreApplication::processEvents();
        table.view->resize(table.view->size() + grid.view->viewport()->size() - table.view->viewport()->size());
        QCoreApplication::processEvents();
        QCOMPARE(table.view->viewport()->size(), grid.view->viewport()->size());
        QVERIFY(grid.view->viewport()->width() < 3 * 100);
        if (start.y() >= 0) {
            windowed->goToRow(start.y(), start.x());
            const QModelIndex cell = rows.index(start.y(), start.x());
            table.view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
            table.view->scrollTo(cell);
        }
        // A table given the focus with nothing current makes its first cell
        // current, the grid not: each gets the focus with its cell set.
        for (Side *side : {&grid, &table})
            side->view->setFocus(Qt::OtherFocusReason);
        QString done = QStringLiteral("start");
        for (const QString &key : std::as_const(keys)) {
            done += QLatin1Char(' ') + key;
            for (Side *side : {&grid, &table})
                QTest::keySequence(side->view, QKeySequence::fromString(key));
            const Shown shownOnGrid = shown(*windowed);
            const QModelIndex tableCurrent = table.view->currentIndex();
            const QRect tableScreen = table.view->viewport()->rect();
            QList<int> tableSelected;
            for (const QModelIndex &row : table.view->selectionModel()->selectedRows())
                tableSelected << row.row();
            std::sort(tableSelected.begin(), tableSelected.end());
            QList<int> gridSelected;
            for (const RowRange &range : windowed->selection().selectedWithin({0, list.height() - 1})) {
                for (int row = range.first; row <= range.last; ++row)
                    gridSelected << row;
            }
            const QByteArray stepText = done.toUtf8();
            const char *const step = stepText.constData();
            QVERIFY2(windowed->currentRow() == tableCurrent.row(), step);
            QVERIFY2(shownOnGrid.current == (tableCurrent.isValid() && tableScreen.intersects(table.view->visualRect(tableCurrent))
                                                 ? tableCurrent.row()
                                                 : -1),
                     step);
            QVERIFY2(grid.view->currentIndex().column() == tableCurrent.column(), step);
            QVERIFY2(gridSelected == tableSelected, step);
            QVERIFY2(shownOnGrid.currentWhole == tableScreen.contains(table.view->visualRect(tableCurrent)), step);
            // The first row whole on screen: at the list's end the table
            // shows the last row at its foot and part of another above.
            int tableFirstWhole = table.view->rowAt(0);
            if (tableFirstWhole >= 0 && table.view->rowViewportPosition(tableFirstWhole) < 0)
                ++tableFirstWhole;
            QVERIFY2(shownOnGrid.rows.value(0, -1) == tableFirstWhole, step);
            QVERIFY2(grid.view->columnAt(0) == table.view->columnAt(0), step);
            QVERIFY2(grid.focus() == table.focus(), step);
        }
    }

    // What the table itself would scroll (a cell brought into sight by
    // code) moves the rows shown instead, the table's own bar staying at 0.
    void tableScrolledByItselfMovesTheRows()
    {
        CountingList list(100);
        auto grid = gridOver(list, 10);
        QTableView *view = grid->view();
        view->scrollTo(view->model()->index(10, 0));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->scrollBar()->value(), 1);
        QCOMPARE(shownRows(*grid).constFirst(), QStringLiteral("1/0"));
    }
};

QTEST_MAIN(TestWindowedGrid)
#include "tst_windowedgrid.moc"
