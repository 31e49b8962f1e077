/*
 * A table model for the rows of the chart's work table. The constructor sets six columns, each
 * with a caption, a field and, for some, a text formatter. setRows supplies each row's values in
 * that same column order.
 */
#include "ChartRowsModel.h"

#include "Amounts.h"
#include "ChartBars.h"

namespace amb::stats {

namespace {

QString monthText(const QVariant &value)
{
    return ChartBars::monthName(value.toInt());
}

QString amountText(const QVariant &value)
{
    return Amounts::plainText(value.toDouble());
}

} // namespace

ChartRowsModel::ChartRowsModel(QObject *parent)
    : RecordListModel(parent)
{
    // Months show as their names and the three euro amounts as plain amount text; the other
    // columns show their raw values.
    setColumns({{QStringLiteral("Mese"), QStringLiteral("Mese"), monthText},
                {QStringLiteral("Anno"), QStringLiteral("Anno")},
                {QStringLiteral("idAnag"), QStringLiteral("idAnag")},
                {QStringLiteral("Imposta"), QStringLiteral("ImpostaEuro"), amountText, true},
                {QStringLiteral("Imponibile"), QStringLiteral("ImponibileEuro"), amountText, true},
                {QStringLiteral("Totale"), QStringLiteral("TotaleEuro"), amountText, true}});
}

void ChartRowsModel::setRows(const QList<ChartRow> &rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const ChartRow &row : rows)
        values.append({row.mese, row.anno, row.idAnag, row.impostaEuro, row.imponibileEuro, row.totaleEuro});
    setRowValues(values);
}

int ChartRowsModel::column(const QString &field) const
{
    for (qsizetype i = 0; i < columns().size(); ++i) {
        const RecordColumn &shown = columns().at(i);
        // A column matches by field or by caption, ignoring letter case, so "ImpostaEuro" and
        // "imposta" both find column 3; a name that matches neither gives -1.
        if (field.compare(shown.field, Qt::CaseInsensitive) == 0 ||
            field.compare(shown.caption, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void ChartRowsModel::setHeading(int column, const QString &heading)
{
    setCaption(column, heading);
}

} // namespace amb::stats
