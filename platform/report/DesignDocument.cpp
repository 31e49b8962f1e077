/*
 * Holds an editable copy of a report project for the designer and answers the questions its views
 * ask about it. Objects are addressed by DesignItem, a kind plus an index, in the order items()
 * lists them: the page, each text, then the table and its columns. Edits snap to a grid, keep
 * objects on the paper and set the modified flag, while offPaper and the problem lists explain
 * what cannot be kept or would not save and read back. Input that could not be read is kept per
 * item and box, and its indexes follow the objects when one is removed. Names used in contents are
 * checked against the variables and fields, and names already unknown at opening are remembered.
 */
#include "DesignDocument.h"

#include "DesignerInput.h"
#include "PaperFit.h"
#include "TextMeasure.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace amb::report {

namespace {

// Rounds to the nearest multiple of kGrid, halves away from zero as std::round does.
double snap(double value)
{
    return std::round(value / DesignDocument::kGrid) * DesignDocument::kGrid;
}

// The last place of the grid at or before a limit.
double gridBefore(double limit)
{
    // kEpsilon stops a limit that is a grid multiple, give or take rounding error, from dropping a
    // step: a quotient computed as 35.9999999 still floors to 36.
    return std::floor(limit / DesignDocument::kGrid + layout::kEpsilon) * DesignDocument::kGrid;
}

// A length in millimetres as a message gives it.
QString millimetresText(double value)
{
    // Rounds to thousandths and prints the shortest form with the locale's decimal sign, so 12.5
    // shows with no trailing zeros.
    return QLocale().toString(std::round(value * 1000.0) / 1000.0, 'f', QLocale::FloatingPointShortest);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("DesignDocument", text);
}

// A name as the list of objects and the messages give it: a long one cut.
QString shortened(const QString &name)
{
    constexpr qsizetype kLongest = 60;
    // A name over 60 characters keeps its first 59 and ends in an ellipsis, so the result is never
    // longer than 60.
    return name.size() <= kLongest ? name : name.left(kLongest - 1) + QChar(0x2026);
}

// Whether an object is the same in two projects.
bool sameObject(const ReportProject &one, const ReportProject &other, const DesignItem &item)
{
    // Compares only the fields that belong to the item's kind, so readBackProblem can name the
    // first object that would change.
    switch (item.kind) {
    case DesignItem::Page:
        return one.description == other.description && one.paper == other.paper && one.orientation == other.orientation;
    case DesignItem::Text:
        // An index that the other project lacks counts as different.
        return other.texts.size() > item.index && one.texts.at(item.index) == other.texts.at(item.index);
    case DesignItem::Table:
        return other.table && one.table->name == other.table->name && one.table->rect == other.table->rect
               && one.table->font == other.table->font && one.table->headingFont == other.table->headingFont
               && one.table->grid == other.table->grid;
    case DesignItem::Column:
        return other.table && other.table->columns.size() > item.index
               && one.table->columns.at(item.index) == other.table->columns.at(item.index);
    }
    return false;
}

// Where a text's columns would reach beyond the end of its box.
QString columnsReach(double reach, double end)
{
    return tr("le colonne arriverebbero a %1 mm e il riquadro finisce a %2 mm")
        .arg(millimetresText(reach), millimetresText(end));
}

} // namespace

DesignDocument::DesignDocument(const ReportProject &project, const Definitions &variables, const Definitions &fields)
    : m_project(project)
    , m_variables(variables)
    , m_fields(fields)
{
    m_unknownAtOpening = unknownNames();
}

QList<DesignItem> DesignDocument::items() const
{
    // The page is always first, then the texts by index, then the table followed by its columns.
    QList<DesignItem> list{{DesignItem::Page, -1}};
    for (int i = 0; i < m_project.texts.size(); ++i)
        list.append({DesignItem::Text, i});
    if (m_project.table) {
        list.append({DesignItem::Table, -1});
        for (int i = 0; i < m_project.table->columns.size(); ++i)
            list.append({DesignItem::Column, i});
    }
    return list;
}

