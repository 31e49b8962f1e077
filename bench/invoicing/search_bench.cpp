// Benchmarks of the editor's search list far down a long list, on an archive
// of 1,000,000 sales invoices of this year, all in one whole-year search:
//  - search-last: "Ultimo" from the list's first page, through the editor's
//    controller, against the bare statement of the last page (limit 2);
//  - search-deep: the page before the rows held when they start at 90% of
//    the list (the list paged back from its end), against the same page read
//    alone with a seek on the key (limit 2);
//  - search-year: the list's first page read by the list's model, against
//    the same first-page statement read alone into plain rows (limit 1.5);
//    the time until the first rows are painted in a grid is printed beside.
// Both sides of each measure are checked to read the same documents, and
// take turns; each is timed in processor time, the measure the ratio of each
// side's fastest rounds and, in its "-rounds" line, that of the rounds as a
// whole (bench::Comparison), both against its limit; under
// tools/bench-instructions.sh, the instructions of twenty rounds of each
// side ("<name>-instructions") on 200,000 invoices. Prints the RESULT lines;
// exits with 1 when a ratio is over its limit.
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "Database.h"
#include "DocumentController.h"
#include "DocumentModel.h"
#include "DocumentSearch.h"
#include "KindProfile.h"
#include "PagedRecordModel.h"
#include "SearchList.h"
#include "WindowFitting.h"

#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace amb;
using namespace amb::invoicing;
using bench::median;
using bench::millis;

namespace {

constexpr int kTimedInvoices = 1000000;
// While the run counts instructions, which it runs some fifty times slower.
constexpr int kCountedInvoices = 200000;

int invoiceCount()
{
    return bench::timedOrCounted(kTimedInvoices, kCountedInvoices);
}
constexpr int kCustomers = 500;
// Each measure takes a fraction of a millisecond: enough rounds that some
// of each side run undisturbed on a busy machine.
constexpr int kRounds = 201;
// While the run counts instructions: a count repeats, a round runs some
// fifty times slower.
constexpr int kCountedRounds = 20;
// How many rounds of this run.
int roundCount()
{
    return bench::rounds(kRounds, kCountedRounds);
}
// The most each measure may run in instructions against its bare side: a
// few per cent above what the code counts today, which repeats.
constexpr double kLastInstructions = 1.15;
constexpr double kDeepInstructions = 1.07;
constexpr double kYearInstructions = 1.15;
constexpr int kPage = PagedRecordModel::kDefaultPageSize;

// 1,000,000 sales invoices of this year over 500 customers, a few thousand
// a day, written by the database itself in one statement.
void fillArchive(const QSqlDatabase &database)
{
    const int year = Clock::today().year();
    Transaction transaction(database);
    Sql::exec(database, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                                       "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                       "SELECT 100 + i, 'B' || (100 + i), 'Cliente ' || (100 + i) FROM n"),
              {kCustomers});
    // In the key's order, which is the order the archive grows in, the
    // customers in turn; the page cache holds the indexes while they grow.
    Sql::exec(database, QStringLiteral("PRAGMA data.cache_size = -262144"));
    Sql::exec(database,
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                             "INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCausaleDoc, idEsercizio, idCliente, "
                             "TotFATVELire, TotFATVElEURO) "
                             "SELECT date(?, '+' || (i * 365 / ?) || ' days'), 1000 + i, 1000 + i, 'VEN', ?, "
                             "100 + i % ?, 193627, 100 FROM n"),
              {invoiceCount(), QStringLiteral("%1-01-01").arg(year), invoiceCount(), QString::number(year), kCustomers});
    transaction.commit();
    Sql::exec(database, QStringLiteral("PRAGMA data.cache_size = -2000"));
    Sql::exec(database, QStringLiteral("ANALYZE data"));
}

// The search's select with its join and columns, on the whole year.
const QString kBareSelect = QStringLiteral(
    "SELECT T.DataReg, T.NumInt, T.Numero, T.idCausaleDoc, P.Codice, P.Denominazione, T.TotFATVELire, "
    "T.TotFATVElEURO FROM data.FATVETes AS T LEFT JOIN data.Clienti AS P ON T.idCliente = P.id "
    "WHERE T.DataReg >= ? AND T.DataReg < ?");

