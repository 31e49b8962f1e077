/*
 * Implements the statistics results dialog: a grid of the chart rows and a chart page with
 * options, fed from the chart table in the database. fillChart reads the rows and builds bars for
 * the chosen amount. It passes the bars to the flat chart, to the 3D view when one exists, and
 * passes the rows to the grid model; the option widgets only change how the bars are shown. The 3D
 * view is made on first need and stacked with the flat chart, and chart printing draws whichever
 * of the two is visible. Closing goes through done, which notifies the base object once.
 */
#include "VisGrafici.h"

#include "BarChartView.h"
#include "Bars3DView.h"
#include "ChartRowsModel.h"
#include "ChartTable.h"
#include "Database.h"
#include "Dialogs.h"
#include "PrintMenu.h"
#include "ReportEngine.h"
#include "StatsWidgets.h"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::stats {

namespace {

// One previewer shared by all viewers; setChartPreviewer replaces it, and printChart calls it
// instead of opening the preview dialog whenever it is set.
VisGrafici::ChartPreviewer &chartPreviewer()
{
    static VisGrafici::ChartPreviewer previewer;
    return previewer;
}

// The print preview window of the chart.
void showPrintPreview(VisGrafici &viewer)
{
    // At high resolution the paint rectangle is measured in many device pixels, so the chart is
    // drawn finely; landscape suits the wide bar chart.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(viewer.chartTitle());
    QPrintPreviewDialog preview(&printer, &viewer);
    preview.setWindowTitle(QStringLiteral("Anteprima del Grafico"));
    // Capturing viewer by reference is fine because exec blocks until the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &viewer, [&viewer](QPrinter *target) {
        QPainter painter(target);
        // The painter's origin is the printable area's corner, so the paint rectangle is moved to
        // (0,0) and only its size is kept.
        viewer.paintChart(painter, target->pageLayout().paintRectPixels(target->resolution()).translated(
                                       -target->pageLayout().paintRectPixels(target->resolution()).topLeft()));
    });
    preview.resize(900, 700);
    preview.exec();
}

} // namespace

void VisGrafici::setChartPreviewer(ChartPreviewer previewer)
{
    chartPreviewer() = std::move(previewer);
}

VisGrafici::VisGrafici(IBase &base, QWidget *parent)
    : QDialog(parent)
    , m_base(base)
{
    setObjectName(QStringLiteral("VisGrafici"));
    setWindowTitle(QStringLiteral("Risultato Elaborazione"));
    buildWindow();
    resize(1040, 700);
    m_base.prepareWindow(this);
    // The report must exist before setTag and setPeriod are called, since both forward to it.
    m_report = std::make_unique<ChartReport>(m_base, this);
}

VisGrafici::~VisGrafici()
{
    // When done already ran, the base was told then; the flag stops a second notification.
    if (!m_unloaded)
        m_base.notifyFormClosed();
}

