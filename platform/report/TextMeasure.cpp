/*
 * Measures report text in millimetres on a 1200 dpi image and keeps one QFontMetricsF per font,
 * then breaks text into lines that fit a width. fitted shrinks a line in quarter-point steps, and
 * cutToWidth ends it with the mark. LinePlacer keeps the lines a box's height holds and marks the
 * last one shown when text is left out. It sends wide or marked lines through fitted and then
 * cutToWidth. The width tests in wrap and cutToWidth check the character count before they measure
 * anything.
 */
#include "TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace amb::report {

using namespace layout;

TextMeasure::TextMeasure()
    : m_device(1, 1, QImage::Format_Mono)
{
    // 1200 / 0.0254 = 47244.09, rounded to 47244 dots per metre; advances come back in these
    // pixels, and toMm converts them to millimetres.
    const int dotsPerMetre = qRound(kDpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMetre);
    m_device.setDotsPerMeterY(dotsPerMetre);
}

const QFontMetricsF &TextMeasure::metrics(const FontSpec &font)
{
    // The last font asked for is tried first. A miss searches the list and appends to it, and
    // std::list never moves its nodes, so m_last stays valid after later appends.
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

TextMeasure::Lines TextMeasure::wrap(const QString &text, const FontSpec &font, double widthMm, int maxLines)
{
    const QFontMetricsF &fm = metrics(font);
    const double width = qMax(0.0, widthMm) * kDpi / 25.4;
    const qsizetype most = mostCharacters(widthMm, font);
    const auto fits = [&](const QString &piece) {
        return piece.size() <= most && fm.horizontalAdvance(piece) <= width;
    };

    // A text with no newline that fits returns as a single line. With maxLines of zero or less,
    // the loop below places nothing and only reports whether any non-blank text exists.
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
        // The limit is checked before each paragraph and after each line a paragraph adds, so
        // lines never exceed maxLines; leftovers that are all blank do not set cut.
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
                // The word is kept whole and flagged as not fitting; the next word cannot join it,
                // so the word is flushed as a line of its own.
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

FontSpec TextMeasure::fitted(const QString &line, FontSpec font, double widthMm)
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

QString TextMeasure::cutToWidth(const QString &line, const FontSpec &font, double widthMm)
{
    const qsizetype most = mostCharacters(widthMm, font);
    if (line.size() <= most && width(line, font) <= widthMm)
        return line;
    QString kept = line.left(most);
    // Only a line that left() did not shorten can still end in its own mark; the mark and the
    // blanks before it are dropped so the mark is not doubled.
    if (kept.size() == line.size() && kept.endsWith(kCutMark)) {
        kept.chop(1);
        while (!kept.isEmpty() && kept.back().isSpace())
            kept.chop(1);
    }
    // The longest start that fits beside the mark.
    qsizetype fits = 0;
    // Binary search in which `fits` is a length known to fit beside the mark and `over` is one
    // that does not. Zero, the mark alone, is taken as fitting. Ten characters take about four
    // measurements.
    qsizetype over = kept.size() + 1;
    while (over - fits > 1) {
        qsizetype middle = (fits + over) / 2;
        // Steps back so that a surrogate pair is not split, but only while middle stays above
        // fits, so the search still narrows.
        if (kept.at(middle - 1).isHighSurrogate() && middle - 1 > fits)
            --middle;
        if (width(kept.left(middle) + kCutMark, font) <= widthMm)
            fits = middle;
        else
            over = middle;
    }
    return kept.left(fits) + kCutMark;
}

void LinePlacer::place(ReportPage &page, const TextMeasure::Lines &text, const QRectF &box, const FontSpec &font,
                       Align align) const
{
    QStringList lines = text.lines;
    bool cut = text.cut;
    const double height = m_measure.lineHeight(font);
    qsizetype shown = 0;
    // The first line always shows, even in a box shorter than it; each further line must end above
    // the bottom. Example: a 10 mm box with 4 mm lines shows two lines, since a third would end at
    // 12 mm.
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
        const FontSpec smaller = m_measure.fitted(line, font, box.width());
        page.texts.append({place, m_measure.cutToWidth(line, smaller, box.width()), smaller, align});
    }
}

QString LinePlacer::marked(QString line, const FontSpec &font, double width) const
{
    // What lies beyond the most a line can hold is never measured.
    if (const qsizetype most = m_measure.mostCharacters(width, font); line.size() > most) {
        // Cuts at the last blank at or before the most characters the width can hold. When such a
        // blank exists, the loop below measures no more than could fit; otherwise the line is kept
        // as it is.
        if (const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), most); blank > 0)
            line.truncate(blank);
    }
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    const auto withMark = [](const QString &shown) {
        return shown.isEmpty() ? QString(kCutMark) : shown + QLatin1Char(' ') + kCutMark;
    };
    // Words leave the end until the mark fits; a last single word stays, and place then shrinks or
    // cuts it.
    while (line.contains(QLatin1Char(' ')) && m_measure.width(withMark(line), font) > width) {
        line.truncate(line.lastIndexOf(QLatin1Char(' ')));
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return withMark(line);
}

} // namespace amb::report
