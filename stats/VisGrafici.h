#pragma once

#include "ChartBars.h"
#include "ChartReport.h"
#include "IBase.h"
#include "PrintMenu.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QStackedLayout;
class QTabWidget;
class QTableView;

namespace amb::stats {

class BarChartView;
class Bars3DView;
class ChartRowsModel;

// The chart viewer "Risultato Elaborazione": the rows of the work table of
// the last statistics run as a grid and as bars, with the amount the bars
// show, marks, zoom and scroll by mouse, the 3D view turned by two bars, the
// chart's print preview and the statistics report. The statistics window
// sets it up (tag, title, axis field, grid columns) and shows it modally.
class VisGrafici : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString AxisField READ axisField WRITE setAxisField)

public:
    explicit VisGrafici(IBase &base, QWidget *parent = nullptr);
    ~VisGrafici() override;

    // The kind of statistic ("venduto", "acquistato", "servizi", "bilancio").
    void setTag(const QString &tag);
    QString tag() const { return m_tag; }
    // The work table's column that labels the bars ("idAnag", "Mese", "Anno").
    void setAxisField(const QString &field) { m_axisField = field; }
    QString axisField() const { return m_axisField; }
    // The first line of the chart's title.
    void setChartTitle(const QString &title);
    QString chartTitle() const;
    // The grid's columns, by field ("Mese", "idAnag", ...).
    void setGridColumnHidden(const QString &field, bool hidden);
    bool isGridColumnHidden(const QString &field) const;
    void setGridColumnHeading(const QString &field, const QString &heading);
    QString gridColumnHeading(const QString &field) const;
    // The period of the run, for the report's title.
    void setPeriod(const QDate &from, const QDate &to);

    // Rebuilds the bars (and the grid) from the work table.
    void fillChart();
    const QList<ChartBar> &bars() const;
    const QList<ChartRow> &rows() const;
    BarChartView *chartView() const { return m_chart; }
    // The 3D view while it is shown; null otherwise.
    Bars3DView *view3D() const;

    // What the chart's print preview shows: the chart as it stands (the 2D
    // chart, or the 3D view while it is shown), drawn into `target`.
    void paintChart(QPainter &painter, const QRectF &target);

    // The chart's print previewer. The program's one shows the print preview
    // window; tests put their own in its place.
    using ChartPreviewer = std::function<void(VisGrafici &viewer)>;
    static void setChartPreviewer(ChartPreviewer previewer);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildWindow();
    QWidget *buildChartPage();
    void activate();
    void onAmountChosen();
    void onMouseModeChosen();
    void onMarksClicked();
    void onRotationClicked();
    void onRotationChanged(int value);
    void onInclinationChanged(int value);
    void onReset();
    void onToolbar(const QString &key);
    void onPrint(PrintEntry entry);
    void printChart();
    void show3D(bool shown);
    bool ask(const QString &text, const QString &title);

    IBase &m_base;
    QString m_tag;
    QString m_axisField = QStringLiteral("idAnag");
    QList<ChartRow> m_rows;
    QList<ChartBar> m_bars;
    bool m_unloaded = false;
    bool m_activated = false;

    QTabWidget *m_tabs = nullptr;
    QTableView *m_grid = nullptr;
    ChartRowsModel *m_model = nullptr;
    BarChartView *m_chart = nullptr;
    Bars3DView *m_view3D = nullptr;
    QStackedLayout *m_pictures = nullptr;
    QComboBox *m_amount = nullptr;
    QComboBox *m_mouse = nullptr;
    QCheckBox *m_marks = nullptr;
    QCheckBox *m_rotation = nullptr;
    QScrollBar *m_rotationBar = nullptr;
    QScrollBar *m_inclinationBar = nullptr;
    QLabel *m_rotationLabel = nullptr;
    QLabel *m_inclinationLabel = nullptr;
    QLabel *m_view3DNote = nullptr;
    std::unique_ptr<ChartReport> m_report;
};

} // namespace amb::stats
