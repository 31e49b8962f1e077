// Renders a 200-line, five-page invoice to PDF with the report engine and, in
// the same run, the same page contents drawn with plain QPainter into
// QPdfWriter (the bare limit of the work); prints the time of each and their
// ratio. Exits with 1 when the two did not make the same five pages or the
// engine takes more than 1.2 times the bare drawing.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_report [rounds]

#include "BenchTiming.h"
#include "ReportEngine.h"
#include "ReportProgress.h"
#include "ReportProject.h"
#include "ReportUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QPainter>
#include <cstdio>

using namespace amb::report;
using bench::median;

namespace {

constexpr int kLines = 200;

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

// No progress box in a measurement.
class QuietUi : public WidgetReportUi
{
public:
    std::unique_ptr<ReportProgress> progress(QWidget *, const QString &) override
    {
        struct None : ReportProgress
        {
            void update(int, int) override {}
            bool aborted() const override { return false; }
        };
        return std::make_unique<None>();
    }
};

int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

double runEngine(ReportEngine &engine, const QList<Line> &lines, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    engine.clearVariables();
    engine.clearFields();
    engine.defineVariable(QStringLiteral("Azienda.RagioneSociale"), QStringLiteral("Ambrivo Forniture S.r.l."));
    engine.defineVariable(QStringLiteral("Doc.Numero"), 128);
    engine.defineVariable(QStringLiteral("Doc.Data"), QStringLiteral("2024-05-03"));
    engine.defineVariable(QStringLiteral("Doc.Totale"), 12345.6);
    engine.defineVariable(QStringLiteral("Cliente.Nome"), QStringLiteral("Rossi Mario S.p.A."));
    engine.defineVariable(QStringLiteral("Cliente.Indirizzo"), QStringLiteral("Via Roma 1, 20100 Milano"));
    engine.setPdfFile(pdf);
    engine.startJob(QStringLiteral("Fattura.lst"), ReportEngine::ToPdf, QStringLiteral("Fattura"), nullptr);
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
    return timer.nsecsElapsed() / 1e6;
}

// The bare limit of the same work: the same texts and the same table with
// its titles, grid and wrapped cells, measured, paginated and drawn with
// plain QPainter into QPdfWriter, with no project, no variables and no
// fields in between.
struct PlainColumn
{
    double width; // millimetres
    Qt::Alignment align;
};

double runPlainPainter(const QList<Line> &lines, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const double mm = writer.resolution() / 25.4;
    const auto box = [mm](double x, double y, double w, double h) { return QRectF(x * mm, y * mm, w * mm, h * mm); };
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(9);
    QFont heading = body;
    heading.setBold(true);
    QFont company = heading;
    company.setPointSizeF(14);
    QFont footer = body;
    footer.setPointSizeF(8);
    const QList<PlainColumn> columns = {{22, Qt::AlignLeft}, {98, Qt::AlignLeft}, {15, Qt::AlignRight},
                                        {20, Qt::AlignRight}, {25, Qt::AlignRight}};
    const QStringList titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Q.tà"),
                                QStringLiteral("Prezzo"), QStringLiteral("Importo")};
    const QRectF table(15, 55, 180, 205);
    const double padX = 1.0, padY = 0.6;

