// Benchmark of the agent summary window on a large archive, measured in one
// run: "Elabora" in the window until the nine sums show, against the
// library alone building the same work table and sums without a window
// (AgentSummary::run), on an archive of 1,000,000 sales invoices of 2002
// (with 10,000 service invoices and 10,000 credit notes), nine in ten of
// them agent AG01's. Then the sales invoices' list with its scroll bar
// pulled to its end until the last document is drawn, against plain SQL
// reading the list's last page by the work table's key into a plain table
// of the same size and columns, scrolled to its end and drawn.
//
// Each side runs in a process of its own, so that its peak memory is its
// own: the program is started again with "--side window" or "--side library"
// and a program folder, the two sides in turn, and each child prints the
// processor time of its work (every thread of it), that of each of its
// kScrolls scrolls (each from the list's top) and its peak resident memory (the window's after the scrolls too; the library's
// before its plain table, which stands in for the window's drawing). The
// grid's viewport and column widths are asked of a window first ("--side
// grid"). Both sides must give the same sums, leave the same work table and
// find the same last document.
//
// The archive is written once into a program folder under the build
// folder (bench-data/, or AMB_BENCH_DATA_DIR), and used again by later runs.
//
// Prints each side's figures and three lines:
//   RESULT agent-window-memory <peak of the window / peak of the library> limit 1.30 ok
//   RESULT agent-window-time <time of the window / time of the library> limit 1.50 ok
//   RESULT agent-window-scroll <time of the scroll / time of the plain page drawn> limit 2.20 ok
// (or OVER), and after each of the times its "-rounds" line; exits with 1
// when a ratio is over its limit or the sides differ. Fifteen rounds of each
// side; the times are the ratios of each side's fastest rounds and of the
// rounds as a whole (bench::Comparison; the scrolls of the two processes of
// a round taken in pairs, in order), the memory the median of the rounds'
// own ratios (bench::MemoryComparison):
// about two minutes at 1,000,000 invoices once the archive is written
// (about 15 s, the first time).
// `bench_agent_window 10000 100000 1000000` prints the figures of each size;
// the RESULT lines are those of the largest. Under
// tools/bench-instructions.sh each process counts instead the instructions
// of its work ("agent-window-time-instructions" and
// "agent-window-scroll-instructions"; two rounds of three scrolls, at
// 20,000 invoices unless told) and the memory is not measured.
#include "AgentArchive.h"
#include "AgentSummary.h"
#include "AgentSummaryWindow.h"
#include "Amounts.h"
#include "BaseClass.h"
#include "BaseFixture.h"
#include "BenchMemory.h"
#include "BenchSupport.h"
#include "Database.h"
#include "ProgramSettings.h"
#include "WindowedGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>

using namespace amb;
using namespace amb::stats;
using namespace bench;