void VisGrafici::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *toolbar = named(new QToolBar(this), QStringLiteral("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Print menu entries go to onPrint; the two actions below go through onToolbar by their key.
    addPrintButton(toolbar, this, QStringLiteral("   Stampa   "), [this](PrintEntry entry) { onPrint(entry); });
    QAction *chart = toolbar->addAction(QStringLiteral("Grafico"));
    chart->setObjectName(QStringLiteral("BStampaGrafico"));
    connect(chart, &QAction::triggered, this, [this] { onToolbar(QStringLiteral("BStampaGrafico")); });
    QAction *exit = toolbar->addAction(QStringLiteral("Esci"));
    exit->setObjectName(QStringLiteral("BEsci"));
    connect(exit, &QAction::triggered, this, [this] { onToolbar(QStringLiteral("BEsci")); });
    layout->addWidget(toolbar);

    m_tabs = named(new QTabWidget(this), QStringLiteral("SSTab1"));
    m_grid = named(new QTableView, QStringLiteral("Griglia"));
    m_model = new ChartRowsModel(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tabs->addTab(m_grid, QStringLiteral("Dati Statistici"));
    m_tabs->addTab(buildChartPage(), QStringLiteral("Grafico"));
    // The chart tab opens first; the grid is tab 0.
    m_tabs->setCurrentIndex(1);
    layout->addWidget(m_tabs, 1);
}

QWidget *VisGrafici::buildChartPage()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);

    auto *picture = named(new QWidget, QStringLiteral("Picture1"));
    // The stack holds the flat chart and, later, the 3D view; only one is visible at a time.
    m_pictures = new QStackedLayout(picture);
    m_chart = named(new BarChartView, QStringLiteral("Grafico"));
    m_pictures->addWidget(m_chart);
    row->addWidget(picture, 1);

    auto *panel = named(new QGroupBox(QStringLiteral("Opzioni")), QStringLiteral("PanMod"));
    panel->setFixedWidth(230);
    auto *options = new QVBoxLayout(panel);
    options->addWidget(new QLabel(QStringLiteral("Importo")));
    m_amount = named(new QComboBox, QStringLiteral("ComboImporto"));
    m_amount->addItems(ChartBars::amountNames());
    options->addWidget(m_amount);
    options->addWidget(new QLabel(QStringLiteral("Mouse")));
    m_mouse = named(new QComboBox, QStringLiteral("Combo1"));
    // Each mode's data is its position, 0 to 3, which onMouseModeChosen casts to
    // BarChartView::MouseMode in the same order.
    const char *const modes[] = {"Zoom", "Scroll XY", "Scroll Y", "Scroll X"};
    for (int i = 0; i < 4; ++i)
        m_mouse->addItem(QString::fromLatin1(modes[i]), i);
    options->addWidget(m_mouse);
    m_marks = named(new QCheckBox(QStringLiteral("Etichette")), QStringLiteral("ChkEtichette"));
    options->addWidget(m_marks);
    m_rotation = named(new QCheckBox(QStringLiteral("Rotazione")), QStringLiteral("ChKRotaz"));
    options->addWidget(m_rotation);
    m_rotationLabel = named(new QLabel(QStringLiteral("Rotazione: 0°")), QStringLiteral("Rotazione"));
    options->addWidget(m_rotationLabel);
    m_rotationBar = named(new QScrollBar(Qt::Horizontal), QStringLiteral("HScroll1"));
    m_inclinationLabel = named(new QLabel(QStringLiteral("Inclinazione: 0°")), QStringLiteral("Inclinazione"));
    m_inclinationBar = named(new QScrollBar(Qt::Horizontal), QStringLiteral("HScroll2"));
    // Angles run 0 to 360 and start at 0; the bars stay disabled until Rotazione is ticked.
    for (QScrollBar *bar : {m_rotationBar, m_inclinationBar}) {
        bar->setRange(0, 360);
        bar->setValue(0);
        bar->setEnabled(false);
    }
    options->addWidget(m_rotationBar);
    options->addWidget(m_inclinationLabel);
    options->addWidget(m_inclinationBar);
    m_view3DNote = named(new QLabel, QStringLiteral("lbl3D"));
    m_view3DNote->setWordWrap(true);
    m_view3DNote->hide();
    options->addWidget(m_view3DNote);
    auto *reset = named(new QPushButton(QStringLiteral("Ripristina")), QStringLiteral("Command1"));
    options->addWidget(reset);
    options->addStretch(1);
    row->addWidget(panel);

    // activated and clicked fire only on user action, so activate calls the handlers itself;
    // valueChanged also fires when setValue changes a bar.
    connect(m_amount, &QComboBox::activated, this, &VisGrafici::onAmountChosen);
    connect(m_mouse, &QComboBox::activated, this, &VisGrafici::onMouseModeChosen);
    connect(m_marks, &QCheckBox::clicked, this, &VisGrafici::onMarksClicked);
    connect(m_rotation, &QCheckBox::clicked, this, &VisGrafici::onRotationClicked);
    connect(m_rotationBar, &QScrollBar::valueChanged, this, &VisGrafici::onRotationChanged);
    connect(m_inclinationBar, &QScrollBar::valueChanged, this, &VisGrafici::onInclinationChanged);
    connect(reset, &QPushButton::clicked, this, &VisGrafici::onReset);
    return page;
}

// --- set up by the statistics window -------------------------------------------------------

void VisGrafici::setTag(const QString &tag)
{
    m_tag = tag;
    m_report->setTag(tag);
}

void VisGrafici::setChartTitle(const QString &title)
{
    m_chart->setTitle(title);
}

QString VisGrafici::chartTitle() const
{
    return m_chart->title();
}

