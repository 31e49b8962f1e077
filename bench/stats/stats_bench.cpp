// Benchmark of the statistics, measured in one run:
//
// 1. The sales statistic over 1,000,000 stored invoices of 1,000 customers
//    (some of them deleted), by year and by month, against the bare limit of
//    the same work: one grouped query that writes the same sums into the same
//    work table. Both sides must leave the same rows.
// 2. The chart viewer's fill of 1,000 rows (one amount: 1,000 bars; "Globale":
//    3,000 bars) against a bare Qt Charts fill of the same values and labels
//    read from the same table.
//
// Prints the median times and the ratios; exits with 1 when the statistic
// takes more than 1.5 times the grouped query.
#include "BarChartView.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "ChartAggregator.h"
#include "Database.h"
#include "VisGrafici.h"

#include <QComboBox>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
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

constexpr int kInvoices = 1000000;
constexpr int kCustomers = 1000;
constexpr int kRounds = 5;

void fillArchive(const QSqlDatabase &db)
{
    Transaction transaction(db);
    for (const char *table : {"FATVETes", "FATNCTes", "FATSETes", "FATACTes", "FATNDTes"})
        Sql::exec(db, QStringLiteral("DELETE FROM data.%1").arg(QString::fromLatin1(table)));
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                 "SELECT 1000 + i, printf('B%04d', i), printf('Cliente %d', i) FROM n")
                      .arg(kCustomers));
    // A customer id of 0 is a deleted customer: one invoice in fifty.
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente, ImponFATVELire, "
                                 "ImponFATVElEURO, ImpostaFATVELire, ImpostaFATVElEURO, TotFATVELire, TotFATVElEURO) "
                                 "SELECT date('2002-01-01', '+' || (i % 365) || ' days'), i, i, "
                                 "CASE WHEN i % 50 = 0 THEN 0 ELSE 1001 + (i * 7919) % %2 END, "
                                 "(i % 997) * 1936, (i % 997), (i % 997) * 426, (i % 997) * 0.22, "
                                 "(i % 997) * 2362, (i % 997) * 1.22 FROM n")
                      .arg(kInvoices)
                      .arg(kCustomers));
    transaction.commit();
}

// The bare limit: the same sums grouped by the database straight into Grafico.
void groupedQuery(const QSqlDatabase &db, Split split)
{
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("DELETE FROM main.Grafico"));
    Sql::exec(db,
              QStringLiteral("INSERT INTO main.Grafico (idAnag, Anno, Mese, Imposta, ImpostaEuro, Imponibile, "
                             "ImponibileEuro, Totale, TotaleEuro) "
                             "SELECT coalesce(C.Codice, '#ELIMINATI#'), CAST(substr(D.DataReg, 1, 4) AS INTEGER), %1, "
                             "total(D.ImpostaFATVELire), total(D.ImpostaFATVElEURO), total(D.ImponFATVELire), "
                             "total(D.ImponFATVElEURO), total(D.TotFATVELire), total(D.TotFATVElEURO) "
                             "FROM data.FATVETes AS D LEFT JOIN data.Clienti AS C ON C.id = D.idCliente "
                             "WHERE D.DataReg >= ? AND D.DataReg <= ? GROUP BY 1, 2, 3")
                  .arg(split == Split::Month ? QStringLiteral("CAST(substr(D.DataReg, 6, 2) AS INTEGER)")
                                             : QStringLiteral("0")),
              {QStringLiteral("2002-01-01"), QStringLiteral("2002-12-31")});
    transaction.commit();
}

