// Benchmark of the statistics, measured in one run:
//
// 1. "statistic": the sales statistic on an archive whose invoices are
//    stored in date order (ten years, 1,000 customers, some deleted), as the
//    archive grows (10,000, 100,000 and 1,000,000 invoices), by year and by
//    month over the whole archive, against the fastest honest SQL for the
//    same rows: one scan of the period grouped by the customer's id, the
//    groups then joined to the codes and merged by code, written into the
//    same work table. Both sides must leave the same rows; the worst ratio
//    counts (limit 1.5).
// 2. "chart-fill" and "chart-fill-global": the chart viewer's fill of 1,000
//    rows (one amount: 1,000 bars; "Globale": 3,000 bars) against a bare Qt
//    Charts fill of the same values and labels read from the same table.
//
// Prints one RESULT line per measure; exits with 1 when one is over its
// limit or the two sides of the statistic differ. `bench_stats chart` runs
// the chart fills alone.
#include "BarChartView.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "ChartAggregator.h"
#include "Database.h"
#include "Dates.h"
#include "VisGrafici.h"

#include <QComboBox>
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
constexpr int kRounds = 5;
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
// straight into Grafico.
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
                             "total(D.TotFATVELire) AS e, total(D.TotFATVElEURO) AS f "
                             "FROM data.FATVETes AS D WHERE D.DataReg >= ? AND D.DataReg <= ? GROUP BY 1, 2, 3) AS G "
                             "LEFT JOIN data.Clienti AS C ON C.id = G.party GROUP BY 1, 2, 3")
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

// The work table's rows in one order, amounts to the cent, for comparing.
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
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One statistic against its grouped query, sides alternating; false when
// the rows differ.
bool compare(const QSqlDatabase &db, Split split, int invoices, double *ratio)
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
    QList<double> statisticTimes;
    QList<double> groupedTimes;
    for (int round = 0; round < kRounds; ++round) {
        inTurn(round, [&] { groupedTimes << millis([&] { groupedQuery(db, split); }); },
               [&] { statisticTimes << millis([&] { statistic(db, split, invoices); }); });
    }
    const double mine = median(statisticTimes);
    const double limit = median(groupedTimes);
    *ratio = mine / limit;
    std::printf("%7d fatture in ordine di data, per %-4s %6lld righe: statistica %7.1f ms, SQL %7.1f ms, rapporto %.2f\n",
                invoices, name, qlonglong(ours.size()), mine, limit, *ratio);
    return true;
}

// A bare fill of the rows' values and labels, drawn as the viewer must draw
// them: a title, the labels upright and whole, one colour per amount.
void bareFill(QChartView &view, const QSqlDatabase &db, int amounts)
{
    const QList<ChartRow> rows = ChartTable::read(db);
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Statistica"));
    // One colour needs one set; "Globale" shows three colours, which Qt
    // Charts draws as three stacked sets, each zero under the others' bars.
    auto *series = new QStackedBarSeries;
    QList<QList<qreal>> heights(amounts, QList<qreal>(rows.size() * amounts, 0.0));
    QStringList labels;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ChartRow &row = rows.at(i);
        for (int amount = 0; amount < amounts; ++amount) {
            heights[amount][i * amounts + amount] =
                amount == 0 ? row.impostaEuro : amount == 1 ? row.imponibileEuro : row.totaleEuro;
            // As long as the viewer's labels ("B0001 Imponibile"), still distinct.
            labels << row.idAnag + QLatin1Char(' ') + ChartBars::amountName(ChartAmount(amount)) +
                          QString::number(row.mese);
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
    QChart *old = view.chart();
    view.setChart(chart);
    delete old;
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
    QChartView bare;
    bare.setRenderHint(QPainter::Antialiasing);
    bare.resize(viewer.chartView()->size());
    bare.show();
    for (int index : {0, 3}) {
        amount->setCurrentIndex(index);
        const int amounts = index == 3 ? 3 : 1;
        QList<double> fills;
        QList<double> bares;
        for (int round = 0; round < kRounds; ++round) {
            inTurn(
                round,
                [&] {
                    bares << millis([&] {
                        bareFill(bare, db, amounts);
                        QCoreApplication::processEvents();
                    });
                },
                [&] {
                    fills << millis([&] {
                        viewer.fillChart();
                        QCoreApplication::processEvents();
                    });
                });
        }
        if (viewer.bars().size() != rows.size() * amounts)
            std::fprintf(stderr, "barre: %lld\n", qlonglong(viewer.bars().size()));
        std::printf("Riempimento di 1.000 righe, %s (%lld barre): %.1f ms, serie semplice %.1f ms\n",
                    qPrintable(amount->currentText()), qlonglong(viewer.bars().size()), median(fills), median(bares));
        fast &= bench::result(index == 3 ? "chart-fill-global" : "chart-fill", median(fills) / median(bares), 1.5);
    }
    return fast;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);
    const bool chartOnly = QCoreApplication::arguments().contains(QStringLiteral("chart"));

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    double worst = 0.0;
    bool same = true;
    bool fillsFast = true;
    {
        const QSqlDatabase db = base->database();
        for (int invoices : {10000, 100000, 1000000}) {
            if (chartOnly)
                break;
            const double filling = millis([&] { fillArchive(db, invoices); });
            std::printf("Archivio: %d fatture di %d clienti scritte in %.0f ms\n", invoices, kCustomers, filling);
            for (Split split : {Split::Year, Split::Month}) {
                double ratio = 0.0;
                same = same && compare(db, split, invoices, &ratio);
                worst = std::max(worst, ratio);
            }
        }
        fillsFast = fillBenchmark(db, *base);
    }
    base.reset();
    if (!same)
        return 1;
    if (chartOnly)
        return fillsFast ? 0 : 1;
    const bool fast = bench::result("statistic", worst, 1.5);
    return fast && fillsFast ? 0 : 1;
}
