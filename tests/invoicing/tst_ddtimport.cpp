// The delivery-note import of the sales invoice on the demo data: the
// picker's period, customer and checks, the rows appended with their
// reference rows and line numbers, the totals recomputed once, and the rows
// stored renumbered with the invoice.
#include "EditorViewState.h"
#include "KindBehaviour.h"
#include "RicDDT.h"
#include "RowsParts.h"
#include "StepsFixture.h"

#include <QItemSelectionModel>
#include <QTimer>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {

// Acts on the picker once it is shown; `shown` tells whether it was.
class PickerDriver
{
public:
    explicit PickerDriver(std::function<void(RicDDT &)> act)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            if (auto *picker = qobject_cast<RicDDT *>(QApplication::activeModalWidget())) {
                m_timer.stop();
                shown = true;
                act(*picker);
            }
        });
        m_timer.start();
    }

    bool shown = false;

private:
    QTimer m_timer;
};

// The picker's result rows as their internal numbers.
QStringList listed(RicDDT &picker)
{
    QStringList numbers;
    for (const QSqlRecord &record : picker.result().records())
        numbers << record.value(QStringLiteral("NumInt")).toString();
    return numbers;
}

void selectRows(RicDDT &picker, const QList<int> &rows)
{
    auto *grid = picker.findChild<QTableView *>(QStringLiteral("GridRic"));
    for (int row : rows)
        grid->selectionModel()->select(picker.result().index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Delivery notes of 18 February for customer 3, numbered from `first` to before `end`.
void storeNotes(const QSqlDatabase &database, int first, int end)
{
    for (int n = first; n < end; ++n)
        Sql::exec(database, QStringLiteral("INSERT INTO data.DDTTes (DataReg, NumInt, Numero, idCliente) VALUES (?, ?, ?, 3)"),
                  {iso(2, 18), n, n});
}

// The working copy's rows as "Riga:TipoRiga:Descrizione".
QStringList localRows(DocumentEditor &editor)
{
    QStringList rows;
    for (const QSqlRecord &row : editor.workingCopy().rows()) {
        rows << QStringLiteral("%1:%2:%3")
                    .arg(row.value(QStringLiteral("Riga")).toString(), row.value(QStringLiteral("TipoRiga")).toString(),
                         row.value(QStringLiteral("Descrizione")).toString());
    }
    return rows;
}


// What the editor shows of its rows, taken apart from what a full reading of
// the rows' table gives: the working copy's rows with every value, the
// grid's every cell and the totals' boxes. Empty when they match.
QStringList differencesFromAFullReading(DocumentEditor &editor)
{
    const auto values = [](const QList<QSqlRecord> &rows) {
        QStringList listed;
        for (const QSqlRecord &row : rows) {
            QStringList fields;
            for (int i = 0; i < row.count(); ++i)
                fields << row.fieldName(i) + QLatin1Char('=') + row.value(i).toString();
            listed << fields.join(QLatin1Char('|'));
        }
        return listed;
    };
    const auto cells = [](const QAbstractItemModel &model) {
        QStringList listed;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < model.columnCount(); ++column)
                line << model.index(row, column).data().toString();
            listed << line.join(QLatin1Char('|'));
        }
        return listed;
    };
    const QStringList totalBoxes = {"tTotImportoEuro", "tTotIVAEuro", "tTotFattEuro", "tTotImporto", "tTotIVA", "tTotFatt"};
    const auto totals = [&] {
        QStringList shown;
        for (const QString &name : totalBoxes)
            shown << name + QLatin1Char('=') + text(editor, name);
        return shown;
    };

    WorkingCopy read(editor.workingCopy().database(), editor.profile());
    read.refresh();
    RecordModel readGrid;
    readGrid.setColumns(EditorViewState::rowsGridColumns(editor.profile()));
    readGrid.setRecords(read.rows());
    const auto *grid = editor.findChild<QTableView *>(QStringLiteral("GridLoc"));

    QStringList differences;
    const auto compare = [&differences](const char *what, const QStringList &shown, const QStringList &expected) {
        if (shown != expected)
            differences << QStringLiteral("%1: %2 invece di %3")
                               .arg(QString::fromLatin1(what), shown.join(QLatin1Char('/')), expected.join(QLatin1Char('/')));
    };
    compare("righe", values(editor.workingCopy().rows()), values(read.rows()));
    compare("griglia", cells(*grid->model()), cells(readGrid));
    // The grid stands on the working copy's current row.
    compare("riga corrente", {QString::number(grid->currentIndex().row())},
            {QString::number(editor.workingCopy().currentRow())});
    const QStringList totalsShown = totals();
    {
        TotalsPart &part = editor.controller().behaviour().totals();
        const SalesTotals::Hold fromTheTable = part.holdRowSums();
        part.refreshTotals();
    }
    compare("totali", totalsShown, totals());
    return differences;
}
} // namespace

