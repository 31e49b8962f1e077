#include "WindowedGrid.h"

#include "RowWindowModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace amb {

namespace {

// The table of the rows in sight, asked by its grid how it would select.
class WindowTable : public QTableView
{
public:
    using QTableView::QTableView;

    QItemSelectionModel::SelectionFlags commandFor(const QModelIndex &index, const QEvent *event) const
    {
        return selectionCommand(index, event);
    }
    void mouseButton(QMouseEvent *event)
    {
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(event);
        else
            mouseReleaseEvent(event);
    }
    // Whatever the table does on the focus, as it does it.
    void focusIn(QFocusEvent *event) { QTableView::event(event); }
};

// Tab or Shift+Tab with neither Ctrl nor Alt: a widget takes it as a move
// of the focus, which a table that takes Tab does as a plain Tab or Backtab.
bool isFocusKey(const QKeyEvent &press)
{
    return (press.key() == Qt::Key_Tab || press.key() == Qt::Key_Backtab)
           && !(press.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Where a key moves the column; NextCell and PreviousCell, Tab's and
// Backtab's, go on to the next or the previous row at the row's end, and
// from the list's end to its other end.
enum class ColumnStep { Stay, Next, Previous, First, Last, NextCell, PreviousCell };

struct KeyStep
{
    ListSelection::Step row;
    ColumnStep column;
};

// Where a navigation key takes the current cell, as a table's own keys,
// whatever else is held; nothing for any other key. Tab and Shift+Tab
// count only for a table that takes them (tabKeyNavigation).
std::optional<KeyStep> stepOf(const QKeyEvent &press, bool tabKeys)
{
    using Step = ListSelection::Step;
    const bool control = press.modifiers() & Qt::ControlModifier;
    switch (press.key()) {
    case Qt::Key_Up:
        return KeyStep{Step::Up, ColumnStep::Stay};
    case Qt::Key_Down:
        return KeyStep{Step::Down, ColumnStep::Stay};
    case Qt::Key_PageUp:
        return KeyStep{Step::PageUp, ColumnStep::Stay};
    case Qt::Key_PageDown:
        return KeyStep{Step::PageDown, ColumnStep::Stay};
    case Qt::Key_Left:
        return KeyStep{Step::Stay, ColumnStep::Previous};
    case Qt::Key_Right:
        return KeyStep{Step::Stay, ColumnStep::Next};
    case Qt::Key_Home:
        return KeyStep{control ? Step::First : Step::Stay, ColumnStep::First};
    case Qt::Key_End:
        return KeyStep{control ? Step::Last : Step::Stay, ColumnStep::Last};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!tabKeys)
            return std::nullopt;
        // Shift+Tab goes back only as a move of the focus; with Ctrl or Alt
        // the table takes the key as it comes.
        if (press.key() == Qt::Key_Backtab || (isFocusKey(press) && (press.modifiers() & Qt::ShiftModifier)))
            return KeyStep{Step::Stay, ColumnStep::PreviousCell};
        return KeyStep{Step::Stay, ColumnStep::NextCell};
    default:
        return std::nullopt;
    }
}

} // namespace

WindowedGrid::WindowedGrid(QAbstractItemModel *list, QWidget *parent)
    : QFrame(parent)
    , m_rows(new RowWindowModel(list, this))
    , m_view(new WindowTable(this))
    , m_bar(new QScrollBar(Qt::Vertical, this))
    , m_clickedIntoSight(new QTimer(this))
{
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

    // While the rows change, the table moves its current cell and selection
    // off rows that go; the list's stay, and are shown again after.
    connect(m_rows, &RowWindowModel::windowAboutToMove, this, [this] { m_following = true; });
    connect(m_rows, &RowWindowModel::windowMoved, this, &WindowedGrid::followRows);
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        m_selection.reset();
        m_pressedRow = -1;
        m_releaseSelects = false;
    });
    QItemSelectionModel *selection = m_view->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { rememberCurrent(current); });
    connect(selection, &QItemSelectionModel::selectionChanged, this, &WindowedGrid::takeTableSelection);
    // A second click within this time makes a double click; a little more
    // and none can come.
    m_clickedIntoSight->setSingleShot(true);
    m_clickedIntoSight->setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    connect(m_clickedIntoSight, &QTimer::timeout, this, [this] {
        if (m_clickedRow >= 0 && m_clickedRow == m_selection.current()) {
            m_rows->bringIntoSight(m_clickedRow);
            showCurrent();
        }
    });
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_following)
            m_rows->setOffset(value);
    });
    // Whatever makes the table scroll by itself moves the rows shown instead.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == 0)
            return;
        m_view->verticalScrollBar()->setValue(0);
        m_rows->setOffset(m_rows->offset() + value);
    });
    followRows();
}

