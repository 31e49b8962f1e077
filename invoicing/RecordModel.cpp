#include "RecordModel.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::invoicing {

RecordModel::RecordModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordModel::setColumns(QList<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void RecordModel::setRecords(QList<QSqlRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

QSqlRecord RecordModel::record(int row) const
{
    return row >= 0 && row < m_records.size() ? m_records.at(row) : QSqlRecord();
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return column.rightAligned ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = m_records.at(index.row()).value(column.field);
    if (value.isNull())
        return QString();
    return column.format ? column.format(value) : value.toString();
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString RecordModel::dateText(const QVariant &value)
{
    return Dates::toDisplay(Dates::fromDb(value));
}

QString RecordModel::amountText(const QVariant &value)
{
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok ? Amounts::plainText(amount) : value.toString();
}

} // namespace amb::invoicing
