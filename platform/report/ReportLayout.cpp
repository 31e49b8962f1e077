#include "ReportLayout.h"

#include "Amounts.h"
#include "Dates.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <list>

namespace amb::report {

namespace {

// Cell padding, in millimetres.
constexpr double kCellPadX = 1.0;
constexpr double kCellPadY = 0.6;
constexpr double kFramePad = 1.0;
constexpr double kEpsilon = 0.001;
// The longest text a content gives, however many values it repeats.
constexpr qsizetype kMaxContentLength = 100000;
// A line too wide for its box is drawn smaller, by steps, down to the
// smallest size (points); what is wider still is cut at the box's edge.
constexpr double kSizeStep = 0.25;
constexpr double kSmallestSize = 2.0;
// A box too short for its lines draws them smaller, by steps, down to this
// size (points; a font smaller still stays as it is), before it leaves any out.
constexpr double kLegibleSize = 6.0;
// The room between the cells of two columns of a text, in millimetres.
constexpr double kColumnGap = 1.0;
// Ends the last line a box shows when its text goes on beyond it.
constexpr QChar kCutMark(0x2026);

// Text is measured on a 1200 dpi device, where glyph advances scale evenly,
// and converted to millimetres.
class Measure
{
public:
    static constexpr double kDpi = 1200.0;

    Measure()
        : m_device(1, 1, QImage::Format_Mono)
    {
        const int dotsPerMetre = qRound(kDpi / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
    }

    // The metrics of a font, made once per font: a report measures in a
    // handful of fonts, most often the one it measured in last.
    const QFontMetricsF &metrics(const FontSpec &font)
    {
        if (m_last && m_last->first == font)
            return m_last->second;
        auto found = std::find_if(m_metrics.begin(), m_metrics.end(),
                                  [&font](const auto &known) { return known.first == font; });
        if (found == m_metrics.end()) {
            m_metrics.push_back({font, QFontMetricsF(font.toFont(), &m_device)});
            found = std::prev(m_metrics.end());
        }
        m_last = &*found;
        return m_last->second;
    }

    double lineHeight(const FontSpec &font) { return toMm(metrics(font).height()); }
    double width(const QString &text, const FontSpec &font) { return toMm(metrics(font).horizontalAdvance(text)); }

    // A text broken into lines: which of them are wider than the width
    // (single words, to be drawn smaller), and whether some of the text was
    // left out for want of lines.
    struct Lines
    {
        QStringList lines;
        QList<qsizetype> wide;
        bool cut = false;
        // False for lines nobody measured: any of them may be wide.
        bool measured = true;

        bool isWide(qsizetype line) const { return !measured || wide.contains(line); }
    };

    // Breaks a text into the lines that fit a width, at blanks only: a word
    // wider than the whole width takes a line of its own, whole, to be drawn
    // smaller there (`fitted`). Stops after `maxLines`, saying whether any
    // text was left out, and never measures more characters than could fit
    // on a line, so a long text costs no more than the lines it shows.
    Lines wrap(const QString &text, const FontSpec &font, double widthMm, int maxLines)
    {
        const QFontMetricsF &fm = metrics(font);
        const double width = qMax(0.0, widthMm) * kDpi / 25.4;
        const qsizetype most = mostCharacters(widthMm, font);
        const auto fits = [&](const QString &piece) {
            return piece.size() <= most && fm.horizontalAdvance(piece) <= width;
        };

        if (maxLines > 0 && !text.contains(QLatin1Char('\n')) && (text.isEmpty() || fits(text)))
            return {{text}, {}, false};
        Lines result;
        const auto add = [&result](const QString &line, bool fitting) {
            if (!fitting)
                result.wide << result.lines.size();
            result.lines << line;
        };
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        // Whether anything but blanks is left from a paragraph's word on.
        const auto leftFrom = [&paragraphs](qsizetype paragraph, const QStringList &words, qsizetype word) {
            for (; word < words.size(); ++word) {
                if (!words.at(word).trimmed().isEmpty())
                    return true;
            }
            for (++paragraph; paragraph < paragraphs.size(); ++paragraph) {
                if (!paragraphs.at(paragraph).trimmed().isEmpty())
                    return true;
            }
            return false;
        };
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            const QString &paragraph = paragraphs.at(p);
            if (result.lines.size() >= maxLines) {
                result.cut = !paragraph.trimmed().isEmpty() || leftFrom(p, {}, 0);
                return result;
            }
            if (paragraph.isEmpty() || fits(paragraph)) {
                add(paragraph, true);
                continue;
            }
            QString line;
            bool lineFits = true;
            const QStringList words = paragraph.split(QLatin1Char(' '));
            for (qsizetype w = 0; w < words.size(); ++w) {
                const QString &word = words.at(w);
                const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                if (fits(candidate)) {
                    line = candidate;
                    lineFits = true;
                    continue;
                }
                if (line.isEmpty()) {
                    // The word alone is wider than the line.
                    line = word;
                    lineFits = false;
                    continue;
                }
                add(line, lineFits);
                if (result.lines.size() >= maxLines) {
                    result.cut = leftFrom(p, words, w);
                    return result;
                }
                line = word;
                lineFits = fits(word);
            }
            add(line, lineFits);
        }
        return result;
    }

