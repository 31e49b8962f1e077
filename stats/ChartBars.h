#pragma once

#include "ChartTable.h"

#include <QColor>
#include <QList>
#include <QString>

namespace amb::stats {

// The amount the viewer's bars show ("Imposta", "Imponibile", "Totale",
// "Globale" = the three of each row side by side).
enum class ChartAmount { Imposta = 0, Imponibile = 1, Totale = 2, Globale = 3 };

// One bar of the chart: its euro value, its label and its colour, and which
// row and which of the three amounts it shows.
struct ChartBar
{
    double value = 0.0;
    QString label;
    QColor color;
    int row = 0;
    ChartAmount amount = ChartAmount::Imposta;
    // The row's own label (the label without the amount's name).
    QString rowLabel;

    bool operator==(const ChartBar &) const = default;
};

// What the viewer draws from the rows of the work table.
class ChartBars
{
public:
    // "Gen." .. "Dic." for 1 .. 12; any other value as its number.
    static QString monthName(int month);
    // The names of the viewer's amount list, in order.
    static QStringList amountNames();
    static QString amountName(ChartAmount amount);
    static QColor amountColor(ChartAmount amount);

    // A row's label by the viewer's axis field: the party code ("idAnag"),
    // the month's name ("Mese") or the year ("Anno"); names compare without
    // regard to letter case.
    static QString axisLabel(const ChartRow &row, const QString &axisField);

    // The bars of the rows in their order: one per row for one amount, three
    // per row (red VAT, green taxable, blue total) for "Globale". Each label
    // is the row's label, a blank and the amount's name; values in euro.
    static QList<ChartBar> build(const QList<ChartRow> &rows, ChartAmount amount, const QString &axisField);

    // The value axis both views draw for `bars`: from the lowest value (0 at
    // most) to the highest (0 at least), widened to round numbers, and the
    // number of its ticks.
    struct ValueScale
    {
        double low = 0.0;
        double high = 1.0;
        int ticks = 5;
    };
    static ValueScale valueScale(const QList<ChartBar> &bars);
};

} // namespace amb::stats
