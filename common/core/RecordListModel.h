#pragma once

#include "AmbrivoCore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

namespace amb {

// A column of a grid over records: its title, the record's field it shows
// and how it shows it.
struct AMB_CORE_EXPORT RecordColumn
{
    RecordColumn(QString caption, QString field, std::function<QString(const QVariant &)> format = {},
                 bool rightAligned = false)
        : caption(std::move(caption))
        , field(std::move(field))
        , format(std::move(format))
        , rightAligned(rightAligned)
    {
    }

    // The cell of `record` under this column for a display or alignment
    // role; an invalid QVariant for the other roles.
    QVariant cell(const QSqlRecord &record, int role) const;

    QString caption;
    QString field;
    // How the value is shown; the plain text of the value when empty.
    std::function<QString(const QVariant &)> format;
    bool rightAligned = false;
};

// A grid over a list of records with named columns. The records come from
// the class that derives: read at once, or page by page.
class AMB_CORE_EXPORT RecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordListModel(QObject *parent = nullptr);

    void setColumns(QList<RecordColumn> columns);
    const QList<RecordColumn> &columns() const { return m_columns; }
    // A new title for one column; the rows stay as they are.
    void setCaption(int column, const QString &caption);
    // The records held (a list that reads its rows as they are shown holds
    // only some of them).
    const QList<QSqlRecord> &records() const { return m_records; }
    // The record of a row; an empty record for a row that is not there.
    QSqlRecord record(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The record shown on a row; null for a row that is not there. A list
    // that reads its rows as they are shown reads the row's page here.
    virtual const QSqlRecord *recordAt(int row) const;

    // In place of the shown records, one record per entry of `rows`: its
    // values in the order of the columns, each under its column's field.
    void setRowValues(const QList<QVariantList> &rows);

    QList<QSqlRecord> m_records;

private:
    QList<RecordColumn> m_columns;
};

} // namespace amb
