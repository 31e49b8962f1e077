// The sales invoice's header and transport pages driven as a user would:
// the code fields and their look-ups, the customer filling the header, the
// place fields, and every check before a save with its page and field.
#include "SalesFixture.h"

using namespace salestest;

// QtTest runs each private slot as a test, with init called before it and cleanup after it. A slot
// ending in _data supplies rows that QtTest feeds one at a time to the test of the same name.
class TestHeader : public QObject
{
    Q_OBJECT

private:
    // Shared by every test. base gives the database that the editor and the SQL checks both use,
    // and values() holds settings the editor reads, such as the fiscal year code.
    SalesDemo m_demo;
    // Reassigned by init before each test. It records every message box the editor raises and
    // replays the answers queued with answer().
    ScriptedDialogs *m_dialogs = nullptr;

    // Each call opens a separate editor on the demo base. The unique_ptr owns it, so the editor is
    // destroyed when the test's local goes out of scope.
    std::unique_ptr<DocumentEditor> open() { return openSales(m_demo.base.get()); }

    // A new invoice for C001 with one text row: everything a save needs.
    std::unique_ptr<DocumentEditor> readyInvoice()
    {
        // newInvoice is called without a customer code here. The comment above states that the
        // invoice it creates is for C001.
        auto editor = open();
        newInvoice(*editor);
        // Only the description is set; the row's other fields keep RowEntry's defaults. Even so,
        // it gives the save its one required detail row.
        RowEntry row;
        row.description = QStringLiteral("riga di testo");
        enterRow(*editor, row);
        return editor;
    }


private Q_SLOTS:
    // QtTest calls init and cleanup around every data row too, so each row of a data-driven test
    // gets its own start() and stop().
    void init() { m_dialogs = m_demo.start(); }
    void cleanup() { m_demo.stop(); }

