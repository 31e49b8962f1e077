#pragma once

#include "AmbrivoWidgets.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace amb {

// The rows of a list that a grid has in sight, as a model of their own: the
// rows fully shown and the one partly shown below them, from a place in the
// list (the offset) that moves over the whole list. A grid over this model
// knows only these few rows, never the list's length, so what it keeps for
// each row stays small however long the list is; a scroll bar of the grid's
// own spans the list (WindowedGrid).
//
// Moving the offset changes the rows' data, not their number: the number
// changes only when the list is shorter than the rows in sight and the one
// below, at the list's end (where the last row is fully shown), and when the
// rows in sight change. Any other change of the list starts again.
class AMB_WIDGETS_EXPORT RowWindowModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The rows assumed in sight before the grid is first laid out.
    static constexpr int kRowsBeforeLayout = 20;

    explicit RowWindowModel(QAbstractItemModel *list, QObject *parent = nullptr);

    QAbstractItemModel *list() const { return m_list; }
    int listRows() const;

    // The rows fully shown at once (at least one).
    void setRowsInSight(int rows);
    int rowsInSight() const { return m_inSight; }

    // The list's row shown first.
    int offset() const { return m_offset; }
    // The farthest offset: the list's last row the last of the rows in sight.
    int lastOffset() const;
    // Shows the list from `offset`, kept between 0 and lastOffset().
    void setOffset(int offset);
    // Moves the offset the least so that the list's `row` is fully shown.
    void bringIntoSight(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The rows are about to change: what a view over them then does to its
    // current cell and selection on its own is not the user's doing.
    void windowAboutToMove();
    // The offset, the rows in sight or the list's length may have changed.
    void windowMoved();

private:
    // How many rows the window has from `offset`: the rows in sight and the
    // one partly shown below them, fewer at the list's end.
    int rowsFrom(int offset) const;
    // The rows from `offset` (already kept within bounds): rows that no longer
    // fit removed first, the data then changed, rows that now fit added last,
    // so that the rows kept show the same list rows at each step.
    void place(int offset);
    void startAgain();
    void listDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_list;
    int m_inSight = kRowsBeforeLayout;
    int m_offset = 0;
    int m_rows = 0;
};

} // namespace amb
