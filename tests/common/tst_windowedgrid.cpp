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
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace amb;

namespace {

// Row r shows "r/c" in column c.
class CountingList : public QAbstractTableModel
{
public:
    explicit CountingList(int rows)
        : m_rows(rows)
    {
    }
    void setRows(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    }

private:
    int m_rows;
};

} // namespace

class TestWindowedGrid : public QObject
{
    Q_OBJECT

private:
    static constexpr int kRowHeight = 20;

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
    // press of a double click.
    static void mouse(WindowedGrid &grid, QEvent::Type type, int rowInSight, Qt::KeyboardModifiers modifiers)
    {
        QWidget *viewport = grid.view()->viewport();
        const QPointF point = grid.view()->visualRect(grid.view()->model()->index(rowInSight, 0)).center();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, viewport->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, modifiers);
        QCoreApplication::sendEvent(viewport, &event);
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
        // A click brings its row into sight once it is done.
        QTRY_VERIFY(shown(*grid).currentWhole);
        const Shown after = shown(*grid);
        QTEST(after.current, "current");
        QTEST(after.rows.constFirst(), "firstShown");
        QTEST(after.selected, "selectedShown");
        QCOMPARE(grid->currentRow(), after.current);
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
        for (const char *key : {"Down", "PgDown", "Home", "Up", "End", "Ctrl+End", "Right", "Shift+Down"})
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
