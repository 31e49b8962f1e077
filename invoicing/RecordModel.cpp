/*
 * Holds records read in full and replaces or extends them inside the model's reset and insert-row
 * notifications, so views refresh; also gives the date and amount texts the grids share.
 */
#include "RecordModel.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::invoicing {

RecordModel::RecordModel(QObject *parent)
    : RecordListModel(parent)
{
}

void RecordModel::setRecords(QList<QSqlRecord> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void RecordModel::insertRecord(int row, const QSqlRecord &record)
{
    beginInsertRows({}, row, row);
    m_records.insert(row, record);
    endInsertRows();
}

QString RecordModel::dateText(const QVariant &value)
{
    return Dates::toDisplay(Dates::fromDb(value));
}

QString RecordModel::amountText(const QVariant &value)
{
    bool ok = false;
    // A value that does not convert shows as its own text, not as zero.
    const double amount = value.toDouble(&ok);
    return ok ? Amounts::plainText(amount) : value.toString();
}

} // namespace amb::invoicing
