// Renders a 200-line invoice to PDF with the report engine and, in the same
// run, the same pages drawn with plain QPainter into QPdfWriter, the fastest
// plain way to them (the bare limit of the work): each cell's text broken at
// blanks into the lines that fit its column, measured once, every box of a
// page drawn in one call and each line of text at its place, with the
// engine's pen, fonts and padding. The sides alternate. Before timing, both
// sides draw once into a device that records the strings drawn on each
// page, and these must be the same on both sides.
// Prints "RESULT report <ratio> limit 1.35 ok" (or OVER), the ratio of each
// side's fastest rounds, and "RESULT report-rounds", that of the rounds as a
// whole (bench::Comparison); in time the two read 1.11 to 1.17 at load 40 to
// 55. Under tools/bench-instructions.sh, "RESULT report-instructions" gives
// the instructions of six rounds of each side, which repeat run to run
// within a thousandth (1.072 and 1.073): limit 1.10. The plain side is the
// engine's floor in instructions as in time.
// Then "RESULT report-job": a short job kept as a preview against the
// engine's layout alone on the same lines, where what a job costs beyond its
// pages shows (its project read among it): in time 1.6 to 1.9 at load 40 to
// 55, limit 2.50; in instructions 1.262 to 1.270, limit 1.30.
// Exits with 1 when the pages differ or a ratio is over its limit.
//
//   build/bench/bench_report [rounds]      (offscreen: it runs unattended)

#include "BenchTiming.h"
#include "QuietReportUi.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportProgress.h"
#include "ReportProject.h"
#include "ReportRenderer.h"
#include "ReportSink.h"
#include "ReportUi.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace amb::report;

