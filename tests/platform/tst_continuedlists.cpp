// The rows lists of a last page leave for the pages added after it: placed
// page by page under their headings, within the table's place, a row never
// parted, lists side by side from the top and one under another below, each
// saying on every page where it goes on and where it comes from.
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

// The list's stop on the last page.
const QRectF kStop(15, 185, 90, 4);

// The last page (1), where the lists stop, and the pages the lists fill,
// one after the other, until they are done.
QList<ReportPage> pagesOf(ContinuedLists &lists)
{
    QList<ReportPage> pages(1);
    pages[0].number = 1;
    lists.stopOn(pages[0]);
    while (!lists.isEmpty() && pages.size() < 50) {
        ReportPage page;
        page.number = int(pages.size()) + 1;
        lists.placeOn(page);
        pages << page;
    }
    return pages;
}

QStringList textsOf(const ReportPage &page)
{
    QStringList texts;
    for (const PlacedText &text : page.texts)
        texts << text.text;
    return texts;
}

const PlacedText *find(const ReportPage &page, const QString &text)
{
    for (const PlacedText &placed : page.texts) {
        if (placed.text == text)
            return &placed;
    }
    return nullptr;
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
    // with room for one goes whole to the next, uncut. Each page says, in
    // italics, where the list comes from and, under its rows, where it goes on.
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
        // The marks and the headings take four lines: a page of a list that
        // goes on holds `room` lines of rows.
        const int room = measure.linesIn(bottom - top, font) - 4;
        QList<QStringList> rows;
        for (int row = 1; row < room; ++row)
            rows << QStringList{code(row), QStringLiteral("Voce %1").arg(row)};
        // One line is left: the next row takes two.
        rows << QStringList{code(room), QStringLiteral("Prima riga\nseconda riga")};
        for (int row = room + 1; row <= room + 5; ++row)
            rows << QStringList{code(row), QStringLiteral("Voce %1").arg(row)};
        lists.add(4, kHeadings, rows, kStop);
        QVERIFY(!lists.isEmpty());

        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(textsOf(pages[0]), QStringList{QStringLiteral("segue a pagina 2")});
        QCOMPARE(pages[0].texts[0].rect, kStop);
        QVERIFY(pages[0].texts[0].font.italic);
        const QRectF place(15, top, 90, bottom - top);
        QStringList codes;
        for (qsizetype p = 1; p < pages.size(); ++p) {
            const QList<PlacedText> shown = textsWithin(pages[p], place);
            QCOMPARE(shown.size(), pages[p].texts.size());
            QCOMPARE(shown.value(0).text, QStringLiteral("seguito da pagina %1").arg(p));
            QCOMPARE(shown.value(0).rect.top(), top);
            QVERIFY(shown.value(0).font.italic);
            QCOMPARE(shown.value(1).text, QStringLiteral("Elenco"));
            QCOMPARE(shown.value(2).text, QStringLiteral("Cod."));
            QVERIFY(shown.value(1).font.bold && shown.value(2).font.bold && shown.value(3).font.bold);
            const bool goesOn = p + 1 < pages.size();
            QCOMPARE(shown.last().text == QStringLiteral("segue a pagina %1").arg(p + 2), goesOn);
            for (const PlacedText &text : shown) {
                QVERIFY2(!text.text.contains(kCut), qPrintable(text.text));
                static const QRegularExpression aCode(QStringLiteral("^E\\d{3}$"));
                if (aCode.match(text.text).hasMatch()) {
                    codes << text.text;
                    QVERIFY(!text.font.bold);
                    QVERIFY(!text.font.italic);
                }
            }
        }
        QCOMPARE(codes.size(), rows.size());
        for (int row = 1; row <= int(rows.size()); ++row)
            QCOMPARE(codes[row - 1], code(row));
        // The row of two lines opens the third page, both its lines there.
        const QStringList third = textsOf(pages[2]);
        QCOMPARE(third.value(4), code(room));
        QVERIFY(third.contains(QStringLiteral("Prima riga")) && third.contains(QStringLiteral("seconda riga")));
        QVERIFY(!textsOf(pages[1]).contains(QStringLiteral("Prima riga")));
    }

    // Lists side by side start at the top of the place; one under another
    // starts below the one above, and waits for the next page when no row
    // of it fits there: its stop says the page it goes on on.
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
        lists.add(6, {{QStringLiteral("Sotto")}}, rowsOf(QStringLiteral("S"), 3), kStop.translated(0, 20));
        lists.add(5, {{QStringLiteral("Accanto")}}, rowsOf(QStringLiteral("A"), 3), kStop.translated(95, 0));
        lists.add(4, {{QStringLiteral("Elenco")}}, rowsOf(QStringLiteral("E"), 40), kStop);
        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 3);
        const auto top = [&](int page, const QString &text) {
            const PlacedText *placed = find(pages[page], text);
            return placed ? placed->rect.top() : -1.0;
        };
        // Below the line that says where each comes from.
        const double line = 50.0 + TextMeasure().lineHeight(FontSpec());
        QCOMPARE(top(1, QStringLiteral("Elenco")), line);
        QCOMPARE(top(1, QStringLiteral("Accanto")), line);
        QCOMPARE(find(pages[1], QStringLiteral("Accanto"))->rect.left(), 110.0);
        // The first list fills the first page added: the one under it waits.
        QVERIFY(!find(pages[1], QStringLiteral("Sotto")));
        QCOMPARE(textsOf(pages[0]),
                 (QStringList{"segue a pagina 2", "segue a pagina 2", "segue a pagina 3"}));
        QCOMPARE(find(pages[0], QStringLiteral("segue a pagina 3"))->rect, kStop.translated(0, 20));
        QVERIFY(top(2, QStringLiteral("Sotto")) > top(2, QStringLiteral("E40")) + 3.0);
        QVERIFY(find(pages[2], QStringLiteral("S3")));
        QCOMPARE(textsOf(pages[2]).count(QStringLiteral("seguito da pagina 1")), 1);
        QCOMPARE(textsOf(pages[2]).count(QStringLiteral("seguito da pagina 2")), 1);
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
                  {{QStringLiteral("E001"), QStringLiteral("riga\n").repeated(200)}, {QStringLiteral("E002"), QStringLiteral("ultima")}},
                  kStop);
        const QList<ReportPage> pages = pagesOf(lists);
        QCOMPARE(pages.size(), 3);
        const QStringList first = textsOf(pages[1]);
        QCOMPARE(first.at(first.size() - 2), QStringLiteral("riga \u2026"));
        QCOMPARE(first.last(), QStringLiteral("segue a pagina 3"));
        QVERIFY(textsOf(pages[2]).contains(QStringLiteral("ultima")));
        for (const PlacedText &text : pages[1].texts)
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
        lists.add(4, kHeadings, {{QString(), QStringLiteral(" ")}, {}}, kStop);
        QVERIFY(lists.isEmpty());
    }

};

QTEST_MAIN(TestContinuedLists)
#include "tst_continuedlists.moc"