bool DesignDocument::isValid(const DesignItem &item) const
{
    switch (item.kind) {
    case DesignItem::Page:
        return true;
    case DesignItem::Text:
        return item.index >= 0 && item.index < m_project.texts.size();
    case DesignItem::Table:
        return m_project.table.has_value();
    case DesignItem::Column:
        return m_project.table && item.index >= 0 && item.index < m_project.table->columns.size();
    }
    return false;
}

QString DesignDocument::label(const DesignItem &item) const
{
    if (!isValid(item))
        return {};
    switch (item.kind) {
    case DesignItem::Page:
        return tr("Pagina");
    case DesignItem::Text: {
        const TextObject &text = m_project.texts[item.index];
        // An unnamed text is labelled by the first 30 characters of its content.
        const QString name = text.name.isEmpty() ? text.content.left(30) : shortened(text.name);
        return tr("Testo: %1").arg(name);
    }
    case DesignItem::Table:
        return tr("Tabella: %1").arg(shortened(m_project.table->name));
    case DesignItem::Column:
        // Columns are indented under their table in the list of objects.
        return QStringLiteral("    ") + tr("Colonna: %1").arg(shortened(m_project.table->columns[item.index].title));
    }
    return {};
}

DesignItem DesignDocument::addText(const QString &content)
{
    TextObject text;
    text.name = tr("Testo %1").arg(m_project.texts.size() + 1);
    text.content = content.isEmpty() ? tr("Nuovo testo") : content;
    // Each new text a little lower than the last, so they do not hide one another.
    const double step = 10.0 * (m_project.texts.size() % 20);
    text.rect = QRectF(20, 20 + step, 80, 8);
    m_project.texts.append(text);
    m_modified = true;
    return {DesignItem::Text, int(m_project.texts.size()) - 1};
}

DesignItem DesignDocument::addTable()
{
    if (!m_project.table) {
        TableObject table;
        const QSizeF page = m_project.pageSize();
        // A new table sits 15 mm from the left and 80 mm down. It is as wide as the page less 30
        // mm and as tall as the page less 120 mm, both brought down to the grid, and its height is
        // never under kMinSize. An existing table is left as it is.
        table.rect = QRectF(15, 80, gridBefore(page.width() - 30), qMax(kMinSize, gridBefore(page.height() - 120)));
        m_project.table = table;
        m_modified = true;
    }
    return {DesignItem::Table, -1};
}

DesignItem DesignDocument::addColumn(const QString &title, const QString &content)
{
    // A table is made first if there is none, so a column always lands in a table.
    addTable();
    TableColumn column;
    // A default title numbers the column after those present, so a fourth column is Colonna 4.
    column.title = title.isEmpty() ? tr("Colonna %1").arg(m_project.table->columns.size() + 1) : title;
    column.content = content;
    m_project.table->columns.append(column);
    m_modified = true;
    return {DesignItem::Column, int(m_project.table->columns.size()) - 1};
}

DesignItem DesignDocument::remove(const DesignItem &item)
{
    if (!isValid(item))
        return {};
    // What was typed for the object goes with it; the objects after it move up.
    if (item.kind != DesignItem::Page) {
        // Typed input of the removed object goes with it; removing the table drops the input of
        // all its columns too.
        m_unread.removeIf([&](const Unread &unread) {
            return unread.item == item || (item.kind == DesignItem::Table && unread.item.kind == DesignItem::Column);
        });
        // Entries of later texts or columns move down one index so they still point at the same
        // objects.
        for (Unread &unread : m_unread) {
            if ((item.kind == DesignItem::Text || item.kind == DesignItem::Column) && unread.item.kind == item.kind
                && unread.item.index > item.index)
                --unread.item.index;
        }
    }
    switch (item.kind) {
    case DesignItem::Page:
        // The page is never removed: it comes back unchanged and nothing is marked modified.
        return item;
    case DesignItem::Text:
        m_project.texts.removeAt(item.index);
        break;
    case DesignItem::Table:
        m_project.table.reset();
        break;
    case DesignItem::Column:
        m_project.table->columns.removeAt(item.index);
        m_modified = true;
        // After a column goes, the selection moves to the column now at that index, or to the last
        // one, or to the table when none are left. Other removals answer an empty item.
        return m_project.table->columns.isEmpty()
                   ? DesignItem{DesignItem::Table, -1}
                   : DesignItem{DesignItem::Column, qMin(item.index, int(m_project.table->columns.size()) - 1)};
    }
    m_modified = true;
    return {};
}

