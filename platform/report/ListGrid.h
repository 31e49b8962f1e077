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

// Rows of a list laid out in a font: as many as the lines of a box hold,
// each as many lines high as its tallest cell. Whole when nothing of the
// list is left out.
struct AMB_REPORT_EXPORT ListGrid
{
    struct Row
    {
        QList<TextMeasure::Lines> cells;
        QList<CellColumn> places;
        int lines = 1;
        bool heading = false;

        bool cut() const
        {
            return std::any_of(cells.cbegin(), cells.cend(), [](const TextMeasure::Lines &cell) { return cell.cut; });
        }
    };
    QList<Row> rows;
    bool whole = true;

    // Whether a row's cells show nothing.
    static bool blank(const QStringList &cells)
    {
        return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    }
};

// Lays a list's rows out and draws them; its headings in bold.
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

    // The rows a box of `maxLines` lines holds; the first `headings` rows
    // are the list's headings, drawn in bold.
    ListGrid grid(const QList<QStringList> &rows, qsizetype headings, const ListShape &shape, const FontSpec &font,
                  int maxLines) const;

    // Draws rows of a list from a height down; answers the height they take.
    double place(ReportPage &page, const ListGrid &shown, double top, const FontSpec &font) const;

    static FontSpec boldOf(FontSpec font)
    {
        font.bold = true;
        return font;
    }

private:
    TextMeasure &m_measure;
    LinePlacer m_lines;
};

} // namespace amb::report
