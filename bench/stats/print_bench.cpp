// Benchmark of long prints: one agent's year of the agent summary printed
// to PDF in euro, as the window's print does it (the rows stepped through
// the work table's query, each line declared by the base object), over an
// archive of 100,000 sales invoices with 10,000 service invoices and 10,000
// credit notes, nine in ten of them the agent's: about 2,100 pages.
//
//   long-print-memory  the peak memory the long print adds to a process,
//                      against what a print of one month of the same agent
//                      (about 180 pages) adds: limit 1.5 (flat);
//   long-print         the long print's processor time (the process's, every
//                      thread) against the report engine laying
//                      out and drawing the same pages from the same lines
//                      handed to it in memory (the lines and variables the
//                      print defined, captured once beforehand): limit 1.5.
//
// Both sides of long-print must give the same pages, text for text (checked
// once before the timed rounds); the sides alternate, five rounds of them
// (about three minutes). The time is the ratio of each side's fastest
// rounds and, in "long-print-rounds", that of the rounds as a whole
// (bench::Comparison). Each print whose memory is measured runs in a
// process of its own, which has printed nothing but one day before it: its
// peak is never one an earlier print of the same pages already paid. The
// peak of one print is what /proc/self/status says of VmHWM after it,
// against VmRSS before it, once the peak was reset (/proc/self/clear_refs)
// and the freed memory given back (malloc_trim); the measure, which another
// program's load does not move, is the median of the rounds' own ratios
// (bench::MemoryComparison). Under tools/bench-instructions.sh,
// "long-print-instructions": the instructions of one round of each side, on
// a tenth of the archive (some 170 pages); the memory is not measured.
//
// With "--figures N ..." it prints instead, for archives of N sales invoices
// each (with a tenth of N service invoices and credit notes), the time, the
// peak memory of the process and the pages of one agent's year in euro.
//
//   build/bench/bench_long_print [rounds]
//   build/bench/bench_long_print --figures 10000 100000 1000000
#include "AgentArchive.h"
#include "AgentSummary.h"
#include "AgentSummaryReport.h"
#include "BaseFixture.h"
#include "BenchMemory.h"
#include "BenchSupport.h"
#include "Database.h"
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "QuietReportUi.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportProgress.h"
#include "ReportRenderer.h"
#include "ReportSink.h"
#include "ReportUi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace amb;
using namespace amb::stats;
using namespace amb::report;
using namespace bench;

namespace {

constexpr int kInvoices = 100000;
constexpr int kAgent = 1;
// While the run counts instructions, which repeat and run some fifty times
// slower: one round, on a tenth of the archive (some 170 pages).
constexpr int kCountedInvoices = 10000;
constexpr int kCountedRounds = 1;
// The most the long print may run in instructions against the engine alone:
// a few per cent above what it counts (1.294 and 1.295, 212 pages).
constexpr double kInstructionsLimit = 1.35;


// --- the sides ---------------------------------------------------------------------------

// What a print handed the engine: the variables, and the fields of each line.
class LineCapture : public ReportSink
{
public:
    Definitions fields;
    QList<Definitions> lines;

    void defined(bool field, const QString &name, const QString &value) override
    {
        if (field)
            fields.define(name, value);
    }
    void operation(const QString &name, int answer) override
    {
        if (name == QLatin1String("printTableLine") && answer == ReportEngine::Ok)
            lines.append(fields);
    }
};

// The texts of the pages printed, as one digest.
class PageDigest : public ReportSink
{
public:
    QCryptographicHash hash{QCryptographicHash::Sha1};
    int pages = 0;

    void pagePrinted(const ReportPage &page) override
    {
        hash.addData(page.plainText().toUtf8());
        ++pages;
    }
};

struct Station
{
    IBase &base;
    QString pdf;

    // Fills the work table with the agent's documents of a period.
    void run(const QDate &from, const QDate &to) const
    {
        AgentSummary(base.database()).run({from, to, kAgent, std::nullopt});
    }