void VisGrafici::setGridColumnHidden(const QString &field, bool hidden)
{
    // An unknown field gives column -1 and is ignored.
    const int column = m_model->column(field);
    if (column >= 0)
        m_grid->setColumnHidden(column, hidden);
}

bool VisGrafici::isGridColumnHidden(const QString &field) const
{
    const int column = m_model->column(field);
    // An unknown field counts as hidden.
    return column < 0 || m_grid->isColumnHidden(column);
}

void VisGrafici::setGridColumnHeading(const QString &field, const QString &heading)
{
    m_model->setHeading(m_model->column(field), heading);
}

QString VisGrafici::gridColumnHeading(const QString &field) const
{
    const int column = m_model->column(field);
    // An unknown field has an empty heading.
    return column < 0 ? QString() : m_model->headerData(column, Qt::Horizontal).toString();
}

void VisGrafici::setPeriod(const QDate &from, const QDate &to)
{
    m_report->setPeriod(from, to);
}

// --- load, activation, unload --------------------------------------------------------------

void VisGrafici::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the viewer is shown: the first amount, zoom by mouse, the bars.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

void VisGrafici::activate()
{
    // Putting the first amount back and calling onAmountChosen rereads the rows from the database
    // on every activation.
    m_amount->setCurrentIndex(0);
    onAmountChosen();
    m_mouse->setCurrentIndex(0);
    onMouseModeChosen();
    for (QScrollBar *bar : {m_rotationBar, m_inclinationBar}) {
        // Arrow and page steps both move an angle by 10 degrees.
        bar->setSingleStep(10);
        bar->setPageStep(10);
    }
}

void VisGrafici::done(int result)
{
    // The notification goes out once per viewer, however often done runs; the destructor checks
    // the same flag.
    if (!m_unloaded) {
        m_unloaded = true;
        m_base.notifyFormClosed();
    }
    // Clearing the flag makes the next show run activate again.
    m_activated = false;
    QDialog::done(result);
}

// --- the bars --------------------------------------------------------------------------------

void VisGrafici::fillChart()
{
    try {
        // On a DbError the message is shown and the viewer goes on with no rows, so chart, 3D view
        // and grid all turn empty.
        m_rows = ChartTable::read(m_base.database());
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, this);
        m_rows.clear();
    }
    // An empty combo has index -1, and qMax turns that into the first amount.
    m_bars = ChartBars::build(m_rows, ChartAmount(qMax(0, m_amount->currentIndex())), m_axisField);
    m_chart->setBars(m_bars);
    // Until show3D first creates a 3D view, only the flat chart gets the bars.
    if (m_view3D)
        m_view3D->setBars(m_bars);
    m_model->setRows(m_rows);
    // A row is selected only when there is one.
    if (!m_rows.isEmpty())
        m_grid->selectRow(0);
}

const QList<ChartBar> &VisGrafici::bars() const
{
    return m_bars;
}

const QList<ChartRow> &VisGrafici::rows() const
{
    return m_rows;
}

Bars3DView *VisGrafici::view3D() const
{
    // A 3D view that exists but was switched away from counts as absent, so paintChart then prints
    // the flat chart.
    return m_view3D && m_pictures->currentWidget() == m_view3D ? m_view3D : nullptr;
}

// --- chart options -----------------------------------------------------------------------------

void VisGrafici::onAmountChosen()
{
    fillChart();
}

void VisGrafici::onMouseModeChosen()
{
    const int mode = m_mouse->currentData().toInt();
    // Data outside 0..3 is clamped to the nearest mode.
    m_chart->setMouseMode(BarChartView::MouseMode(qBound(0, mode, 3)));
}

void VisGrafici::onMarksClicked()
{
    m_chart->setMarksVisible(m_marks->isChecked());
    if (m_view3D)
        m_view3D->setValuesShown(m_marks->isChecked());
}

void VisGrafici::onRotationClicked()
{
    const bool on = m_rotation->isChecked();
    m_rotationBar->setEnabled(on);
    m_inclinationBar->setEnabled(on);
    // show3D runs first so that a newly created view receives the current angles.
    show3D(on);
    if (on) {
        onRotationChanged(m_rotationBar->value());
        onInclinationChanged(m_inclinationBar->value());
    }
}

