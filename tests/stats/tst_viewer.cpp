// The chart viewer: the bar lists it builds (one amount, "Globale" with 3n
// bars in order, month and year labels), the grid, the chart options (marks,
// mouse modes with zoom and scroll, "Ripristina", rotation), the chart's
// print preview, and the 3D view: under a display with OpenGL (the test runs
// again under Xvfb when it is installed) the bars turn the camera; without
// one the viewer says so and keeps the flat chart.
#include "ModelChecks.h"
#include "BarChartView.h"
#include "Bars3DView.h"
#include "ChartAggregator.h"
#include "ChartRowsModel.h"
#include "StatsFixture.h"
#include "VisGrafici.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace amb;
using namespace amb::stats;
using namespace statstest;

namespace {

// Builds a work-table row in which each amount goes in twice, first times 1000 and then as given:
// row("C001", 2002, 1, 22, 100, 122) stores 22000, 22, 100000, 100, 122000 and 122 after the key,
// year and month.
ChartRow row(const char *key, int anno, int mese, double tax, double taxable, double total)
{
    return {QString::fromLatin1(key), anno, mese, tax * 1000, tax, taxable * 1000, taxable, total * 1000, total};
}

// Turns each bar into one text line of the form "label=value #rrggbb rN", so whole bar lists
// compare as string lists and a failure prints every bar.
QStringList described(const QList<ChartBar> &bars)
{
    QStringList lines;
    // color.name() gives the lowercase #rrggbb form, so pure red appears as #ff0000. The trailing
    // r number is the index of the source row that the bar came from.
    for (const ChartBar &bar : bars)
        lines << QStringLiteral("%1=%2 %3 r%4").arg(bar.label).arg(bar.value).arg(bar.color.name()).arg(bar.row);
    return lines;
}

} // namespace

// Registers ChartAmount with the meta-type system, which lets bars_data use it as a column type
// and lets bars read it back with QFETCH.
Q_DECLARE_METATYPE(amb::stats::ChartAmount)

class TestViewer : public QObject
{
    Q_OBJECT

private:
    // Shared by all test functions: init opens it before each test and cleanup closes it after, so
    // no test sees another test's data.
    Workstation m_station;
    // Set anew in init from the station's open(). The print test queues its answers here and reads
    // the questions that were asked.
    ScriptedDialogs *m_dialogs = nullptr;

    // The viewer on a work table of three rows, shown as the statistics
    // window shows it.
    std::unique_ptr<VisGrafici> openViewer(const QString &axis = QStringLiteral("idAnag"))
    {
        // Three rows: two for C001 (January and March) and one for C002 (February), so one party
        // label appears twice. The March row holds negative amounts, so the grid has to show
        // values such as -12.
        ChartTable::replace(m_station.database(), {row("C001", 2002, 1, 22, 100, 122), row("C002", 2002, 2, 11, 50, 61),
                                                   row("C001", 2002, 3, -2, -10, -12)});
        auto viewer = std::make_unique<VisGrafici>(*m_station.base);
        viewer->setTag(QStringLiteral("venduto"));
        viewer->setChartTitle(QStringLiteral("Grafico del Venduto"));
        viewer->setAxisField(axis);
        viewer->show();
        // Hands the viewer's grids to the model checks for as long as the test runs.
        modelchecks::watchGridModels(viewer.get());
        return viewer;
    }

    // Finds a widget by object name. When the name is missing it logs a qWarning naming it and
    // returns nullptr, so the log shows which name was not found.
    template <typename T>
    static T *child(const QWidget &viewer, const char *name)
    {
        auto *widget = viewer.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qWarning("no %s", name);
        return widget;
    }

