/*
 * A table model whose rows are QSqlRecord values and whose columns are RecordColumn descriptions.
 * data hands each cell to its column, which looks up its field by name in the record and formats
 * it. Rows are reached through the virtual recordAt, so a derived class can fetch them on demand.
 * setColumns and setRowValues reset the whole model, while setCaption only signals a header
 * change.
 */
#include "RecordListModel.h"

#include <QSqlField>

namespace amb {

// Alignment depends only on the column, so an empty record is enough for it. A null field shows as
// empty text, and format is never called with a null value.
QVariant RecordColumn::cell(const QSqlRecord &record, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return rightAligned ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = record.value(field);
    if (value.isNull())
        return QString();
    return format ? format(value) : value.toString();
}

// --- the grid -------------------------------------------------------------------------------------

RecordListModel::RecordListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordListModel::setColumns(QList<RecordColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void RecordListModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void RecordListModel::setRowValues(const QList<QVariantList> &rows)
{
    // One field per column, named by the column's field, so cell finds each value by name. Values
    // beyond the column count are dropped, and missing ones stay null and show empty; with three
    // columns, a row {1, "a"} gives a record whose third field is null.
    QSqlRecord shape;
    for (const RecordColumn &column : m_columns)
        shape.append(QSqlField(column.field));
    QList<QSqlRecord> records;
    records.reserve(rows.size());
    for (const QVariantList &values : rows) {
        QSqlRecord record = shape;
        for (qsizetype i = 0; i < values.size() && i < m_columns.size(); ++i)
            record.setValue(int(i), values.at(i));
        records.append(record);
    }
    // The records are built before the reset starts, so views only see the model between begin and
    // end with the new list already complete.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

const QSqlRecord *RecordListModel::recordAt(int row) const
{
    return row >= 0 && row < m_records.size() ? &m_records.at(row) : nullptr;
}

QSqlRecord RecordListModel::record(int row) const
{
    const QSqlRecord *found = recordAt(row);
    return found ? *found : QSqlRecord();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    // The row bound is rowCount, that is m_records.size(), so an override of recordAt cannot show
    // rows beyond the records held.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return {};
    const RecordColumn &column = m_columns.at(index.column());
    // Only the text reads the row: the alignment is the column's.
    if (role != Qt::DisplayRole)
        return column.cell(QSqlRecord(), role);
    const QSqlRecord *found = recordAt(index.row());
    return found ? column.cell(*found, role) : QVariant();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text comes from the columns; any other orientation or role falls
    // back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace amb
