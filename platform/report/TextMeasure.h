#pragma once

#include "PageStore.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <list>

namespace amb::report {

// The sizes and the mark every part of a layout shares.
namespace layout {
inline constexpr double kEpsilon = 0.001;
// A line too wide for its box is drawn smaller, by steps, down to the
// smallest size (points); what is wider still is cut at the box's edge.
inline constexpr double kSizeStep = 0.25;
inline constexpr double kSmallestSize = 2.0;
// A box too short for its lines draws them smaller, by steps, down to this
// size (points; a font smaller still stays as it is), before it leaves any out.
inline constexpr double kLegibleSize = 6.0;
// Ends the last line a box shows when its text goes on beyond it.
inline constexpr QChar kCutMark(0x2026);
// The room a framed text leaves inside its frame, across and down, in millimetres.
inline constexpr double kFramePad = 1.0;
} // namespace layout

// Measures text in millimetres. Text is measured on a 1200 dpi device,
// where glyph advances scale evenly, and converted to millimetres.
class AMB_REPORT_EXPORT TextMeasure
{
public:
    static constexpr double kDpi = 1200.0;

    TextMeasure();
    TextMeasure(const TextMeasure &) = delete;
    TextMeasure &operator=(const TextMeasure &) = delete;

    // The metrics of a font, made once per font: a report measures in a
    // handful of fonts, most often the one it measured in last.
    const QFontMetricsF &metrics(const FontSpec &font);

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
    Lines wrap(const QString &text, const FontSpec &font, double widthMm, int maxLines);

    // The font a line is drawn in within a width: its own where the line
    // fits, else smaller, step by step down to the smallest size, so that a
    // word wider than its box is drawn whole.
    FontSpec fitted(const QString &line, FontSpec font, double widthMm);

    // A line as it can be drawn within a width in a font: whole when it
    // fits, else cut at the width's edge and ended with the mark (which
    // takes the place of any mark it ended with). Only what could fit is
    // ever measured.
    QString cutToWidth(const QString &line, const FontSpec &font, double widthMm);

    // How many lines of a font a height holds (at least one).
    int linesIn(double heightMm, const FontSpec &font)
    {
        return qMax(1, int((heightMm + layout::kEpsilon) / lineHeight(font)));
    }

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

// Puts measured lines on a page, each whole on its line within its box.
class AMB_REPORT_EXPORT LinePlacer
{
public:
    explicit LinePlacer(TextMeasure &measure)
        : m_measure(measure)
    {
    }

    TextMeasure &measure() const { return m_measure; }

    // Places lines one under the other from the top of a box, each whole
    // on its line: one wider than the box in a smaller size (`fitted`), and
    // cut at the box's edge with a mark when it is wider even in the
    // smallest. The lines the box's height cannot hold are left out, and the
    // last line it shows ends with a mark that says so; so it does when the
    // lines are not all of their text.
    void place(ReportPage &page, const TextMeasure::Lines &text, const QRectF &box, const FontSpec &font,
               Align align) const;

    // The largest size, in steps from the font's own down to the legible
    // size (the own one when smaller), at which `fits` holds; the smallest
    // of them when none does. The own size is asked first, then as few
    // others as a search needs.
    template<typename Fits>
    static FontSpec largestFitting(const FontSpec &font, Fits fits)
    {
        using namespace layout;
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

private:
    // A line followed by the mark of a text that goes on beyond it: words
    // leave its end until the mark fits beside them (a single word stays,
    // to be drawn smaller with its mark).
    QString marked(QString line, const FontSpec &font, double width) const;

    TextMeasure &m_measure;
};

} // namespace amb::report
