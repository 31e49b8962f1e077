// The warehouse movement of a sales invoice on the demo data: the movement
// and stock written at save under causals of each sign and type, given back
// at deletion, the refusal of a save with nothing to move, the warning for
// stock rows changed under an existing movement, and all of it inside the
// save's and the delete's transactions.
#include "Amounts.h"
#include "StepsFixture.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {

// A document row with everything the movement reads of it.
struct DocRow
{
    QString type;
    int item = 0;
    QString description;
    double quantity = 0;
    double priceEuro = 0;
    double priceLire = 0;
    double valueEuro = 0; // the discounted taxable value
    double valueLire = 0;
    int riga = 0;   // 0: the next line number
    int numInt = 0; // 0: the document's internal number
};

void addDocRow(DocumentEditor &editor, const DocRow &row)
{
    WorkingCopy &copy = editor.workingCopy();
    int riga = row.riga;
    if (riga == 0) {
        editor.controller().workingCopy().setRowCounter(editor.rowCounter() + 1);
        riga = editor.rowCounter();
    }
    copy.addRow(riga);
    copy.setRowValue(QStringLiteral("DataReg"),
                     Dates::toIso(Dates::fromDisplay(text(editor, QStringLiteral("TDataReg")))));
    copy.setRowValue(QStringLiteral("NumInt"),
                     row.numInt ? row.numInt : text(editor, QStringLiteral("tNumInt")).toInt());
    copy.setRowValue(QStringLiteral("TipoRiga"), row.type);
    copy.setRowValue(QStringLiteral("idArticolo"), row.item);
    copy.setRowValue(QStringLiteral("Descrizione"), row.description);
    const bool stock = row.type != QLatin1String("N") && row.type != QLatin1String("S");
    copy.setRowValue(QStringLiteral("Deposito"), stock ? QVariant(QStringLiteral("DEP")) : QVariant());
    copy.setRowValue(QStringLiteral("UM"), QStringLiteral("PZ"));
    copy.setRowValue(QStringLiteral("CdIva"), QStringLiteral("22"));
    copy.setRowValue(QStringLiteral("Quantita"), row.quantity);
    copy.setRowValue(QStringLiteral("PUnitEuro"), row.priceEuro);
    copy.setRowValue(QStringLiteral("PUnitLit"), row.priceLire);
    copy.setRowValue(QStringLiteral("ValoreEuro"), row.valueEuro);
    copy.setRowValue(QStringLiteral("ValoreLit"), row.valueLire);
    copy.storeRow();
    editor.showWorkingCopy();
}

// The rows of a sales invoice of every type: article 4 (discounted), a
// service, material 2, bill of materials 10 and a text row.
const QList<DocRow> kEveryType = {
    {QStringLiteral("N"), 0, QStringLiteral("Materiale per il cantiere")},
    {QStringLiteral("A"), 4, QStringLiteral("Magnetotermico"), 4, 16.9, 32723, 64.22, 124345},
    {QStringLiteral("S"), 1, QStringLiteral("Manodopera"), 3, 30, 58088, 90, 174264},
    {QStringLiteral("M"), 2, QStringLiteral("Scatola di derivazione"), 10, 2.1, 4066, 21, 40662},
    {QStringLiteral("D"), 10, QStringLiteral("Quadro elettrico"), 1, 95, 183946, 95, 183946},
};

} // namespace