    // The font a line is drawn in within a width: its own where the line
    // fits, else smaller, step by step down to the smallest size, so that a
    // word wider than its box is drawn whole.
    FontSpec fitted(const QString &line, FontSpec font, double widthMm)
    {
        if (line.isEmpty() || font.size - kSizeStep < kSmallestSize)
            return font;
        FontSpec smallest = font;
        smallest.size = kSmallestSize;
        // Wider than the box even at the smallest size: no need to measure it.
        if (line.size() > mostCharacters(widthMm, smallest))
            return smallest;
        const double wide = width(line, font);
        if (wide <= widthMm)
            return font;
        // Advances scale with the size: start from the step where it should fit.
        const double steps = std::ceil((font.size - font.size * widthMm / wide) / kSizeStep - kEpsilon);
        const double own = font.size;
        font.size = qMax(own - qMax(1.0, steps) * kSizeStep, kSmallestSize);
        while (font.size - kSizeStep >= kSmallestSize && width(line, font) > widthMm)
            font.size -= kSizeStep;
        // The largest step that fits, should the estimate have gone one too far.
        FontSpec larger = font;
        larger.size += kSizeStep;
        if (larger.size < own - kEpsilon && width(line, larger) <= widthMm)
            return larger;
        return font;
    }

    // A line as it can be drawn within a width in a font: whole when it
    // fits, else cut at the width's edge and ended with the mark (which
    // takes the place of any mark it ended with). Only what could fit is
    // ever measured.
    QString cutToWidth(const QString &line, const FontSpec &font, double widthMm)
    {
        const qsizetype most = mostCharacters(widthMm, font);
        if (line.size() <= most && width(line, font) <= widthMm)
            return line;
        QString kept = line.left(most);
        if (kept.size() == line.size() && kept.endsWith(kCutMark)) {
            kept.chop(1);
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
        }
        // The longest start that fits beside the mark.
        qsizetype fits = 0;
        qsizetype over = kept.size() + 1;
        while (over - fits > 1) {
            qsizetype middle = (fits + over) / 2;
            if (kept.at(middle - 1).isHighSurrogate() && middle - 1 > fits)
                --middle;
            if (width(kept.left(middle) + kCutMark, font) <= widthMm)
                fits = middle;
            else
                over = middle;
        }
        return kept.left(fits) + kCutMark;
    }

    // How many lines of a font a height holds (at least one).
    int linesIn(double heightMm, const FontSpec &font) { return qMax(1, int((heightMm + kEpsilon) / lineHeight(font))); }

    // The most characters of a font a width can hold: none is narrower than
    // a tenth of the line height.
    qsizetype mostCharacters(double widthMm, const FontSpec &font)
    {
        return qsizetype(qMax(0.0, widthMm) / qMax(1e-6, 0.1 * lineHeight(font))) + 1;
    }

private:
    static double toMm(double pixels) { return pixels * 25.4 / kDpi; }

