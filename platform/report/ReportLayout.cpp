#include "ReportLayout.h"

#include "Amounts.h"
#include "ContinuedLists.h"
#include "Dates.h"
#include "PaperFit.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace amb::report {

namespace {

using namespace layout;

// Cell padding, in millimetres.
constexpr double kCellPadX = 1.0;
constexpr double kCellPadY = 0.6;
// The longest text a content gives, however many values it repeats.
constexpr qsizetype kMaxContentLength = 100000;

} // namespace

// --- definitions and contents -----------------------------------------------------------

void Definitions::define(const QString &name, const QString &value)
{
    if (const qsizetype index = indexOf(name); index >= 0) {
        m_entries[index].value = value;
        return;
    }
    const qsizetype index = m_entries.size();
    m_index.insert(name.toCaseFolded(), index);
    m_spelled.insert(name, index);
    m_entries.append({name, value});
}

void Definitions::clear()
{
    m_entries.clear();
    m_index.clear();
    m_spelled.clear();
}

const QString *Definitions::find(const QString &name) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? nullptr : &m_entries.at(index).value;
}

qsizetype Definitions::indexOf(const QString &name) const
{
    if (const auto spelled = m_spelled.constFind(name); spelled != m_spelled.constEnd())
        return *spelled;
    const auto folded = m_index.constFind(name.toCaseFolded());
    if (folded == m_index.constEnd())
        return -1;
    m_spelled.insert(name, *folded);
    return *folded;
}

QString Definitions::text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Amounts::plainText(value.toDouble());
    case QMetaType::QDate:
        return Dates::toDisplay(value.toDate());
    default:
        return value.toString();
    }
}

namespace {

// Calls `visit` with each name a content line refers to between braces
// (the part before any "|"), with its position in the line.
template<typename Visit>
void forEachName(const QString &line, Visit visit)
{
    qsizetype i = 0;
    while (i < line.size()) {
        const qsizetype open = line.indexOf(QLatin1Char('{'), i);
        if (open < 0)
            return;
        if (open + 1 < line.size() && line.at(open + 1) == QLatin1Char('{')) {
            i = open + 2;
            continue;
        }
        const qsizetype close = line.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            return;
        const qsizetype bar = line.indexOf(QLatin1Char('|'), open + 1);
        const qsizetype end = bar >= 0 && bar < close ? bar : close;
        visit(open + 1, end - open - 1);
        i = close + 1;
    }
}

bool repeats(const QString &line)
{
    bool starred = false;
    forEachName(line, [&](qsizetype from, qsizetype length) {
        starred = starred || QStringView(line).mid(from, length).contains(QLatin1Char('*'));
    });
    return starred;
}

// The line with the "*" of its names replaced by `number`.
QString numbered(const QString &line, int number)
{
    QString result = line;
    QList<QPair<qsizetype, qsizetype>> names;
    forEachName(line, [&](qsizetype from, qsizetype length) { names.prepend({from, length}); });
    const QString digits = QString::number(number);
    for (const auto &[from, length] : names)
        result.replace(from, length, line.mid(from, length).replace(QLatin1Char('*'), digits));
    return result;
}

// Whether any name of a line has a value that is not empty.
bool anyValue(const QString &line, const Lookup &lookup)
{
    bool found = false;
    forEachName(line, [&](qsizetype from, qsizetype length) {
        const QString *value = lookup(line.mid(from, length).trimmed());
        found = found || (value && !value->isEmpty());
    });
    return found;
}

// The list a repeated name belongs to: its text before the last "." ahead
// of the "*" ("RIEP_IVA" of "RIEP_IVA.Desc_IVA_*").
QString listOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'), name.indexOf(QLatin1Char('*')));
    return dot < 0 ? name : name.left(dot);
}

// The repeated names of a line.
QStringList starredNames(const QString &line)
{
    QStringList names;
    forEachName(line, [&](qsizetype from, qsizetype length) {
        const QString name = line.mid(from, length).trimmed();
        if (name.contains(QLatin1Char('*')))
            names << name;
    });
    return names;
}

// The most lines a repeated line gives.
constexpr int kMaxRepeats = 10000;