class TestMovement : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    std::unique_ptr<DocumentEditor> open() { return salestest::openWithSteps(m_demo.base.get(), true); }

    // A new invoice with a movement causal and date, and these rows.
    void newInvoice(DocumentEditor &editor, const QString &causal, const QList<DocRow> &rows)
    {
        QVERIFY(click(editor, "BNuovo"));
        type(editor, QStringLiteral("TNumReg"), QStringLiteral("77"));
        type(editor, QStringLiteral("tCausale"), QStringLiteral("VEN"));
        type(editor, editor.profile().headerParty.id, QStringLiteral("3"));
        type(editor, QStringLiteral("tEsercizio"), QString::number(year()));
        type(editor, QStringLiteral("tCauMag"), causal);
        type(editor, QStringLiteral("tDtMag"), shown(2, 3));
        for (const DocRow &row : rows)
            addDocRow(editor, row);
    }

    double stock(int item, const QString &type)
    {
        return value(*m_demo.base,
                     QStringLiteral("SELECT Quantita FROM data.Giacenze WHERE idArticolo = ? AND "
                                    "TipoRiga = ? AND Deposito = 'DEP' AND idEsercizio = ?"),
                     {item, type, QString::number(year())})
            .toDouble();
    }

    // Article 4, bill of materials 10 (kept under its article) and material 2.
    QList<double> stocks() { return {stock(4, "A"), stock(10, "A"), stock(2, "M")}; }

    // The movement rows as "Riga:TipoRiga:idArticolo:Quantita:TotRigaEuro:TotRigaLit".
    QStringList movementRows(const QString &causal, int number)
    {
        QStringList rows;
        const auto records = Sql::records(
            m_demo.base->database(),
            QStringLiteral("SELECT Riga, TipoRiga, idArticolo, Quantita, TotRigaEuro, TotRigaLit, DataReg FROM "
                           "data.MovMagaRig WHERE idCausaleDoc = ? AND NumInt = ? ORDER BY Riga"),
            {causal, number});
        for (const QSqlRecord &r : records) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << Amounts::plainText(r.value(i).toDouble());
            cells[1] = r.value(1).toString();
            rows << cells.join(QLatin1Char(':'));
            if (r.value(6).toString() != iso(2, 3))
                rows << QStringLiteral("wrong date ") + r.value(6).toString();
        }
        return rows;
    }

    int headers() { return count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes")); }
    int movements() { return count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes")); }
    int movementRowCount() { return count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaRig")); }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void movementAndStockAtSaveAndDeletion_data()
    {
        QTest::addColumn<QString>("causal");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("totalEuro");
        QTest::addColumn<double>("totalLire");
        QTest::addColumn<QList<double>>("stockAfterSave");
        QTest::addColumn<bool>("goodsOnly"); // no text or service row

        const QList<double> before{36, 4, 190};
        // Each row at the price its goods were sold at, net of the discount
        // (the magnetotermico's 4 x 16,90 less 5 % is 64,22), its lire the
        // euro figure converted; the header the sum of the rows.
        const QStringList everyStockRow{"1:A:4:4:64,22:124347", "2:M:2:10:21:40662", "3:D:10:1:95:183946"};
        // Goods out of every stock type: articles, materials, bills of materials.
        QTest::newRow("VEN - T") << "VEN" << 2 << everyStockRow << 180.22 << 348955.0 << QList<double>{32, 3, 180} << false;
        // Every row moves: each movement row has its document row's number.
        QTest::newRow("VEN - T, goods only") << "VEN" << 2 << everyStockRow << 180.22 << 348955.0 << QList<double>{32, 3, 180}
                                             << true;
        // Goods out of articles only: the bill of materials and the material stay.
        QTest::newRow("SCA - A") << "SCA" << 1 << QStringList{"1:A:4:4:64,22:124347"} << 64.22 << 124347.0
                                 << QList<double>{32, 4, 190} << false;
        // A causal of goods in: the movement is written, the stock is not booked.
        QTest::newRow("CAR + T") << "CAR" << 1 << everyStockRow << 180.22 << 348955.0 << before << false;
    }

    void movementAndStockAtSaveAndDeletion()
    {
        QFETCH(QString, causal);
        QFETCH(int, number);
        QFETCH(QStringList, rows);
        QFETCH(double, totalEuro);
        QFETCH(double, totalLire);
        QFETCH(QList<double>, stockAfterSave);
        QFETCH(bool, goodsOnly);
        const QList<double> before = stocks();

        auto editor = open();
        newInvoice(*editor, causal, goodsOnly ? QList<DocRow>{kEveryType[1], kEveryType[3], kEveryType[4]} : kEveryType);
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(editor->state(), DocumentEditor::Browse);

        // The document names its movement; the movement records where it came from.
        const auto link = Sql::records(m_demo.base->database(),
                                       QStringLiteral("SELECT MMDataReg, MMidCausaleDoc, MMNumInt FROM data.FATVETes "
                                                      "WHERE Numero = '77'"));
        QCOMPARE(link.size(), 1);
        QCOMPARE(link.first().value(0).toString(), iso(2, 3));
        QCOMPARE(link.first().value(1).toString(), causal);
        QCOMPARE(link.first().value(2).toInt(), number);
        QCOMPARE(movementRows(causal, number), rows);
        const auto header = Sql::records(m_demo.base->database(),
                                         QStringLiteral("SELECT idEsercizio, Numero, NoteDoc, TotMovEuro, TotMovLire "
                                                        "FROM data.MovMagaTes WHERE idCausaleDoc = ? AND NumInt = ?"),
                                         {causal, number});
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.first().value(0).toString(), QString::number(year()));
        QCOMPARE(header.first().value(1).toInt(), number);
        QCOMPARE(
            header.first().value(2).toString(),
            QStringLiteral("Movimento creato in Automatico dalla Fattura di Vendita Del %1 N. 77").arg(shown(2, 2)));
        QCOMPARE(header.first().value(3).toDouble(), totalEuro);
        QCOMPARE(header.first().value(4).toDouble(), totalLire);
        QCOMPARE(count(*m_demo.base,
                       QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = 'M' "
                                      "AND idCodice = ? AND idEsercizio = ?"),
                       {causal, QString::number(year())}),
                 number);
        QCOMPARE(stocks(), stockAfterSave);

        // Deleting it with its movement gives back what the movement took.
        QVERIFY(salestest::openStored(*editor, 3));
        QVERIFY(!editor->movementWanted());
        m_dialogs->clear();
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?",
                                                  "Eliminare i Movimenti di Magazzino Collegati ?"}));
        QCOMPARE(stocks(), before);
        QCOMPARE(movementRows(causal, number), QStringList());
        QCOMPARE(count(*m_demo.base,
                       QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE idCausaleDoc = ? "
                                      "AND NumInt = ?"),
                       {causal, number}),
                 0);
        QCOMPARE(headers(), 2);
    }

    void deletingWithoutTheMovementKeepsIt()
    {
        // Invoice 1 and its movement VEN 1: No to the movement question.
        auto editor = open();
        const QList<double> before = stocks();
        QVERIFY(salestest::openStored(*editor, 1));
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::No);
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(headers(), 1);
        QCOMPARE(movements(), 1);
        QCOMPARE(movementRowCount(), 4);
        QCOMPARE(stocks(), before);

        // Yes on invoice 2, which has none: no movement question at all.
        m_dialogs->clear();
        QVERIFY(salestest::openStored(*editor, 2));
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(movements(), 1);
    }

    void deletingInvoiceOneGivesItsStockBack()
    {
        auto editor = open();
        const double article5 = stock(5, "A");
        const QList<double> before = stocks();
        QVERIFY(salestest::openStored(*editor, 1));
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(stocks(), (QList<double>{before[0] + 4, before[1] + 1, before[2] + 10}));
        QCOMPARE(stock(5, "A"), article5 + 2);
        QCOMPARE(movements(), 0);
        QCOMPARE(movementRowCount(), 0);
    }

    void aMovementWhoseCausalIsGoneStillGivesItsStockBack()
    {
        auto editor = open();
        const double article5 = stock(5, "A");
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.CauMag WHERE Codice = 'VEN'"));
        QVERIFY(salestest::openStored(*editor, 1));
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(stock(5, "A"), article5 + 2);
        QCOMPARE(movements(), 0);
    }

    void nothingToMoveStopsTheSave()
    {
        // A causal of articles only and nothing but a material and a text row.
        auto editor = open();
        newInvoice(*editor, QStringLiteral("SCA"), {kEveryType[0], kEveryType[3]});
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Attenzione : non ci sono Righe Documento da Movimentare in Magazzino\n"
                              "secondo i parametri di Movimentazione Magazzino Inseriti."}));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(page(*editor), 1);
        QCOMPARE(editor->focusWidget(), box(*editor, "tDtMag"));
        QCOMPARE(headers(), 2);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.Numeratori WHERE idCodice = 'SCA'")), 0);

        // Without a causal the same document is saved with no movement.
        type(*editor, QStringLiteral("tCauMag"), QString());
        m_dialogs->clear();
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(headers(), 3);
        QCOMPARE(movements(), 1);
    }

    void rowsRoundAndMatchThemselves()
    {
        // Rows that share a line number (a row copied from another document
        // keeps its key until the save) each move once, with their own
        // values; halves round away from zero, and each lire total is its
        // euro total converted (0,13 is 252 lire, 3,02 is 5848).
        auto editor = open();
        newInvoice(*editor, QStringLiteral("VEN"),
                   {{QStringLiteral("A"), 8, QStringLiteral("Nastro"), 1, 0.125, 242, 0.13, 242, 1},
                    {QStringLiteral("M"), 3, QStringLiteral("Morsetti"), 3, 1.005, 1946, 3.02, 5838, 1, 1}});
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(movementRows(QStringLiteral("VEN"), 2), QStringList({"1:A:8:1:0,13:252", "2:M:3:3:3,02:5848"}));
        QCOMPARE(
            value(*m_demo.base, QStringLiteral("SELECT TotMovEuro FROM data.MovMagaTes WHERE NumInt = 2")).toDouble(),
            3.15);
    }

    void aFailedMovementLeavesNothingWritten()
    {
        // The archive refuses the movement header: the save writes nothing,
        // takes no number and books no stock.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("CREATE TRIGGER data.fail_movement BEFORE INSERT ON MovMagaTes "
                                 "BEGIN SELECT RAISE(ABORT, 'archivio bloccato'); END"));
        const QList<double> before = stocks();
        auto editor = open();
        newInvoice(*editor, QStringLiteral("VEN"), kEveryType);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY(m_dialogs->last().text.contains(QStringLiteral("archivio bloccato")));
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(headers(), 2);
        QCOMPARE(movementRowCount(), 4);
        QCOMPARE(stocks(), before);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = 'M' AND "
                                                    "idCodice = 'VEN'")),
                 1);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = '*' AND "
                                                    "idCodice = 'FATVE'")),
                 2);
    }

    void stockRowsChangedUnderAnExistingMovementWarn()
    {
        // Invoice 1 keeps its movement VEN 1: a save after stock rows were
        // changed writes no second movement and warns.
        auto editor = open();
        QVERIFY(salestest::openStored(*editor, 1));
        QVERIFY(click(*editor, "BModifica"));
        editor->controller().behaviour().rows().setStockRowsChanged(true);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Attenzione : Ci sono Movimenti di Magazzino Collegati a questo "
                                                  "documento.\nPer una corretta Gestione delle Giacenze, eliminare il "
                                                  "Movimento e Salvare\nnuovamente la Fattura"}));
        QCOMPARE(movements(), 1);
        QCOMPARE(
            value(*m_demo.base, QStringLiteral("SELECT MMidCausaleDoc || MMNumInt FROM data.FATVETes WHERE NumInt = 1"))
                .toString(),
            QStringLiteral("VEN1"));

        // Without changed stock rows the save says nothing.
        m_dialogs->clear();
        QVERIFY(salestest::openStored(*editor, 1));
        QVERIFY(click(*editor, "BModifica"));
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
    }

    void withoutTheWarehouseModuleNothingMoves()
    {
        m_demo.base->values().warehousePresent = false;
        const QList<double> before = stocks();
        auto editor = open();
        newInvoice(*editor, QStringLiteral("VEN"), kEveryType);
        QVERIFY(!editor->movementWanted());
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(headers(), 3);
        QCOMPARE(movements(), 1);
        QCOMPARE(stocks(), before);
        // Deleting invoice 1 asks nothing about its movement and leaves it.
        QVERIFY(salestest::openStored(*editor, 1));
        m_dialogs->clear();
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(movements(), 1);
        QCOMPARE(stocks(), before);
    }
};

QTEST_MAIN(TestMovement)
#include "tst_movement.moc"
