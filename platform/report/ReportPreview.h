#pragma once

#include "ReportLayout.h"

#include <QDialog>
#include <functional>

class QLabel;
class QScrollArea;

namespace amb::report {

class PageView;

// The preview of a report: its pages one at a time, each read when it is
// shown, with print and save as PDF.
class AMB_REPORT_EXPORT ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(const ReportDocument &document, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    void showPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

public Q_SLOTS:
    // Ask for a printer (or a file) through the suite's dialogs; false when
    // cancelled or failed (a failure gets a message).
    bool printDocument();
    bool savePdf();

private:
    void refresh();
    // Runs a print or a PDF write under the hourglass; a failure gets a message.
    bool output(const std::function<bool(QString *error)> &write);

    ReportDocument m_document;
    ReportPage m_shown;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageLabel = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

// Draws one page of a document, scaled, on white paper.
class AMB_REPORT_EXPORT PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    void setPage(const ReportPage *page, const QSizeF &pageSize, double zoom);
    // Screen dots per millimetre of paper at the current zoom.
    double dotsPerMm() const;
    // Where the paper's corner sits in the widget.
    QPoint paperOrigin() const { return {kMargin, kMargin}; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Drawn over the page by views that mark things on it.
    virtual void paintOver(QPainter &painter) {}

private:
    static constexpr int kMargin = 12;
    const ReportPage *m_page = nullptr;
    QSizeF m_pageSize{210, 297};
    double m_zoom = 1.0;
};

} // namespace amb::report
