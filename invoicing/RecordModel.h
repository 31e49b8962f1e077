#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <functional>

namespace amb::invoicing {

// A list of records read fully from the database, shown as a grid with
// named columns. Nothing stays open on the database.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        Column(QString caption, QString field, std::function<QString(const QVariant &)> format = {},
               bool rightAligned = false)
            : caption(std::move(caption))
            , field(std::move(field))
            , format(std::move(format))
            , rightAligned(rightAligned)
        {
        }

        QString caption;
        QString field;
        // How the value is shown; the plain text of the value when empty.
        std::function<QString(const QVariant &)> format;
        bool rightAligned = false;
    };

    explicit RecordModel(QObject *parent = nullptr);

    void setColumns(QList<Column> columns);
    void setRecords(QList<QSqlRecord> records);
    const QList<QSqlRecord> &records() const { return m_records; }
    QSqlRecord record(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Formats shared by the document grids.
    static QString dateText(const QVariant &value);   // ISO -> dd/MM/yyyy
    static QString amountText(const QVariant &value); // plain number text

private:
    QList<Column> m_columns;
    QList<QSqlRecord> m_records;
};

} // namespace amb::invoicing
