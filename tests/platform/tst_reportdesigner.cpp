// The layout designer: its editing rules, its window, and the preview window.
#include "DesignDocument.h"
#include "DesignerInput.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "ReportTestSupport.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace amb::report;
using amb::ui::Button;

namespace {

// The page item, with index -1; the tests compare it with what hitTest, remove and selection
// return.
const DesignItem kPage{DesignItem::Page, -1};
// The table item, also with index -1; a project holds at most one table, reached through
// project().table.
const DesignItem kTable{DesignItem::Table, -1};
// Builds the item for the text at this index in the project's texts; text(2) is the one the save
// tests call "Testo: Totale", and text(3) the one called "Testo: Piede".
DesignItem text(int index)
{
    return {DesignItem::Text, index};
}
// Builds the item for the table column at this index; the invoice's columns are 30, 110 and 40 mm
// wide, as the expected sums below show (15 + 30 + 110 + 40 = 195).
DesignItem column(int index)
{
    return {DesignItem::Column, index};
}

// Values the print defines for the whole document. Under the Italian locale "1234,5" shown with
// the two-decimal format comes out as "1.234,50", which the window and preview tests look for.
Definitions variables()
{
    Definitions values;
    values.define(QStringLiteral("Doc.Numero"), QStringLiteral("7"));
    values.define(QStringLiteral("Doc.Totale"), QStringLiteral("1234,5"));
    return values;
}

// Values defined for each row of the table; the window test inserts Riga.Importo as a new column
// titled "Importo".
Definitions fields()
{
    Definitions values;
    values.define(QStringLiteral("Riga.Codice"), QStringLiteral("R001"));
    values.define(QStringLiteral("Riga.Importo"), QStringLiteral("12,5"));
    return values;
}

// Types a text into a box as a user does, and enters it.
void enter(QWidget *window, const char *box, const QString &text)
{
    // The box is found by object name. A missing box fails through QVERIFY2, which returns from
    // this helper only, so the caller goes on.
    auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(box));
    QVERIFY2(edit, box);
    // Focus and select-all come first so the keys typed replace the box's whole text rather than
    // adding to it; the Return key then commits it, as a bare setText on the columns box does not
    // (see the properties test).
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Dereferences the box it finds without a check, so a wrong name crashes rather than fails.
QString boxText(QWidget *window, const char *box)
{
    return window->findChild<QLineEdit *>(QString::fromLatin1(box))->text();
}

// Triggers a menu or toolbar action by object name, the way the window's own commands run, without
// the mouse; a missing action fails the calling helper only.
void trigger(QWidget *window, const char *action)
{
    QAction *found = window->findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    found->trigger();
}

} // namespace

// Needed so QTest::addColumn<DesignItem> and QFETCH can keep the item in a data row.
Q_DECLARE_METATYPE(amb::report::DesignItem)

class TestReportDesigner : public QObject
{
    Q_OBJECT

private:
    // A temporary report folder, made again in init() so every test starts from a freshly written
    // Fattura.lst.
    std::unique_ptr<ReportFolderFixture> m_folder;
    // Returned by install(); it records each message box shown and gives the answers queued with
    // answer() or answerFile().
    ScriptedDialogs *m_dialogs = nullptr;
    // Records the previews the designer asks for in place of opening a window.
    ScriptedReportUi *m_ui = nullptr;

    // Writes the project to Fattura.lst before opening it, so the file on disk and request.project
    // agree and a refused save can be checked against the bytes written here.
    std::unique_ptr<ReportDesigner> openDesigner(const ReportProject &project = invoiceProject())
    {
        m_folder->write(QStringLiteral("Fattura.lst"), project);
        DesignerRequest request;
        request.title = QStringLiteral("Modifica Stampa");
        request.path = m_folder->path(QStringLiteral("Fattura.lst"));
        request.project = project;
        request.variables = variables();
        request.fields = fields();
        auto designer = std::make_unique<ReportDesigner>(request);
        // A fixed size, so the canvas is laid out the same on every run.
        designer->resize(1400, 1000);
        designer->show();
        return designer;
    }

    // The designer on a project file as it is written.
    std::unique_ptr<ReportDesigner> openDesigner(const QByteArray &file)
    {
        // The file is written as given and read back through ReportFolder, so the designer starts
        // from what the loader makes of those bytes. A file that does not load stops the whole run
        // with qFatal. No variables or fields are given here.
        m_folder->write(QStringLiteral("Fattura.lst"), file);
        QString error;
        const auto project = ReportFolder(m_folder->folder()).load(QStringLiteral("Fattura.lst"), &error);
        if (!project)
            qFatal("%s", qPrintable(error));
        DesignerRequest request;
        request.title = QStringLiteral("Modifica Stampa");
        request.path = m_folder->path(QStringLiteral("Fattura.lst"));
        request.project = *project;
        auto designer = std::make_unique<ReportDesigner>(request);
        designer->show();
        return designer;
    }