// A content read once into its plain text and the names it shows, each
// with its format, so that filling it in only looks the values up.
class ContentTemplate
{
public:
    explicit ContentTemplate(const QString &content = QString());
    QString fill(const Lookup &lookup) const;
    // The first thing of the content that does not read; "" for none.
    const QString &problem() const { return m_problem; }
    // The names its formats take their decimals from.
    QStringList formatNames() const
    {
        QStringList names;
        for (const Piece &piece : m_pieces) {
            if (piece.decimalsNamed)
                names << piece.format;
        }
        return names;
    }

private:
    struct Piece
    {
        QString text;  // the plain text, or the name shown
        bool named = false;
        QString format;  // of a name; for "#Other" the name Other
        bool decimalsNamed = false;
        // The part between "[[" and "]]" the piece belongs to (-1 none):
        // shown only when one of its values is not empty.
        int part = -1;
    };
    QList<Piece> m_pieces;
    QString m_problem;
};

// What a value's format asks: "2" two decimals (any count 0 to 9), "data"
// a date; Unknown for a format no value takes.
enum class FormatKind { Decimals, Date, Unknown };

FormatKind formatKind(const QString &format)
{
    if (format.size() == 1 && format.at(0).isDigit())
        return FormatKind::Decimals;
    if (format.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return FormatKind::Date;
    return FormatKind::Unknown;
}

QString expandLine(const QString &content, const Lookup &lookup);

// Calls `visit` with each line of a content as it shows, before its values
// are filled in: a line whose names hold "*" once for each entry, with the
// entry's number in place of "*", for as long as one of its names, or of
// its lists' names, has a value. Stops when `visit` answers false.
template<typename Visit>
void forEachLine(const QString &content, const Lookup &lookup, const QStringList &listNames, Visit visit)
{
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!repeats(line)) {
            if (!visit(line))
                return;
            continue;
        }
        QStringList lists;
        for (const QString &name : starredNames(line))
            lists << listOf(name);
        QStringList companions;
        for (const QString &name : listNames) {
            if (lists.contains(listOf(name)))
                companions << name;
        }
        const auto companionValue = [&](int number) {
            const QString digits = QString::number(number);
            return std::any_of(companions.cbegin(), companions.cend(), [&](QString name) {
                const QString *value = lookup(name.replace(QLatin1Char('*'), digits));
                return value && !value->isEmpty();
            });
        };
        for (int number = 1; number <= kMaxRepeats; ++number) {
            const QString one = numbered(line, number);
            if (!anyValue(one, lookup) && !companionValue(number))
                break;
            if (!visit(one))
                return;
        }
    }
}

// The rows of a text with columns: each line of its content, its cells
// the parts between tabs, each filled in on its own (a value's tab or new
// line stays in its cell). Lines stop once the cells hold the longest text
// a content gives.
QList<QStringList> expandRows(const QString &content, const Lookup &lookup, const QStringList &listNames)
{
    QList<QStringList> rows;
    qsizetype length = 0;
    forEachLine(content, lookup, listNames, [&](const QString &line) {
        QStringList cells;
        for (const QString &cell : line.split(QLatin1Char('\t'))) {
            cells << expandLine(cell, lookup);
            length += cells.last().size() + 1;
        }
        rows << cells;
        return length < kMaxContentLength;
    });
    return rows;
}

} // namespace

QString expandContent(const QString &content, const Lookup &lookup, const QStringList &listNames)
{
    if (!content.contains(QLatin1Char('*')))
        return expandLine(content, lookup);
    QStringList out;
    qsizetype length = 0;
    forEachLine(content, lookup, listNames, [&](const QString &line) {
        out << expandLine(line, lookup);
        length += out.last().size() + 1;
        return length <= kMaxContentLength;
    });
    QString text = out.join(QLatin1Char('\n'));
    text.truncate(kMaxContentLength);
    return text;
}

QStringList repeatedNames(const QStringList &contents)
{
    QStringList names;
    for (const QString &content : contents) {
        for (const QString &line : content.split(QLatin1Char('\n'))) {
            for (const QString &name : starredNames(line)) {
                if (!names.contains(name))
                    names << name;
            }
        }
    }
    return names;
}

bool repeatsLines(const QString &content)
{
    const QStringList lines = content.split(QLatin1Char('\n'));
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return repeats(line); });
}

