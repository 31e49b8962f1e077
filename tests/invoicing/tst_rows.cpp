// The sales invoice's rows page driven as a user would: row types, items
// from their registries and from the header's price list, the row amounts
// in euro and lire, every row check with its field, the stock question and
// the rows toolbar.
#include "SalesFixture.h"

using namespace salestest;

namespace {
// A column of the current working-copy row, as a box would show it.
QString rowValue(DocumentEditor &editor, const QString &column)
{
    // Reads the column from the working copy's current row, not from the page's boxes, and passes
    // it through DocumentModel::textOf. The saving tests use it to check what a save really put in
    // the row.
    return DocumentModel::textOf(editor.workingCopy().row().value(column));
}

// A row of an item of the registries, by its type and code.
RowEntry itemRow(const QString &type, const QString &code, const QString &quantity)
{
    // Sets only the type, the code and the quantity. The description, price and VAT stay unset, so
    // the registry's record for the code must fill them when the row is entered.
    RowEntry row;
    row.type = type;
    row.code = code;
    row.quantity = quantity;
    return row;
}
} // namespace

// Each slot opens its own editor on the demo started for it and leaves it with BAnnulla or a save.
// Nothing a test enters outlives it, because the demo is started and stopped around every test
// function.
class TestRows : public QObject
{
    Q_OBJECT

private:
    // Started in init and stopped in cleanup, so that each test function works on a fresh copy of
    // the demo's archive.
    SalesDemo m_demo;
    // Replaced on every init by what the demo's start returns. Tests queue answers on it before a
    // click that asks a question, then read the texts it recorded.
    ScriptedDialogs *m_dialogs = nullptr;

    // Opens the sales editor on the demo's base and starts a new invoice for the customer. The
    // customer C001 is the default, and the exemption test passes C004 instead.
    std::unique_ptr<DocumentEditor> invoiceFor(const QString &customer = QStringLiteral("C001"))
    {
        auto editor = openSales(m_demo.base.get());
        newInvoice(*editor, customer);
        return editor;
    }


private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so every case gets its own
    // demo state.
    void init() { m_dialogs = m_demo.start(); }
    void cleanup() { m_demo.stop(); }

