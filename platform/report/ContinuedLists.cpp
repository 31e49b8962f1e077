#include "ContinuedLists.h"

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

void ContinuedLists::add(qsizetype object, const QList<QStringList> &headings, const QList<QStringList> &rows)
{
    if (!std::all_of(rows.cbegin(), rows.cend(), ListGrid::blank))
        m_rests.append({object, headings, rows});
}

std::pair<double, double> ContinuedLists::band() const
{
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
    return {top, qMax(top, bottom)};
}

void ContinuedLists::placeOn(ReportPage &page)
{
    std::stable_sort(m_rests.begin(), m_rests.end(), [this](const Rest &a, const Rest &b) {
        const QRectF &first = m_project.texts.at(a.object).rect;
        const QRectF &second = m_project.texts.at(b.object).rect;
        return first.top() < second.top() - kEpsilon
               || (qAbs(first.top() - second.top()) <= kEpsilon && first.left() < second.left());
    });
    const auto [top, bottom] = band();
    QList<QRectF> placed;
    QList<Rest> left;
    for (Rest &rest : m_rests) {
        const QRectF &place = m_project.texts.at(rest.object).rect;
        double y = top;
        for (const QRectF &block : std::as_const(placed)) {
            if (block.left() < place.right() - kEpsilon && block.right() > place.left() + kEpsilon)
                y = qMax(y, block.bottom() + kGap);
        }
        const QRectF area(place.left(), y, place.width(), qMax(0.0, bottom - y));
        if (const double height = placeRest(page, rest, area, y == top); height > 0.0)
            placed.append(QRectF(area.left(), area.top(), area.width(), height));
        if (!std::all_of(rest.rows.cbegin(), rest.rows.cend(), ListGrid::blank))
            left.append(std::move(rest));
    }
    m_rests = std::move(left);
}

double ContinuedLists::placeRest(ReportPage &page, Rest &rest, const QRectF &area, bool first)
{
    const TextObject &object = m_project.texts.at(rest.object);
    TextMeasure &measure = m_placer.measure();
    const QRectF box = object.frame ? area.adjusted(kFramePad, kFramePad / 2, -kFramePad, -kFramePad / 2) : area;
    const ListShape shape = ListShape::of(object, box);
    const int lines = measure.linesIn(box.height(), object.font);
    qsizetype headings = rest.headings.size();
    ListGrid shown = m_placer.grid(rest.headings + rest.rows, headings, shape, object.font, lines);
    qsizetype kept = shown.rows.size();
    if (kept > headings && shown.rows.last().cut() && (kept - 1 > headings || !first))
        --kept;
    if (kept <= headings) {
        if (!first)
            return 0.0;
        // Not even the headings leave room for a row: the row alone.
        headings = 0;
        shown = m_placer.grid(rest.rows.mid(0, 1), 0, shape, object.font, lines);
        kept = shown.rows.size();
    }
    shown.rows.resize(kept);
    rest.rows.remove(0, kept - headings);
    const double height = m_placer.place(page, shown, box.top(), object.font) + (area.height() - box.height());
    if (object.frame)
        page.frames.append(QRectF(area.left(), area.top(), area.width(), height));
    return height;
}

} // namespace amb::report