namespace {

ContentTemplate::ContentTemplate(const QString &content)
{
    const qsizetype size = content.size();
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            m_pieces.append({std::exchange(literal, QString()), false, QString(), false});
    };
    // The part open ("[[" read, its "]]" ahead), and where its pieces start.
    int parts = 0;
    bool inPart = false;
    qsizetype partStart = 0;
    const qsizetype lastClose = content.lastIndexOf(QLatin1String("]]"));
    const auto startsPart = [&](qsizetype i) {
        return !inPart && i + 1 < size && content.at(i + 1) == QLatin1Char('[') && lastClose >= i + 2;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = content.at(i);
        if (c == QLatin1Char('[') && startsPart(i)) {
            endLiteral();
            inPart = true;
            partStart = m_pieces.size();
            ++i;
        } else if (inPart && c == QLatin1Char(']') && i + 1 < size && content.at(i + 1) == QLatin1Char(']')) {
            endLiteral();
            inPart = false;
            const auto part = m_pieces.begin() + partStart;
            if (std::any_of(part, m_pieces.end(), [](const Piece &piece) { return piece.named; })) {
                for (auto piece = part; piece != m_pieces.end(); ++piece)
                    piece->part = parts;
                ++parts;
            } else {
                // Brackets around no value are text.
                m_pieces.insert(partStart, {QStringLiteral("[["), false, QString(), false});
                m_pieces.append({QStringLiteral("]]"), false, QString(), false});
            }
            ++i;
        } else if (c == QLatin1Char('{')) {
            if (i + 1 < size && content.at(i + 1) == QLatin1Char('{')) {
                literal += c;
                ++i;
                continue;
            }
            const qsizetype close = content.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0) {
                if (m_problem.isEmpty()) {
                    m_problem = QCoreApplication::translate("ReportLayout", "\"{\" senza \"}\" in \"%1\"")
                                    .arg(QStringView(content).mid(i, 40).toString());
                }
                literal += QStringView(content).mid(i);
                break;
            }
            const QStringView inside = QStringView(content).mid(i + 1, close - i - 1);
            const qsizetype bar = inside.lastIndexOf(QLatin1Char('|'));
            Piece named;
            named.text = (bar < 0 ? inside : inside.left(bar)).trimmed().toString();
            named.named = true;
            if (bar >= 0) {
                named.format = inside.mid(bar + 1).trimmed().toString();
                // "#Name": as many decimals as the variable Name says (a print
                // currency's decimals, say).
                if (named.format.startsWith(QLatin1Char('#'))) {
                    named.format = named.format.mid(1).trimmed();
                    named.decimalsNamed = true;
                }
                const bool reads = named.decimalsNamed ? !named.format.isEmpty()
                                                       : formatKind(named.format) != FormatKind::Unknown;
                if (!reads && m_problem.isEmpty()) {
                    m_problem = QCoreApplication::translate("ReportLayout",
                                                            "formato \"%1\" sconosciuto in \"{%2}\" (ammessi: una "
                                                            "cifra da 0 a 9 per i decimali, data, # e il nome del "
                                                            "valore che dice i decimali)")
                                    .arg(inside.mid(bar + 1).trimmed().toString(), inside.toString());
                }
            }
            endLiteral();
            m_pieces.append(std::move(named));
            i = close;
        } else if (c == QLatin1Char('}') && i + 1 < size && content.at(i + 1) == QLatin1Char('}')) {
            literal += c;
            ++i;
        } else {
            literal += c;
        }
    }
    endLiteral();
}

QString ContentTemplate::fill(const Lookup &lookup) const
{
    if (m_pieces.size() == 1 && !m_pieces.first().named)
        return m_pieces.first().text.left(kMaxContentLength);
    QString out;
    // The part being filled in: where its text starts, and whether one of
    // its values is not empty.
    int part = -1;
    qsizetype partStart = 0;
    bool partShown = false;
    const auto endPart = [&] {
        if (part >= 0 && !partShown)
            out.truncate(partStart);
        part = -1;
    };
    for (const Piece &piece : m_pieces) {
        if (out.size() >= kMaxContentLength)
            break;
        if (piece.part != part) {
            endPart();
            part = piece.part;
            partStart = out.size();
            partShown = false;
        }
        if (!piece.named) {
            out += piece.text;
            continue;
        }
        const QString *value = lookup(piece.text);
        if (!value)
            continue;
        partShown = partShown || !value->trimmed().isEmpty();
        if (piece.decimalsNamed) {
            const QString *decimals = lookup(piece.format);
            bool ok = false;
            const int count = decimals ? decimals->trimmed().toInt(&ok) : 0;
            out += ok && count >= 0 && count <= 9 ? formatValue(*value, QString::number(count)) : *value;
        } else {
            out += piece.format.isEmpty() ? *value : formatValue(*value, piece.format);
        }
    }
    endPart();
    out.truncate(kMaxContentLength);
    return out;
}

