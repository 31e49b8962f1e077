/*
 * Turns a kind's page list into an editable description of its editor. The constructor makes one
 * empty page per PageSpec, with its type and error line. Callers then fill the pages through
 * addLine, addFrame and addRowButton; each finds its page by panel name and does nothing when the
 * kind has no such page. The read side flattens the description: boxes walks the pages, taking
 * each page's lines before its frames, and modelFields and panelOf come from that same walk. The
 * BoxSpec factories fix each look's default length and key filter in one place.
 */
#include "EditorLayout.h"

#include <algorithm>

namespace amb::invoicing {

BoxSpec BoxSpec::text(const QString &name, const QString &column, int max, KeyKind keys)
{
    return {name, column, max, keys, Look::Text, DocumentModel::Scope::Header, {}};
}

BoxSpec BoxSpec::date(const QString &name, const QString &column, KeyKind keys)
{
    // A date box is always ten characters long, exactly what the 99/99/9999 input mask fills.
    return {name, column, 10, keys, Look::Date, DocumentModel::Scope::Header, {}};
}

BoxSpec BoxSpec::hidden(const QString &name, const QString &column, int max)
{
    return {name, column, max, KeyKind::None, Look::Hidden, DocumentModel::Scope::Header, {}};
}

BoxSpec BoxSpec::shown(const QString &name, const QString &column, int max)
{
    return {name, column, max, KeyKind::None, Look::Shown, DocumentModel::Scope::Header, {}};
}

BoxSpec BoxSpec::description(const QString &name)
{
    // A description box has no column and no length, so its model field is never bound to a stored
    // column.
    return {name, QString(), 0, KeyKind::None, Look::Description, DocumentModel::Scope::Header, {}};
}

BoxSpec BoxSpec::grouped(int decimals) const
{
    // Works on a copy so it can chain after a factory: shown("x", "c").grouped(2) keeps every
    // setting and only sets two grouped decimals.
    BoxSpec box = *this;
    box.groupedDecimals = decimals;
    return box;
}

BoxSpec BoxSpec::check(const QString &name, const QString &column, const QString &caption)
{
    return {name, column, 0, KeyKind::None, Look::Check, DocumentModel::Scope::Header, caption};
}

EditorLayout::EditorLayout(const KindProfile &profile)
    : m_profile(profile)
{
    for (const PageSpec &spec : profile.pages) {
        PageLayout page;
        page.panel = spec.panel;
        page.caption = spec.caption;
        page.errorLine = errorLineOf(spec.panel);
        // Only these two panels get their own type; every other panel stays Type::Fields.
        if (spec.panel == QLatin1String("PanRicerca"))
            page.type = PageLayout::Type::Search;
        else if (spec.panel == QLatin1String("PanDettaglio"))
            page.type = PageLayout::Type::Rows;
        m_pages.append(page);
    }
}

PageLayout *EditorLayout::page(const QString &panel)
{
    for (PageLayout &p : m_pages) {
        if (p.panel == panel)
            return &p;
    }
    return nullptr;
}

const PageLayout *EditorLayout::page(const QString &panel) const
{
    // Shares the search with the non-const overload; the result is only read through the const
    // pointer it returns.
    return const_cast<EditorLayout *>(this)->page(panel);
}

void EditorLayout::addLine(const QString &panel, const LineSpec &line)
{
    if (PageLayout *p = page(panel))
        p->lines.append(line);
}

void EditorLayout::addFrame(const QString &panel, const FrameSpec &frame)
{
    if (PageLayout *p = page(panel))
        p->frames.append(frame);
}

void EditorLayout::addRowButton(const QString &key, const QString &caption, int order)
{
    // Row buttons belong to the rows page only; a kind without PanDettaglio drops them.
    PageLayout *p = page(QStringLiteral("PanDettaglio"));
    if (!p)
        return;
    p->rowButtons.append({key, caption, order});
    // Sorting after each append keeps the list in order as buttons arrive. The stable sort keeps
    // buttons of equal order in the order added: adding A(2), B(1), C(2) gives B, A, C.
    std::stable_sort(p->rowButtons.begin(), p->rowButtons.end(),
                     [](const PageLayout::RowButton &a, const PageLayout::RowButton &b) { return a.order < b.order; });
}

QList<BoxSpec> EditorLayout::boxes() const
{
    QList<BoxSpec> all;
    for (const PageLayout &p : m_pages) {
        // Boxes come page by page, lines before frames, in the order added; the lines' order field
        // plays no part here.
        for (const LineSpec &line : p.lines)
            all += line.boxes;
        for (const FrameSpec &frame : p.frames) {
            for (const LineSpec &line : frame.lines)
                all += line.boxes;
        }
    }
    return all;
}

QList<DocumentModel::Field> EditorLayout::modelFields() const
{
    QList<DocumentModel::Field> fields;
    for (const BoxSpec &box : boxes()) {
        DocumentModel::Kind kind = DocumentModel::Kind::Text;
        // Only date and check looks change the kind; text, hidden, shown and description boxes all
        // give Text fields, the unbound ones with an empty column.
        if (box.look == BoxSpec::Look::Date)
            kind = DocumentModel::Kind::Date;
        else if (box.look == BoxSpec::Look::Check)
            kind = DocumentModel::Kind::Check;
        fields.append({box.name, box.column, box.scope, kind, box.groupedDecimals});
    }
    return fields;
}

QString EditorLayout::panelOf(const QString &box) const
{
    for (const PageLayout &p : m_pages) {
        for (const LineSpec &line : p.lines) {
            for (const BoxSpec &b : line.boxes) {
                // When two pages hold a box of the same name, the first page in order wins.
                if (b.name == box)
                    return p.panel;
            }
        }
        for (const FrameSpec &frame : p.frames) {
            for (const LineSpec &line : frame.lines) {
                for (const BoxSpec &b : line.boxes) {
                    if (b.name == box)
                        return p.panel;
                }
            }
        }
    }
    return {};
}

QString EditorLayout::errorLineOf(const QString &panel)
{
    if (panel == QLatin1String("PanRicerca"))
        return QStringLiteral("ErrBarRic");
    if (panel == QLatin1String("PanTestata"))
        return QStringLiteral("ErrBarTes");
    if (panel == QLatin1String("PanDettaglio"))
        return QStringLiteral("ErrBarRig");
    if (panel == QLatin1String("PanSpesa"))
        return QStringLiteral("ErrBarSpese");
    // Every panel not named above, such as PanTras and PanAltriRif, falls back to this one error
    // line name.
    return QStringLiteral("ErrBarTras");
}

} // namespace amb::invoicing
