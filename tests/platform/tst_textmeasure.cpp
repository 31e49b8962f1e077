// Text measured in millimetres and broken into the lines that fit a width:
// at blanks only, each line as long as it can be, a word wider than the
// width whole on a line of its own; a line too wide drawn in the largest
// smaller size that holds it, or cut at the edge with the mark. Widths are
// taken from the measure itself, so the cases hold in any font.
#include "TextMeasure.h"

#include <QtTest>

#include <cmath>

using namespace amb::report;

namespace {

constexpr QChar kMark(0x2026);

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char(' '));
}

} // namespace

class TestTextMeasure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each line of a paragraph is as long as the width lets it be: the
    // next word would not fit beside it. Nothing is lost or added, and
    // only a word wider than the whole width is a line that does not fit.
    void aParagraphBreaksAtBlanksIntoTheLongestLinesThatFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf");
        QTest::addColumn<QStringList>("wide");
        QTest::newRow("fits whole") << QStringLiteral("Articolo di prova") << QStringLiteral("Articolo di prova")
                                    << QStringList();
        QTest::newRow("two words a line")
            << QStringLiteral("alfa beta gamma delta epsilon zeta eta") << QStringLiteral("epsilon zeta")
            << QStringList();
        QTest::newRow("a word wider than the width alone on its line")
            << QStringLiteral("Totale 1.234.567.890,12 euro") << QStringLiteral("Totale")
            << QStringList{QStringLiteral("1.234.567.890,12")};
        QTest::newRow("narrow characters that fit stay on one line")
            << QStringLiteral("iiiiiiiiii.............llllllllll,,,,,,,,,,") << QStringLiteral("iiiiiiiiii.............llllllllll,,,,,,,,,,")
            << QStringList();
    }
    void aParagraphBreaksAtBlanksIntoTheLongestLinesThatFit()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, wide);
        TextMeasure measure;
        const FontSpec font;
        const double width = measure.width(widthOf, font) + 0.01;
        const TextMeasure::Lines broken = measure.wrap(text, font, width, 100);
        QVERIFY(!broken.cut);
        QCOMPARE(joined(broken.lines), text);
        QStringList wideLines;
        for (qsizetype i = 0; i < broken.lines.size(); ++i) {
            const QString &line = broken.lines.at(i);
            QCOMPARE(broken.isWide(i), measure.width(line, font) > width);
            if (broken.isWide(i))
                wideLines << line;
            else if (i + 1 < broken.lines.size())
                QVERIFY2(measure.width(line + QLatin1Char(' ') + broken.lines.at(i + 1).section(QLatin1Char(' '), 0, 0), font)
                             > width,
                         qPrintable(line));
        }
        QCOMPARE(wideLines, wide);
    }

    // A new line starts a new paragraph, an empty one an empty line; past
    // the lines asked for the text is cut, unless only blanks are left.
    void linesEndAtNewLinesAndStopAtTheMostAskedFor()
    {
        TextMeasure measure;
        const FontSpec font;
        const double width = measure.width(QStringLiteral("Seconda riga lunga"), font);
        const TextMeasure::Lines all = measure.wrap(QStringLiteral("Prima\n\nSeconda riga lunga e poi"), font, width, 10);
        QCOMPARE(all.lines, (QStringList{"Prima", "", "Seconda riga lunga", "e poi"}));
        QVERIFY(!all.cut);

        const TextMeasure::Lines two = measure.wrap(QStringLiteral("Prima\n\nSeconda"), font, width, 2);
        QCOMPARE(two.lines, (QStringList{"Prima", ""}));
        QVERIFY(two.cut);

        const TextMeasure::Lines blanksLeft = measure.wrap(QStringLiteral("Prima\n   \n "), font, width, 1);
        QCOMPARE(blanksLeft.lines, QStringList{"Prima"});
        QVERIFY(!blanksLeft.cut);
    }

    // A line wider than its box is drawn in the largest size, in steps
    // down from its own, that holds it; one wider even at the smallest size
    // takes the smallest. A line that fits keeps its own size.
    void aWideLineTakesTheLargestStepThatHoldsIt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("boxShare");
        QTest::newRow("fits") << QStringLiteral("I.V.A.") << 1.5;
        QTest::newRow("a little too wide") << QStringLiteral("1.234.567,89") << 0.93;
        QTest::newRow("half as wide") << QStringLiteral("Descrizione") << 0.5;
        QTest::newRow("too wide even at the smallest size") << QStringLiteral("Imponibile") << 0.1;
    }
    void aWideLineTakesTheLargestStepThatHoldsIt()
    {
        QFETCH(QString, line);
        QFETCH(double, boxShare);
        TextMeasure measure;
        const FontSpec own;
        const double box = measure.width(line, own) * boxShare;
        const FontSpec fitted = measure.fitted(line, own, box);
        QVERIFY(fitted.size <= own.size && fitted.size >= layout::kSmallestSize);
        const double steps = (own.size - fitted.size) / layout::kSizeStep;
        QCOMPARE(steps, std::round(steps));
        if (fitted.size > layout::kSmallestSize)
            QVERIFY(measure.width(line, fitted) <= box);
        FontSpec larger = fitted;
        larger.size += layout::kSizeStep;
        if (fitted.size < own.size)
            QVERIFY(measure.width(line, larger) > box);
        QCOMPARE(fitted.size == own.size, boxShare >= 1.0);
    }

    // A line cut at its box's edge ends with the mark and fits with it,
    // keeping the longest start that does; one that fits is left whole, and
    // one that already ends with the mark gets no second one.
    void aLineCutAtTheEdgeEndsWithTheMark()
    {
        TextMeasure measure;
        const FontSpec font;
        const QString line = QStringLiteral("Via Giuseppe Garibaldi 128, 20100 Milano");
        const double box = measure.width(QStringLiteral("Via Giuseppe Garibaldi"), font);
        const QString cut = measure.cutToWidth(line, font, box);
        QVERIFY(cut.endsWith(kMark));
        QVERIFY(measure.width(cut, font) <= box);
        const QString kept = cut.chopped(1);
        QVERIFY(line.startsWith(kept));
        QVERIFY(measure.width(line.left(kept.size() + 1) + kMark, font) > box);

        QCOMPARE(measure.cutToWidth(QStringLiteral("Via Roma"), font, box), QStringLiteral("Via Roma"));
        const QString marked = line + kMark;
        const QString again = measure.cutToWidth(marked, font, box);
        QCOMPARE(again.count(kMark), 1);
        QVERIFY(measure.width(again, font) <= box);
    }
};

QTEST_MAIN(TestTextMeasure)
#include "tst_textmeasure.moc"
