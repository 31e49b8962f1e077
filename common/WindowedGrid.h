#pragma once

#include "AmbrivoCommon.h"

#include <QFrame>

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
class QScrollBar;
class QTableView;

namespace amb {

class RowWindowModel;

// A grid over a list of any length that knows only the rows in sight: a
// table over a RowWindowModel of the list, and beside it a scroll bar of its
// own that spans the whole list, its value the list's row shown first. The
// bar dragged anywhere, the wheel and the keys move the rows shown; a new
// height shows as many rows as fit. The current row is the list's: Up,
// Down, Page Up and Page Down past the rows in sight, Ctrl+Home and Ctrl+End
// bring the rows there and keep their row current, and a current row moved
// out of sight is current again when it comes back. The table's frame
// holds the bar too, as a table's own scroll bar.
class AMB_COMMON_EXPORT WindowedGrid : public QFrame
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
    int currentRow() const { return m_current; }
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
    // Whether the key moved the current row (the table then does not see it).
    bool keyPressed(const QKeyEvent &press);

    RowWindowModel *m_rows = nullptr;
    QTableView *m_view = nullptr;
    QScrollBar *m_bar = nullptr;
    int m_current = -1;
    int m_column = 0;
    bool m_following = false;
};

} // namespace amb
