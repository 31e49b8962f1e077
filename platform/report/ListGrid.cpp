#include "ListGrid.h"

namespace amb::report {

namespace {

// The room between the cells of two columns of a text, in millimetres.
constexpr double kColumnGap = 1.0;

QList<CellColumn> cellColumns(const QList<TextColumn> &columns, const QRectF &box)
{
    QList<CellColumn> cells;
    double x = box.left();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const double left = qMin(x + (i > 0 ? kColumnGap / 2 : 0.0), box.right());
        const double right = qMin(x + columns[i].width - (i + 1 < columns.size() ? kColumnGap / 2 : 0.0), box.right());
        cells.append({left, qMax(0.0, right - left), columns[i].align});
        x += columns[i].width;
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

ListGrid ListPlacer::grid(const QList<QStringList> &rows, qsizetype headings, const ListShape &shape,
                          const FontSpec &font, int maxLines) const
{
    ListGrid result;
    int used = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (used >= maxLines) {
            result.whole = std::all_of(rows.cbegin() + r, rows.cend(), ListGrid::blank);
            break;
        }
        const QStringList &cells = rows.at(r);
        ListGrid::Row row;
        row.heading = r < headings;
        const FontSpec rowFont = row.heading ? boldOf(font) : font;
        row.places = row.heading && cells.size() == 1 ? QList<CellColumn>{shape.across} : shape.columns;
        for (qsizetype c = 0; c < row.places.size(); ++c) {
            // What lies beyond the last column stays in it.
            const QString cell = c + 1 < row.places.size() ? cells.value(c) : cells.mid(c).join(QLatin1Char(' '));
            row.cells << (shape.wraps ? m_measure.wrap(cell, rowFont, row.places[c].width, maxLines - used)
                                      : TextMeasure::Lines{{cell}, {}, false, false});
            row.lines = qMax(row.lines, int(row.cells.last().lines.size()));
            result.whole = result.whole && !row.cells.last().cut;
        }
        used += row.lines;
        result.rows << row;
    }
    return result;
}

double ListPlacer::place(ReportPage &page, const ListGrid &shown, double top, const FontSpec &font) const
{
    const double lineHeight = m_measure.lineHeight(font);
    double y = top;
    for (const ListGrid::Row &row : shown.rows) {
        const double height = row.lines * lineHeight;
        const FontSpec rowFont = row.heading ? boldOf(font) : font;
        for (qsizetype c = 0; c < row.places.size(); ++c) {
            const CellColumn &place = row.places.at(c);
            m_lines.place(page, row.cells.at(c), QRectF(place.left, y, place.width, height), rowFont, place.align);
        }
        y += height;
    }
    return y - top;
}

} // namespace amb::report
