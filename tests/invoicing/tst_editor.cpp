// The document editor driven as a user would, offscreen, on the demo data:
// its pages, states and buttons, the search page, and load, new, save, copy
// and delete with their messages.
#include "ModelChecks.h"
#include "InvoicingFixture.h"
#include "KindBehaviour.h"
#include "KindProfile.h"
#include "ModalDriver.h"
#include "RecordModel.h"
#include "WindowChecks.h"
#include "WindowFitting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTableView>

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {

// The main toolbar's buttons a user can press now.
QStringList pressable(const DocumentEditor &editor)
{
    // Walks kMainKeys in their fixed order and keeps a key only when its action exists, is visible
    // and is enabled. The result therefore keeps that order, and the tests compare it with
    // split(...) lists written in the same order. A key with no action is skipped rather than
    // treated as an error.
    QStringList keys;
    for (const QString &key : kMainKeys) {
        QAction *action = editor.action(key);
        if (action && action->isVisible() && action->isEnabled())
            keys << key;
    }
    return keys;
}

QStringList split(const char *keys)
{
    // Splits on single spaces. SkipEmptyParts means a doubled or trailing space yields no empty
    // key. For example, "BAnnulla BSalva BEsci" gives exactly three keys.
    return QString::fromLatin1(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads NumInt from each record of the editor's search result in the model's row order, as text.
// Comparisons with it therefore check the order as well as the members. After the save in
// newInvoiceIsNumberedAndStored the result is {"3", "2"} because invoice 3 is dated 2 February and
// invoice 2 is dated 10 February.
QStringList foundNumbers(DocumentEditor &editor)
{
    QStringList numbers;
    for (const QSqlRecord &record : editor.searchResult().records())
        numbers << record.value(QStringLiteral("NumInt")).toString();
    return numbers;
}

// Types both dates and the party code into the search page, then runs the search command. A
// default empty code clears any customer filter left by an earlier call.
void search(DocumentEditor &editor, const QString &from, const QString &to, const QString &code = QString())
{
    type(editor, QStringLiteral("RicDT1"), from);
    type(editor, QStringLiteral("RicDT2"), to);
    // The code box's object name comes from the kind's profile, so the same helper serves kinds
    // whose search party box is named differently.
    type(editor, editor.profile().searchParty.code, code);
    // Runs BRicerca through runCommand rather than a toolbar click, so the search also runs when
    // the button is not among the pressable ones.
    editor.runCommand(QStringLiteral("BRicerca"));
}

// Puts the search result on the document with this internal number.
bool select(DocumentEditor &editor, int numInt)
{
    // Scans the search result linearly and stops at the first row with that NumInt. It then moves
    // GridRic's current index there, which is how a user picks a row.
    for (int i = 0; i < editor.searchResult().rowCount(); ++i) {
        if (editor.searchResult().record(i).value(QStringLiteral("NumInt")).toInt() == numInt) {
            editor.findChild<QTableView *>(QStringLiteral("GridRic"))
                ->setCurrentIndex(editor.searchResult().index(i, 0));
            // Returns true only if the editor's own searchRow followed the grid selection. A false
            // result means either that no row carries the number or that the selection did not
            // reach the editor.
            return editor.searchRow() == i;
        }
    }
    // No row of the current result holds this number; the caller may need to widen the search
    // period first.
    return false;
}

} // namespace

// init starts the demo workstation before each test function and cleanup stops it after, so every
// function begins from the same demo data. m_dialogs records each message box shown and hands out
// queued answers. An answer must be queued before the click that asks the question.
class TestEditor : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    const KindProfile &sales() const { return KindProfile::of(DocumentKinds::of("FATVE")); }

    // Uses the demo workstation's base unless another one is given, as the second-workstation test
    // does. Showing the window triggers the first activation, with its default period and silent
    // search. The unique_ptr destroys the window when the test scope ends, which is when the
    // open-forms count drops.
    std::unique_ptr<DocumentEditor> open(IBase *base = nullptr, const DocumentKind &kind = DocumentKinds::of("FATVE"))
    {
        auto editor = std::make_unique<DocumentEditor>(base ? base : m_demo.base.get(), KindProfile::of(kind));
        editor->show();
        // Grid models are put under model checks as soon as the window exists, so every later step
        // in the test is checked against them.
        modelchecks::watchGridModels(editor.get());
        return editor;
    }

    // The table name is spliced into the SQL text, not bound, so it must be a plain table name of
    // the data schema. The demo data start with two sales invoice headers.
    int storedHeaders(const QString &table = QStringLiteral("FATVETes"))
    {
        return count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.%1").arg(table));
    }

    // Reads the current year's FATVE counter in data.Numeratori, the last number taken. It is 2 on
    // the demo data, 3 after one new invoice is stored, and back to 2 when a failed new save gives
    // its number back.
    int progressivo()
    {
        return count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = '*' "
                                             "AND idCodice = 'FATVE' AND idEsercizio = ?"),
                     {QString::number(year())});
    }

    // Fills the header of a new sales invoice.
    void fillHeader(DocumentEditor &editor, const QString &numero)
    {
        // The party id box name comes from the profile, and party 3 is the customer whose id the
        // newInvoice test later finds in the stored header.
        type(editor, QStringLiteral("TNumReg"), numero);
        type(editor, QStringLiteral("tCausale"), QStringLiteral("VEN"));
        type(editor, editor.profile().headerParty.id, QStringLiteral("3"));
        type(editor, QStringLiteral("TDenom"), QStringLiteral("Cliente di prova"));
        type(editor, QStringLiteral("tEsercizio"), QString::number(year()));
    }

