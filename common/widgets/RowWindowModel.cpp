/*
 * Presents a sliding slice of another model as a flat table: window row r forwards data, flags and
 * vertical header to list row offset + r, and columns and horizontal headers pass through
 * unchanged. Moves of the offset or of the rows in sight go through place, which reshapes the row
 * count step by step, while any structural change of the list resets the window through
 * startAgain. Each change is bracketed by windowAboutToMove and windowMoved.
 */
#include "RowWindowModel.h"

#include <algorithm>

namespace amb {

RowWindowModel::RowWindowModel(QAbstractItemModel *list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    // A reset of the list becomes a reset of the window, begun before the list's rows go and ended
    // with the offset back at the top.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        Q_EMIT windowAboutToMove();
        beginResetModel();
    });
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        m_offset = 0;
        m_rows = rowsFrom(0);
        endResetModel();
        Q_EMIT windowMoved();
    });
    connect(list, &QAbstractItemModel::dataChanged, this, &RowWindowModel::listDataChanged);
    connect(list, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    Q_EMIT headerDataChanged(orientation, first, last);
            });
    // Any change to the list's shape resets the window, keeping the current offset clamped to the
    // new lastOffset.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(list, signal, this, &RowWindowModel::startAgain);
    connect(list, &QAbstractItemModel::rowsMoved, this, &RowWindowModel::startAgain);
    connect(list, &QAbstractItemModel::columnsMoved, this, &RowWindowModel::startAgain);
    connect(list, &QAbstractItemModel::layoutChanged, this, &RowWindowModel::startAgain);
    m_rows = rowsFrom(0);
}

int RowWindowModel::listRows() const
{
    return m_list ? m_list->rowCount() : 0;
}

int RowWindowModel::rowsFrom(int offset) const
{
    // With 100 list rows and 20 in sight: offset 0 gives 21 (the partly shown row included),
    // offset 85 gives 15, and an empty list gives 0.
    return std::clamp(listRows() - offset, 0, m_inSight + 1);
}

int RowWindowModel::lastOffset() const
{
    // With 100 list rows and 20 in sight this is 80; a list no longer than the rows in sight gives
    // 0.
    return std::max(0, listRows() - m_inSight);
}

void RowWindowModel::setRowsInSight(int rows)
{
    rows = std::max(1, rows);
    if (rows == m_inSight)
        return;
    m_inSight = rows;
    // Calls place even if the offset is unchanged, so that the row count follows the new size.
    place(std::clamp(m_offset, 0, lastOffset()));
}

void RowWindowModel::setOffset(int offset)
{
    offset = std::clamp(offset, 0, lastOffset());
    if (offset != m_offset)
        place(offset);
}

void RowWindowModel::bringIntoSight(int row)
{
    // With offset 10 and 20 in sight, row 35 gives offset 16, making row 35 the last row fully
    // shown.
    if (row < m_offset)
        setOffset(row);
    else if (row >= m_offset + m_inSight)
        setOffset(row - m_inSight + 1);
}

void RowWindowModel::place(int offset)
{
    Q_EMIT windowAboutToMove();
    const int rows = rowsFrom(offset);
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    const bool moved = offset != m_offset;
    m_offset = offset;
    if (moved && m_rows > 0) {
        // After a move every kept row shows a different list row, so all of their data and
        // vertical headers are announced as changed.
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    Q_EMIT windowMoved();
}

void RowWindowModel::startAgain()
{
    Q_EMIT windowAboutToMove();
    beginResetModel();
    m_offset = std::clamp(m_offset, 0, lastOffset());
    m_rows = rowsFrom(m_offset);
    endResetModel();
    Q_EMIT windowMoved();
}

void RowWindowModel::listDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QList<int> &roles)
{
    // Maps the list's changed rows onto the window and clips them; with offset 50 and 21 rows,
    // list rows 40..55 become window rows 0..5, and a change wholly outside emits nothing.
    const int first = std::max(topLeft.row() - m_offset, 0);
    const int last = std::min(bottomRight.row() - m_offset, m_rows - 1);
    if (first <= last)
        Q_EMIT dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

int RowWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RowWindowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_list ? 0 : m_list->columnCount();
}

QVariant RowWindowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_list)
        return {};
    return m_list->index(m_offset + index.row(), index.column()).data(role);
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_list)
        return {};
    return m_list->headerData(orientation == Qt::Vertical ? m_offset + section : section, orientation, role);
}

Qt::ItemFlags RowWindowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_list)
        return Qt::NoItemFlags;
    return m_list->index(m_offset + index.row(), index.column()).flags();
}

} // namespace amb