    QImage m_device;
    // A list keeps each entry in its place, so that m_last stays valid.
    std::list<std::pair<FontSpec, QFontMetricsF>> m_metrics;
    const std::pair<FontSpec, QFontMetricsF> *m_last = nullptr;
};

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
    // repeated line) show no value: its headings.
    QList<int> headingRows;
    QList<ContentTemplate> columnTitles;
    QList<ContentTemplate> columnContents;
    Measure measure;
    std::shared_ptr<PageStore> store;
    // The page being laid out; the ones before it are in the store.
    ReportPage page;
    bool pageOpen = false;
    bool finished = false;
    // The objects of both the first and the last page wait on the first
    // page until it is known whether it is also the last.
    bool firstAndLastWaiting = false;
    double cursor = 0.0;

    // What a list of the last page could not show in its box: its headings
    // and the rows still to show, on pages added after.
    struct Rest
    {
        qsizetype object = 0;
        QList<QStringList> headings;
        QList<QStringList> rows;
    };
    QList<Rest> rests;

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

    // Places lines one under the other from the top of a box, each whole
    // on its line: one wider than the box in a smaller size (`fitted`), and
    // cut at the box's edge with a mark when it is wider even in the
    // smallest. The lines the box's height cannot hold are left out, and the
    // last line it shows ends with a mark that says so; so it does when the
    // lines are not all of their text.
    void placeLines(ReportPage &page, const Measure::Lines &text, const QRectF &box, const FontSpec &font, Align align)
    {
        QStringList lines = text.lines;
        bool cut = text.cut;
        const double height = measure.lineHeight(font);
        qsizetype shown = 0;
        for (double y = box.top(); shown < lines.size(); y += height, ++shown) {
            if (y > box.top() && y + height > box.bottom() + kEpsilon)
                break;
        }
        for (qsizetype left = shown; left < lines.size() && !cut; ++left)
            cut = !lines.at(left).trimmed().isEmpty();
        if (cut && shown > 0)
            lines[shown - 1] = marked(lines.at(shown - 1), font, box.width());
        double y = box.top();
        for (qsizetype i = 0; i < shown; ++i, y += height) {
            const QString &line = lines.at(i);
            if (line.isEmpty())
                continue;
            const QRectF place(box.left(), y, box.width(), height);
            if (!text.isWide(i) && !(cut && i == shown - 1)) {
                page.texts.append({place, line, font, align});
                continue;
            }
            const FontSpec smaller = measure.fitted(line, font, box.width());
            page.texts.append({place, measure.cutToWidth(line, smaller, box.width()), smaller, align});
        }
    }

