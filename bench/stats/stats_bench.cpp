// Benchmark of the statistics, measured in one run:
//
// 1. "statistic": the sales statistic on an archive whose invoices are
//    stored in date order (ten years, 1,000 customers, some deleted), as the
//    archive grows (10,000, 100,000 and 1,000,000 invoices), by year and by
//    month over the whole archive, in processor time (the process's, every
//    thread), against the fastest honest SQL for the same rows: one scan of
//    the period grouped by the customer's id, the groups then joined to the
//    codes and merged by code, written into the same work table in the
//    order first met, as the chart shows them. Both sides must leave the
//    same rows in the same order; the worst ratio counts (limit 1.5), and
//    in "statistic-rounds" the worst of the rounds as a whole.
// 2. "chart-fill" and "chart-fill-global": the chart viewer's fill of 1,000
//    rows (one amount: 1,000 bars; "Globale": 3,000 bars), chart and grid,
//    against a bare fill of the same: the rows read from the same table by
//    plain SQL, a plain Qt Charts series of the same values and labels, and
//    the same kind of grid (a table view on its own page, behind the chart)
//    refilled with the same rows and its first row chosen, each side with
//    the events it leaves to paint, in processor time. Both sides must draw
//    the same bars and show the same cells.
//
// Each ratio is that of each side's fastest rounds and, in its "-rounds"
// line, that of the rounds as a whole (bench::Comparison), both against its
// limit. Prints the RESULT lines; exits with 1 when one is over its limit
// or the two sides of the statistic differ. `bench_stats chart` runs
// the chart fills alone. Under tools/bench-instructions.sh each measure
// counts instead the instructions of two rounds of each side
// ("<name>-instructions"; the statistic's on the archive of 10,000
// invoices, by year and by month, the worse of the two).
#include "BarChartView.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "ChartAggregator.h"
#include "Database.h"
#include "Dates.h"
#include "VisGrafici.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cstdio>

using namespace amb;
using namespace amb::stats;
using namespace bench;

namespace {

constexpr int kCustomers = 1000;
// While the run counts instructions, which repeat: a few rounds.
constexpr int kCountedRounds = 2;
// The most each measure may run in instructions against its bare side.
constexpr double kStatisticInstructions = 1.01;
constexpr double kFillInstructions = 1.03;
constexpr double kFillGlobalInstructions = 0.85;
// Rounds of each statistic: many on the small archives, whose runs are short
// and so the more shaken by the machine, fewer on the largest, enough that
// some of each side run undisturbed.
int roundsFor(int invoices)
{
    return bench::rounds(invoices <= 10000 ? 41 : invoices <= 100000 ? 21 : 15, kCountedRounds);
}
// The fills are short and the machine may be busy: rounds enough that some
// of each side run undisturbed.
constexpr int kFillRounds = 31;
// The archives of this run: while it counts instructions, which a round
// runs some fifty times slower, the smallest one.
QList<int> archiveSizes()
{
    if (bench::instructions::counting())
        return {10000};
    return {10000, 100000, 1000000};
}
const QDate kFirstDay(2002, 1, 1);
const QDate kLastDay(2011, 12, 31);

// `invoices` sales invoices spread over the ten years in date order, as an
// archive fills up: each one dated on or after the one stored before it.
void fillArchive(const QSqlDatabase &db, int invoices)
{
    Transaction transaction(db);
    for (const char *table : {"FATVETes", "FATNCTes", "FATSETes", "FATACTes", "FATNDTes"})
        Sql::exec(db, QStringLiteral("DELETE FROM data.%1").arg(QString::fromLatin1(table)));
    Sql::exec(db, QStringLiteral("DELETE FROM data.Clienti WHERE id > 1000"));
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                 "SELECT 1000 + i, printf('B%04d', i), printf('Cliente %d', i) FROM n")
                      .arg(kCustomers));
    // Customer ids 0 and 999999 are deleted customers: two invoices in a hundred.
    const int days = int(kFirstDay.daysTo(kLastDay)) + 1;
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente, ImponFATVELire, "
                                 "ImponFATVElEURO, ImpostaFATVELire, ImpostaFATVElEURO, TotFATVELire, TotFATVElEURO) "
                                 "SELECT date('2002-01-01', '+' || ((i - 1) * %3 / %1) || ' days'), i, i, "
                                 "CASE WHEN i % 100 = 0 THEN 0 WHEN i % 100 = 50 THEN 999999 "
                                 "ELSE 1001 + (i * 7919) % %2 END, "
                                 "(i % 997) * 1936, (i % 997) + 0.13, (i % 997) * 426, (i % 997) * 0.22, "
                                 "(i % 997) * 2362, (i % 997) * 1.22 + 0.13 FROM n")
                      .arg(invoices)
                      .arg(kCustomers)
                      .arg(days));
    transaction.commit();
}

