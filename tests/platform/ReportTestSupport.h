#pragma once

#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportProgress.h"
#include "ReportProject.h"
#include "ReportSink.h"
#include "ReportUi.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

// A report with its pages read out, for checks.
struct LaidOutReport
{
    amb::report::ReportDocument document;
    QList<amb::report::ReportPage> pages;
};

inline LaidOutReport readOut(const amb::report::ReportDocument &document)
{
    LaidOutReport report{document, {}};
    for (int index = 0; index < document.pageCount(); ++index)
        report.pages << document.page(index);
    return report;
}

// What a page shows, for checks: its texts in reading order, then the text
// of each table cell whole, since a cell wraps its words over several lines.
inline QString shownText(const amb::report::ReportPage &page)
{
    QStringList shown{page.plainText()};
    for (const QStringList &line : page.lines)
        shown << line;
    return shown.join(QLatin1Char('\n'));
}

// How wide a text is on paper, in millimetres, measured as the engine measures.
inline double widthOnPaper(const QString &text, const amb::report::FontSpec &font)
{
    constexpr double kDpi = 1200.0;
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(kDpi / 0.0254));
    device.setDotsPerMeterY(qRound(kDpi / 0.0254));
    return QFontMetricsF(font.toFont(), &device).horizontalAdvance(text) * 25.4 / kDpi;
}

// Where a placed text's letters lie on the page: its width on paper,
// aligned in its place, as high as its line.
inline QRectF inkOf(const amb::report::PlacedText &text)
{
    using amb::report::Align;
    const double width = widthOnPaper(text.text, text.font);
    double left = text.rect.left();
    if (text.align == Align::Right)
        left = text.rect.right() - width;
    else if (text.align == Align::Center)
        left = text.rect.center().x() - width / 2;
    return {left, text.rect.top(), width, text.rect.height()};
}

// The texts of a page whose letters run into one another, as "a | b".
inline QStringList overlappingTexts(const amb::report::ReportPage &page)
{
    constexpr double kTouch = 0.01;  // mm: texts that only touch do not overlap
    QList<QRectF> inks;
    for (const amb::report::PlacedText &text : page.texts)
        inks << inkOf(text).adjusted(kTouch, kTouch, -kTouch, -kTouch);
    QStringList overlaps;
    for (qsizetype i = 0; i < inks.size(); ++i) {
        for (qsizetype j = i + 1; j < inks.size(); ++j) {
            if (inks[i].intersects(inks[j]))
                overlaps << page.texts[i].text + QStringLiteral(" | ") + page.texts[j].text;
        }
    }
    return overlaps;
}

// A report laid out in memory at once (ReportLayoutEngine::layout), its pages read out.
inline LaidOutReport laidOut(const amb::report::ReportProject &project, const amb::report::Definitions &variables,
                             const QList<amb::report::Definitions> &lines, const QString &title = QString())
{
    return readOut(amb::report::ReportLayoutEngine::layout(project, variables, lines, title));
}

// The engine's windows for tests: the preview and the designer are recorded
// instead of shown, and the progress box aborts when told to.
class ScriptedReportUi : public amb::report::ReportUi
{
public:
    // The progress box's abort button is pressed once this many lines are printed.
    int abortAtLine = -1;
    QList<LaidOutReport> previews;
    QList<amb::report::DesignerRequest> designers;
    int progressBoxes = 0;
    // Called as a job's progress box closes: its pages are all laid out and
    // kept, none is printed yet.
    std::function<void()> whenProgressCloses;

    static ScriptedReportUi *install()
    {
        auto ui = std::make_unique<ScriptedReportUi>();
        ScriptedReportUi *raw = ui.get();
        amb::report::ReportUi::install(std::move(ui));
        return raw;
    }

    std::unique_ptr<amb::report::ReportProgress> progress(QWidget *, const QString &) override
    {
        ++progressBoxes;
        return std::make_unique<Progress>(abortAtLine, whenProgressCloses);
    }
    void preview(QWidget *, const amb::report::ReportDocument &document) override { previews.append(readOut(document)); }
    void designer(QWidget *, const amb::report::DesignerRequest &request) override { designers.append(request); }

private:
    class Progress : public amb::report::ReportProgress
    {
    public:
        Progress(int abortAt, std::function<void()> whenClosed)
            : m_abortAt(abortAt)
            , m_whenClosed(std::move(whenClosed))
        {
        }
        ~Progress() override
        {
            if (m_whenClosed)
                m_whenClosed();
        }
        void update(int, int lines) override { m_aborted = m_aborted || (m_abortAt >= 0 && lines >= m_abortAt); }
        bool aborted() const override { return m_aborted; }