    // A line followed by the mark of a text that goes on beyond it: words
    // leave its end until the mark fits beside them (a single word stays,
    // to be drawn smaller with its mark).
    QString marked(QString line, const FontSpec &font, double width)
    {
        // What lies beyond the most a line can hold is never measured.
        if (const qsizetype most = measure.mostCharacters(width, font); line.size() > most) {
            if (const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), most); blank > 0)
                line.truncate(blank);
        }
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        const auto withMark = [](const QString &shown) {
            return shown.isEmpty() ? QString(kCutMark) : shown + QLatin1Char(' ') + kCutMark;
        };
        while (line.contains(QLatin1Char(' ')) && measure.width(withMark(line), font) > width) {
            line.truncate(line.lastIndexOf(QLatin1Char(' ')));
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
        }
        return withMark(line);
    }

    void placeText(ReportPage &page, qsizetype index, const Definitions &variables, const Definitions &fields,
                   bool goesOn = false)
    {
        const TextObject &object = project.texts.at(index);
        const Lookup values = lookup(variables, fields, page.number);
        const QRectF box = object.frame ? object.rect.adjusted(kFramePad, kFramePad / 2, -kFramePad, -kFramePad / 2)
                                        : object.rect;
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

    // The largest size, in steps from the font's own down to the legible
    // size (the own one when smaller), at which `fits` holds; the smallest
    // of them when none does. The own size is asked first, then as few
    // others as a search needs.
    template<typename Fits>
    static FontSpec largestFitting(const FontSpec &font, Fits fits)
    {
        if (fits(font))
            return font;
        const int steps = int((font.size - qMin(font.size, kLegibleSize)) / kSizeStep + kEpsilon);
        const auto sized = [&font](int step) {
            FontSpec smaller = font;
            smaller.size -= step * kSizeStep;
            return smaller;
        };
        if (steps == 0 || !fits(sized(steps)))
            return sized(steps);
        int tooLarge = 0;
        int fitting = steps;
        while (fitting - tooLarge > 1) {
            const int middle = (tooLarge + fitting) / 2;
            if (fits(sized(middle)))
                fitting = middle;
            else
                tooLarge = middle;
        }
        return sized(fitting);
    }

    // A text wrapped at blanks within a box, in the largest size down to the
    // legible one in which the box holds all of it.
    void placeWrapped(ReportPage &page, const QString &text, const QRectF &box, const FontSpec &own, Align align)
    {
        // The lines of the size last tried, kept for when it is the one chosen.
        Measure::Lines lines;
        double wrappedSize = 0.0;
        const auto wrapped = [&](const FontSpec &font) -> const Measure::Lines & {
            if (font.size != wrappedSize) {
                lines = measure.wrap(text, font, box.width(), measure.linesIn(box.height(), font));
                wrappedSize = font.size;
            }
            return lines;
        };
        const FontSpec font = largestFitting(own, [&](const FontSpec &font) { return !wrapped(font).cut; });
        placeLines(page, wrapped(font), box, font, align);
    }

    // Where the cells of a text's columns go across its box: each column's
    // room but the gap it shares with the next, none beyond the box.
    struct CellColumn
    {
        double left = 0.0;
        double width = 0.0;
        Align align = Align::Left;
    };

    static QList<CellColumn> cellColumns(const QList<TextColumn> &columns, const QRectF &box)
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

    // How a list's rows go across its box: the cells of its columns, each
    // wrapped in its column; or, for a repeated line without columns, one
    // line a row, never wrapped (a line wider than the box is drawn
    // smaller), so that the columns of a list, each an object of its own,
    // keep their entries side by side. A heading of one cell takes the
    // whole box.
    struct ListShape
    {
        QList<CellColumn> columns;
        CellColumn across;
        bool wraps = true;
    };

    static ListShape shapeOf(const TextObject &object, const QRectF &box)
    {
        ListShape shape;
        shape.across = {box.left(), box.width(), object.align};
        shape.wraps = !object.columns.isEmpty();
        shape.columns = shape.wraps ? cellColumns(object.columns, box) : QList<CellColumn>{shape.across};
        return shape;
    }

    // Rows of a list laid out in a font: as many as the lines of a box
    // hold, each as many lines high as its tallest cell. Whole when nothing
    // of the list is left out.
    struct Grid
    {
        struct Row
        {
            QList<Measure::Lines> cells;
            QList<CellColumn> places;
            int lines = 1;
            bool heading = false;

            bool cut() const
            {
                return std::any_of(cells.cbegin(), cells.cend(), [](const Measure::Lines &cell) { return cell.cut; });
            }
        };
        QList<Row> rows;
        bool whole = true;
    };

    static bool blank(const QStringList &cells)
    {
        return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.trimmed().isEmpty(); });
    }

    static FontSpec boldOf(FontSpec font)
    {
        font.bold = true;
        return font;
    }

    // The first `headings` rows are the list's headings, drawn in bold.
    Grid grid(const QList<QStringList> &rows, qsizetype headings, const ListShape &shape, const FontSpec &font,
              int maxLines)
    {
        Grid result;
        int used = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (used >= maxLines) {
                result.whole = std::all_of(rows.cbegin() + r, rows.cend(), blank);
                break;
            }
            const QStringList &cells = rows.at(r);
            Grid::Row row;
            row.heading = r < headings;
            const FontSpec rowFont = row.heading ? boldOf(font) : font;
            row.places = row.heading && cells.size() == 1 ? QList<CellColumn>{shape.across} : shape.columns;
            for (qsizetype c = 0; c < row.places.size(); ++c) {
                // What lies beyond the last column stays in it.
                const QString cell =
                    c + 1 < row.places.size() ? cells.value(c) : cells.mid(c).join(QLatin1Char(' '));
                row.cells << (shape.wraps ? measure.wrap(cell, rowFont, row.places[c].width, maxLines - used)
                                          : Measure::Lines{{cell}, {}, false, false});
                row.lines = qMax(row.lines, int(row.cells.last().lines.size()));
                result.whole = result.whole && !row.cells.last().cut;
            }
            used += row.lines;
            result.rows << row;
        }
        return result;
    }

    // Draws rows of a list from a height down; answers the height they take.
    double placeGrid(ReportPage &page, const Grid &shown, double top, const FontSpec &font)
    {
        const double lineHeight = measure.lineHeight(font);
        double y = top;
        for (const Grid::Row &row : shown.rows) {
            const double height = row.lines * lineHeight;
            const FontSpec rowFont = row.heading ? boldOf(font) : font;
            for (qsizetype c = 0; c < row.places.size(); ++c) {
                const CellColumn &place = row.places.at(c);
                placeLines(page, row.cells.at(c), QRectF(place.left, y, place.width, height), rowFont, place.align);
            }
            y += height;
        }
        return y - top;
    }

    // A list: its rows one under the other from the box's top, in the
    // largest size down to the legible one in which the box holds every
    // row. When even that leaves some out, a list that `goesOn` shows in
    // its own size the whole rows its box holds and keeps the others, with
    // its headings, for the pages added after the last (`rests`); any other
    // list ends the last row it shows with the mark.
    void placeList(ReportPage &page, qsizetype index, const QList<QStringList> &rows, const QRectF &box, bool goesOn)
    {
        const TextObject &object = project.texts.at(index);
        const qsizetype headings = qMin(qsizetype(headingRows.at(index)), rows.size());
        const ListShape shape = shapeOf(object, box);
        Grid shown;
        double shownSize = 0.0;
        const auto laidOut = [&](const FontSpec &font) -> const Grid & {
            if (font.size != shownSize) {
                shown = grid(rows, headings, shape, font, measure.linesIn(box.height(), font));
                shownSize = font.size;
            }
            return shown;
        };
        FontSpec font = largestFitting(object.font, [&](const FontSpec &font) { return laidOut(font).whole; });
        laidOut(font);
        if (!shown.whole && goesOn) {
            font = object.font;
            laidOut(font);
            qsizetype kept = shown.rows.size();
            if (kept > 0 && shown.rows.last().cut())
                --kept;
            shown.rows.resize(kept);
            shown.whole = true;
            const QList<QStringList> left = rows.mid(qMax(kept, headings));
            if (!std::all_of(left.cbegin(), left.cend(), blank))
                rests.append({index, rows.mid(0, headings), left});
        }
        if (!shown.whole && !shown.rows.isEmpty()) {
            Grid::Row &last = shown.rows.last();
            if (!last.cut())
                last.cells.first().cut = true;
        }
        placeGrid(page, shown, box.top(), font);
    }

    // Where the rows that go on are placed on a page added after the last:
    // the table's place, or, without a table, the room between the objects
    // of every page above the page's middle and those below it.
    std::pair<double, double> restBand() const
    {
        if (project.table)
            return {project.table->rect.top(), project.table->rect.bottom()};
        const double middle = project.pageSize().height() / 2;
        double top = 0.0;
        double bottom = project.pageSize().height();
        for (const TextObject &object : project.texts) {
            if (object.pages != PageSet::All)
                continue;
            if (object.rect.center().y() < middle)
                top = qMax(top, object.rect.bottom());
            else
                bottom = qMin(bottom, object.rect.top());
        }
        return {top, qMax(top, bottom)};
    }

    // Places on an added page what it holds of the lists' rows that go on,
    // each list under its headings, in its own size, across its own place:
    // lists side by side start at the top, one under another below it.
    // What the page cannot hold waits for the next.
    void placeRests(ReportPage &page)
    {
        constexpr double kGap = 3.0;
        std::stable_sort(rests.begin(), rests.end(), [this](const Rest &a, const Rest &b) {
            const QRectF &first = project.texts.at(a.object).rect;
            const QRectF &second = project.texts.at(b.object).rect;
            return first.top() < second.top() - kEpsilon
                   || (qAbs(first.top() - second.top()) <= kEpsilon && first.left() < second.left());
        });
        const auto [top, bottom] = restBand();
        QList<QRectF> placed;
        QList<Rest> left;
        for (Rest &rest : rests) {
            const QRectF &place = project.texts.at(rest.object).rect;
            double y = top;
            for (const QRectF &block : std::as_const(placed)) {
                if (block.left() < place.right() - kEpsilon && block.right() > place.left() + kEpsilon)
                    y = qMax(y, block.bottom() + kGap);
            }
            const QRectF area(place.left(), y, place.width(), qMax(0.0, bottom - y));
            if (const double height = placeRest(page, rest, area, y == top); height > 0.0)
                placed.append(QRectF(area.left(), area.top(), area.width(), height));
            if (!std::all_of(rest.rows.cbegin(), rest.rows.cend(), blank))
                left.append(std::move(rest));
        }
        rests = std::move(left);
    }

    // Places the rows of a list that go on within an area, under the
    // list's headings, and takes them from `rest`; answers the height used
    // (none when no row fits). A row never parts: one that does not fit
    // waits for the next page, unless the area is a whole page (`first`),
    // where a row taller than it is cut with the mark.
    double placeRest(ReportPage &page, Rest &rest, const QRectF &area, bool first)
    {
        const TextObject &object = project.texts.at(rest.object);
        const QRectF box = object.frame ? area.adjusted(kFramePad, kFramePad / 2, -kFramePad, -kFramePad / 2) : area;
        const ListShape shape = shapeOf(object, box);
        const int lines = measure.linesIn(box.height(), object.font);
        qsizetype headings = rest.headings.size();
        Grid shown = grid(rest.headings + rest.rows, headings, shape, object.font, lines);
        qsizetype kept = shown.rows.size();
        if (kept > headings && shown.rows.last().cut() && (kept - 1 > headings || !first))
            --kept;
        if (kept <= headings) {
            if (!first)
                return 0.0;
            // Not even the headings leave room for a row: the row alone.
            headings = 0;
            shown = grid(rest.rows.mid(0, 1), 0, shape, object.font, lines);
            kept = shown.rows.size();
        }
        shown.rows.resize(kept);
        rest.rows.remove(0, kept - headings);
        const double height = placeGrid(page, shown, box.top(), object.font) + (area.height() - box.height());
        if (object.frame)
            page.frames.append(QRectF(area.left(), area.top(), area.width(), height));
        return height;
    }

    // One row of the table: the cells' wrapped lines and the row's height.
    struct Row
    {
        QList<Measure::Lines> cells;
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
            placeLines(page, row.cells[i], cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY), font,
                       column.align);
            if (table.grid)
                page.frames.append(cell);
            x += column.width;
        }
        cursor += height;
    }

    double tableWidth() const
    {
        double width = 0.0;
        for (const TableColumn &column : project.table->columns)
            width += column.width;
        return width;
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
            page.rules.append(QLineF(table.rect.left(), cursor, table.rect.left() + tableWidth(), cursor));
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
    d->project = project;
    QStringList contents;
    for (const TextObject &object : d->project.texts) {
        contents << object.content;
        d->textContents << ContentTemplate(object.content);
        d->textRepeats << repeatsLines(object.content);
        int headings = 0;
        if (!object.columns.isEmpty() || d->textRepeats.last()) {
            for (const QString &line : object.content.split(QLatin1Char('\n'))) {
                if (!contentNames(line).isEmpty())
                    break;
                ++headings;
            }
        }
        d->headingRows << headings;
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
    while (!d->rests.isEmpty()) {
        newPage(variables, fields);
        d->placeRests(d->page);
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
