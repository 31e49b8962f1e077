// A list's rows laid out across its box and down its height: each column
// its share of the box, never beyond it and never nothing; as many rows as
// the height holds, each as high as its tallest cell; a line without columns
// kept on one line; and what is drawn inside the places the grid gave.
// Widths come from the measure itself, so the cases hold in any font.
#include "ListGrid.h"
#include "PageStore.h"

#include <QtTest>

using namespace amb::report;

namespace {

TextObject listWith(const QList<TextColumn> &columns)
{
    TextObject object;
    object.name = QStringLiteral("Righe");
    object.columns = columns;
    return object;
}

QList<QStringList> rowsOf(const QStringList &lines)
{
    QList<QStringList> rows;
    for (const QString &line : lines)
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

class TestListGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns that fit keep their widths less the gap between them;
    // columns wider than the box share it as their widths do, so that the
    // last ends at the box's edge and every column keeps a part of it.
    void columnsShareTheBoxAsTheirWidthsDo_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<double>("boxWidth");
        QTest::newRow("fit") << QList<double>{70.0, 22.0, 12.0} << 120.0;
        QTest::newRow("exactly the box") << QList<double>{80.0, 24.0} << 104.0;
        QTest::newRow("wider than the box") << QList<double>{80.0, 24.0, 12.0} << 104.0;
        QTest::newRow("far wider, a narrow column among wide ones") << QList<double>{150.0, 150.0, 2.0} << 40.0;
        QTest::newRow("a column narrower than the gap") << QList<double>{30.0, 0.5, 30.0} << 80.0;
    }
    void columnsShareTheBoxAsTheirWidthsDo()
    {
        QFETCH(QList<double>, widths);
        QFETCH(double, boxWidth);
        QList<TextColumn> columns;
        double total = 0.0;
        for (double width : widths) {
            columns << TextColumn{width, Align::Right};
            total += width;
        }
        const QRectF box(15.0, 100.0, boxWidth, 30.0);
        const ListShape shape = ListShape::of(listWith(columns), box);
        QVERIFY(shape.wraps);
        QCOMPARE(shape.columns.size(), columns.size());
        const double share = qMin(1.0, boxWidth / total);
        double x = box.left();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const CellColumn &cell = shape.columns.at(i);
            // Half its share at least: no cell is left without room.
            QVERIFY2(cell.width >= widths.at(i) * share / 2 - layout::kEpsilon,
                     qPrintable(QStringLiteral("colonna %1: %2 mm").arg(i + 1).arg(cell.width)));
            QVERIFY(cell.left >= x - layout::kEpsilon);
            QVERIFY(cell.left + cell.width <= x + widths.at(i) * share + layout::kEpsilon);
            QCOMPARE(cell.align, Align::Right);
            x += widths.at(i) * share;
        }
        // Nothing beyond the box: the last column ends at its edge when the
        // columns take the whole box.
        QVERIFY(shape.columns.last().left + shape.columns.last().width <= box.right() + layout::kEpsilon);
        if (total >= boxWidth)
            QVERIFY(qAbs(shape.columns.last().left + shape.columns.last().width - box.right()) < layout::kEpsilon);
        QCOMPARE(shape.across.width, boxWidth);
    }

    // A box holds the rows its height holds, the first always; the list is
    // whole only when no row that shows something is left out; a row is as
    // high as its tallest cell.
    void aGridHoldsTheRowsItsHeightHolds()
    {
        TextMeasure measure;
        const ListPlacer placer(measure);
        const TextObject object = listWith({{40.0, Align::Left}, {20.0, Align::Right}});
        const ListShape shape = ListShape::of(object, QRectF(0.0, 0.0, 61.0, 100.0));
        const ListFonts fonts = ListFonts::of(object);
        const double line = measure.lineHeight(fonts.rows);

        const QList<QStringList> rows =
            rowsOf({QStringLiteral("Codice\tImporto"), QStringLiteral("Vite\t1,00"), QStringLiteral("Dado\t2,00"),
                    QStringLiteral("Rondella\t3,00")});
        // Room for the heading and two rows: the third is left out.
        const ListGrid three = placer.grid(rows, 1, shape, fonts, 3 * line + line / 2);
        QCOMPARE(three.rows.size(), 3);
        QVERIFY(!three.whole);
        QVERIFY(three.rows.first().heading);
        QVERIFY(three.rows.first().font.bold);
        QVERIFY(!three.rows.at(1).heading);

        // Blank rows after the last are no loss.
        const ListGrid trailingBlanks =
            placer.grid(rows.mid(0, 3) + rowsOf({QStringLiteral("\t"), QStringLiteral(" \t ")}), 1, shape, fonts,
                        3 * line + line / 2);
        QCOMPARE(trailingBlanks.rows.size(), 3);
        QVERIFY(trailingBlanks.whole);

        // A box lower than a line still shows its first row.
        const ListGrid low = placer.grid(rows, 1, shape, fonts, line / 3);
        QCOMPARE(low.rows.size(), 1);
        QVERIFY(!low.whole);

        // A description that wraps into three lines makes its row three
        // lines high, the amount beside it on the first.
        const QString words = QStringLiteral("Termostato digitale programmabile settimanale da parete");
        const QString first = measure.wrap(words, fonts.rows, shape.columns.first().width, 100).lines.first();
        QVERIFY(first.size() < words.size());
        const ListGrid tall = placer.grid(rowsOf({words + QStringLiteral("\t1.234,56")}), 0, shape, fonts, 100.0);
        QCOMPARE(tall.rows.size(), 1);
        const int lines = int(tall.rows.first().cells.first().lines.size());
        QVERIFY(lines >= 2);
        QCOMPARE(tall.rows.first().height, lines * line);
        QCOMPARE(tall.rows.first().cells.at(1).lines, QStringList{QStringLiteral("1.234,56")});
        QCOMPARE(tall.rows.first().cells.first().lines.join(QLatin1Char(' ')), words);
        QVERIFY(tall.whole);
        QCOMPARE(tall.height(), tall.rows.first().height);
    }

    // What lies beyond the last column stays in it; a line without columns
    // is one line a row however wide, the amounts of a list of columns each
    // an object of their own kept side by side.
    void cellsBeyondTheLastColumnAndLinesWithoutColumns()
    {
        TextMeasure measure;
        const ListPlacer placer(measure);
        const TextObject twoColumns = listWith({{30.0, Align::Left}, {30.0, Align::Left}});
        const ListShape shape = ListShape::of(twoColumns, QRectF(0.0, 0.0, 60.0, 50.0));
        const ListGrid joined =
            placer.grid(rowsOf({QStringLiteral("a\tb\tc\td")}), 0, shape, ListFonts::of(twoColumns), 50.0);
        QCOMPARE(joined.rows.first().cells.at(1).lines, QStringList{QStringLiteral("b c d")});

        const TextObject plain = listWith({});
        const ListShape across = ListShape::of(plain, QRectF(0.0, 0.0, 10.0, 50.0));
        QVERIFY(!across.wraps);
        QCOMPARE(across.columns.size(), 1);
        const QString wide = QStringLiteral("Una riga molto più larga della sua casella, mai spezzata");
        const ListGrid one = placer.grid({{wide}}, 0, across, ListFonts::of(plain), 50.0);
        QCOMPARE(one.rows.first().cells.first().lines, QStringList{wide});
        QCOMPARE(one.rows.first().height, measure.lineHeight(plain.font));
    }

    // Each cell is drawn within the place the grid gave it, one row under
    // the other, and the height drawn is the grid's.
    void eachCellIsDrawnWithinItsPlace()
    {
        TextMeasure measure;
        const ListPlacer placer(measure);
        const TextObject object = listWith({{80.0, Align::Left}, {24.0, Align::Right}, {12.0, Align::Center}});
        const QRectF box(20.0, 50.0, 104.0, 60.0);
        const ListShape shape = ListShape::of(object, box);
        const ListFonts fonts = ListFonts::of(object);
        const QList<QStringList> rows = rowsOf({QStringLiteral("Trasporto\t1.234.567,89\t22"),
                                                QStringLiteral("Imballo\t12,50\t10"), QStringLiteral("Bolli\t2,00\tE15")});
        const ListGrid shown = placer.grid(rows, 0, shape, fonts, box.height());
        QVERIFY(shown.whole);
        ReportPage page;
        QCOMPARE(placer.place(page, shown, box.top()), shown.height());
        QCOMPARE(page.texts.size(), rows.size() * 3);
        for (const PlacedText &text : std::as_const(page.texts)) {
            QVERIFY2(box.adjusted(-layout::kEpsilon, -layout::kEpsilon, layout::kEpsilon, layout::kEpsilon)
                         .contains(text.rect),
                     qPrintable(text.text));
            QVERIFY2(!text.text.contains(layout::kCutMark), qPrintable(text.text));
        }
        QStringList drawn;
        for (const PlacedText &text : std::as_const(page.texts))
            drawn << text.text;
        QCOMPARE(drawn.join(QLatin1Char('|')),
                 QStringLiteral("Trasporto|1.234.567,89|22|Imballo|12,50|10|Bolli|2,00|E15"));
    }
};

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
