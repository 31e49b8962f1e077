#pragma once

#include "AmbrivoWidgets.h"
#include "ListSelection.h"

#include <QFrame>
#include <QItemSelectionModel>

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
class QMouseEvent;
class QScrollBar;
class QTableView;
class QTimer;

namespace amb {

class RowWindowModel;

// A grid over a list of any length that knows only the rows in sight: a
// table over a RowWindowModel of the list, and beside it a scroll bar of its
// own that spans the whole list, its value the list's row shown first. The
// bar dragged anywhere, the wheel and the keys move the rows shown; a new
// height shows as many rows as fit. The current row and the selection are
// the list's (ListSelection): the grid takes every key that moves the
// current cell (arrows, Page Up and Down, Home and End, Tab and Shift+Tab
// when the table takes them, with whatever is held) and Ctrl+A itself,
// over the whole list, selecting as the table would in its selection mode,
// and brings the current cell whole into sight; the table only shows the
// part of them that is in sight. Tab goes on from a row's last cell to the
// next row's first, and from the list's last cell to its first, as a
// table's; in a list of one cell it moves the focus on. A click
// acts on the row under the pointer, which comes fully into sight once the
// click is done. The current row and the selection are the user's alone:
// what the table does to its own on a change of the rows in sight, or when
// it gets the focus, is not taken, and a new height keeps the current row
// in sight. The selection is by whole rows. The table's frame holds the bar
// too, as a table's own scroll bar.
class AMB_WIDGETS_EXPORT WindowedGrid : public QFrame
{
    Q_OBJECT

public:
    explicit WindowedGrid(QAbstractItemModel *list, QWidget *parent = nullptr);

    // The windowed grid whose table `view` is; null for any other view.
    static WindowedGrid *around(const QAbstractItemView *view);

    QTableView *view() const { return m_view; }
    QScrollBar *scrollBar() const { return m_bar; }
    RowWindowModel *rows() const { return m_rows; }

    // The list's row of the current cell; -1 when there is none.
    int currentRow() const { return m_selection.current(); }
    // The list's current row and selected rows.
    const ListSelection &selection() const { return m_selection; }
    // Makes the cell of the list's `row` current and brings it into sight.
    void goToRow(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bar and the current cell after the rows shown moved.
    void followRows();
    void rememberCurrent(const QModelIndex &current);
    // As many rows as the table's height shows whole.
    void fitRows();
    // Whether the key was the grid's (the table then does not see it).
    bool keyPressed(const QKeyEvent &press);
    // A press or a release the table takes in, what it selects then made
    // the list's.
    void mouseButton(QMouseEvent &event);
    // A double click: the table's own on the row pressed first, otherwise a press.
    bool doubleClick(QMouseEvent &event);
    // The list's row under the pointer; -1 for none.
    int rowAt(const QMouseEvent &event) const;
    // The list's `row` and `column` current, the selection changed by the
    // table's `command` from `before`.
    void select(int row, int column, QItemSelectionModel::SelectionFlags command, const ListSelection &before);
    // The same, the cell then brought whole into sight.
    void follow(int row, int column, QItemSelectionModel::SelectionFlags command, const ListSelection &before);
    // The list's current cell and selection shown; the current cell, when
    // its row is in sight, brought whole into sight across too.
    void showCurrent();
    // The rows in sight selected in the table taken into the list's selection.
    void takeTableSelection();

    RowWindowModel *m_rows = nullptr;
    QTableView *m_view = nullptr;
    QScrollBar *m_bar = nullptr;
    ListSelection m_selection;
    int m_column = 0;
    // Whether the table's changes of its current cell and selection are the
    // grid's own (or the table's on its own), not the user's.
    bool m_following = false;
    // The list's row of the last press (-1 for none), and whether the release
    // selects: only when the press selected nothing, as a table's.
    int m_pressedRow = -1;
    bool m_releaseSelects = false;
    // Brings the row clicked into sight once no second click of a double
    // click can come: the rows never move under a click.
    QTimer *m_clickedIntoSight = nullptr;
    int m_clickedRow = -1;
};

} // namespace amb