QRectF DesignDocument::rect(const DesignItem &item) const
{
    if (!isValid(item))
        return {};
    switch (item.kind) {
    case DesignItem::Page:
        return {QPointF(0, 0), m_project.pageSize()};
    case DesignItem::Text:
        return m_project.texts[item.index].rect;
    case DesignItem::Table:
        return m_project.table->rect;
    case DesignItem::Column: {
        // A column's left edge is the table's left plus the widths of the columns before it, and
        // it spans the table's whole height.
        const TableObject &table = *m_project.table;
        double left = table.rect.left();
        for (int i = 0; i < item.index; ++i)
            left += table.columns[i].width;
        return {left, table.rect.top(), table.columns[item.index].width, table.rect.height()};
    }
    }
    return {};
}

void DesignDocument::moveTo(const DesignItem &item, const QPointF &topLeft)
{
    // Columns have no position of their own, and the page does not move.
    if (!isValid(item) || item.kind == DesignItem::Page || item.kind == DesignItem::Column)
        return;
    const QSizeF page = m_project.pageSize();
    const QRectF current = rect(item);
    // The table's columns go with it, also beyond its own width.
    const double across = item.kind == DesignItem::Table
                              ? qMax(current.width(), PaperFit::columnsRight(*m_project.table) - current.left())
                              : current.width();
    // The top-left snaps to the grid and is bounded so that the object still ends on the paper;
    // for a table, its columns must end on the paper too. An 80 mm wide text on a 210 mm page can
    // start no further right than the grid place at or before 130 mm.
    const double left = qBound(0.0, snap(topLeft.x()), qMax(0.0, gridBefore(page.width() - across)));
    const double top = qBound(0.0, snap(topLeft.y()), qMax(0.0, gridBefore(page.height() - current.height())));
    place(item, QRectF(QPointF(left, top), current.size()));
}

void DesignDocument::resizeTo(const DesignItem &item, const QSizeF &size)
{
    if (!isValid(item) || item.kind == DesignItem::Page)
        return;
    const QSizeF page = m_project.pageSize();
    const QRectF current = rect(item);
    // A column pushes those right of it: they stay on the paper too.
    const double after = item.kind == DesignItem::Column
                             ? PaperFit::columnsRight(*m_project.table) - current.right()
                             : 0.0;
    // Width and height snap to the grid, are at least kMinSize and end on the paper. For a column,
    // the columns to its right must fit as well, so its room is the page width less its left edge
    // and what lies after it.
    const double width =
        qBound(kMinSize, snap(size.width()), qMax(kMinSize, gridBefore(page.width() - current.left() - after)));
    const double height = qBound(kMinSize, snap(size.height()), qMax(kMinSize, gridBefore(page.height() - current.top())));
    place(item, QRectF(current.topLeft(), QSizeF(width, height)));
}