namespace {

constexpr int kDefaultInvoices = 1000000;
constexpr double kScrollLimit = 2.2;
// The scrolls to the list's end in each process, a few milliseconds each:
// enough that some run undisturbed on a busy machine.
constexpr int kScrolls = 21;
// While the run counts instructions, which repeat and run some fifty times
// slower: a few rounds, a few scrolls, on an archive of 20,000 invoices.
constexpr int kRounds = 15;
constexpr int kCountedRounds = 2;
constexpr int kCountedScrolls = 3;
constexpr int kCountedInvoices = 20000;
// The most each time measure may run in instructions against its bare side.
constexpr double kTimeInstructions = 1.11;
constexpr double kScrollInstructions = 1.25;

// What a side's work cost as the run measures it: processor milliseconds,
// or instructions while it counts them.
double measuredCost(const std::function<void()> &work)
{
    const bench::Sample taken = bench::sample(work);
    return bench::instructions::counting() ? taken.instructions : taken.ms;
}

// The archive's folder, one for each size, under the build folder or under
// AMB_BENCH_DATA_DIR when it is set (a folder in memory, for instance); its
// name changes with the way it is written.
QString archiveFolder(int invoices)
{
    const QString data = qEnvironmentVariable("AMB_BENCH_DATA_DIR", QStringLiteral(AMB_BENCH_DATA_DIR));
    return QStringLiteral("%1/agent-window-2-%2").arg(data).arg(invoices);
}

// A base object on a program folder, as the shell sets it up.
std::unique_ptr<base::BaseClass> baseOn(const QString &folder)
{
    return makeBase(folder, ProgramSettings(folder).databasePassword().value_or(QString()), QStringLiteral("ADMIN"),
                    QStringLiteral("PC1"));
}

// The archive of `invoices` sales invoices, written once: the demo program
// folder copied under the build folder, its documents replaced.
bool ensureArchive(int invoices)
{
    const QString folder = archiveFolder(invoices);
    if (QFileInfo::exists(folder))
        return true;
    const QString partial = folder + QStringLiteral(".partial");
    QDir(partial).removeRecursively();
    {
        ProgramFixture demo;
        const std::function<bool(const QString &, const QString &)> copy = [&copy](const QString &from,
                                                                                   const QString &to) {
            QDir().mkpath(to);
            for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString target = QDir(to).filePath(entry.fileName());
                if (entry.isDir() ? !copy(entry.absoluteFilePath(), target) : !QFile::copy(entry.absoluteFilePath(), target))
                    return false;
            }
            return true;
        };
        if (!copy(demo.folder(), partial))
            return false;
    }
    std::printf("Scrivo l'archivio di %d fatture in %s...\n", invoices, qPrintable(folder));
    std::fflush(stdout);
    const double ms = millis([&] {
        auto base = baseOn(partial);
        fillAgentArchive(base->database(), invoices, invoices / 100, AgentArchiveDates::InOrder);
    });
    std::printf("Archivio scritto in %.0f s\n", ms / 1000.0);
    return QDir().rename(partial, folder);
}

// --- one side, in its own process -----------------------------------------------------------

// What both sides must agree on: the nine sums as the boxes show them, and
// the work table's rows, internal numbers and amounts added up.
QString workTableDigest(const QSqlDatabase &db)
{
    const QSqlRecord row = Sql::records(db, QStringLiteral("SELECT count(*), total(NumInt), total(Imponibile), "
                                                           "total(Imposta), total(Totale) FROM main.RiepAgente"))
                               .value(0);
    return QStringLiteral("%1 righe, %2/%3/%4/%5")
        .arg(row.value(0).toLongLong())
        .arg(row.value(1).toDouble(), 0, 'f', 0)
        .arg(row.value(2).toDouble(), 0, 'f', 2)
        .arg(row.value(3).toDouble(), 0, 'f', 2)
        .arg(row.value(4).toDouble(), 0, 'f', 2);
}

// The sales invoices' grid of the window: its viewport and its columns'
// widths, handed from one process to another as "width,height,column,...".
struct GridShape
{
    QSize viewport;
    QList<int> widths;

    QString text() const
    {
        QStringList parts = {QString::number(viewport.width()), QString::number(viewport.height())};
        for (int width : widths)
            parts << QString::number(width);
        return parts.join(QLatin1Char(','));
    }
    static GridShape fromText(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char(','));
        GridShape shape;
        if (parts.size() < 3)
            return shape;
        shape.viewport = {parts.at(0).toInt(), parts.at(1).toInt()};
        for (qsizetype i = 2; i < parts.size(); ++i)
            shape.widths << parts.at(i).toInt();
        return shape;
    }
    bool isEmpty() const { return viewport.isEmpty() || widths.isEmpty(); }
};

