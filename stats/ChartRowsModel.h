#pragma once

#include "ChartTable.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace amb::stats {

// The viewer's grid over the rows of the work table: "Mese" (as month
// names), "Anno", "idAnag" and the three euro amounts as plain numbers.
class ChartRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Mese, Anno, IdAnag, Imposta, Imponibile, Totale, ColumnCount };

    explicit ChartRowsModel(QObject *parent = nullptr);

    void setRows(const QList<ChartRow> &rows);
    const QList<ChartRow> &rows() const { return m_rows; }

    // The column whose field is `field` ("Mese", "Anno", "idAnag",
    // "ImpostaEuro", ...) or whose heading is `field`; -1 when none.
    int column(const QString &field) const;
    void setHeading(int column, const QString &heading);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ChartRow> m_rows;
    QStringList m_headings;
};

} // namespace amb::stats
