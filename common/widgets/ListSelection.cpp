/*
 * Keeps a list's selection as sorted, separate row ranges plus one pending change. select,
 * deselect, toggle and replaceWithin first fold the pending change into the ranges, while extendTo
 * overwrites it, so repeated Shift moves from the anchor replace their own earlier span.
 * isSelected and selectedWithin apply the pending change to a copy and store nothing.
 */
#include "ListSelection.h"

#include <algorithm>

namespace amb {

namespace {

// `rows` marked on (or off) in the sorted, apart ranges.
void mark(QList<RowRange> &ranges, RowRange rows, bool on)
{
    if (rows.isEmpty())
        return;
    QList<RowRange> marked;
    for (const RowRange &range : std::as_const(ranges)) {
        // When selecting, ranges that only border `rows` also count as touching, so they merge:
        // {1,3} and {4,6} become {1,6}. When deselecting, only real overlap counts.
        const bool touches = range.last + (on ? 1 : 0) >= rows.first && range.first - (on ? 1 : 0) <= rows.last;
        if (!touches) {
            marked << range;
        } else if (on) {
            // Grows `rows` over every touching range; the union is appended once after the loop.
            rows = {std::min(rows.first, range.first), std::max(rows.last, range.last)};
        } else {
            // Deselecting cuts out the middle and keeps what sticks out on either side: {2,9}
            // minus {4,5} leaves {2,3} and {6,9}.
            if (range.first < rows.first)
                marked << RowRange{range.first, rows.first - 1};
            if (range.last > rows.last)
                marked << RowRange{rows.last + 1, range.last};
        }
    }
    if (on)
        marked << rows;
    std::sort(marked.begin(), marked.end(), [](const RowRange &a, const RowRange &b) { return a.first < b.first; });
    ranges = marked;
}

RowRange ordered(int a, int b)
{
    return {std::min(a, b), std::max(a, b)};
}

} // namespace

void ListSelection::reset()
{
    *this = ListSelection();
}

int ListSelection::rowAfter(Step step, int rows, int page) const
{
    // An empty list has no row; with no current row, any step lands on row 0.
    if (rows <= 0)
        return -1;
    if (m_current < 0)
        return 0;
    int row = m_current;
    switch (step) {
    case Step::Up:
        row = m_current - 1;
        break;
    case Step::Down:
        row = m_current + 1;
        break;
    case Step::PageUp:
        row = m_current - page;
        break;
    case Step::PageDown:
        row = m_current + page;
        break;
    case Step::First:
        row = 0;
        break;
    case Step::Last:
        row = rows - 1;
        break;
    case Step::Stay:
        break;
    }
    // Steps past either end stop there: current 3, PageUp with page 10 gives -7, clamped to 0.
    return std::clamp(row, 0, rows - 1);
}

void ListSelection::settle()
{
    if (m_last)
        mark(m_ranges, m_last->rows, m_last->selects);
    m_last.reset();
}

void ListSelection::change(RowRange rows, bool selects)
{
    settle();
    m_last = LastChange{rows, selects};
}

void ListSelection::moveTo(int row)
{
    m_current = row;
    m_anchor = row;
}

void ListSelection::extendTo(int row)
{
    // With no anchor yet, the extension starts from the row itself.
    if (m_anchor < 0)
        m_anchor = row;
    m_current = row;
    m_last = LastChange{ordered(m_anchor, row), true};
}

void ListSelection::clearSelection()
{
    m_ranges.clear();
    m_last.reset();
}

void ListSelection::select(RowRange rows)
{
    change(rows, true);
}

void ListSelection::deselect(RowRange rows)
{
    change(rows, false);
}

void ListSelection::toggle(int row)
{
    change({row, row}, !isSelected(row));
}

void ListSelection::selectAll(int rows)
{
    clearSelection();
    // With 0 rows the range {0,-1} is empty and mark ignores it, so nothing ends up selected.
    select({0, rows - 1});
}

bool ListSelection::isSelected(int row) const
{
    return !selectedWithin({row, row}).isEmpty();
}

QList<RowRange> ListSelection::selectedWithin(RowRange span) const
{
    QList<RowRange> all = m_ranges;
    if (m_last)
        mark(all, m_last->rows, m_last->selects);
    QList<RowRange> within;
    for (const RowRange &range : std::as_const(all)) {
        const RowRange part{std::max(range.first, span.first), std::min(range.last, span.last)};
        if (!part.isEmpty())
            within << part;
    }
    return within;
}

void ListSelection::replaceWithin(RowRange span, const QList<RowRange> &selected)
{
    settle();
    mark(m_ranges, span, false);
    for (const RowRange &rows : selected)
        mark(m_ranges, rows, true);
}

} // namespace amb