    // The window's print of the last run to PDF, in euro.
    void print(const QDate &from, const QDate &to, ReportSink *sink = nullptr,
               Definitions *variables = nullptr) const
    {
        AgentSummaryReport report(base, nullptr);
        report.engine().setPdfFile(pdf);
        report.engine().setSink(sink);
        choosePrintCurrency(0);
        report.print(ReportEngine::ToPdf, false, {kAgent, from, to, QStringLiteral("3,5"), QStringLiteral("0"),
                                                  QStringLiteral("0")});
        if (variables)
            *variables = report.engine().variables();
    }
};

// The engine laying out and drawing the pages of lines handed to it.
ReportDocument bareDocument(const ReportProject &project, const Definitions &variables,
                            const QList<Definitions> &lines)
{
    return ReportLayoutEngine::layout(project, variables, lines, QStringLiteral("Stampa Fattura"));
}

QByteArray digestOf(const ReportDocument &document)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int i = 0; i < document.pageCount(); ++i)
        hash.addData(document.page(i).plainText().toUtf8());
    return hash.result();
}

// The pages of a PDF, as its page tree (written at its end) counts them.
int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    file.seek(qMax<qint64>(0, file.size() - 4 * 1024 * 1024));
    const QByteArray tail = file.readAll();
    const qsizetype at = tail.lastIndexOf("/Type /Pages");
    const qsizetype count = at < 0 ? -1 : tail.indexOf("/Count", at);
    return count < 0 ? -1 : tail.mid(count + 6, 12).trimmed().split(' ').value(0).split('\n').value(0).toInt();
}

const QDate kYearFrom(2002, 1, 1);
const QDate kYearTo(2002, 12, 31);
// About a twelfth of the year: some 150 pages.
const QDate kMonthTo(2002, 2, 1);

const QString kMemorySide = QStringLiteral("--memory-side");

// One print's memory, in a process of its own on the program folder the
// parent filled, with a working copy of its own: the agent's work table of
// the period filled ("month" or "year"), a print of one day first, which
// pays what the first print of a process pays whatever its length (the
// project read, its fonts, the PDF writer), then the peak the period's print
// adds to the process. Prints "PEAK <KB>".
int memorySide(const QString &period, const QString &folder)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("locdata.mdb"));
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("locdata.mdb")), copy))
        return 1;
    auto base = makeBase(folder, ProgramSettings(folder).databasePassword().value_or(QString()), QStringLiteral("ADMIN"),
                         QStringLiteral("PC9"));
    base->values().localDbPath = copy;
    const Station station{*base, dir.filePath(QStringLiteral("riepilogo.pdf"))};
    const QDate to = period == QLatin1String("year") ? kYearTo : kMonthTo;
    station.run(kYearFrom, kYearFrom);
    station.print(kYearFrom, kYearFrom);
    station.run(kYearFrom, to);
    std::printf("PEAK %lld\n", bench::peakGrowthKb([&] { station.print(kYearFrom, to); }));
    return 0;
}