void statistic(const QSqlDatabase &db, Split split)
{
    StatisticCriteria criteria;
    criteria.from = QDate(2002, 1, 1);
    criteria.to = QDate(2002, 12, 31);
    criteria.split = split;
    ChartAggregator aggregator(db);
    int last = 0;
    aggregator.setProgress({[](int) {}, [&](int done) { last = done; }});
    if (!aggregator.run(Statistic::Sales, criteria) || last != kInvoices)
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

// One statistic against its grouped query, alternating; false when the rows differ.
bool compare(const QSqlDatabase &db, Split split, const char *name, double *ratio)
{
    statistic(db, split);
    const QStringList ours = contents(db);
    groupedQuery(db, split);
    const QStringList bare = contents(db);
    if (ours != bare) {
        std::fprintf(stderr, "%s: righe diverse (%lld contro %lld)\n", name, qlonglong(ours.size()),
                     qlonglong(bare.size()));
        return false;
    }
    QList<double> statisticTimes;
    QList<double> groupedTimes;
    for (int round = 0; round < kRounds; ++round) {
        statisticTimes << millis([&] { statistic(db, split); });
        groupedTimes << millis([&] { groupedQuery(db, split); });
    }
    const double mine = median(statisticTimes);
    const double limit = median(groupedTimes);
    *ratio = mine / limit;
    std::printf("Venduto %-5s %lld righe: statistica %.0f ms, GROUP BY %.0f ms, rapporto %.2f\n", name,
                qlonglong(ours.size()), mine, limit, *ratio);
    return true;
}

// A bare fill of one series with the rows' values and labels.
void bareFill(QChartView &view, const QSqlDatabase &db, int amounts)
{
    const QList<ChartRow> rows = ChartTable::read(db);
    auto *chart = new QChart;
    auto *series = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("Imposta"));
    QStringList labels;
    for (const ChartRow &row : rows) {
        for (int amount = 0; amount < amounts; ++amount) {
            set->append(amount == 0 ? row.impostaEuro : amount == 1 ? row.imponibileEuro : row.totaleEuro);
            labels << row.idAnag + QString::number(amount) + QString::number(row.mese);
        }
    }
    series->append(set);
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis;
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

void fillBenchmark(const QSqlDatabase &db, base::BaseClass &base)
{
    QList<ChartRow> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("B%1").arg(i / 12, 4, 10, QLatin1Char('0')), 2002, i % 12 + 1, i * 1000.0, i * 1.0,
                     i * 5000.0, i * 5.0, i * 6000.0, i * 6.0});
    ChartTable::replace(db, rows);
    VisGrafici viewer(base);
    viewer.setAxisField(QStringLiteral("idAnag"));
    viewer.show();
    auto *amount = viewer.findChild<QComboBox *>(QStringLiteral("ComboImporto"));
    QChartView bare;
    bare.resize(viewer.chartView()->size());
    bare.show();
    for (int index : {0, 3}) {
        amount->setCurrentIndex(index);
        const int amounts = index == 3 ? 3 : 1;
        QList<double> fills;
        QList<double> bares;
        for (int round = 0; round < kRounds; ++round) {
            fills << millis([&] {
                viewer.fillChart();
                QCoreApplication::processEvents();
            });
            bares << millis([&] {
                bareFill(bare, db, amounts);
                QCoreApplication::processEvents();
            });
        }
        if (viewer.bars().size() != rows.size() * amounts)
            std::fprintf(stderr, "barre: %lld\n", qlonglong(viewer.bars().size()));
        std::printf("Riempimento di 1.000 righe, %s (%lld barre): %.1f ms, serie semplice %.1f ms, rapporto %.2f\n",
                    qPrintable(amount->currentText()), qlonglong(viewer.bars().size()), median(fills), median(bares),
                    median(fills) / median(bares));
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    double yearly = 0.0;
    double monthly = 0.0;
    bool same = false;
    {
        const QSqlDatabase db = base->database();
        const double filling = millis([&] { fillArchive(db); });
        std::printf("Archivio: %d fatture di %d clienti scritte in %.0f ms\n", kInvoices, kCustomers, filling);
        same = compare(db, Split::Year, "anno", &yearly) && compare(db, Split::Month, "mese", &monthly);
        fillBenchmark(db, *base);
    }
    base.reset();
    if (!same)
        return 1;
    const bool fast = yearly <= 1.5 && monthly <= 1.5;
    std::printf("%s\n", fast ? "OK: entro 1,5 volte il GROUP BY" : "TROPPO LENTO: oltre 1,5 volte il GROUP BY");
    return fast ? 0 : 1;
}