// The page before a key, read with a seek on the key from that key down.
const QString kBareDeep = QStringLiteral(
    "SELECT T.DataReg, T.NumInt, T.Numero, T.idCausaleDoc, P.Codice, P.Denominazione, T.TotFATVELire, "
    "T.TotFATVElEURO FROM data.FATVETes AS T LEFT JOIN data.Clienti AS P ON T.idCliente = P.id "
    "WHERE T.DataReg >= ? AND (T.DataReg, T.NumInt) < (?, ?) ORDER BY T.DataReg DESC, T.NumInt DESC LIMIT ?");

QVariantList yearBounds()
{
    const int year = Clock::today().year();
    return {QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-01-01").arg(year + 1)};
}

// A statement read alone into plain rows: every column of every row.
QList<QVariantList> plainRows(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = Sql::exec(database, sql, values);
    QList<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row << query.value(column);
        rows << row;
    }
    query.finish();
    return rows;
}

QStringList numbers(const QList<QVariantList> &rows)
{
    QStringList result;
    for (const QVariantList &row : rows)
        result << row.value(1).toString();
    return result;
}

QStringList numbers(const QList<QSqlRecord> &records, qsizetype from = 0, qsizetype count = -1)
{
    QStringList result;
    for (const QSqlRecord &record : records.mid(from, count))
        result << record.value(QStringLiteral("NumInt")).toString();
    return result;
}

// A whole-year search in the sales invoice editor's controller, on its first page.
std::unique_ptr<DocumentController> yearSearch(base::BaseClass &base)
{
    auto controller = std::make_unique<DocumentController>(&base, KindProfile::of(DocumentKinds::of("FATVE")));
    controller->activate();
    const int year = Clock::today().year();
    controller->model().setText(QStringLiteral("RicDT1"), QStringLiteral("01/01/%1").arg(year));
    controller->model().setText(QStringLiteral("RicDT2"), QStringLiteral("31/12/%1").arg(year));
    controller->search(true);
    return controller;
}

// "Ultimo" from the first page, against the bare statement of the last page.
std::optional<bench::Comparison> searchLast(base::BaseClass &base)
{
    const QSqlDatabase database = base.database();
    auto controller = yearSearch(base);
    const PagedRecordModel &list = controller->searchList().result();
    QStringList last, bareLast;
    auto bare = [&] {
        QList<QVariantList> rows = plainRows(
            database, kBareSelect + QStringLiteral(" ORDER BY T.DataReg DESC, T.NumInt DESC LIMIT ?"), yearBounds() << kPage);
        std::reverse(rows.begin(), rows.end());
        bareLast = numbers(rows);
    };
    bench::Comparison measured;
    for (int round = 0; round <= roundCount(); ++round) {
        controller->search(true); // back on the first page, not measured
        bench::inTurn(round, [&] { measured.addBare(bench::sample(bare)); },
                      [&] { measured.addOurs(bench::sample([&] { controller->runCommand(QStringLiteral("BUltimo")); })); });
        last = numbers(list.records());
        const QString current = controller->searchList().currentRecord().value(QStringLiteral("NumInt")).toString();
        if (last != bareLast || bareLast.size() != kPage || current != bareLast.last()) {
            std::fprintf(stderr, "\"Ultimo\" non mostra l'ultima pagina della ricerca\n");
            return std::nullopt;
        }
    }
    // The first round warms the caches.
    measured.dropFirstRound();
    const double bareMs = measured.bareFastest(), ourMs = measured.oursFastest();
    std::printf("\"Ultimo\" su %d fatture: %.3f ms, ultima pagina letta da sola %.3f ms\n", invoiceCount(), ourMs, bareMs);
    return measured;
}

