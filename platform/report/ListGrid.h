#pragma once

#include "TextMeasure.h"

#include <algorithm>

namespace amb::report {

// Where a list's cells go across its box: each column's room but the gap it
// shares with the next, none beyond the box.
struct AMB_REPORT_EXPORT CellColumn
{
    double left = 0.0;
    double width = 0.0;
    Align align = Align::Left;
};

// How a list's rows go across its box: the cells of its columns, each
// wrapped in its column; or, for a repeated line without columns, one line
// a row, never wrapped (a line wider than the box is drawn smaller), so
// that the columns of a list, each an object of its own, keep their entries
// side by side. A heading of one cell takes the whole box.
struct AMB_REPORT_EXPORT ListShape
{
    QList<CellColumn> columns;
    CellColumn across;
    bool wraps = true;

    static ListShape of(const TextObject &object, const QRectF &box);
};

// The fonts of a list at a size: its rows', its headings' (in bold), and its
// caption's (its headings of one cell), which a list drawn smaller draws
// smaller by as much.
struct AMB_REPORT_EXPORT ListFonts
{
    FontSpec rows;
    FontSpec headings;
    FontSpec caption;

    // The object's fonts, its rows at `size` (their own when none).
    static ListFonts of(const TextObject &object, double size = 0.0);
    // What a list says of the pages it goes on across, in italics.
    FontSpec mark() const
    {
        FontSpec font = rows;
        font.italic = true;
        return font;
    }
};

// Rows of a list laid out in its fonts: as many as a box's height holds,
// each as high as its tallest cell. Whole when nothing of the list is left
// out.
struct AMB_REPORT_EXPORT ListGrid
{
    struct Row
    {
        QList<TextMeasure::Lines> cells;
        QList<CellColumn> places;
        FontSpec font;
        double height = 0.0;
        bool heading = false;

        bool cut() const
        {
            return std::any_of(cells.cbegin(), cells.cend(), [](const TextMeasure::Lines &cell) { return cell.cut; });
        }
    };
    QList<Row> rows;
    bool whole = true;

    double height() const
    {
        double sum = 0.0;
        for (const Row &row : rows)
            sum += row.height;
        return sum;
    }

    // Whether a row's cells show nothing.
    static bool blank(const QStringList &cells)
    {
        return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    }
};

// Lays a list's rows out and draws them.
class AMB_REPORT_EXPORT ListPlacer
{
public:
    explicit ListPlacer(TextMeasure &measure)
        : m_measure(measure)
        , m_lines(measure)
    {
    }

    TextMeasure &measure() const { return m_measure; }
    const LinePlacer &lines() const { return m_lines; }

    // The rows a box `height` mm high holds (the first always, on one line
    // at least); the first `headings` rows are the list's headings.
    ListGrid grid(const QList<QStringList> &rows, qsizetype headings, const ListShape &shape, const ListFonts &fonts,
                  double height) const;

    // Draws rows of a list from a height down; answers the height they take.
    double place(ReportPage &page, const ListGrid &shown, double top) const;

    // Draws a line of its own across a list's box, whole.
    void placeLine(ReportPage &page, const QString &text, const QRectF &place, const FontSpec &font,
                   Align align) const;

private:
    TextMeasure &m_measure;
    LinePlacer m_lines;
};

} // namespace amb::report