namespace {
// The chosen notes' rows appended as the picker's OK does.
void appendDeliveryNoteRows(DocumentEditor &editor, const QList<ChosenNote> &notes)
{
    editor.controller().behaviour().find<DeliveryNoteImportPart>()->appendRows(notes);
}
} // namespace

class TestDdtImport : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;
    int m_totalsRuns = 0;

    std::unique_ptr<DocumentEditor> open()
    {
        auto editor = salestest::openWithSteps(m_demo.base.get(), true);
        // Count the recomputations of the totals.
        QObject::connect(&editor->controller(), &DocumentController::totalsComputed, [this] { ++m_totalsRuns; });
        return editor;
    }

    // A new invoice to customer `customer` whose rows page has used lines 1 to 4.
    void newInvoice(DocumentEditor &editor, const QString &customer)
    {
        QVERIFY(click(editor, "BNuovo"));
        type(editor, QStringLiteral("TNumReg"), QStringLiteral("88"));
        type(editor, editor.profile().headerParty.id, customer);
        addRow(editor, 1, QStringLiteral("N"), QStringLiteral("prima"));
        addRow(editor, 3, QStringLiteral("N"), QStringLiteral("seconda"));
        editor.controller().workingCopy().setRowCounter(4);
        m_totalsRuns = 0;
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start(2, 20);
        m_totalsRuns = 0;
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void twoNotesAfterLineFour()
    {
        auto editor = open();
        newInvoice(*editor, QStringLiteral("3"));
        appendDeliveryNoteRows(*editor, {{shown(1, 12), 1}, {shown(2, 17), 3}});

        QCOMPARE(localRows(*editor),
                 QStringList({"1:N:prima", "3:N:seconda", QStringLiteral("5:N:Rif. DDT n. 1 del %1").arg(shown(1, 12)),
                              "6:A:Trapano avvitatore a batteria 18V", "7:A:Nastro isolante PVC 19mm x 25m nero",
                              "8:A:Tasselli in nylon 6mm (conf. 100 pz)",
                              QStringLiteral("9:N:Rif. DDT n. 3 del %1").arg(shown(2, 17)),
                              "10:A:Interruttore unipolare 10A serie civile bianco",
                              "11:A:Presa bipasso 10/16A serie civile bianca"}));
        QCOMPARE(editor->rowCounter(), 11);
        QCOMPARE(m_totalsRuns, 1);
        QCOMPARE(editor->workingCopy().currentRow(), 0);
        QVERIFY(editor->rowAction("BNuovo")->isEnabled());
        QVERIFY(!editor->rowAction("BSalva")->isEnabled());

        // Every appended row carries the invoice's key; a note row keeps its values.
        const QList<QSqlRecord> &rows = editor.get()->workingCopy().rows();
        for (const QSqlRecord &row : rows.mid(2)) {
            QCOMPARE(row.value(QStringLiteral("DataReg")).toString(), iso(2, 20));
            QCOMPARE(row.value(QStringLiteral("NumInt")).toInt(), 3);
        }
        const QSqlRecord reference = rows.at(2);
        QCOMPARE(reference.value(QStringLiteral("idArticolo")).toInt(), 0);
        QVERIFY(reference.value(QStringLiteral("Quantita")).isNull());
        const QSqlRecord drill = rows.at(3);
        QCOMPARE(drill.value(QStringLiteral("idArticolo")).toInt(), 6);
        QCOMPARE(drill.value(QStringLiteral("Deposito")).toString(), QStringLiteral("DEP"));
        QCOMPARE(drill.value(QStringLiteral("CdIva")).toString(), QStringLiteral("22"));
        QCOMPARE(drill.value(QStringLiteral("Quantita")).toDouble(), 2.0);
        QCOMPARE(drill.value(QStringLiteral("PUnitEuro")).toDouble(), 129.0);
        QCOMPARE(drill.value(QStringLiteral("ValoreEuro")).toDouble(), 258.0);
        QCOMPARE(drill.value(QStringLiteral("TotRigaLit")).toDouble(), 609460.0);

        // Saved, the rows are stored 1..9 in the same order.
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        const QStringList stored = storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 20), 3);
        QCOMPARE(stored.size(), 9);
        QCOMPARE(stored.first(), QStringLiteral("1:prima"));
        QCOMPARE(stored.at(2), QStringLiteral("3:Rif. DDT n. 1 del %1").arg(shown(1, 12)));
        QCOMPARE(stored.at(6), QStringLiteral("7:Rif. DDT n. 3 del %1").arg(shown(2, 17)));
        QCOMPARE(stored.last(), QStringLiteral("9:Presa bipasso 10/16A serie civile bianca"));
    }

    // Rows come into the editor one by one, from delivery notes and as a
    // user enters them, a row is changed in the middle, one deleted and one
    // more entered: after each step the rows, their order and numbers, the
    // grid, its current row and the totals shown are those a full reading of
    // the rows' table gives.
    void rowsComingInOneByOneShowAsAFullReading()
    {
        auto editor = open();
        newInvoice(*editor, QStringLiteral("3"));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("GridLoc"));
        const auto same = [&editor] {
            const QStringList differences = differencesFromAFullReading(*editor);
            QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
        };
        const auto entered = [](const QString &type, const QString &code, const QString &quantity) {
            salestest::RowEntry row;
            row.type = type;
            row.code = code;
            row.quantity = quantity;
            return row;
        };

        appendDeliveryNoteRows(*editor, {{shown(1, 12), 1}});
        same();
        salestest::enterRow(*editor, entered(QStringLiteral("Servizio"), QStringLiteral("INST"), QStringLiteral("2")));
        same();
        salestest::enterRow(*editor, entered(QStringLiteral("Articolo"), QStringLiteral("CAV2.5"), QStringLiteral("100")));
        same();
        appendDeliveryNoteRows(*editor, {{shown(2, 17), 3}});
        same();
        QCOMPARE(editor->workingCopy().rowCount(), 11);

        // A note's row in the middle changed: its amounts change, its place not.
        grid->setCurrentIndex(grid->model()->index(3, 0));
        QVERIFY(clickRow(*editor, "BModifica"));
        salestest::typeAndLeave(*editor, QStringLiteral("tQNT"), QStringLiteral("7"));
        QVERIFY(clickRow(*editor, "BSalva"));
        same();
        QCOMPARE(editor->workingCopy().currentRow(), 3);
        QCOMPARE(editor->workingCopy().row().value(QStringLiteral("Quantita")).toDouble(), 7.0);

        // A row in the middle deleted, then one more entered at the end.
        grid->setCurrentIndex(grid->model()->index(6, 0));
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(clickRow(*editor, "BElimina"));
        QCOMPARE(editor->workingCopy().rowCount(), 10);
        same();
        salestest::enterRow(*editor, entered(QStringLiteral("Servizio"), QStringLiteral("INST"), QStringLiteral("1")));
        same();
        QCOMPARE(editor->workingCopy().currentRow(), 10);
        QCOMPARE(localRows(*editor).first(), QStringLiteral("1:N:prima"));
        QCOMPARE(localRows(*editor).last(), QStringLiteral("14:S:Manodopera installazione impianto elettrico"));
    }

    void notesWithoutRowsOrHeader()
    {
        auto editor = open();
        newInvoice(*editor, QStringLiteral("1"));
        // A note whose header is gone is named "0"; one without rows adds nothing.
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.DDTTes WHERE NumInt = 2"));
        appendDeliveryNoteRows(*editor, {{shown(2, 3), 99}, {shown(2, 3), 2}});
        const QStringList rows = localRows(*editor);
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(2), QStringLiteral("5:N:Rif. DDT n. 0 del %1").arg(shown(2, 3)));
        QCOMPARE(m_totalsRuns, 1);

        // Nothing chosen: nothing appended, nothing recomputed.
        appendDeliveryNoteRows(*editor, {});
        QCOMPARE(localRows(*editor).size(), 6);
        QCOMPARE(m_totalsRuns, 1);
    }

    void anyNumberOfNotes()
    {
        // More notes than the hundred and one the old list held.
        const QSqlDatabase database = m_demo.base->database();
        QList<ChosenNote> chosen;
        for (int n = 100; n < 205; ++n) {
            Sql::exec(database,
                      QStringLiteral("INSERT INTO data.DDTTes (DataReg, NumInt, Numero, idCliente) "
                                     "VALUES (?, ?, ?, 3)"),
                      {iso(2, 18), n, n});
            Sql::exec(database,
                      QStringLiteral("INSERT INTO data.DDTRig (DataReg, NumInt, Riga, TipoRiga, Descrizione) "
                                     "VALUES (?, ?, 1, 'N', 'nota')"),
                      {iso(2, 18), n});
            chosen.append({shown(2, 18), n});
        }
        auto editor = open();
        newInvoice(*editor, QStringLiteral("3"));
        appendDeliveryNoteRows(*editor, chosen);
        QCOMPARE(editor->workingCopy().rowCount(), 2 + 2 * 105);
        QCOMPARE(editor->rowCounter(), 4 + 2 * 105);
        QCOMPARE(localRows(*editor).last(), QStringLiteral("214:N:nota"));
    }

    void stockRowsImportedUnderAMovementWarn()
    {
        // Invoice 1 keeps its movement VEN 1; the articles of a delivery note
        // imported into it change its stock rows, so the save warns.
        auto editor = open();
        QVERIFY(salestest::openStored(*editor, 1));
        QVERIFY(click(*editor, "BModifica"));
        QVERIFY(!editor->stockRowsChanged());
        appendDeliveryNoteRows(*editor, {{shown(2, 3), 2}});
        QVERIFY(editor->stockRowsChanged());
        QCOMPARE(editor->rowCounter(), 6 + 4);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Attenzione : Ci sono Movimenti di Magazzino Collegati a questo "
                                                  "documento.\nPer una corretta Gestione delle Giacenze, eliminare il "
                                                  "Movimento e Salvare\nnuovamente la Fattura"}));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(1, 20), 1).size(), 10);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaRig")), 4);
    }

    void pickerListsTheCustomersNotes()
    {
        fixToday(1, 14);
        auto editor = open();
        newInvoice(*editor, QStringLiteral("3"));
        QStringList seen;
        PickerDriver driver([&seen](RicDDT &picker) {
            seen << picker.windowTitle() << text(picker, "RicDT1") << text(picker, "RicDT2")
                 << text(picker, "tRicCodCli") << text(picker, "tRicDescCli") << listed(picker).join(QLatin1Char(','))
                 << picker.result().headerData(1, Qt::Horizontal).toString()
                 << picker.result().data(picker.result().index(1, 5)).toString();
            // Chosen in this order: the second note first.
            selectRows(picker, {1, 0});
            picker.action(QStringLiteral("BOk"))->trigger();
        });
        QVERIFY(clickRow(*editor, "BDDT"));
        QVERIFY(driver.shown);
        QCOMPARE(seen, QStringList({"Ambrivo V : Ricerca Documento di Trasporto", shown(1, 1), shown(12, 31), "C003",
                                    "Ferramenta Rota di Rota Luca", "1,3", "Data D.D.T.", "561,2"}));
        const QStringList rows = localRows(*editor);
        QCOMPARE(rows.size(), 2 + 7);
        QCOMPARE(rows.at(2), QStringLiteral("5:N:Rif. DDT n. 3 del %1").arg(shown(2, 17)));
        QCOMPARE(rows.at(5), QStringLiteral("8:N:Rif. DDT n. 1 del %1").arg(shown(1, 12)));
        QCOMPARE(m_totalsRuns, 1);
    }

    void pickerClosedWithoutAChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK with a current row and no selection") << "BOk";
        QTest::newRow("Esci") << "BEsci";
    }

    void pickerClosedWithoutAChoice()
    {
        QFETCH(QString, button);
        fixToday(1, 14);
        auto editor = open();
        newInvoice(*editor, QStringLiteral("3"));
        PickerDriver driver([button](RicDDT &picker) {
            picker.runCommand(QStringLiteral("BUltimo"));
            picker.action(button)->trigger();
        });
        QVERIFY(clickRow(*editor, "BDDT"));
        QVERIFY(driver.shown);
        QCOMPARE(localRows(*editor).size(), 2);
        QCOMPARE(m_totalsRuns, 0);
        QVERIFY(editor->rowAction("BNuovo")->isEnabled());
    }

    void noCustomerNoPicker()
    {
        auto editor = open();
        newInvoice(*editor, QString());
        PickerDriver driver([](RicDDT &picker) { picker.reject(); });
        QVERIFY(clickRow(*editor, "BDDT"));
        QVERIFY(!driver.shown);
        QCOMPARE(localRows(*editor).size(), 2);
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    // The customers' table cannot be read (renamed under the program): each
    // look-up of a customer's code says so, where it used to find no customer
    // and leave the checks to call the code wrong.
    void aLookUpThatCannotReadTheArchiveSaysSo()
    {
        auto editor = open();
        QVERIFY(click(*editor, "BNuovo"));
        RicDDT picker(*m_demo.base);
        const int before = m_dialogs->boxes().size();
        Sql::exec(m_demo.base->database(), QStringLiteral("ALTER TABLE data.Clienti RENAME TO ClientiAltrove"));
        DocumentModel &model = editor->controller().model();
        model.setText(editor->profile().headerParty.code, QStringLiteral("C001"));
        model.setText(editor->profile().searchParty.code, QStringLiteral("C001"));
        type(picker, QStringLiteral("tRicCodCli"), QStringLiteral("C001"));
        Sql::exec(m_demo.base->database(), QStringLiteral("ALTER TABLE data.ClientiAltrove RENAME TO Clienti"));

        const auto boxes = m_dialogs->boxes().mid(before);
        QCOMPARE(boxes.size(), 3);
        for (const auto &shown : boxes) {
            QVERIFY2(shown.text.startsWith(QStringLiteral("Tabella Clienti non trovata nell'archivio.\n")),
                     qPrintable(shown.text));
            QCOMPARE(shown.icon, ui::Icon::Critical);
        }
        // No customer is taken for found.
        QCOMPARE(model.text(editor->profile().headerParty.name), QString());
        QCOMPARE(model.text(editor->profile().searchParty.name), QString());
        QCOMPARE(text(picker, "tRicDescCli"), QString());
    }

    // Ctrl+A chooses every note of the search, also those on pages the
    // list has not read yet, before or after the rows it holds.
    void selectAllChoosesEveryNote_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("on the first page") << QString();
        QTest::newRow("after Ultimo") << QStringLiteral("BUltimo");
    }

    void selectAllChoosesEveryNote()
    {
        QFETCH(QString, move);
        fixToday(2, 20);
        const QSqlDatabase database = m_demo.base->database();
        storeNotes(database, 100, 205);
        const int notes = Sql::value(database, QStringLiteral("SELECT count(*) FROM data.DDTTes WHERE idCliente = 3 "
                                                              "AND DataReg >= ?"), {iso(2, 1)}).toInt();
        QVERIFY(notes > PagedRecordModel::kDefaultPageSize);
        RicDDT picker(*m_demo.base);
        picker.setCustomerId(QStringLiteral("3"));
        auto *grid = picker.findChild<QTableView *>(QStringLiteral("GridRic"));
        if (!move.isEmpty())
            picker.runCommand(move);
        QVERIFY(picker.result().rowCount() < notes); // one page only
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        picker.runCommand(QStringLiteral("BOk"));
        QCOMPARE(picker.chosen().size(), notes);
    }

    // The notes chosen are the notes selected, whichever rows the list holds
    // when "OK" closes it: "Ultimo" and "Primo" read other pages in place of
    // the rows held, "Prec." the page before the last, and a plain click
    // chooses its note alone.
    void selectionFollowsTheNotesAcrossPages()
    {
        fixToday(2, 20);
        storeNotes(m_demo.base->database(), 100, 112);
        RicDDT picker(*m_demo.base);
        picker.result().setPageSize(3);
        picker.setCustomerId(QStringLiteral("3"));
        auto *grid = picker.findChild<QTableView *>(QStringLiteral("GridRic"));
        const QString firstNote = listed(picker).value(1);
        selectRows(picker, {1});
        picker.runCommand(QStringLiteral("BUltimo"));
        QCOMPARE(listed(picker).size(), 3);
        QCOMPARE(listed(picker).last(), QStringLiteral("111"));
        selectRows(picker, {2});
        picker.runCommand(QStringLiteral("BPrec"));
        picker.runCommand(QStringLiteral("BPrec"));
        picker.runCommand(QStringLiteral("BPrec"));
        QCOMPARE(listed(picker).mid(0, 3), QStringList({"106", "107", "108"}));
        QCOMPARE(grid->currentIndex().row(), 2);
        picker.runCommand(QStringLiteral("BPrimo"));
        // The note chosen first shows selected again.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(grid->selectionModel()->selectedRows().first().row(), 1);
        picker.runCommand(QStringLiteral("BOk"));
        QCOMPARE(picker.chosen().size(), 2);
        QCOMPARE(QString::number(picker.chosen().at(0).numInt), firstNote);
        QCOMPARE(picker.chosen().at(1).numInt, 111);
        QCOMPARE(picker.chosen().at(1).dateText, shown(2, 18));

        // A plain click on a row: that note alone, also after "Ultimo".
        picker.runCommand(QStringLiteral("BUltimo"));
        grid->show();
        const QRect row = grid->visualRect(picker.result().index(0, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        picker.runCommand(QStringLiteral("BOk"));
        QCOMPARE(picker.chosen().size(), 1);
        QCOMPARE(picker.chosen().first().numInt, 109);
    }

    void pickerSearchAndItsChecks()
    {
        // Opened in March, the period starts on the first of March: no note.
        fixToday(3, 14);
        RicDDT picker(*m_demo.base);
        picker.setCustomerId(QStringLiteral("3"));
        QCOMPARE(text(picker, "RicDT1"), shown(3, 1));
        QCOMPARE(listed(picker), QStringList());
        QVERIFY(!picker.action(QStringLiteral("BOk"))->isEnabled());
        QVERIFY(!picker.action(QStringLiteral("BPrimo"))->isEnabled());

        // The customer code cleared: the notes of every customer of the period.
        type(picker, QStringLiteral("RicDT1"), shown(1, 1));
        type(picker, QStringLiteral("tRicCodCli"), QString());
        picker.runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(listed(picker), QStringList({"1", "2", "3"}));
        QVERIFY(picker.action(QStringLiteral("BOk"))->isEnabled());

        // Another customer by code brings its name and narrows the search.
        type(picker, QStringLiteral("tRicCodCli"), QStringLiteral("C001"));
        QCOMPARE(text(picker, "tRicDescCli"), QStringLiteral("Elettroimpianti Brambilla S.n.c."));
        QCOMPARE(text(picker, "tAppoRicCli"), QStringLiteral("1"));
        QCOMPARE(listed(picker), QStringList({"2"}));

        struct Case
        {
            QString from, to, code, message, focus;
        };
        const QList<Case> wrong = {
            {QStringLiteral("31/02/2025"), shown(12, 31), QString(), QStringLiteral("Errore : Data Richiesta Errata"),
             QStringLiteral("RicDT1")},
            {shown(1, 1), QStringLiteral("  /  /    "), QString(), QStringLiteral("Errore : Data Richiesta Errata"),
             QStringLiteral("RicDT2")},
            {shown(3, 1), shown(2, 1), QString(),
             QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta"), QStringLiteral("RicDT1")},
            {shown(1, 1), shown(12, 31), QStringLiteral("C\"9"), QStringLiteral("Errore : Codice Cliente Errato"),
             QStringLiteral("tRicCodCli")},
        };
        picker.show();
        for (const Case &c : wrong) {
            type(picker, QStringLiteral("RicDT1"), c.from);
            type(picker, QStringLiteral("RicDT2"), c.to);
            type(picker, QStringLiteral("tRicCodCli"), c.code);
            picker.runCommand(QStringLiteral("BRicerca"));
            QCOMPARE(picker.errorText(), c.message);
            QCOMPARE(picker.focusWidget(), box(picker, c.focus));
            // The previous result stays.
            QCOMPARE(listed(picker), QStringList({"2"}));
        }
        // Equal dates pass, and both ends count.
        type(picker, QStringLiteral("RicDT1"), shown(2, 17));
        type(picker, QStringLiteral("RicDT2"), shown(2, 17));
        type(picker, QStringLiteral("tRicCodCli"), QString());
        picker.runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(picker.errorText(), QString());
        QCOMPARE(listed(picker), QStringList({"3"}));
    }
};

QTEST_MAIN(TestDdtImport)
#include "tst_ddtimport.moc"
