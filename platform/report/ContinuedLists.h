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
//
// A list says where it goes on: under the last row a page shows of it
// ("segue a pagina 3"), and above its headings on the page it goes on on
// ("seguito da pagina 2"), so that a reader of any page finds the rest.
class AMB_REPORT_EXPORT ContinuedLists
{
public:
    // `project` outlives the lists; its texts are the lists' objects.
    ContinuedLists(const ReportProject &project, const ListPlacer &placer);

    // What the list of text `object` goes on with: its headings and the rows
    // still to show; `stop` is the line of the last page, under the rows its
    // box shows, that is to say where it goes on. Rows that all show nothing
    // go on with nothing.
    void add(qsizetype object, const QList<QStringList> &headings, const QList<QStringList> &rows,
             const QRectF &stop);
    // Whether rows are left for another page.
    bool isEmpty() const { return m_rests.isEmpty(); }
    // Works out on which of the pages added after `last` each list goes on,
    // and says so on `last` at each list's stop.
    void stopOn(ReportPage &last);
    // Places on the next page added what it holds of the rows left.
    void placeOn(ReportPage &page);

    // Where the rows go on, across the page, in millimetres: the table's
    // place, or, without a table, the room between the objects of every page
    // above the page's middle and those below it.
    std::pair<double, double> band() const;

    // What a list says where it stops and where it goes on.
    static QString goesOnText(int page);
    static QString comesFromText(int page);

private:
    struct Rest
    {
        qsizetype object = 0;
        QList<QStringList> headings;
        QList<QStringList> rows;
        QRectF stop;
        // The pages the list shows on, its box's page first, once planned,
        // and its place among the lists planned.
        QList<int> pages;
        qsizetype plan = 0;
    };

    // Places on page `number` what it holds of the rows left, and takes them
    // from the rests; without a page only works out what it would place.
    // Answers the lists it shows, by their place in the plan.
    QList<qsizetype> fill(QList<Rest> &rests, ReportPage *page, int number) const;
    // Places the rows of a list within an area, under the list's headings,
    // and takes them from `rest`; answers the height used (none when no row
    // fits). `first` tells an area that is a whole page.
    double placeRest(ReportPage *page, Rest &rest, int number, const QRectF &area, bool first) const;

    const ReportProject &m_project;
    const ListPlacer &m_placer;
    QList<Rest> m_rests;
};

} // namespace amb::report