namespace {

constexpr int kLines = 200;
// The lines of the first page: the short job whose engine's run is held to
// laying out its pages alone, where what a job costs beyond that shows.
constexpr int kJobLines = 20;
const QString kProject = QStringLiteral("Fattura.lst");
// The most the engine may take over the bare drawing.
constexpr double kLimit = 1.35;
constexpr int kRounds = 201;
// While the run counts instructions: a count repeats, a round runs some
// fifty times slower.
constexpr int kCountedRounds = 6;
constexpr double kInstructionsLimit = 1.10;
// The short job's: many short rounds.
constexpr int kJobRounds = 401;
constexpr int kCountedJobRounds = 20;
constexpr double kJobLimit = 2.5;
constexpr double kJobInstructionsLimit = 1.30;

struct Line
{
    QString code;
    QString description;
    QString quantity;
    QString price;
    QString amount;
};

QList<Line> invoiceLines()
{
    QList<Line> lines;
    for (int i = 1; i <= kLines; ++i) {
        const double price = 3.5 + (i % 17) * 1.25;
        lines.append({QStringLiteral("ART%1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("Articolo di catalogo numero %1, confezione da %2 pezzi").arg(i).arg(i % 12 + 1),
                      QString::number(i % 9 + 1), QLocale().toString(price, 'f', 2),
                      QLocale().toString(price * (i % 9 + 1), 'f', 2)});
    }
    return lines;
}

ReportProject invoiceProject()
{
    ReportProject project;
    TextObject company;
    company.rect = QRectF(15, 12, 120, 8);
    company.font = {QStringLiteral("DejaVu Sans"), 14, true, false};
    company.content = QStringLiteral("{Azienda.RagioneSociale}");
    TextObject document;
    document.rect = QRectF(130, 12, 65, 14);
    document.align = Align::Right;
    document.frame = true;
    document.content = QStringLiteral("Fattura n. {Doc.Numero}\ndel {Doc.Data|data}");
    TextObject customer;
    customer.rect = QRectF(110, 30, 85, 18);
    customer.pages = PageSet::First;
    customer.frame = true;
    customer.content = QStringLiteral("Spett.le\n{Cliente.Nome}\n{Cliente.Indirizzo}");
    TextObject total;
    total.rect = QRectF(125, 268, 70, 8);
    total.pages = PageSet::Last;
    total.align = Align::Right;
    total.font.bold = true;
    total.content = QStringLiteral("Totale EUR {Doc.Totale|2}");
    TextObject footer;
    footer.rect = QRectF(15, 284, 180, 6);
    footer.align = Align::Center;
    footer.font.size = 8;
    footer.content = QStringLiteral("Pagina {Pagina} di {Pagine}");
    project.texts = {company, document, customer, total, footer};

    TableObject table;
    table.rect = QRectF(15, 55, 180, 205);
    table.columns = {{QStringLiteral("Codice"), QStringLiteral("{Riga.Codice}"), 22, Align::Left},
                     {QStringLiteral("Descrizione"), QStringLiteral("{Riga.Descrizione}"), 98, Align::Left},
                     {QStringLiteral("Q.tà"), QStringLiteral("{Riga.Quantita}"), 15, Align::Right},
                     {QStringLiteral("Prezzo"), QStringLiteral("{Riga.Prezzo}"), 20, Align::Right},
                     {QStringLiteral("Importo"), QStringLiteral("{Riga.Importo}"), 25, Align::Right}};
    project.table = table;
    return project;
}

// A paint device of an A4 page at 1200 dpi (the PDF writer's resolution)
// that keeps only the strings drawn on it, page by page.
class TextRecorder : public QPaintDevice
{
public:
    QList<QStringList> pages;

    void newPage() { pages.append(QStringList()); }
    QPaintEngine *paintEngine() const override { return &m_engine; }

    // Each page's strings, blanks at the ends trimmed, in one order.
    QList<QStringList> sortedPages() const
    {
        QList<QStringList> sorted;
        for (QStringList page : pages) {
            for (QString &text : page)
                text = text.trimmed();
            page.removeAll(QString());
            std::sort(page.begin(), page.end());
            sorted << page;
        }
        return sorted;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        constexpr double kDpi = 1200.0;
        switch (metric) {
        case PdmWidth:
            return qRound(210 / 25.4 * kDpi);
        case PdmHeight:
            return qRound(297 / 25.4 * kDpi);
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(kDpi);
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            if (m_device->pages.isEmpty())
                m_device->newPage();
            m_device->pages.last() << item.text();
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_device;
    };
    mutable Engine m_engine{this};
};

// The invoice through the engine: to a PDF file, or kept as a preview
// (`pdf` empty), which lays its pages out and keeps them for the preview
// window, and is then let go.
void runEngine(ReportEngine &engine, const QList<Line> &lines, const QString &pdf)
{
    const bool preview = pdf.isEmpty();
    engine.clearVariables();
    engine.clearFields();
    engine.defineVariable(QStringLiteral("Azienda.RagioneSociale"), QStringLiteral("Ambrivo Forniture S.r.l."));
    engine.defineVariable(QStringLiteral("Doc.Numero"), 128);
    engine.defineVariable(QStringLiteral("Doc.Data"), QStringLiteral("2024-05-03"));
    engine.defineVariable(QStringLiteral("Doc.Totale"), 12345.6);
    engine.defineVariable(QStringLiteral("Cliente.Nome"), QStringLiteral("Rossi Mario S.p.A."));
    engine.defineVariable(QStringLiteral("Cliente.Indirizzo"), QStringLiteral("Via Roma 1, 20100 Milano"));
    if (!preview)
        engine.setPdfFile(pdf);
    engine.startJob(kProject, preview ? ReportEngine::ToPreview : ReportEngine::ToPdf, QStringLiteral("Fattura"),
                    nullptr);
    if (!preview)
        engine.printOptionsDialog(nullptr, QString());
    engine.printPage();
    for (const Line &line : lines) {
        engine.defineField(QStringLiteral("Riga.Codice"), line.code);
        engine.defineField(QStringLiteral("Riga.Descrizione"), line.description);
        engine.defineField(QStringLiteral("Riga.Quantita"), line.quantity);
        engine.defineField(QStringLiteral("Riga.Prezzo"), line.price);
        engine.defineField(QStringLiteral("Riga.Importo"), line.amount);
        engine.printTableLine();
    }
    while (engine.finishTable() == ReportEngine::CallAgain) {
    }
    engine.endJob();
    if (preview)
        engine.deletePreview(kProject);
}

// What a job handed the engine: its variables, and the fields of each line.
class LineCapture : public ReportSink
{
public:
    Definitions variables;
    Definitions fields;
    QList<Definitions> lines;
    QStringList pages;

    void defined(bool field, const QString &name, const QString &value) override
    {
        (field ? fields : variables).define(name, value);
    }
    void operation(const QString &name, int answer) override
    {
        if (name == QLatin1String("printTableLine") && answer == ReportEngine::Ok)
            lines.append(fields);
    }
    void pagePrinted(const ReportPage &page) override { pages << page.plainText(); }
};

QStringList pageTexts(const ReportDocument &document)
{
    QStringList pages;
    for (int i = 0; i < document.pageCount(); ++i)
        pages << document.page(i).plainText();
    return pages;
}

// The bare limit of the same work, the fastest way plain QPainter draws it:
// the same texts and the same table with its titles and grid, each cell's
// text broken at blanks into the lines that fit its column (measured once:
// a line keeps the width its breaking measured, which places it in its
// column), the rows paginated, then each page drawn with all its boxes in
// one call and each line of text at its place, with no project, no
// variables and no fields in between. Drawn as the engine draws: its pen (0.2 mm), its
// unhinted fonts, its paddings (1 mm beside a framed text or a cell, 0.5 mm
// and 0.6 mm above and below), texts from the top of their box.
struct PlainColumn
{
    double width; // millimetres
    Qt::Alignment align;
};

QFont plainFont(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A line of text and its width (device units), as measured.
struct MeasuredLine
{
    QString text;
    double advance;
};

// A text broken at blanks into the lines that fit `width` (device units);
// a word wider than the width keeps a line of its own. Each line keeps the
// width last measured of it.
QList<MeasuredLine> plainLines(const QString &text, const QFontMetricsF &metrics, double width)
{
    if (const double whole = metrics.horizontalAdvance(text); whole <= width)
        return {{text, whole}};
    QList<MeasuredLine> lines;
    MeasuredLine line{QString(), 0.0};
    for (const QString &word : text.split(QLatin1Char(' '))) {
        const QString longer = line.text.isEmpty() ? word : line.text + QLatin1Char(' ') + word;
        const double advance = metrics.horizontalAdvance(longer);
        if (line.text.isEmpty() || advance <= width) {
            line = {longer, advance};
            continue;
        }
        lines << line;
        line = {word, metrics.horizontalAdvance(word)};
    }
    lines << line;
    return lines;
}

// One line of text to draw: where its box starts, its width, its
// alignment, and its own width when its breaking measured it (else < 0).
struct PlainText
{
    QPointF topLeft;
    double width;
    Qt::Alignment align;
    QString text;
    double advance = -1.0;
};

void drawTexts(QPainter &painter, const QFont &font, const QList<PlainText> &texts)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double ascent = metrics.ascent();
    for (const PlainText &text : texts) {
        double x = text.topLeft.x();
        if (text.align & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double advance = text.advance >= 0.0 ? text.advance : metrics.horizontalAdvance(text.text);
            x += (text.align & Qt::AlignRight) ? text.width - advance : (text.width - advance) / 2;
        }
        painter.drawText(QPointF(x, text.topLeft.y() + ascent), text.text);
    }
}

void drawPlain(const QList<Line> &lines, QPaintDevice &device, const std::function<void()> &newPage)
{
    const double mm = device.logicalDpiY() / 25.4;
    const auto box = [mm](double x, double y, double w, double h) { return QRectF(x * mm, y * mm, w * mm, h * mm); };
    const QFont body = plainFont(9, false);
    const QFont heading = plainFont(9, true);
    const QFont company = plainFont(14, true);
    const QFont footer = plainFont(8, false);
    const QList<PlainColumn> columns = {{22, Qt::AlignLeft}, {98, Qt::AlignLeft}, {15, Qt::AlignRight},
                                        {20, Qt::AlignRight}, {25, Qt::AlignRight}};
    const QStringList titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Q.tà"),
                                QStringLiteral("Prezzo"), QStringLiteral("Importo")};
    const QRectF table(15, 55, 180, 205);
    const double padX = 1.0, padY = 0.6, framePad = 1.0;

    // Each cell's lines and each row's height, then the pages they take.
    const QFontMetricsF metrics(body, &device);
    const double lineMm = metrics.height() / mm;
    const double titleMm = QFontMetricsF(heading, &device).height() / mm + 2 * padY;
    QList<double> heights;
    QList<QList<QList<MeasuredLine>>> cellLines;
    heights.reserve(lines.size());
    cellLines.reserve(lines.size());
    for (const Line &line : lines) {
        const QStringList cells = {line.code, line.description, line.quantity, line.price, line.amount};
        QList<QList<MeasuredLine>> broken;
        qsizetype most = 1;
        for (int c = 0; c < cells.size(); ++c) {
            broken << plainLines(cells[c], metrics, (columns[c].width - 2 * padX) * mm);
            most = qMax(most, broken.last().size());
        }
        heights << double(most) * lineMm + 2 * padY;
        cellLines << broken;
    }
    QList<int> firstOfPage = {0};
    double used = titleMm;
    for (int i = 0; i < heights.size(); ++i) {
        if (used + heights[i] > table.height() + 0.001 && i > firstOfPage.last()) {
            firstOfPage << i;
            used = titleMm;
        }
        used += heights[i];
    }
    const int pages = int(firstOfPage.size());

    QPainter painter(&device);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    painter.setPen(pen);
    QList<QRectF> frames;
    QList<PlainText> bodyTexts, headingTexts;
    // A framed text: its box, and its lines from the top of it.
    const auto framed = [&](double x, double y, double w, double h, Qt::Alignment align, const QStringList &texts) {
        frames << box(x, y, w, h);
        double top = y + framePad / 2;
        for (const QString &text : texts) {
            bodyTexts.append({QPointF((x + framePad) * mm, top * mm), (w - 2 * framePad) * mm, align, text});
            top += lineMm;
        }
    };
    for (int page = 0; page < pages; ++page) {
        newPage();
        frames.clear();
        bodyTexts.clear();
        headingTexts.clear();
        framed(130, 12, 65, 14, Qt::AlignRight, {QStringLiteral("Fattura n. 128"), QStringLiteral("del 03/05/2024")});
        if (page == 0)
            framed(110, 30, 85, 18, Qt::AlignLeft,
                   {QStringLiteral("Spett.le"), QStringLiteral("Rossi Mario S.p.A."), QStringLiteral("Via Roma 1, 20100 Milano")});
        double y = table.top();
        double x = table.left();
        for (int c = 0; c < columns.size(); ++c) {
            frames << box(x, y, columns[c].width, titleMm);
            headingTexts.append({QPointF((x + padX) * mm, (y + padY) * mm), (columns[c].width - 2 * padX) * mm,
                                 columns[c].align, titles[c]});
            x += columns[c].width;
        }
        y += titleMm;
        const int last = page + 1 < pages ? firstOfPage[page + 1] : int(lines.size());
        for (int i = firstOfPage[page]; i < last; ++i) {
            x = table.left();
            for (int c = 0; c < columns.size(); ++c) {
                frames << box(x, y, columns[c].width, heights[i]);
                double top = y + padY;
                for (const MeasuredLine &line : cellLines[i][c]) {
                    bodyTexts.append({QPointF((x + padX) * mm, top * mm), (columns[c].width - 2 * padX) * mm,
                                      columns[c].align, line.text, line.advance});
                    top += lineMm;
                }
                x += columns[c].width;
            }
            y += heights[i];
        }
        if (page == pages - 1)
            headingTexts.append({QPointF(125 * mm, 268 * mm), 70 * mm, Qt::AlignRight, QStringLiteral("Totale EUR 12.345,60")});
        painter.drawRects(frames.constData(), int(frames.size()));
        drawTexts(painter, company, {{QPointF(15 * mm, 12 * mm), 120 * mm, Qt::AlignLeft, QStringLiteral("Ambrivo Forniture S.r.l.")}});
        drawTexts(painter, body, bodyTexts);
        drawTexts(painter, heading, headingTexts);
        drawTexts(painter, footer, {{QPointF(15 * mm, 284 * mm), 180 * mm, Qt::AlignHCenter,
                                     QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(pages)}});
    }
    painter.end();
}

void runPlainPainter(const QList<Line> &lines, const QString &pdf)
{
    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    bool first = true;
    drawPlain(lines, writer, [&] {
        if (!first)
            writer.newPage();
        first = false;
    });
}

// The strings each side draws, page by page: the engine's pages (as it
// handed them to its watcher) drawn by its renderer, and the plain drawing.
QList<QStringList> engineStrings(ReportEngine &engine, const QList<Line> &lines, const QString &pdf)
{
    ReportRecorder recorder;
    engine.setSink(&recorder);
    runEngine(engine, lines, pdf);
    engine.setSink(nullptr);
    TextRecorder device;
    QPainter painter(&device);
    for (const ReportPage &page : recorder.pages) {
        device.newPage();
        ReportRenderer::drawPage(painter, page, device.logicalDpiY() / 25.4);
    }
    painter.end();
    return device.sortedPages();
}

QList<QStringList> plainStrings(const QList<Line> &lines)
{
    TextRecorder device;
    drawPlain(lines, device, [&] { device.newPage(); });
    return device.sortedPages();
}

} // namespace

int main(int argc, char **argv)
{
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : bench::rounds(kRounds, kCountedRounds);

    QTemporaryDir dir;
    QString error;
    if (!ReportFolder(dir.path()).save(invoiceProject(), kProject, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ReportUi::install(std::make_unique<bench::QuietReportUi>());
    ReportEngine engine(dir.path());
    const QList<Line> lines = invoiceLines();
    const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
    const QString plainPdf = dir.filePath(QStringLiteral("plain.pdf"));

    // Both sides must draw the same strings on the same pages.
    const QList<QStringList> engineDrawn = engineStrings(engine, lines, enginePdf);
    const QList<QStringList> plainDrawn = plainStrings(lines);
    if (engineDrawn != plainDrawn) {
        std::printf("the two sides did not draw the same pages (%lld and %lld pages)\n", qlonglong(engineDrawn.size()),
                    qlonglong(plainDrawn.size()));
        for (qsizetype page = 0; page < std::min(engineDrawn.size(), plainDrawn.size()); ++page) {
            for (const QString &text : engineDrawn[page]) {
                if (!plainDrawn[page].contains(text))
                    std::printf("  page %lld, engine only: %s\n", qlonglong(page + 1), qPrintable(text));
            }
            for (const QString &text : plainDrawn[page]) {
                if (!engineDrawn[page].contains(text))
                    std::printf("  page %lld, plain only: %s\n", qlonglong(page + 1), qPrintable(text));
            }
        }
        return 1;
    }

    // One round each to load fonts and plugins, then alternate.
    runEngine(engine, lines, enginePdf);
    runPlainPainter(lines, plainPdf);
    // Both sides are work of the processor in this thread: each is measured
    // by the processor time it took, which another program's load on the
    // machine stretches far less than the time on the clock.
    const bench::Comparison measured = bench::compare(
        rounds, [&] { return bench::sample([&] { runPlainPainter(lines, plainPdf); }); },
        [&] { return bench::sample([&] { runEngine(engine, lines, enginePdf); }); });
    const double engineMs = measured.oursFastest();
    const double plainMs = measured.bareFastest();
    const qsizetype pages = engineDrawn.size();
    std::printf("invoice of %d lines to PDF, %lld pages, %d rounds\n", kLines, qlonglong(pages), rounds);
    std::printf("  report engine   : %8.1f ms CPU  %6.1f ms/page (fastest rounds)\n", engineMs, engineMs / pages);
    std::printf("  plain QPainter  : %8.1f ms CPU  %6.1f ms/page (fastest rounds)\n", plainMs, plainMs / pages);
    const bool drawn = bench::result("report", measured, {kLimit, kInstructionsLimit});

    // The first page's lines kept as a preview, against the engine's layout
    // alone laying out the same lines, defined as the job defined them, on
    // the project read once: the job's own work (its project read, its
    // definitions, its pages kept) over what its pages need.
    const QList<Line> firstLines = lines.mid(0, kJobLines);
    LineCapture job;
    engine.setSink(&job);
    runEngine(engine, firstLines, QString());
    engine.setSink(nullptr);
    const std::optional<ReportProject> project = ReportFolder(dir.path()).load(kProject, &error);
    if (!project || job.lines.size() != kJobLines || job.pages.isEmpty()
        || job.pages != pageTexts(ReportLayoutEngine::layout(*project, job.variables, job.lines, QStringLiteral("Fattura")))) {
        std::printf("the job and the layout alone did not give the same pages %s\n", qPrintable(error));
        return 1;
    }
    const bench::Comparison laidOut = bench::compare(
        bench::rounds(kJobRounds, kCountedJobRounds),
        [&] {
            return bench::sample([&] {
                ReportLayoutEngine::layout(*project, job.variables, job.lines, QStringLiteral("Fattura"));
            });
        },
        [&] { return bench::sample([&] { runEngine(engine, firstLines, QString()); }); });
    std::printf("a page of %d lines kept for the preview: engine %.2f ms CPU, its layout alone %.2f ms CPU\n",
                kJobLines, laidOut.oursFastest(), laidOut.bareFastest());
    const bool keptAlone = bench::result("report-job", laidOut, {kJobLimit, kJobInstructionsLimit});
    return drawn && keptAlone ? 0 : 1;
}