QMap<DesignDocument::Side, QString> DesignDocument::offPaper(const DesignItem &item, const QRectF &wanted) const
{
    QMap<Side, QString> problems;
    if (!isValid(item) || item.kind == DesignItem::Page)
        return problems;
    const QSizeF page = m_project.pageSize();
    const QRectF current = rect(item);
    const auto why = [](const char *what, double end, const char *across, double paper) {
        return tr("non entra nel foglio: %1 a %2 mm e il foglio è %3 %4 mm")
            .arg(tr(what), millimetresText(end), tr(across), millimetresText(paper));
    };
    const char *wide = QT_TRANSLATE_NOOP("DesignDocument", "largo");
    const char *object = QT_TRANSLATE_NOOP("DesignDocument", "l'oggetto arriverebbe");
    const char *columns = QT_TRANSLATE_NOOP("DesignDocument", "le colonne della tabella arriverebbero");
    // Each part typed that would take the object off the paper.
    const auto refuse = [&](Side side, double typed, double kept, const QString &reason) {
        if (typed != kept)
            problems.insert(side, reason);
    };
    // Columns are checked only against the paper's width, further down, since their height follows
    // the table.
    if (item.kind != DesignItem::Column && wanted.right() > page.width() + layout::kEpsilon) {
        const QString reason = why(object, wanted.right(), wide, page.width());
        refuse(Side::Left, wanted.left(), current.left(), reason);
        refuse(Side::Width, wanted.width(), current.width(), reason);
    }
    if (item.kind != DesignItem::Column && wanted.bottom() > page.height() + layout::kEpsilon) {
        const QString reason = why(object, wanted.bottom(), QT_TRANSLATE_NOOP("DesignDocument", "alto"), page.height());
        refuse(Side::Top, wanted.top(), current.top(), reason);
        refuse(Side::Height, wanted.height(), current.height(), reason);
    }
    // The table's columns start at its left, one beside the other.
    if (item.kind == DesignItem::Table || item.kind == DesignItem::Column) {
        const double right = PaperFit::columnsRight(*m_project.table);
        // Moving a table shifts the columns' right end by the change in its left; resizing a
        // column shifts it by the change in width. Columns ending at 190 mm, with a 40 mm column
        // typed as 70, end at 220 mm.
        const double end = item.kind == DesignItem::Table ? right - current.left() + wanted.left()
                                                          : right - current.width() + wanted.width();
        // The columns are only checked when the plain test found nothing on left or width, so each
        // of those sides gets at most one reason.
        if (end > page.width() + layout::kEpsilon && !problems.contains(Side::Left) && !problems.contains(Side::Width)) {
            const QString reason = why(columns, end, wide, page.width());
            if (item.kind == DesignItem::Table)
                refuse(Side::Left, wanted.left(), current.left(), reason);
            else
                refuse(Side::Width, wanted.width(), current.width(), reason);
        }
    }
    return problems;
}

QString DesignDocument::columnsBeyondBox(const TextObject &text, const QRectF &place, const QList<TextColumn> &columns)
{
    const QRectF box = PaperFit::textBox(text, place);
    // Columns start at the box's left, and only a reach beyond the box's right, by more than
    // kEpsilon, is reported.
    const double reach = box.left() + PaperFit::width(columns);
    return reach > box.right() + layout::kEpsilon ? columnsReach(reach, box.right()) : QString();
}

QStringList DesignDocument::paperProblems() const
{
    QStringList problems;
    const QList<PaperFit::Overreach> overreaches = PaperFit::overreaches(m_project);
    for (const PaperFit::Overreach &over : overreaches) {
        // An overreach without a text index belongs to the table.
        const DesignItem item = over.text >= 0 ? DesignItem{DesignItem::Text, int(over.text)} : DesignItem{DesignItem::Table, -1};
        const QString name = label(item).trimmed();
        const QString reach = millimetresText(over.reach);
        const QString limit = millimetresText(over.limit);
        switch (over.what) {
        case PaperFit::Overreach::Text:
        case PaperFit::Overreach::Table:
            problems << (over.across ? tr("\"%1\" non entra nel foglio: arriverebbe a %2 mm e il foglio è largo %3 mm")
                                     : tr("\"%1\" non entra nel foglio: arriverebbe a %2 mm e il foglio è alto %3 mm"))
                            .arg(name, reach, limit);
            break;
        case PaperFit::Overreach::TableColumns:
            problems << tr("\"%1\" non entra nel foglio: le sue colonne arriverebbero a %2 mm e il foglio è largo %3 mm")
                            .arg(name, reach, limit);
            break;
        case PaperFit::Overreach::ListColumns:
            problems << tr("\"%1\" non entra nel suo riquadro: %2").arg(name, columnsReach(over.reach, over.limit));
            break;
        }
    }
    return problems;
}

