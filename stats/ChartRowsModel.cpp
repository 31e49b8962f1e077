#include "ChartRowsModel.h"

#include "Amounts.h"
#include "ChartBars.h"

namespace amb::stats {

namespace {

const char *const kFields[] = {"Mese", "Anno", "idAnag", "ImpostaEuro", "ImponibileEuro", "TotaleEuro"};

} // namespace

ChartRowsModel::ChartRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headings{QStringLiteral("Mese"),    QStringLiteral("Anno"),       QStringLiteral("idAnag"),
                 QStringLiteral("Imposta"), QStringLiteral("Imponibile"), QStringLiteral("Totale")}
{
}

void ChartRowsModel::setRows(const QList<ChartRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int ChartRowsModel::column(const QString &field) const
{
    for (int i = 0; i < ColumnCount; ++i) {
        if (field.compare(QLatin1String(kFields[i]), Qt::CaseInsensitive) == 0 ||
            field.compare(m_headings.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ChartRowsModel::setHeading(int column, const QString &heading)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_headings[column] = heading;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int ChartRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChartRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChartRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ChartRow &row = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Imposta ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Mese:
        return ChartBars::monthName(row.mese);
    case Anno:
        return QString::number(row.anno);
    case IdAnag:
        return row.idAnag;
    case Imposta:
        return Amounts::plainText(row.impostaEuro);
    case Imponibile:
        return Amounts::plainText(row.imponibileEuro);
    case Totale:
        return Amounts::plainText(row.totaleEuro);
    default:
        return {};
    }
}

QVariant ChartRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace amb::stats