private Q_SLOTS:
    // Replaces the recorder on each start, so answers and boxes never carry over from one test
    // function to the next.
    void init()
    {
        m_dialogs = m_demo.start();
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void statesAndButtonsOfEachPage()
    {
        auto editor = open();
        // The base counts open editor windows, and the closing test relies on that count going
        // back to 0.
        QCOMPARE(m_demo.base->openFormsCount(), 1);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Ambrivo V : Fattura di Vendita/Accompagnatoria"));
        auto *tabs = editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions, QStringList({"Ricerca Documenti", "Testata Documenti", "Dett. Documenti", "Rif. Trasporto",
                                        "Spese"}));

        // First activation: default period from the first of the month, a
        // silent search that finds invoice 2 (10 February).
        QCOMPARE(text(*editor, "RicDT1"), shown(2, 1));
        QCOMPARE(text(*editor, "RicDT2"), shown(12, 31));
        QCOMPARE(foundNumbers(*editor), QStringList({"2"}));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(page(*editor), 0);
        // On the search page, browsing offers these nine keys. BModifica and BElimina are absent
        // until a document is shown.
        QCOMPARE(pressable(*editor), split("BOk BPrimo BPrec BSucc BUltimo BRicerca BNuovo BCopia BEsci"));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("PanTestata"))->isEnabled());

        // OK shows the stored document on the header page, in browse.
        QVERIFY(click(*editor, "BOk"));
        QCOMPARE(page(*editor), 1);
        QCOMPARE(editor->state(), DocumentEditor::Browse);
        QCOMPARE(text(*editor, "TDataReg"), shown(2, 10));
        QCOMPARE(text(*editor, "TNumReg"), QStringLiteral("2"));
        QCOMPARE(text(*editor, "tNumInt"), QStringLiteral("2"));
        QCOMPARE(text(*editor, "TDenom"), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(text(*editor, "tTotFattEuro"), QStringLiteral("659,81"));
        QCOMPARE(text(*editor, "EURSpesa1"), QStringLiteral("15"));
        QCOMPARE(editor->findChild<QTableView *>(QStringLiteral("GridLoc"))->model()->rowCount(), 4);
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("CBTipoRiga"))->currentText(), QStringLiteral("Articolo"));
        QCOMPARE(pressable(*editor), split("BNuovo BCopia BModifica BElimina BStampa BEsci"));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("PanTestata"))->isEnabled());
        // Showing a stored document in browse does not count as editing and takes no lock.
        QCOMPARE(m_demo.base->editingFormsCount(), 0);

        // Modifica: edit, locked, counted; the search page cannot be reached.
        QVERIFY(click(*editor, "BModifica"));
        QCOMPARE(editor->state(), DocumentEditor::Edit);
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        QCOMPARE(editLocks(*m_demo.base), 1);
        QCOMPARE(pressable(*editor), split("BAnnulla BSalva BEsci"));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("PanTestata"))->isEnabled());
        // A stored document's registration date cannot be changed in edit; a new one's can, as the
        // Nuovo step checks.
        QVERIFY(!box(*editor, "TDataReg")->isEnabled());
        QVERIFY(editor->rowAction("BNuovo")->isEnabled());
        QVERIFY(editor->rowAction("BModifica")->isEnabled());
        QVERIFY(!editor->rowAction("BSalva")->isEnabled());
        // The row counter matches the four rows shown in GridLoc.
        QCOMPARE(editor->rowCounter(), 4);
        // Tabs may move between document pages while editing, but asking for the search page
        // (index 0) is refused and the editor stays on page 3.
        tabs->setCurrentIndex(3);
        QCOMPARE(page(*editor), 3);
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("PanTras"))->isVisible());
        tabs->setCurrentIndex(0);
        QCOMPARE(page(*editor), 3);

        // Annulla: back to browse on the search page, lock and counter released.
        QVERIFY(click(*editor, "BAnnulla"));
        QCOMPARE(editor->state(), DocumentEditor::Browse);
        QCOMPARE(page(*editor), 0);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
        // Annulla empties the working copy as well as releasing the lock and the editing count.
        QVERIFY(!editor->workingCopy().hasHeader());
        QCOMPARE(pressable(*editor), split("BOk BPrimo BPrec BSucc BUltimo BRicerca BNuovo BCopia BEsci"));

        // Nuovo: a new document with the next number, dated today.
        QVERIFY(click(*editor, "BNuovo"));
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(page(*editor), 1);
        // The demo holds invoices 1 and 2, so the next internal number is 3. The date shown(2, 2)
        // is the demo's today.
        QCOMPARE(text(*editor, "tNumInt"), QStringLiteral("3"));
        QCOMPARE(text(*editor, "TNumReg"), QStringLiteral("3"));
        QCOMPARE(text(*editor, "TDataReg"), shown(2, 2));
        QVERIFY(box(*editor, "TDataReg")->isEnabled());
        QVERIFY(editor->movementWanted());
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        // A new document is counted as editing but takes no lock, since nothing stored is being
        // changed.
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(pressable(*editor), split("BAnnulla BSalva BEsci"));
        QVERIFY(click(*editor, "BAnnulla"));
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    void searchChecksItsCriteria()
    {
        auto editor = open();
        const QString code = editor->profile().searchParty.code;

        // The day 31 of February is not a date, so the search stops, puts focus on the first date
        // box and leaves the previous result in the grid.
        search(*editor, QStringLiteral("31/02/%1").arg(year()), shown(12, 31));
        QCOMPARE(editor->errorText("ErrBarRic"), QStringLiteral("Errore : Data Richiesta Errata"));
        QCOMPARE(editor->focusWidget(), box(*editor, "RicDT1"));
        QCOMPARE(foundNumbers(*editor), QStringList({"2"})); // the grid keeps its result

        // The start date of 1 March is after the end date of 1 February, which is refused with its
        // own message.
        search(*editor, shown(3, 1), shown(2, 1));
        QCOMPARE(editor->errorText("ErrBarRic"), QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta"));

        // A code with a quote matches no customer and is refused.
        search(*editor, shown(1, 1), shown(12, 31), QStringLiteral("C0'1"));
        QCOMPARE(text(*editor, "tRicDescCli"), QString());
        QCOMPARE(editor->errorText("ErrBarRic"), QStringLiteral("Errore : Codice Cliente Errato"));
        QCOMPARE(editor->focusWidget(), box(*editor, code));

        // A customer by code: its name and id come with it.
        search(*editor, shown(1, 1), shown(12, 31), QStringLiteral("C001"));
        QCOMPARE(editor->errorText("ErrBarRic"), QString());
        QCOMPARE(text(*editor, "tRicDescCli"), QStringLiteral("Elettroimpianti Brambilla S.n.c."));
        QCOMPARE(text(*editor, "tAppoRicCli"), QStringLiteral("1"));
        QCOMPARE(foundNumbers(*editor), QStringList({"1"}));
        QVERIFY(m_dialogs->boxes().isEmpty());

        // Nothing found: the toolbar's search says so and disables the six buttons.
        search(*editor, shown(6, 1), shown(6, 30));
        QCOMPARE(m_dialogs->texts(), QStringList({"Nessun Documento Trovato"}));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(pressable(*editor), split("BRicerca BNuovo BEsci"));

        // Moving through the result.
        search(*editor, shown(1, 1), shown(12, 31));
        // Over the whole year invoice 1 appears too. The default period from 1 February shows only
        // 2, so invoice 1 is dated earlier.
        QCOMPARE(foundNumbers(*editor), QStringList({"1", "2"}));
        QVERIFY(click(*editor, "BUltimo"));
        QCOMPARE(editor->searchRow(), 1);
        // From row 1 the first BPrec reaches row 0. The second, pressed at the first row, leaves
        // the editor on row 0.
        QVERIFY(click(*editor, "BPrec"));
        QVERIFY(click(*editor, "BPrec"));
        QCOMPARE(editor->searchRow(), 0);
        QVERIFY(click(*editor, "BSucc"));
        QCOMPARE(editor->searchRow(), 1);

        // A double click on the code opens the customer look-up.
        chooseInLookup(QStringLiteral("C002"));
        QTest::mouseDClick(box(*editor, code), Qt::LeftButton);
        QCOMPARE(text(*editor, code), QStringLiteral("C002"));
        QCOMPARE(text(*editor, "tRicDescCli"), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(text(*editor, "tAppoRicCli"), QStringLiteral("2"));
    }

    void newInvoiceIsNumberedAndStored()
    {
        auto editor = open();
        QVERIFY(click(*editor, "BNuovo"));
        fillHeader(*editor, QStringLiteral("N3"));
        // The stored rows come back as 1 and 2 in the order entered, whatever the second argument
        // of addRow is.
        addRow(*editor, 1, QStringLiteral("N"), QStringLiteral("prima riga"));
        addRow(*editor, 3, QStringLiteral("A"), QStringLiteral("seconda riga"));
        QVERIFY(click(*editor, "BSalva"));
        // On failure the message names the texts of any boxes shown, joined by '|'.
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));

        QCOMPARE(editor->state(), DocumentEditor::Browse);
        QCOMPARE(page(*editor), 0);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        // Saving moved the FATVE counter from 2 to 3.
        QCOMPARE(progressivo(), 3);
        // The SQL joins number, customer id and customer name with '/', so one comparison checks
        // all three.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero || '/' || idCliente || '/' || DSCli FROM data.FATVETes "
                                               "WHERE DataReg = ? AND NumInt = 3"),
                       {iso(2, 2)})
                     .toString(),
                 QStringLiteral("N3/3/Cliente di prova"));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 2), 3),
                 QStringList({QStringLiteral("1:prima riga"), QStringLiteral("2:seconda riga")}));
        // After a successful save the working copy is emptied.
        QVERIFY(!editor->workingCopy().hasHeader());
        QCOMPARE(editor->workingCopy().rowCount(), 0);
        // The silent search after the save shows it.
        QCOMPARE(foundNumbers(*editor), QStringList({"3", "2"}));
        QVERIFY(click(*editor, "BNuovo"));
        // The next new document takes 4, so number 3 stayed consumed by the save.
        QCOMPARE(text(*editor, "tNumInt"), QStringLiteral("4"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void copyAndDeleteWithTheirQuestions()
    {
        auto editor = open();
        // Copy from the search page.
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(click(*editor, "BCopia"));
        QCOMPARE(m_dialogs->texts(), QStringList({QStringLiteral("Si vuole Eseguire una Copia del Documento : \n"
                                                                 "Fattura di Vendita Del %1 Numero 2")
                                                      .arg(shown(2, 10))}));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::None);
        // The copy becomes a new document numbered 3 and dated today, not 10 February. It keeps
        // the customer, the four rows and the first expense of invoice 2.
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        QCOMPARE(text(*editor, "TDataReg"), shown(2, 2));
        QCOMPARE(text(*editor, "tNumInt"), QStringLiteral("3"));
        QCOMPARE(text(*editor, "TNumReg"), QStringLiteral("3"));
        QCOMPARE(text(*editor, "TDenom"), QStringLiteral("Impresa Edile Colombo S.p.A."));
        QCOMPARE(editor->rowCounter(), 4);
        QVERIFY(editor->movementWanted());
        // Clearing the recorder lets the save check see only boxes raised by the save itself.
        m_dialogs->clear();
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 2), 3).size(), 4);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT EURSpesa1 FROM data.FATVETes WHERE NumInt = 3")).toDouble(), 15.0);
        // The copied header is stored with MMidCausaleDoc empty.
        QVERIFY(value(*m_demo.base, QStringLiteral("SELECT MMidCausaleDoc FROM data.FATVETes WHERE NumInt = 3")).isNull());

        // Delete the copy: No keeps it and releases the delete lock, Yes deletes it.
        QVERIFY(select(*editor, 3));
        QVERIFY(click(*editor, "BOk"));
        // Answering No keeps the document: the archive still holds three headers and the lock
        // taken for the deletion is released.
        m_dialogs->answer(ui::Button::No);
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(storedHeaders(), 3);
        QCOMPARE(editLocks(*m_demo.base), 0);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(storedHeaders(), 2);
        // The recorder was not cleared between the No and the Yes, so the two boxes are the two
        // delete questions. No third box is asked about movements.
        QCOMPARE(m_dialogs->boxes().size(), 2); // no movement to ask about
        QCOMPARE(editor->state(), DocumentEditor::Browse);
        QCOMPARE(page(*editor), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);

        // Invoice 1 has a stored movement: deleting it offers to delete that too.
        search(*editor, shown(1, 1), shown(12, 31));
        QVERIFY(select(*editor, 1));
        QVERIFY(click(*editor, "BOk"));
        // Invoice 1 already has a stored movement, so none is wanted on save.
        QVERIFY(!editor->movementWanted());
        m_dialogs->clear();
        // Answers are handed out in the order queued: Yes to the deletion, No to deleting its
        // movement.
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::No);
        QVERIFY(click(*editor, "BElimina"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({"Si Desidera Eliminare il Documento ?", "Eliminare i Movimenti di Magazzino Collegati ?"}));
        QCOMPARE(storedHeaders(), 1);
        // The No kept invoice 1's warehouse movement, while its header is gone (one header left).
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = 1")), 1);

        // Nothing to copy: no question.
        search(*editor, shown(6, 1), shown(6, 30));
        m_dialogs->clear();
        editor->runCommand(QStringLiteral("BCopia"));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(editor->state(), DocumentEditor::Browse);
    }

    void secondWorkstationStaysInBrowse()
    {
        // A second workstation on the same data folder, with its own user and station name, opens
        // its own editor on the same invoice.
        auto mario = otherWorkstation(*m_demo.folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
        auto mine = open();
        auto theirs = open(mario.get());
        QVERIFY(click(*mine, "BOk"));
        QVERIFY(click(*theirs, "BOk"));
        QVERIFY(click(*mine, "BModifica"));
        QCOMPARE(mine->state(), DocumentEditor::Edit);

        // The lock held by the first editor makes the second stay in browse. Its message names the
        // first workstation's user and station.
        QVERIFY(click(*theirs, "BModifica"));
        QCOMPARE(theirs->state(), DocumentEditor::Browse);
        QCOMPARE(m_dialogs->texts(), QStringList({"Dato in Modifica da Altro Utente.\nUtente : ADMIN\nPostazione : PC1"}));
        // The refused edit is not counted on the second workstation.
        QCOMPARE(mario->editingFormsCount(), 0);
        QCOMPARE(pressable(*theirs), split("BNuovo BCopia BModifica BElimina BStampa BEsci"));
        // Nor can it be deleted meanwhile; no question is asked.
        m_dialogs->clear();
        // Deleting a document locked by another workstation raises a single box and asks no
        // question, and both headers stay stored.
        QVERIFY(click(*theirs, "BElimina"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(storedHeaders(), 2);

        // Once the first lets go, the second may edit.
        QVERIFY(click(*mine, "BAnnulla"));
        // The Annulla on the first editor released the lock, so now the second editor may edit.
        QVERIFY(click(*theirs, "BModifica"));
        QCOMPARE(theirs->state(), DocumentEditor::Edit);
        QVERIFY(click(*theirs, "BAnnulla"));
        // Each workstation has its own working copy.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVETes")), 0);
    }

    void failedSaveLeavesEverythingAsItWas()
    {
        auto editor = open();
        QVERIFY(click(*editor, "BOk"));
        QVERIFY(click(*editor, "BModifica"));
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("2/B"));
        // From here on, writes of rows to the archive fail, so the save fails after the header has
        // been prepared.
        breakRowInserts(*m_demo.base);
        QVERIFY(click(*editor, "BSalva"));
        // A single box reports the row write error.
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY2(m_dialogs->last().text.startsWith(QLatin1String("Errore in Scrittura Dati (Righe)")),
                 qPrintable(m_dialogs->last().text));
        // Still in edit with what the user typed, still locked and counted.
        QCOMPARE(editor->state(), DocumentEditor::Edit);
        QCOMPARE(text(*editor, "TNumReg"), QStringLiteral("2/B"));
        QCOMPARE(editLocks(*m_demo.base), 1);
        QCOMPARE(m_demo.base->editingFormsCount(), 1);
        // The archive keeps its version, the working copy its document.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE NumInt = 2")).toString(),
                 QStringLiteral("2"));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2).size(), 4);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVERig")), 4);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM main.FATVETes")).toString(), QStringLiteral("2"));

        // The same save once the archive takes writes again.
        repairRowInserts(*m_demo.base);
        // The same save, retried once rows can be written again, succeeds without a further box
        // (the count stays 1) and releases the lock.
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(editor->state(), DocumentEditor::Browse);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE NumInt = 2")).toString(),
                 QStringLiteral("2/B"));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2).size(), 4);
        QCOMPARE(editLocks(*m_demo.base), 0);

        // A new document that fails gives its number back.
        QVERIFY(click(*editor, "BNuovo"));
        fillHeader(*editor, QStringLiteral("N3"));
        addRow(*editor, 1, QStringLiteral("N"), QStringLiteral("riga"));
        // Breaking row writes again makes the new invoice's save fail too.
        breakRowInserts(*m_demo.base);
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->state(), DocumentEditor::New);
        // The counter is back at 2, so number 3 was given back. No header was added and the
        // working copy still holds the one row entered.
        QCOMPARE(progressivo(), 2);
        QCOMPARE(storedHeaders(), 2);
        QCOMPARE(editor->workingCopy().rowCount(), 1);
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // Another program on the same locdata.mdb changes the working copy under
    // an editor that shows a document: the save stores nothing (no number,
    // no movement), says why, and the window keeps showing the document.
    void aSaveStopsWhenTheWorkingCopyChangedUnderIt_data()
    {
        // Each row names whether the document is new and the SQL another program runs on the
        // working copy before the save.
        QTest::addColumn<bool>("newDocument");
        QTest::addColumn<QString>("change");
        QTest::newRow("edited, rows emptied") << false << QStringLiteral("DELETE FROM main.FATVERig");
        QTest::newRow("edited, header gone") << false << QStringLiteral("DELETE FROM main.FATVETes");
        QTest::newRow("edited, a row changed") << false << QStringLiteral("UPDATE main.FATVERig SET Quantita = 0 WHERE Riga = 1");
        QTest::newRow("new, rows emptied") << true << QStringLiteral("DELETE FROM main.FATVERig");
        QTest::newRow("new, another document put in")
            << true << QStringLiteral("INSERT INTO main.FATVETes (DataReg, NumInt, Numero) VALUES ('2001-01-01', 9, '9')");
    }

    // Either builds a new invoice with two rows or edits invoice 2, then lets another program
    // change the working copy. It then checks that the save leaves the window, the archive, the
    // movements and the counter exactly as they were.
    void aSaveStopsWhenTheWorkingCopyChangedUnderIt()
    {
        QFETCH(bool, newDocument);
        QFETCH(QString, change);
        auto editor = open();
        if (newDocument) {
            QVERIFY(click(*editor, "BNuovo"));
            fillHeader(*editor, QStringLiteral("N3"));
            addRow(*editor, 1, QStringLiteral("N"), QStringLiteral("prima riga"));
            addRow(*editor, 2, QStringLiteral("N"), QStringLiteral("seconda riga"));
        } else {
            QVERIFY(click(*editor, "BOk"));
            QVERIFY(click(*editor, "BModifica"));
            type(*editor, QStringLiteral("TNumReg"), QStringLiteral("2/B"));
        }
        // Maps every line edit's object name to its text, so the whole window can be compared
        // before and after the failed save.
        const auto shownTexts = [&editor] {
            QMap<QString, QString> texts;
            for (const QLineEdit *field : editor->findChildren<QLineEdit *>())
                texts.insert(field->objectName(), field->text());
            return texts;
        };
        const QMap<QString, QString> shownBefore = shownTexts();
        const int shownRows = editor->controller().rows().rowCount();
        // Rows must be shown, so that emptying or changing them is a real difference.
        QVERIFY(shownRows > 0);
        // Snapshots of invoice 2's rows, the movement count, the header count and the counter,
        // each compared after the save.
        const auto storedBefore = storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2);
        const int movements = count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes"));
        const int headers = storedHeaders();
        const int taken = progressivo();

        changeWorkingCopyElsewhere(m_demo, change);

        m_dialogs->clear();
        QVERIFY(click(*editor, "BSalva"));
        // Exactly one box is shown, with the changed-underneath message, and its full text is
        // pinned below.
        QCOMPARE(m_dialogs->texts(), QStringList{WorkingCopy::kChangedUnderneath});
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("Il documento non è stato salvato: la copia di lavoro di questa postazione non "
                                "contiene più la testata e le righe mostrate (un altro programma le ha cambiate o "
                                "cancellate).\nNulla è stato registrato. Il documento resta nella finestra: "
                                "annotarne i dati, premere Annulla e inserirlo di nuovo."));
        // The editor keeps its state, New or Edit, so the user can still read the data before
        // pressing Annulla.
        QCOMPARE(editor->state(), newDocument ? DocumentEditor::New : DocumentEditor::Edit);
        QCOMPARE(shownTexts(), shownBefore);
        QCOMPARE(editor->controller().rows().rowCount(), shownRows);
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2), storedBefore);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE NumInt = 2")).toString(),
                 QStringLiteral("2"));
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes")), movements);
        QCOMPARE(storedHeaders(), headers);
        QCOMPARE(progressivo(), taken);
        QVERIFY(click(*editor, "BAnnulla"));
    }

    void closingAsksOnlyWhileEditing()
    {
        {
            // The inner scope destroys this first editor before the second opens, so the
            // open-forms count can drop to 0 between them.
            auto editor = open();
            // An editor in browse closes without asking anything.
            QVERIFY(editor->close());
            QVERIFY(m_dialogs->boxes().isEmpty());
            QCOMPARE(m_demo.base->openFormsCount(), 0);
        }
        auto editor = open();
        QVERIFY(click(*editor, "BNuovo"));
        // Answering No to leaving keeps the window open: close returns false and the new document
        // stays.
        m_dialogs->answer(ui::Button::No);
        QVERIFY(!editor->close());
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("E' Stato Inserito un Nuovo Documento\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(m_demo.base->openFormsCount(), 1);

        QVERIFY(click(*editor, "BAnnulla"));
        QVERIFY(click(*editor, "BOk"));
        QVERIFY(click(*editor, "BModifica"));
        // Answering Yes while editing a stored document lets the window close. The editing count,
        // the lock and the working copy are all released, and the archive keeps its two headers.
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(editor->close());
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QCOMPARE(m_demo.base->openFormsCount(), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVETes")), 0);
        QCOMPARE(storedHeaders(), 2);
    }

    void anOpenRowBlocksTheSave()
    {
        auto editor = open();
        QVERIFY(click(*editor, "BNuovo"));
        fillHeader(*editor, QStringLiteral("N3"));
        // Opening a row for entry numbers it 1, enables the row fields and starts with row type
        // "Nessuno".
        QVERIFY(clickRow(*editor, "BNuovo"));
        QCOMPARE(editor->rowCounter(), 1);
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("FRMDati"))->isEnabled());
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("CBTipoRiga"))->currentText(), QStringLiteral("Nessuno"));
        // The save is refused while a row is open. The row error is shown, the editor moves to the
        // rows page (2) and nothing is stored.
        QVERIFY(click(*editor, "BSalva"));
        QCOMPARE(editor->errorText("ErrBarRig"), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        QCOMPARE(page(*editor), 2);
        QCOMPARE(editor->state(), DocumentEditor::New);
        QCOMPARE(storedHeaders(), 2);
        // The row abandoned, its number stays used.
        QVERIFY(clickRow(*editor, "BAnnulla"));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("FRMDati"))->isEnabled());
        QVERIFY(clickRow(*editor, "BNuovo"));
        // The abandoned row's number 1 is not reused: the next row is numbered 2.
        QCOMPARE(editor->workingCopy().row().value(QStringLiteral("Riga")).toInt(), 2);
        QVERIFY(clickRow(*editor, "BAnnulla"));
        QVERIFY(click(*editor, "BAnnulla"));
    }

    // At the size it opens with, every page of every kind's editor shows all
    // its boxes apart, the whole toolbar and every column of its grids.
    void everyPageShowsAllItHolds_data()
    {
        // One row per profile that has a KindBehaviour, named by its stem and carrying its index
        // in DocumentKinds.
        QTest::addColumn<int>("kind");
        for (const KindProfile &profile : KindProfile::all()) {
            if (KindBehaviour::exists(profile))
                QTest::newRow(qPrintable(profile.stem)) << DocumentKinds::indexOf(profile.entry->key);
        }
    }

    // Every kind's editor, at the size that shows all it holds, fits a
    // screen 900 pixels high with room for its frame and title (the room the
    // window fitting keeps).
    void everyEditorFitsA900PixelHighScreen_data() { everyPageShowsAllItHolds_data(); }
    // Compares the fitted height with 900 minus 48, that is 852 pixels, and prints the height on
    // failure.
    void everyEditorFitsA900PixelHighScreen()
    {
        QFETCH(int, kind);
        auto editor = open(nullptr, DocumentKinds::at(kind));
        constexpr int kFrameAndTitle = 48;
        QVERIFY2(fittedSize(editor.get()).height() <= 900 - kFrameAndTitle,
                 qPrintable(QString::number(fittedSize(editor.get()).height())));
    }

    void everyPageShowsAllItHolds()
    {
        QFETCH(int, kind);
        auto editor = open(nullptr, DocumentKinds::at(kind));
        // The window is sized to what WindowFitting computes and shown before measuring.
        editor->resize(fittedSize(editor.get()));
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QVERIFY(click(*editor, "BNuovo"));
        // Party 1 is typed into the header, so the pages are checked with a party filled in.
        type(*editor, editor->profile().headerParty.id, QStringLiteral("1"));
        auto *tabs = editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"));
        const QString output = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("output"));
        QDir().mkpath(output);
        // Pages from 1 only: while the new document is being entered the search page cannot be
        // reached. It is checked after Annulla at the end.
        for (int i = 1; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // Lets the layout of the newly shown page settle before boxes and tools are measured.
            QCoreApplication::processEvents();
            // The panel to check is named by the profile's page at the same index as the tab.
            QWidget *panel = editor->findChild<QWidget *>(editor->profile().pages.at(i).panel);
            QCOMPARE(overlappingBoxes(panel), QStringList());
            QCOMPARE(hiddenTools(editor.get()), QStringList());
            // A picture of the page for a person to look at.
            editor->grab().save(QDir(output).filePath(QStringLiteral("%1-page%2.png").arg(editor->profile().stem).arg(i)));
        }
        // A row being entered.
        QVERIFY(clickRow(*editor, "BNuovo"));
        QCoreApplication::processEvents();
        QCOMPARE(overlappingBoxes(editor->findChild<QWidget *>(QStringLiteral("PanDettaglio"))), QStringList());
        QCOMPARE(clippedColumns(editor->findChild<QTableView *>(QStringLiteral("GridLoc"))), QStringList());
        QVERIFY(clickRow(*editor, "BAnnulla"));
        QVERIFY(click(*editor, "BAnnulla"));
        QCoreApplication::processEvents();
        QCOMPARE(hiddenTools(editor.get()), QStringList());
        QCOMPARE(overlappingBoxes(editor->findChild<QWidget *>(QStringLiteral("PanRicerca"))), QStringList());
        QCOMPARE(clippedColumns(editor->findChild<QTableView *>(QStringLiteral("GridRic"))), QStringList());
    }

    // Kinds whose party look-up is of customers get party 1, the others party 2.
    void everyKindOpensWithItsProfile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("party");
        for (const KindProfile &profile : KindProfile::all()) {
            if (!KindBehaviour::exists(profile))
                continue;
            QTest::newRow(qPrintable(profile.stem))
                << DocumentKinds::indexOf(profile.entry->key) << (profile.partyLookup == PartyLookup::Customer ? "1" : "2");
        }
    }

    void everyKindOpensWithItsProfile()
    {
        QFETCH(int, kind);
        QFETCH(QString, party);
        const KindProfile &profile = KindProfile::of(DocumentKinds::at(kind));
        auto editor = open(nullptr, DocumentKinds::at(kind));
        // The window's object name, its title suffix, its tab count and its last tab caption all
        // come from the profile.
        QCOMPARE(editor->objectName(), profile.window);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Ambrivo V") + profile.captionSuffix);
        auto *tabs = editor->findChild<QTabWidget *>(QStringLiteral("TabDoc"));
        QCOMPARE(tabs->count(), profile.pages.size());
        QCOMPARE(tabs->tabText(profile.pages.size() - 1), profile.pages.last().caption);
        QVERIFY(box(*editor, profile.searchParty.code));
        QVERIFY(box(*editor, profile.headerParty.code));
        // The warehouse frame and the delivery-note row button exist exactly when the profile has
        // those parts.
        QCOMPARE(editor->findChild<QWidget *>(QStringLiteral("FRMMag")) != nullptr, profile.has(KindPart::WarehouseMovement));
        QCOMPARE(editor->rowAction(QStringLiteral("BDDT")) != nullptr, profile.has(KindPart::DeliveryNoteImport));
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("CBTipoRiga"))->count(), profile.rowTypes.size());

        // A document of the kind goes into its own tables with its own numbering.
        // The demo data hold two sales invoices and no other document of these kinds.
        const int number = kind == DocumentKinds::indexOf("FATVE") ? 3 : 1;
        QVERIFY(click(*editor, "BNuovo"));
        QCOMPARE(text(*editor, "tNumInt"), QString::number(number));
        type(*editor, QStringLiteral("TNumReg"), QStringLiteral("K1"));
        type(*editor, profile.headerParty.id, party);
        type(*editor, QStringLiteral("tEsercizio"), QString::number(year()));
        addRow(*editor, 1, QStringLiteral("N"), QStringLiteral("riga"));
        QVERIFY(click(*editor, "BSalva"));
        QVERIFY2(m_dialogs->boxes().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // The header table and party key field come from the profile, so each kind's header is
        // read from its own table.
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero || '/' || %1 FROM data.%2 WHERE NumInt = ?")
                                    .arg(profile.partyKeyField, profile.headerTable),
                       {number})
                     .toString(),
                 QStringLiteral("K1/") + party);
        QCOMPARE(storedRows(*m_demo.base, profile.rowsTable, iso(2, 2), number), QStringList({QStringLiteral("1:riga")}));
        // Each kind's counter row is keyed by its stem and equals the number just taken, 3 for
        // sales invoices and 1 for the others.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idCodice = ?"), {profile.stem}),
                 number);
        // The silent search after the save includes the new document.
        QVERIFY(foundNumbers(*editor).contains(QString::number(number)));
    }

    void movementPartsFollowTheWarehouseModule()
    {
        // Without the warehouse module the frame and the delivery-note button never appear.
        m_demo.base->values().warehousePresent = false;
        {
            auto editor = open();
            auto *frame = editor->findChild<QWidget *>(QStringLiteral("FRMMag"));
            QVERIFY(frame->isHidden());
            QVERIFY(!editor->rowAction("BDDT")->isVisible());
            search(*editor, shown(1, 1), shown(12, 31));
            QVERIFY(select(*editor, 1));
            QVERIFY(click(*editor, "BOk"));
            QVERIFY(!editor->movementWanted());
            QVERIFY(click(*editor, "BNuovo"));
            QVERIFY(!editor->movementWanted());
            QVERIFY(frame->isHidden());
            QVERIFY(click(*editor, "BAnnulla"));
        }
        m_demo.base->values().warehousePresent = true;
        auto editor = open();
        auto *frame = editor->findChild<QWidget *>(QStringLiteral("FRMMag"));
        search(*editor, shown(1, 1), shown(12, 31));
        // Invoice 1 has a stored movement, so its frame is disabled within its parent and shows
        // that movement's causal and date.
        QVERIFY(select(*editor, 1)); // its movement is stored
        QVERIFY(click(*editor, "BOk"));
        QVERIFY(!editor->movementWanted());
        QVERIFY(!frame->isEnabledTo(frame->parentWidget()));
        QCOMPARE(text(*editor, "tCauMag"), QStringLiteral("VEN"));
        QCOMPARE(text(*editor, "tDtMag"), shown(1, 20));
        // A new document may always be given a causal.
        QVERIFY(click(*editor, "BNuovo"));
        QVERIFY(editor->movementWanted());
        QVERIFY(frame->isEnabled() && !frame->isHidden());
        QVERIFY(click(*editor, "BAnnulla"));
        // Its movement deleted meanwhile: the next save may write one again.
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.MovMagaTes WHERE NumInt = 1"));
        QVERIFY(select(*editor, 1));
        QVERIFY(click(*editor, "BOk"));
        QVERIFY(editor->movementWanted());
        QVERIFY(frame->isEnabledTo(frame->parentWidget()));
    }
};

// Creates the application and runs every private slot in turn, with init before and cleanup after
// each one.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
