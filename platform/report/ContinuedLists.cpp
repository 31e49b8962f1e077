/*
 * Carries onto added pages the list rows that a report's last page could not hold. add() collects
 * each list's leftover rows. stopOn() sorts the lists by position, plans in a dry run which added
 * pages each list shows on, and marks the last page with where each list goes on. placeOn() then
 * places one added page at a time. The plan and the real placing share fill(), so placeOn must be
 * called after stopOn on pages numbered last+1, last+2 and so on, in order, for the page numbers
 * in the marks to hold.
 */
#include "ContinuedLists.h"

#include "PaperFit.h"

#include <QCoreApplication>

namespace amb::report {

using namespace layout;

namespace {

// The room between two lists one under another on an added page.
constexpr double kGap = 3.0;

} // namespace

ContinuedLists::ContinuedLists(const ReportProject &project, const ListPlacer &placer)
    : m_project(project)
    , m_placer(placer)
{
}

QString ContinuedLists::goesOnText(int page)
{
    return QCoreApplication::translate("ContinuedLists", "segue a pagina %1").arg(page);
}

QString ContinuedLists::comesFromText(int page)
{
    return QCoreApplication::translate("ContinuedLists", "seguito da pagina %1").arg(page);
}

void ContinuedLists::add(qsizetype object, const QList<QStringList> &headings, const QList<QStringList> &rows,
                         const QRectF &stop)
{
    // A list whose remaining rows are all blank is not kept, so isEmpty() stays true when nothing
    // visible is left.
    if (!std::all_of(rows.cbegin(), rows.cend(), ListGrid::blank))
        m_rests.append({object, headings, rows, stop, {}, 0});
}

std::pair<double, double> ContinuedLists::band() const
{
    // With a table the band is the table's vertical extent. Otherwise it is the gap between
    // every-page texts above the middle and those below: on a 297 mm page, a header ending at 30
    // and a footer starting at 280 give 30 to 280.
    if (m_project.table)
        return {m_project.table->rect.top(), m_project.table->rect.bottom()};
    const double middle = m_project.pageSize().height() / 2;
    double top = 0.0;
    double bottom = m_project.pageSize().height();
    for (const TextObject &object : m_project.texts) {
        if (object.pages != PageSet::All)
            continue;
        if (object.rect.center().y() < middle)
            top = qMax(top, object.rect.bottom());
        else
            bottom = qMin(bottom, object.rect.top());
    }
    // The bottom never comes above the top, so a header and footer that overlap give an empty band
    // rather than a negative one.
    return {top, qMax(top, bottom)};
}

void ContinuedLists::stopOn(ReportPage &last)
{
    // Lists are ordered top to bottom, and left to right when their tops are within kEpsilon;
    // stable_sort keeps the add() order for lists in the same place.
    std::stable_sort(m_rests.begin(), m_rests.end(), [this](const Rest &a, const Rest &b) {
        const QRectF &first = m_project.texts.at(a.object).rect;
        const QRectF &second = m_project.texts.at(b.object).rect;
        return first.top() < second.top() - kEpsilon
               || (qAbs(first.top() - second.top()) <= kEpsilon && first.left() < second.left());
    });
    for (qsizetype i = 0; i < m_rests.size(); ++i) {
        // plan is the index into m_rests that fill() reports back, because fill works on a copy
        // from which finished lists are dropped.
        m_rests[i].plan = i;
        m_rests[i].pages = {last.number};
    }
    // The pages added are laid out once without being placed, to learn
    // which of them each list shows on: each page holds at least a row.
    QList<Rest> planned = m_rests;
    // Added pages are numbered on from the last page. Each dry-run fill appends its page number to
    // every list it shows, so pages[1] is a list's first added page.
    for (int number = last.number + 1; !planned.isEmpty(); ++number) {
        for (const qsizetype shown : fill(planned, nullptr, number))
            m_rests[shown].pages << number;
    }
    for (const Rest &rest : std::as_const(m_rests)) {
        // Only a list that shows on at least one added page gets a mark at its stop on the last
        // page, naming the first page it goes on to.
        if (rest.pages.size() > 1)
            m_placer.placeLine(last, goesOnText(rest.pages.at(1)), rest.stop,
                               ListFonts::of(m_project.texts.at(rest.object)).mark(), Align::Right);
    }
}

void ContinuedLists::placeOn(ReportPage &page)
{
    fill(m_rests, &page, page.number);
}

QList<qsizetype> ContinuedLists::fill(QList<Rest> &rests, ReportPage *page, int number) const
{
    const auto [top, bottom] = band();
    QList<QRectF> placed;
    QList<qsizetype> shown;
    QList<Rest> left;
    for (Rest &rest : rests) {
        const QRectF &place = m_project.texts.at(rest.object).rect;
        double y = top;
        // A list starts kGap below the lowest list already placed that overlaps it across; lists
        // side by side both start at the band's top.
        for (const QRectF &block : std::as_const(placed)) {
            if (block.left() < place.right() - kEpsilon && block.right() > place.left() + kEpsilon)
                y = qMax(y, block.bottom() + kGap);
        }
        // The area runs down to the band's bottom, and its height is never negative.
        const QRectF area(place.left(), y, place.width(), qMax(0.0, bottom - y));
        // first is true only when nothing is above the list on this page, which lets placeRest
        // keep a single oversize row instead of pushing it on forever.
        if (const double height = placeRest(page, rest, number, area, y == top); height > 0.0) {
            placed.append(QRectF(area.left(), area.top(), area.width(), height));
            shown << rest.plan;
        }
        // A list stays for the next page while any non-blank row is left, so a list shown to its
        // end is dropped from rests.
        if (!std::all_of(rest.rows.cbegin(), rest.rows.cend(), ListGrid::blank))
            left.append(std::move(rest));
    }
    rests = std::move(left);
    return shown;
}

double ContinuedLists::placeRest(ReportPage *page, Rest &rest, int number, const QRectF &area, bool first) const
{
    const TextObject &object = m_project.texts.at(rest.object);
    const QRectF box = PaperFit::textBox(object, area);
    const ListShape shape = ListShape::of(object, box);
    const ListFonts fonts = ListFonts::of(object);
    // A line above the headings says where the list comes from, and one
    // under its rows where it goes on, when it does.
    const double mark = m_placer.measure().lineHeight(fonts.mark());
    qsizetype headings = rest.headings.size();
    const QList<QStringList> all = rest.headings + rest.rows;
    // The first try leaves room only for the comes-from mark; when everything fits, no goes-on
    // mark is needed.
    ListGrid shown = m_placer.grid(all, headings, shape, fonts, box.height() - mark);
    qsizetype kept = shown.rows.size();
    bool goesOn = !shown.whole;
    if (goesOn) {
        // Otherwise the grid is laid out again with room for both marks.
        shown = m_placer.grid(all, headings, shape, fonts, box.height() - 2 * mark);
        kept = shown.rows.size();
        // A cut last row waits for the next page, unless it is the only row and the area is a
        // whole page; only then does the cut row stay.
        if (kept > headings && shown.rows.last().cut() && (kept - 1 > headings || !first))
            --kept;
        // When no row fits a partial area, the list waits for the next page. On a whole page the
        // headings are left out and one row alone is laid out, cut if it must be.
        if (kept <= headings) {
            if (!first)
                return 0.0;
            // Not even the headings leave room for a row: the row alone.
            headings = 0;
            shown = m_placer.grid(rest.rows.mid(0, 1), 0, shape, fonts, box.height() - 2 * mark);
            kept = shown.rows.size();
        }
    }
    shown.rows.resize(kept);
    // The headings are shown again on each page, but only the rows shown are taken from rest: two
    // headings and seven kept grid rows remove five data rows.
    rest.rows.remove(0, kept - headings);
    goesOn = !std::all_of(rest.rows.cbegin(), rest.rows.cend(), ListGrid::blank);
    // The height counts the marks, the grid, and the margin between the area and the text box that
    // PaperFit gives.
    const double height = mark + shown.height() + (goesOn ? mark : 0.0) + (area.height() - box.height());
    // In the dry run nothing is placed; only the height and the rows taken matter.
    if (!page)
        return height;
    const qsizetype here = rest.pages.indexOf(number);
    // The plan must list this page after the list's first page, and a later page too when the list
    // goes on.
    Q_ASSERT(here > 0 && (!goesOn || here + 1 < rest.pages.size()));
    const QRectF line(box.left(), box.top(), box.width(), mark);
    m_placer.placeLine(*page, comesFromText(rest.pages.value(here - 1)), line, fonts.mark(), Align::Right);
    const double rows = m_placer.place(*page, shown, box.top() + mark);
    if (goesOn) {
        m_placer.placeLine(*page, goesOnText(rest.pages.value(here + 1)), line.translated(0, mark + rows), fonts.mark(),
                           Align::Right);
    }
    // A framed list gets a frame round the whole area it used on this page.
    if (object.frame)
        page->frames.append(QRectF(area.left(), area.top(), area.width(), height));
    return height;
}

} // namespace amb::report