WindowedGrid *WindowedGrid::around(const QAbstractItemView *view)
{
    auto *grid = view ? qobject_cast<WindowedGrid *>(view->parentWidget()) : nullptr;
    return grid && grid->m_view == view ? grid : nullptr;
}

void WindowedGrid::goToRow(int row, int column)
{
    if (m_rows->listRows() == 0)
        return;
    const int current = std::clamp(row, 0, m_rows->listRows() - 1);
    follow(current, column, QItemSelectionModel::ClearAndSelect, m_selection);
}

void WindowedGrid::select(int row, int column, QItemSelectionModel::SelectionFlags command,
                          const ListSelection &before)
{
    m_selection = before;
    if (command & QItemSelectionModel::Clear)
        m_selection.clearSelection();
    if (command & QItemSelectionModel::Current) {
        m_selection.extendTo(row);
    } else {
        m_selection.moveTo(row);
        if (command & QItemSelectionModel::Select)
            m_selection.select({row, row});
        else if (command & QItemSelectionModel::Deselect)
            m_selection.deselect({row, row});
        else if (command & QItemSelectionModel::Toggle)
            m_selection.toggle(row);
    }
    m_column = std::clamp(column, 0, std::max(0, m_rows->columnCount() - 1));
}

void WindowedGrid::follow(int row, int column, QItemSelectionModel::SelectionFlags command,
                          const ListSelection &before)
{
    select(row, column, command, before);
    m_rows->bringIntoSight(row);
    showCurrent();
}

void WindowedGrid::showCurrent()
{
    followRows();
    // Across too, as a table scrolls to its current cell; the row is whole
    // on screen already, so the table's own bar stays where it is.
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current);
}

void WindowedGrid::followRows()
{
    m_following = true;
    m_bar->setRange(0, m_rows->lastOffset());
    m_bar->setPageStep(m_rows->rowsInSight());
    m_bar->setValue(m_rows->offset());
    m_bar->setVisible(m_rows->lastOffset() > 0);
    // The part of the list's selection in sight, and the current row where
    // it stands now, or no current cell while it is out of sight.
    const int offset = m_rows->offset();
    const int lastColumn = m_rows->columnCount() - 1;
    QItemSelection shown;
    for (const RowRange &rows : m_selection.selectedWithin({offset, offset + m_rows->rowCount() - 1}))
        shown.select(m_rows->index(rows.first - offset, 0), m_rows->index(rows.last - offset, lastColumn));
    QItemSelectionModel *selection = m_view->selectionModel();
    if (shown != selection->selection())
        selection->select(shown, QItemSelectionModel::ClearAndSelect);
    const int row = m_selection.current() - offset;
    if (m_selection.current() >= 0 && row >= 0 && row < m_rows->rowCount())
        selection->setCurrentIndex(m_rows->index(row, m_column), QItemSelectionModel::NoUpdate);
    else if (selection->currentIndex().isValid())
        selection->clearCurrentIndex();
    m_following = false;
}

void WindowedGrid::rememberCurrent(const QModelIndex &current)
{
    if (m_following)
        return;
    m_selection.moveTo(current.isValid() ? m_rows->offset() + current.row() : -1);
    m_column = current.isValid() ? current.column() : 0;
}

void WindowedGrid::takeTableSelection()
{
    if (m_following)
        return;
    const int offset = m_rows->offset();
    const QItemSelectionModel *selection = m_view->selectionModel();
    QList<RowRange> selected;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (!selection->rowIntersectsSelection(row))
            continue;
        if (!selected.isEmpty() && selected.constLast().last == offset + row - 1)
            selected.last().last = offset + row;
        else
            selected << RowRange{offset + row, offset + row};
    }
    m_selection.replaceWithin({offset, offset + m_rows->rowCount() - 1}, selected);
}

void WindowedGrid::fitRows()
{
    // The current row on screen stays on screen, whole.
    const int current = m_selection.current();
    const bool shown = current >= m_rows->offset() && current < m_rows->offset() + m_rows->rowCount();
    const int rowHeight = std::max(1, m_view->verticalHeader()->defaultSectionSize());
    m_rows->setRowsInSight(m_view->viewport()->height() / rowHeight);
    if (shown)
        m_rows->bringIntoSight(current);
}

