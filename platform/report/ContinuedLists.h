#pragma once

#include "ListGrid.h"

namespace amb::report {

// The rows that lists of a report's last page could not show in their
// boxes, and the pages added after the last that show them: each list under
// its headings, in its own size, across its own place, in the table's
// place (without a table, between the objects of every page). Lists side by
// side start at the top of that place, one under another below it; what a
// page cannot hold waits for the next. A row never parts: one that does not
// fit waits for the next page, unless it is taller than a whole page, where
// it is cut with "…".
class AMB_REPORT_EXPORT ContinuedLists
{
public:
    // `project` outlives the lists; its texts are the lists' objects.
    ContinuedLists(const ReportProject &project, const ListPlacer &placer);

    // What the list of text `object` goes on with: its headings and the rows
    // still to show. Rows that all show nothing go on with nothing.
    void add(qsizetype object, const QList<QStringList> &headings, const QList<QStringList> &rows);
    // Whether rows are left for another page.
    bool isEmpty() const { return m_rests.isEmpty(); }
    // Places on an added page what it holds of the rows left.
    void placeOn(ReportPage &page);

    // Where the rows go on, across the page, in millimetres: the table's
    // place, or, without a table, the room between the objects of every page
    // above the page's middle and those below it.
    std::pair<double, double> band() const;

private:
    struct Rest
    {
        qsizetype object = 0;
        QList<QStringList> headings;
        QList<QStringList> rows;
    };

    // Places the rows of a list within an area, under the list's headings,
    // and takes them from `rest`; answers the height used (none when no row
    // fits). `first` tells an area that is a whole page.
    double placeRest(ReportPage &page, Rest &rest, const QRectF &area, bool first);

    const ReportProject &m_project;
    const ListPlacer &m_placer;
    QList<Rest> m_rests;
};

} // namespace amb::report