    private:
        int m_abortAt;
        std::function<void()> m_whenClosed;
        bool m_aborted = false;
    };
};

// The report engine's windows recorded instead of shown (ScriptedReportUi)
// and every operation and definition of every engine recorded, from start
// to stop.
struct ReportWatch
{
    ScriptedReportUi *ui = nullptr;
    amb::report::ReportRecorder recorder;

    void start()
    {
        ui = ScriptedReportUi::install();
        amb::report::ReportEngine::setDefaultSink(&recorder);
        recorder.clear();
    }
    void stop()
    {
        amb::report::ReportEngine::setDefaultSink(nullptr);
        amb::report::ReportUi::install(nullptr);
        ui = nullptr;
    }

    // The engine's operations, the table lines printed left out (a line the
    // engine refused stays, with its answer).
    QStringList operations() const
    {
        QStringList result;
        for (const QString &operation : recorder.operations) {
            if (operation != QLatin1String("printTableLine"))
                result << operation;
        }
        return result;
    }
    int tableLines() const { return int(recorder.operations.count(QStringLiteral("printTableLine"))); }

    // Every value a variable (or field) was given, in order.
    QStringList values(const QString &name, bool field) const
    {
        QStringList result;
        for (const amb::report::ReportRecorder::Definition &definition : recorder.definitions) {
            if (definition.field == field && definition.name == name)
                result << definition.value;
        }
        return result;
    }
    bool defined(const QString &name) const
    {
        return std::any_of(recorder.definitions.cbegin(), recorder.definitions.cend(),
                           [&name](const amb::report::ReportRecorder::Definition &d) { return d.name == name; });
    }
};

// A report folder of its own.
class ReportFolderFixture
{
public:
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    void write(const QString &name, const QByteArray &contents) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }
    void write(const QString &name, const amb::report::ReportProject &project) const
    {
        write(name, project.serialize());
    }

private:
    QTemporaryDir m_dir;
};

// An invoice: a header on every page, the customer on the first, the total
// on the last (over the bottom of the table), page numbers in the footer, and
// a table of three columns with room for about 20 lines a page.
inline amb::report::ReportProject invoiceProject()
{
    using namespace amb::report;
    ReportProject project;
    project.description = QStringLiteral("Fattura di prova");
    TextObject header;
    header.name = QStringLiteral("Intestazione");
    header.rect = QRectF(15, 10, 120, 8);
    header.font.size = 12;
    header.content = QStringLiteral("Fattura n. {Doc.Numero}");
    TextObject customer;
    customer.name = QStringLiteral("Cliente");
    customer.rect = QRectF(110, 25, 85, 15);
    customer.pages = PageSet::First;
    customer.frame = true;
    customer.content = QStringLiteral("Spett.le {Cliente.Nome}");
    TextObject total;
    total.name = QStringLiteral("Totale");
    total.rect = QRectF(125, 160, 70, 8);
    total.pages = PageSet::Last;
    total.align = Align::Right;
    total.content = QStringLiteral("Totale {Doc.Totale|2}");
    TextObject footer;
    footer.name = QStringLiteral("Piede");
    footer.rect = QRectF(15, 280, 180, 6);
    footer.align = Align::Center;
    footer.content = QStringLiteral("Pagina {Pagina} di {Pagine}");
    project.texts = {header, customer, total, footer};

    TableObject table;
    table.rect = QRectF(15, 50, 180, 120);
    table.columns = {{QStringLiteral("Codice"), QStringLiteral("{Riga.Codice}"), 30, Align::Left},
                     {QStringLiteral("Descrizione"), QStringLiteral("{Riga.Descrizione}"), 110, Align::Left},
                     {QStringLiteral("Importo"), QStringLiteral("{Riga.Importo|2}"), 40, Align::Right}};
    project.table = table;
    return project;
}

// Pages in a PDF file.
inline int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    if (!data.startsWith("%PDF-"))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(data).count(page));
}