QStringList DesignDocument::fileProblems() const
{
    QStringList problems;
    const QLocale locale;
    if (m_project.texts.size() > ReportProject::kMaxTexts)
        problems << tr("Il progetto ha %1 testi: un progetto di stampa ne ha al più %2")
                        .arg(locale.toString(m_project.texts.size()), locale.toString(ReportProject::kMaxTexts));
    if (m_project.table && m_project.table->columns.size() > ReportProject::kMaxColumns)
        problems << tr("\"%1\" ha %2 colonne: una tabella ne ha al più %3")
                        .arg(label({DesignItem::Table, -1}), locale.toString(m_project.table->columns.size()),
                             locale.toString(ReportProject::kMaxColumns));
    for (const ReportProject::LongLine &line : m_project.longLines())
        problems << tr("\"%1\": il valore di \"%2\" è troppo lungo: nel file sarebbe una riga di %3 caratteri e una "
                       "riga ne ha al più %4")
                        .arg(label(line.object).trimmed(), line.key, locale.toString(line.length),
                             locale.toString(ReportProject::kMaxLineLength));
    return problems;
}

QString DesignDocument::readBackProblem(const QByteArray &text) const
{
    QString error;
    const std::optional<ReportProject> read = ReportProject::parse(text, &error);
    if (!read)
        return tr("Il file del progetto non si rileggerebbe: %1").arg(error);
    // When the read project differs, the first item whose own parts differ is named; if every item
    // matches, a general message is given.
    if (*read == m_project)
        return {};
    for (const DesignItem &item : items()) {
        if (!sameObject(m_project, *read, item))
            return tr("\"%1\" non si rileggerebbe dal file come è ora").arg(label(item).trimmed());
    }
    return tr("Il file del progetto non si rileggerebbe come il progetto è ora");
}

void DesignDocument::place(const DesignItem &item, const QRectF &placed)
{
    if (!isValid(item) || item.kind == DesignItem::Page)
        return;
    if (item.kind == DesignItem::Column) {
        // A column's place holds only its width; its position follows from the table and the
        // columns before it.
        double &target = m_project.table->columns[item.index].width;
        if (target != placed.width()) {
            target = placed.width();
            m_modified = true;
        }
        return;
    }
    QRectF &target = item.kind == DesignItem::Text ? m_project.texts[item.index].rect : m_project.table->rect;
    // The modified flag is set only when the place really changes.
    if (target != placed) {
        target = placed;
        m_modified = true;
    }
}

void DesignDocument::keepUnread(const DesignItem &item, const QString &box, const QString &label, const QString &text,
                                const QString &problem)
{
    // A box typed in again keeps its place in the list of what does not read.
    for (Unread &unread : m_unread) {
        // Entries are keyed by item and box together, so each box of an object has at most one.
        if (unread.item == item && unread.box == box) {
            unread = {item, box, label, text, problem};
            return;
        }
    }
    m_unread.append({item, box, label, text, problem});
}

void DesignDocument::forgetUnread(const DesignItem &item, const QString &box)
{
    m_unread.removeIf([&](const Unread &unread) { return unread.item == item && unread.box == box; });
}

// The pointer is only good until m_unread next changes.
const QString *DesignDocument::unreadText(const DesignItem &item, const QString &box) const
{
    for (const Unread &unread : m_unread) {
        if (unread.item == item && unread.box == box)
            return &unread.text;
    }
    return nullptr;
}

QStringList DesignDocument::unreadProblems() const
{
    QStringList problems;
    for (const Unread &unread : m_unread)
        problems << DesignerInput::problemText(unread.label, unread.problem, label(unread.item).trimmed());
    return problems;
}

