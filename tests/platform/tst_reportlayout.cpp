// Laying a report out on pages: contents, page objects, table lines and page breaks.
#include "Amounts.h"
#include "DocumentKinds.h"
#include "ReportLayout.h"
#include "ReportRenderer.h"
#include "ReportTestSupport.h"
#include "TestOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>

using namespace amb;
using namespace amb::report;

namespace {

// The processor time this thread has used, in milliseconds.
qint64 threadCpuMs()
{
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

Definitions invoiceVariables()
{
    Definitions variables;
    variables.define(QStringLiteral("Doc.Numero"), QStringLiteral("7"));
    variables.define(QStringLiteral("Doc.Totale"), QStringLiteral("1234,5"));
    variables.define(QStringLiteral("Cliente.Nome"), QStringLiteral("Rossi S.p.A."));
    return variables;
}

QList<Definitions> invoiceLines(int count)
{
    QList<Definitions> lines;
    for (int i = 1; i <= count; ++i) {
        Definitions fields;
        fields.define(QStringLiteral("Riga.Codice"), QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
        fields.define(QStringLiteral("Riga.Descrizione"), QStringLiteral("Articolo %1").arg(i));
        fields.define(QStringLiteral("Riga.Importo"), QString::number(i) + QStringLiteral(",5"));
        lines << fields;
    }
    return lines;
}

// How many lines of the invoice fill a page whose table has no last-page object under it.
int linesPerPage()
{
    const LaidOutReport document = laidOut(invoiceProject(), invoiceVariables(), invoiceLines(100));
    return int(document.pages.first().lines.size());
}

QStringList textsOf(const ReportPage &page)
{
    QStringList texts;
    for (const PlacedText &text : page.texts)
        texts << text.text;
    return texts;
}

// A framed list of the invoice's last page: its caption and column
// headings, then one line for each entry of `name` (a code and an amount),
// with columns or as a plain repeated line.
TextObject listObject(const QString &name, const QRectF &rect, bool columns, PageSet pages = PageSet::Last)
{
    TextObject list;
    list.name = name;
    list.rect = rect;
    list.pages = pages;
    list.frame = true;
    list.content = name + QStringLiteral("\nCod.\tImporto\n{%1.Cod_*}\t{%1.Imp_*|2}").arg(name);
    if (columns)
        list.columns = {{30, Align::Left}, {rect.width() - 30, Align::Right}};
    return list;
}

QString entryCode(const QString &list, int entry)
{
    return list.left(1) + QStringLiteral("%1").arg(entry, 2, 10, QLatin1Char('0'));
}

void defineEntries(Definitions &variables, const QString &list, int count)
{
    for (int k = 1; k <= count; ++k) {
        variables.define(QStringLiteral("%1.Cod_%2").arg(list).arg(k), entryCode(list, k));
        variables.define(QStringLiteral("%1.Imp_%2").arg(list).arg(k), QString::number(k));
    }
}

// The lines a page shows across a place, top to bottom: the texts of one
// height joined left to right with a blank.
QStringList linesAcross(const ReportPage &page, const QRectF &place)
{
    QMap<qint64, QList<const PlacedText *>> byTop;
    for (const PlacedText &text : page.texts) {
        if (place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(text.rect))
            byTop[qRound64(text.rect.top() * 100)] << &text;
    }
    QStringList lines;
    for (QList<const PlacedText *> &line : byTop) {
        std::sort(line.begin(), line.end(), [](auto *a, auto *b) { return a->rect.left() < b->rect.left(); });
        QStringList texts;
        for (const PlacedText *text : line)
            texts << text->text;
        lines << texts.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void contentsShowTheirValues_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Fattura n. {Doc.Numero}" << "Fattura n. 7";
        QTest::newRow("blanks in braces") << "{ Doc.Numero }" << "7";
        QTest::newRow("name in another case") << "{DOC.numero}" << "7";
        QTest::newRow("name with blanks") << "{FATTURE_VE.Testata.Descrizione Vettore 1}" << "Vettori Uniti";
        QTest::newRow("two decimals, grouped") << "{Doc.Totale|2}" << "1.234,50";
        QTest::newRow("no decimals") << "{Doc.Totale|0}" << "1.235";
        QTest::newRow("half away from zero") << "{Doc.Negativo|2}" << "-0,01";
        QTest::newRow("not a number") << "{Cliente.Nome|2}" << "Rossi";
        QTest::newRow("date") << "{Doc.Data|data}" << "05/03/2024";
        QTest::newRow("date already shown") << "{Doc.Mostrata|data}" << "05/03/2024";
        QTest::newRow("decimals of a variable: lire") << "{Doc.Totale|#Lire.Decimali}" << "1.235";
        QTest::newRow("decimals of a variable: euro") << "{Doc.Totale|#Euro.Decimali}" << "1.234,50";
        QTest::newRow("decimals of an undefined variable") << "{Doc.Totale|#Manca}" << "1234,5";
        QTest::newRow("unknown format") << "{Doc.Numero|xyz}" << "7";
        QTest::newRow("undefined") << "[{Manca}]" << "[]";
        QTest::newRow("braces") << "{{Doc.Numero}}" << "{Doc.Numero}";
        QTest::newRow("unclosed") << "a {Doc.Numero" << "a {Doc.Numero";
        QTest::newRow("repeated line") << "Cod.\n{Riep.Cod_*} {Riep.Imp_*|2}\nFine"
                                       << "Cod.\nA 1,00\nB 2,00\nC 3,00\nFine";
        QTest::newRow("repeated line stops at the first empty entry") << "{Riep.Vuoto_*}" << "x";
        QTest::newRow("repeated line of nothing") << "a\n{Manca_*}\nb" << "a\nb";
        QTest::newRow("star outside braces") << "5 * {Doc.Numero}" << "5 * 7";
        QTest::newRow("a label with its value") << "[[P.IVA {Doc.Numero}   ]][[C.F. {Manca}]]" << "P.IVA 7   ";
        QTest::newRow("a label without its value") << "[[P.IVA {Doc.Vuoto}   ]][[C.F. {Cliente.Nome}]]" << "C.F. Rossi";
        QTest::newRow("a label of two values, one given") << "[[R.E.A. {Doc.Vuoto} {Doc.Numero}]]" << "R.E.A.  7";
        QTest::newRow("a label whose value is blanks") << "[[P.IVA {Doc.Spazi}   ]]fine" << "fine";
        QTest::newRow("brackets around no value") << "[[nota]] {Doc.Numero}" << "[[nota]] 7";
        QTest::newRow("brackets not closed") << "[[P.IVA {Doc.Vuoto}" << "[[P.IVA ";
    }

    void contentsShowTheirValues()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        Definitions values;
        values.define(QStringLiteral("Doc.Numero"), QStringLiteral("7"));
        values.define(QStringLiteral("Doc.Totale"), QStringLiteral("1234,5"));
        values.define(QStringLiteral("Doc.Negativo"), QStringLiteral("-0,005"));
        values.define(QStringLiteral("Doc.Data"), QStringLiteral("2024-03-05"));
        values.define(QStringLiteral("Doc.Mostrata"), QStringLiteral("05/03/2024"));
        values.define(QStringLiteral("Cliente.Nome"), QStringLiteral("Rossi"));
        values.define(QStringLiteral("Doc.Vuoto"), QString());
        values.define(QStringLiteral("Doc.Spazi"), QStringLiteral("   "));
        values.define(QStringLiteral("Lire.Decimali"), QStringLiteral("0"));
        values.define(QStringLiteral("Euro.Decimali"), QStringLiteral("2"));
        values.define(QStringLiteral("FATTURE_VE.Testata.Descrizione Vettore 1"), QStringLiteral("Vettori Uniti"));
        for (const QString code : {"A", "B", "C"}) {
            const QString n = QString::number(code.at(0).unicode() - 'A' + 1);
            values.define(QStringLiteral("Riep.Cod_") + n, code);
            values.define(QStringLiteral("Riep.Imp_") + n, n);
        }
        values.define(QStringLiteral("Riep.Cod_4"), QString());
        values.define(QStringLiteral("Riep.Vuoto_1"), QStringLiteral("x"));
        values.define(QStringLiteral("Riep.Vuoto_2"), QString());
        values.define(QStringLiteral("Riep.Vuoto_3"), QStringLiteral("y"));
        QCOMPARE(expandContent(content, [&values](const QString &name) { return values.find(name); }), shown);
    }

    // Every shipped layout with a VAT summary prints every group, however
    // many: fourteen codes each show with their amounts, inside the box.
    void shippedLayoutsPrintEveryVatGroup()
    {
        const QDir folder(QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report"));
        QStringList layouts;
        for (const QString &file : folder.entryList({QStringLiteral("*.lst")}, QDir::Files)) {
            QFile source(folder.filePath(file));
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray contents = source.readAll();
            if (!contents.contains("RIEP_IVA."))
                continue;
            layouts << file;
            QString error;
            const auto project = ReportProject::parse(contents, &error);
            QVERIFY2(project, qPrintable(file + error));
            Definitions variables;
            constexpr int kGroups = 14;
            for (int k = 1; k <= kGroups; ++k) {
                const QString n = QString::number(k);
                variables.define(QStringLiteral("RIEP_IVA.Codice_IVA_") + n, QStringLiteral("C") + n);
                variables.define(QStringLiteral("RIEP_IVA.Desc_IVA_") + n, QStringLiteral("Aliquota ") + n);
                variables.define(QStringLiteral("RIEP_IVA.Impon_") + n, QString::number(1000 + k));
                variables.define(QStringLiteral("RIEP_IVA.Impos_") + n, QString::number(200 + k));
            }
            for (const DocumentKind *kind : DocumentKinds::all())
                variables.define(DocumentKind::text(kind->reportPrefix) + QStringLiteral(".Testata.Decimali"),
                                 QStringLiteral("0"));
            const LaidOutReport document = laidOut(*project, variables, {});
            const ReportPage &last = document.pages.last();
            QStringList shown;
            for (const PlacedText &text : last.texts)
                shown << text.text;
            for (int k = 1; k <= kGroups; ++k) {
                for (const QString &value : {QStringLiteral("C%1").arg(k), QStringLiteral("Aliquota %1").arg(k),
                                             QStringLiteral("1.0%1").arg(k, 2, 10, QLatin1Char('0')),
                                             QString::number(200 + k)})
                    QVERIFY2(shown.contains(value), qPrintable(file + QLatin1Char(' ') + value));
            }
            // Each entry inside the box of its column.
            for (const TextObject &object : project->texts) {
                if (!object.content.contains(QLatin1String("RIEP_IVA.")))
                    continue;
                for (const PlacedText &text : last.texts) {
                    if (object.rect.contains(text.rect.topLeft()))
                        QVERIFY2(text.rect.bottom() <= object.rect.bottom() + 0.01, qPrintable(file + text.text));
                }
            }
        }
        // The layouts with a VAT summary are the document kinds' own projects.
        QStringList projects;
        for (const DocumentKind *kind : DocumentKinds::all()) {
            for (const std::string_view project : {kind->reportProject, kind->secondReportProject}) {
                if (!project.empty())
                    projects << DocumentKind::text(project);
            }
        }
        layouts.sort();
        projects.sort();
        QCOMPARE(layouts, projects);
    }

    // The columns of one list, each an object of its own, keep their
    // entries on the same lines: an empty entry is a blank line in its
    // place, and an entry wider than its column stays on its line, whole,
    // drawn smaller so that it keeps within its column.
    void aListsColumnsKeepTheirLines()
    {
        ReportProject project;
        TextObject codes;
        codes.rect = QRectF(10, 10, 12, 40);
        codes.content = QStringLiteral("Cod.\n{L.Cod_*}");
        TextObject descriptions = codes;
        descriptions.rect = QRectF(22, 10, 30, 40);
        descriptions.content = QStringLiteral("Descrizione\n{L.Desc_*}");
        project.texts = {codes, descriptions};
        const QStringList described = {QStringLiteral("Uno"), QString(),
                                       QStringLiteral("Tre, una descrizione più larga della sua colonna"),
                                       QStringLiteral("Quattro")};
        Definitions variables;
        for (int k = 1; k <= 5; ++k) {
            variables.define(QStringLiteral("L.Cod_%1").arg(k), k <= 4 ? QStringLiteral("C%1").arg(k) : QString());
            variables.define(QStringLiteral("L.Desc_%1").arg(k), described.value(k - 1));
        }
        const ReportPage page = laidOut(project, variables, {}).pages.value(0);
        // Each entry within its column, the wide one drawn smaller.
        for (const PlacedText &text : page.texts)
            QVERIFY2(widthOnPaper(text.text, text.font) <= text.rect.width(), qPrintable(text.text));
        QStringList lines;
        for (const PlacedText &code : page.texts) {
            if (code.rect.left() != codes.rect.left())
                continue;
            QString line = code.text;
            for (const PlacedText &text : page.texts) {
                if (text.rect.left() == descriptions.rect.left() && qAbs(text.rect.top() - code.rect.top()) < 0.01)
                    line += QLatin1Char('|') + text.text;
            }
            lines << line;
        }
        QCOMPARE(lines, QStringList({QStringLiteral("Cod.|Descrizione"), QStringLiteral("C1|Uno"), QStringLiteral("C2"),
                                     QStringLiteral("C3|") + described[2], QStringLiteral("C4|Quattro")}));
    }

    void recordValuesBecomeText()
    {
        QCOMPARE(Definitions::text(QVariant(1234.5)), QStringLiteral("1234,5"));
        QCOMPARE(Definitions::text(QVariant(0.1 + 0.2)), QStringLiteral("0,3"));
        QCOMPARE(Definitions::text(QVariant(42)), QStringLiteral("42"));
        QCOMPARE(Definitions::text(QVariant(QMetaType(QMetaType::Double))), QString());
        QCOMPARE(Definitions::text(QVariant(QDate(2024, 3, 5))), QStringLiteral("05/03/2024"));
        QCOMPARE(Definitions::text(QVariant(QStringLiteral("2024-03-05"))), QStringLiteral("2024-03-05"));

        Definitions definitions;
        definitions.define(QStringLiteral("B"), QStringLiteral("1"));
        definitions.define(QStringLiteral("A"), QStringLiteral("2"));
        definitions.define(QStringLiteral("B"), QStringLiteral("3"));
        QCOMPARE(definitions.entries().size(), 2);
        QCOMPARE(definitions.entries().first().name, QStringLiteral("B"));
        QCOMPARE(*definitions.find(QStringLiteral("B")), QStringLiteral("3"));
    }

    void aLongTableGoesOnOnNewPagesUnderItsHeadings()
    {
        const int perPage = linesPerPage();
        QVERIFY(perPage > 10);
        const int count = 2 * perPage + perPage / 2;
        const LaidOutReport document = laidOut(invoiceProject(), invoiceVariables(), invoiceLines(count));

        QCOMPARE(document.pages.size(), 3);
        QStringList codes;
        for (const ReportPage &page : document.pages) {
            QVERIFY(page.headings);
            QVERIFY(!page.lines.isEmpty());
            const QStringList texts = textsOf(page);
            // The headings stand at the top of the table on every page.
            for (const QString &title : {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Importo")})
                QCOMPARE(texts.count(title), 1);
            const auto heading = std::find_if(page.texts.cbegin(), page.texts.cend(),
                                              [](const PlacedText &text) { return text.text == QLatin1String("Codice"); });
            QVERIFY(heading->rect.top() < 52.0);
            QVERIFY(heading->font.bold);
            // Page objects: the header everywhere, the customer on the first
            // page, the total on the last, the page numbers in the footer.
            QVERIFY(texts.contains(QStringLiteral("Fattura n. 7")));
            QCOMPARE(texts.contains(QStringLiteral("Spett.le Rossi S.p.A.")), page.number == 1);
            QCOMPARE(texts.contains(QStringLiteral("Totale 1.234,50")), page.number == 3);
            QVERIFY(texts.contains(QStringLiteral("Pagina %1 di 3").arg(page.number)));
            // Nothing of the table runs below it.
            for (const PlacedText &text : page.texts) {
                if (text.rect.top() >= 50.0 && text.rect.top() < 170.0)
                    QVERIFY(text.rect.bottom() <= 170.0 + 0.001);
            }
            for (const QStringList &line : page.lines)
                codes << line.first();
        }
        // Every line once, in order, carried over from page to page.
        QCOMPARE(codes.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(codes[i], QStringLiteral("R%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(document.pages[0].lines.size(), perPage);
        QCOMPARE(document.pages[2].lines.last(),
                 (QStringList{QStringLiteral("R%1").arg(count, 3, 10, QLatin1Char('0')), QStringLiteral("Articolo %1").arg(count),
                              QStringLiteral("%1,50").arg(count)}));
    }

    // A cell that shows the page number shows the page its line lands on,
    // also the line that moves on to a new page.
    void aCellShowsThePageItIsPrintedOn()
    {
        ReportProject project = invoiceProject();
        project.table->columns[0].content = QStringLiteral("{Riga.Codice} p. {Pagina}");
        const int perPage = linesPerPage();
        const LaidOutReport document = laidOut(project, invoiceVariables(), invoiceLines(perPage + 2));
        QCOMPARE(document.pages.size(), 2);
        for (const ReportPage &page : document.pages) {
            for (const QStringList &line : page.lines)
                QVERIFY2(line.first().endsWith(QStringLiteral(" p. %1").arg(page.number)), qPrintable(line.first()));
        }
        QCOMPARE(document.pages[1].lines.first().first(),
                 QStringLiteral("R%1 p. 2").arg(perPage + 1, 3, 10, QLatin1Char('0')));
    }

    // A name finds its value however it is written, through redefinitions
    // (which keep the first place and spelling) and after the values are
    // cleared and defined again in another order.
    void aNameFindsItsValueInAnyCase()
    {
        Definitions values;
        values.define(QStringLiteral("Doc.Numero"), QStringLiteral("7"));
        values.define(QStringLiteral("Doc.Totale"), QStringLiteral("10"));
        QCOMPARE(*values.find(QStringLiteral("DOC.TOTALE")), QStringLiteral("10"));
        values.define(QStringLiteral("doc.totale"), QStringLiteral("12"));
        QCOMPARE(*values.find(QStringLiteral("DOC.TOTALE")), QStringLiteral("12"));
        QCOMPARE(*values.find(QStringLiteral("Doc.Totale")), QStringLiteral("12"));
        QCOMPARE(values.entries().size(), 2);
        QCOMPARE(values.entries().last().name, QStringLiteral("Doc.Totale"));

        values.clear();
        QVERIFY(!values.find(QStringLiteral("DOC.TOTALE")));
        values.define(QStringLiteral("DOC.totale"), QStringLiteral("3"));
        QCOMPARE(*values.find(QStringLiteral("DOC.TOTALE")), QStringLiteral("3"));
        QCOMPARE(*values.find(QStringLiteral("Doc.Totale")), QStringLiteral("3"));
        QVERIFY(!values.find(QStringLiteral("Doc.Numero")));
    }

    void theLastPageObjectsTakeANewPageWhenTheTableFillsTheirPlace()
    {
        const int perPage = linesPerPage();
        ReportLayoutEngine layout(invoiceProject());
        const Definitions variables = invoiceVariables();
        const QList<Definitions> lines = invoiceLines(2 * perPage);
        layout.newPage(variables, {});
        for (const Definitions &fields : lines)
            layout.addLine(variables, fields);
        QCOMPARE(layout.pageCount(), 2);

        // The second page is full down to the table's bottom, where the total goes.
        QVERIFY(!layout.finish(variables, lines.last()));
        QCOMPARE(layout.pageCount(), 3);
        QVERIFY(layout.finish(variables, lines.last()));
        QVERIFY(layout.isFinished());

        const LaidOutReport document = readOut(layout.takeDocument(QStringLiteral("Fattura")));
        const ReportPage &last = document.pages.last();
        QVERIFY(last.lines.isEmpty());
        QVERIFY(!last.headings);
        QVERIFY(textsOf(last).contains(QStringLiteral("Totale 1.234,50")));
        QVERIFY(textsOf(last).contains(QStringLiteral("Pagina 3 di 3")));
        QVERIFY(!textsOf(document.pages[1]).contains(QStringLiteral("Totale 1.234,50")));
    }

    void aShortTableLeavesRoomForTheTotal()
    {
        ReportLayoutEngine layout(invoiceProject());
        layout.newPage(invoiceVariables(), {});
        for (const Definitions &fields : invoiceLines(3))
            layout.addLine(invoiceVariables(), fields);
        QVERIFY(layout.finish(invoiceVariables(), {}));
        QCOMPARE(layout.pageCount(), 1);
        // Without a table line, the page objects and the total still print.
        const LaidOutReport empty = laidOut(invoiceProject(), invoiceVariables(), {});
        QCOMPARE(empty.pages.size(), 1);
        QVERIFY(!empty.pages[0].headings);
        QVERIFY(textsOf(empty.pages[0]).contains(QStringLiteral("Totale 1.234,50")));
    }

    void longCellsWrapAndTheLineGrows()
    {
        ReportProject project = invoiceProject();
        project.table->columns[1].width = 40;
        Definitions fields;
        const QString description = QStringLiteral("Una descrizione molto lunga che non entra in una riga sola della colonna");
        const QString word = QStringLiteral("Precipitevolissimevolmenteprecipitevolissimevolmente");
        fields.define(QStringLiteral("Riga.Codice"), QStringLiteral("A"));
        fields.define(QStringLiteral("Riga.Descrizione"), description + QLatin1Char('\n') + word);
        Definitions next;
        next.define(QStringLiteral("Riga.Codice"), QStringLiteral("B"));
        const LaidOutReport document = laidOut(project, {}, {fields, next});

        const ReportPage &page = document.pages.first();
        QStringList pieces;
        QList<double> tops;
        double codeA = 0, codeB = 0;
        for (const PlacedText &text : page.texts) {
            if (text.rect.left() > 45.0 && text.rect.left() < 50.0 && text.rect.top() > 55.0) {
                pieces << text.text;
                tops << text.rect.top();
            }
            if (text.text == QLatin1String("A"))
                codeA = text.rect.top();
            if (text.text == QLatin1String("B"))
                codeB = text.rect.top();
            QVERIFY(text.rect.right() <= 195.001);
        }
        QVERIFY(pieces.size() >= 3);
        // Words stay whole: a word wider than the column takes a line of its own.
        QCOMPARE(pieces.join(QLatin1Char(' ')), description + QLatin1Char(' ') + word);
        QCOMPARE(pieces.last(), word);
        // The next line starts below the whole cell.
        const double lineHeight = tops[1] - tops[0];
        QVERIFY(lineHeight > 2.0);
        QVERIFY(codeB - codeA >= pieces.size() * lineHeight - 0.001);
    }

    // A word is never broken: one wider than its text box or table cell is
    // drawn whole on a line of its own in a smaller size, and cut at the
    // box's edge with a mark only when it is wider even in the smallest
    // size. Text wraps at blanks; a box too short for its lines draws them
    // smaller, down to 6 pt, and ends its last line with a mark that says
    // something is left out only when even 6 pt cannot hold them.
    void wordsStayWholeOnTheirLine_data()
    {
        QTest::addColumn<bool>("inCell");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("lines");  // -1: more than one
        QTest::addColumn<int>("smallerLine");  // the line drawn smaller than the others, -1 none
        QTest::addColumn<QString>("size");  // of the others: "own", "smaller" (down to 6 pt), "6"
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("wordCut");  // the marked line is a word cut at the box's edge, at 2 pt
        const QString amount = QStringLiteral("1.234.567.890,12");
        const QString description =
            QStringLiteral("Vite a testa esagonale zincata con dado e rondella, confezione da cento pezzi");
        const QString endless(300, QLatin1Char('W'));
        QTest::newRow("an amount wider than its box") << false << 12.0 << 6.0 << amount << 1 << 0 << "own" << false << false;
        QTest::newRow("an amount wider than its cell") << true << 14.0 << 0.0 << amount << 1 << 0 << "own" << false << false;
        QTest::newRow("a description in a box") << false << 40.0 << 30.0 << description << -1 << -1 << "own" << false << false;
        QTest::newRow("a description in a cell") << true << 40.0 << 0.0 << description << -1 << -1 << "own" << false << false;
        QTest::newRow("a wide word among words")
            << false << 30.0 << 30.0 << QStringLiteral("Codice ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 fornitore") << 3 << 1
            << "own" << false << false;
        QTest::newRow("a box too short draws its lines smaller")
            << false << 40.0 << 9.0 << description << -1 << -1 << "smaller" << false << false;
        QTest::newRow("a box too short even at 6 pt") << false << 40.0 << 4.5 << description << 1 << -1 << "6" << true << false;
        QTest::newRow("a box too short for its one word")
            << false << 10.0 << 4.5 << amount + QLatin1Char(' ') + amount << 1 << 0 << "6" << true << false;
        QTest::newRow("a word wider than its box at 2 pt") << false << 10.0 << 6.0 << endless << 1 << 0 << "own" << true << true;
        QTest::newRow("a word wider than its cell at 2 pt")
            << true << 10.0 << 0.0 << QString(50000, QLatin1Char('W')) << 1 << 0 << "own" << true << true;
    }

    void wordsStayWholeOnTheirLine()
    {
        QFETCH(bool, inCell);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, value);
        QFETCH(int, lines);
        QFETCH(int, smallerLine);
        QFETCH(QString, size);
        QFETCH(bool, marked);
        QFETCH(bool, wordCut);
        ReportProject project;
        FontSpec own;
        if (inCell) {
            TableObject table;
            table.rect = QRectF(20, 20, width, 200);
            table.columns = {{QString(), QStringLiteral("{V.Testo}"), width, Align::Right}};
            project.table = table;
            own = table.font;
        } else {
            TextObject box;
            box.rect = QRectF(20, 20, width, height);
            box.content = QStringLiteral("{V.Testo}");
            project.texts = {box};
            own = box.font;
        }
        Definitions values;
        values.define(QStringLiteral("V.Testo"), value);
        const ReportPage page = laidOut(project, values, {values}).pages.value(0);

        QStringList shown;
        for (const PlacedText &text : page.texts) {
            QCOMPARE(text.rect.width(), inCell ? width - 2.0 : width);
            // Each line within its box, in its own size or a smaller one.
            QVERIFY2(widthOnPaper(text.text, text.font) <= text.rect.width(), qPrintable(text.text));
            QVERIFY(text.font.size <= own.size);
            if (shown.size() == smallerLine) {
                QVERIFY2(text.font.size < (size == QLatin1String("6") ? 6.0 : own.size), qPrintable(text.text));
                QCOMPARE(text.font.size == 2.0, wordCut);
            } else if (size == QLatin1String("own")) {
                QCOMPARE(text.font.size, own.size);
            } else if (size == QLatin1String("6")) {
                QCOMPARE(text.font.size, 6.0);
            } else {
                QVERIFY2(text.font.size < own.size && text.font.size >= 6.0, qPrintable(QString::number(text.font.size)));
            }
            shown << text.text;
        }
        if (lines < 0)
            QVERIFY(shown.size() > 1);
        else
            QCOMPARE(shown.size(), lines);
        const QString mark = wordCut ? QStringLiteral("\u2026") : QStringLiteral(" \u2026");
        QCOMPARE(shown.last().endsWith(mark), marked);
        QString joined = shown.join(QLatin1Char(' '));
        if (marked) {
            joined.chop(mark.size());
            QVERIFY2(value.startsWith(joined + (wordCut ? QString() : QStringLiteral(" "))), qPrintable(joined));
            QVERIFY(!joined.isEmpty());
        } else {
            QCOMPARE(joined, value);
        }
    }

    // A project written by hand that takes figures off the paper or out of
    // their box, which the designer does not save, still prints each of
    // them whole on the paper: the table's columns narrower, a list's
    // columns sharing its box, a page beyond its sheet drawn smaller.
    void aProjectBeyondItsPaperPrintsEveryFigure_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a column pushes the table off the paper") << 0;
        QTest::newRow("a list's columns wider than its box") << 1;
        QTest::newRow("a sheet smaller than the page") << 2;
    }

    void aProjectBeyondItsPaperPrintsEveryFigure()
    {
        QFETCH(int, change);
        ReportProject project = invoiceProject();
        TextObject &total = project.texts[2];
        total.content = QStringLiteral("Totale\t{Doc.Totale|2}");
        total.columns = {{40, Align::Left}, {30, Align::Right}};
        if (change == 0)
            project.table->columns[0].width = 60;
        else if (change == 1)
            total.columns = {{70, Align::Left}, {30, Align::Right}};
        else
            project.paper = QPageSize::A5;
        const QSizeF paper = project.pageSize();
        const LaidOutReport report = laidOut(project, invoiceVariables(), invoiceLines(3));
        QStringList shown;
        for (const ReportPage &page : report.pages) {
            for (const PlacedText &text : page.texts) {
                const QRectF ink = inkOf(text);
                QVERIFY2(ink.left() >= -0.01 && ink.right() <= paper.width() + 0.01 && ink.bottom() <= paper.height() + 0.01,
                         qPrintable(QStringLiteral("%1 at %2..%3").arg(text.text).arg(ink.left()).arg(ink.right())));
                QVERIFY2(!text.text.contains(QChar(0x2026)), qPrintable(text.text));
                shown << text.text;
            }
        }
        const QStringList figures{"Fattura n. 7", "Codice", "Descrizione", "Importo", "R001", "Articolo 3", "3,50",
                                  "Totale", "1.234,50", "Pagina 1 di 1"};
        for (const QString &figure : figures)
            QVERIFY2(shown.contains(figure), qPrintable(figure + QStringLiteral(" in ") + shown.join(QLatin1Char('|'))));
        // Narrower columns end where the table's box does, with the margin
        // the layout gave it: not at the sheet's edge, where a printer draws
        // no rule and may lose the last column.
        if (change == 0) {
            const double end = project.table->rect.right();
            for (const ReportPage &page : report.pages) {
                for (const QLineF &rule : page.rules)
                    QVERIFY2(qMax(rule.x1(), rule.x2()) <= end + 0.01,
                             qPrintable(QStringLiteral("a rule to %1 mm").arg(qMax(rule.x1(), rule.x2()))));
                for (const QRectF &frame : page.frames)
                    QVERIFY2(frame.right() <= end + 0.01, qPrintable(QStringLiteral("a frame to %1 mm").arg(frame.right())));
                for (const PlacedText &text : page.texts)
                    QVERIFY2(inkOf(text).right() <= end + 0.01, qPrintable(text.text));
            }
        }
    }

    // Every shipped project prints the widest amounts its fields can get
    // whole, each on one line: a large company's year in its totals and a
    // large document in its rows, in euro and, where the project prints in
    // the chosen currency, in lire. The statistics and the agent statement
    // print them in their own size; a document may draw one smaller, down
    // to 6 pt. Nothing runs into anything else: no caption into its amount.
    void shippedLayoutsPrintTheWidestAmountsWhole()
    {
        // Amounts the report gets already written in the print currency.
        const QStringList written = {QStringLiteral("RIEPILOGO.Provvigioni su Imponibile"),
                                     QStringLiteral("RIEPILOGO.Provvigioni su Totale")};
        static const QRegularExpression numeric(QStringLiteral(R"(\{([^{}|]+)\|(#[^{}]+|[0-9])\})"));
        const QDir folder(QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report"));
        const QStringList files = folder.entryList({QStringLiteral("*.lst")}, QDir::Files);
        QVERIFY(files.size() >= 10);
        for (const QString &file : files) {
            QFile source(folder.filePath(file));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QString error;
            const auto project = ReportProject::parse(source.readAll(), &error);
            QVERIFY2(project, qPrintable(file + error));
            const bool ownSize = file.startsWith(QLatin1String("grafico")) || file == QLatin1String("RIEPAGE.lst");
            for (const bool lire : {false, true}) {
                struct Amount
                {
                    QString text;
                    double size;
                    QString name;
                };
                QList<Amount> amounts;
                Definitions variables;
                Definitions fields;
                // The currency named beside the totals ("TOTALE FATTURA EURO").
                const QString currency = lire ? QStringLiteral("LIT") : QStringLiteral("EURO");
                for (const DocumentKind *kind : DocumentKinds::all())
                    variables.define(DocumentKind::text(kind->reportPrefix) + QStringLiteral(".Testata.Valuta"), currency);
                variables.define(QStringLiteral("RIEPILOGO.Valuta"), currency);
                // Each field its own amount, all of one width (the digits of the font are of one width).
                const auto widest = [&](const QString &name, bool total, int decimals) {
                    const double largest = decimals == 0 ? (total ? 193626999981.0 : 19362699981.0)
                                                         : (total ? 99999999.99 : 9999999.99);
                    return largest - double(amounts.size() + 1);
                };
                const auto add = [&](const QString &content, const FontSpec &font, bool total, Definitions &into) {
                    for (auto match = numeric.globalMatch(content); match.hasNext();) {
                        const auto found = match.next();
                        const QString name = found.captured(1).replace(QLatin1Char('*'), QLatin1Char('1'));
                        const QString format = found.captured(2);
                        int decimals = format.toInt();
                        if (format.startsWith(QLatin1Char('#'))) {
                            decimals = lire ? 0 : 2;
                            variables.define(format.mid(1), QString::number(decimals));
                        } else if (lire) {
                            continue;  // a fixed number of decimals: euro only, checked in the first pass
                        }
                        if (into.find(name))
                            continue;
                        const double amount = widest(name, total, decimals);
                        into.define(name, Amounts::plainText(amount));
                        amounts.append({Amounts::groupedText(amount, decimals), font.size, name});
                    }
                    // The unit price, as the document gives it: not grouped, in euro with its decimals.
                    static const QRegularExpression price(QStringLiteral(R"(\{([^{}|]*Prezzo Unitario)\})"));
                    for (auto match = price.globalMatch(content); match.hasNext();) {
                        const QString name = match.next().captured(1);
                        if (into.find(name))
                            continue;
                        const double amount = widest(name, total, lire ? 0 : 2);
                        const QString plain = lire ? QString::number(amount, 'f', 0) : Amounts::plainText(amount);
                        into.define(name, plain);
                        amounts.append({plain, font.size, name});
                    }
                    for (const QString &name : written) {
                        if (content.contains(QLatin1Char('{') + name + QLatin1Char('}')) && !into.find(name)) {
                            const double amount = widest(name, total, lire ? 0 : 2);
                            into.define(name, Amounts::groupedText(amount, lire ? 0 : 2));
                            amounts.append({Amounts::groupedText(amount, lire ? 0 : 2), font.size, name});
                        }
                    }
                };
                for (const TextObject &object : project->texts)
                    add(object.content, object.font, true, variables);
                if (project->table) {
                    for (const TableColumn &column : project->table->columns)
                        add(column.content, project->table->font, false, fields);
                }
                const LaidOutReport document = laidOut(*project, variables, {fields});
                // For a person to look at: tests/output/widest-<project>-<currency>.pdf.
                const QString pdf = QDir(outputFolder())
                                        .filePath(QStringLiteral("widest-%1-%2.pdf")
                                                      .arg(QFileInfo(file).baseName(), lire ? QStringLiteral("lire")
                                                                                            : QStringLiteral("euro")));
                if (!amounts.isEmpty())
                    QVERIFY2(ReportRenderer::writePdf(document.document, pdf, &error), qPrintable(error));
                for (const Amount &amount : amounts) {
                    const PlacedText *placed = nullptr;
                    for (const ReportPage &page : document.pages) {
                        for (const PlacedText &text : page.texts) {
                            if (!placed && text.text.contains(amount.text))
                                placed = &text;
                        }
                    }
                    const QString where = QStringLiteral("%1 %2 %3").arg(file, amount.name, amount.text);
                    QVERIFY2(placed, qPrintable(where + QStringLiteral(" is not whole on one line")));
                    if (ownSize)
                        QVERIFY2(placed->font.size == amount.size,
                                 qPrintable(where + QStringLiteral(" drawn at %1 pt").arg(placed->font.size)));
                    else
                        QVERIFY2(placed->font.size >= 6.0,
                                 qPrintable(where + QStringLiteral(" drawn at %1 pt").arg(placed->font.size)));
                }
                for (const ReportPage &page : document.pages) {
                    const QStringList overlaps = overlappingTexts(page);
                    QVERIFY2(overlaps.isEmpty(), qPrintable(file + QStringLiteral(": ") + overlaps.join(QLatin1Char('\n'))));
                }
            }
        }
    }

    // A list of the last page that its box cannot hold even at 6 pt shows,
    // in its own size, the whole rows its box holds, and goes on under its
    // caption and headings on pages added after the last: in the table's
    // place (without a table, between the objects of every page), lists
    // side by side from its top, one under another below it. Every entry is
    // on paper once, in order, nothing is cut or runs into anything else,
    // and the last page's other objects stay where the table ends.
    void aListThatOutgrowsItsBoxGoesOnOnPagesAdded_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("columns");
        QTest::addColumn<int>("pages");  // of the lists (PageSet)
        QTest::addColumn<int>("entries");
        QTest::newRow("columns, a few entries: smaller in its box") << true << true << int(PageSet::Last) << 4;
        QTest::newRow("columns, many entries") << true << true << int(PageSet::Last) << 40;
        QTest::newRow("columns, entries for three pages") << true << true << int(PageSet::Last) << 70;
        QTest::newRow("a repeated line") << true << false << int(PageSet::Last) << 40;
        QTest::newRow("no table") << false << true << int(PageSet::Last) << 80;
        QTest::newRow("first and last page, one page") << true << true << int(PageSet::FirstAndLast) << 40;
    }

    void aListThatOutgrowsItsBoxGoesOnOnPagesAdded()
    {
        QFETCH(bool, table);
        QFETCH(bool, columns);
        QFETCH(int, pages);
        QFETCH(int, entries);
        ReportProject project = invoiceProject();
        if (!table)
            project.table.reset();
        // Two lists side by side, a third under the first.
        const QStringList names = {QStringLiteral("Riepilogo"), QStringLiteral("Scadenze"), QStringLiteral("Elenco")};
        const QList<QRectF> boxes = {QRectF(15, 172, 90, 20), QRectF(110, 172, 85, 30), QRectF(15, 194, 90, 12)};
        Definitions variables = invoiceVariables();
        for (int i = 0; i < names.size(); ++i) {
            project.texts << listObject(names[i], boxes[i], columns, PageSet(pages));
            defineEntries(variables, names[i], entries - 2 * i);
        }
        const LaidOutReport document = laidOut(project, variables, invoiceLines(3));
        const double bandTop = table ? 50.0 : 18.0;
        const double bandBottom = table ? 170.0 : 280.0;
        const FontSpec own;
        QVERIFY(entries > 10 || document.pages.size() == 1);
        QVERIFY(entries < 10 || document.pages.size() > 1);

        QStringList faults;
        for (const ReportPage &page : document.pages) {
            for (const PlacedText &text : page.texts) {
                if (text.text.contains(QChar(0x2026)))
                    faults << QStringLiteral("page %1 cuts %2").arg(page.number).arg(text.text);
            }
            for (const QString &overlap : overlappingTexts(page))
                faults << QStringLiteral("page %1: %2").arg(page.number).arg(overlap);
            QVERIFY(textsOf(page).contains(QStringLiteral("Pagina %1 di %2").arg(page.number).arg(document.pages.size())));
            QCOMPARE(textsOf(page).contains(QStringLiteral("Totale 1.234,50")), page.number == 1);
        }
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            QStringList shown;
            // The pages that show the list, and where each says it goes on and comes from.
            QList<int> showing;
            QStringList marks;
            for (const ReportPage &page : document.pages) {
                // In its box on the last page of the table, across its place below on those added.
                const QRectF place = page.number == 1 ? boxes[i]
                                                      : QRectF(boxes[i].left(), bandTop, boxes[i].width(), bandBottom - bandTop);
                const QStringList lines = linesAcross(page, place);
                const qsizetype caption = lines.indexOf(name);
                if (caption < 0)
                    continue;
                showing << page.number;
                if (page.number > 1)
                    marks << lines.value(caption - 1);
                qsizetype l = caption + 1;
                // A box too short for a row shows the caption and where the rows are.
                if (lines.value(l) == QLatin1String("Cod. Importo"))
                    ++l;
                else
                    QVERIFY2(page.number == 1 && lines.value(l).startsWith(QLatin1String("segue")), qPrintable(lines.join('|')));
                for (; l < lines.size() && lines[l].startsWith(name.left(1)); ++l)
                    shown << lines[l];
                // (Another list may follow below.)
                marks << (lines.value(l).startsWith(QLatin1String("segue a")) ? lines.value(l) : QString());
                // The entries that go on keep the list's own size; its caption
                // and headings are in bold, its entries not.
                const QRegularExpression entry(QStringLiteral("^%1\\d\\d\\b").arg(name.left(1)));
                for (const PlacedText &text : page.texts) {
                    if (!place.contains(text.rect))
                        continue;
                    if (entry.match(text.text).hasMatch()) {
                        QVERIFY(!text.font.bold);
                        if (entries > 10)
                            QCOMPARE(text.font.size, own.size);
                    }
                    if (text.text == name || text.text == QLatin1String("Cod.") || text.text == QLatin1String("Importo"))
                        QVERIFY2(text.font.bold, qPrintable(text.text));
                }
            }
            QStringList expected;
            for (int k = 1; k <= entries - 2 * i; ++k)
                expected << entryCode(name, k) + QLatin1Char(' ') + QStringLiteral("%1,00").arg(k);
            QCOMPARE(shown, expected);
            // Under its last row on a page, the page it goes on on; above its
            // caption on that page, the page it comes from.
            QStringList expectedMarks;
            for (qsizetype p = 0; p < showing.size(); ++p) {
                if (p > 0)
                    expectedMarks << QStringLiteral("seguito da pagina %1").arg(showing[p - 1]);
                expectedMarks << (p + 1 < showing.size() ? QStringLiteral("segue a pagina %1").arg(showing[p + 1]) : QString());
            }
            QCOMPARE(marks, expectedMarks);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (document.pages.size() < 2)
            return;
        // On the first page added: the two lists side by side from the top,
        // the third under the first.
        const QStringList added = textsOf(document.pages[1]);
        const auto topOf = [&](const QString &text) {
            for (const PlacedText &placed : document.pages[1].texts) {
                if (placed.text == text)
                    return placed.rect.top();
            }
            return -1.0;
        };
        QVERIFY(added.contains(names[0]) && added.contains(names[1]));
        // Under the line that says where it comes from.
        QVERIFY(topOf(names[0]) >= bandTop + 3.0 && topOf(names[0]) < bandTop + 5.0);
        QCOMPARE(topOf(names[1]), topOf(names[0]));
        if (added.contains(names[2]))
            QVERIFY(topOf(names[2]) > topOf(entryCode(names[0], entries)));
    }

    // The cells of a text with columns: each part of a line between tabs in
    // its column, what lies beyond the last column in the last one, and a
    // value's own tab within its cell.
    void eachCellStaysInItsColumn_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("text beyond the last column") << "{V.A}\t{V.B}\t{V.C}" << "uno" << QStringList{"uno", "due tre"};
        QTest::newRow("a value's tab") << "{V.A}\t{V.C}" << "uno\tdue" << QStringList{"uno\tdue", "tre"};
    }

    void eachCellStaysInItsColumn()
    {
        QFETCH(QString, content);
        QFETCH(QString, first);
        QFETCH(QStringList, columns);
        ReportProject project;
        TextObject text;
        text.rect = QRectF(20, 20, 100, 30);
        text.content = content;
        text.columns = {{50, Align::Left}, {50, Align::Left}};
        project.texts = {text};
        Definitions values;
        values.define(QStringLiteral("V.A"), first);
        values.define(QStringLiteral("V.B"), QStringLiteral("due"));
        values.define(QStringLiteral("V.C"), QStringLiteral("tre"));
        const ReportPage page = laidOut(project, values, {}).pages.value(0);
        QMap<qint64, QStringList> byColumn;
        for (const PlacedText &placed : page.texts)
            byColumn[qRound64(placed.rect.left() * 100)] << placed.text;
        QStringList shown;
        for (const QStringList &column : std::as_const(byColumn))
            shown << column.join(QLatin1Char(' '));
        QCOMPARE(shown, columns);
    }

    // A row of a list that goes on which meets the end of its box, or of the
    // place of a page added, with room for only some of its lines goes whole
    // to the next page: no row is parted, none cut with the mark. Rows of
    // two lines after none or one of a single line: one way or the other a
    // row meets an end with a line left.
    void aRowThatMeetsTheEndGoesWholeToTheNextPage_data()
    {
        QTest::addColumn<int>("single");
        QTest::newRow("rows of two lines") << 0;
        QTest::newRow("one row of a line first") << 1;
    }

    void aRowThatMeetsTheEndGoesWholeToTheNextPage()
    {
        QFETCH(int, single);
        ReportProject project = invoiceProject();
        project.texts << listObject(QStringLiteral("Riepilogo"), QRectF(15, 172, 90, 20), true);
        Definitions variables = invoiceVariables();
        defineEntries(variables, QStringLiteral("Riepilogo"), 80);
        for (int k = single + 1; k <= 80; ++k)
            variables.define(QStringLiteral("Riepilogo.Cod_%1").arg(k), entryCode(QStringLiteral("Riepilogo"), k) + QStringLiteral("\nbis"));
        const LaidOutReport document = laidOut(project, variables, invoiceLines(3));
        QVERIFY(document.pages.size() >= 3);
        QStringList codes;
        for (const ReportPage &page : document.pages) {
            // Each entry's two lines on one page, one under the other.
            QMap<QString, double> tops;
            double last = 0.0;
            for (const PlacedText &text : page.texts) {
                QVERIFY2(!text.text.contains(QChar(0x2026)), qPrintable(text.text));
                if (text.text.startsWith(QLatin1Char('R')) && text.text.size() == 3) {
                    codes << text.text;
                    tops[text.text] = text.rect.top();
                    last = text.rect.top();
                } else if (text.text == QLatin1String("bis")) {
                    QVERIFY2(qAbs(text.rect.top() - last - text.rect.height()) < 0.01, qPrintable(codes.last()));
                }
            }
            const int bis = int(textsOf(page).count(QStringLiteral("bis")));
            QCOMPARE(bis, int(tops.size()) - (codes.size() == tops.size() ? single : 0));
        }
        QCOMPARE(codes.size(), 80);
    }

    // A list whose rows all show nothing shows nothing, not even its caption
    // and headings ("Spese accessorie" on a document without expenses); a
    // text of columns that names no value shows as it is.
    void aListOfNothingShowsNoCaption()
    {
        ReportProject project = invoiceProject();
        project.texts << listObject(QStringLiteral("Spese"), QRectF(15, 172, 90, 20), true);
        TextObject fixed;
        fixed.rect = QRectF(110, 172, 85, 10);
        fixed.pages = PageSet::Last;
        fixed.content = QStringLiteral("Firma\tData");
        fixed.columns = {{40, Align::Left}, {40, Align::Left}};
        project.texts << fixed;
        Definitions variables = invoiceVariables();
        variables.define(QStringLiteral("Spese.Cod_1"), QStringLiteral(" "));
        const QStringList shown = textsOf(laidOut(project, variables, invoiceLines(3)).pages.last());
        QVERIFY(!shown.contains(QStringLiteral("Spese")));
        QVERIFY(!shown.contains(QStringLiteral("Cod.")));
        QVERIFY(shown.contains(QStringLiteral("Firma")) && shown.contains(QStringLiteral("Data")));
        defineEntries(variables, QStringLiteral("Spese"), 1);
        const QStringList one = textsOf(laidOut(project, variables, invoiceLines(3)).pages.last());
        QVERIFY(one.contains(QStringLiteral("Spese")) && one.contains(QStringLiteral("Cod.")) && one.contains(QStringLiteral("S01")));
    }

    // A list's caption (its headings of one cell) in a font of its own: in
    // its box, smaller by as much as the list draws smaller, and over its
    // rows on the pages added; the column headings in the rows' size.
    void aCaptionHasItsOwnFont_data()
    {
        QTest::addColumn<int>("entries");
        QTest::newRow("in its own size") << 4;
        QTest::newRow("drawn smaller") << 5;
        QTest::newRow("going on") << 40;
    }

    void aCaptionHasItsOwnFont()
    {
        QFETCH(int, entries);
        ReportProject project = invoiceProject();
        TextObject list = listObject(QStringLiteral("Riepilogo"), QRectF(15, 172, 90, 20), true);
        list.font.size = 7;
        list.captionFont = FontSpec{QStringLiteral("DejaVu Sans"), 8, true, false};
        project.texts << list;
        Definitions variables = invoiceVariables();
        defineEntries(variables, QStringLiteral("Riepilogo"), entries);
        const LaidOutReport document = laidOut(project, variables, invoiceLines(3));
        QCOMPARE(document.pages.size() > 1, entries > 10);
        int captions = 0;
        for (const ReportPage &page : document.pages) {
            const PlacedText *caption = nullptr;
            const PlacedText *heading = nullptr;
            const PlacedText *row = nullptr;
            for (const PlacedText &text : page.texts) {
                if (text.text == QLatin1String("Riepilogo"))
                    caption = &text;
                else if (text.text == QLatin1String("Cod."))
                    heading = &text;
                else if (text.text == QLatin1String("R01") || (!row && text.text.startsWith(QLatin1Char('R'))))
                    row = &text;
            }
            if (!caption)
                continue;
            ++captions;
            QVERIFY(heading && row);
            QCOMPARE(row->font.size < 7.0, entries == 5);
            QCOMPARE(caption->font.size, 8.0 - (7.0 - row->font.size));
            QVERIFY(caption->font.bold);
            QCOMPARE(heading->font.size, row->font.size);
            // The caption's line is as high as its font's.
            QVERIFY(heading->rect.top() - caption->rect.top() > heading->rect.height());
        }
        QCOMPARE(captions, int(document.pages.size()));
    }

    // A list that cannot show all its rows says so with the mark: one of
    // every page, which does not go on, at the end of the last row its box
    // shows; and a row taller than a whole page added for a list that goes
    // on, at the end of what that page shows of it.
    void aListThatHidesARowSaysSo_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lines");  // of its one entry's description
        QTest::newRow("a list of every page") << int(PageSet::All) << 1;
        QTest::newRow("a row taller than a page") << int(PageSet::Last) << 200;
    }

    void aListThatHidesARowSaysSo()
    {
        QFETCH(int, pages);
        QFETCH(int, lines);
        ReportProject project = invoiceProject();
        project.texts << listObject(QStringLiteral("Riepilogo"), QRectF(15, 172, 90, 20), true, PageSet(pages));
        Definitions variables = invoiceVariables();
        defineEntries(variables, QStringLiteral("Riepilogo"), lines > 1 ? 1 : 40);
        if (lines > 1)
            variables.define(QStringLiteral("Riepilogo.Cod_1"), QStringLiteral("riga\n").repeated(lines));
        const LaidOutReport document = laidOut(project, variables, invoiceLines(3));
        const ReportPage &last = document.pages.last();
        QStringList shown;
        for (const PlacedText &text : last.texts) {
            if (text.rect.left() < 45.0 && text.rect.top() > (lines > 1 ? 50.0 : 172.0) && text.rect.top() < 192.0)
                shown << text.text;
        }
        QVERIFY(shown.size() > 2);
        QVERIFY2(shown.last().endsWith(QStringLiteral(" \u2026")), qPrintable(shown.join(QLatin1Char('|'))));
    }

    void aLineTallerThanThePageDoesNotStopTheReport()
    {
        Definitions tall;
        tall.define(QStringLiteral("Riga.Codice"), QStringLiteral("X"));
        tall.define(QStringLiteral("Riga.Descrizione"), QStringLiteral("riga\n").repeated(200));
        Definitions after;
        after.define(QStringLiteral("Riga.Codice"), QStringLiteral("Y"));
        const LaidOutReport document = laidOut(invoiceProject(), {}, {tall, after});
        QVERIFY(document.pages.size() >= 2);
        QCOMPARE(document.pages[0].lines.size(), 1);
        QStringList shown;
        for (const PlacedText &text : document.pages[0].texts) {
            if (text.text.startsWith(QLatin1String("riga"))) {
                QVERIFY(text.rect.bottom() <= 170.001);
                shown << text.text;
            }
        }
        // The lines the table has no room for are marked as left out.
        QVERIFY(shown.size() > 10);
        QCOMPARE(shown.last(), QStringLiteral("riga \u2026"));
        QCOMPARE(document.pages[1].lines.first().first(), QStringLiteral("Y"));
    }

    // A damaged or hostile text of one endless word in a cell costs what
    // the cell can show, laid out and drawn: cut at the cell's edge, it
    // draws nothing beyond it, and the pages keep no more than they show.
    void aWordWiderThanItsCellCostsWhatItShows()
    {
        ReportProject project = invoiceProject();
        QList<Definitions> lines;
        for (int i = 0; i < 200; ++i) {
            Definitions fields;
            fields.define(QStringLiteral("Riga.Codice"), QString(50000, QLatin1Char('W')));
            fields.define(QStringLiteral("Riga.Importo"), QStringLiteral("12,5"));
            lines << fields;
        }
        const qint64 before = threadCpuMs();
        const LaidOutReport document = laidOut(project, invoiceVariables(), lines);
        const QString pdf = QDir(outputFolder()).filePath(QStringLiteral("parola-infinita.pdf"));
        QString error;
        QVERIFY2(ReportRenderer::writePdf(document.document, pdf, &error), qPrintable(error));
        QVERIFY2(threadCpuMs() - before < 5000, qPrintable(QString::number(threadCpuMs() - before)));
        QVERIFY2(QFileInfo(pdf).size() < 2 * 1024 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));

        qsizetype kept = 0;
        int rows = 0;
        for (const ReportPage &page : document.pages) {
            for (const PlacedText &text : page.texts) {
                kept += text.text.size();
                QVERIFY2(widthOnPaper(text.text, text.font) <= text.rect.width(), qPrintable(text.text.left(40)));
                if (text.text.startsWith(QLatin1Char('W')))
                    QVERIFY(text.text.endsWith(QChar(0x2026)));
            }
            for (const QStringList &line : page.lines)
                kept += line.join(QString()).size();
            rows += int(page.lines.size());
        }
        QCOMPARE(rows, 200);
        QVERIFY2(kept < 200 * 1000, qPrintable(QString::number(kept)));
    }

    void aHostileProjectStaysCheap()
    {
        // A hair-thin column with an endless word, a text repeating a long
        // value thousands of times, and a list too tall for its box whose
        // last line shown, which takes the mark of the cut, is endless words.
        ReportProject project = invoiceProject();
        project.table->columns[0].width = 0.1;
        project.table->columns[0].content = QString(19000, QLatin1Char('W'));
        project.texts[0].content = QStringLiteral("{Doc.Lungo}").repeated(1500);
        project.texts[1].content = QStringLiteral("{Doc.Riga_*}");
        project.texts[1].rect.setHeight(3);
        Definitions variables;
        variables.define(QStringLiteral("Doc.Lungo"), QString(5000, QLatin1Char('x')));
        variables.define(QStringLiteral("Doc.Riga_1"), QStringLiteral("x"));
        variables.define(QStringLiteral("Doc.Riga_2"), QStringLiteral("parola ").repeated(12000));
        variables.define(QStringLiteral("Doc.Riga_3"), QStringLiteral("x"));

        // The work it takes, in processor time: the time on the wall grows
        // with whatever else the machine runs.
        const qint64 before = threadCpuMs();
        const LaidOutReport document = laidOut(project, variables, QList<Definitions>(20));
        QVERIFY2(threadCpuMs() - before < 5000, qPrintable(QString::number(threadCpuMs() - before)));
        int placed = 0;
        for (const ReportPage &page : document.pages)
            placed += int(page.texts.size());
        QVERIFY(placed < 5000);
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
