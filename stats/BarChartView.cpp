#include "BarChartView.h"

#include <QLocale>
#include <QMouseEvent>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace amb::stats {

namespace {

// The axis takes each label once: a label met again gets invisible marks
// of its own, so that it still reads the same under its bar.
QStringList distinctLabels(const QList<ChartBar> &bars)
{
    QStringList labels;
    labels.reserve(bars.size());
    QHash<QString, int> seen;
    for (const ChartBar &bar : bars) {
        int &times = seen[bar.label];
        labels.append(bar.label + QString(times, QChar(0x200B)));
        ++times;
    }
    return labels;
}

} // namespace

BarChartView::BarChartView(QWidget *parent)
    : QChartView(parent)
{
    setChart(newChart({}, ChartBars::valueScale({})));
    setRenderHint(QPainter::Antialiasing);
    setMouseMode(MouseMode::Zoom);
}

// A chart with the three amounts' bar sets holding `values` and its axes: the
// chart is built whole before it is shown, so that Qt Charts lays out its
// bars and labels once instead of after each change of a shown chart.
QChart *BarChartView::newChart(const QList<QList<qreal>> &values, const ChartBars::ValueScale &scale)
{
    auto *chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setAnimationOptions(QChart::NoAnimation);

    const bool marks = m_series && m_series->isLabelsVisible();
    m_series = new QStackedBarSeries;
    for (ChartAmount amount : {ChartAmount::Imposta, ChartAmount::Imponibile, ChartAmount::Totale}) {
        // An amount with no bar gets no set: Qt Charts would still lay out
        // an empty bar of it under each category.
        if (values.value(int(amount)).isEmpty())
            continue;
        auto *set = new QBarSet(ChartBars::amountName(amount));
        set->setColor(ChartBars::amountColor(amount));
        set->setBorderColor(ChartBars::amountColor(amount).darker(140));
        set->setLabelColor(Qt::black);
        set->append(values.value(int(amount)));
        m_series->append(set);
    }
    m_series->setLabelsVisible(marks);
    m_series->setLabelsFormat(QStringLiteral("@value"));
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    m_series->setLabelsPrecision(12);
    m_series->setBarWidth(0.7);
    chart->addSeries(m_series);

    m_axisX = new QBarCategoryAxis;
    m_axisX->setLabelsAngle(-90);
    m_axisX->setTruncateLabels(false);
    m_axisX->append(m_categories);
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.2f"));
    // Already rounded to the marks the 3D view draws too.
    m_axisY->setRange(scale.low, scale.high);
    m_axisY->setTickCount(scale.ticks);
    m_homeMin = scale.low;
    m_homeMax = scale.high;
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    return chart;
}

void BarChartView::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

QString BarChartView::title() const
{
    return chart()->title();
}

void BarChartView::setBars(const QList<ChartBar> &bars)
{
    m_bars = bars;
    m_categories = distinctLabels(bars);
    QList<QList<qreal>> values(3);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const ChartBar &bar = bars.at(i);
        QList<qreal> &shown = values[int(bar.amount)];
        if (shown.isEmpty())
            shown.resize(bars.size(), 0.0);
        shown[i] = bar.value;
    }
    // A new chart in place of the shown one, with the title and marks kept.
    QChart *old = chart();
    QChart *filled = newChart(values, ChartBars::valueScale(bars));
    filled->setTitle(old->title());
    setChart(filled);
    delete old;
}

QStringList BarChartView::categories() const
{
    return m_axisX->categories();
}

QList<double> BarChartView::drawnValues(ChartAmount amount) const
{
    // An amount with no bar has no set: zero under every bar.
    QList<double> values(m_bars.size(), 0.0);
    const QString name = ChartBars::amountName(amount);
    const QList<QBarSet *> sets = m_series->barSets();
    const auto found = std::find_if(sets.begin(), sets.end(), [&](const QBarSet *set) { return set->label() == name; });
    const QBarSet *set = found == sets.end() ? nullptr : *found;
    for (int i = 0; set && i < set->count() && i < values.size(); ++i)
        values[i] = set->at(i);
    return values;
}

void BarChartView::setMarksVisible(bool visible)
{
    m_series->setLabelsVisible(visible);
}

bool BarChartView::marksVisible() const
{
    return m_series->isLabelsVisible();
}

void BarChartView::setMouseMode(MouseMode mode)
{
    // Both off first, then the one the mode asks for.
    setRubberBand(QChartView::NoRubberBand);
    m_dragging = false;
    m_mode = mode;
    if (mode == MouseMode::Zoom)
        setRubberBand(QChartView::RectangleRubberBand);
}

void BarChartView::resetView()
{
    chart()->zoomReset();
    if (!m_categories.isEmpty())
        m_axisX->setRange(m_categories.first(), m_categories.last());
    m_axisY->setRange(m_homeMin, m_homeMax);
}

QString BarChartView::visibleCategoryRange() const
{
    return m_axisX->min() + QStringLiteral(" .. ") + m_axisX->max();
}

QPair<double, double> BarChartView::visibleValueRange() const
{
    return {m_axisY->min(), m_axisY->max()};
}

void BarChartView::mousePressEvent(QMouseEvent *event)
{
    if (m_mode != MouseMode::Zoom && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastPosition = event->position();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void BarChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_lastPosition;
    m_lastPosition = event->position();
    const bool horizontal = m_mode == MouseMode::ScrollXY || m_mode == MouseMode::ScrollX;
    const bool vertical = m_mode == MouseMode::ScrollXY || m_mode == MouseMode::ScrollY;
    // The chart follows the pointer.
    chart()->scroll(horizontal ? -delta.x() : 0.0, vertical ? delta.y() : 0.0);
    event->accept();
}

void BarChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

} // namespace amb::stats
