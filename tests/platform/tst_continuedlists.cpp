// The rows lists of a last page leave for the pages added after it: placed
// page by page under their headings, within the table's place, a row never
// parted, lists side by side from the top and one under another below.
#include "ContinuedLists.h"
#include "ReportTestSupport.h"

#include <QtTest>

using namespace amb::report;

namespace {

constexpr QChar kCut(0x2026);

// A page with a table in 50..170 mm and, on its last page, a list under it.
ReportProject project()
{
    ReportProject project = invoiceProject();
    TextObject list;
    list.name = QStringLiteral("Elenco");
    list.rect = QRectF(15, 172, 90, 20);
    list.pages = PageSet::Last;
    list.columns = {{20, Align::Left}, {70, Align::Left}};
    project.texts << list;
    return project;
}

const QList<QStringList> kHeadings = {{QStringLiteral("Elenco")}, {QStringLiteral("Cod."), QStringLiteral("Descrizione")}};

QString code(int row)
{
    return QStringLiteral("E%1").arg(row, 3, 10, QLatin1Char('0'));
}

// The texts of a page placed within a place.
QList<PlacedText> textsWithin(const ReportPage &page, const QRectF &place)
{
    QList<PlacedText> within;
    for (const PlacedText &text : page.texts) {
        if (place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(text.rect))
            within << text;
    }
    return within;
}

// The pages the lists fill, one after the other, until they are done.
QList<ReportPage> pagesOf(ContinuedLists &lists)
{
    QList<ReportPage> pages;
    while (!lists.isEmpty() && pages.size() < 50) {
        ReportPage page;
        page.number = int(pages.size()) + 2;
        lists.placeOn(page);
        pages << page;
    }
    return pages;
}

} // namespace

class TestContinuedLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Rows of one and of several lines go on page by page, each page under
    // the headings (in bold), within the table's place, in order, every row
    // whole on one page: a row of two lines that meets the end of a page
    // with room for one goes whole to the next, uncut.
    void rowsGoOnUnderTheirHeadingsAndNeverPart()
    {
        const ReportProject shape = project();
        TextMeasure measure;
        const ListPlacer placer(measure);
        ContinuedLists lists(shape, placer);
        const FontSpec font;
        const auto [top, bottom] = lists.band();
        QCOMPARE(top, 50.0);
        QCOMPARE(bottom, 170.0);
        // The headings take two lines: a page holds `room` lines of rows.
        const int room = measure.linesIn(bottom - top, font) - 2;
        QList<QStringList> rows;
        for (int row = 1; row < room; ++row)
            rows << QStringList{code(row), QStringLiteral("Voce %1").arg(row)};
        // One line is left: the next row takes two.
        rows << QStringList{code(room), QStringLiteral("Prima riga\nseconda riga")};
        for (int row = room + 1; row <= room + 5; ++row)
            rows << QStringList{code(row), QStringLiteral("Voce %1").arg(row)};
        lists.add(4, kHeadings, rows);
        QVERIFY(!lists.isEmpty());

        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 2);
        const QRectF place(15, top, 90, bottom - top);
        QStringList codes;
        for (const ReportPage &page : pages) {
            const QList<PlacedText> shown = textsWithin(page, place);
            QCOMPARE(shown.size(), page.texts.size());
            QCOMPARE(shown.value(0).text, QStringLiteral("Elenco"));
            QCOMPARE(shown.value(1).text, QStringLiteral("Cod."));
            QVERIFY(shown.value(0).font.bold && shown.value(1).font.bold && shown.value(2).font.bold);
            QCOMPARE(shown.value(0).rect.top(), top);
            for (const PlacedText &text : shown) {
                QVERIFY2(!text.text.contains(kCut), qPrintable(text.text));
                static const QRegularExpression aCode(QStringLiteral("^E\\d{3}$"));
                if (aCode.match(text.text).hasMatch()) {
                    codes << text.text;
                    QVERIFY(!text.font.bold);
                }
            }
        }
        QCOMPARE(codes.size(), rows.size());
        for (int row = 1; row <= int(rows.size()); ++row)
            QCOMPARE(codes[row - 1], code(row));
        // The row of two lines opens the second page, both its lines there.
        const QStringList second = textsOf(pages[1]);
        QCOMPARE(second.value(3), code(room));
        QVERIFY(second.contains(QStringLiteral("Prima riga")) && second.contains(QStringLiteral("seconda riga")));
        QVERIFY(!textsOf(pages[0]).contains(QStringLiteral("Prima riga")));
    }

    // Lists side by side start at the top of the place; one under another
    // starts below the one above, and waits for the next page when no row
    // of it fits there.
    void listsSideBySideAndOneUnderAnother()
    {
        ReportProject shape = project();
        TextObject beside = shape.texts.last();
        beside.name = QStringLiteral("Accanto");
        beside.rect = QRectF(110, 172, 85, 20);
        TextObject under = shape.texts.last();
        under.name = QStringLiteral("Sotto");
        under.rect = QRectF(15, 194, 90, 10);
        shape.texts << beside << under;
        TextMeasure measure;
        const ListPlacer placer(measure);
        ContinuedLists lists(shape, placer);
        const auto rowsOf = [](const QString &tag, int count) {
            QList<QStringList> rows;
            for (int row = 1; row <= count; ++row)
                rows << QStringList{tag + QString::number(row), QStringLiteral("voce")};
            return rows;
        };
        // Added out of order: they take their places by where their boxes are.
        lists.add(6, {{QStringLiteral("Sotto")}}, rowsOf(QStringLiteral("S"), 3));
        lists.add(5, {{QStringLiteral("Accanto")}}, rowsOf(QStringLiteral("A"), 3));
        lists.add(4, {{QStringLiteral("Elenco")}}, rowsOf(QStringLiteral("E"), 40));
        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 2);
        const auto find = [](const ReportPage &page, const QString &text) -> const PlacedText * {
            for (const PlacedText &placed : page.texts) {
                if (placed.text == text)
                    return &placed;
            }
            return nullptr;
        };
        QCOMPARE(find(pages[0], QStringLiteral("Elenco"))->rect.top(), 50.0);
        QCOMPARE(find(pages[0], QStringLiteral("Accanto"))->rect.top(), 50.0);
        QCOMPARE(find(pages[0], QStringLiteral("Accanto"))->rect.left(), 110.0);
        // The first list fills the first page: the one under it waits.
        QVERIFY(!find(pages[0], QStringLiteral("Sotto")));
        const PlacedText *last = find(pages[1], QStringLiteral("E40"));
        const PlacedText *below = find(pages[1], QStringLiteral("Sotto"));
        QVERIFY(last && below);
        QVERIFY(below->rect.top() >= last->rect.bottom() + 3.0 - 0.01);
        QVERIFY(find(pages[1], QStringLiteral("S3")));
    }

    // A row taller than the whole place shows what the page holds of it,
    // cut with the mark; the rows after it go on on the next page.
    void aRowTallerThanThePlaceIsCut()
    {
        const ReportProject shape = project();
        TextMeasure measure;
        const ListPlacer placer(measure);
        ContinuedLists lists(shape, placer);
        lists.add(4, kHeadings,
                  {{QStringLiteral("E001"), QStringLiteral("riga\n").repeated(200)}, {QStringLiteral("E002"), QStringLiteral("ultima")}});
        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 2);
        const QStringList first = textsOf(pages[0]);
        QCOMPARE(first.last(), QStringLiteral("riga \u2026"));
        QVERIFY(textsOf(pages[1]).contains(QStringLiteral("ultima")));
        for (const PlacedText &text : pages[0].texts)
            QVERIFY(text.rect.bottom() <= 170.001);
    }

    // Without a table, the rows go between the objects of every page; rows
    // that show nothing do not go on.
    void withoutATableBetweenTheObjectsOfEveryPage()
    {
        ReportProject shape = project();
        shape.table.reset();
        TextMeasure measure;
        const ListPlacer placer(measure);
        ContinuedLists lists(shape, placer);
        QCOMPARE(lists.band(), std::make_pair(18.0, 280.0));
        lists.add(4, kHeadings, {{QString(), QStringLiteral(" ")}, {}});
        QVERIFY(lists.isEmpty());
    }

private:
    static QStringList textsOf(const ReportPage &page)
    {
        QStringList texts;
        for (const PlacedText &text : page.texts)
            texts << text.text;
        return texts;
    }
};

QTEST_MAIN(TestContinuedLists)
#include "tst_continuedlists.moc"