// The bare limit: one scan of the period grouped by the customer's id; the
// groups joined to the codes and merged by code (deleted customers meet
// under one key), the sums rounded to the currency's decimals as shown,
// straight into Grafico in the order the chart and its grid show them: the
// group met first (its earliest date) first.
void groupedQuery(const QSqlDatabase &db, Split split)
{
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("DELETE FROM main.Grafico"));
    Sql::exec(db,
              QStringLiteral("INSERT INTO main.Grafico (idAnag, Anno, Mese, Imposta, ImpostaEuro, Imponibile, "
                             "ImponibileEuro, Totale, TotaleEuro) "
                             "SELECT coalesce(C.Codice, '#ELIMINATI#'), G.anno, G.mese, round(total(G.a), 0), "
                             "round(total(G.b), 2), round(total(G.c), 0), round(total(G.d), 2), round(total(G.e), 0), "
                             "round(total(G.f), 2) FROM (SELECT D.idCliente AS party, "
                             "CAST(substr(D.DataReg, 1, 4) AS INTEGER) AS anno, %1 AS mese, "
                             "total(D.ImpostaFATVELire) AS a, total(D.ImpostaFATVElEURO) AS b, "
                             "total(D.ImponFATVELire) AS c, total(D.ImponFATVElEURO) AS d, "
                             "total(D.TotFATVELire) AS e, total(D.TotFATVElEURO) AS f, min(D.DataReg) AS first "
                             "FROM data.FATVETes AS D WHERE D.DataReg >= ? AND D.DataReg <= ? GROUP BY 1, 2, 3) AS G "
                             "LEFT JOIN data.Clienti AS C ON C.id = G.party GROUP BY 1, 2, 3 "
                             "ORDER BY min(G.first), 1, 2, 3")
                  .arg(split == Split::Month ? QStringLiteral("CAST(substr(D.DataReg, 6, 2) AS INTEGER)")
                                             : QStringLiteral("0")),
              {Dates::toIso(kFirstDay), Dates::toIso(kLastDay)});
    transaction.commit();
}

void statistic(const QSqlDatabase &db, Split split, int invoices)
{
    StatisticCriteria criteria;
    criteria.from = kFirstDay;
    criteria.to = kLastDay;
    criteria.split = split;
    ChartAggregator aggregator(db);
    int last = 0;
    aggregator.setProgress({[](int) {}, [&](int done) { last = done; }});
    if (!aggregator.run(Statistic::Sales, criteria) || last != invoices)
        std::fprintf(stderr, "la statistica non ha letto tutte le fatture (%d)\n", last);
}

// The work table's rows in their order, amounts to the cent, for comparing.
QStringList contents(const QSqlDatabase &db)
{
    QStringList rows;
    for (const ChartRow &row : ChartTable::read(db)) {
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(row.idAnag)
                    .arg(row.anno)
                    .arg(row.mese)
                    .arg(row.imposta, 0, 'f', 2)
                    .arg(row.impostaEuro, 0, 'f', 2)
                    .arg(row.imponibile, 0, 'f', 2)
                    .arg(row.imponibileEuro, 0, 'f', 2)
                    .arg(row.totale, 0, 'f', 2)
                    .arg(row.totaleEuro, 0, 'f', 2);
    }
    return rows;
}

// One statistic against its grouped query, sides alternating; false when
// the rows differ. `worst` keeps the largest of each of the two ratios in
// time and the measure of the largest ratio in instructions.
bool compare(const QSqlDatabase &db, Split split, int invoices, double worst[2], bench::Comparison &worstCount)
{
    const char *name = split == Split::Year ? "anno" : "mese";
    statistic(db, split, invoices);
    const QStringList ours = contents(db);
    groupedQuery(db, split);
    const QStringList bare = contents(db);
    if (ours != bare) {
        std::fprintf(stderr, "%d fatture, %s: righe diverse (%lld contro %lld)\n", invoices, name,
                     qlonglong(ours.size()), qlonglong(bare.size()));
        return false;
    }
    bench::Comparison measured;
    for (int round = 0; round < roundsFor(invoices); ++round) {
        inTurn(round, [&] { measured.addBare(bench::sample([&] { groupedQuery(db, split); })); },
               [&] { measured.addOurs(bench::sample([&] { statistic(db, split, invoices); })); });
    }
    if (bench::instructions::counting()) {
        if (worstCount.oursInstructions.isEmpty() || measured.instructionsRatio() > worstCount.instructionsRatio())
            worstCount = measured;
        std::printf("%7d fatture in ordine di data, per %-4s %6lld righe: statistica %.0f istruzioni, SQL %.0f, "
                    "rapporto %.3f\n",
                    invoices, name, qlonglong(ours.size()), bench::Comparison::sum(measured.oursInstructions),
                    bench::Comparison::sum(measured.bareInstructions), measured.instructionsRatio());
        return true;
    }
    bench::keepRounds(qPrintable(QStringLiteral("statistic-%1-%2").arg(invoices).arg(QLatin1String(name))), measured);
    worst[0] = std::max(worst[0], measured.ratio());
    worst[1] = std::max(worst[1], measured.roundsRatio());
    std::printf("%7d fatture in ordine di data, per %-4s %6lld righe: statistica %7.1f ms, SQL %7.1f ms (processore), "
                "rapporto %.2f, dei giri %.2f\n",
                invoices, name, qlonglong(ours.size()), measured.oursFastest(), measured.bareFastest(), measured.ratio(),
                measured.roundsRatio());
    return true;
}