int figures(const QStringList &sizes)
{
    for (const QString &size : sizes) {
        ProgramFixture folder;
        auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        QTemporaryDir dir;
        const Station station{*base, dir.filePath(QStringLiteral("riepilogo.pdf"))};
        const int invoices = size.toInt();
        fillAgentArchive(base->database(), invoices, invoices / 10, AgentArchiveDates::Scattered);
        station.run(kYearFrom, kYearTo);
        double ms = 0.0;
        const qint64 growth = bench::peakGrowthKb([&] { ms = millis([&] { station.print(kYearFrom, kYearTo); }); });
        const qint64 peak = bench::memoryKb("VmHWM:");
        std::printf("%d fatture di vendita: stampa in euro %.1f s, %d pagine, picco del processo %lld MB "
                    "(la stampa aggiunge %lld MB), PDF di %lld MB\n",
                    invoices, ms / 1000.0, pdfPages(station.pdf), qlonglong(peak / 1024), qlonglong(growth / 1024),
                    qlonglong(QFileInfo(station.pdf).size() / (1024 * 1024)));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);
    ReportUi::install(std::make_unique<QuietReportUi>());
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--figures"))
        return figures(args.mid(1));
    if (args.value(0) == kMemorySide)
        return memorySide(args.value(1), args.value(2));
    const int rounds = args.isEmpty() ? bench::rounds(5, kCountedRounds) : qMax(1, args.first().toInt());

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    QTemporaryDir dir;
    const Station station{*base, dir.filePath(QStringLiteral("riepilogo.pdf"))};
    const QString barePdf = dir.filePath(QStringLiteral("limite.pdf"));
    const int invoices = bench::timedOrCounted(kInvoices, kCountedInvoices);
    fillAgentArchive(base->database(), invoices, invoices / 10, AgentArchiveDates::Scattered);
    const ReportProject project =
        *ReportFolder(QDir(base->values().programFolder).filePath(QStringLiteral("report")))
             .load(AgentSummaryReport::projectFile(), nullptr);

    // The lines and variables the long print hands the engine, and its pages.
    station.run(kYearFrom, kYearTo);
    LineCapture capture;
    Definitions variables;
    station.print(kYearFrom, kYearTo, &capture, &variables);
    PageDigest printed;
    station.print(kYearFrom, kYearTo, &printed);
    const QByteArray bareDigest = digestOf(bareDocument(project, variables, capture.lines));
    PageDigest month;
    station.run(kYearFrom, kMonthTo);
    station.print(kYearFrom, kMonthTo, &month);
    std::printf("Stampa lunga: %lld righe, %d pagine; stampa di un mese: %d pagine; limite: pagine %s\n",
                qlonglong(capture.lines.size()), printed.pages, month.pages,
                printed.hash.result() == bareDigest ? "uguali" : "DIVERSE");
    // About 1,700 pages at 100,000 invoices.
    if (printed.hash.result() != bareDigest || printed.pages < invoices * 15 / 1000) {
        std::printf("DIVERSE: la stampa e il limite non danno le stesse pagine (o sono meno di %d)\n",
                    invoices * 15 / 1000);
        return 1;
    }

    // The memory: each print in a process of its own (see memorySide), the
    // month's and the year's in turn.
    bench::MemoryComparison memory{{}, {}, 1024.0};
    bool memoryRead = true;
    // Memory is no matter of instructions, and callgrind's own would be in the peaks.
    for (int round = 0; round < rounds && !bench::instructions::counting(); ++round) {
        const auto side = [&](const char *period, QList<double> &grown) {
            const std::optional<QByteArray> line =
                bench::runAgain({kMemorySide, QLatin1String(period), folder.folder()}, "PEAK ");
            grown << (line ? line->toDouble() : 0.0);
            memoryRead = memoryRead && line.has_value();
        };
        inTurn(round, [&] { side("month", memory.barePeaks); }, [&] { side("year", memory.ourPeaks); });
        std::printf("  giro %d: stampa lunga +%.1f MB, stampa di un mese +%.1f MB\n", round + 1,
                    memory.ourPeaks.last() / 1024, memory.barePeaks.last() / 1024);
        std::fflush(stdout);
    }

    bench::Comparison time;
    station.run(kYearFrom, kYearTo);
    for (int round = 0; round < rounds; ++round) {
        inTurn(
            round,
            [&] {
                time.addBare(bench::sample([&] {
                    ReportRenderer::writePdf(bareDocument(project, variables, capture.lines), barePdf, nullptr);
                }));
            },
            [&] { time.addOurs(bench::sample([&] { station.print(kYearFrom, kYearTo); })); });
        std::printf("  giro %d: stampa lunga %.1f s, limite %.1f s\n", round + 1, time.oursMs.last() / 1000,
                    time.bareMs.last() / 1000);
        std::fflush(stdout);
    }
    if (bench::instructions::counting())
        return bench::result("long-print", time, {1.5, kInstructionsLimit}) ? 0 : 1;
    std::printf("Memoria aggiunta al picco: stampa lunga %.1f MB, stampa di un mese %.1f MB\n",
                median(memory.ourPeaks) / 1024, median(memory.barePeaks) / 1024);
    std::printf("Tempo di processore: stampa lunga %.1f s, il motore sulle stesse righe in memoria %.1f s\n",
                time.oursFastest() / 1000, time.bareFastest() / 1000);
    if (!memoryRead) {
        std::printf("la memoria di una stampa non e' stata letta\n");
        return 1;
    }
    const bool memoryOk = bench::result("long-print-memory", memory.ratio(), 1.5);
    const bool timeOk = bench::result("long-print", time, {1.5, kInstructionsLimit});
    return memoryOk && timeOk ? 0 : 1;
}
