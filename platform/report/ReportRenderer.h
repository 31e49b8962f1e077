#pragma once

#include "ReportLayout.h"

#include <QImage>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace amb::report {

// Draws laid-out pages with QPainter: on a printer, into a PDF file, on screen.
class AMB_REPORT_EXPORT ReportRenderer
{
public:
    // Draws one page; `dotsPerMm` is the scale of the painter's coordinates,
    // whose origin is the paper's top left corner.
    static void drawPage(QPainter &painter, const ReportPage &page, double dotsPerMm);

    // Prints the document on a printer set up by the caller (the page range
    // the user chose is honoured). A message when the printer cannot start.
    static bool print(const ReportDocument &document, QPrinter &printer, QString *error);
    static bool writePdf(const ReportDocument &document, const QString &path, QString *error);

    // One page as a picture, `dpi` dots per inch, white paper.
    static QImage pageImage(const ReportDocument &document, int index, double dpi);

    // Sets the printer's paper and turn, printing from the paper's corner.
    static void preparePrinter(QPrinter &printer, QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                               const QString &title);

private:
    static bool paint(const ReportDocument &document, QPagedPaintDevice &device, int from, int to);
};

} // namespace amb::report