    // Row heights with wrapped cells, then the pages they take.
    const QFontMetricsF metrics(body, &writer);
    const double lineMm = metrics.height() / mm;
    const double titleMm = QFontMetricsF(heading, &writer).height() / mm + 2 * padY;
    QList<double> heights;
    for (const Line &line : lines) {
        const QStringList cells = {line.code, line.description, line.quantity, line.price, line.amount};
        int most = 1;
        for (int c = 0; c < cells.size(); ++c) {
            const double width = (columns[c].width - 2 * padX) * mm;
            if (metrics.horizontalAdvance(cells[c]) <= width)
                continue; // one line: nothing to lay out
            const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, cells[c]);
            most = qMax(most, int(needed.height() / metrics.height() + 0.5));
        }
        heights << most * lineMm + 2 * padY;
    }
    QList<int> firstOfPage = {0};
    double used = titleMm;
    for (int i = 0; i < heights.size(); ++i) {
        if (used + heights[i] > table.height() && i > firstOfPage.last()) {
            firstOfPage << i;
            used = titleMm;
        }
        used += heights[i];
    }
    const int pages = int(firstOfPage.size());

    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setFont(company);
        painter.drawText(box(15, 12, 120, 8), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ambrivo Forniture S.r.l."));
        painter.setFont(body);
        painter.drawRect(box(130, 12, 65, 14));
        painter.drawText(box(130, 12, 65, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Fattura n. 128\ndel 03/05/2024"));
        if (page == 0) {
            painter.drawRect(box(110, 30, 85, 18));
            painter.drawText(box(110, 30, 85, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Spett.le\nRossi Mario S.p.A.\nVia Roma 1, 20100 Milano"));
        }
        double y = table.top();
        double x = table.left();
        painter.setFont(heading);
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF cell = box(x, y, columns[c].width, titleMm);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padX * mm, padY * mm, -padX * mm, -padY * mm),
                             columns[c].align | Qt::AlignVCenter, titles[c]);
            x += columns[c].width;
        }
        y += titleMm;
        painter.setFont(body);
        const int last = page + 1 < pages ? firstOfPage[page + 1] : int(lines.size());
        for (int i = firstOfPage[page]; i < last; ++i) {
            const Line &line = lines[i];
            const QStringList cells = {line.code, line.description, line.quantity, line.price, line.amount};
            x = table.left();
            for (int c = 0; c < columns.size(); ++c) {
                const QRectF cell = box(x, y, columns[c].width, heights[i]);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(padX * mm, padY * mm, -padX * mm, -padY * mm),
                                 columns[c].align | Qt::AlignTop | Qt::TextWordWrap, cells[c]);
                x += columns[c].width;
            }
            y += heights[i];
        }
        if (page == pages - 1) {
            painter.setFont(heading);
            painter.drawText(box(125, 268, 70, 8), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Totale EUR 12.345,60"));
        }
        painter.setFont(footer);
        painter.drawText(box(15, 284, 180, 6), Qt::AlignCenter,
                         QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(pages));
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    QTemporaryDir dir;
    QString error;
    if (!ReportFolder(dir.path()).save(invoiceProject(), QStringLiteral("Fattura.lst"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ReportUi::install(std::make_unique<QuietUi>());
    ReportEngine engine(dir.path());
    const QList<Line> lines = invoiceLines();
    const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
    const QString plainPdf = dir.filePath(QStringLiteral("plain.pdf"));

    // One round each to load fonts and plugins, then alternate.
    runEngine(engine, lines, enginePdf);
    runPlainPainter(lines, plainPdf);
    QList<double> engineTimes, plainTimes;
    for (int i = 0; i < rounds; ++i) {
        engineTimes << runEngine(engine, lines, enginePdf);
        plainTimes << runPlainPainter(lines, plainPdf);
    }
    const double engineMs = median(engineTimes);
    const double plainMs = median(plainTimes);
    const int enginePages = pdfPages(enginePdf);
    const int plainPages = pdfPages(plainPdf);
    const double ratio = engineMs / plainMs;
    constexpr double kLimit = 1.2;
    std::printf("invoice of %d lines to PDF, median of %d rounds\n", kLines, rounds);
    std::printf("  report engine   : %8.1f ms  %d pages  %6.1f ms/page\n", engineMs, enginePages, engineMs / enginePages);
    std::printf("  plain QPainter  : %8.1f ms  %d pages  %6.1f ms/page\n", plainMs, plainPages, plainMs / plainPages);
    if (enginePages != 5 || plainPages != 5) {
        std::printf("  the two did not make the same five pages: no comparison\n");
        return 1;
    }
    std::printf("  ratio engine/plain QPainter: %.2f (limit %.1f: %s)\n", ratio, kLimit, ratio <= kLimit ? "ok" : "TOO SLOW");
    return ratio <= kLimit ? 0 : 1;
}