    // Empty when the file cannot be opened, which then fails any comparison with the bytes written
    // before.
    QByteArray fileBytes() const
    {
        QFile file(m_folder->path(QStringLiteral("Fattura.lst")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A default project when the file does not load, so a comparison fails rather than
    // dereferencing an empty optional.
    ReportProject savedProject() const
    {
        QString error;
        return ReportFolder(m_folder->folder()).load(QStringLiteral("Fattura.lst"), &error).value_or(ReportProject());
    }

private Q_SLOTS:
    // The decimal comma and the point for thousands that the boxes read and show rely on this
    // locale: "12,5" reads as 12.5, and 1234.5 is shown as "1.234,50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Every test gets its own folder, its file already written, and scripted dialogs, so no
    // message box waits for a user.
    void init()
    {
        m_folder = std::make_unique<ReportFolderFixture>();
        m_folder->write(QStringLiteral("Fattura.lst"), invoiceProject());
        m_dialogs = ScriptedDialogs::install();
        m_ui = ScriptedReportUi::install();
    }

    // Both installed hooks are removed, so the next test's install() starts from none.
    void cleanup()
    {
        ReportUi::install(nullptr);
        amb::ui::Dialogs::install(nullptr);
    }

    // --- editing rules ------------------------------------------------------------------

    void thePointerFindsTheTopmostObject_data()
    {
        // Points are millimetres on the paper; handle says whether the point lies on the object's
        // sizing corner.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<DesignItem>("item");
        QTest::addColumn<bool>("handle");
        QTest::newRow("header") << QPointF(20, 12) << text(0) << false;
        // The header sits at (15, 10) and is 120 by 8 mm, so its bottom-right corner is at (135,
        // 18).
        QTest::newRow("header's corner") << QPointF(135, 18) << text(0) << true;
        QTest::newRow("customer") << QPointF(150, 30) << text(1) << false;
        // The point lies inside the table too; the text wins because it lies on top of it.
        QTest::newRow("total over the table") << QPointF(150, 163) << text(2) << false;
        QTest::newRow("first column") << QPointF(20, 100) << column(0) << false;
        QTest::newRow("last column") << QPointF(190, 100) << column(2) << false;
        // The table is at (15, 50) and is 180 by 120 mm, so its corner is at (195, 170).
        QTest::newRow("table's corner") << QPointF(195, 170) << kTable << true;
        // No object covers this point, so the page itself is hit.
        QTest::newRow("empty paper") << QPointF(100, 200) << kPage << false;
    }

    // The document has no defined values, and the scale passed is 1.0; onHandle starts false so a
    // hit that leaves it untouched reads as off the handle.
    void thePointerFindsTheTopmostObject()
    {
        QFETCH(QPointF, point);
        QFETCH(DesignItem, item);
        QFETCH(bool, handle);
        const DesignDocument document(invoiceProject(), {}, {});
        bool onHandle = false;
        QCOMPARE(document.hitTest(point, 1.0, &onHandle), item);
        QCOMPARE(onHandle, handle);
    }

    // The mouse moves an object on a half-millimetre grid, kept on the
    // paper with its size, or sizes it within the paper from where it is,
    // its place kept: what the mouse does not move stays.
    void theMouseKeepsObjectsOnThePaperAndOnTheGrid_data()
    {
        QTest::addColumn<DesignItem>("item");
        QTest::addColumn<bool>("move");
        // For a move only the top-left corner counts; for a resize only the size.
        QTest::addColumn<QRectF>("wanted");  // the corner moved to, or the size
        QTest::addColumn<QRectF>("placed");
        // On a half-millimetre grid 12.3 goes to 12.5 and 7.74 to 7.5.
        QTest::newRow("snapped") << text(0) << true << QRectF(12.3, 7.74, 0, 0) << QRectF(12.5, 7.5, 120, 8);
        QTest::newRow("off the left") << text(0) << true << QRectF(-30, 5, 0, 0) << QRectF(0, 5, 120, 8);
        // The paper is 210 mm wide and the header 120 mm, so its left edge can go no further than
        // 210 - 120 = 90.
        QTest::newRow("off the right") << text(0) << true << QRectF(190, 5, 0, 0) << QRectF(90, 5, 120, 8);
        // The table is 120 mm high on paper 297 mm high, so its top stops at 297 - 120 = 177.
        QTest::newRow("off the bottom") << kTable << true << QRectF(15, 250, 0, 0) << QRectF(15, 177, 180, 120);
        // A width of 0.4 and a negative height both become 2 mm, and the corner at (15, 10) stays.
        QTest::newRow("too small") << text(0) << false << QRectF(0, 0, 0.4, -3) << QRectF(15, 10, 2, 2);
        // From its left edge at 15 the widest a text can be is 210 - 15 = 195; the height of 8.2
        // goes to 8 on the grid.
        QTest::newRow("wider than the paper") << text(0) << false << QRectF(0, 0, 500, 8.2) << QRectF(15, 10, 195, 8);
        // A column takes only its width, 80.2 to 80; its left edge, 15 + 30 = 45, its top and its
        // height of 120 come from the table.
        QTest::newRow("a column") << column(1) << false << QRectF(0, 0, 80.2, 5) << QRectF(45, 50, 80, 120);
        // The columns after it are 110 and 40 mm, so the first column can be at most 210 - 15 -
        // 110 - 40 = 45 mm; the 100 asked for is cut to that.
        QTest::newRow("a column that pushes the others") << column(0) << false << QRectF(0, 0, 100, 5) << QRectF(15, 50, 45, 120);
    }

    // Even when the result is clamped or snapped the document counts as modified.
    void theMouseKeepsObjectsOnThePaperAndOnTheGrid()
    {
        QFETCH(DesignItem, item);
        QFETCH(bool, move);
        QFETCH(QRectF, wanted);
        QFETCH(QRectF, placed);
        DesignDocument document(invoiceProject(), {}, {});
        if (move)
            document.moveTo(item, wanted.topLeft());
        else
            document.resizeTo(item, wanted.size());
        QCOMPARE(document.rect(item), placed);
        QVERIFY(document.isModified());
    }

    // Sizing a column moves the ones after it: the third column now starts at 15 + 30 + 80 = 125.
    // The table keeps its rectangle, though its columns now add up to 150 of its 180 mm.
    void aColumnIsOnlySized()
    {
        DesignDocument document(invoiceProject(), {}, {});
        document.resizeTo(column(1), QSizeF(80.2, 5));
        QCOMPARE(document.project().table->columns[1].width, 80.0);
        QCOMPARE(document.rect(column(2)).left(), 15.0 + 30.0 + 80.0);
        QCOMPARE(document.project().table->rect, invoiceProject().table->rect);
    }

    // Names the project uses and the print leaves undefined, in name order.
    void referencesAndUnknownNames()
    {
        DesignDocument document(invoiceProject(), variables(), fields());
        // The invoice shows a customer name this print does not define.
        QCOMPARE(document.unknownNames(), (QStringList{"Cliente.Nome", "Riga.Descrizione"}));
        // Position 0 puts the reference before the existing content; with no position it is added
        // at the end.
        document.insertReference(text(0), QStringLiteral("Doc.Totale"), 0);
        document.insertReference(column(1), QStringLiteral("Riga.Codice"));
        QCOMPARE(document.project().texts[0].content, QStringLiteral("{Doc.Totale}Fattura n. {Doc.Numero}"));
        QCOMPARE(document.project().table->columns[1].content, QStringLiteral("{Riga.Descrizione}{Riga.Codice}"));
        // A format's name is checked as a field's is.
        DesignDocument formats(invoiceProject(), variables(), fields());
        // edit() changes the project in place. Doc.Numero is defined, so only Doc.Decimal, named
        // for the decimals, is unknown.
        formats.edit().texts[2].content = QStringLiteral("Totale {Doc.Totale|#Doc.Decimal} {Doc.Totale|#Doc.Numero}");
        QCOMPARE(formats.unknownNames(), (QStringList{"Cliente.Nome", "Doc.Decimal", "Riga.Descrizione"}));
        // Only the unknown names the opened project did not already have are new, so Cliente.Nome
        // and Riga.Descrizione are not listed.
        QCOMPARE(formats.newUnknownNames(), QStringList{"Doc.Decimal"});
        // On the table item insertReference changes nothing: the project still equals the invoice
        // with only the two edits made above. The new column seen in the window test comes from
        // the designer, not from the document.
        document.insertReference(kTable, QStringLiteral("Riga.Codice"));
        QCOMPARE(document.project(), [] {
            ReportProject expected = invoiceProject();
            expected.texts[0].content.prepend(QStringLiteral("{Doc.Totale}"));
            expected.table->columns[1].content.append(QStringLiteral("{Riga.Codice}"));
            return expected;
        }());
    }

    // What each kind of box shows gives the value a project keeps, or the
    // reason it gives none; never a value nearby.
    void aBoxReadsOrSaysWhy_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Values come back in the project's own spelling, with a decimal point and no grouping.
        QTest::addColumn<QString>("value");   // as the project writes it; "" for none
        // Matched as a prefix, so any explanation that follows the reason need not be written out.
        QTest::addColumn<QString>("problem"); // the start of the reason; "" when it reads
        // A column written without an alignment is written back as "sinistra".
        QTest::newRow("columns") << "Colonne" << "70 sinistra; 22 destra; 12" << "70 sinistra; 22 destra; 12 sinistra" << "";
        QTest::newRow("no columns") << "Colonne" << " " << "" << "";
        QTest::newRow("columns, a letter O for a zero")
            << "Colonne" << "60 sinistra; 3O destra" << "" << "colonna 2: \"3O\" non è un numero da 0,1 a 2.000 mm";
        QTest::newRow("columns in powers of ten") << "Colonne" << "1e1 sinistra; 2e1" << "" << "colonna 1: \"1e1\" non è un numero";
        QTest::newRow("columns with a sign") << "Colonne" << "+3 destra" << "" << "colonna 1: \"+3\" non è un numero";
        // The box reads the decimal comma, and the project writes the point.
        QTest::newRow("columns with the decimal comma") << "Colonne" << "22,5 destra; 3" << "22.5 destra; 3 sinistra" << "";
        // In the Italian locale the point groups thousands, so "3.5" does not read, while "1.000"
        // below reads as 1000.
        QTest::newRow("columns with a point for the comma") << "Colonne" << "3.5 destra" << "" << "colonna 1: \"3.5\" non è un numero";
        QTest::newRow("columns, an alignment no text has")
            << "Colonne" << "70 sopra; 22 destra" << "" << "valore \"sopra\" non ammesso (ammessi: sinistra, centro, destra)";
        QTest::newRow("columns, one of no width") << "Colonne" << "70 sinistra; ; 22" << "" << "colonna 2: manca il numero";
        QTest::newRow("a place") << "mm" << "12,5 mm" << "12.5" << "";
        QTest::newRow("a place emptied") << "mm" << " mm" << "" << "manca il numero (da 0 a 2.000 mm)";
        // 2000.5 lies beyond the 2,000 mm upper limit.
        QTest::newRow("a place off the paper's bounds") << "mm" << "2.000,5 mm" << "" << "\"2.000,5 mm\" non è un numero da 0 a 2.000 mm";
        QTest::newRow("a place with a letter") << "mm" << "1O mm" << "" << "\"1O mm\" non è un numero";
        QTest::newRow("a place in powers of ten") << "mm" << "1e1" << "" << "\"1e1\" non è un numero da 0 a 2.000 mm";
        QTest::newRow("a place with a blank inside") << "mm" << "12 5" << "" << "\"12 5\" non è un numero";
        QTest::newRow("a place below nothing") << "mm" << "-5" << "" << "\"-5\" non è un numero";
        QTest::newRow("a place grouped") << "mm" << "1.000" << "1000" << "";
        QTest::newRow("a place of three decimals") << "mm" << "12,345" << "12.345" << "";
        // A size needs at least 0.1 mm, so nothing is refused while a place of 0 is allowed.
        QTest::newRow("a size of nothing") << "dimensione" << "0" << "" << "\"0\" non è un numero da 0,1 a 2.000 mm";
        QTest::newRow("a size") << "dimensione" << "1,5" << "1.5" << "";
        QTest::newRow("a font size too large") << "punti" << "500" << "" << "\"500\" non è un numero da 2 a 200";
        QTest::newRow("a font size with a blank inside") << "punti" << "8 5" << "" << "\"8 5\" non è un numero";
        QTest::newRow("a size") << "punti" << "9,5" << "9.5" << "";
        QTest::newRow("a size below the least") << "punti" << "1" << "" << "\"1\" non è un numero da 2 a 200";
        QTest::newRow("a family") << "famiglia" << " DejaVu Serif " << "DejaVu Serif" << "";
        // The semicolon separates family and size in the file, so a family cannot hold one.
        QTest::newRow("a family with the size's separator") << "famiglia" << "Arial; 30" << "" << "il nome del carattere \"Arial; 30\" contiene \";\"";
        QTest::newRow("no family") << "famiglia" << "" << "" << "manca il nome del carattere";
        // Every format accepted: a digit for decimals, "data", "#" with the name of the value that
        // gives the decimals, doubled braces and a reference with no format.
        QTest::newRow("a content with every format")
            << "contenuto" << "{Doc.Totale|2} {Doc.Data|data} {Doc.Totale|#Doc.Decimali} {{Doc}} {Pagina}"
            << "{Doc.Totale|2} {Doc.Data|data} {Doc.Totale|#Doc.Decimali} {{Doc}} {Pagina}" << "";
        QTest::newRow("a content with a format no value takes")
            << "contenuto" << "Totale {Doc.Totale|22}" << "" << "formato \"22\" sconosciuto in \"{Doc.Totale|22}\"";
        QTest::newRow("an empty format") << "contenuto" << "{Doc.Totale| }" << "" << "formato \"\" sconosciuto";
        QTest::newRow("decimals named by no value") << "contenuto" << "{Doc.Totale|#}" << "" << "formato \"#\" sconosciuto";
        QTest::newRow("a reference never closed") << "contenuto" << "Totale {Doc.Totale|2" << "" << "\"{\" senza \"}\" in \"{Doc.Totale|2\"";
    }

    // The check lambda requires a value exactly when no problem is expected; a value is compared
    // after it is turned back into the project's text, and a refusal by its start only.
    void aBoxReadsOrSaysWhy()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        const auto check = [&](const auto &reading, const auto &shown) {
            QCOMPARE(reading.value.has_value(), problem.isEmpty());
            if (reading.value)
                QCOMPARE(shown(*reading.value), value);
            else
                QVERIFY2(reading.problem.startsWith(problem), qPrintable(reading.problem));
        };
        // QString::number ignores the locale, so 12.5 gives "12.5" and 1000 gives "1000", as the
        // data rows write them.
        const auto number = [](double n) { return QString::number(n); };
        const auto same = [](const QString &t) { return t; };
        // Columns are written back through a TextObject so the comparison goes through
        // columnsText(), the same text the project file keeps.
        if (box == QLatin1String("Colonne"))
            check(DesignerInput::columns(text, italian), [](const QList<TextColumn> &columns) {
                TextObject object;
                object.columns = columns;
                return object.columnsText();
            });
        else if (box == QLatin1String("mm"))
            check(DesignerInput::number(text, DesignerInput::kMillimetres, italian), number);
        else if (box == QLatin1String("dimensione"))
            check(DesignerInput::number(text, DesignerInput::kSize, italian), number);
        else if (box == QLatin1String("punti"))
            check(DesignerInput::number(text, DesignerInput::kFontSize, italian), number);
        else if (box == QLatin1String("famiglia"))
            check(DesignerInput::fontFamily(text), same);
        else
            check(DesignerInput::content(text), same);
    }

    // Every shipped project reads in the designer as it stands, so that it
    // can be saved again unchanged.
    void shippedProjectsRead()
    {
        // AMB_TEST_DATA_SOURCE_DIR is a macro that the build is expected to define for this test.
        const QString folder = QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report");
        const QStringList projects = QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files);
        // At least ten files, so a wrong or empty folder fails rather than passing with nothing
        // checked.
        QVERIFY(projects.size() >= 10);
        for (const QString &name : projects) {
            QString error;
            const auto project = ReportFolder(folder).load(name, &error);
            QVERIFY2(project, qPrintable(error));
            // Each check uses a new document built from the loaded project, so the content check
            // and the paper check start from the same state.
            QCOMPARE(DesignDocument(*project, {}, {}).contentProblems(), QStringList());
            QCOMPARE(DesignDocument(*project, {}, {}).paperProblems(), QStringList());
        }
        // A refused format names the box, the object and every accepted format, as the designer's
        // warnings do.
        DesignDocument bad(invoiceProject(), {}, {});
        bad.edit().table->columns[2].content = QStringLiteral("{Riga.Importo|x}");
        QCOMPARE(bad.contentProblems(),
                 QStringList{QStringLiteral("Valore non valido in \"Contenuto\" di \"Colonna: Importo\": formato \"x\" "
                                            "sconosciuto in \"{Riga.Importo|x}\" (ammessi: una cifra da 0 a 9 per i "
                                            "decimali, data, # e il nome del valore che dice i decimali)")});
    }

