// The grid that knows only the rows in sight, over a list of a million rows
// that costs nothing to read: the table holds a handful of rows whatever the
// list's length, its own scroll bar spans the list, and the bar, the wheel,
// the keys and a new height show the right rows, under Qt's model tester.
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
