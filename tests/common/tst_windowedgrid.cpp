// The grid that knows only the rows in sight, over a list of a million rows
// that costs nothing to read: the table holds a handful of rows whatever the
// list's length, its own scroll bar spans the list, and the bar, the wheel,
// the keys and a new height show the right rows, under Qt's model tester;
// the keys and clicks move the current row and the selection over the whole
// list as a table's own would, as the rows shown have them.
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
            if (key.contains(QLatin1String("click:")))
                click(*grid, key.section(':', 1).toInt(),
                      key.startsWith(QLatin1String("shift")) ? Qt::ShiftModifier : Qt::NoModifier);
            else
                QTest::keySequence(grid->view(), QKeySequence::fromString(key));
            QVERIFY2(shown(*grid).currentWhole, qPrintable(key));
        }
        const Shown after = shown(*grid);
        QTEST(after.current, "current");
        QTEST(after.rows.constFirst(), "firstShown");
        QTEST(after.selected, "selectedShown");
        QCOMPARE(grid->currentRow(), after.current);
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