    // remove returns the item to select next. Removing the last column picks the one before;
    // removing the first picks the new first, which is column(0) again; the last column left gives
    // way to the table.
    void removingPicksTheNeighbour()
    {
        DesignDocument document(invoiceProject(), {}, {});
        QCOMPARE(document.remove(column(2)), column(1));
        QCOMPARE(document.remove(column(0)), column(0));
        QCOMPARE(document.remove(column(0)), kTable);
        // Removing the table leaves no item to pick and no table in the project.
        QCOMPARE(document.remove(kTable), DesignItem());
        QVERIFY(!document.project().table);
        // The page cannot be removed: it is returned as it is, and the items left are the page and
        // the four texts.
        QCOMPARE(document.remove(kPage), kPage);
        QCOMPARE(document.items().size(), 1 + 4);
    }

    // --- the window ---------------------------------------------------------------------

    void itShowsTheObjectsAndTheDefinedValues()
    {
        // The title is the request's title and the file's name; it gains " *" once the project
        // changes.
        const auto designer = openDesigner();
        QCOMPARE(designer->windowTitle(), QStringLiteral("Modifica Stampa - Fattura.lst"));
        auto *objects = designer->findChild<QListWidget *>(QStringLiteral("objectList"));
        // The page, four texts, the table and three columns.
        QCOMPARE(objects->count(), 1 + 4 + 1 + 3);
        QCOMPARE(objects->item(1)->text(), QStringLiteral("Testo: Intestazione"));
        auto *tree = designer->findChild<QTreeWidget *>(QStringLiteral("definitionList"));
        // Two groups, the variables first and the row fields after, each listing its names in the
        // order defined, so child(1) of the first is Doc.Totale.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("Doc.Totale"));
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(1), QStringLiteral("1234,5"));
        QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
        // The page shows the values defined now.
        QVERIFY(designer->canvas()->sample().plainText().contains(QStringLiteral("Fattura n. 7")));
    }

    void objectsMoveAndSizeWithTheMouse()
    {
        const auto designer = openDesigner();
        DesignCanvas *canvas = designer->canvas();
        // Turns a point in millimetres into the canvas widget's pixels, rounded to whole pixels.
        const auto at = [canvas](double x, double y) { return canvas->toWidget(QPointF(x, y)).toPoint(); };

        // (20, 12) lies inside the header and away from its corner, so pressing there selects it
        // and the drag moves it.
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(20, 12));
        QCOMPARE(designer->selection(), text(0));
        QTest::mouseMove(canvas, at(30, 12));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(30, 12));
        const QRectF moved = designer->document().project().texts[0].rect;
        // The header started at (15, 10); dragged 10 mm right it should land near 25. Half a
        // millimetre of slack covers pixel rounding and the grid.
        QVERIFY2(qAbs(moved.left() - 25) <= 0.5 && qAbs(moved.top() - 10) <= 0.5, qPrintable(QString::number(moved.left())));
        QCOMPARE(moved.size(), QSizeF(120, 8));
        // The property boxes follow.
        QCOMPARE(boxText(designer.get(), "geoX"), QLocale().toString(moved.left(), 'f', QLocale::FloatingPointShortest));

        // Pressing on the bottom-right corner hits the sizing handle, so this drag sizes the
        // header.
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(moved.right(), moved.bottom()));
        QTest::mouseMove(canvas, at(moved.right() - 20, moved.bottom() + 6));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(moved.right() - 20, moved.bottom() + 6));
        const QRectF sized = designer->document().project().texts[0].rect;
        QCOMPARE(sized.topLeft(), moved.topLeft());
        // Dragged 20 mm left and 6 mm down, 120 by 8 becomes about 100 by 14, and the top-left
        // corner stays where it was.
        QVERIFY(qAbs(sized.width() - 100) <= 0.5 && qAbs(sized.height() - 14) <= 0.5);
        QVERIFY(designer->windowTitle().endsWith(QLatin1String(" *")));
    }

    // enter() commits each box with Return; the content box applies on setPlainText, without a
    // key.
    void propertiesChangeTheObjectAndThePageAtOnce()
    {
        const auto designer = openDesigner();
        designer->select(text(0));
        enter(designer.get(), "geoX", QStringLiteral("40"));
        enter(designer.get(), "txtCarattereDimensione", QStringLiteral("16"));
        designer->findChild<QPlainTextEdit *>(QStringLiteral("txtContenuto"))->setPlainText(QStringLiteral("Totale {Doc.Totale|2}"));
        // A reference into the designer's project, read again after each change below.
        const TextObject &header = designer->document().project().texts[0];
        QCOMPARE(header.rect.left(), 40.0);
        QCOMPARE(header.font.size, 16.0);
        const ReportPage &page = designer->canvas()->sample();
        const auto shown = std::find_if(page.texts.cbegin(), page.texts.cend(), [](const PlacedText &placed) {
            // Doc.Totale with two decimals is shown as "1.234,50", and the text now starts at x =
            // 40.
            return placed.text == QLatin1String("Totale 1.234,50") && placed.rect.left() == 40.0;
        });
        QVERIFY(shown != page.texts.cend());
        QCOMPARE(shown->font.size, 16.0);

        // A text's columns, once typed: its lines become rows, the cells side
        // by side; columns that do not read keep the ones before and say why.
        auto *columns = designer->findChild<QLineEdit *>(QStringLiteral("txtColonne"));
        // A tab in the content splits a line into cells, one for each column.
        designer->findChild<QPlainTextEdit *>(QStringLiteral("txtContenuto"))->setPlainText(QStringLiteral("Totale\t{Doc.Totale|2}"));
        // setText alone changes nothing; the columns apply on Return, as the check below shows.
        columns->setText(QStringLiteral("20 sinistra; 30 destra"));
        QVERIFY(header.columns.isEmpty());
        QTest::keyClick(columns, Qt::Key_Return);
        QCOMPARE(header.columns, (QList<TextColumn>{{20, Align::Left}, {30, Align::Right}}));
        const ReportPage &rows = designer->canvas()->sample();
        QVERIFY(std::any_of(rows.texts.cbegin(), rows.texts.cend(), [](const PlacedText &placed) {
            // The amount lands in the second column, which is right-aligned.
            return placed.text == QLatin1String("1.234,50") && placed.align == Align::Right;
        }));
        // "des" is not an alignment, so the two columns entered before stay, and the warning label
        // gives the reason.
        columns->setText(QStringLiteral("20 sinistra; 30 des"));
        QTest::keyClick(columns, Qt::Key_Return);
        QCOMPARE(header.columns.size(), 2);
        QVERIFY(designer->findChild<QLabel *>(QStringLiteral("lblAvvisi"))
                    ->text()
                    .startsWith(QLatin1String("Valore non valido in \"Colonne\" di \"Testo: Intestazione\": valore \"des\" "
                                              "non ammesso")));
        // An empty box, entered, removes the columns.
        columns->clear();
        QTest::keyClick(columns, Qt::Key_Return);
        QVERIFY(header.columns.isEmpty());

        // A column's width; its position and height are the table's.
        designer->select(column(0));
        // A column's place comes from the table, so its x box is disabled; only its width can be
        // set.
        QVERIFY(!designer->findChild<QLineEdit *>(QStringLiteral("geoX"))->isEnabled());
        enter(designer.get(), "geoLarghezza", QStringLiteral("45"));
        QCOMPARE(designer->document().project().table->columns[0].width, 45.0);

        // The sheet picked shows its size at once, turned as it is.
        designer->select(kPage);
        // The page's width and height boxes as they show now.
        const auto shownSize = [&designer] {
            return QStringList{designer->findChild<QLineEdit *>(QStringLiteral("geoLarghezza"))->text(),
                               designer->findChild<QLineEdit *>(QStringLiteral("geoAltezza"))->text()};
        };
        // A4 is 210 by 297 mm, A5 148 by 210; landscape swaps the two.
        QCOMPARE(shownSize(), (QStringList{"210", "297"}));
        auto *sheet = designer->findChild<QComboBox *>(QStringLiteral("pageFoglio"));
        sheet->setCurrentIndex(sheet->findText(QStringLiteral("A5")));
        QCOMPARE(shownSize(), (QStringList{"148", "210"}));
        auto *turn = designer->findChild<QComboBox *>(QStringLiteral("pageOrientamento"));
        turn->setCurrentIndex(turn->findText(QStringLiteral("Orizzontale")));
        QCOMPARE(shownSize(), (QStringList{"210", "148"}));
    }

    void definedValuesGoWhereTheSelectionIs()
    {
        const auto designer = openDesigner();
        auto *tree = designer->findChild<QTreeWidget *>(QStringLiteral("definitionList"));
        // One button inserts the current tree entry, and what it does depends on the selection.
        auto *insert = designer->findChild<QPushButton *>(QStringLiteral("BInserisci"));

        // On the table: a new column showing the field.
        designer->select(kTable);
        // child(1) of the second group is the field Riga.Importo.
        tree->setCurrentItem(tree->topLevelItem(1)->child(1));
        insert->click();
        const TableColumn &added = designer->document().project().table->columns.last();
        // The new column's title is the part of the field's name after the dot.
        QCOMPARE(added.title, QStringLiteral("Importo"));
        QCOMPARE(added.content, QStringLiteral("{Riga.Importo}"));
        // The new column, the fourth, becomes the selection.
        QCOMPARE(designer->selection(), column(3));

        // In a text: at the cursor.
        designer->select(text(0));
        auto *content = designer->findChild<QPlainTextEdit *>(QStringLiteral("txtContenuto"));
        QTextCursor cursor = content->textCursor();
        // The cursor at the start, so the reference goes before "Fattura n.".
        cursor.setPosition(0);
        content->setTextCursor(cursor);
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        insert->click();
        QCOMPARE(designer->document().project().texts[0].content, QStringLiteral("{Doc.Totale}Fattura n. {Doc.Numero}"));

        // On the page: a new text.
        designer->select(kPage);
        // The tree still points at Doc.Totale, so the new text shows it; being the fifth text, it
        // is selected.
        insert->click();
        QCOMPARE(designer->document().project().texts.last().content, QStringLiteral("{Doc.Totale}"));
        QCOMPARE(designer->selection(), text(4));
    }

    void savingWritesTheProjectFile()
    {
        const auto designer = openDesigner();
        designer->select(text(3));
        // The name is set without Return and is still saved.
        designer->findChild<QLineEdit *>(QStringLiteral("txtNome"))->setText(QStringLiteral("Piede"));
        enter(designer.get(), "geoY", QStringLiteral("285"));
        // After the save the file loads back equal to the designer's project, and the asterisk
        // leaves the title.
        trigger(designer.get(), "actSalva");
        QCOMPARE(savedProject(), designer->document().project());
        QCOMPARE(savedProject().texts[3].rect, QRectF(15, 285, 180, 6));
        QCOMPARE(designer->windowTitle(), QStringLiteral("Modifica Stampa - Fattura.lst"));
        // Only the project file is left in the folder, so the save leaves no other file beside it.
        QCOMPARE(QDir(m_folder->folder()).entryList(QDir::Files), QStringList{QStringLiteral("Fattura.lst")});
    }

    // A value typed in a box is saved as the box shows it, even before it
    // is entered; one that does not read, or does not fit on the paper,
    // stops the save with its reason, the box keeping it as typed, the
    // other values where they were and the file what it had: also when
    // another object was picked since. A name typed that this print does not
    // define, a format's included, is saved only when the user says so.
    void aBadValueTypedIsNotSaved_data()
    {
        QTest::addColumn<DesignItem>("item");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // When set, the page is picked before the save, so the value must be kept through a change
        // of selection.
        QTest::addColumn<bool>("leave");    // another object is selected before the save
        QTest::addColumn<QString>("refusal"); // the box's text; "" for a save
        // For a refusal this is the old line, which must still be in the file; for a save, the new
        // one.
        QTest::addColumn<QString>("saved");   // the line of the saved file that holds the value
        // The total's columns and its place, as the data's setup writes them: it starts at x = 125
        // and is 70 mm wide, so its box ends at 195.
        const QString totals = QStringLiteral("Colonne = 40 sinistra; 30 destra");
        const QString place = QStringLiteral("Posizione = 125; 160; 70; 8");
        const auto refused = [](const QString &reason) {
            return QStringLiteral("Il progetto di stampa \"Fattura.lst\" non è stato salvato:\n%1\n"
                                  "Correggere e salvare di nuovo.")
                .arg(reason);
        };
        const auto ofTotal = [&](const char *box, const QString &reason) {
            return refused(QStringLiteral("Valore non valido in \"%1\" di \"Testo: Totale\": %2").arg(QLatin1String(box), reason));
        };
        QTest::newRow("columns with a letter O for a zero")
            << text(2) << "txtColonne" << "60 sinistra; 3O destra" << false
            << ofTotal("Colonne", "colonna 2: \"3O\" non è un numero da 0,1 a 2.000 mm") << totals;
        QTest::newRow("columns in powers of ten")
            << text(2) << "txtColonne" << "1e1 sinistra; 30 destra" << false
            << ofTotal("Colonne", "colonna 1: \"1e1\" non è un numero da 0,1 a 2.000 mm") << totals;
        // From 125, 50 + 30 mm of columns reach 205 mm, past the box's right edge at 195.
        QTest::newRow("columns wider than their box")
            << text(2) << "txtColonne" << "50 sinistra; 30 destra" << false
            << ofTotal("Colonne", "le colonne arriverebbero a 205 mm e il riquadro finisce a 195 mm") << totals;
        // A width of 60 puts the box's edge at 185, while the 40 + 30 mm columns still reach 195.
        QTest::newRow("a box narrower than its columns")
            << text(2) << "geoLarghezza" << "60" << false
            << ofTotal("Larghezza", "le colonne arriverebbero a 195 mm e il riquadro finisce a 185 mm") << place;
        // The frame is a check box, so nothing is typed: it is toggled on, and the file must still
        // say "Cornice = no".
        QTest::newRow("a frame that leaves its columns no room")
            << text(2) << "txtCornice" << "" << false
            << refused(QStringLiteral("\"Testo: Totale\" non entra nel suo riquadro: le colonne arriverebbero a "
                                      "196 mm e il riquadro finisce a 194 mm"))
            << "Cornice = no";
        QTest::newRow("columns with an alignment no text has")
            << text(2) << "txtColonne" << "70 sopra; 22 destra" << false
            << ofTotal("Colonne", "valore \"sopra\" non ammesso (ammessi: sinistra, centro, destra)") << totals;
        QTest::newRow("columns that do not read, left for another object")
            << text(2) << "txtColonne" << "60 sinistra; 3O destra" << true
            << ofTotal("Colonne", "colonna 2: \"3O\" non è un numero da 0,1 a 2.000 mm") << totals;
        // Saved as the box shows it, not yet entered: 27,5 in the box is 27.5 in the file.
        QTest::newRow("columns typed and not yet entered")
            << text(2) << "txtColonne" << "40 sinistra; 27,5 destra" << false << "" << "Colonne = 40 sinistra; 27.5 destra";
        QTest::newRow("a width typed and not yet entered")
            << text(2) << "geoLarghezza" << "75" << false << "" << "Posizione = 125; 160; 75; 8";
        QTest::newRow("a place with decimals") << text(2) << "geoX" << "12,25" << false << "" << "Posizione = 12.25; 160; 70; 8";
        QTest::newRow("a width emptied")
            << text(2) << "geoLarghezza" << "" << false << ofTotal("Larghezza", "manca il numero (da 0,1 a 2.000 mm)") << place;
        QTest::newRow("a place with a letter O for a zero")
            << text(2) << "geoX" << "3O" << false << ofTotal("Sinistra", "\"3O\" non è un numero da 0 a 2.000 mm") << place;
        QTest::newRow("a place with a letter, left for another object")
            << text(2) << "geoX" << "3O" << true << ofTotal("Sinistra", "\"3O\" non è un numero da 0 a 2.000 mm") << place;
        QTest::newRow("a place in powers of ten")
            << text(2) << "geoX" << "1e9" << false << ofTotal("Sinistra", "\"1e9\" non è un numero da 0 a 2.000 mm") << place;
        QTest::newRow("a height with a blank inside")
            << text(2) << "geoAltezza" << "12 5" << false << ofTotal("Altezza", "\"12 5\" non è un numero da 0,1 a 2.000 mm")
            << place;
        QTest::newRow("a place below the paper's edge")
            << text(2) << "geoY" << "-5" << false << ofTotal("Alto", "\"-5\" non è un numero da 0 a 2.000 mm") << place;
        QTest::newRow("a width of nothing")
            << text(2) << "geoLarghezza" << "0" << false << ofTotal("Larghezza", "\"0\" non è un numero da 0,1 a 2.000 mm")
            << place;
        // 125 + 100 = 225 mm, beyond the sheet's 210.
        QTest::newRow("a width beyond the paper's edge")
            << text(2) << "geoLarghezza" << "100" << false
            << ofTotal("Larghezza", "non entra nel foglio: l'oggetto arriverebbe a 225 mm e il foglio è largo 210 mm") << place;
        // The total's top is at 160, so a height of 140 reaches 300 mm, beyond the sheet's 297.
        QTest::newRow("a height beyond the paper's edge")
            << text(2) << "geoAltezza" << "140" << false
            << ofTotal("Altezza", "non entra nel foglio: l'oggetto arriverebbe a 300 mm e il foglio è alto 297 mm") << place;
        // 15 + 30 + 110 + 80 = 235 mm; the file keeps the old width of 40.
        QTest::newRow("a column wider than the paper")
            << column(2) << "geoLarghezza" << "80" << false
            << refused(QStringLiteral("Valore non valido in \"Larghezza\" di \"Colonna: Importo\": non entra nel foglio: "
                                      "le colonne della tabella arriverebbero a 235 mm e il foglio è largo 210 mm"))
            << "Larghezza = 40";
        // 15 + 60 + 110 + 40 = 225 mm; the file keeps the old width of 30.
        QTest::newRow("a column that pushes the others off the paper")
            << column(0) << "geoLarghezza" << "60" << false
            << refused(QStringLiteral("Valore non valido in \"Larghezza\" di \"Colonna: Codice\": non entra nel foglio: "
                                      "le colonne della tabella arriverebbero a 225 mm e il foglio è largo 210 mm"))
            << "Larghezza = 30";
        // A5 is 148 by 210 mm; every object that does not fit gets its own line, and the file
        // keeps A4.
        QTest::newRow("a smaller sheet")
            << kPage << "pageFoglio" << "A5" << false
            << refused(QStringLiteral(
                   "\"Testo: Cliente\" non entra nel foglio: arriverebbe a 195 mm e il foglio è largo 148 mm\n"
                   "\"Testo: Totale\" non entra nel foglio: arriverebbe a 195 mm e il foglio è largo 148 mm\n"
                   "\"Testo: Piede\" non entra nel foglio: arriverebbe a 195 mm e il foglio è largo 148 mm\n"
                   "\"Testo: Piede\" non entra nel foglio: arriverebbe a 286 mm e il foglio è alto 210 mm\n"
                   "\"Tabella: Tabella\" non entra nel foglio: arriverebbe a 195 mm e il foglio è largo 148 mm\n"
                   "\"Tabella: Tabella\" non entra nel foglio: le sue colonne arriverebbero a 195 mm e il foglio è "
                   "largo 148 mm"))
            << "Foglio = A4";
        QTest::newRow("a font size below the least")
            << text(2) << "txtCarattereDimensione" << "1" << false
            << ofTotal("Carattere", "\"1\" non è un numero da 2 a 200") << "Carattere = DejaVu Sans; 9";
        QTest::newRow("a font size beyond the most")
            << text(2) << "txtCarattereDimensione" << "500" << false
            << ofTotal("Carattere", "\"500\" non è un numero da 2 a 200") << "Carattere = DejaVu Sans; 9";
        QTest::newRow("a font size with a blank inside")
            << text(2) << "txtCarattereDimensione" << "8 5" << false
            << ofTotal("Carattere", "\"8 5\" non è un numero da 2 a 200") << "Carattere = DejaVu Sans; 9";
        QTest::newRow("the rows' font size with a blank inside")
            << kTable << "tabCarattereDimensione" << "7 5" << false
            << refused(QStringLiteral("Valore non valido in \"Carattere righe\" di \"Tabella: Tabella\": \"7 5\" non è un "
                                      "numero da 2 a 200"))
            << "Carattere = DejaVu Sans; 9";
        // The table's heading font keeps its family, size and bold on one line of the file.
        QTest::newRow("a family with the size's separator")
            << kTable << "tabCarattereTitoliFamiglia" << "DejaVu Serif; 30" << false
            << refused(QStringLiteral("Valore non valido in \"Carattere titoli\" di \"Tabella: Tabella\": il nome del "
                                      "carattere \"DejaVu Serif; 30\" contiene \";\""))
            << "CarattereTitoli = DejaVu Sans; 9; grassetto";
        // A tab in the content is written "\t" in the file, so the line holds a backslash and a t.
        QTest::newRow("a format no value takes")
            << text(2) << "txtContenuto" << "Totale {Doc.Totale|22}" << false
            << ofTotal("Contenuto", "formato \"22\" sconosciuto in \"{Doc.Totale|22}\" (ammessi: una cifra da 0 a 9 per i "
                                    "decimali, data, # e il nome del valore che dice i decimali)")
            << "Contenuto = Totale\\t{Doc.Totale|2}";
        // An unknown name is not refused: a question is asked, and the file is left as it was
        // unless the answer is yes.
        QTest::newRow("a format's name misspelt")
            << text(2) << "txtContenuto" << "Totale {Doc.Totale|#Doc.Decimal}" << false
            << "Il progetto di stampa \"Fattura.lst\" nomina valori che questa stampa non definisce:\nDoc.Decimal\n"
               "Salvarlo comunque?"
            << "Contenuto = Totale\\t{Doc.Totale|2}";
        QTest::newRow("a field's name misspelt")
            << text(2) << "txtContenuto" << "Totale {Doc.Totle|2}" << false
            << "Il progetto di stampa \"Fattura.lst\" nomina valori che questa stampa non definisce:\nDoc.Totle\n"
               "Salvarlo comunque?"
            << "Contenuto = Totale\\t{Doc.Totale|2}";
    }

    // The total gets two columns, 40 mm left-aligned and 30 mm right-aligned, and a tab-split
    // content, so the column and frame rows have something to check.
    void aBadValueTypedIsNotSaved()
    {
        QFETCH(DesignItem, item);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QString, refusal);
        QFETCH(QString, saved);
        ReportProject project = invoiceProject();
        TextObject &totals = project.texts[2];
        totals.content = QStringLiteral("Totale\t{Doc.Totale|2}");
        totals.columns = {{40, Align::Left}, {30, Align::Right}};
        const auto designer = openDesigner(project);
        const QByteArray before = fileBytes();
        designer->select(item);
        QWidget *widget = designer->findChild<QWidget *>(box);
        QVERIFY2(widget, qPrintable(box));
        // Typed key by key into the box, as a user does, with the focus there;
        // a list of choices is picked from.
        widget->setFocus();
        // A combo box that cannot be edited is picked from, and a check box toggled; those get no
        // keys. Any other box is selected whole so the keys replace its text.
        QWidget *edit = widget;
        auto *combo = qobject_cast<QComboBox *>(widget);
        if (combo && !combo->isEditable()) {
            combo->setCurrentIndex(combo->findText(typed));
            edit = nullptr;
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            check->toggle();
            edit = nullptr;
        } else if (combo) {
            combo->lineEdit()->selectAll();
            edit = combo->lineEdit();
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->selectAll();
        } else {
            qobject_cast<QPlainTextEdit *>(widget)->selectAll();
        }
        if (edit) {
            // Delete clears the selection first, so the typed text is the box's whole text.
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
        }
        // Reads what the box shows after the save; a check box shows no text.
        const auto shownText = [&] {
            if (auto *combo = qobject_cast<QComboBox *>(widget))
                return combo->currentText();
            if (auto *line = qobject_cast<QLineEdit *>(widget))
                return line->text();
            if (qobject_cast<QCheckBox *>(widget))
                return QString();
            return qobject_cast<QPlainTextEdit *>(widget)->toPlainText();
        };
        if (leave)
            designer->select(kPage);
        trigger(designer.get(), "actSalva");

        QFile file(m_folder->path(QStringLiteral("Fattura.lst")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // In both outcomes the file must hold the line given: the new value after a save, the old
        // one after a refusal.
        QVERIFY2(lines.contains(saved), qPrintable(lines.join(QLatin1Char('\n'))));
        if (refusal.isEmpty()) {
            QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('\n'))));
            QVERIFY(!designer->windowTitle().endsWith(QLatin1String(" *")));
            return;
        }
        // Exactly one message box, carrying the whole refusal, with the designer's title.
        QCOMPARE(m_dialogs->texts(), QStringList{refusal});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Modifica Stampa"));
        QCOMPARE(fileBytes(), before);
        // The text typed stays in its box, also when its object is picked again.
        designer->select(item);
        QCOMPARE(shownText(), typed);
        // Nothing else moved to make room for it.
        if (!refusal.contains(QLatin1String("\"Testo: Totale\" non entra nel suo riquadro")))
            QCOMPARE(designer->document().project().texts[2].rect, project.texts[2].rect);
        // The warning label shows the reason, which is the second line of the refusal.
        if (refusal.startsWith(QLatin1String("Il progetto di stampa \"Fattura.lst\" non è stato salvato")))
            QVERIFY(designer->findChild<QLabel *>(QStringLiteral("lblAvvisi"))
                        ->text()
                        .contains(refusal.section(QLatin1Char('\n'), 1, 1)));
        // Told so, the user may save a name this print does not define.
        if (refusal.endsWith(QLatin1String("Salvarlo comunque?"))) {
            // The answer is queued before the second save, which then writes the content exactly
            // as typed.
            m_dialogs->answer(Button::Yes);
            trigger(designer.get(), "actSalva");
            QCOMPARE(savedProject().texts[2].content, typed);
        }
    }

    // A name, a content or a title is taken as its file keeps it, without
    // blanks at its ends, and its box shows it so once saved: what the box
    // shows is what the file gives back.
    void aTextIsTakenAsItsFileKeepsIt_data()
    {
        QTest::addColumn<DesignItem>("item");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a content with blanks at its ends")
            << text(2) << "txtContenuto" << "  Totale {Doc.Totale|2} " << "Totale {Doc.Totale|2}";
        // Only the blank is dropped; the new line before it stays.
        QTest::newRow("a content ending in a new line and a blank") << text(2) << "txtContenuto" << "Totale\n " << "Totale\n";
        QTest::newRow("a text's name") << text(2) << "txtNome" << " Totale finale " << "Totale finale";
        QTest::newRow("a column's title") << column(0) << "colTitolo" << "Cod. " << "Cod.";
    }

    // Lines are typed with Return between them, so a plain-text box gets real line breaks.
    void aTextIsTakenAsItsFileKeepsIt()
    {
        QFETCH(DesignItem, item);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const auto designer = openDesigner();
        designer->select(item);
        QWidget *widget = designer->findChild<QWidget *>(box);
        QVERIFY2(widget, qPrintable(box));
        widget->setFocus();
        auto *line = qobject_cast<QLineEdit *>(widget);
        auto *plain = qobject_cast<QPlainTextEdit *>(widget);
        line ? line->selectAll() : plain->selectAll();
        QTest::keyClick(widget, Qt::Key_Delete);
        const QStringList lines = typed.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(widget, Qt::Key_Return);
            QTest::keyClicks(widget, lines.at(i));
        }
        trigger(designer.get(), "actSalva");
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('\n'))));
        // After the save the box shows the trimmed text, which is also what the file gives back.
        QCOMPARE(line ? line->text() : plain->toPlainText(), kept);
        QCOMPARE(savedProject(), designer->document().project());
    }

    // What the project's file could not hold, which its reader would refuse,
    // is not saved: more texts or table columns than a project has, a line
    // too long, a file too large; nor is a file that would not read back as
    // the project is. The reason names the object and the limit, and the
    // file stays as it was.
    void whatItsFileCouldNotHoldIsNotSaved_data()
    {
        // Texts are added until the project has this many.
        QTest::addColumn<int>("texts");          // in the project opened
        QTest::addColumn<int>("filler");         // characters of the content of each text added to it
        QTest::addColumn<int>("columns");        // of its table
        QTest::addColumn<QString>("given");      // the total's content in the project opened; "" as it is
        QTest::addColumn<QString>("typed");      // in the total's content box; "" nothing
        QTest::addColumn<QString>("action");     // triggered before the save; "" none
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a text beyond the most")
            << 500 << 0 << 3 << "" << "" << "actNuovoTesto"
            << "Il progetto ha 501 testi: un progetto di stampa ne ha al più 500";
        QTest::newRow("a column beyond the most")
            << 4 << 0 << 60 << "" << "" << "actNuovaColonna"
            << "\"Tabella: Tabella\" ha 61 colonne: una tabella ne ha al più 60";
        // "Contenuto = " takes 12 characters, so 19,989 typed make a line of 20,001.
        QTest::newRow("a content of a line beyond the longest")
            << 4 << 0 << 3 << "" << QString(19989, QLatin1Char('x')) << ""
            << "\"Testo: Totale\": il valore di \"Contenuto\" è troppo lungo: nel file sarebbe una riga di 20.001 "
               "caratteri e una riga ne ha al più 20.000";
        // Fifty-four added texts of 19,000 characters and 19,900 typed make a file the test
        // expects to exceed 1,024 KB, while each line stays under 20,000 characters.
        QTest::newRow("a file beyond the largest")
            << 58 << 19000 << 3 << "" << QString(19900, QLatin1Char('x')) << ""
            << "Il file del progetto non si rileggerebbe: il file è troppo grande (al più 1.024 KB)";
        // The content is given with a blank at its end in the project itself, not through the box,
        // which would trim it.
        QTest::newRow("a value its file would not give back")
            << 4 << 0 << 3 << "Totale {Doc.Totale|2} " << "" << ""
            << "\"Testo: Totale\" non si rileggerebbe dal file come è ora";
    }

    void whatItsFileCouldNotHoldIsNotSaved()
    {
        QFETCH(int, texts);
        QFETCH(int, filler);
        QFETCH(int, columns);
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        ReportProject project = invoiceProject();
        while (project.texts.size() < texts) {
            TextObject added;
            // Each added text is placed inside the paper, so only the limit under test can refuse
            // the save.
            added.rect = QRectF(20, 200, 80, 8);
            added.content = QString(filler, QLatin1Char('y'));
            project.texts.append(added);
        }
        // The table's columns are replaced by 2 mm ones: 60 of them take 120 mm, within the
        // table's 180.
        if (columns != project.table->columns.size()) {
            project.table->columns.clear();
            for (int i = 0; i < columns; ++i)
                project.table->columns.append({QStringLiteral("C%1").arg(i), {}, 2.0});
        }
        if (!given.isEmpty())
            project.texts[2].content = given;
        const auto designer = openDesigner(project);
        const QByteArray before = fileBytes();
        // The file opened already loads with this many texts, so the project as written was within
        // the limits.
        QCOMPARE(savedProject().texts.size(), texts);
        if (!typed.isEmpty()) {
            designer->select(text(2));
            designer->findChild<QPlainTextEdit *>(QStringLiteral("txtContenuto"))->setPlainText(typed);
        }
        if (!action.isEmpty())
            trigger(designer.get(), qPrintable(action));
        trigger(designer.get(), "actSalva");
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Il progetto di stampa \"Fattura.lst\" non è stato "
                                                                "salvato:\n%1\nCorreggere e salvare di nuovo.")
                                                     .arg(refusal)});
        // A refused save leaves the file byte for byte as it was.
        QCOMPARE(fileBytes(), before);
    }

    // What a project file holds the designer shows as its other boxes show
    // numbers and takes back as it is: a file saved with nothing changed
    // is the same file, comments and all, once every object was picked; a
    // value changed rewrites its own line alone.
    void aFileIsWrittenBackAsItWasButForWhatChanged_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Pairs of box name and the text the box must show for the first text; empty for none.
        QTest::addColumn<QStringList>("shown");  // box=text, of the first text
        QFile shipped(QStringLiteral(AMB_TEST_DATA_SOURCE_DIR "/report/FatVe.lst"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QTest::newRow("the shipped sales invoice") << shipped.readAll() << QStringList();
        // Point decimals in the file show with the comma in the boxes. A comment line, a missing
        // space around "=" and a comma in the column width must come back as written.
        QTest::newRow("numbers as a hand writes them")
            << QByteArray("# Scritto a mano\n[Progetto]\nFormato = 1\n\n[Testo]\nNome = Totale\n"
                          "Posizione = 12.345; 160; 70; 1.5\n# il carattere\nCarattere = DejaVu Sans; 9.125\n"
                          "Contenuto = {Doc.Totale|2}\\tEUR\nColonne = 22.5 destra; 40 sinistra\n\n"
                          "[Tabella]\nPosizione=15;50;180;100\n[Colonna]\nTitolo = Codice\nLarghezza = 30,25\n")
            << QStringList{"geoX=12,345", "geoAltezza=1,5", "txtCarattereDimensione=9,125",
                           "txtColonne=22,5 destra; 40 sinistra"};
        // The row's name says the bytes inside the content are a no-break space; it must be
        // written back as it was.
        QTest::newRow("a no-break space, which keeps two words on one line")
            << QByteArray("[Progetto]\nFormato = 1\n[Testo]\nPosizione = 10; 10; 50; 8\n"
                          "Contenuto = Totale EUR\xC2\xA0{Doc.Totale|2}\n")
            << QStringList();
    }

    void aFileIsWrittenBackAsItWasButForWhatChanged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, shown);
        const auto designer = openDesigner(file);
        const QList<DesignItem> items = designer->document().items();
        // Every item is picked once, so each box is loaded from the file and committed again; that
        // alone must not change a byte.
        for (const DesignItem &item : items)
            designer->select(item);
        designer->select(text(0));
        for (const QString &box : shown)
            QCOMPARE(boxText(designer.get(), qPrintable(box.section(QLatin1Char('='), 0, 0))), box.section(QLatin1Char('='), 1));
        trigger(designer.get(), "actSalva");
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('\n'))));
        QCOMPARE(fileBytes(), file);

        // Now the first text's x changes, and only that text's Posizione line may differ.
        enter(designer.get(), "geoX", QStringLiteral("20"));
        trigger(designer.get(), "actSalva");
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('\n'))));
        const QList<QByteArray> before = file.split('\n');
        const QList<QByteArray> after = fileBytes().split('\n');
        // Same number of lines, so a change at one place does not shift the rest.
        QCOMPARE(after.size(), before.size());
        QStringList changed;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (after[i] != before[i])
                changed << QString::fromUtf8(before[i] + " -> " + after[i]);
        }
        QCOMPARE(changed.size(), 1);
        QVERIFY2(changed.first().contains(QLatin1String("-> Posizione = 20; ")), qPrintable(changed.first()));
    }

    // A window that goes with a value being typed in one of its boxes (its
    // program ending, say) takes nothing of it any more.
    void aWindowGoingWhileABoxIsTypedInTakesNothing()
    {
        auto designer = openDesigner();
        designer->select(text(2));
        auto *width = designer->findChild<QLineEdit *>(QStringLiteral("geoLarghezza"));
        width->setFocus();
        width->selectAll();
        // The width is typed without Return or save before the window goes.
        QTest::keyClicks(width, QStringLiteral("45"));
        designer.reset();
        // The file still holds the invoice as the test began.
        QCOMPARE(savedProject(), invoiceProject());
    }

    void closingAsksAboutChanges_data()
    {
        // A Button, kept as an int in the data table and cast back.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << int(Button::Yes) << true << true;
        QTest::newRow("no") << int(Button::No) << true << false;
        QTest::newRow("cancel") << int(Button::Cancel) << false << false;
    }

    void closingAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const auto designer = openDesigner();
        // A new text makes the project modified, so closing asks.
        trigger(designer.get(), "actNuovoTesto");
        // The answer is queued before the close that asks for it.
        m_dialogs->answer(Button(answer));
        trigger(designer.get(), "actChiudi");
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("Il progetto di stampa \"Fattura.lst\" è stato modificato.\nSalvare le modifiche?")});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Modifica Stampa"));
        QCOMPARE(designer->isVisible(), !closed);
        // Yes saves the fifth text; No closes without saving; Cancel keeps the window open and
        // saves nothing.
        QCOMPARE(savedProject().texts.size(), saved ? 5 : 4);
    }

    void closingUnchangedAsksNothing()
    {
        const auto designer = openDesigner();
        // With nothing changed no question is asked and the window simply closes.
        trigger(designer.get(), "actChiudi");
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(!designer->isVisible());
    }

    void itsPreviewBreaksPages()
    {
        const auto designer = openDesigner();
        // The scripted UI keeps the laid-out preview rather than showing a window.
        trigger(designer.get(), "actAnteprima");
        QCOMPARE(m_ui->previews.size(), 1);
        const LaidOutReport &preview = m_ui->previews.first();
        QVERIFY(preview.pages.size() >= 3);
        // The total comes last on the last page, formatted in the Italian locale.
        QVERIFY(preview.pages.last().plainText().contains(QStringLiteral("Totale 1.234,50")));
    }

    // --- the preview window ---------------------------------------------------------------

    void thePreviewPagesAndSavesAsPdf()
    {
        // Sixty rows, all with the same field values.
        QList<Definitions> lines(60, fields());
        const LaidOutReport document = laidOut(invoiceProject(), variables(), lines, QStringLiteral("Prova"));
        QVERIFY(document.pages.size() >= 3);
        ReportPreview preview(document.document);
        preview.show();
        auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPagina"));
        // Pages count from 0 in currentPage() and from 1 in the label.
        QCOMPARE(label->text().trimmed(), QStringLiteral("Pagina 1 di %1").arg(document.pages.size()));
        trigger(&preview, "actSuccessiva");
        QCOMPARE(preview.currentPage(), 1);
        trigger(&preview, "actUltima");
        // Next on the last page stays on it.
        trigger(&preview, "actSuccessiva");
        QCOMPARE(preview.currentPage(), int(document.pages.size()) - 1);
        trigger(&preview, "actIngrandisci");
        QVERIFY(preview.zoom() > 1.0);

        // With no file name queued the save dialog is cancelled and savePdf() returns false.
        QVERIFY(!preview.savePdf());  // cancelled
        // The name is given without ".pdf", and the file checked carries it, added by the save.
        m_dialogs->answerFile(m_folder->path(QStringLiteral("anteprima")));
        trigger(&preview, "actSalvaPdf");
        // The PDF holds as many pages as the laid-out report.
        QCOMPARE(pdfPageCount(m_folder->path(QStringLiteral("anteprima.pdf"))), int(document.pages.size()));
        QVERIFY(m_dialogs->boxes().isEmpty());
    }
};

// QTEST_MAIN supplies main(); the included moc file is needed because the test class with Q_OBJECT
// sits in this .cpp.
QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