QString expandLine(const QString &content, const Lookup &lookup)
{
    return ContentTemplate(content).fill(lookup);
}
} // namespace

QString formatValue(const QString &value, const QString &format)
{
    const FormatKind kind = formatKind(format);
    if (kind == FormatKind::Decimals) {
        const int decimals = format.at(0).digitValue();
        std::optional<double> number = Amounts::parse(value);
        if (!number) {
            bool ok = false;
            const double plain = value.trimmed().toDouble(&ok);
            if (!ok)
                return value;
            number = plain;
        }
        return Amounts::groupedText(*number, decimals);
    }
    if (kind == FormatKind::Date) {
        const QDate date = Dates::fromIso(value.left(10));
        return date.isValid() ? Dates::toDisplay(date) : value;
    }
    return value;
}

QStringList contentNames(const QString &content)
{
    QStringList names;
    expandContent(content, [&names](const QString &name) -> const QString * {
        names << name;
        return nullptr;
    });
    return names;
}

QStringList formatNames(const QString &content)
{
    return ContentTemplate(content).formatNames();
}

QString contentProblem(const QString &content)
{
    return ContentTemplate(content).problem();
}

QString ReportPage::plainText() const
{
    QList<const PlacedText *> sorted;
    for (const PlacedText &text : texts)
        sorted << &text;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PlacedText *a, const PlacedText *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > kEpsilon)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList lines;
    for (const PlacedText *text : sorted)
        lines << text->text;
    return lines.join(QLatin1Char('\n'));
}

// --- the layout -------------------------------------------------------------------------

struct ReportLayoutEngine::Private
{
    ReportProject project;
    // The repeated names of the project's texts: the lists they make.
    QStringList listNames;
    // The contents read once: of each text (those that repeat no line), and
    // the titles and contents of the table's columns.
    QList<ContentTemplate> textContents;
    QList<bool> textRepeats;
    // How many lines at the top of each list (a text with columns or a
    // repeated line) show no value: its headings; and whether any line of
    // it shows one.
    QList<int> headingRows;
    QList<bool> listsValues;
    QList<ContentTemplate> columnTitles;
    QList<ContentTemplate> columnContents;
    TextMeasure measure;
    LinePlacer lines{measure};
    ListPlacer lists{measure};
    // What lists of the last page leave for the pages added after it.
    ContinuedLists continued{project, lists};
    std::shared_ptr<PageStore> store;
    // The page being laid out; the ones before it are in the store.
    ReportPage page;
    bool pageOpen = false;
    bool finished = false;
    // The objects of both the first and the last page wait on the first
    // page until it is known whether it is also the last.
    bool firstAndLastWaiting = false;
    double cursor = 0.0;

    // The page number as shown, kept while the pages keep their number.
    int shownNumber = 0;
    QString shownNumberText;

    Lookup lookup(const Definitions &first, const Definitions &second, int pageNumber)
    {
        if (pageNumber != shownNumber || shownNumberText.isEmpty()) {
            shownNumber = pageNumber;
            shownNumberText = QString::number(pageNumber);
        }
        static const QString mark(kPageCountMark);
        return [&first, &second, &page = shownNumberText](const QString &name) -> const QString * {
            if (name == QLatin1String(kPageNumberName))
                return &page;
            if (name == QLatin1String(kPageCountName))
                return &mark;
            if (const QString *value = first.find(name))
                return value;
            return second.find(name);
        };
    }

    void placeText(ReportPage &page, qsizetype index, const Definitions &variables, const Definitions &fields,
                   bool goesOn = false)
    {
        const TextObject &object = project.texts.at(index);
        const Lookup values = lookup(variables, fields, page.number);
        const QRectF box = PaperFit::textBox(object);
        if (!object.columns.isEmpty()) {
            placeList(page, index, expandRows(object.content, values, listNames), box, goesOn);
        } else if (textRepeats.at(index)) {
            QString text = expandContent(object.content, values, listNames);
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            QList<QStringList> rows;
            for (const QString &line : text.split(QLatin1Char('\n')))
                rows.append({line});
            placeList(page, index, rows, box, goesOn);
        } else {
            QString text = object.content.contains(QLatin1Char('*')) ? expandContent(object.content, values, listNames)
                                                                      : textContents.at(index).fill(values);
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            placeWrapped(page, text, box, object.font, object.align);
        }
        if (object.frame)
            page.frames.append(object.rect);
    }

