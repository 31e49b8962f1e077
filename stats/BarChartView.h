#pragma once

#include "ChartBars.h"

#include <QtCharts/QChartView>

class QBarCategoryAxis;
class QStackedBarSeries;
class QValueAxis;

namespace amb::stats {

// The viewer's bar chart: one bar per entry of a bar list, each in its own
// colour and with its own label, optional marks with the values, zoom by a
// rubber band or scrolling by dragging the mouse, and the way back to the
// whole chart.
class BarChartView : public QChartView
{
    Q_OBJECT

public:
    enum class MouseMode { Zoom = 0, ScrollXY = 1, ScrollY = 2, ScrollX = 3 };

    explicit BarChartView(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    void setBars(const QList<ChartBar> &bars);
    const QList<ChartBar> &bars() const { return m_bars; }
    // The labels under the bars, as the axis shows them.
    QStringList categories() const;
    // The values drawn for one amount's colour, bar by bar (0 where another
    // amount's bar stands).
    QList<double> drawnValues(ChartAmount amount) const;

    void setMarksVisible(bool visible);
    bool marksVisible() const;

    // Drags first do nothing; then zoom or scroll as the mode says.
    void setMouseMode(MouseMode mode);
    MouseMode mouseMode() const { return m_mode; }

    // Back to the whole chart: zoom and scroll undone.
    void resetView();
    // The ranges shown now: the first and last bar, the lowest and highest value.
    QString visibleCategoryRange() const;
    QPair<double, double> visibleValueRange() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QChart *newChart(const QList<QList<qreal>> &values, const ChartBars::ValueScale &scale);

    QStackedBarSeries *m_series = nullptr;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    QList<ChartBar> m_bars;
    QStringList m_categories;
    double m_homeMin = 0.0;
    double m_homeMax = 1.0;
    MouseMode m_mode = MouseMode::Zoom;
    bool m_dragging = false;
    QPointF m_lastPosition;
};

} // namespace amb::stats
