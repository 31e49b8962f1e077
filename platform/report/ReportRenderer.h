#pragma once

#include "ReportLayout.h"

#include <QImage>
#include <functional>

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
    // the user chose is honoured). A message when the printer cannot start
    // or a page cannot be read back (the print is then abandoned where the
    // printer allows it).
    static bool print(const ReportDocument &document, QPrinter &printer, QString *error);
    // Writes the document as a PDF that replaces any file at `path` only once
    // it is whole. A message when it cannot be written or a page cannot be
    // read back: the file at `path` is then left as it was.
    static bool writePdf(const ReportDocument &document, const QString &path, QString *error);

    // One page as a picture, `dpi` dots per inch, white paper. Throws Error
    // when the page cannot be read back.
    static QImage pageImage(const ReportDocument &document, int index, double dpi);

    // Sets the printer's paper and turn, printing from the paper's corner.
    static void preparePrinter(QPrinter &printer, QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
                               const QString &title);

private:
    // Draws the pages `from` to `to` (from 1; 0 for the first or the last).
    // False when the device fails or a page cannot be read back: then
    // `abandon`, when given, is called before the device is let go, and
    // `error` says why.
    static bool paint(const ReportDocument &document, QPagedPaintDevice &device, int from, int to, QString *error,
                      const std::function<void()> &abandon = {});
};

} // namespace amb::report
