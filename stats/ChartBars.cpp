/*
 * Turns the work table's rows into the viewer's bars and works out the value axis that both views
 * draw. build walks the rows in their order, labels each one with axisLabel, and makes one bar per
 * amount shown, taking its name from amountName and its colour from amountColor. valueScale then
 * reads the finished bars to set the axis. Every method is static and keeps no state.
 */
#include "ChartBars.h"

#include <QtCharts/QValueAxis>
#include <algorithm>

namespace amb::stats {

QString ChartBars::monthName(int month)
{
    static const char *const names[] = {"Gen.", "Feb.", "Mar.", "Apr.", "Mag.", "Giu.",
                                        "Lug.", "Ago.", "Set.", "Ott.", "Nov.", "Dic."};
    if (month >= 1 && month <= 12)
        return QString::fromLatin1(names[month - 1]);
    return QString::number(month);
}

QStringList ChartBars::amountNames()
{
    return {QStringLiteral("Imposta"), QStringLiteral("Imponibile"), QStringLiteral("Totale"), QStringLiteral("Globale")};
}

QString ChartBars::amountName(ChartAmount amount)
{
    // The names are listed in the same order as the enum values 0 to 3, so int(amount) indexes
    // them directly.
    return amountNames().at(int(amount));
}

QColor ChartBars::amountColor(ChartAmount amount)
{
    switch (amount) {
    case ChartAmount::Imponibile:
        return QColor(0, 255, 0);
    case ChartAmount::Totale:
        return QColor(0, 0, 255);
    // Imposta and Globale both fall here and get red.
    default:
        return QColor(255, 0, 0);
    }
}

QString ChartBars::axisLabel(const ChartRow &row, const QString &axisField)
{
    if (axisField.compare(QLatin1String("Mese"), Qt::CaseInsensitive) == 0)
        return monthName(row.mese);
    if (axisField.compare(QLatin1String("Anno"), Qt::CaseInsensitive) == 0)
        return QString::number(row.anno);
    return row.idAnag;
}

QList<ChartBar> ChartBars::build(const QList<ChartRow> &rows, ChartAmount amount, const QString &axisField)
{
    static const ChartAmount single[] = {ChartAmount::Imposta, ChartAmount::Imponibile, ChartAmount::Totale};
    QList<ChartBar> bars;
    // Globale makes three bars per row and any single amount makes one, so the list never grows
    // past this size.
    bars.reserve(rows.size() * (amount == ChartAmount::Globale ? 3 : 1));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChartRow &row = rows.at(i);
        const QString label = axisLabel(row, axisField);
        for (ChartAmount shown : single) {
            // For a single amount only the matching entry of `single` passes. For Globale all
            // three pass in the order red, green, blue. For example, two rows with Globale give
            // six bars with row indices 0,0,0,1,1,1.
            if (amount != ChartAmount::Globale && amount != shown)
                continue;
            const double value = shown == ChartAmount::Imposta      ? row.impostaEuro
                                 : shown == ChartAmount::Imponibile ? row.imponibileEuro
                                                                    : row.totaleEuro;
            bars.append({value, label + QLatin1Char(' ') + amountName(shown), amountColor(shown), int(i), shown, label});
        }
    }
    return bars;
}

ChartBars::ValueScale ChartBars::valueScale(const QList<ChartBar> &bars)
{
    double low = 0.0;
    double high = 0.0;
    for (const ChartBar &bar : bars) {
        low = std::min(low, bar.value);
        high = std::max(high, bar.value);
    }
    // With no bars, or with every value 0, low and high are both 0. Widening the range to 0..1
    // gives the axis a range that is not empty.
    if (high == low)
        high = low + 1.0;
    // The flat chart's own rounding, so that the 3D view reads the same marks.
    QValueAxis axis;
    axis.setRange(low, high);
    axis.applyNiceNumbers();
    return {axis.min(), axis.max(), axis.tickCount()};
}

} // namespace amb::stats