// The bare limit of the scroll: a plain table of the list's columns, as
// wide and high as the window's grid, its rows given as they are read.
class PlainPage : public QAbstractTableModel
{
public:
    void setRows(QList<QStringList> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_rows.at(index.row()).at(index.column());
        if (role == Qt::TextAlignmentRole && (index.column() == 2 || index.column() == 6))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const titles[kColumns] = {"Data Fattura", "Numero", "NumInt", "Causale",
                                                     "Cliente", "Denominazione", "Tot. Fattura"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    static constexpr int kColumns = 7;

private:
    QList<QStringList> m_rows;
};

// The table the plain page is drawn in: the window grid's rows and, once
// the page is in it, its columns and viewport (fitPlainTable), with a
// scroll bar beside it, as the window's grid has.
void setUpPlainTable(QTableView &table, PlainPage &page)
{
    table.setModel(&page);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table.verticalHeader()->setDefaultSectionSize(22);
    table.verticalHeader()->hide();
    table.show();
    QCoreApplication::processEvents();
}

void fitPlainTable(QTableView &table, const GridShape &grid)
{
    for (int column = 0; column < PlainPage::kColumns && column < grid.widths.size(); ++column)
        table.horizontalHeader()->resizeSection(column, grid.widths.at(column));
    for (int step = 0; step < 3 && table.viewport()->size() != grid.viewport; ++step) {
        table.resize(table.size() + grid.viewport - table.viewport()->size());
        QCoreApplication::processEvents();
    }
}

// The sales invoices' last page of the work table read with plain SQL by its
// key, newest first, every value taken, oldest first into `page` and drawn
// at its end; answers the last document's number and internal number.
QString plainLastPage(const QSqlDatabase &db, PlainPage &page, QTableView &table)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT R.DataReg, R.Numero, R.NumInt, R.idCausaleDoc, C.Codice, C.Denominazione, "
                              "R.Totale FROM main.RiepAgente AS R LEFT JOIN data.Clienti AS C ON C.id = R.idCliente "
                              "WHERE R.Tipo = 'V' ORDER BY R.DataReg DESC, R.NumInt DESC LIMIT 100"));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList values;
        for (int column = 0; column < PlainPage::kColumns; ++column)
            values << query.value(column).toString();
        rows.prepend(values);
    }
    const QString last = rows.isEmpty() ? QString() : rows.last().at(1) + QLatin1Char('/') + rows.last().at(2);
    page.setRows(std::move(rows));
    table.scrollToBottom();
    table.viewport()->repaint();
    return last;
}