    static void choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's pick.
        // Emitting it here runs the viewer's handler as a real selection would.
        Q_EMIT combo->activated(index);
    }

    // Collects only the bar labels, in bar order, so the tests can check order and duplicates
    // without values or colours.
    static QStringList labels(const VisGrafici &viewer)
    {
        QStringList result;
        for (const ChartBar &bar : viewer.bars())
            result << bar.label;
        return result;
    }

    // Nothing drawn on the picture's left column or top row: nothing cut there.
    static bool wholeInView(const QImage &picture)
    {
        // The reference colour is taken from the top-middle pixel. Every pixel of the left column
        // and of the top row must match it, and it must be white, or the picture counts as cut.
        const QColor background = picture.pixelColor(picture.width() / 2, 0);
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(0, y) != background)
                return false;
        }
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, 0) != background)
                return false;
        }
        return background == QColor(Qt::white);
    }

    // Whether some pixel is mostly of one pure colour (the bars' colours).
    static bool hasColour(const QImage &picture, Qt::GlobalColor colour)
    {
        // Every second pixel in each direction is sampled. A channel used by the wanted colour
        // must be above 120, and a channel it lacks must be below 90. For Qt::red, (200, 60, 40)
        // matches but (200, 100, 40) does not.
        const QColor wanted(colour);
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2) {
                const QColor pixel = picture.pixelColor(x, y);
                const int channels[3] = {pixel.red(), pixel.green(), pixel.blue()};
                const int wantedChannels[3] = {wanted.red(), wanted.green(), wanted.blue()};
                bool match = true;
                for (int c = 0; c < 3; ++c)
                    match &= wantedChannels[c] ? channels[c] > 120 : channels[c] < 90;
                if (match)
                    return true;
            }
        }
        return false;
    }

    static void drag(BarChartView *chart, QPoint from, QPoint to)
    {
        // Mouse events go to the viewport, the widget that actually receives mouse input in a
        // QGraphicsView.
        QWidget *area = chart->viewport();
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        // The move event is built by hand so that its buttons carry the held left button, as in a
        // real drag. The release then ends the drag at the same point.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    }

private Q_SLOTS:
    void init() { m_dialogs = m_station.open(); }
    // The previewer is static. Clearing it here stops a lambda from one test, which captures that
    // test's locals by reference, from being called in a later test.
    void cleanup()
    {
        VisGrafici::setChartPreviewer({});
        m_station.close();
    }

    // Each row gives the work-table rows, the chosen amount and the axis field, followed by the
    // expected bar lines.
    void bars_data()
    {
        QTest::addColumn<QList<ChartRow>>("rows");
        QTest::addColumn<ChartAmount>("amount");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QStringList>("bars");
        // Two rows of a single year with month 0. The second row has negative amounts, so the
        // expected bars keep their sign.
        const QList<ChartRow> parties = {row("C001", 2002, 0, 22, 100, 122), row("#ELIMINATI#", 2002, 0, -1, -5, -6)};
        // A single amount gives one bar per row: Imponibile only, in green.
        QTest::newRow("one amount, one bar per row")
            << parties << ChartAmount::Imponibile << "idAnag"
            << QStringList{"C001 Imponibile=100 #00ff00 r0", "#ELIMINATI# Imponibile=-5 #00ff00 r1"};
        // Globale gives three bars for each row, always in the order Imposta (red), Imponibile
        // (green), Totale (blue), all pointing at the same source row. The axis written "IDANAG"
        // still gives party labels.
        QTest::newRow("Globale: three bars a row, red, green, blue")
            << parties << ChartAmount::Globale << "IDANAG"
            << QStringList{"C001 Imposta=22 #ff0000 r0",         "C001 Imponibile=100 #00ff00 r0",
                           "C001 Totale=122 #0000ff r0",         "#ELIMINATI# Imposta=-1 #ff0000 r1",
                           "#ELIMINATI# Imponibile=-5 #00ff00 r1", "#ELIMINATI# Totale=-6 #0000ff r1"};
        // On the Mese axis, months 1 and 12 become "Gen." and "Dic.", while month 0 falls outside
        // 1 to 12 and shows as the bare number "0".
        QTest::newRow("months by name; a month outside 1 to 12 by number")
            << QList<ChartRow>{row("Bilancio", 2002, 1, 1, 2, 3), row("Bilancio", 2002, 12, 4, 5, 6),
                               row("Bilancio", 2002, 0, 7, 8, 9)}
            << ChartAmount::Totale << "Mese"
            << QStringList{"Gen. Totale=3 #0000ff r0", "Dic. Totale=6 #0000ff r1", "0 Totale=9 #0000ff r2"};
        QTest::newRow("years") << QList<ChartRow>{row("Bilancio", 2001, 0, 1, 2, 3), row("Bilancio", 2002, 0, 4, 5, 6)}
                               << ChartAmount::Imposta << "Anno"
                               << QStringList{"2001 Imposta=1 #ff0000 r0", "2002 Imposta=4 #ff0000 r1"};
        // An empty table gives an empty list even with Globale, with no placeholder bars.
        QTest::newRow("no rows, no bars") << QList<ChartRow>{} << ChartAmount::Globale << "idAnag" << QStringList{};
    }

    void bars()
    {
        QFETCH(QList<ChartRow>, rows);
        QFETCH(ChartAmount, amount);
        QFETCH(QString, axis);
        QFETCH(QStringList, bars);
        // ChartBars::build is called directly here, with no viewer and no database involved.
        QCOMPARE(described(ChartBars::build(rows, amount, axis)), bars);
    }

    void chartDrawsEachBarInItsColour()
    {
        // Two rows of C001 under Globale give six bars.
        BarChartView chart;
        const QList<ChartRow> rows = {row("C001", 2002, 0, 22, 100, 122), row("C001", 2003, 0, 1, 2, 3)};
        chart.setBars(ChartBars::build(rows, ChartAmount::Globale, QStringLiteral("idAnag")));
        // Each amount's series holds its value only at its own bars and 0 at the others: Imposta
        // fills positions 0 and 3, Imponibile 1 and 4, Totale 2 and 5. This is how each bar keeps
        // its own colour.
        QCOMPARE(chart.drawnValues(ChartAmount::Imposta), (QList<double>{22, 0, 0, 1, 0, 0}));
        QCOMPARE(chart.drawnValues(ChartAmount::Imponibile), (QList<double>{0, 100, 0, 0, 2, 0}));
        QCOMPARE(chart.drawnValues(ChartAmount::Totale), (QList<double>{0, 0, 122, 0, 0, 3}));
        // Two rows of one party: the same labels, each under its own bar.
        const QStringList categories = chart.categories();
        QCOMPARE(categories.size(), 6);
        // Bars 0 and 3 read "C001 Imposta" once zero-width spaces (U+200B) are removed. They still
        // differ as strings, so the axis keeps two equal-looking labels as separate categories.
        QCOMPARE(QString(categories.at(3)).remove(QChar(0x200B)), QStringLiteral("C001 Imposta"));
        QVERIFY(categories.at(3) != categories.at(0));
    }

    void chartDrawsOneAmountInItsColourOnly()
    {
        BarChartView chart;
        const QList<ChartRow> rows = {row("C001", 2002, 0, 22, 100, 122), row("C001", 2003, 0, 1, 2, 3)};
        // With Totale alone, the other two series are all zeros, so only blue bars show.
        chart.setBars(ChartBars::build(rows, ChartAmount::Totale, QStringLiteral("idAnag")));
        QCOMPARE(chart.drawnValues(ChartAmount::Totale), (QList<double>{122, 3}));
        QCOMPARE(chart.drawnValues(ChartAmount::Imposta), (QList<double>{0, 0}));
        QCOMPARE(chart.drawnValues(ChartAmount::Imponibile), (QList<double>{0, 0}));
    }

    void fillShowsTheTableAndTheGrid()
    {
        auto viewer = openViewer();
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Risultato Elaborazione"));
        // A freshly shown viewer starts on Imposta, which gives one bar per row of the three-row
        // table.
        QCOMPARE(child<QComboBox>(*viewer, "ComboImporto")->currentText(), QStringLiteral("Imposta"));
        QCOMPARE(labels(*viewer), (QStringList{"C001 Imposta", "C002 Imposta", "C001 Imposta"}));
        auto *grid = child<QTableView>(*viewer, "Griglia");
        QAbstractItemModel *model = grid->model();
        QCOMPARE(model->rowCount(), 3);
        // The grid shows month 2 by its short name ("Feb.") and shows amounts without decimals
        // when they are whole ("22", "-12").
        QCOMPARE(model->index(1, ChartRowsModel::Mese).data().toString(), QStringLiteral("Feb."));
        QCOMPARE(model->index(0, ChartRowsModel::Imposta).data().toString(), QStringLiteral("22"));
        QCOMPARE(model->index(2, ChartRowsModel::Totale).data().toString(), QStringLiteral("-12"));
        QCOMPARE(model->headerData(ChartRowsModel::Imponibile, Qt::Horizontal).toString(), QStringLiteral("Imponibile"));
        QCOMPARE(grid->currentIndex().row(), 0);

        // Selecting row 2 before the change of amount shows that the redraw does not keep the
        // selection.
        grid->selectRow(2);
        // Index 3 is Globale: 3 rows × 3 amounts gives the 9 bars below, with C001's three amounts
        // first.
        choose(child<QComboBox>(*viewer, "ComboImporto"), 3);
        QCOMPARE(viewer->bars().size(), 9);
        QCOMPARE(labels(*viewer).mid(0, 3), (QStringList{"C001 Imposta", "C001 Imponibile", "C001 Totale"}));
        QCOMPARE(grid->currentIndex().row(), 0); // redrawn from the first row

        // The base object does not count the viewer among the working windows.
        QCOMPARE(m_station.base->openFormsCount(), 0);
    }

    // Runs the real aggregator over invoices whose sums fall on binary remainders, then checks
    // that the grid shows exact cents.
    void sumsOfThousandsOfDocumentsShowNoBinaryNoise()
    {
        const QSqlDatabase db = m_station.database();
        // Returns the expected cents. Entries 0, 1 and 2 are paired below with the Imposta,
        // Imponibile and Totale columns, in that order.
        const QList<qint64> cents = addInvoicesWithBinaryRemainders(db);
        StatisticCriteria criteria;
        criteria.from = QDate(2002, 1, 1);
        criteria.to = QDate(2002, 12, 31);
        // The aggregator fills the work table, which the viewer reads when shown. That is why only
        // the axis is set on this viewer.
        QVERIFY(ChartAggregator(db).run(Statistic::Sales, criteria));

        VisGrafici viewer(*m_station.base);
        viewer.setAxisField(QStringLiteral("idAnag"));
        viewer.show();
        const QAbstractItemModel *grid = child<QTableView>(viewer, "Griglia")->model();
        QCOMPARE(grid->rowCount(), 1);
        const int columns[] = {ChartRowsModel::Imposta, ChartRowsModel::Imponibile, ChartRowsModel::Totale};
        for (int i = 0; i < 3; ++i) {
            const QString shown = grid->index(0, columns[i]).data().toString();
            QVERIFY2(showsCents(shown, cents.at(i)), qPrintable(shown));
        }
    }

    void viewerShownAgainStartsFromImpostaAndZoom()
    {
        auto viewer = openViewer();
        // Moves amount, mouse mode and marks away from their defaults, then hides and shows the
        // viewer again to see which of them are reset.
        choose(child<QComboBox>(*viewer, "ComboImporto"), 2);
        choose(child<QComboBox>(*viewer, "Combo1"), 3);
        child<QCheckBox>(*viewer, "ChkEtichette")->click();
        viewer->reject();
        viewer->show();
        // Amount and mouse mode go back to Imposta and Zoom, the marks box keeps its state, and
        // HScroll1 steps by 10.
        QCOMPARE(child<QComboBox>(*viewer, "ComboImporto")->currentIndex(), 0);
        QCOMPARE(labels(*viewer).first(), QStringLiteral("C001 Imposta"));
        QCOMPARE(viewer->chartView()->mouseMode(), BarChartView::MouseMode::Zoom);
        QVERIFY(viewer->chartView()->marksVisible()); // kept
        QCOMPARE(child<QScrollBar>(*viewer, "HScroll1")->singleStep(), 10);
    }

    void marksFollowTheirBox()
    {
        auto viewer = openViewer();
        auto *marks = child<QCheckBox>(*viewer, "ChkEtichette");
        // Marks are off at first, and each click of ChkEtichette toggles them on the chart.
        QVERIFY(!viewer->chartView()->marksVisible());
        marks->click();
        QVERIFY(viewer->chartView()->marksVisible());
        marks->click();
        QVERIFY(!viewer->chartView()->marksVisible());
    }

    void mouseZoomsAndScrollsThenRipristina()
    {
        auto viewer = openViewer();
        // A larger window gives the plot room to be dragged in. QTRY_VERIFY waits until the layout
        // has given the plot area a width above 100 pixels.
        viewer->resize(1000, 700);
        BarChartView *chart = viewer->chartView();
        auto *mode = child<QComboBox>(*viewer, "Combo1");
        QCOMPARE(mode->count(), 4);
        // The mode combo has four entries, and the data of item 2 equals its index, 2.
        QCOMPARE(mode->itemData(2).toInt(), 2);
        QTRY_VERIFY(chart->chart()->plotArea().width() > 100);
        // The starting value range and bar range are what Command1 ("Ripristina") must bring back
        // after each mode.
        const QPair<double, double> home = chart->visibleValueRange();
        const QString homeBars = chart->visibleCategoryRange();
        const QRectF plot = chart->chart()->plotArea();
        const QPoint middle = plot.center().toPoint();

        // Zoom mode uses a rectangle rubber band. Dragging from 20 pixels inside the plot's
        // top-left corner to its centre zooms in and changes the value range.
        QCOMPARE(chart->rubberBand(), QChartView::RectangleRubberBand);
        drag(chart, plot.topLeft().toPoint() + QPoint(20, 20), middle);
        QVERIFY(chart->visibleValueRange() != home);

        child<QPushButton>(*viewer, "Command1")->click();
        QCOMPARE(chart->visibleValueRange(), home);
        QCOMPARE(chart->visibleCategoryRange(), homeBars);

        // Scroll Y turns the rubber band off. A diagonal drag then shifts only the value range,
        // and the bar range stays at home.
        choose(mode, 2); // Scroll Y: only the values move
        QCOMPARE(chart->rubberBand(), QChartView::NoRubberBand);
        drag(chart, middle, middle + QPoint(150, 80));
        QVERIFY(chart->visibleValueRange() != home);
        QCOMPARE(chart->visibleCategoryRange(), homeBars);
        child<QPushButton>(*viewer, "Command1")->click();
        QCOMPARE(chart->visibleValueRange(), home);

        // Scroll X does the opposite: a leftward drag of 250 pixels moves only the visible bars.
        choose(mode, 3); // Scroll X: only the bars move
        drag(chart, middle, middle + QPoint(-250, 80));
        QCOMPARE(chart->visibleValueRange(), home);
        QVERIFY(chart->visibleCategoryRange() != homeBars);
        child<QPushButton>(*viewer, "Command1")->click();
        QCOMPARE(chart->visibleCategoryRange(), homeBars);
    }

    void rotationBarsKeepTheirPlace()
    {
        auto viewer = openViewer();
        auto *rotation = child<QCheckBox>(*viewer, "ChKRotaz");
        auto *turn = child<QScrollBar>(*viewer, "HScroll1");
        auto *raise = child<QScrollBar>(*viewer, "HScroll2");
        // Both angle bars stay disabled until the rotation box is checked. The turn bar spans up
        // to 360.
        QVERIFY(!turn->isEnabled() && !raise->isEnabled());
        QCOMPARE(turn->maximum(), 360);
        rotation->click();
        QVERIFY(turn->isEnabled() && raise->isEnabled());
        turn->setValue(40);
        raise->setValue(30);
        QCOMPARE(child<QLabel>(*viewer, "Rotazione")->text(), QStringLiteral("Rotazione: 40°"));
        QCOMPARE(child<QLabel>(*viewer, "Inclinazione")->text(), QStringLiteral("Inclinazione: 30°"));
        // Unchecking keeps the angles and their labels (40° stays), disables the bars and removes
        // the 3D view, so the flat chart is back.
        rotation->click();
        QVERIFY(!turn->isEnabled());
        QCOMPARE(turn->value(), 40);
        QCOMPARE(child<QLabel>(*viewer, "Rotazione")->text(), QStringLiteral("Rotazione: 40°"));
        QCOMPARE(viewer->view3D(), nullptr); // the flat chart is back
        // Rotation is checked again before Command1, so Ripristina is tested while rotating. It
        // sets both angles, and their labels, back to 0.
        rotation->click();
        child<QPushButton>(*viewer, "Command1")->click();
        QCOMPARE(turn->value(), 0);
        QCOMPARE(raise->value(), 0);
        QCOMPARE(child<QLabel>(*viewer, "Rotazione")->text(), QStringLiteral("Rotazione: 0°"));
        QCOMPARE(child<QLabel>(*viewer, "Inclinazione")->text(), QStringLiteral("Inclinazione: 0°"));
    }

    void withoutOpenGLTheFlatChartStaysAndSaysSo()
    {
        QString reason;
        // available() fills reason with the text the viewer shows. The test runs only where it
        // reports no OpenGL.
        if (Bars3DView::available(&reason))
            QSKIP("this display offers OpenGL: the 3D view is tested in rotationIn3D");
        auto viewer = openViewer();
        child<QCheckBox>(*viewer, "ChKRotaz")->click();
        QCOMPARE(viewer->view3D(), nullptr);
        // The viewer shows the same reason in lbl3D, keeps the flat chart visible, and hides the
        // note again when rotation is unchecked.
        auto *note = child<QLabel>(*viewer, "lbl3D");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), reason);
        QVERIFY(reason.startsWith(QLatin1String("Vista 3D non disponibile")));
        QVERIFY(viewer->chartView()->isVisible());
        child<QCheckBox>(*viewer, "ChKRotaz")->click();
        QVERIFY(!note->isVisible());
    }

    void rotationIn3D()
    {
        QString reason;
        // The opposite of the previous test: it runs only where OpenGL is available and reports
        // the reason otherwise.
        if (!Bars3DView::available(&reason))
            QSKIP(qPrintable(QStringLiteral("no OpenGL context on this display (run again under Xvfb): ") + reason));
        auto viewer = openViewer();
        // Globale is chosen first so the 3D view gets 9 bars in three columns, one per table row,
        // with C001 named twice.
        choose(child<QComboBox>(*viewer, "ComboImporto"), 3);
        child<QCheckBox>(*viewer, "ChKRotaz")->click();
        Bars3DView *view = viewer->view3D();
        QVERIFY(view);
        QVERIFY(!viewer->chartView()->isVisible());
        QCOMPARE(view->barCount(), 9);
        QCOMPARE(view->columnLabels(), (QStringList{"C001", "C002", "C001"}));
        child<QScrollBar>(*viewer, "HScroll1")->setValue(40);
        child<QScrollBar>(*viewer, "HScroll2")->setValue(120);
        // The turn bar value becomes the camera rotation unchanged (40 → 40°). The raise bar goes
        // through cameraElevation, which maps 120 to 60°.
        QCOMPARE(view->cameraRotation(), 40.0f);
        QCOMPARE(view->cameraInclination(), Bars3DView::cameraElevation(120));
        QCOMPARE(Bars3DView::cameraElevation(120), 60.0f);
        // "Globale": one row of bars per amount, each named after it.
        QCOMPARE(view->rowLabels(), (QStringList{"Imposta", "Imponibile", "Totale"}));
        // The whole picture in view, as shown and as printed, in the three colours.
        const QImage shown = view->render(QSize(640, 480));
        // The on-screen render must be uncut and must show all three amount colours.
        QVERIFY2(wholeInView(shown), "the 3D picture is cut at the left or at the top");
        QVERIFY(hasColour(shown, Qt::red) && hasColour(shown, Qt::green) && hasColour(shown, Qt::blue));
        // Numbers as Italians write them, on the axis and over the bars with "Etichette".
        static const QRegularExpression italian(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}$"));
        const QStringList axis = view->valueLabels();
        QVERIFY(!axis.isEmpty());
        for (const QString &label : axis)
            QVERIFY2(italian.match(label).hasMatch(), qPrintable(label));
        // The same marks as the flat chart: from its lowest to its highest.
        const QPair<double, double> flat = viewer->chartView()->visibleValueRange();
        // The first and last value-axis labels equal the flat chart's visible range, formatted
        // with two decimals by the current locale.
        QCOMPARE(axis.first(), QLocale().toString(flat.first, 'f', 2));
        QCOMPARE(axis.last(), QLocale().toString(flat.second, 'f', 2));
        // Values over the bars appear only with Etichette checked, one for each bar, in bar order,
        // with two decimals.
        QVERIFY(view->shownValues().isEmpty());
        child<QCheckBox>(*viewer, "ChkEtichette")->click();
        QStringList values;
        for (const ChartBar &bar : viewer->bars())
            values << QLocale().toString(bar.value, 'f', 2);
        QCOMPARE(view->shownValues(), values);
        // The values stand over the bars large enough to be read: the
        // picture with them differs from the one without in many points.
        const QImage withValues = view->render(QSize(640, 480));
        child<QCheckBox>(*viewer, "ChkEtichette")->click();
        const QImage withoutValues = view->render(QSize(640, 480));
        int valuePoints = 0;
        for (int y = 0; y < withValues.height(); ++y) {
            for (int x = 0; x < withValues.width(); ++x)
                valuePoints += withValues.pixel(x, y) != withoutValues.pixel(x, y) ? 1 : 0;
        }
        QVERIFY2(valuePoints > 1500, qPrintable(QStringLiteral("the values cover %1 points").arg(valuePoints)));
        child<QCheckBox>(*viewer, "ChkEtichette")->click();
        // Looking along the rows from low down, their names would fall one
        // on the other: they are left out, and come back as the camera turns.
        child<QScrollBar>(*viewer, "HScroll1")->setValue(0);
        child<QScrollBar>(*viewer, "HScroll2")->setValue(0);
        QCOMPARE(view->rowLabels(), (QStringList{"", "", ""}));
        child<QScrollBar>(*viewer, "HScroll1")->setValue(40);
        QCOMPARE(view->rowLabels(), (QStringList{"Imposta", "Imponibile", "Totale"}));
        child<QScrollBar>(*viewer, "HScroll2")->setValue(120);
        // The first three values are C001's Imposta, Imponibile and Totale from the Globale bars.
        QCOMPARE(values.mid(0, 3), (QStringList{"22,00", "100,00", "122,00"}));
        // Another amount redraws the 3D bars too.
        choose(child<QComboBox>(*viewer, "ComboImporto"), 0);
        QCOMPARE(view->barCount(), 3);
        QImage picture(400, 300, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            viewer->paintChart(painter, QRectF(0, 0, 400, 300));
        }
        // The picture counts as painted if either the centre or a point in the lower left is not
        // white. It must also be uncut.
        QVERIFY(picture.pixelColor(200, 150) != QColor(Qt::white) || picture.pixelColor(100, 200) != QColor(Qt::white));
        QVERIFY2(wholeInView(picture), "the printed 3D picture is cut at the left or at the top");
        // The print carries the chart's title above the picture, as the flat chart's does.
        const auto printed = [&viewer] {
            QImage page(400, 300, QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            viewer->paintChart(painter, QRectF(0, 0, 400, 300));
            return page;
        };
        viewer->setChartTitle(QStringLiteral("Grafico del Venduto"));
        const QImage titled = printed();
        // The title band is taken to be one line of the flat chart's title font, measured from the
        // top of the page.
        const int band = QFontMetrics(viewer->chartView()->chart()->titleFont()).height();
        bool written = false;
        // Looks for any dark pixel (lightness under 128) in the middle half of the band, where the
        // title text is expected.
        for (int x = 100; x < 300 && !written; ++x) {
            for (int y = 0; y < band && !written; ++y)
                written = titled.pixelColor(x, y).lightness() < 128;
        }
        QVERIFY2(written, "no title over the printed 3D picture");
        viewer->setChartTitle(QString());
        // With an empty title, the band must differ from the titled page, so the dark pixels found
        // above belong to the title.
        QVERIFY(printed().copy(0, 0, 400, band) != titled.copy(0, 0, 400, band));
        // Unchecking rotation last shows the flat chart again, as at the start.
        child<QCheckBox>(*viewer, "ChKRotaz")->click();
        QVERIFY(viewer->chartView()->isVisible());
    }

    void rowNamesReadableFromTheCamera_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("inclination");
        QTest::addColumn<bool>("readable");
        // Level views from the front or back, a view turned fully over, and a view only 10° turned
        // and 5° raised are all expected to hide the names.
        QTest::newRow("front, level") << 0 << 0 << false;
        QTest::newRow("back, level") << 180 << 0 << false;
        QTest::newRow("front, turned over") << 0 << 180 << false;
        QTest::newRow("front, barely turned and raised") << 10 << 5 << false;
        // 360 for both angles behaves as 0 and 0.
        QTest::newRow("full turn") << 360 << 360 << false;
        QTest::newRow("turned") << 40 << 0 << true;
        QTest::newRow("side") << 90 << 0 << true;
        QTest::newRow("raised") << 0 << 30 << true;
        // Looking from below at 330 counts as readable, just as raising to 30 does.
        QTest::newRow("from below") << 0 << 330 << true;
        QTest::newRow("turned back, raised") << 300 << 20 << true;
    }

    void rowNamesReadableFromTheCamera()
    {
        QFETCH(int, rotation);
        QFETCH(int, inclination);
        QFETCH(bool, readable);
        // rowNamesReadable is static, so these cases need no viewer and no OpenGL.
        QCOMPARE(Bars3DView::rowNamesReadable(rotation, inclination), readable);
    }

    void printChartAsksThenPreviews()
    {
        auto viewer = openViewer();
        int previews = 0;
        QImage picture(800, 500, QImage::Format_ARGB32);
        // The test's previewer stands in for the print preview: it counts calls and paints the
        // chart into an 800×500 picture. cleanup removes it.
        VisGrafici::setChartPreviewer([&](VisGrafici &shown) {
            ++previews;
            picture.fill(Qt::white);
            QPainter painter(&picture);
            shown.paintChart(painter, QRectF(0, 0, 800, 500));
        });
        // The first question is answered No, so the first trigger asks but never reaches the
        // previewer.
        m_dialogs->answer(ui::Button::No);
        viewer->findChild<QAction *>(QStringLiteral("BStampaGrafico"))->trigger();
        QCOMPARE(previews, 0);
        // The question is asked with this exact text and an empty title.
        QCOMPARE(m_dialogs->texts(), QStringList{"Si Desidera Stampare il Grafico ?"});
        QCOMPARE(m_dialogs->last().title, QString());
        // The second trigger, with no No queued, reaches the previewer exactly once.
        viewer->findChild<QAction *>(QStringLiteral("BStampaGrafico"))->trigger();
        QCOMPARE(previews, 1);
        int red = 0;
        // Counts pure red pixels on a 4-pixel grid. More than 100 shows the Imposta bars were
        // painted into the preview.
        for (int x = 0; x < picture.width(); x += 4) {
            for (int y = 0; y < picture.height(); y += 4)
                red += picture.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        }
        QVERIFY2(red > 100, "the red bars are drawn");
    }

    void exitClosesTheViewer()
    {
        auto viewer = openViewer();
        // BEsci hides the viewer and leaves it with the Rejected result.
        viewer->findChild<QAction *>(QStringLiteral("BEsci"))->trigger();
        QVERIFY(!viewer->isVisible());
        QCOMPARE(viewer->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN starts a QApplication, which the widgets and charts in these tests need.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