DesignItem DesignDocument::hitTest(const QPointF &point, double handle, bool *onHandle) const
{
    // The handle is the bottom-right corner, within handle distance on both axes.
    const auto handleHit = [&](const QRectF &rect) {
        return qAbs(point.x() - rect.right()) <= handle && qAbs(point.y() - rect.bottom()) <= handle;
    };
    const auto within = [&](const QRectF &rect) {
        return rect.adjusted(-handle, -handle, handle, handle).contains(point);
    };
    if (onHandle)
        *onHandle = false;
    // Texts are searched from last to first, so where texts overlap the last in the list wins;
    // texts are found before the table.
    for (int i = int(m_project.texts.size()) - 1; i >= 0; --i) {
        const QRectF &rect = m_project.texts[i].rect;
        if (within(rect)) {
            if (onHandle)
                *onHandle = handleHit(rect);
            return {DesignItem::Text, i};
        }
    }
    // Inside the table its corner handle comes first, then a column under the point; anywhere else
    // in the table answers the table itself.
    if (m_project.table && within(m_project.table->rect)) {
        if (handleHit(m_project.table->rect)) {
            if (onHandle)
                *onHandle = true;
            return {DesignItem::Table, -1};
        }
        for (int i = 0; i < m_project.table->columns.size(); ++i) {
            if (rect({DesignItem::Column, i}).contains(point))
                return {DesignItem::Column, i};
        }
        return {DesignItem::Table, -1};
    }
    return {DesignItem::Page, -1};
}

QString *DesignDocument::content(const DesignItem &item)
{
    if (!isValid(item))
        return nullptr;
    if (item.kind == DesignItem::Text)
        return &m_project.texts[item.index].content;
    if (item.kind == DesignItem::Column)
        return &m_project.table->columns[item.index].content;
    return nullptr;
}

void DesignDocument::insertReference(const DesignItem &item, const QString &name, int position)
{
    QString *text = content(item);
    if (!text || name.isEmpty())
        return;
    // A reference is the name in braces; a position outside the content appends it at the end.
    const QString reference = QLatin1Char('{') + name + QLatin1Char('}');
    if (position < 0 || position > text->size())
        position = int(text->size());
    text->insert(position, reference);
    m_modified = true;
}

QStringList DesignDocument::unknownNames() const
{
    QStringList contents;
    for (const TextObject &text : m_project.texts)
        contents << text.content;
    if (m_project.table) {
        for (const TableColumn &column : m_project.table->columns)
            contents << column.title << column.content;
    }
    QStringList unknown;
    for (const QString &content : contents) {
        // Checks both the names used in the content and those in its formats. The page number and
        // page count names are always known, and each unknown name is listed once, in order of
        // first use.
        for (const QString &name : contentNames(content) + formatNames(content)) {
            const bool builtIn = name == QLatin1String(kPageNumberName) || name == QLatin1String(kPageCountName);
            if (!builtIn && !m_variables.find(name) && !m_fields.find(name) && !unknown.contains(name))
                unknown << name;
        }
    }
    return unknown;
}

QStringList DesignDocument::newUnknownNames() const
{
    QStringList names = unknownNames();
    // Names already unknown when the document was opened are not reported again.
    names.removeIf([this](const QString &name) { return m_unknownAtOpening.contains(name); });
    return names;
}

QStringList DesignDocument::contentProblems() const
{
    QStringList problems;
    const auto check = [&](const DesignItem &item, const QString &box, const QString &content) {
        const auto reading = DesignerInput::content(content);
        // Each text's content and each column's title and content are read, giving one problem for
        // each box that does not read.
        if (!reading.value)
            problems << DesignerInput::problemText(box, reading.problem, label(item).trimmed());
    };
    for (int i = 0; i < m_project.texts.size(); ++i)
        check({DesignItem::Text, i}, tr("Contenuto"), m_project.texts[i].content);
    if (m_project.table) {
        for (int i = 0; i < m_project.table->columns.size(); ++i) {
            check({DesignItem::Column, i}, tr("Titolo"), m_project.table->columns[i].title);
            check({DesignItem::Column, i}, tr("Contenuto"), m_project.table->columns[i].content);
        }
    }
    return problems;
}

ReportDocument DesignDocument::sample(int lines) const
{
    // Lays out the project with the given number of copies of the field definitions as its rows; a
    // negative count gives none.
    return ReportLayoutEngine::layout(m_project, m_variables, QList<Definitions>(qMax(0, lines), m_fields));
}

} // namespace amb::report