bool WindowedGrid::keyPressed(const QKeyEvent &press)
{
    const int rows = m_rows->listRows();
    const int lastColumn = m_rows->columnCount() - 1;
    if (rows == 0 || lastColumn < 0)
        return false;
    if (press.matches(QKeySequence::SelectAll)) {
        // As the table's own Ctrl+A: no selection of many rows, nothing to select.
        const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
        if (mode != QAbstractItemView::SingleSelection && mode != QAbstractItemView::NoSelection) {
            m_selection.selectAll(rows);
            followRows();
        }
        return true;
    }
    const std::optional<KeyStep> step = stepOf(press, m_view->tabKeyNavigation());
    if (!step)
        return false;
    const int current = m_selection.current();
    int row = m_selection.rowAfter(step->row, rows, m_rows->rowsInSight());
    int column = m_column;
    // With no current cell, a table's keys start on its first cell.
    switch (current >= 0 ? step->column : ColumnStep::First) {
    case ColumnStep::Stay:
        break;
    case ColumnStep::Next:
        column = std::min(column + 1, lastColumn);
        break;
    case ColumnStep::Previous:
        column = std::max(column - 1, 0);
        break;
    case ColumnStep::First:
        column = 0;
        break;
    case ColumnStep::Last:
        column = lastColumn;
        break;
    case ColumnStep::NextCell:
        if (column < lastColumn) {
            ++column;
        } else {
            column = 0;
            row = (current + 1) % rows;
        }
        break;
    case ColumnStep::PreviousCell:
        if (column > 0) {
            --column;
        } else {
            column = lastColumn;
            row = (current + rows - 1) % rows;
        }
        break;
    }
    if (row == current && column == m_column) {
        // A list of one cell: Tab stays the table's, which moves the focus on.
        if (step->column == ColumnStep::NextCell || step->column == ColumnStep::PreviousCell)
            return false;
        // Nothing moves, as with the table's own keys; the cell still comes into sight.
        m_rows->bringIntoSight(row);
        showCurrent();
        return true;
    }
    // The table selects as its mode has it for this key onto this cell, the
    // cell in sight first so that the table knows whether it is selected.
    m_rows->bringIntoSight(row);
    const QModelIndex target = m_rows->index(row - m_rows->offset(), column);
    const QKeyEvent focusKey(QEvent::KeyPress, step->column == ColumnStep::PreviousCell ? Qt::Key_Backtab : Qt::Key_Tab,
                             Qt::NoModifier);
    const auto command = static_cast<WindowTable *>(m_view)->commandFor(target, isFocusKey(press) ? &focusKey : &press);
    follow(row, column, command, m_selection);
    return true;
}

int WindowedGrid::rowAt(const QMouseEvent &event) const
{
    const QModelIndex index = m_view->indexAt(event.position().toPoint());
    return index.isValid() ? m_rows->offset() + index.row() : -1;
}

void WindowedGrid::mouseButton(QMouseEvent &event)
{
    // The table takes the click in over the rows in sight; what it would
    // select is then done over the whole list, from the selection the click
    // found. The rows shown stay still until the click is done, so that its
    // press and its release are over the same row.
    const QModelIndex index = m_view->indexAt(event.position().toPoint());
    const int row = rowAt(event);
    const ListSelection before = m_selection;
    auto *table = static_cast<WindowTable *>(m_view);
    const auto command = table->commandFor(index, &event);
    const bool press = event.type() == QEvent::MouseButtonPress;
    const bool selects = press || m_releaseSelects;
    if (press) {
        m_clickedIntoSight->stop();
        m_pressedRow = row;
        m_releaseSelects = row < 0 || command == QItemSelectionModel::NoUpdate;
    } else {
        m_releaseSelects = false;
    }
    table->mouseButton(&event);
    if (selects && row >= 0 && command != QItemSelectionModel::NoUpdate) {
        select(row, index.column(), command, before);
        followRows();
    }
    if (!press) {
        m_clickedRow = m_selection.current();
        m_clickedIntoSight->start();
    }
}

bool WindowedGrid::doubleClick(QMouseEvent &event)
{
    m_clickedIntoSight->stop();
    if (m_pressedRow >= 0 && rowAt(event) == m_pressedRow)
        return false;
    // Elsewhere the second click is a press of its own, as the table has it.
    QMouseEvent press(QEvent::MouseButtonPress, event.position(), event.scenePosition(), event.globalPosition(),
                      event.button(), event.buttons(), event.modifiers(), event.pointingDevice());
    mouseButton(press);
    return true;
}

bool WindowedGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress)
        return keyPressed(*static_cast<QKeyEvent *>(event));
    if (watched == m_view && event->type() == QEvent::FocusIn) {
        // A table given the focus with no current cell makes its first cell
        // current; the list has no current row until the user picks one.
        m_following = true;
        static_cast<WindowTable *>(m_view)->focusIn(static_cast<QFocusEvent *>(event));
        followRows();
        return true;
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            fitRows();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            mouseButton(*static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            if (doubleClick(*static_cast<QMouseEvent *>(event)))
                return true;
            break;
        case QEvent::Wheel: {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // Up and down move the list's rows; sideways stays the table's.
            if (std::abs(wheel->angleDelta().y()) >= std::abs(wheel->angleDelta().x())) {
                QCoreApplication::sendEvent(m_bar, event);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace amb