// The page before the rows held when they start at 90% of the list, against
// the same page read alone with a seek.
std::optional<bench::Comparison> searchDeep(base::BaseClass &base)
{
    const QSqlDatabase database = base.database();
    auto controller = yearSearch(base);
    PagedRecordModel &list = controller->searchList().result();
    controller->runCommand(QStringLiteral("BUltimo"));
    // Paged back from the end to 90% of the list (not measured).
    while (list.rowCount() < invoiceCount() / 10)
        list.readPageBefore();
    QStringList bareRows;
    QVariantList edge;
    auto bare = [&] {
        QList<QVariantList> rows = plainRows(
            database,
            kBareDeep, {yearBounds().at(0), edge.at(0), edge.at(1), kPage});
        std::reverse(rows.begin(), rows.end());
        bareRows = numbers(rows);
    };
    bench::Comparison measured;
    for (int round = 0; round <= roundCount(); ++round) {
        edge = list.keyOf(list.record(0));
        int read = 0;
        bench::inTurn(round, [&] { measured.addBare(bench::sample(bare)); },
                      [&] { measured.addOurs(bench::sample([&] { read = list.readPageBefore(); })); });
        if (read != kPage || numbers(list.records(), 0, kPage) != bareRows) {
            std::fprintf(stderr, "la pagina al 90%% non e' quella letta con la ricerca diretta\n");
            return std::nullopt;
        }
    }
    measured.dropFirstRound();
    const double bareMs = measured.bareFastest(), ourMs = measured.oursFastest();
    std::printf("pagina al 90%% di %d fatture: %.3f ms, la stessa pagina letta da sola %.3f ms\n", invoiceCount(), ourMs,
                bareMs);
    return measured;
}

// The list's first page read by its model, against the same first-page
// statement read alone; the time until the first rows are painted beside it.
std::optional<bench::Comparison> searchYear(base::BaseClass &base)
{
    const QSqlDatabase database = base.database();
    auto controller = yearSearch(base);
    const KindProfile &profile = controller->profile();
    PagedQuery query = DocumentSearch(database, profile).query({QStringLiteral("01/01/%1").arg(Clock::today().year()),
                                                                  QStringLiteral("31/12/%1").arg(Clock::today().year()),
                                                                  QString(), QString()});
    const PagedQuery::Statement first = query.page(PagedQuery::Page::First, {}, kPage + 1);
    PagedRecordModel model;
    QStringList ours, bareFirst;
    auto bare = [&] { bareFirst = numbers(plainRows(database, first.sql, first.values)).mid(0, kPage); };
    auto run = [&] { model.setQuery(database, query); };
    bench::Comparison measured;
    for (int round = 0; round <= roundCount(); ++round) {
        bench::inTurn(round, [&] { measured.addBare(bench::sample(bare)); }, [&] { measured.addOurs(bench::sample(run)); });
        if (numbers(model.records()) != bareFirst || bareFirst.size() != kPage) {
            std::fprintf(stderr, "la prima pagina del modello non e' quella della query\n");
            return std::nullopt;
        }
    }
    measured.dropFirstRound();

    // What a user waits for: the search run and its first rows painted.
    QTableView grid;
    grid.setModel(&controller->searchList().result());
    keepTitlesVisible(&grid);
    grid.resize(900, 600);
    grid.show();
    QList<double> shownTimes;
    for (int round = 0; round < roundCount(); ++round) {
        shownTimes << millis([&] {
            controller->search(true);
            grid.viewport()->repaint();
        });
    }
    const double bareMs = measured.bareFastest(), ourMs = measured.oursFastest();
    std::printf("prima pagina dell'anno (%d fatture): modello %.3f ms, query da sola %.3f ms; "
                "prime righe mostrate in %.3f ms\n",
                invoiceCount(), ourMs, bareMs, median(shownTimes));
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    QElapsedTimer filling;
    filling.start();
    fillArchive(base->database());
    std::printf("archivio di %d fatture scritto in %.1f s\n", invoiceCount(), double(filling.elapsed()) / 1000.0);
    const auto last = searchLast(*base);
    const auto deep = searchDeep(*base);
    const auto year = searchYear(*base);
    bool within = last && deep && year;
    within = last && bench::result("search-last", *last, {2.0, kLastInstructions}) && within;
    within = deep && bench::result("search-deep", *deep, {2.0, kDeepInstructions}) && within;
    within = year && bench::result("search-year", *year, {1.5, kYearInstructions}) && within;
    base.reset();
    return within ? 0 : 1;
}