    // A text wrapped at blanks within a box, in the largest size down to the
    // legible one in which the box holds all of it.
    void placeWrapped(ReportPage &page, const QString &text, const QRectF &box, const FontSpec &own, Align align)
    {
        // The lines of the size last tried, kept for when it is the one chosen.
        TextMeasure::Lines wrappedLines;
        double wrappedSize = 0.0;
        const auto wrapped = [&](const FontSpec &font) -> const TextMeasure::Lines & {
            if (font.size != wrappedSize) {
                wrappedLines = measure.wrap(text, font, box.width(), measure.linesIn(box.height(), font));
                wrappedSize = font.size;
            }
            return wrappedLines;
        };
        const FontSpec font = LinePlacer::largestFitting(own, [&](const FontSpec &font) { return !wrapped(font).cut; });
        lines.place(page, wrapped(font), box, font, align);
    }

    // A list: its rows one under the other from the box's top, in the
    // largest size down to the legible one in which the box holds every
    // row. When even that leaves some out, a list that `goesOn` shows in
    // its own size the whole rows its box holds and, under them, that it
    // goes on, and keeps the others, with its headings, for the pages added
    // after the last (`continued`); any other list ends the last row it
    // shows with the mark. A list whose rows all show nothing shows nothing,
    // not even its headings.
    void placeList(ReportPage &page, qsizetype index, const QList<QStringList> &rows, const QRectF &box, bool goesOn)
    {
        const TextObject &object = project.texts.at(index);
        const qsizetype headings = qMin(qsizetype(headingRows.at(index)), rows.size());
        if (listsValues.at(index) && std::all_of(rows.cbegin() + headings, rows.cend(), ListGrid::blank))
            return;
        const ListShape shape = ListShape::of(object, box);
        ListGrid shown;
        double shownSize = 0.0;
        const auto laidOut = [&](const FontSpec &font) -> const ListGrid & {
            if (font.size != shownSize) {
                shown = lists.grid(rows, headings, shape, ListFonts::of(object, font.size), box.height());
                shownSize = font.size;
            }
            return shown;
        };
        const FontSpec font =
            LinePlacer::largestFitting(object.font, [&](const FontSpec &font) { return laidOut(font).whole; });
        laidOut(font);
        if (!shown.whole && goesOn) {
            // A line under the rows says where the list goes on.
            const ListFonts own = ListFonts::of(object);
            const double mark = measure.lineHeight(own.mark());
            shown = lists.grid(rows, headings, shape, own, box.height() - mark);
            qsizetype kept = shown.rows.size();
            if (kept > 0 && shown.rows.last().cut())
                --kept;
            shown.rows.resize(kept);
            const double height = lists.place(page, shown, box.top());
            continued.add(index, rows.mid(0, headings), rows.mid(qMax(kept, headings)),
                          QRectF(box.left(), box.top() + height, box.width(), mark));
            return;
        }
        if (!shown.whole && !shown.rows.isEmpty()) {
            ListGrid::Row &last = shown.rows.last();
            if (!last.cut())
                last.cells.first().cut = true;
        }
        lists.place(page, shown, box.top());
    }

    // One row of the table: the cells' wrapped lines and the row's height.
    struct Row
    {
        QList<TextMeasure::Lines> cells;
        double height = 0.0;
    };