// The bare grid: the rows as they were read, shown as the viewer's grid
// shows them (the month's name, the year, the code, the three euro amounts).
class BareGridModel : public QAbstractTableModel
{
public:
    struct Row
    {
        QString code;
        int year = 0;
        int month = 0;
        double amounts[3] = {};
    };

    void setRows(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        static const char *const months[] = {"Gen.", "Feb.", "Mar.", "Apr.", "Mag.", "Giu.",
                                             "Lug.", "Ago.", "Set.", "Ott.", "Nov.", "Dic."};
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Row &row = m_rows.at(index.row());
        switch (index.column()) {
        case 0:
            return row.month >= 1 && row.month <= 12 ? QString::fromLatin1(months[row.month - 1]) : QString::number(row.month);
        case 1:
            return row.year;
        case 2:
            return row.code;
        default:
            return QString::number(row.amounts[index.column() - 3], 'g', 15);
        }
    }

private:
    QList<Row> m_rows;
};

// The bare window: the grid on one page, the chart on the other in front,
// as the viewer has them.
struct BareViewer
{
    QTabWidget tabs;
    QTableView *grid = new QTableView;
    BareGridModel model;
    QChartView *chart = new QChartView;

    BareViewer()
    {
        grid->setModel(&model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        chart->setRenderHint(QPainter::Antialiasing);
        tabs.addTab(grid, QStringLiteral("Dati Statistici"));
        tabs.addTab(chart, QStringLiteral("Grafico"));
        tabs.setCurrentIndex(1);
    }
};

// A bare fill: the rows read by plain SQL, the grid refilled with them and
// its first row chosen, the chart drawn as the viewer must draw it: a
// title, the labels upright and whole, one colour per amount. `chosen`: the
// amount (0 tax, 1 taxable, 2 total) or 3 for the three ("Globale"). Gives
// the bars' values in the order drawn.
QList<qreal> bareFill(BareViewer &viewer, const QSqlDatabase &db, int chosen)
{
    QList<BareGridModel::Row> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT idAnag, Anno, Mese, ImpostaEuro, ImponibileEuro, TotaleEuro "
                                   "FROM main.Grafico ORDER BY rowid")))
        qFatal("%s", qPrintable(query.lastError().text()));
    while (query.next()) {
        rows.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt(),
                     {query.value(3).toDouble(), query.value(4).toDouble(), query.value(5).toDouble()}});
    }
    static const char *const amountNames[] = {"Imposta", "Imponibile", "Totale"};
    const QList<int> shown = chosen == 3 ? QList<int>{0, 1, 2} : QList<int>{chosen};
    const qsizetype amounts = shown.size();
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Statistica"));
    // One colour needs one set; "Globale" shows three colours, which Qt
    // Charts draws as three stacked sets, each zero under the others' bars.
    auto *series = new QStackedBarSeries;
    QList<QList<qreal>> heights(amounts, QList<qreal>(rows.size() * amounts, 0.0));
    QList<qreal> drawn;
    drawn.reserve(rows.size() * amounts);
    QStringList labels;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BareGridModel::Row &row = rows.at(i);
        for (qsizetype place = 0; place < amounts; ++place) {
            const int amount = shown.at(place);
            heights[place][i * amounts + place] = row.amounts[amount];
            drawn << row.amounts[amount];
            // As long as the viewer's labels ("B0001 Imponibile"), still distinct.
            labels << row.code + QLatin1Char(' ') + QLatin1String(amountNames[amount]) + QString::number(row.month);
        }
    }
    for (const QList<qreal> &shown : heights) {
        auto *set = new QBarSet(QStringLiteral("Importo"));
        set->append(shown);
        series->append(set);
    }
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis;
    axis->setLabelsAngle(-90);
    axis->setTruncateLabels(false);
    axis->append(labels);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    auto *values = new QValueAxis;
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    QChart *old = viewer.chart->chart();
    viewer.chart->setChart(chart);
    delete old;
    viewer.model.setRows(std::move(rows));
    if (viewer.model.rowCount() > 0)
        viewer.grid->selectRow(0);
    return drawn;
}