// The shape of the sales invoices' grid in the window, in the window's own
// process: "GRID <width,height,column,...>".
int printGridShape(const QString &folder)
{
    auto base = baseOn(folder);
    AgentSummaryWindow window(base.get());
    window.show();
    QCoreApplication::processEvents();
    window.findChild<QTabWidget *>(QStringLiteral("TabDoc"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    const auto *grid = window.findChild<QTableView *>(QStringLiteral("GridVE"));
    GridShape shape{grid->viewport()->size(), {}};
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        shape.widths << grid->columnWidth(column);
    std::printf("GRID %s\n", qPrintable(shape.text()));
    return 0;
}

int runSide(const QString &side, const QString &folder, const GridShape &grid)
{
    auto base = baseOn(folder);
    const QSqlDatabase db = base->database();
    QStringList sums;
    double ms = 0.0;
    QList<double> scrolls;
    QString last;
    qint64 beforeKb = 0;
    qint64 peakKb = 0;
    if (side == QLatin1String("window")) {
        AgentSummaryWindow window(base.get());
        window.show();
        QCoreApplication::processEvents(); // the first activation empties the work table
        const auto box = [&window](const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name)); };
        box("RicDT1")->setText(QStringLiteral("01/01/2002"));
        box("RicDT2")->setText(QStringLiteral("31/12/2002"));
        box("tAgente")->setText(QStringLiteral("AG01"));
        QCoreApplication::processEvents();
        beforeKb = memoryKb("VmRSS:");
        ms = measuredCost([&] {
            window.action(QStringLiteral("BElabora"))->trigger();
            QCoreApplication::processEvents();
        });
        for (const char *stem : {"VE", "SE", "NC"}) {
            for (int j = 1; j <= 3; ++j)
                sums << box(qPrintable(QStringLiteral("Tot%1%2").arg(QLatin1String(stem)).arg(j)))->text();
        }
        // The sales invoices' list, its scroll bar pulled to the end and drawn.
        window.findChild<QTabWidget *>(QStringLiteral("TabDoc"))->setCurrentIndex(1);
        auto *grid = window.findChild<QTableView *>(QStringLiteral("GridVE"));
        QCoreApplication::processEvents();
        QScrollBar *bar = WindowedGrid::around(grid)->scrollBar();
        for (int scroll = 0; scroll < bench::timedOrCounted(kScrolls, kCountedScrolls); ++scroll) {
            bar->setValue(bar->minimum()); // back to the top, not measured
            grid->viewport()->repaint();
            scrolls << measuredCost([&] {
                bar->setValue(bar->maximum());
                grid->viewport()->repaint();
            });
        }
        const QAbstractItemModel *model = grid->model();
        const QModelIndex end = model->index(model->rowCount() - 1, 1);
        if (grid->viewport()->rect().contains(grid->visualRect(end)))
            last = end.data().toString() + QLatin1Char('/') + end.siblingAtColumn(2).data().toString();
    } else {
        AgentSummary summary(db, base->values().euroDecimals);
        summary.clear(); // as the window's first activation
        beforeKb = memoryKb("VmRSS:");
        AgentSummaryResult result;
        ms = measuredCost([&] { result = summary.run({QDate(2002, 1, 1), QDate(2002, 12, 31), 1, std::nullopt}); });
        for (const SummaryTotals &totals : result.totals)
            sums << Amounts::plainText(totals.taxable) << Amounts::plainText(totals.tax) << Amounts::plainText(totals.total);
        peakKb = memoryKb("VmHWM:");
        PlainPage page;
        QTableView table;
        setUpPlainTable(table, page);
        plainLastPage(db, page, table);
        fitPlainTable(table, grid);
        for (int scroll = 0; scroll < bench::timedOrCounted(kScrolls, kCountedScrolls); ++scroll) {
            page.setRows({}); // back to nothing, not measured
            table.viewport()->repaint();
            scrolls << measuredCost([&] { last = plainLastPage(db, page, table); });
        }
        GridShape drawn{table.viewport()->size(), {}};
        for (int column = 0; column < PlainPage::kColumns; ++column)
            drawn.widths << table.columnWidth(column);
        if (drawn.text() != grid.text())
            last = QStringLiteral("tabella semplice di %1 invece di %2").arg(drawn.text(), grid.text());
    }
    if (peakKb == 0)
        peakKb = memoryKb("VmHWM:");
    QStringList scrollTimes;
    for (double scroll : scrolls)
        scrollTimes << QString::number(scroll, 'f', 4);
    std::printf("SIDE %.1f %lld %lld %s %s | %s | ultima %s\n", ms, peakKb, qMax<qint64>(0, peakKb - beforeKb),
                qPrintable(scrollTimes.join(QLatin1Char(','))), qPrintable(sums.join(QLatin1Char(' '))), qPrintable(workTableDigest(db)), qPrintable(last));
    return 0;
}

// --- the two sides in turn -------------------------------------------------------------------

struct SideRun
{
    double ms = 0.0;
    QList<double> scrollMs; // each scroll's
    double peakMb = 0.0;
    double growthMb = 0.0;
    QString check;
    bool ok = false;
};

// The window's grid shape, asked of a window in a process of its own.
GridShape gridShape(const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), QStringLiteral("grid"), folder});
    if (!child.waitForFinished(10 * 60 * 1000) || child.exitCode() != 0)
        return {};
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("GRID "))
            return GridShape::fromText(QString::fromLatin1(line.mid(5).trimmed()));
    }
    return {};
}

SideRun runChild(const QString &side, const QString &folder, const GridShape &grid)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--side"), side, folder, grid.text()});
    SideRun run;
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0)
        return run;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("SIDE "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        run.ms = parts.value(1).toDouble();
        run.peakMb = parts.value(2).toDouble() / 1024.0;
        run.growthMb = parts.value(3).toDouble() / 1024.0;
        for (const QByteArray &scroll : parts.value(4).split(','))
            run.scrollMs << scroll.toDouble();
        qsizetype checkFrom = 0;
        for (int part = 0; part < 5; ++part)
            checkFrom += parts.value(part).size() + 1;
        run.check = QString::fromUtf8(line.mid(checkFrom));
        run.ok = true;
    }
    return run;
}

