/*
 * Shows a list of any length through a table that holds only the rows in sight, with a scroll bar
 * of its own spanning the whole list. Moving the bar calls RowWindowModel::setOffset. The model's
 * windowMoved signal runs followRows, which resets the bar and places the current cell again.
 * m_current holds the current row as a list row, so it survives the window moving. m_following is
 * set while followRows changes the bar and the selection, so those changes are not taken back as
 * user moves. An event filter on the table and its viewport takes the keys, the wheel and resizes.
 */
#include "WindowedGrid.h"

#include "RowWindowModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace amb {

WindowedGrid::WindowedGrid(QAbstractItemModel *list, QWidget *parent)
    : QFrame(parent)
    , m_rows(new RowWindowModel(list, this))
    , m_view(new QTableView(this))
    , m_bar(new QScrollBar(Qt::Vertical, this))
{
    // The frame takes the table's frame style while the table loses its own, so one frame holds
    // both table and bar.
    setFrameStyle(m_view->frameStyle());
    m_view->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar);

    // The table scrolls by rows in the window only through this grid: its
    // own bar hidden, no scrolling of its own when a cell becomes current.
    m_view->setModel(m_rows);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setAutoScroll(false);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    setFocusProxy(m_view);

    connect(m_rows, &RowWindowModel::windowMoved, this, &WindowedGrid::followRows);
    // A reset of the rows leaves no current row to bring back.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] { m_current = -1; });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { rememberCurrent(current); });
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Bar values set by followRows are not sent back to the model.
        if (!m_following)
            m_rows->setOffset(value);
    });
    // Whatever makes the table scroll by itself moves the rows shown instead.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Setting the table's own bar back to 0 fires this handler again with 0, which returns
        // here.
        if (value == 0)
            return;
        m_view->verticalScrollBar()->setValue(0);
        // A table that scrolled by n rows moves the window n rows down instead.
        m_rows->setOffset(m_rows->offset() + value);
    });
    // Sets the bar for the rows the model already shows.
    followRows();
}

WindowedGrid *WindowedGrid::around(const QAbstractItemView *view)
{
    auto *grid = view ? qobject_cast<WindowedGrid *>(view->parentWidget()) : nullptr;
    // The parent must be a WindowedGrid whose own table is this view.
    return grid && grid->m_view == view ? grid : nullptr;
}

void WindowedGrid::goToRow(int row, int column)
{
    // An empty list has no row to go to.
    if (m_rows->listRows() == 0)
        return;
    // Out-of-range rows land on the nearest end: row 500 of a 100-row list becomes 99.
    m_current = std::clamp(row, 0, m_rows->listRows() - 1);
    // max(0, …) keeps the upper bound from dropping below 0 when the model has no columns.
    m_column = std::clamp(column, 0, std::max(0, m_rows->columnCount() - 1));
    m_rows->bringIntoSight(m_current);
    followRows();
}

void WindowedGrid::followRows()
{
    m_following = true;
    m_bar->setRange(0, m_rows->lastOffset());
    m_bar->setPageStep(m_rows->rowsInSight());
    m_bar->setValue(m_rows->offset());
    // The bar is hidden while the whole list fits in sight.
    m_bar->setVisible(m_rows->lastOffset() > 0);
    // The current row where it stands now, or no current cell while it is out of sight.
    QItemSelectionModel *selection = m_view->selectionModel();
    // The list row as a row of the window: list row 43 at offset 40 is window row 3.
    const int row = m_current - m_rows->offset();
    if (m_current >= 0 && row >= 0 && row < m_rows->rowCount()) {
        // Without a selection mode the cell becomes current without selecting anything.
        QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate;
        if (m_view->selectionMode() != QAbstractItemView::NoSelection) {
            command = QItemSelectionModel::ClearAndSelect;
            if (m_view->selectionBehavior() == QAbstractItemView::SelectRows)
                command |= QItemSelectionModel::Rows;
            else if (m_view->selectionBehavior() == QAbstractItemView::SelectColumns)
                command |= QItemSelectionModel::Columns;
        }
        selection->setCurrentIndex(m_rows->index(row, m_column), command);
    } else if (selection->currentIndex().isValid() || selection->hasSelection()) {
        selection->clear();
    }
    m_following = false;
}

void WindowedGrid::rememberCurrent(const QModelIndex &current)
{
    if (m_following)
        return;
    // A window row becomes a list row by adding the offset; no current cell gives -1.
    m_current = current.isValid() ? m_rows->offset() + current.row() : -1;
    m_column = current.isValid() ? current.column() : 0;
}

void WindowedGrid::fitRows()
{
    // max(1, …) keeps a zero row height from dividing by zero.
    const int rowHeight = std::max(1, m_view->verticalHeader()->defaultSectionSize());
    // Only whole rows count: a 95-pixel viewport with 30-pixel rows shows 3.
    m_rows->setRowsInSight(m_view->viewport()->height() / rowHeight);
}

bool WindowedGrid::keyPressed(const QKeyEvent &press)
{
    const int rows = m_rows->listRows();
    const Qt::KeyboardModifiers modifiers = press.modifiers() & ~Qt::KeypadModifier;
    if (rows == 0)
        return false;
    // From the current row, or from the first row shown when there is none.
    const int from = m_current >= 0 ? m_current : m_rows->offset();
    // With no current row, Up and Down select the first row shown instead of moving away from it.
    const int step = m_current >= 0 ? 1 : 0;
    int row = 0;
    int column = m_current >= 0 ? m_column : 0;
    if (modifiers == Qt::NoModifier) {
        switch (press.key()) {
        case Qt::Key_Up:
            // The row may fall outside the list here; goToRow clamps it.
            row = from - step;
            break;
        case Qt::Key_Down:
            row = from + step;
            break;
        case Qt::Key_PageUp:
            row = from - m_rows->rowsInSight();
            break;
        case Qt::Key_PageDown:
            row = from + m_rows->rowsInSight();
            break;
        default:
            return false;
        }
    } else if (modifiers == Qt::ControlModifier && press.key() == Qt::Key_Home) {
        // As the table's own keys: the first row's first cell, the last row's last.
        row = 0;
        column = 0;
    } else if (modifiers == Qt::ControlModifier && press.key() == Qt::Key_End) {
        row = rows - 1;
        // With no columns this is -1, which goToRow clamps to 0.
        column = m_rows->columnCount() - 1;
    } else {
        return false;
    }
    // Keys handled here are consumed, so the table never moves its own current cell for them.
    goToRow(row, column);
    return true;
}

bool WindowedGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress)
        return keyPressed(*static_cast<QKeyEvent *>(event));
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::Resize)
            fitRows();
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // Up and down move the list's rows; sideways stays the table's.
            if (std::abs(wheel->angleDelta().y()) >= std::abs(wheel->angleDelta().x())) {
                QCoreApplication::sendEvent(m_bar, event);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace amb
