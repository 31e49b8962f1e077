#pragma once

#include "RecordListModel.h"

#include <QList>
#include <QSqlRecord>

namespace amb::invoicing {

// A list of records read fully from the database, shown as a grid with
// named columns. Nothing stays open on the database.
class RecordModel : public RecordListModel
{
    Q_OBJECT

public:
    using Column = RecordColumn;

    explicit RecordModel(QObject *parent = nullptr);

    void setRecords(QList<QSqlRecord> records);
    // One record more, shown on `row`; the rows already shown stay as they are.
    void insertRecord(int row, const QSqlRecord &record);

    // Formats shared by the document grids.
    static QString dateText(const QVariant &value);   // ISO -> dd/MM/yyyy
    static QString amountText(const QVariant &value); // plain number text
};

} // namespace amb::invoicing
