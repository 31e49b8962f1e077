/*
 * Shows a laid-out report one page at a time in a dialog. Each toolbar action moves the page index
 * or the zoom through a setter that clamps the value and then calls refresh. refresh reads a page
 * from the document's store only when it is not the one already held, and hands PageView a pointer
 * to it. PageView sizes itself from the paper's millimetres times screen dots per millimetre, and
 * paints the paper and the page through ReportRenderer. Printing and PDF saving both go through
 * output, which keeps the wait cursor up while the renderer writes and shows its error when it
 * fails.
 */
#include "ReportPreview.h"

#include "Dialogs.h"
#include "ReportRenderer.h"
#include "WaitCursor.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::report {

namespace {
// Each zoom step multiplies or divides by 1.25, so three steps in from 1.0 give about 1.95;
// setZoom keeps the result between 0.25 and 4.0.
constexpr double kZoomStep = 1.25;
constexpr double kZoomMin = 0.25;
constexpr double kZoomMax = 4.0;
} // namespace

// --- the page view -------------------------------------------------------------------------

PageView::PageView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

// Only a pointer is kept, so the caller must keep the page alive while the view may paint (the
// preview holds it in m_shown). Resizing to the size hint lets the scroll area take the new extent
// at once.
void PageView::setPage(const ReportPage *page, const QSizeF &pageSize, double zoom)
{
    m_page = page;
    m_pageSize = pageSize;
    m_zoom = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

double PageView::dotsPerMm() const
{
    // Logical dots per inch divided by 25.4 gives dots per millimetre: at 96 dpi and zoom 1.0 that
    // is about 3.78.
    return logicalDpiX() / 25.4 * m_zoom;
}

QSize PageView::sizeHint() const
{
    // An A4 page of 210 x 297 mm at about 3.78 dots per mm is about 794 x 1123 dots, plus 12 on
    // each side, which gives 818 x 1147.
    return (m_pageSize * dotsPerMm()).toSize() + QSize(2 * kMargin, 2 * kMargin);
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.translate(paperOrigin());
    // When setPage was given a zero size, as after a page that could not be read, this rectangle
    // is empty and only the dark background shows.
    painter.fillRect(QRectF(QPointF(0, 0), m_pageSize * dotsPerMm()), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_page)
        ReportRenderer::drawPage(painter, *m_page, dotsPerMm());
    // This runs after the page with the painter still translated to the paper's corner, so marks
    // drawn over the page share its origin.
    paintOver(painter);
}

// --- the preview window --------------------------------------------------------------------

ReportPreview::ReportPreview(const ReportDocument &document, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title.isEmpty() ? tr("Anteprima di stampa") : tr("Anteprima - %1").arg(document.title));
    resize(900, 1000);

    auto *toolbar = new QToolBar(this);
    const auto add = [&](const QString &text, const char *name, auto slot) {
        QAction *action = toolbar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(tr("Stampa..."), "actStampa", [this] { printDocument(); });
    add(tr("Salva PDF..."), "actSalvaPdf", [this] { savePdf(); });
    toolbar->addSeparator();
    add(tr("Prima"), "actPrima", [this] { showPage(0); });
    // Previous and Next do not check the ends themselves; showPage clamps the index, so Previous
    // on the first page stays there.
    add(tr("Precedente"), "actPrecedente", [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPagina"));
    toolbar->addWidget(m_pageLabel);
    add(tr("Successiva"), "actSuccessiva", [this] { showPage(m_page + 1); });
    add(tr("Ultima"), "actUltima", [this] { showPage(m_document.pageCount() - 1); });
    toolbar->addSeparator();
    add(tr("Ingrandisci"), "actIngrandisci", [this] { setZoom(m_zoom * kZoomStep); });
    add(tr("Riduci"), "actRiduci", [this] { setZoom(m_zoom / kZoomStep); });
    toolbar->addSeparator();
    add(tr("Chiudi"), "actChiudi", [this] { accept(); });

    // The view is made without a parent because setWidget hands it to the scroll area.
    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll);
    // Called last, once the label and view exist, so the first page and its label show on opening.
    refresh();
}

void ReportPreview::showPage(int index)
{
    // With 5 pages, 7 becomes 4 and -1 becomes 0. With none, the upper bound is qMax(0, -1) = 0,
    // so the index stays 0.
    m_page = qBound(0, index, qMax(0, m_document.pageCount() - 1));
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(kZoomMin, zoom, kZoomMax);
    refresh();
}

void ReportPreview::refresh()
{
    const int count = m_document.pageCount();
    // With no pages the label reads "Pagina 0 di 0".
    m_pageLabel->setText(tr(" Pagina %1 di %2 ").arg(count ? m_page + 1 : 0).arg(count));
    // Only the page shown is read and held. A page that cannot be read back
    // is said so and not shown, not even as blank paper.
    if (count && m_shown.number != m_page + 1) {
        // The held page's number counts from 1, so a zoom change or a repeat of the same page
        // reuses it without reading it again.
        try {
            m_shown = m_document.page(m_page);
        } catch (const Error &failure) {
            // The held page is dropped and the view gets no page and a zero size; the return skips
            // the setPage below.
            m_shown = ReportPage();
            m_view->setPage(nullptr, QSizeF(0, 0), m_zoom);
            ui::showMessage(failure.shown(), tr("Stampa"), ui::Icon::Critical, ui::Button::Ok, ui::Button::Ok, this);
            return;
        }
    }
    // The view points into m_shown, which lives as long as the dialog.
    m_view->setPage(count ? &m_shown : nullptr, m_document.pageSize, m_zoom);
}

bool ReportPreview::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    ReportRenderer::preparePrinter(printer, m_document.paper, m_document.orientation, m_document.title);
    // A cancelled dialog returns false with no message.
    if (!ui::Dialogs::current().print(this, &printer, QString()))
        return false;
    return output([&](QString *error) { return ReportRenderer::print(m_document, printer, error); });
}

bool ReportPreview::savePdf()
{
    QString path = ui::Dialogs::current().saveFile(
        this, {tr("Salva come PDF"), QDir::homePath(), tr("Documenti PDF (*.pdf)")});
    if (path.isEmpty())
        return false;
    // "Report" becomes "Report.pdf", while "Report.PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    return output([&](QString *error) { return ReportRenderer::writePdf(m_document, path, error); });
}

bool ReportPreview::output(const std::function<bool(QString *)> &write)
{
    ui::WaitCursor wait;
    QString error;
    if (write(&error))
        return true;
    // The busy cursor is dropped before the message so that the message does not appear under it.
    // On success it goes when wait leaves scope.
    wait.release();
    ui::showMessage(error, tr("Stampa"), ui::Icon::Critical, ui::Button::Ok, ui::Button::Ok, this);
    return false;
}

} // namespace amb::report
