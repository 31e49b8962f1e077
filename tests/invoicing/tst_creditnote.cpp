// The credit note: the header and row checks as functions of plain inputs,
// one table of cases per message; the row amounts and the totals as sums of
// the rows (lire as sums of the rows' lire); save, reload, copy and delete
// with and without a warehouse movement, with the stock after each; two
// workstations; a save that fails half way.
#include "ReducedFixture.h"
#include "Amounts.h"
#include "DocumentController.h"
#include "DocumentModel.h"
#include "HeaderValidation.h"
#include "RecordModel.h"
#include "RowValidation.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;
using namespace reducedtest;

namespace {

const KindProfile &creditNote()
{
    return KindProfile::of(DocumentKinds::of("FATNC"));
}

// A header of a credit note that passes every check: customer C001 with its
// agent and payment, causal VEN, movement RES on 3 February.
HeaderFields goodHeader()
{
    HeaderFields f = customerHeader(QStringLiteral("NC1"));
    f.movementDate = shown(2, 3);
    f.movementCausal = QStringLiteral("RES");
    f.movementCausalDescription = QStringLiteral("Reso da Cliente - Carico");
    return f;
}

} // namespace

class TestCreditNote : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    std::unique_ptr<DocumentController> make(IBase *base = nullptr)
    {
        return makeController(base ? base : m_demo.base.get(), DocumentKinds::of("FATNC"));
    }

    double stock(int item, const QString &type = QStringLiteral("A")) { return reducedtest::stock(*m_demo.base, item, type); }

    // A new credit note to customer `customer`, with the movement causal given.
    void newNote(DocumentController &c, const QString &number, const QString &causal = QString(),
                 const QString &customer = QStringLiteral("C001"))
    {
        newDocument(c, number, customer, causal);
    }

    int notes() { return storedDocuments(*m_demo.base, DocumentKinds::of("FATNC")); }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void headerChecks_data()
    {
        QTest::addColumn<QString>("change"); // field=value changes to the good header
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const QString y = yearText();
        QTest::newRow("date") << "dataReg=31/02/" + y << 0 << "Errore : Data Registrazione Errata" << "TDataReg";
        QTest::newRow("no fiscal year") << "year=1999" << 0 << "Errore : Esercizio Azienda non Impostato" << "TDataReg";
        QTest::newRow("date out of the year")
            << "dataReg=" + QStringLiteral("05/05/%1").arg(year() + 1) << 0
            << QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(y) << "TDataReg";
        QTest::newRow("number") << "number=" << 0 << "Errore : Numero Registrazione non Inserito" << "TNumReg";
        QTest::newRow("causal") << "causalDescription=" << 0 << "Errore : Codice Causale Errato" << "tCausale";
        QTest::newRow("customer") << "partyDescription=" << 0 << "Errore : Codice Cliente Errato" << "tCodCli";
        QTest::newRow("agent") << "agentDescription=" << 0 << "Errore : Agente Errato" << "tAgente";
        QTest::newRow("payment type") << "paymentTypeDescription=" << 0 << "Errore : Codice Pagamento Errato" << "tCodPag";
        QTest::newRow("payment method") << "paymentMode=" << 0 << "Errore : Codice Pagamento Errato" << "tCodModPag";
        QTest::newRow("movement date") << "movementDate=32/01/" + y << 0 << "Errore : Data Movimento Magazzino Errata"
                                       << "tDtMag";
        QTest::newRow("movement date out of the year")
            << "movementDate=" + QStringLiteral("05/05/%1").arg(year() - 1) << 0
            << "Errore : Data Movimento Magazzino Errata per Esercizio" << "tDtMag";
        QTest::newRow("movement causal") << "movementCausalDescription=" << 0 << "Errore : Causale Magazzino Errato"
                                         << "tCauMag";
        QTest::newRow("movement causal of the wrong sign")
            << "movementCausal=VEN" << 0 << "Errore : Causale con Segno Operazione Errata per Fattura" << "tCauMag";
        QTest::newRow("movement half given") << "movementDate=  /  /    " << 0
                                             << "Errore : Rif. Mov. Magazzino non Inseriti Completamente" << "tDtMag";
        QTest::newRow("no rows") << "rows=0" << 0 << "Errore : Nessuna Riga Dettaglio Inserita" << "";
        QTest::newRow("no rows, before a new row") << "rows=0" << 1 << "" << "";
        // A credit note has no price list, delivery date or discount to check.
        QTest::newRow("price list not checked") << "priceList=XX" << 0 << "" << "";
        QTest::newRow("empty payment passes") << "paymentType=;paymentMode=" << 0 << "" << "";
    }

    void headerChecks()
    {
        QFETCH(QString, change);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, field);
        const HeaderCheck check = checkHeader(*m_demo.base, creditNote(), goodHeader(),
                                              {2, yearText(), true, true, 1}, change, mode);
        QCOMPARE(failureOf(check), message + QLatin1Char('|') + field);
        QCOMPARE(check.passed(), message.isEmpty());
        if (check.passed() && mode == 0) {
            QCOMPARE(check.causalSign, QStringLiteral("+"));
            QCOMPARE(check.fiscalYear, yearText());
        }
    }

    void rowChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("code") << "code=" << false << "Errore : Codice Articolo non Inserito" << "tArt";
        QTest::newRow("text row description") << "type=N;description=" << false
                                              << "Errore : Descrizione Riga non Inserita" << "tDescRig";
        QTest::newRow("code that matched nothing") << "type=M;description=" << false
                                                   << "Errore : Codice Materiale Errato" << "tArt";
        QTest::newRow("unit") << "unitDescription=" << false << "Errore : Unità di Misura Errata" << "tUM";
        QTest::newRow("quantity") << "quantity=due" << false << "Errore : Quantità Riga Errata" << "tQNT";
        QTest::newRow("price") << "unitPrice=x" << false << "Errore : Prezzo Unitario Errato" << "tPUEuro";
        QTest::newRow("VAT code") << "vatDescription=" << false << "Errore : Codice Iva Errata" << "tIva";
        QTest::newRow("exempt customer") << "" << true << "Errore : Cliente con Esenzione IVA" << "tIva";
        QTest::newRow("depot") << "depot=XX" << false << "Errore : Codice Deposito Errato" << "tDeposito";
        // The depot is optional on a credit note; quantities may be negative or zero.
        QTest::newRow("no depot") << "depot=" << false << "" << "";
        QTest::newRow("negative quantity") << "quantity=-3" << false << "" << "";
        QTest::newRow("empty quantity") << "quantity=" << false << "" << "";
    }

    void rowChecks()
    {
        QFETCH(QString, change);
        QFETCH(bool, exempt);
        QFETCH(QString, message);
        QFETCH(QString, field);
        RowFields f = articleRow();
        applyRowChanges(f, change);
        const RowCheck check = checkRow(f, rowContext(creditNote(), exempt));
        QCOMPARE(check.error ? check.error->message : QString(), message);
        QCOMPARE(check.error ? check.error->box : QString(), field);
        QVERIFY(!check.checkStock); // no stock question on a credit note
    }

    // The row amounts of the reduced kinds, and header totals that are the
    // sums of the rows: euro of the euro, lire of the lire.
    void rowAmountsAndTotals()
    {
        auto c = make();
        newNote(*c, QStringLiteral("NC1"));
        // 3 x 1,333 with no VAT code: 4, 0, 4.
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("3"), QStringLiteral("1,333"), QStringLiteral(""),
                 QStringLiteral("Reso merce"));
        const QSqlRecord first = c->workingCopy().rows().value(0);
        QCOMPARE(first.value(QStringLiteral("ValoreEuro")).toDouble(), 4.0);
        QCOMPARE(first.value(QStringLiteral("ImpostaEuro")).toDouble(), 0.0);
        QCOMPARE(first.value(QStringLiteral("TotRigaEuro")).toDouble(), 4.0);
        QCOMPARE(first.value(QStringLiteral("ValoreLit")).toDouble(), 7745.0); // 4 x 1936,27
        // Two rows of 1 x 1,23 at 22%: 1,23; 0,271; 1,5 each.
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("1,23"), QStringLiteral("22"),
                 QStringLiteral("Sconto merce"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("1,23"), QStringLiteral("22"),
                 QStringLiteral("Sconto merce"));
        const QSqlRecord second = c->workingCopy().rows().value(1);
        QCOMPARE(second.value(QStringLiteral("ImpostaEuro")).toDouble(), 0.271);
        QCOMPARE(second.value(QStringLiteral("TotRigaEuro")).toDouble(), 1.5);
        QCOMPARE(second.value(QStringLiteral("ValoreLit")).toDouble(), 2382.0); // 2381,61
        DocumentModel &model = c->model();
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("6,46"));
        QCOMPARE(model.text(QStringLiteral("tTotIVAEuro")), QStringLiteral("0,54"));
        QCOMPARE(model.text(QStringLiteral("tTotFattEuro")), QStringLiteral("7"));
        // Lire: the conversion of 6,46 euro (12508,30), not the sum of the
        // rows' lire (7745 + 2382 + 2382 = 12509); the VAT's of 0,54 (1045,59),
        // not 525 + 525.
        QCOMPARE(model.text(QStringLiteral("tTotImporto")), QStringLiteral("12508"));
        QCOMPARE(model.text(QStringLiteral("tTotIVA")), QStringLiteral("1046"));
        QCOMPARE(model.text(QStringLiteral("tTotFatt")), QStringLiteral("13554")); // 7,00 euro
        // A deleted row leaves its sums.
        c->chooseRow(0);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runRowCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(model.text(QStringLiteral("tTotImportoEuro")), QStringLiteral("2,46"));
        QCOMPARE(model.text(QStringLiteral("tTotImporto")), QStringLiteral("4763")); // 2,46 euro, not 2382 + 2382
        c->runCommand(QStringLiteral("BAnnulla"));
    }

    // A credit note with a movement of goods coming back (causal RES, "+"):
    // saved with its stock, shown again, copied, deleted with its movement.
    void withAMovement()
    {
        const double before = stock(4);
        auto c = make();
        newNote(*c, QStringLiteral("NC1"), QStringLiteral("RES"));
        enterRow(*c, QStringLiteral("A"), QStringLiteral("MAGT2P16"), QStringLiteral("2"), QString(), QString());
        QCOMPARE(c->workingCopy().rows().value(0).value(QStringLiteral("PUnitEuro")).toDouble(), 18.5);
        Outcome outcome = c->runCommand(QStringLiteral("BSalva"));
        QVERIFY2(outcome.done && outcome.message.isEmpty(), qPrintable(outcome.message + c->view().errorText("ErrBarTes")));
        QCOMPARE(notes(), 1);
        QCOMPARE(stock(4), before + 2);
        const QSqlRecord stored =
            Sql::records(m_demo.base->database(), QStringLiteral("SELECT * FROM data.FATNCTes")).value(0);
        QCOMPARE(stored.value(QStringLiteral("MMidCausaleDoc")).toString(), QStringLiteral("RES"));
        QCOMPARE(stored.value(QStringLiteral("TotFATNClEURO")).toDouble(), 45.14);
        QCOMPARE(stored.value(QStringLiteral("idAgente")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("idPagamento")).toString(), QStringLiteral("RB"));
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaRig WHERE idCausaleDoc = 'RES'")), 1);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT NoteDoc FROM data.MovMagaTes WHERE idCausaleDoc = 'RES'")).toString(),
                 QStringLiteral("Movimento creato in Automatico da Nota di Credito Del %1 N. NC1").arg(shown(2, 2)));

        // Shown again: the movement exists, so no new one is wanted.
        QVERIFY(choose(*c, QStringLiteral("NC1")));
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        QVERIFY(!c->movementWanted());
        QVERIFY(!c->view().movementFrameEnabled());
        QCOMPARE(c->model().text(QStringLiteral("tCauMag")), QStringLiteral("RES"));
        QCOMPARE(c->model().text(QStringLiteral("TDenom")), QStringLiteral("Elettroimpianti Brambilla S.n.c."));

        // Copied from the page: a new note without the movement link.
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BCopia")).done);
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Si vuole Eseguire una Copia del Documento : \n"
                                                        "Nota Credito Del %1 Numero NC1")
                                             .arg(shown(2, 2)));
        QCOMPARE(c->state(), DocumentController::New);
        QCOMPARE(c->model().text(QStringLiteral("tCauMag")), QString());
        QCOMPARE(c->model().text(QStringLiteral("tNumInt")), QStringLiteral("2"));
        QVERIFY(c->movementWanted());
        c->model().setText(QStringLiteral("TNumReg"), QStringLiteral("NC2"));
        outcome = c->runCommand(QStringLiteral("BSalva"));
        QVERIFY2(outcome.done && outcome.message.isEmpty(), qPrintable(outcome.message + c->view().errorText("ErrBarTes")));
        QCOMPARE(notes(), 2);
        QCOMPARE(stock(4), before + 2); // no movement for the copy

        // Deleted with its movement: the stock goes back, the note and the
        // movement go, the working copy is emptied and the search run again.
        QVERIFY(choose(*c, QStringLiteral("NC1")));
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Si Desidera Eliminare il Documento ?", "Eliminare i Movimenti di Magazzino Collegati ?"}));
        QCOMPARE(notes(), 1);
        QCOMPARE(stock(4), before);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE idCausaleDoc = 'RES'")), 0);
        QVERIFY(!c->workingCopy().hasHeader());
        QCOMPARE(c->view().page(), 0);
        QCOMPARE(c->searchList().result().rowCount(), 1);
        QCOMPARE(editLocks(*m_demo.base), 0);
    }

    void withoutAMovement()
    {
        const double before = stock(2, QStringLiteral("M"));
        auto c = make();
        newNote(*c, QStringLiteral("NC9"));
        enterRow(*c, QStringLiteral("M"), QStringLiteral("SCA100"), QStringLiteral("5"), QString(), QString());
        QVERIFY(c->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(notes(), 1);
        QCOMPARE(stock(2, QStringLiteral("M")), before);
        QVERIFY(value(*m_demo.base, QStringLiteral("SELECT MMidCausaleDoc FROM data.FATNCTes")).isNull());
        // Deleting it asks nothing about a movement: the editor may still write one.
        QVERIFY(choose(*c, QStringLiteral("NC9")));
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        QVERIFY(c->movementWanted());
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(notes(), 0);
    }

    // The second workstation edits what is stored when it starts editing, not
    // what it read before: its save keeps the first one's change; a note the
    // first deleted meanwhile is not edited at all.
    void theSecondWorkstationEditsTheStoredVersion()
    {
        auto c = make();
        newNote(*c, QStringLiteral("NC1"));
        enterRow(*c, QStringLiteral("N"), QString(), QStringLiteral("1"), QStringLiteral("10"), QString(),
                 QStringLiteral("Riga"));
        QVERIFY(c->runCommand(QStringLiteral("BSalva")).done);

        auto mario = otherWorkstation(*m_demo.folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
        auto theirs = make(mario.get());
        QVERIFY(choose(*theirs, QStringLiteral("NC1")));
        QVERIFY(theirs->runCommand(QStringLiteral("BOk")).done); // reads the note as it is now

        // The first workstation changes the note's notes and saves.
        QVERIFY(choose(*c, QStringLiteral("NC1")));
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        c->runCommand(QStringLiteral("BModifica"));
        c->model().setText(QStringLiteral("TNote"), QStringLiteral("cambiata dal primo"));
        QVERIFY(c->runCommand(QStringLiteral("BSalva")).done);

        // The second edits and saves: the first one's change stays.
        theirs->runCommand(QStringLiteral("BModifica"));
        QCOMPARE(theirs->state(), DocumentController::Edit);
        QCOMPARE(theirs->model().text(QStringLiteral("TNote")), QStringLiteral("cambiata dal primo"));
        theirs->model().setText(QStringLiteral("TNumReg"), QStringLiteral("NC1/B"));
        QVERIFY(theirs->runCommand(QStringLiteral("BSalva")).done);
        const QSqlRecord stored =
            Sql::records(m_demo.base->database(), QStringLiteral("SELECT Numero, NoteDoc FROM data.FATNCTes")).value(0);
        QCOMPARE(stored.value(0).toString(), QStringLiteral("NC1/B"));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("cambiata dal primo"));

        // Deleted by the first while the second shows it: not edited.
        QVERIFY(choose(*theirs, QStringLiteral("NC1/B")));
        QVERIFY(theirs->runCommand(QStringLiteral("BOk")).done);
        QVERIFY(choose(*c, QStringLiteral("NC1/B")));
        QVERIFY(c->runCommand(QStringLiteral("BOk")).done);
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(c->runCommand(QStringLiteral("BElimina")).done);
        m_dialogs->clear();
        theirs->runCommand(QStringLiteral("BModifica"));
        QCOMPARE(theirs->state(), DocumentController::Browse);
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Il Documento non è più in Archivio: è stato Eliminato da un altro Utente."}));
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(mario->editingFormsCount(), 0);
        QCOMPARE(notes(), 0);
    }

    // A save that fails half way (the rows refused) leaves the archive, the
    // stock, the numbering and the working copy as they were.
    void aFailedSaveLeavesEverythingAsItWas()
    {
        const double before = stock(4);
        auto c = make();
        newNote(*c, QStringLiteral("NC1"), QStringLiteral("RES"));
        enterRow(*c, QStringLiteral("A"), QStringLiteral("MAGT2P16"), QStringLiteral("2"), QString(), QString());
        breakRowInserts(*m_demo.base, QStringLiteral("FATNCRig"));
        const Outcome outcome = c->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.message.startsWith(QLatin1String("Errore in Scrittura Dati (Righe)")), qPrintable(outcome.message));
        QCOMPARE(c->state(), DocumentController::New);
        QCOMPARE(notes(), 0);
        QCOMPARE(stock(4), before);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE idCausaleDoc = 'RES'")), 0);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.Numeratori WHERE idCodice = 'FATNC' "
                                                    "AND Progressivo > 0")),
                 0);
        QCOMPARE(c->workingCopy().rowCount(), 1);
        repairRowInserts(*m_demo.base);
        QVERIFY(c->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(notes(), 1);
        QCOMPARE(stock(4), before + 2);
    }
};

QTEST_MAIN(TestCreditNote)
#include "tst_creditnote.moc"