void VisGrafici::show3D(bool shown)
{
    // Turning 3D off keeps the view for reuse and only brings the flat chart forward.
    if (!shown) {
        m_pictures->setCurrentWidget(m_chart);
        m_view3DNote->hide();
        return;
    }
    QString reason;
    // Here the box stays ticked and the bars enabled, but the flat chart stays visible; the camera
    // handlers skip any absent view.
    if (!Bars3DView::available(&reason)) {
        // No OpenGL here: the chart stays flat and says why.
        m_view3DNote->setText(reason);
        m_view3DNote->show();
        return;
    }
    // The 3D view is created once and then kept in the stack.
    if (!m_view3D) {
        m_view3D = named(new Bars3DView, QStringLiteral("Grafico3D"));
        m_pictures->addWidget(m_view3D);
    }
    // A new view has no bars or label setting yet, so both are set before it is shown.
    m_view3D->setValuesShown(m_marks->isChecked());
    m_view3D->setBars(m_bars);
    m_pictures->setCurrentWidget(m_view3D);
}

void VisGrafici::onRotationChanged(int value)
{
    m_rotationLabel->setText(QStringLiteral("Rotazione: %1°").arg(value));
    // The camera takes both angles, so each handler reads the other bar's value.
    if (m_view3D)
        m_view3D->setCamera(value, m_inclinationBar->value());
}

void VisGrafici::onInclinationChanged(int value)
{
    m_inclinationLabel->setText(QStringLiteral("Inclinazione: %1°").arg(value));
    if (m_view3D)
        m_view3D->setCamera(m_rotationBar->value(), value);
}

void VisGrafici::onReset()
{
    // The explicit handler calls update the labels and camera even when the bars were already at 0
    // and emitted nothing.
    m_chart->resetView();
    m_rotationBar->setValue(0);
    m_inclinationBar->setValue(0);
    onRotationChanged(0);
    onInclinationChanged(0);
}

// --- toolbar and printing ---------------------------------------------------------------------

bool VisGrafici::ask(const QString &text, const QString &title)
{
    // Every answer other than No counts as consent.
    return ui::showMessage(text, title, ui::Icon::Question, ui::Button::Yes | ui::Button::No, ui::Button::Yes,
                           this) != ui::Button::No;
}

void VisGrafici::onToolbar(const QString &key)
{
    // Unknown keys are ignored.
    if (key == QLatin1String("BStampaGrafico"))
        printChart();
    else if (key == QLatin1String("BEsci"))
        reject();
}

void VisGrafici::onPrint(PrintEntry entry)
{
    // printAction turns the chosen entry into the question to ask and into either design or a
    // print mode.
    const PrintAction action = printAction(entry, QStringLiteral("Si desidera stampare l'anagrafico Articoli?"));
    if (!ask(action.question, m_base.values().appTitle))
        return;
    if (action.design)
        m_report->design();
    else
        m_report->print(action.mode, action.chooseProject);
}

void VisGrafici::printChart()
{
    if (!ask(QStringLiteral("Si Desidera Stampare il Grafico ?"), QString()))
        return;
    if (chartPreviewer())
        chartPreviewer()(*this);
    else
        showPrintPreview(*this);
}

void VisGrafici::paintChart(QPainter &painter, const QRectF &target)
{
    // In 3D the picture is a rendered image with no title, so the title is drawn by hand above it.
    if (Bars3DView *view = view3D()) {
        // The chart's title over the picture, as the flat chart prints it.
        QRectF area = target;
        const QString title = chartTitle();
        if (!title.isEmpty()) {
            const QChart *chart = m_chart->chart();
            painter.save();
            painter.setFont(chart->titleFont());
            painter.setPen(chart->titleBrush().color());
            const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
            const QRectF written = painter.boundingRect(target, flags, title);
            painter.drawText(target, flags, title);
            // The image starts half a line below the bottom of the written title.
            area.setTop(written.bottom() + QFontMetricsF(painter.font(), painter.device()).height() / 2);
            painter.restore();
        }
        // A picture of the graph, at most 1600 points wide, stretched over the rest of the page.
        const QSize size = area.size().toSize().scaled(QSize(1600, 1600), Qt::KeepAspectRatio);
        const QImage image = view->render(size);
        // drawImage stretches the image back over the whole remaining area.
        painter.drawImage(area, image);
        return;
    }
    // The flat chart renders itself, title included, into the target.
    m_chart->render(&painter, target);
}

} // namespace amb::stats