    Row row(const QStringList &texts, const FontSpec &font)
    {
        const TableObject &table = *project.table;
        Row result;
        int most = 1;
        // A line never grows beyond the table's height.
        const int maxLines = measure.linesIn(table.rect.height(), font);
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            result.cells << measure.wrap(texts.value(i), font, table.columns[i].width - 2 * kCellPadX, maxLines);
            most = qMax(most, int(result.cells.last().lines.size()));
        }
        result.height = most * measure.lineHeight(font) + 2 * kCellPadY;
        return result;
    }

    // The cells of a table line as its page keeps them: whole, unless a
    // cell shows only part of its text (cut for want of lines, or a word
    // wider than its cell even in the smallest size): then what its lines
    // can show, so that a page costs no more than it shows.
    QStringList keptCells(QStringList cells, const Row &row)
    {
        const TableObject &table = *project.table;
        FontSpec smallest = table.font;
        smallest.size = kSmallestSize;
        for (qsizetype i = 0; i < cells.size() && i < row.cells.size(); ++i) {
            const qsizetype most = measure.mostCharacters(table.columns[i].width - 2 * kCellPadX, smallest);
            const QStringList &lines = row.cells[i].lines;
            const bool part = row.cells[i].cut || std::any_of(lines.cbegin(), lines.cend(), [most](const QString &line) {
                                  return line.size() > most;
                              });
            if (!part)
                continue;
            qsizetype shown = 0;
            for (const QString &line : lines)
                shown += qMin(line.size(), most) + 1;
            cells[i].truncate(shown);
        }
        return cells;
    }

    void placeRow(ReportPage &page, const Row &row, const FontSpec &font, double bottom)
    {
        const TableObject &table = *project.table;
        const double height = qMin(row.height, qMax(0.0, bottom - cursor));
        double x = table.rect.left();
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const TableColumn &column = table.columns[i];
            const QRectF cell(x, cursor, column.width, height);
            lines.place(page, row.cells[i], cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY), font,
                        column.align);
            if (table.grid)
                page.frames.append(cell);
            x += column.width;
        }
        cursor += height;
    }

    void placeHeadings(ReportPage &page, const Definitions &variables, const Definitions &fields)
    {
        const TableObject &table = *project.table;
        QStringList titles;
        const Lookup values = lookup(variables, fields, page.number);
        for (const ContentTemplate &title : columnTitles)
            titles << title.fill(values);
        placeRow(page, row(titles, table.headingFont), table.headingFont, table.rect.bottom());
        if (!table.grid)
            page.rules.append(QLineF(table.rect.left(), cursor, PaperFit::columnsRight(table), cursor));
        page.headings = true;
    }

    static bool showsOn(PageSet pages, int number, bool last)
    {
        switch (pages) {
        case PageSet::All:
            return true;
        case PageSet::First:
            return number == 1;
        case PageSet::Last:
            return last;
        case PageSet::FirstAndLast:
            return number == 1 || last;
        }
        return false;
    }

    // Where the table must end on the last page so that the last page's
    // objects placed over it keep their room.
    double lastPageLimit() const
    {
        const TableObject &table = *project.table;
        double limit = table.rect.bottom();
        for (const TextObject &object : project.texts) {
            if (object.pages != PageSet::Last && object.pages != PageSet::FirstAndLast)
                continue;
            const bool across = object.rect.left() < table.rect.right() && object.rect.right() > table.rect.left();
            if (across && object.rect.top() > table.rect.top() && object.rect.top() < limit)
                limit = object.rect.top();
        }
        return limit;
    }
};

ReportLayoutEngine::ReportLayoutEngine(const ReportProject &project, std::shared_ptr<PageStore> store)
    : d(std::make_unique<Private>())
{
    d->project = PaperFit::printed(project);
    QStringList contents;
    for (const TextObject &object : d->project.texts) {
        contents << object.content;
        d->textContents << ContentTemplate(object.content);
        d->textRepeats << repeatsLines(object.content);
        int headings = 0;
        bool values = false;
        if (!object.columns.isEmpty() || d->textRepeats.last()) {
            for (const QString &line : object.content.split(QLatin1Char('\n'))) {
                if (!contentNames(line).isEmpty()) {
                    values = true;
                    break;
                }
                ++headings;
            }
        }
        d->headingRows << headings;
        d->listsValues << values;
    }
    d->listNames = repeatedNames(contents);
    d->store = store ? std::move(store) : PageStore::inMemory();
    if (d->project.table && d->project.table->columns.isEmpty())
        d->project.table.reset();
    if (d->project.table) {
        for (const TableColumn &column : d->project.table->columns) {
            d->columnTitles << ContentTemplate(column.title);
            d->columnContents << ContentTemplate(column.content);
        }
    }
}

ReportLayoutEngine::~ReportLayoutEngine() = default;