    void rowTypesAndTheItemCode()
    {
        auto editor = invoiceFor();
        // A new row starts with the type Nessuno. The code box is disabled and the description box
        // is enabled, and choosing Articolo swaps both.
        QVERIFY(clickRow(*editor, "BNuovo"));
        QCOMPARE(rowTypes(*editor)->currentText(), QStringLiteral("Nessuno"));
        QVERIFY(!box(*editor, "tArt")->isEnabled());
        QVERIFY(box(*editor, "tDescRig")->isEnabled());

        // The code as typed finds the registry's record and the row fills.
        chooseType(*editor, QStringLiteral("Articolo"));
        QVERIFY(box(*editor, "tArt")->isEnabled());
        QVERIFY(!box(*editor, "tDescRig")->isEnabled());
        // The code is typed in lower case and the box then shows INT10A, so the look-up does not
        // depend on letter case. The lire price 8132 is 4,2 × 1936,27 = 8132,33, rounded to a
        // whole lira.
        type(*editor, QStringLiteral("tArt"), QStringLiteral("int10a"));
        const QStringList filled{"tArt=INT10A", "tDescRig=Interruttore unipolare 10A serie civile bianco", "tUM=PZ",
                                 "tDescUM=Pezzi", "tPUEuro=4,2", "tPU=8132", "tIva=22", "tDescIva=Aliquota Ordinaria 22%",
                                 "tDeposito=DEP", "tDescDeposito=Deposito Principale", "tAppoArt=2"};
        for (const QString &pair : filled)
            QCOMPARE(text(*editor, pair.section('=', 0, 0)), pair.section('=', 1));
        // Filling the row from the registry does not count as an edit of the euro price.
        QCOMPARE(editor->euroEdited(), QStringLiteral("N"));

        // A code that matches nothing, or holds quotes, empties what the item gave.
        for (const QString &code : {QStringLiteral("XYZ"), QStringLiteral("INT\"10A"), QStringLiteral("INT'10A")}) {
            type(*editor, QStringLiteral("tArt"), code);
            for (const char *name : {"tDescRig", "tUM", "tPU", "tPUEuro", "tIva", "tDeposito"})
                QCOMPARE(text(*editor, QString::fromLatin1(name)), QString());
            QCOMPARE(text(*editor, "tAppoArt"), QStringLiteral("0"));
        }
        // None of these failed look-ups raises a message box; the row is only emptied.
        QVERIFY(m_dialogs->boxes().isEmpty());

        // Another type looks the typed code up in its own registry.
        type(*editor, QStringLiteral("tArt"), QStringLiteral("SCA100"));
        QCOMPARE(text(*editor, "tDescRig"), QString());
        chooseType(*editor, QStringLiteral("Materiale"));
        QCOMPARE(text(*editor, "tDescRig"), QStringLiteral("Scatola di derivazione 100x100 IP55"));
        QCOMPARE(text(*editor, "tAppoArt"), QStringLiteral("2"));
        // A bill of materials is an article with a bill: INT10A is none, QE12M is.
        chooseType(*editor, QStringLiteral("Distinta Base"));
        // INT10A is an article, but under Distinta Base it gives 0, just like an unknown code.
        type(*editor, QStringLiteral("tArt"), QStringLiteral("INT10A"));
        QCOMPARE(text(*editor, "tAppoArt"), QStringLiteral("0"));
        type(*editor, QStringLiteral("tArt"), QStringLiteral("QE12M"));
        QCOMPARE(text(*editor, "tAppoArt"), QStringLiteral("10"));
        QCOMPARE(text(*editor, "tPUEuro"), QStringLiteral("95"));

        // A text row keeps what the item gave and stores no item.
        chooseType(*editor, QStringLiteral("Nessuno"));
        QCOMPARE(text(*editor, "tArt"), QString());
        QCOMPARE(text(*editor, "tDescRig"), QStringLiteral("Quadro elettrico 12 moduli completo"));
        QVERIFY(clickRow(*editor, "BSalva"));
        QCOMPARE(rowValue(*editor, "TipoRiga"), QStringLiteral("N"));
        QCOMPARE(rowValue(*editor, "idArticolo"), QStringLiteral("0"));
        QCOMPARE(rowValue(*editor, "Deposito"), QString());
        QCOMPARE(rowValue(*editor, "PUnitEuro"), QStringLiteral("95"));
        // A text row is not a stock row, so saving it leaves the stock flag false.
        QVERIFY(!editor->stockRowsChanged());
        // The document is cancelled so that the row saved into the working copy is not kept.
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void exemptCustomerRowsCarryNoVat()
    {
        // C004 is the exempt customer. The article's VAT code is not copied into tIva, although
        // the description still is.
        auto editor = invoiceFor(QStringLiteral("C004"));
        RowEntry row;
        row.type = QStringLiteral("Articolo");
        row.code = QStringLiteral("LED10E27");
        openRow(*editor, row);
        QCOMPARE(text(*editor, "tIva"), QString());
        QCOMPARE(text(*editor, "tDescRig"), QStringLiteral("Lampadina LED E27 10W luce calda"));
        type(*editor, QStringLiteral("tIva"), QStringLiteral("22"));
        QVERIFY(clickRow(*editor, "BSalva"));
        // The save is refused with the message on the rows' error bar, and the focus goes to the
        // VAT box. Only after tIva is emptied does the second save store the row.
        QCOMPARE(editor->errorText("ErrBarRig"), QStringLiteral("Errore : Cliente con Esenzione IVA"));
        QCOMPARE(focused(*editor), QStringLiteral("tIva"));
        type(*editor, QStringLiteral("tIva"), QString());
        QVERIFY(clickRow(*editor, "BSalva"));
        QCOMPARE(editor->workingCopy().rowCount(), 1);
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void itemsFromThePriceList()
    {
        auto editor = invoiceFor();
        // The price list is typed into the header before the row is opened, because the row's
        // look-up and price depend on the list chosen there.
        type(*editor, QStringLiteral("tListino"), QStringLiteral("INST"));
        QCOMPARE(text(*editor, "tAppoListini"), QStringLiteral("2"));
        QVERIFY(clickRow(*editor, "BNuovo"));
        chooseType(*editor, QStringLiteral("Articolo"));
        // Only the price list's articles are offered; the row takes the
        // article and then the list's price.
        int offered = 0;
        // The choice is set up before the double click that opens the look-up. Through offered it
        // reports how many records were listed: the five articles of the INST list, not the whole
        // registry.
        chooseInLookup(QStringLiteral("MAGT2P16"), &offered);
        QTest::mouseDClick(box(*editor, "tArt"), Qt::LeftButton);
        QCOMPARE(offered, 5);
        QCOMPARE(text(*editor, "tArt"), QStringLiteral("MAGT2P16"));
        QCOMPARE(text(*editor, "tDescRig"), QStringLiteral("Interruttore magnetotermico 2P 16A 4,5kA"));
        // The list's price replaces the article's own. Its lire twin is 16,9 × 1936,27 = 32722,96,
        // which rounds to 32723.
        QCOMPARE(text(*editor, "tPUEuro"), QStringLiteral("16,9"));
        QCOMPARE(text(*editor, "tPU"), QStringLiteral("32723"));

        // The list has no rows of bills of materials: the bill's own look-up and price.
        chooseType(*editor, QStringLiteral("Distinta Base"));
        chooseInLookup(QStringLiteral("QE12M"), &offered);
        QTest::mouseDClick(box(*editor, "tArt"), Qt::LeftButton);
        // The INST list holds no bills of materials, so the plain look-up of bills lists its
        // single record and the bill's own price 95 is taken.
        QCOMPARE(offered, 1);
        QCOMPARE(text(*editor, "tPUEuro"), QStringLiteral("95"));

        // Another list without services: the plain service look-up.
        type(*editor, QStringLiteral("tListino"), QStringLiteral("RIV"));
        chooseType(*editor, QStringLiteral("Servizio"));
        chooseInLookup(QStringLiteral("SOPR"), &offered);
        QTest::mouseDClick(box(*editor, "tArt"), Qt::LeftButton);
        QCOMPARE(offered, 3);
        QCOMPARE(text(*editor, "tPUEuro"), QStringLiteral("50"));
        QCOMPARE(text(*editor, "tIva"), QStringLiteral("22"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(clickRow(*editor, "BAnnulla"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // The worked example: 3 x 12,34, row discount 10, document discount 5, VAT 4.
    void rowAmountsOfTheWorkedExample()
    {
        // The amounts trace as follows. 3 × 12,34 = 37,02; less the 10 row discount gives 33,318;
        // less the 5 document discount gives 31,65. VAT at 4 of 31,65 is 1,266, and the total is
        // 32,916, shown as 32,92. The discounts stored are 37,02 − 31,65 = 5,37.
        auto editor = invoiceFor();
        type(*editor, QStringLiteral("tSconto"), QStringLiteral("5"));
        RowEntry row;
        row.description = QStringLiteral("Esempio");
        openRow(*editor, row);
        typeAndLeave(*editor, QStringLiteral("tQNT"), QStringLiteral("3"));
        typeAndLeave(*editor, QStringLiteral("tPUEuro"), QStringLiteral("12,34"));
        QCOMPARE(text(*editor, "tPU"), QStringLiteral("23894")); // 12,34 x 1936,27
        typeAndLeave(*editor, QStringLiteral("tScontoRiga"), QStringLiteral("10"));
        typeAndLeave(*editor, QStringLiteral("tIva"), QStringLiteral("4"));
        QCOMPARE(text(*editor, "tImpRigaEuro"), QStringLiteral("31,65"));
        QCOMPARE(text(*editor, "tImposRigaEuro"), QStringLiteral("1,266"));
        QCOMPARE(text(*editor, "tTotRigaEuro"), QStringLiteral("32,92"));
        // Each lire amount is the conversion of its euro twin.
        QCOMPARE(text(*editor, "tImpRiga"), QStringLiteral("61283"));
        QCOMPARE(text(*editor, "tImposRiga"), QStringLiteral("2451"));
        QCOMPARE(text(*editor, "tTotRiga"), QStringLiteral("63742"));
        QVERIFY(clickRow(*editor, "BSalva"));
        // The query joins five columns of the single saved row of main.FATVERig, in that order,
        // into one string. The amounts are stored with a dot, and the lire total is stored as
        // 63742.0.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT group_concat(v, ';') FROM (SELECT TotScontiEuro AS v FROM "
                                                    "main.FATVERig UNION ALL SELECT ValoreEuro FROM main.FATVERig UNION ALL "
                                                    "SELECT ImpostaEuro FROM main.FATVERig UNION ALL SELECT TotRigaEuro FROM "
                                                    "main.FATVERig UNION ALL SELECT TotRigaLit FROM main.FATVERig)"))
                     .toString(),
                 QStringLiteral("5.37;31.65;1.266;32.92;63742.0"));
        // The document's totals follow the saved row.
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("32,92"));
        QCOMPARE(text(*editor, "tTotFatt"), QStringLiteral("63742"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // Every case starts from a row of 1 × 10 at VAT 22, which gives 10 + 2,2 = 12,2. For 2,675:
    // the taxable 2,68, VAT 0,5896 which becomes 0,59, and a total of 3,27. For 0,33: VAT 0,0726
    // which becomes 0,073, and a total of 0,4026 which becomes 0,4.
    void leavingABoxRecomputesTheRow_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("letters in the quantity") << "tQNT" << "abc" << QStringList{"tQNT=0", "tImpRigaEuro=0", "tTotRigaEuro=0"};
        QTest::newRow("half cent rounds up") << "tPUEuro" << "2,675"
                                             << QStringList{"tImpRigaEuro=2,68", "tImposRigaEuro=0,59", "tTotRigaEuro=3,27"};
        QTest::newRow("row discount of 0") << "tScontoRiga" << "0" << QStringList{"tImpRigaEuro=10", "tTotRigaEuro=12,2"};
        QTest::newRow("discount in letters counts as 0") << "tScontoRiga" << "dieci" << QStringList{"tScontoRiga=0", "tImpRigaEuro=10"};
        QTest::newRow("no VAT code") << "tIva" << "" << QStringList{"tImposRigaEuro=0", "tTotRigaEuro=10"};
        QTest::newRow("VAT of three decimals") << "tPUEuro" << "0,33"
                                               << QStringList{"tImpRigaEuro=0,33", "tImposRigaEuro=0,073", "tTotRigaEuro=0,4"};
    }

    void leavingABoxRecomputesTheRow()
    {
        QFETCH(QString, left);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        auto editor = invoiceFor();
        RowEntry row;
        row.description = QStringLiteral("riga");
        row.quantity = QStringLiteral("1");
        row.price = QStringLiteral("10");
        row.vat = QStringLiteral("22");
        openRow(*editor, row);
        type(*editor, QStringLiteral("tSconto"), QStringLiteral("x")); // the row computation sets it to 0
        // Typing alone is not expected to recompute the row; the check depends on the box then
        // losing the focus.
        type(*editor, left, typed);
        leave(*editor, left);
        // Any recomputation also rewrites the header's discount box, so the "x" typed there must
        // read 0 afterwards.
        QCOMPARE(text(*editor, "tSconto"), QStringLiteral("0"));
        for (const QString &pair : expected)
            QCOMPARE(text(*editor, pair.section('=', 0, 0)), pair.section('=', 1));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // Every row check: the message on the rows page, the field with the
    // focus, the row still open and nothing stored. A case without a
    // message passes and stores the row.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("rowType");
        // The pairs are typed in order after openRow has set the type and the code NASTRO19. A
        // pair with nothing after the equals sign empties that box.
        QTest::addColumn<QStringList>("typed"); // after the code: box=text
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // The cases are written with C strings, and this turns the type and the field into
        // QStrings so that they match the columns.
        auto row = [](const char *name, const char *type, const QStringList &typed, const QString &message, const char *field) {
            QTest::newRow(name) << QString::fromLatin1(type) << typed << message << QString::fromLatin1(field);
        };
        row("article without code", "Articolo", {"tArt="}, "Errore : Codice Articolo non Inserito", "tArt");
        row("text row without description", "Nessuno", {"tDescRig="}, "Errore : Descrizione Riga non Inserita", "tDescRig");
        row("unknown article", "Articolo", {"tArt=NOPE"}, "Errore : Codice Articolo Errato", "tArt");
        row("unknown bill of materials", "Distinta Base", {"tArt=INT10A"}, "Errore : Codice Distinta Errato", "tArt");
        row("unknown material", "Materiale", {"tArt=INT10A"}, "Errore : Codice Materiale Errato", "tArt");
        row("service code with quotes", "Servizio", {"tArt=IN\"ST"}, "Errore : Codice Servizio Errato", "tArt");
        row("unknown unit", "Articolo", {"tUM=ZZ"}, QString::fromUtf8("Errore : Unità di Misura Errata"), "tUM");
        row("quantity in letters", "Articolo", {"tQNT=tre"}, QString::fromUtf8("Errore : Quantità Riga Errata"), "tQNT");
        row("price of two commas", "Articolo", {"tPUEuro=1,2,3"}, "Errore : Prezzo Unitario Errato", "tPUEuro");
        row("discount in letters", "Articolo", {"tScontoRiga=dieci"}, "Errore : Sconto Errato", "tScontoRiga");
        row("discount over 100", "Articolo", {"tScontoRiga=100,01"}, "Errore : Sconto Errato (0..100)", "tScontoRiga");
        row("negative discount", "Articolo", {"tScontoRiga=-0,01"}, "Errore : Sconto Errato (0..100)", "tScontoRiga");
        row("unknown VAT code", "Articolo", {"tIva=99"}, "Errore : Codice Iva Errata", "tIva");
        row("VAT code without a rate", "Articolo", {"tIva=NP"}, "Errore : Codice Iva Errata", "tIva");
        row("material without depot", "Materiale", {"tArt=GUA20", "tDeposito="}, "Errore : Codice Deposito Errato", "tDeposito");
        row("unknown depot", "Articolo", {"tDeposito=ZZ"}, "Errore : Codice Deposito Errato", "tDeposito");
        // Empty quantity and price and a discount of exactly 100 all pass the checks. A negative
        // quantity passes too.
        row("empty amounts and discount of 100", "Articolo", {"tQNT=", "tPUEuro=", "tScontoRiga=100"}, "", "");
        row("negative quantity", "Articolo", {"tQNT=-2"}, "", "");
        // The depot typed on a service row is not stored; the saved row's Deposito is checked
        // empty further down.
        row("service loses its depot", "Servizio", {"tArt=INST", "tDeposito=DEP"}, "", "");
        // A text row skips the depot check, so even the unknown depot ZZ is accepted.
        row("text row needs only a description", "Nessuno", {"tDescRig=Nota", "tDeposito=ZZ"}, "", "");
    }

    void rowChecks()
    {
        QFETCH(QString, rowType);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // A VAT code of the table that has no rate.
        Sql::exec(m_demo.base->database(), QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES ('NP', 'Senza aliquota', NULL)"));
        auto editor = invoiceFor();
        RowEntry row;
        row.type = rowType;
        // Every case starts from NASTRO19, so that only the boxes typed afterwards can make the
        // check fail.
        row.code = QStringLiteral("NASTRO19");
        openRow(*editor, row);
        for (const QString &pair : typed)
            type(*editor, pair.section('=', 0, 0), pair.section('=', 1));
        editor->setPage(1);
        QVERIFY(clickRow(*editor, "BSalva"));
        if (message.isEmpty()) {
            QCOMPARE(editor->errorText("ErrBarRig"), QString());
            QCOMPARE(editor->workingCopy().rowCount(), 1);
            // A passing save leaves the row's edit mode. A refused one keeps it in Add with no row
            // added.
            QCOMPARE(editor->workingCopy().rowMode(), WorkingCopy::EditMode::None);
            if (rowType == QLatin1String("Servizio") || rowType == QLatin1String("Nessuno"))
                QCOMPARE(rowValue(*editor, "Deposito"), QString());
            // Even when the quantity box was emptied, the stored row's Quantita is not empty.
            QCOMPARE(rowValue(*editor, "Quantita").isEmpty(), false);
        } else {
            QCOMPARE(editor->errorText("ErrBarRig"), message);
            QCOMPARE(page(*editor), 2);
            QCOMPARE(focused(*editor), field);
            QCOMPARE(editor->workingCopy().rowMode(), WorkingCopy::EditMode::Add);
            QCOMPARE(editor->workingCopy().rowCount(), 0);
        }
        QVERIFY(m_dialogs->boxes().isEmpty());
        // In every case the archive's rows table keeps its 10 demo rows, because saving a row
        // changes only the working copy.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVERig")), 10);
    }

    void noTypeChosenIsRefused()
    {
        auto editor = invoiceFor();
        QVERIFY(clickRow(*editor, "BNuovo"));
        // Index −1 leaves the types combo with no item chosen, a state the user cannot reach by
        // picking from the list.
        rowTypes(*editor)->setCurrentIndex(-1);
        type(*editor, QStringLiteral("tArt"), QString());
        QVERIFY(clickRow(*editor, "BSalva"));
        // The message is compared exactly, including its double space.
        QCOMPARE(editor->errorText("ErrBarRig"), QStringLiteral("Errore : Codice  non Inserito"));
        // With no type a typed code is looked up nowhere.
        type(*editor, QStringLiteral("tArt"), QStringLiteral("INT10A"));
        QCOMPARE(text(*editor, "tDescRig"), QString());
        // Looking a code up with no type gives an empty tAppoArt, not the 0 that a failed look-up
        // gives.
        QCOMPARE(text(*editor, "tAppoArt"), QString());
        QVERIFY(clickRow(*editor, "BAnnulla"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void stockQuestion()
    {
        auto editor = invoiceFor();
        RowEntry drill;
        drill.type = QStringLiteral("Articolo");
        // 10 are asked for against 8 in stock, so saving the row raises the stock question.
        drill.code = QStringLiteral("TRAP18"); // 8 in stock
        drill.quantity = QStringLiteral("10");
        openRow(*editor, drill);
        // The answer is queued before the click because the question is asked during the save.
        m_dialogs->answer(ui::Button::No);
        QVERIFY(clickRow(*editor, "BSalva"));
        QCOMPARE(m_dialogs->texts(), QStringList{QString::fromUtf8("Quantità Richiesta Non Disponibile in Giacenza.\n"
                                                                   "Quantità Massima Disponibile 8\nAccettare Comunque?")});
        QCOMPARE(m_dialogs->last().title, QString());
        QCOMPARE(m_dialogs->last().icon, ui::Icon::None);
        // Answering No writes no error and stores nothing; the row stays open on the rows page
        // until the save with Yes.
        QCOMPARE(editor->errorText("ErrBarRig"), QString());
        QCOMPARE(page(*editor), 2);
        QCOMPARE(editor->workingCopy().rowCount(), 0);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(clickRow(*editor, "BSalva"));
        QCOMPARE(editor->workingCopy().rowCount(), 1);
        QVERIFY(editor->stockRowsChanged());

        // A material is never checked against the stock; without the
        // warehouse module nothing is.
        m_dialogs->clear();
        RowEntry material;
        material.type = QStringLiteral("Materiale");
        material.code = QStringLiteral("MORS3"); // 30 in stock
        material.quantity = QStringLiteral("1000");
        enterRow(*editor, material);
        // With the module turned off, the same 10 drills are entered again without a question,
        // although only 8 are in stock.
        m_demo.base->values().warehousePresent = false;
        enterRow(*editor, drill);
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(editor->workingCopy().rowCount(), 3);
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void rowsToolbarSavesAndDeletes()
    {
        auto editor = invoiceFor();
        // 45 + VAT 22, 64 + VAT 10.
        enterRow(*editor, itemRow(QStringLiteral("Articolo"), QStringLiteral("CAV2.5"), QStringLiteral("100")));
        enterRow(*editor, itemRow(QStringLiteral("Servizio"), QStringLiteral("INST"), QStringLiteral("2")));
        QVERIFY(editor->stockRowsChanged());
        // The grid stands on the saved row and the page shows its type and code.
        QCOMPARE(editor->workingCopy().currentRow(), 1);
        QCOMPARE(rowTypes(*editor)->currentText(), QStringLiteral("Servizio"));
        QCOMPARE(text(*editor, "tArt"), QStringLiteral("INST"));
        QCOMPARE(text(*editor, "tTotImportoEuro"), QStringLiteral("109"));
        QCOMPARE(text(*editor, "tTotIVAEuro"), QStringLiteral("16,3"));
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("125,3"));
        QVERIFY(editor->rowAction("BModifica")->isEnabled());

        // Changing a row: the grid's row in edit, then stored in place.
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));
        // Choosing the grid's first row loads that row into the page's boxes before it is edited.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(text(*editor, "tArt"), QStringLiteral("CAV2.5"));
        QVERIFY(clickRow(*editor, "BModifica"));
        typeAndLeave(*editor, QStringLiteral("tQNT"), QStringLiteral("200"));
        QVERIFY(clickRow(*editor, "BSalva"));
        QCOMPARE(editor->workingCopy().rowCount(), 2);
        // Doubling the cable's quantity gives 90 + 64 = 154.
        QCOMPARE(text(*editor, "tTotImportoEuro"), QStringLiteral("154"));

        // Deleting: No keeps the row; Yes deletes it and the totals follow.
        m_dialogs->answer(ui::Button::No);
        // The deletion asks first. Answering No leaves both rows, and the question's title is the
        // program's name.
        QVERIFY(clickRow(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList{"Si Desidera Eliminare la Riga Selezionata ?"});
        QCOMPARE(m_dialogs->last().icon, ui::Icon::None);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(editor->workingCopy().rowCount(), 2);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(clickRow(*editor, "BElimina"));
        QCOMPARE(editor->workingCopy().rowCount(), 1);
        // The article row was deleted, which leaves 64 + 6,4 = 70,4.
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("70,4"));
        // The row counter stays at 2 even though only one row is left.
        QCOMPARE(editor->rowCounter(), 2);

        // Saved, the rows are numbered 1..n with the document's key.
        QVERIFY(click(*editor, "BSalva"));
        // The stored rows are read by the new document's key: registration date iso(2, 2) and
        // internal number 3. The row left is numbered 1.
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 2), 3),
                 QStringList{"1:Manodopera installazione impianto elettrico"});
        // The header's lire total is 70,4 × 1936,27 = 136313,4, stored as 136313.0.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT TotFATVElEURO || '/' || TotFATVELire FROM data.FATVETes "
                                                    "WHERE NumInt = 3"))
                     .toString(),
                 QStringLiteral("70.4/136313.0"));
    }

    // A row entered joins the grid where the rows are read in, current and
    // alone selected, with the columns widened for it as fitting every row
    // would widen them and the totals a reading of the rows' table gives;
    // the rows already shown stay as they are.
    void aRowEnteredJoinsTheGridAndTheTotals()
    {
        auto editor = invoiceFor();
        // 45 + VAT 22.
        enterRow(*editor, itemRow(QStringLiteral("Articolo"), QStringLiteral("CAV2.5"), QStringLiteral("100")));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));
        const RecordModel &rows = editor->controller().rows();
        int resets = 0;
        QList<int> inserted;
        // Both counters live on the stack and are captured by reference. The connections are made
        // with this as context, which ties them to the test object and not to this function.
        connect(&rows, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        connect(&rows, &QAbstractItemModel::rowsInserted, this,
                [&inserted](const QModelIndex &, int first, int last) { inserted << first << last; });
        // The description is assumed to be the grid's third column, both for the widths and for
        // the rows shown.
        const int descriptionColumn = 2;
        const int narrowDescription = grid->columnWidth(descriptionColumn);

        RowEntry longText;
        longText.description = QStringLiteral("Posa in opera di canaline e scatole di derivazione nel locale tecnico "
                                              "del piano interrato");
        longText.quantity = QStringLiteral("2");
        longText.price = QStringLiteral("12,5");
        longText.vat = QStringLiteral("10");
        // 25 + VAT 10 = 27,5. Together with the other rows this gives 45 + 25 + 32 = 102 taxable
        // and 9,9 + 2,5 + 3,2 = 15,6 VAT.
        enterRow(*editor, longText); // 25 + VAT 10
        // 32 + VAT 10.
        enterRow(*editor, itemRow(QStringLiteral("Servizio"), QStringLiteral("INST"), QStringLiteral("1")));

        QCOMPARE(resets, 0);
        // Each entry inserts one row at its position, first at 1 and then at 2, without resetting
        // the model.
        QCOMPARE(inserted, (QList<int>{1, 1, 2, 2}));
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 2);
        QStringList shown;
        for (int row = 0; row < rows.rowCount(); ++row)
            shown << rows.index(row, 0).data().toString() + QLatin1Char(':') + rows.index(row, descriptionColumn).data().toString();
        QCOMPARE(shown, (QStringList{"1:Cavo unipolare FS17 2,5 mmq blu", "2:" + *longText.description,
                                     "3:Manodopera installazione impianto elettrico"}));
        QCOMPARE(text(*editor, "tTotImportoEuro"), QStringLiteral("102"));
        QCOMPARE(text(*editor, "tTotIVAEuro"), QStringLiteral("15,6"));
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("117,6"));
        QVERIFY(grid->columnWidth(descriptionColumn) > narrowDescription);

        // The same totals as the rows' table gives them, read as a save reads them.
        const QStringList totalBoxes = {"tTotImportoEuro", "tTotIVAEuro", "tTotFattEuro", "tTotImporto", "tTotIVA", "tTotFatt"};
        QStringList totalsShown;
        for (const QString &name : totalBoxes)
            totalsShown << text(*editor, name);
        {
            // The hold is kept alive only for the refresh inside this block. The boxes read after
            // the block must show what they showed before the refresh.
            const SalesTotals::Hold fromTheTable = editor->controller().behaviour().totals().holdRowSums();
            editor->controller().behaviour().totals().refreshTotals();
        }
        QStringList totalsRead;
        for (const QString &name : totalBoxes)
            totalsRead << text(*editor, name);
        QCOMPARE(totalsShown, totalsRead);

        // The same column widths as fitting every row gives.
        QList<int> widths;
        for (int column = 0; column < rows.columnCount(); ++column)
            widths << grid->columnWidth(column);
        // Refreshing and showing the working copy again reads all its rows anew, which costs one
        // reset. The widths then fitted to every row must equal the ones kept after the single
        // insertions.
        editor->workingCopy().refresh();
        editor->showWorkingCopy();
        QCOMPARE(resets, 1);
        for (int column = 0; column < rows.columnCount(); ++column)
            QCOMPARE(grid->columnWidth(column), widths.at(column));
    }

    void deletingAStockRowCountsAsAChange()
    {
        auto editor = invoiceFor();
        enterRow(*editor, itemRow(QStringLiteral("Servizio"), QStringLiteral("INST"), QStringLiteral("1")));
        enterRow(*editor, itemRow(QStringLiteral("Articolo"), QStringLiteral("CAV2.5"), QStringLiteral("1")));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));

        // A service row deleted: the stock rows are as they were.
        editor->controller().behaviour().rows().setStockRowsChanged(false);
        // The service INST sits on the grid's first row because it was entered first.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(clickRow(*editor, "BElimina"));
        QVERIFY(!editor->stockRowsChanged());
        // An article row deleted: a movement written before no longer matches.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(clickRow(*editor, "BElimina"));
        QCOMPARE(editor->workingCopy().rowCount(), 0);
        QVERIFY(editor->stockRowsChanged());
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with init and
// cleanup around each one.
QTEST_MAIN(TestRows)
#include "tst_rows.moc"