// The samples of one side, round after round.
struct SideSamples
{
    QList<double> ms, scrollMs, peakMb, growthMb;
    QString check;
    bool ok = true;

    void take(const QString &side, const QString &folder, const GridShape &grid)
    {
        const SideRun run = runChild(side, folder, grid);
        ok = ok && run.ok && (check.isEmpty() || check == run.check);
        check = run.check;
        ms << run.ms;
        scrollMs += run.scrollMs;
        peakMb << run.peakMb;
        growthMb << run.growthMb;
    }
};

struct Figures
{
    double windowMb = 0.0, libraryMb = 0.0;
    bench::Comparison time, scroll; // the scrolls of each round's processes, in pairs
    double memoryRatio = 0.0;       // the median of the rounds' own ratios
    bool same = false;
};

Figures measure(int invoices)
{
    const QString folder = archiveFolder(invoices);
    const int rounds = bench::rounds(kRounds, kCountedRounds);
    const GridShape grid = gridShape(folder);
    SideSamples window, library;
    for (int round = 0; round < rounds; ++round) {
        inTurn(
            round, [&] { library.take(QStringLiteral("library"), folder, grid); },
            [&] { window.take(QStringLiteral("window"), folder, grid); });
    }
    Figures figures;
    figures.windowMb = median(window.peakMb);
    figures.libraryMb = median(library.peakMb);
    figures.memoryRatio = bench::MemoryComparison{library.peakMb, window.peakMb}.ratio();
    // A child's figures are milliseconds, or instructions while the run counts.
    if (bench::instructions::counting()) {
        figures.time = {{}, {}, library.ms, window.ms};
        figures.scroll = {{}, {}, library.scrollMs, window.scrollMs};
    } else {
        figures.time = {library.ms, window.ms};
        figures.scroll = {library.scrollMs, window.scrollMs};
    }
    figures.same = window.ok && library.ok && window.check == library.check && !window.check.isEmpty() && !grid.isEmpty();
    std::printf("%d fatture: finestra %.2f s, picco %.0f MB (+%.0f MB durante Elabora); libreria da sola %.2f s, "
                "picco %.0f MB (+%.0f MB)\n  somme e tabella di lavoro: finestra %s\n"
                "                              libreria %s\n"
                "  fine dell'elenco: barra di scorrimento della finestra %.3f ms, ultima pagina in SQL in una tabella "
                "semplice della stessa forma (%s) %.3f ms\n",
                invoices, figures.time.oursFastest() / 1000.0, figures.windowMb, median(window.growthMb),
                figures.time.bareFastest() / 1000.0, figures.libraryMb, median(library.growthMb), qPrintable(window.check),
                qPrintable(library.check), figures.scroll.oursFastest(), qPrintable(grid.text()),
                figures.scroll.bareFastest());
    std::fflush(stdout);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--side")) {
        if (arguments.value(1) == QLatin1String("grid"))
            return printGridShape(arguments.value(2));
        return runSide(arguments.value(1), arguments.value(2), GridShape::fromText(arguments.value(3)));
    }

    QList<int> sizes;
    for (const QString &argument : arguments)
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes << bench::timedOrCounted(kDefaultInvoices, kCountedInvoices);
    std::sort(sizes.begin(), sizes.end());
    Figures largest;
    for (const int invoices : sizes) {
        if (invoices < 1000 || !ensureArchive(invoices)) {
            std::printf("archivio di %d fatture non scritto\n", invoices);
            return 1;
        }
        largest = measure(invoices);
    }
    if (!largest.same) {
        std::printf("DIVERSI: la finestra e la libreria non hanno dato le stesse somme e la stessa tabella\n");
        return 1;
    }
    // Memory is no matter of instructions, and callgrind's own would be in the peaks.
    const bool memoryOk =
        bench::instructions::counting() || bench::result("agent-window-memory", largest.memoryRatio, 1.3);
    const bool timeOk = bench::result("agent-window-time", largest.time, {1.5, kTimeInstructions});
    const bool scrollOk = bench::result("agent-window-scroll", largest.scroll, {kScrollLimit, kScrollInstructions});
    return memoryOk && timeOk && scrollOk ? 0 : 1;
}