// What a grid shows, cell by cell.
QStringList shownCells(const QAbstractItemModel &model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
    }
    return cells;
}

bool fillBenchmark(const QSqlDatabase &db, base::BaseClass &base)
{
    bool fast = true;
    QList<ChartRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("B%1").arg(i / 12, 4, 10, QLatin1Char('0')), 2002, i % 12 + 1, i * 1000.0, i * 1.0,
                     i * 5000.0, i * 5.0, i * 6000.0, i * 6.0});
    ChartTable::replace(db, rows);
    VisGrafici viewer(base);
    viewer.setAxisField(QStringLiteral("idAnag"));
    viewer.show();
    auto *amount = viewer.findChild<QComboBox *>(QStringLiteral("ComboImporto"));
    viewer.setChartTitle(QStringLiteral("Statistica"));
    BareViewer bare;
    bare.tabs.show();
    QCoreApplication::processEvents();
    // The bare chart as large as the viewer's.
    bare.tabs.resize(bare.tabs.size() + viewer.chartView()->size() - bare.chart->size());
    QCoreApplication::processEvents();
    auto *grid = viewer.findChild<QTableView *>(QStringLiteral("Griglia"));
    for (int index : {0, 3}) {
        amount->setCurrentIndex(index);
        // Both sides drew the same bars and show the same grid, its first
        // row chosen.
        const QList<qreal> bareBars = bareFill(bare, db, index);
        viewer.fillChart();
        QList<qreal> viewerBars;
        for (const ChartBar &bar : viewer.bars())
            viewerBars << bar.value;
        const bool same = viewerBars == bareBars && shownCells(*grid->model()) == shownCells(bare.model)
                          && grid->selectionModel()->isRowSelected(0) && bare.grid->selectionModel()->isRowSelected(0);
        if (!same || bareBars.size() != rows.size() * (index == 3 ? 3 : 1)) {
            std::fprintf(stderr, "%s: il visore e il limite non mostrano le stesse barre e la stessa griglia\n",
                         qPrintable(amount->currentText()));
            return false;
        }
        bench::Comparison measured;
        for (int round = 0; round < bench::rounds(kFillRounds, kCountedRounds); ++round) {
            inTurn(
                round,
                [&] {
                    measured.addBare(bench::sample([&] {
                        bareFill(bare, db, index);
                        QCoreApplication::processEvents();
                    }));
                },
                [&] {
                    measured.addOurs(bench::sample([&] {
                        viewer.fillChart();
                        QCoreApplication::processEvents();
                    }));
                });
        }
        std::printf("Riempimento di 1.000 righe, %s (%lld barre): %.1f ms, serie semplice e griglia %.1f ms "
                    "(processore)\n",
                    qPrintable(amount->currentText()), qlonglong(viewer.bars().size()), measured.oursFastest(),
                    measured.bareFastest());
        fast &= index == 3 ? bench::result("chart-fill-global", measured, {1.5, kFillGlobalInstructions})
                           : bench::result("chart-fill", measured, {1.5, kFillInstructions});
    }
    return fast;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    const bool chartOnly = QCoreApplication::arguments().contains(QStringLiteral("chart"));

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    double worst[2] = {0.0, 0.0};
    bench::Comparison worstCount;
    bool same = true;
    bool fillsFast = true;
    {
        const QSqlDatabase db = base->database();
        for (int invoices : archiveSizes()) {
            if (chartOnly)
                break;
            const double filling = millis([&] { fillArchive(db, invoices); });
            std::printf("Archivio: %d fatture di %d clienti scritte in %.0f ms\n", invoices, kCustomers, filling);
            for (Split split : {Split::Year, Split::Month})
                same = same && compare(db, split, invoices, worst, worstCount);
        }
        fillsFast = fillBenchmark(db, *base);
    }
    base.reset();
    if (!same)
        return 1;
    if (chartOnly)
        return fillsFast ? 0 : 1;
    if (bench::instructions::counting()) {
        const bool counted = bench::result("statistic", worstCount, {1.5, kStatisticInstructions});
        return counted && fillsFast ? 0 : 1;
    }
    const bool fastest = bench::result("statistic", worst[0], 1.5);
    const bool fast = bench::result("statistic-rounds", worst[1], 1.5) && fastest;
    return fast && fillsFast ? 0 : 1;
}
