/*
 * Lays a list's rows across and down its box and draws them. ListShape::of sets out where the
 * cells go: shared columns, or a single unwrapped cell across the box. ListFonts::of derives the
 * row, heading and caption fonts, and ListPlacer::grid fits the rows into a height using both.
 * place then draws the grid row by row from a top and answers how tall it was.
 */
#include "ListGrid.h"

#include "PaperFit.h"

namespace amb::report {

namespace {

// The room between the cells of two columns of a text, in millimetres.
constexpr double kColumnGap = 1.0;

// Columns wider together than the box share it as their widths do, so that
// each keeps its part of the room and no cell is left without any.
QList<CellColumn> cellColumns(const QList<TextColumn> &columns, const QRectF &box)
{
    const double width = PaperFit::width(columns);
    // Columns 60 and 60 mm wide in a 100 mm box get a share of 100/120, so each becomes 50 mm. The
    // epsilon keeps rounding noise from shrinking columns that do fit.
    const double share = width > box.width() + layout::kEpsilon ? box.width() / width : 1.0;
    QList<CellColumn> cells;
    double x = box.left();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const double column = columns[i].width * share;
        // Each inner edge gives up half the gap, and the outer edges stay on the box. For example,
        // two 50 mm columns from x=10 give cells 10–59.5 and 60.5–110.
        const double left = x + (i > 0 ? kColumnGap / 2 : 0.0);
        const double right = x + column - (i + 1 < columns.size() ? kColumnGap / 2 : 0.0);
        // A column narrower than its gap gets a cell of zero width rather than a negative one.
        cells.append({left, qMax(0.0, right - left), columns[i].align});
        x += column;
    }
    return cells;
}

} // namespace

ListShape ListShape::of(const TextObject &object, const QRectF &box)
{
    ListShape shape;
    shape.across = {box.left(), box.width(), object.align};
    shape.wraps = !object.columns.isEmpty();
    shape.columns = shape.wraps ? cellColumns(object.columns, box) : QList<CellColumn>{shape.across};
    return shape;
}

ListFonts ListFonts::of(const TextObject &object, double size)
{
    ListFonts fonts;
    fonts.rows = object.font;
    // A size of zero or less keeps the object's own row size.
    if (size > 0.0)
        fonts.rows.size = size;
    fonts.headings = fonts.rows;
    fonts.headings.bold = true;
    fonts.caption = fonts.headings;
    if (object.captionFont) {
        fonts.caption = *object.captionFont;
        // The caption shrinks by as much as the rows did, but never below the smallest size. For
        // example, rows at 10 drawn at 8 take a caption of 12 down to 10.
        fonts.caption.size = qMax(layout::kSmallestSize, fonts.caption.size - (object.font.size - fonts.rows.size));
    }
    return fonts;
}

ListGrid ListPlacer::grid(const QList<QStringList> &rows, qsizetype headings, const ListShape &shape,
                          const ListFonts &fonts, double height) const
{
    ListGrid result;
    double used = 0.0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        ListGrid::Row row;
        row.heading = r < headings;
        // A heading row of a single cell is the caption, and it takes the whole width of the box.
        const bool caption = row.heading && cells.size() == 1;
        row.font = caption ? fonts.caption : row.heading ? fonts.headings : fonts.rows;
        const double lineHeight = m_measure.lineHeight(row.font);
        // Whole lines still free. For example, a height of 20, 16 used and a line height of 4 give
        // room 1; the epsilon counts a line that fits exactly.
        const int room = int((height - used + layout::kEpsilon) / lineHeight);
        // The first row is always laid out, even with no room. Rows left out make the list less
        // than whole only when one of them shows something.
        if (r > 0 && room < 1) {
            result.whole = std::all_of(rows.cbegin() + r, rows.cend(), ListGrid::blank);
            break;
        }
        row.places = caption ? QList<CellColumn>{shape.across} : shape.columns;
        int lines = 1;
        for (qsizetype c = 0; c < row.places.size(); ++c) {
            // What lies beyond the last column stays in it.
            const QString cell = c + 1 < row.places.size() ? cells.value(c) : cells.mid(c).join(QLatin1Char(' '));
            // Wrapping is capped at the lines still free, at least one, which can cut a cell. An
            // unwrapped shape keeps each cell on one line.
            row.cells << (shape.wraps ? m_measure.wrap(cell, row.font, row.places[c].width, qMax(1, room))
                                      : TextMeasure::Lines{{cell}, {}, false, false});
            lines = qMax(lines, int(row.cells.last().lines.size()));
            result.whole = result.whole && !row.cells.last().cut;
        }
        row.height = lines * lineHeight;
        used += row.height;
        result.rows << row;
    }
    return result;
}

double ListPlacer::place(ReportPage &page, const ListGrid &shown, double top) const
{
    double y = top;
    for (const ListGrid::Row &row : shown.rows) {
        for (qsizetype c = 0; c < row.places.size(); ++c) {
            const CellColumn &place = row.places.at(c);
            // Each cell gets the full row height within its column's strip.
            m_lines.place(page, row.cells.at(c), QRectF(place.left, y, place.width, row.height), row.font, place.align);
        }
        y += row.height;
    }
    return y - top;
}

void ListPlacer::placeLine(ReportPage &page, const QString &text, const QRectF &place, const FontSpec &font,
                           Align align) const
{
    const FontSpec fitted = m_measure.fitted(text, font, place.width());
    page.texts.append({place, m_measure.cutToWidth(text, fitted, place.width()), fitted, align});
}

} // namespace amb::report
