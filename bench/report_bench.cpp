// Renders a 200-line, five-page invoice to PDF with the report engine and, in
// the same run, the same table with Qt's own QTextDocument printing; prints
// the time of each and their ratio. Exits with 1 when the engine is slower.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_report [rounds]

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
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

using namespace amb::report;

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

QString invoiceHtml(const QList<Line> &lines)
{
    QString html = QStringLiteral(
        "<html><body style=\"font-family:'DejaVu Sans'; font-size:9pt\">"
        "<p style=\"font-size:14pt; font-weight:bold\">Ambrivo Forniture S.r.l.</p>"
        "<p align=\"right\">Fattura n. 128<br>del 03/05/2024</p>"
        "<p>Spett.le<br>Rossi Mario S.p.A.<br>Via Roma 1, 20100 Milano</p>"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
        "<thead><tr><th align=\"left\" width=\"12%\">Codice</th><th align=\"left\" width=\"55%\">Descrizione</th>"
        "<th align=\"right\" width=\"8%\">Q.tà</th><th align=\"right\" width=\"11%\">Prezzo</th>"
        "<th align=\"right\" width=\"14%\">Importo</th></tr></thead>");
    for (const Line &line : lines) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td><td align=\"right\">%4</td>"
                               "<td align=\"right\">%5</td></tr>")
                    .arg(line.code, line.description, line.quantity, line.price, line.amount);
    }
    html += QStringLiteral("</table><p align=\"right\"><b>Totale EUR 12.345,60</b></p></body></html>");
    return html;
}

double runTextDocument(const QString &html, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    document.setHtml(html);
    // Laid out on the printable area at the screen's 96 dpi, so that 9 points
    // print as 9 points (the table then takes the pages the engine's does).
    document.setPageSize(QSizeF(180.0, 273.0) / 25.4 * 96.0);
    document.print(&writer);
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const QString html = invoiceHtml(lines);
    const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
    const QString textPdf = dir.filePath(QStringLiteral("textdocument.pdf"));

    // One round each to load fonts and plugins, then alternate.
    runEngine(engine, lines, enginePdf);
    runTextDocument(html, textPdf);
    QList<double> engineTimes, textTimes;
    for (int i = 0; i < rounds; ++i) {
        engineTimes << runEngine(engine, lines, enginePdf);
        textTimes << runTextDocument(html, textPdf);
    }
    const double engineMs = median(engineTimes);
    const double textMs = median(textTimes);
    const int enginePages = pdfPages(enginePdf);
    const int textPages = pdfPages(textPdf);
    const double ratio = engineMs / textMs;
    std::printf("invoice of %d lines to PDF, median of %d rounds\n", kLines, rounds);
    std::printf("  report engine : %8.1f ms  %d pages  %6.1f ms/page\n", engineMs, enginePages, engineMs / enginePages);
    std::printf("  QTextDocument : %8.1f ms  %d pages  %6.1f ms/page\n", textMs, textPages, textMs / textPages);
    std::printf("  ratio engine/QTextDocument: %.2f (%s)\n", ratio, ratio <= 1.0 ? "ok" : "TOO SLOW");
    return ratio <= 1.0 ? 0 : 1;
}
