#pragma once

#include "ChartTable.h"
#include "RecordListModel.h"

namespace amb::stats {

// The viewer's grid over the rows of the work table: "Mese" (as month
// names), "Anno", "idAnag" and the three euro amounts as plain numbers.
class ChartRowsModel : public RecordListModel
{
    Q_OBJECT

public:
    enum Column { Mese, Anno, IdAnag, Imposta, Imponibile, Totale, ColumnCount };

    explicit ChartRowsModel(QObject *parent = nullptr);

    void setRows(const QList<ChartRow> &rows);

    // The column whose field is `field` ("Mese", "Anno", "idAnag",
    // "ImpostaEuro", ...) or whose heading is `field`; -1 when none.
    int column(const QString &field) const;
    void setHeading(int column, const QString &heading);
};

} // namespace amb::stats
