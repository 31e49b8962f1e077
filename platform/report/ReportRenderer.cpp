#include "ReportRenderer.h"

#include "AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace amb::report {

namespace {

constexpr double kRuleWidth = 0.2;  // mm

Qt::Alignment toQt(Align align)
{
    switch (align) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

QRectF scaled(const QRectF &rect, double factor)
{
    return {rect.left() * factor, rect.top() * factor, rect.width() * factor, rect.height() * factor};
}

// Says why an output failed: the page that could not be read back when
// that is what stopped it, else what the device could not do.
void tellFailure(QString *error, const QString &unread, const QString &deviceFailure)
{
    if (error)
        *error = unread.isEmpty() ? deviceFailure : unread;
}

} // namespace

void ReportRenderer::drawPage(QPainter &painter, const ReportPage &page, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(kRuleWidth * dotsPerMm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // All frames, then all rules, each in one call: a PDF page gets one
    // stroked path for them instead of one per cell.
    QList<QRectF> frames;
    frames.reserve(page.frames.size());
    for (const QRectF &frame : page.frames)
        frames.append(scaled(frame, dotsPerMm));
    painter.drawRects(frames.constData(), int(frames.size()));
    QList<QLineF> rules;
    rules.reserve(page.rules.size());
    for (const QLineF &rule : page.rules)
        rules.append(QLineF(rule.p1() * dotsPerMm, rule.p2() * dotsPerMm));
    painter.drawLines(rules.constData(), int(rules.size()));

    // Font sizes are points: on a device whose own resolution differs from
    // the drawing scale (a zoomed screen) they are scaled with it.
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    const double fontScale = dotsPerMm * 25.4 / qMax(1, deviceDpi);
    const FontSpec *current = nullptr;
    for (const PlacedText &text : page.texts) {
        if (!current || !(*current == text.font)) {
            QFont font = text.font.toFont();
            font.setPointSizeF(text.font.size * fontScale);
            painter.setFont(font);
            current = &text.font;
        }
        // The layout keeps every line within its place (a word wider than
        // it even in the smallest size is cut there), so nothing is clipped.
        painter.drawText(scaled(text.rect, dotsPerMm), int(toQt(text.align) | Qt::AlignVCenter) | Qt::TextDontClip,
                         text.text);
    }
    painter.restore();
}

void ReportRenderer::preparePrinter(QPrinter &printer, QPageSize::PageSizeId paper,
                                    QPageLayout::Orientation orientation, const QString &title)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(paper));
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
}

bool ReportRenderer::paint(const ReportDocument &document, QPagedPaintDevice &device, int from, int to,
                           QString *error, const std::function<void()> &abandon)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    // One page at a time, read as it is drawn: the device takes it and it
    // goes. A page is read whole before anything of it is drawn: one that
    // cannot be read ends the output there, which the device abandons.
    const int count = document.pageCount();
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? qMin(to, count) : count;
    try {
        for (int index = first; index < last; ++index) {
            const ReportPage page = document.page(index);
            if (index > first)
                device.newPage();
            drawPage(painter, page, dotsPerMm);
        }
    } catch (const Error &failure) {
        if (abandon)
            abandon();
        painter.end();
        if (error)
            *error = failure.shown();
        return false;
    }
    return painter.end();
}

bool ReportRenderer::print(const ReportDocument &document, QPrinter &printer, QString *error)
{
    preparePrinter(printer, document.paper, document.orientation, document.title);
    const bool range = printer.printRange() == QPrinter::PageRange;
    QString unread;
    if (paint(document, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, &unread,
              [&printer] { printer.abort(); }))
        return true;
    tellFailure(error, unread,
                QCoreApplication::translate("ReportRenderer", "Impossibile stampare sulla stampante \"%1\".")
                    .arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName()));
    return false;
}

bool ReportRenderer::writePdf(const ReportDocument &document, const QString &path, QString *error)
{
    // The pages go to a file beside the target, which takes its name only
    // once every page is in it: a failure leaves no part of a PDF behind,
    // and an older file of that name whole.
    QString unread;
    QString reason;
    try {
        ReplacingFile file(path);
        bool painted = false;
        {
            QPdfWriter writer(&file.open());
            writer.setCreator(QStringLiteral("Ambrivo V"));
            writer.setTitle(document.title);
            writer.setPageLayout(QPageLayout(QPageSize(document.paper), document.orientation, QMarginsF()));
            painted = paint(document, writer, 0, 0, &unread);
        }
        if (painted) {
            file.commit();
            return true;
        }
    } catch (const FileError &failure) {
        failure.shown(); // logged with the file's whole path
        reason = failure.reason().isEmpty() ? failure.message() : failure.reason();
    }
    const QString name = QFileInfo(path).fileName();
    tellFailure(error, unread,
                reason.isEmpty()
                    ? QCoreApplication::translate("ReportRenderer", "Impossibile scrivere il file \"%1\".").arg(name)
                    : QCoreApplication::translate("ReportRenderer", "Impossibile scrivere il file \"%1\": %2.")
                          .arg(name, reason));
    return false;
}

QImage ReportRenderer::pageImage(const ReportDocument &document, int index, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    QImage image((document.pageSize * dotsPerMm).toSize(), QImage::Format_RGB32);
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    if (index >= 0 && index < document.pageCount()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPage(painter, document.page(index), dotsPerMm);
    }
    return image;
}

} // namespace amb::report