// What a rendered page shows in the column under a heading: the texts placed
// below the lowest text equal to `heading`, in the same column (the VAT
// summary's amounts under "Imponibile", say), top to bottom.
inline QStringList columnUnder(const amb::report::ReportPage &page, const QString &heading)
{
    const amb::report::PlacedText *top = nullptr;
    for (const amb::report::PlacedText &text : page.texts) {
        if (text.text == heading && (!top || text.rect.top() > top->rect.top()))
            top = &text;
    }
    QList<const amb::report::PlacedText *> below;
    for (const amb::report::PlacedText &text : page.texts) {
        if (top && qAbs(text.rect.left() - top->rect.left()) < 0.01 && qAbs(text.rect.width() - top->rect.width()) < 0.01
            && text.rect.top() > top->rect.top())
            below << &text;
    }
    std::sort(below.begin(), below.end(), [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
    QStringList texts;
    for (const amb::report::PlacedText *text : below)
        texts << text->text;
    return texts;
}

// What a rendered page shows on the line of a caption, right of it, left to
// right (the amounts of a turnover line, say).
inline QStringList onTheLineOf(const amb::report::ReportPage &page, const QString &caption)
{
    const amb::report::PlacedText *label = nullptr;
    for (const amb::report::PlacedText &text : page.texts) {
        if (text.text == caption)
            label = &text;
    }
    if (!label)
        return {};
    QList<const amb::report::PlacedText *> right;
    for (const amb::report::PlacedText &text : page.texts) {
        const bool sameLine = qAbs(text.rect.center().y() - label->rect.center().y()) < label->rect.height() / 2;
        if (&text != label && sameLine && text.rect.left() > label->rect.left() + 1)
            right << &text;
    }
    std::sort(right.begin(), right.end(), [](auto *a, auto *b) { return a->rect.left() < b->rect.left(); });
    QStringList texts;
    for (const amb::report::PlacedText *text : right)
        texts << text->text;
    return texts;
}

// What a rendered page shows on the line of a caption, right of it (a total
// beside "Totale imponibile", say); empty when nothing is there.
inline QString besideCaption(const amb::report::ReportPage &page, const QString &caption)
{
    return onTheLineOf(page, caption).value(0);
}

// The amounts of a column added up, each read as the page writes it ("1.047.193").
inline double shownSum(const QStringList &amounts)
{
    double sum = 0.0;
    for (const QString &amount : amounts)
        sum += QLocale().toDouble(amount);
    return sum;
}

// The document's totals as a rendered page shows them: beside "Totale
// imponibile", "Totale I.V.A." and `totalCaption`.
struct PrintedTotals
{
    double taxable = 0.0;
    double vat = 0.0;
    double total = 0.0;
    bool operator==(const PrintedTotals &) const = default;
};

inline PrintedTotals printedTotals(const amb::report::ReportPage &page, const QString &totalCaption)
{
    return {QLocale().toDouble(besideCaption(page, QStringLiteral("Totale imponibile"))),
            QLocale().toDouble(besideCaption(page, QStringLiteral("Totale I.V.A."))),
            QLocale().toDouble(besideCaption(page, totalCaption))};
}

inline char *toString(const PrintedTotals &totals)
{
    return qstrdup(QStringLiteral("%1 + %2 = %3").arg(totals.taxable, 0, 'f', 2).arg(totals.vat, 0, 'f', 2)
                       .arg(totals.total, 0, 'f', 2).toUtf8().constData());
}

// How a rendered page's VAT summary disagrees with the totals printed
// beside it: its taxables (plus `untaxed`, the rows without a VAT code)
// added up against "Totale imponibile", its VAT against "Totale I.V.A.".
// Empty when both agree.
inline QString summaryDisagreement(const amb::report::ReportPage &page, const QString &totalCaption, double untaxed = 0)
{
    const QStringList taxables = columnUnder(page, QStringLiteral("Imponibile"));
    const QStringList vat = columnUnder(page, QStringLiteral("Imposta"));
    if (taxables.isEmpty() || taxables.size() != vat.size())
        return QStringLiteral("summary: ") + taxables.join(QLatin1Char(' ')) + QStringLiteral(" / ") + vat.join(QLatin1Char(' '));
    const PrintedTotals totals = printedTotals(page, totalCaption);
    const double taxableSum = shownSum(taxables) + untaxed;
    const double taxSum = shownSum(vat);
    if (qAbs(totals.taxable - taxableSum) > 0.001 || qAbs(totals.vat - taxSum) > 0.001)
        return QStringLiteral("%1 + %2 against summary %3 + %4").arg(totals.taxable).arg(totals.vat).arg(taxableSum).arg(taxSum);
    return {};
}