    // Each row pairs a customer code with box=text pairs that the header must show once newInvoice
    // has filled it from that customer.
    void customerFillsTheHeader_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("expected"); // box=text
        QTest::newRow("first address set, discount 0, agent and zone decoded")
            << "C001"
            << QStringList{"TDescCli=Elettroimpianti Brambilla S.n.c.", "tAppoCli=1", "TDenom=Elettroimpianti Brambilla S.n.c.",
                           "TInd=Via Lecco 112", "TLoc=MONZA", "TStato=IT", "TPv=MB", "TCAP=20900", "tCodPag=RB",
                           "tDescPag=Ricevuta Bancaria", "tCodModPag=30DF", "tDescModPag=30 gg Data Fattura", "tSconto=0",
                           "tAgenteAppo=1", "tAgente=AG01", "tDescAgente=Rossi Giovanni", "tZona=MB",
                           "tDescZona=Monza e Brianza"};
        // The code is typed in lower case, yet the expected texts are still those of the second
        // customer. The customer look-up therefore matches "c002" to C002.
        QTest::newRow("second address set in full")
            << "c002"
            << QStringList{"TDescCli=Impresa Edile Colombo S.p.A.", "tAppoCli=2", "TInd=Cantiere Via Ornato 54",
                           "TLoc=MILANO", "TCAP=20151", "tSconto=3", "tCodModPag=369FM", "tAgente=AG01"};
        // An empty right-hand side means the box must be empty. For example, tSconto must be "",
        // not "0", when the customer has no discount.
        QTest::newRow("no discount and no agent leave their boxes empty")
            << "C005" << QStringList{"TDenom=Verdi Mario", "tSconto=", "tAgenteAppo=", "tAgente=", "tDescAgente=", "TLoc=LISSONE"};
    }

    void customerFillsTheHeader()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, expected);
        auto editor = open();
        newInvoice(*editor, customer);
        for (const QString &pair : expected) {
            // section(…, 0, 0) takes the text before the first '='. section(…, 1) takes everything
            // after it, so "tSconto=" yields the name tSconto and an empty expected text.
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(text(*editor, name), pair.section(QLatin1Char('='), 1));
        }
        // None of these three customers is exempt. C004, in the next test, is the exempt one.
        QVERIFY(!editor->customerExempt());
        // A successful fill raises no message box, so the recorder must still be empty.
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    void placeAndExemptionOfTheCustomer()
    {
        // The postal-code table's place replaces the customer's own; a postal
        // code it does not hold keeps it.
        Sql::exec(m_demo.base->database(), QStringLiteral("UPDATE data.Clienti SET Localita1 = 'Monza centro' WHERE id = 1"));
        // Customer 3 gets a postal code that the postal-code table does not hold. The first update
        // changes only customer 1's own place.
        Sql::exec(m_demo.base->database(), QStringLiteral("UPDATE data.Clienti SET idCAP1 = '24999' WHERE id = 3"));
        auto editor = open();
        newInvoice(*editor, QStringLiteral("C001"));
        // C001 still shows MONZA, although its own place is now 'Monza centro', because the
        // table's place for its postal code wins.
        QCOMPARE(text(*editor, "TLoc"), QStringLiteral("MONZA"));
        type(*editor, QStringLiteral("tCodCli"), QStringLiteral("C003"));
        // 24999 is not in the table, so TLoc keeps customer 3's own place, TREVIGLIO, and TCAP
        // shows the code as stored.
        QCOMPARE(text(*editor, "TLoc"), QStringLiteral("TREVIGLIO"));
        QCOMPARE(text(*editor, "TCAP"), QStringLiteral("24999"));

        // A place typed: the postal code finds it among the state's and province's.
        type(*editor, QStringLiteral("TStato"), QStringLiteral("IT"));
        // State and province are typed before the postal code because they narrow the table that
        // TCAP is looked up in.
        type(*editor, QStringLiteral("TPv"), QStringLiteral("MB"));
        type(*editor, QStringLiteral("TCAP"), QStringLiteral("20851"));
        QCOMPARE(text(*editor, "TLoc"), QStringLiteral("LISSONE"));

        // Switching to C004 makes the editor report an exempt customer and brings its payment
        // mode, VISTA.
        type(*editor, QStringLiteral("tCodCli"), QStringLiteral("C004"));
        QVERIFY(editor->customerExempt());
        QCOMPARE(text(*editor, "tCodModPag"), QStringLiteral("VISTA"));
    }

    void unknownCustomerEmptiesWhatItGave()
    {
        auto editor = open();
        newInvoice(*editor, QStringLiteral("C002"));
        // The codes are one unknown code and two codes containing a double and a single quote.
        // Each must match nothing and empty the same boxes.
        for (const QString &code : {QStringLiteral("C9"), QStringLiteral("C0\"2"), QStringLiteral("C0'2")}) {
            type(*editor, QStringLiteral("tCodCli"), code);
            for (const char *name : {"TDescCli", "TDenom", "TInd", "TLoc", "TStato", "TPv", "TCAP", "tCodPag", "tCodModPag",
                                     "tSconto", "tAgenteAppo", "tAgente", "tDescAgente", "tZona", "tDescZona"})
                QCOMPARE(text(*editor, QString::fromLatin1(name)), QString());
            QCOMPARE(text(*editor, "tAppoCli"), QStringLiteral("2")); // the id stays as it was
        }
        QVERIFY(m_dialogs->boxes().isEmpty());
        // The save fails on the customer check even though tAppoCli still holds an id. The focus
        // returns to the code, and the stored count stays at 2, so nothing was added.
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->errorText("ErrBarTes"), QStringLiteral("Errore : Codice Cliente Errato"));
        QCOMPARE(focused(*editor), QStringLiteral("tCodCli"));
        QCOMPARE(storedInvoices(*m_demo.base), 2);
    }

    void browsingShowsCodesWithoutChangingTheHeader()
    {
        // The stored invoice keeps what it holds, even where the customer now differs.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.FATVETes SET DSCli = 'Nome sul documento', Localita = 'Altrove' WHERE NumInt = 1"));
        auto editor = open();
        // The database now differs from the customer record for invoice 1: the stored name and
        // place were overwritten just above.
        QVERIFY(openStored(*editor, 1));
        // Browsing shows the stored codes and decodes their descriptions, while TDenom and TLoc
        // show what the document holds rather than the customer's current values.
        QCOMPARE(text(*editor, "tNumInt"), QStringLiteral("1"));
        const QStringList expected{"tCodCli=C001", "TDescCli=Elettroimpianti Brambilla S.n.c.", "TDenom=Nome sul documento",
                                   "TLoc=Altrove", "tListino=INST", "tDescListino=Listino Installatori", "tAgente=AG01",
                                   "tDescAgente=Rossi Giovanni", "tVett1=BRT", "tDescVett1=BRT Corriere Espresso S.p.A.",
                                   "tCausale=VEN", "tDescCausaleDoc=Vendita", "tCauMag=VEN",
                                   "tDescCauMag=Vendita - Scarico Merce", "tDescPag=Ricevuta Bancaria"};
        for (const QString &pair : expected)
            QCOMPARE(text(*editor, pair.section(QLatin1Char('='), 0, 0)), pair.section(QLatin1Char('='), 1));
        // The same name is also read back through main.FATVETes, so opening the invoice did not
        // rewrite it.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT DSCli FROM main.FATVETes")).toString(),
                 QStringLiteral("Nome sul documento"));
        // Edit and save unchanged: the header keeps its own name and place.
        QVERIFY(click(*editor, "BModifica"));
        QVERIFY(click(*editor, "BSalva"));
        // On failure, QVERIFY2 prints the text of every unexpected box, joined with '|'.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT DSCli || '/' || Localita FROM data.FATVETes WHERE NumInt = 1")).toString(),
                 QStringLiteral("Nome sul documento/Altrove"));

        // Emptied, the price list, the agent and the carrier are left out of
        // the document; a code that matches nothing keeps the id for the check.
        QVERIFY(openStored(*editor, 1));
        QVERIFY(click(*editor, "BModifica"));
        // NOPE matches no price list, so tAppoListini keeps 2, the id it held before the code was
        // typed.
        type(*editor, QStringLiteral("tListino"), QStringLiteral("NOPE"));
        QCOMPARE(text(*editor, "tAppoListini"), QStringLiteral("2"));
        // Emptying the three codes afterwards passes the check, and the save must store NULL for
        // all three ids.
        for (const char *code : {"tListino", "tAgente", "tVett1"})
            type(*editor, QString::fromLatin1(code), QString());
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // A count of 1 means invoice 1's row has idListino, idAgente and idVett1 all NULL.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE NumInt = 1 AND idListino IS NULL "
                                                    "AND idAgente IS NULL AND idVett1 IS NULL")),
                 1);
    }

    void lookupsOnDoubleClick()
    {
        auto editor = open();
        newInvoice(*editor, QStringLiteral("C001"));
        // The customer's description box opens the customer look-up too.
        chooseInLookup(QStringLiteral("C003"));
        // The look-up choice is set up before the double click that opens it. Here it is C003, and
        // choosing it refills TDenom from that customer.
        QTest::mouseDClick(box(*editor, "TDescCli"), Qt::LeftButton);
        QCOMPARE(text(*editor, "tCodCli"), QStringLiteral("C003"));
        QCOMPARE(text(*editor, "TDenom"), QStringLiteral("Ferramenta Rota di Rota Luca"));

        // The cause is chosen by its description "Reso", and the editor fills the code RES.
        chooseInLookup(QStringLiteral("Reso"));
        QTest::mouseDClick(box(*editor, "tDescCausaleDoc"), Qt::LeftButton);
        QCOMPARE(text(*editor, "tCausale"), QStringLiteral("RES"));
        QCOMPARE(text(*editor, "tDescCausaleDoc"), QStringLiteral("Reso da Cliente"));

        chooseInLookup(QStringLiteral("RIV"));
        QTest::mouseDClick(box(*editor, "tListino"), Qt::LeftButton);
        // The price list is chosen by its code RIV. The editor stores its id, 1, in tAppoListini
        // and shows its description.
        QCOMPARE(text(*editor, "tAppoListini"), QStringLiteral("1"));
        QCOMPARE(text(*editor, "tDescListino"), QStringLiteral("Listino Rivenditori"));

        // tVett2 lives on page 3, the transport page, so that page is brought forward before its
        // box is clicked.
        editor->setPage(3);
        chooseInLookup(QStringLiteral("TRBRI"));
        QTest::mouseDClick(box(*editor, "tVett2"), Qt::LeftButton);
        QCOMPARE(text(*editor, "tVett2Appo"), QStringLiteral("2"));
        QCOMPARE(text(*editor, "tDescVett2"), QStringLiteral("Trasporti Brianza di Sala Angelo"));

        // The postal-code look-up offers only the state's and province's codes.
        editor->setPage(1);
        type(*editor, QStringLiteral("TPv"), QStringLiteral("MB"));
        // offered starts at -1, so a look-up that never ran fails the compare below. The value 3
        // is the number of codes offered once TPv is MB.
        int offered = -1;
        chooseInLookup(QStringLiteral("SEREGNO"), &offered);
        QTest::mouseDClick(box(*editor, "TCAP"), Qt::LeftButton);
        QCOMPARE(offered, 3);
        QCOMPARE(text(*editor, "TCAP"), QStringLiteral("20831"));
        QCOMPARE(text(*editor, "TLoc"), QStringLiteral("SEREGNO"));

        // A look-up closed without a choice leaves the field as it was.
        onNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        QTest::mouseDClick(box(*editor, "tCausale"), Qt::LeftButton);
        QCOMPARE(text(*editor, "tCausale"), QStringLiteral("RES"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        // BAnnulla drops the unsaved new invoice before the test ends.
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // Every check of the header and transport pages: the message on the
    // page's error line, that page in front, the field with the focus,
    // nothing stored. A case without a message is a save that passes.
    void checksBeforeSaving_data()
    {
        // y is the year returned by year(). The dates below sit on either side of that fiscal
        // year's bounds, 01/01/y and 31/12/y.
        const QString y = QString::number(year());
        // The pairs are typed in order because some checks need two fields set together, such as a
        // movement date and its cause.
        QTest::addColumn<QStringList>("typed"); // box=text, in order
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // An empty message with page 0 marks a row whose save must pass, and the test branches on
        // the empty message.
        auto row = [](const char *name, const QStringList &typed, int page, const QString &message, const char *field) {
            QTest::newRow(name) << typed << page << message << QString::fromLatin1(field);
        };
        // 31/02 and the partial "12/0" are both rejected as dates, with the focus on TDataReg.
        row("impossible date", {"TDataReg=31/02/" + y}, 1, "Errore : Data Registrazione Errata", "TDataReg");
        row("half a date", {"TDataReg=12/0"}, 1, "Errore : Data Registrazione Errata", "TDataReg");
        // 31/12 of the previous year falls before 01/01/y, so the message quotes both bounds with
        // y.
        row("day before the year", {"TDataReg=31/12/" + QString::number(year() - 1)}, 1,
            QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(y), "TDataReg");
        row("first day of the year", {"TDataReg=01/01/" + y}, 0, "", "");
        // The delivery date is moved to 31/12 as well, so that it is not earlier than the new
        // invoice date.
        row("last day of the year", {"TDataReg=31/12/" + y, "tDtCons=31/12/" + y}, 0, "", "");
        row("no number", {"TNumReg="}, 1, "Errore : Numero Registrazione non Inserito", "TNumReg");
        row("unknown causal", {"tCausale=XX"}, 1, "Errore : Codice Causale Errato", "tCausale");
        row("no customer", {"tCodCli="}, 1, "Errore : Codice Cliente Errato", "tCodCli");
        // A quote in the code is just another code that matches no customer.
        row("customer code with a quote", {"tCodCli=C00\"1"}, 1, "Errore : Codice Cliente Errato", "tCodCli");
        row("unknown price list", {"tListino=ZZ"}, 1, "Errore : Codice Listino Errato", "tListino");
        row("impossible delivery date", {"tDtCons=30/02/" + y}, 1, "Errore : Data Consegna Errata", "tDtCons");
        // These rows show the invoice date is 02/02/y: a delivery on 01/02 precedes it and fails,
        // while 02/02, the same day, passes.
        row("delivery before the invoice", {"tDtCons=01/02/" + y}, 1, "Errore : Data Consegna Anteriore Data Fattura", "tDtCons");
        row("delivery on the invoice's day", {"tDtCons=02/02/" + y}, 0, "", "");
        row("discount in letters", {"tSconto=abc"}, 1, "Errore : % Sconto sul Documento Errato", "tSconto");
        // The discount range is 0..100 inclusive: 101 and -1 fail with the range message, and 100
        // passes.
        row("discount over 100", {"tSconto=101"}, 1, "Errore : % Sconto sul Documento Errato (0..100)", "tSconto");
        row("negative discount", {"tSconto=-1"}, 1, "Errore : % Sconto sul Documento Errato (0..100)", "tSconto");
        row("discount of 100", {"tSconto=100"}, 0, "", "");
        row("impossible movement date", {"tDtMag=31/04/" + y, "tCauMag=VEN"}, 1, "Errore : Data Movimento Magazzino Errata",
            "tDtMag");
        // 02/02/2001 is a valid date but lies outside the current fiscal year.
        row("movement date out of the year", {"tDtMag=02/02/2001", "tCauMag=VEN"}, 1,
            "Errore : Data Movimento Magazzino Errata per Esercizio", "tDtMag");
        row("unknown warehouse causal", {"tDtMag=02/02/" + y, "tCauMag=ZZ"}, 1, "Errore : Causale Magazzino Errato", "tCauMag");
        // CAR exists, but its operation sign does not suit an invoice.
        row("loading causal", {"tDtMag=02/02/" + y, "tCauMag=CAR"}, 1,
            "Errore : Causale con Segno Operazione Errata per Fattura", "tCauMag");
        // The movement reference needs both a date and a cause. Either one alone fails, and the
        // focus goes to tDtMag in both cases.
        row("causal without date", {"tCauMag=VEN"}, 1, "Errore : Rif. Mov. Magazzino non Inseriti Completamente", "tDtMag");
        row("date without causal", {"tDtMag=02/02/" + y}, 1, "Errore : Rif. Mov. Magazzino non Inseriti Completamente",
            "tDtMag");
        // Transport-page failures bring page 3 forward and write to its own error line.
        row("first carrier unknown", {"tVett1=XX"}, 3, "Errore : Primo Vettore Errato", "tVett1");
        row("second carrier unknown", {"tVett1=BRT", "tVett2=X'Y"}, 3, "Errore : Secondo Vettore Errato", "tVett2");
        row("agent unknown", {"tAgente=AG99"}, 3, "Errore : Agente Errato", "tAgente");
        // Emptying the payment type while its mode is still set fails on tCodPag.
        row("payment mode without type", {"tCodPag="}, 3, "Errore : Codice Pagamento Errato", "tCodPag");
        row("payment mode unknown", {"tCodModPag=ZZ"}, 3, "Errore : Codice Pagamento Errato", "tCodModPag");
        // Emptying type, mode and agent together passes, since a missing payment is allowed.
        row("no payment at all", {"tCodPag=", "tCodModPag=", "tAgente="}, 0, "", "");
    }

    void checksBeforeSaving()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, expectedPage);
        QFETCH(QString, message);
        QFETCH(QString, field);
        auto editor = readyInvoice();
        // A number is set first so that every row starts with one. The typed pairs are applied
        // afterwards, which lets "no number" empty it.
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("N3"));
        for (const QString &pair : typed)
            type(*editor, pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        // Page 2 is neither of the pages checked, so the comparison proves that the failed check
        // brought its own page forward.
        editor->setPage(2);
        QVERIFY(click(*editor, "BSalva"));
        if (message.isEmpty()) {
            QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
            // A passing save returns the editor to Browse and adds a third stored invoice to the
            // demo's two.
            QCOMPARE(editor->state(), DocumentEditor::Browse);
            QCOMPARE(storedInvoices(*m_demo.base), 3);
            return;
        }
        // Page 3's messages go to ErrBarTras; every other check writes to ErrBarTes.
        const QString line = expectedPage == 3 ? QStringLiteral("ErrBarTras") : QStringLiteral("ErrBarTes");
        QCOMPARE(editor->errorText(line), message);
        QCOMPARE(page(*editor), expectedPage);
        QCOMPARE(focused(*editor), field);
        // A failed check keeps the editor in New with nothing stored and no message box raised.
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(storedInvoices(*m_demo.base), 2);
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    void whatTheHeaderCheckWritesBack()
    {
        auto editor = readyInvoice();
        // An article row, so that the warehouse causal has a row to move, and a
        // material row, which a causal of articles only leaves where it is.
        for (const auto &[rowType, code] : {std::pair{"Articolo", "LED10E27"}, std::pair{"Materiale", "SCA100"}}) {
            RowEntry row;
            row.type = QString::fromLatin1(rowType);
            row.code = QString::fromLatin1(code);
            row.quantity = QStringLiteral("1");
            row.vat = QStringLiteral("22");
            enterRow(*editor, row);
        }
        // The parameters are bound in order: article id, row type, then the year as text. They
        // select the DEP stock of that year.
        const QString stockOf = QStringLiteral("SELECT Quantita FROM data.Giacenze WHERE idArticolo = ? AND TipoRiga = ? "
                                               "AND Deposito = 'DEP' AND idEsercizio = ?");
        const auto stock = [&](int item, const char *rowType) {
            return value(*m_demo.base, stockOf, {item, QString::fromLatin1(rowType), QString::number(year())}).toDouble();
        };
        // Both stocks are read before the save so the movement's effect can be measured as a
        // difference.
        const double articleStock = stock(7, "A");
        const double materialStock = stock(2, "M");
        // The discount is emptied; after the save it is stored as 0.0.
        type(*editor, QStringLiteral("tSconto"), QString());
        type(*editor, QStringLiteral("tDtMag"), shown(2, 2));
        type(*editor, QStringLiteral("tCauMag"), QStringLiteral("SCA"));
        type(*editor, QStringLiteral("tCausale"), QStringLiteral("??"));
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->errorText("ErrBarTes"), QStringLiteral("Errore : Codice Causale Errato"));
        // The year of a new document is set before the later check fails.
        QCOMPARE(text(*editor, "tEsercizio"), QString::number(year()));
        // With the cause emptied, the second save goes through.
        type(*editor, QStringLiteral("tCausale"), QString());
        QVERIFY(click(*editor, "BSalva"));
        // The causal read is the one the movement follows: SCA unloads ("-")
        // articles only ("A"), so the article leaves the stock and the material stays.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT group_concat(TipoRiga) FROM data.MovMagaRig "
                                                    "WHERE idCausaleDoc = 'SCA'"))
                     .toString(),
                 QStringLiteral("A"));
        // The article row's quantity of 1 was unloaded from its stock, while the material stock is
        // unchanged.
        QCOMPARE(stock(7, "A"), articleStock - 1);
        QCOMPARE(stock(2, "M"), materialStock);
        // Invoice 3 is the one just saved. It holds a discount of 0.0, the current year and the
        // warehouse cause SCA.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT PercSconto || '/' || idEsercizio || '/' || MMidCausaleDoc "
                                                    "FROM data.FATVETes WHERE NumInt = 3"))
                     .toString(),
                 QStringLiteral("0.0/%1/SCA").arg(year()));

        // Without the current fiscal year a new document cannot be dated.
        m_demo.base->values().fiscalYearCode = QStringLiteral("1999");
        // BNuovo starts another invoice in the same editor, and only the customer is typed before
        // saving.
        QVERIFY(click(*editor, "BNuovo"));
        type(*editor, QStringLiteral("tCodCli"), QStringLiteral("C001"));
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->errorText("ErrBarTes"), QStringLiteral("Errore : Esercizio Azienda non Impostato"));
        // With the fiscal year code set to 1999, the check reports it as not set and puts the
        // focus on the registration date.
        QCOMPARE(focused(*editor), QStringLiteral("TDataReg"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void aSaveWithoutRowsOpensOne()
    {
        auto editor = open();
        newInvoice(*editor);
        // Saving with no detail rows jumps to page 2, opens a row in Add mode with the counter at
        // 1, and stores nothing.
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(page(*editor), 2);
        QCOMPARE(editor->errorText("ErrBarRig"), QStringLiteral("Errore : Nessuna Riga Dettaglio Inserita"));
        // An enabled FRMDati means the row form is open for input.
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("FRMDati"))->isEnabled());
        QCOMPARE(editor->workingCopy().rowMode(), WorkingCopy::EditMode::Add);
        QCOMPARE(editor->rowCounter(), 1);
        QCOMPARE(storedInvoices(*m_demo.base), 2);

        // A new row checks the header alone: a bad header keeps the rows idle.
        QVERIFY(clickRow(*editor, "BAnnulla"));
        type(*editor, QStringLiteral("tCodCli"), QString());
        QVERIFY(clickRow(*editor, "BNuovo"));
        QCOMPARE(editor->errorText("ErrBarTes"), QStringLiteral("Errore : Codice Cliente Errato"));
        QCOMPARE(page(*editor), 1);
        // After the header check fails, the row form stays disabled and page 1 is in front.
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("FRMDati"))->isEnabled());
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void duplicateNumberIsAskedAbout()
    {
        // A stored invoice of another fiscal year with the number 77.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero) VALUES ('2001-05-05', 1, '77')"));
        auto editor = readyInvoice();
        // Number 1 is already used by stored invoice 1 of the current year.
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("1"));
        // The answer is queued before the click, so the duplicate question receives No.
        m_dialogs->answer(ui::Button::No);
        QVERIFY(click(*editor, "BSalva"));
        // Exactly one box is raised, with this text, this title and the Yes/No buttons.
        QCOMPARE(m_dialogs->texts(),
                 QStringList{"Numero Documento Duplicato per Esercizio\nAccettare Comunque la Numerazione ?"});
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(m_dialogs->last().buttons, ui::Buttons(ui::Button::Yes | ui::Button::No));
        // Answering No turns the question into a warning on the header line, with page 1 in front
        // and the focus on the number.
        QCOMPARE(editor->errorText("ErrBarTes"), QStringLiteral("Attenzione : Numero Documento Duplicato per Esercizio"));
        QCOMPARE(page(*editor), 1);
        QCOMPARE(focused(*editor), QStringLiteral("TNumReg"));
        QCOMPARE(storedInvoices(*m_demo.base), 3);

        // The number of another year is no duplicate.
        m_dialogs->clear();
        // 77 is used only by the 2001 invoice, which belongs to another fiscal year.
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("77"));
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(editor->state(), DocumentEditor::Browse);

        // Editing invoice 2 with its own number asks nothing; taking invoice
        // 1's number asks, and Yes stores it.
        QVERIFY(openStored(*editor, 2));
        QVERIFY(click(*editor, "BModifica"));
        // Saving invoice 2 unchanged keeps its own number, which is not counted as a duplicate of
        // itself.
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(openStored(*editor, 2));
        QVERIFY(click(*editor, "BModifica"));
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("1"));
        // Yes accepts the duplicate, so two stored invoices now carry Numero '1'.
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE Numero = '1'")), 2);
    }
};

QTEST_MAIN(TestHeader)
#include "tst_header.moc"
