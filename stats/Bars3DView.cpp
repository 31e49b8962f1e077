#include "Bars3DView.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QValue3DAxis>
#include <cmath>

namespace amb::stats {

namespace {

constexpr float kZoomLevel = 85.0f;
// The bars' values about as large as the axes' labels.
constexpr float kValueScale = 1.2f;

struct Availability
{
    bool available = false;
    QString reason;
};

Availability probe()
{
    const QString platform = QGuiApplication::platformName();
    // These platforms draw into memory only: the 3D graph cannot draw there.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("vnc") || platform == QLatin1String("linuxfb"))
        return {false, QStringLiteral("Vista 3D non disponibile: il video non offre OpenGL (piattaforma %1).").arg(platform)};
    QOpenGLContext context;
    if (!context.create())
        return {false, QStringLiteral("Vista 3D non disponibile: impossibile creare un contesto OpenGL.")};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {false, QStringLiteral("Vista 3D non disponibile: il contesto OpenGL non si attiva.")};
    context.doneCurrent();
    return {true, QString()};
}

} // namespace

bool Bars3DView::available(QString *reason)
{
    static const Availability availability = probe();
    if (reason)
        *reason = availability.reason;
    return availability.available;
}

Bars3DView::Bars3DView(QWidget *parent)
    : QWidget(parent)
{
    m_graph = new Q3DBars;
    m_graph->activeTheme()->setType(Q3DTheme::ThemeQt);
    m_graph->activeTheme()->setBackgroundColor(Qt::white);
    m_graph->activeTheme()->setWindowColor(Qt::white);
    m_graph->setSelectionMode(QAbstract3DGraph::SelectionNone);
    m_graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_graph->setMultiSeriesUniform(true);
    m_graph->setBarThickness(1.0f);
    m_graph->setBarSpacing(QSizeF(0.3, 0.6));
    // Numbers as the program writes them ("1.234,50"), not in the C locale.
    m_graph->setLocale(QLocale());
    m_graph->valueAxis()->setLabelFormat(QStringLiteral("%.2f"));
    // The labels turn towards the camera: lying on the floor they cannot be
    // read once the graph is inclined.
    for (QAbstract3DAxis *axis : {static_cast<QAbstract3DAxis *>(m_graph->rowAxis()),
                                  static_cast<QAbstract3DAxis *>(m_graph->columnAxis()),
                                  static_cast<QAbstract3DAxis *>(m_graph->valueAxis())})
        axis->setLabelAutoRotation(90.0f);
    QFont font = m_graph->activeTheme()->font();
    font.setPointSize(28);
    m_graph->activeTheme()->setFont(font);
    m_graph->scene()->activeCamera()->setWrapXRotation(true);
    // The whole graph, its labels included, in view at any angle.
    m_graph->scene()->activeCamera()->setZoomLevel(kZoomLevel);
    m_container = QWidget::createWindowContainer(m_graph, this);
    m_container->setObjectName(QStringLiteral("Grafico3D"));
    m_container->setMinimumSize(200, 150);
    m_container->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    setCamera(0, 0);
}

Bars3DView::~Bars3DView() = default; // the container owns the graph

void Bars3DView::setBars(const QList<ChartBar> &bars)
{
    for (QBar3DSeries *series : m_graph->seriesList()) {
        m_graph->removeSeries(series);
        delete series;
    }
    m_shown = bars;
    // One row per amount shown, in the order of the amounts; its bars stand
    // in the columns of their rows.
    QList<QBarDataRow *> values(3, nullptr);
    QStringList columns;
    for (const ChartBar &bar : bars) {
        const int amount = int(bar.amount);
        if (!values[amount])
            values[amount] = new QBarDataRow;
        values[amount]->append(QBarDataItem(float(bar.value)));
        if (columns.size() <= bar.row)
            columns.append(bar.rowLabel);
    }
    QStringList rows;
    QList<int> amounts;
    m_rowOfAmount.fill(-1);
    for (int amount = 0; amount < 3; ++amount) {
        if (!values[amount])
            continue;
        m_rowOfAmount[amount] = int(amounts.size());
        rows << ChartBars::amountName(ChartAmount(amount));
        amounts << amount;
    }
    // One series per amount in its own colour, its bars in its own row (the
    // rows before it empty), so that each row carries its amount's name.
    for (int row = 0; row < amounts.size(); ++row) {
        const int amount = amounts.at(row);
        auto *array = new QBarDataArray;
        for (int before = 0; before < row; ++before)
            array->append(new QBarDataRow);
        array->append(values[amount]);
        auto *proxy = new QBarDataProxy;
        proxy->resetArray(array, rows.mid(0, row + 1), columns);
        auto *series = new QBar3DSeries(proxy);
        series->setName(rows.at(row));
        series->setBaseColor(ChartBars::amountColor(ChartAmount(amount)));
        series->setMesh(QAbstract3DSeries::MeshBar);
        series->setItemLabelFormat(QStringLiteral("@colLabel: @valueLabel"));
        m_graph->addSeries(series);
    }
    // The axes name every row and column, however many there are.
    m_rowNames = rows;
    showRowNames();
    m_graph->columnAxis()->setLabels(columns);
    // The same marks as the flat chart.
    const ChartBars::ValueScale scale = ChartBars::valueScale(bars);
    m_graph->valueAxis()->setRange(float(scale.low), float(scale.high));
    m_graph->valueAxis()->setSegmentCount(std::max(1, scale.ticks - 1));
    m_graph->valueAxis()->setSubSegmentCount(1);
    showValues();
}

int Bars3DView::barCount() const
{
    return int(m_shown.size());
}

QStringList Bars3DView::columnLabels() const
{
    const QList<QBar3DSeries *> series = m_graph->seriesList();
    return series.isEmpty() ? QStringList() : series.first()->dataProxy()->columnLabels();
}

QStringList Bars3DView::rowLabels() const
{
    return m_graph->rowAxis()->labels();
}

QStringList Bars3DView::valueLabels() const
{
    return m_graph->valueAxis()->labels();
}

void Bars3DView::setValuesShown(bool shown)
{
    if (shown == m_valuesShown)
        return;
    m_valuesShown = shown;
    showValues();
}

QStringList Bars3DView::shownValues() const
{
    QStringList texts;
    for (QCustom3DItem *item : m_graph->customItems()) {
        if (auto *label = qobject_cast<QCustom3DLabel *>(item))
            texts << label->text();
    }
    return texts;
}

void Bars3DView::showValues()
{
    m_graph->removeCustomItems();
    if (!m_valuesShown)
        return;
    // A label over each bar: the position is the bar's column, its value and
    // its row, in the axes' own units.
    QFont font = m_graph->activeTheme()->font();
    const QLocale locale;
    for (const ChartBar &bar : m_shown) {
        auto *label = new QCustom3DLabel(locale.toString(bar.value, 'f', 2), font,
                                         QVector3D(float(bar.row), float(bar.value), float(m_rowOfAmount[int(bar.amount)])),
                                         QVector3D(kValueScale, kValueScale, kValueScale), QQuaternion());
        label->setFacingCamera(true);
        // Dark on a box of its own, as the axes' labels: readable over a bar too.
        label->setTextColor(Qt::black);
        label->setBackgroundColor(Qt::white);
        label->setBackgroundEnabled(true);
        label->setBorderEnabled(true);
        m_graph->addCustomItem(label);
    }
}

float Bars3DView::cameraElevation(int inclination)
{
    // 0 .. 90 raises the camera, 90 .. 270 brings it down under the floor and
    // back, 270 .. 360 raises it to the front again.
    const int angle = ((inclination % 360) + 360) % 360;
    if (angle <= 90)
        return float(angle);
    if (angle <= 270)
        return float(180 - angle);
    return float(angle - 360);
}

bool Bars3DView::rowNamesReadable(int rotation, int inclination)
{
    // The rows run away from the camera at rotation 0 and 180: their names
    // part only as far as the camera turns or rises.
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    constexpr double kLeastSpread = 0.25; // about 15 degrees
    const double across = std::abs(std::sin(rotation * kDegree));
    const double above = std::abs(std::sin(double(cameraElevation(inclination)) * kDegree));
    return across >= kLeastSpread || above >= kLeastSpread;
}

void Bars3DView::setCamera(int rotation, int inclination)
{
    Q3DCamera *camera = m_graph->scene()->activeCamera();
    camera->setXRotation(float(rotation));
    camera->setYRotation(cameraElevation(inclination));
    m_rowNamesReadable = rowNamesReadable(rotation, inclination);
    showRowNames();
}

void Bars3DView::showRowNames()
{
    // Names that would fall one on the other are left out: the colours of
    // the bars still tell the amounts apart.
    m_graph->rowAxis()->setLabels(m_rowNamesReadable || m_rowNames.size() < 2 ? m_rowNames
                                                                              : QStringList(m_rowNames.size(), QString()));
}

float Bars3DView::cameraRotation() const
{
    return m_graph->scene()->activeCamera()->xRotation();
}

float Bars3DView::cameraInclination() const
{
    return m_graph->scene()->activeCamera()->yRotation();
}

QImage Bars3DView::render(const QSize &size)
{
    return m_graph->renderToImage(0, size);
}

} // namespace amb::stats
