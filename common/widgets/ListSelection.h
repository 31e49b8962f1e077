#pragma once

#include "AmbrivoWidgets.h"

#include <QList>
#include <optional>

namespace amb {

// Rows of a list from `first` to `last`, both included.
struct RowRange
{
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    friend bool operator==(const RowRange &, const RowRange &) = default;
};

// The current row and the selected rows of a list of any length, in the
// list's own row numbers, for a grid that shows only some of its rows. What
// is selected is kept as ranges, never row by row, so that a whole list
// selected costs one range. The anchor is where a selection that extends
// (Shift and a key or a click) starts from. As a table's selection model,
// it keeps the rows that the last change selected or deselected apart from
// the rest: a selection that extends replaces them, any other change takes
// them into the rest first; a move of the current row alone leaves them.
class AMB_WIDGETS_EXPORT ListSelection
{
public:
    // Where a key takes the current row.
    enum class Step { Up, Down, PageUp, PageDown, First, Last, Stay };

    // Nothing current, nothing selected.
    void reset();

    // -1 when there is none.
    int current() const { return m_current; }
    int anchor() const { return m_anchor; }

    // The row `step` leads to in a list of `rows` rows, `page` rows a page,
    // from the current row; with none, the list's first row, where a table's
    // keys start. -1 when the list is empty.
    int rowAfter(Step step, int rows, int page) const;

    // `row` current and the anchor; what is selected stays.
    void moveTo(int row);
    // `row` current, the rows from the anchor to it selected in place of
    // those the last change selected or deselected.
    void extendTo(int row);
    void clearSelection();
    void select(RowRange rows);
    void deselect(RowRange rows);
    void toggle(int row);
    void selectAll(int rows);

    bool isSelected(int row) const;
    // The selected rows within `span`, in order, each range whole.
    QList<RowRange> selectedWithin(RowRange span) const;
    // The rows of `span` selected exactly as `selected` has them (the
    // selection of a grid's rows in sight, as the grid changed it).
    void replaceWithin(RowRange span, const QList<RowRange> &selected);

private:
    // The rows the last change selected (or deselected).
    struct LastChange
    {
        RowRange rows;
        bool selects = true;
    };

    // The last change taken into the ranges.
    void settle();
    // The rows taken into the ranges, then kept apart as the last change.
    void change(RowRange rows, bool selects);

    QList<RowRange> m_ranges; // sorted, apart, none empty
    std::optional<LastChange> m_last;
    int m_current = -1;
    int m_anchor = -1;
};

} // namespace amb