void ReportLayoutEngine::newPage(const Definitions &variables, const Definitions &fields)
{
    if (d->pageOpen) {
        // The first page was not the last.
        if (d->firstAndLastWaiting) {
            for (qsizetype i = 0; i < d->project.texts.size(); ++i) {
                if (d->project.texts.at(i).pages == PageSet::FirstAndLast)
                    d->placeText(d->page, i, variables, fields);
            }
            d->firstAndLastWaiting = false;
        }
        d->store->append(d->page);
    }
    ReportPage page;
    page.number = d->store->pageCount() + 1;
    for (qsizetype i = 0; i < d->project.texts.size(); ++i) {
        const PageSet pages = d->project.texts.at(i).pages;
        if (pages == PageSet::All || (page.number == 1 && pages == PageSet::First))
            d->placeText(page, i, variables, fields);
    }
    d->firstAndLastWaiting = page.number == 1;
    d->page = std::move(page);
    d->pageOpen = true;
    d->cursor = d->project.table ? d->project.table->rect.top() : 0.0;
}

bool ReportLayoutEngine::hasPage() const
{
    return d->pageOpen;
}

bool ReportLayoutEngine::pageHasLines() const
{
    return d->pageOpen && !d->page.lines.isEmpty();
}

void ReportLayoutEngine::addLine(const Definitions &variables, const Definitions &fields)
{
    if (d->finished)
        return;
    if (!d->pageOpen)
        newPage(variables, fields);
    if (!d->project.table)
        return;
    const TableObject &table = *d->project.table;
    QStringList cells;
    const Lookup values = d->lookup(fields, variables, d->page.number);
    for (const ContentTemplate &content : d->columnContents)
        cells << content.fill(values);
    Private::Row line = d->row(cells, table.font);

    if (!d->page.headings)
        d->placeHeadings(d->page, variables, fields);
    if (d->cursor + line.height > table.rect.bottom() + kEpsilon && pageHasLines()) {
        newPage(variables, fields);
        d->placeHeadings(d->page, variables, fields);
        // Page numbers in the cells follow the new page.
        cells.clear();
        const Lookup moved = d->lookup(fields, variables, d->page.number);
        for (const ContentTemplate &content : d->columnContents)
            cells << content.fill(moved);
        line = d->row(cells, table.font);
    }
    d->placeRow(d->page, line, table.font, table.rect.bottom());
    d->page.lines.append(d->keptCells(std::move(cells), line));
}

bool ReportLayoutEngine::finish(const Definitions &variables, const Definitions &fields)
{
    if (d->finished)
        return true;
    if (!d->pageOpen)
        newPage(variables, fields);
    if (d->project.table && pageHasLines() && d->cursor > d->lastPageLimit() + kEpsilon) {
        newPage(variables, fields);
        return false;
    }
    // The lists of the last page that do not fit their boxes go on, on
    // pages added after it.
    for (qsizetype i = 0; i < d->project.texts.size(); ++i) {
        const PageSet pages = d->project.texts.at(i).pages;
        if (pages == PageSet::Last || pages == PageSet::FirstAndLast)
            d->placeText(d->page, i, variables, fields, true);
    }
    d->firstAndLastWaiting = false;
    if (!d->continued.isEmpty())
        d->continued.stopOn(d->page);
    while (!d->continued.isEmpty()) {
        newPage(variables, fields);
        d->continued.placeOn(d->page);
    }
    d->finished = true;
    return true;
}

bool ReportLayoutEngine::isFinished() const
{
    return d->finished;
}

int ReportLayoutEngine::pageCount() const
{
    return d->store->pageCount() + (d->pageOpen ? 1 : 0);
}

ReportDocument ReportLayoutEngine::takeDocument(const QString &title)
{
    if (d->pageOpen)
        d->store->append(d->page);
    d->page = ReportPage();
    d->pageOpen = false;
    ReportDocument document;
    document.title = title;
    document.paper = d->project.paper;
    document.orientation = d->project.orientation;
    document.pageSize = d->project.pageSize();
    document.pages = std::exchange(d->store, PageStore::inMemory());
    return document;
}

ReportDocument ReportLayoutEngine::layout(const ReportProject &project, const Definitions &variables,
                                          const QList<Definitions> &lines, const QString &title)
{
    ReportLayoutEngine engine(project);
    const Definitions none;
    engine.newPage(variables, lines.isEmpty() ? none : lines.first());
    for (const Definitions &fields : lines)
        engine.addLine(variables, fields);
    const Definitions &last = lines.isEmpty() ? none : lines.last();
    // The second call always succeeds: the first one left an empty page.
    if (!engine.finish(variables, last))
        engine.finish(variables, last);
    return engine.takeDocument(title);
}

} // namespace amb::report
