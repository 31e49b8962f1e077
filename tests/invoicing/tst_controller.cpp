// The document editor's controller without any window, on the demo data:
// the states and the buttons of each, the lock and the editing count given
// back on every way out, the outcomes' messages, and the order in which the
// kind's parts run at a save.
#include "InvoicingFixture.h"
#include "DocumentController.h"
#include "DocumentModel.h"
#include "HeaderParts.h"
#include "KindBehaviour.h"
#include "RecordModel.h"
#include "TotalsParts.h"
#include "WarehouseParts.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

namespace {

// The main toolbar's buttons shown and enabled.
QString pressable(const DocumentController &controller)
{
    QStringList keys;
    for (const QString &key : kMainKeys) {
        const EditorViewState::Button button = controller.view().button(key);
        if (button.visible && button.enabled)
            keys << key;
    }
    return keys.join(QLatin1Char(' '));
}

QString rowButtons(const DocumentController &controller)
{
    QStringList keys;
    for (const char *key : {"BNuovo", "BModifica", "BAnnulla", "BSalva", "BDDT", "BElimina"}) {
        if (controller.view().rowButton(QString::fromLatin1(key)).enabled)
            keys << QString::fromLatin1(key);
    }
    return keys.join(QLatin1Char(' '));
}

// Parts of the sales kind that note when they run.
struct Journal
{
    QStringList ran;
    bool refuseHeader = false;
    std::function<void()> duringTotals; // runs as the totals are computed
};

struct NotedHeader : InvoiceHeaderPart
{
    NotedHeader(DocumentController &c, FieldLinks &links, Journal &journal)
        : InvoiceHeaderPart(c, links)
        , m_journal(journal)
    {
    }
    Outcome validateHeader(int mode) override
    {
        m_journal.ran << QStringLiteral("header%1").arg(mode);
        return m_journal.refuseHeader ? m_host.failOnPage(QStringLiteral("PanTestata"), QStringLiteral("no"))
                                      : Outcome::ok();
    }
    Journal &m_journal;
};

struct NotedTransport : TransportPart
{
    NotedTransport(DocumentController &c, FieldLinks &links, Journal &journal)
        : TransportPart(c, links)
        , m_journal(journal)
    {
    }
    std::optional<Outcome> checkBeforeSave() override
    {
        m_journal.ran << QStringLiteral("transport");
        return std::nullopt;
    }
    Journal &m_journal;
};

struct NotedExpenses : ExpensesTotalsPart
{
    NotedExpenses(DocumentController &c, FieldLinks &links, Journal &journal)
        : ExpensesTotalsPart(c, links)
        , m_journal(journal)
    {
    }
    std::optional<Outcome> checkBeforeSave() override
    {
        m_journal.ran << QStringLiteral("expenses");
        return std::nullopt;
    }
    void refreshTotals() override
    {
        m_journal.ran << QStringLiteral("totals");
        if (m_journal.duringTotals)
            m_journal.duringTotals();
        ExpensesTotalsPart::refreshTotals();
    }
    Journal &m_journal;
};

struct NotedMovement : MovementPart
{
    NotedMovement(DocumentController &c, FieldLinks &links, Journal &journal)
        : MovementPart(c, links)
        , m_journal(journal)
    {
    }
    qint32 writeMovement(const DocumentStore::SaveContext &context) override
    {
        m_journal.ran << QStringLiteral("movement%1").arg(context.number);
        return 0;
    }
    Journal &m_journal;
};

} // namespace

class TestController : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    ScriptedDialogs *m_dialogs = nullptr;

    std::unique_ptr<DocumentController> make(DocumentController::BehaviourFactory factory = {}, IBase *base = nullptr)
    {
        auto controller = std::make_unique<DocumentController>(base ? base : m_demo.base.get(),
                                                               KindProfile::of(DocumentKinds::of("FATVE")), std::move(factory));
        controller->activate();
        return controller;
    }

    // A new invoice that every check accepts: customer 3, causal VEN, one text row.
    void fillNewInvoice(DocumentController &controller, const QString &number = QStringLiteral("N3"))
    {
        QVERIFY(controller.runCommand(QStringLiteral("BNuovo")).done);
        DocumentModel &model = controller.model();
        model.setText(QStringLiteral("TNumReg"), number);
        model.setText(QStringLiteral("tCausale"), QStringLiteral("VEN"));
        model.setText(QStringLiteral("tAppoCli"), QStringLiteral("3"));
        WorkingCopy &copy = controller.workingCopy();
        copy.addRow(1);
        copy.setRowValue(QStringLiteral("DataReg"), iso(2, 2));
        copy.setRowValue(QStringLiteral("NumInt"), model.text(QStringLiteral("tNumInt")).toInt());
        copy.setRowValue(QStringLiteral("TipoRiga"), QStringLiteral("N"));
        copy.setRowValue(QStringLiteral("Descrizione"), QStringLiteral("riga"));
        copy.storeRow();
        controller.workingCopy().setRowCounter(1);
        controller.showWorkingCopy();
        controller.rowToolbarIdle();
    }

    // Puts the search result on the document with this internal number.
    bool choose(DocumentController &controller, int numInt)
    {
        for (int i = 0; i < controller.searchList().result().rowCount(); ++i) {
            if (controller.searchList().result().record(i).value(QStringLiteral("NumInt")).toInt() == numInt) {
                controller.searchList().choose(i);
                return controller.searchList().currentRow() == i;
            }
        }
        return false;
    }

    void searchYear(DocumentController &controller)
    {
        controller.model().setText(QStringLiteral("RicDT1"), shown(1, 1));
        controller.model().setText(QStringLiteral("RicDT2"), shown(12, 31));
        controller.runCommand(QStringLiteral("BRicerca"));
    }

    // A sales controller whose parts note in `journal` when they run.
    std::unique_ptr<DocumentController> makeNoted(Journal &journal)
    {
        return make([&journal](DocumentController &c) {
            auto behaviour = KindBehaviour::make(KindProfile::of(DocumentKinds::of("FATVE")), c);
            FieldLinks &links = behaviour->links();
            behaviour->replace<InvoiceHeaderPart>(std::make_unique<NotedHeader>(c, links, journal));
            behaviour->replace<TransportPart>(std::make_unique<NotedTransport>(c, links, journal));
            behaviour->replace<ExpensesTotalsPart>(std::make_unique<NotedExpenses>(c, links, journal));
            behaviour->replace<MovementPart>(std::make_unique<NotedMovement>(c, links, journal));
            return behaviour;
        });
    }

    // Opens stored invoice 2 and puts it in edit.
    void editInvoiceTwo(DocumentController &controller)
    {
        QVERIFY(controller.runCommand(QStringLiteral("BOk")).done);
        controller.runCommand(QStringLiteral("BModifica"));
        QCOMPARE(controller.state(), DocumentController::Edit);
    }

private Q_SLOTS:
    void init()
    {
        m_dialogs = m_demo.start();
    }

    void cleanup()
    {
        m_demo.stop();
    }

    void statesAndTheirButtons()
    {
        auto controller = make();
        QCOMPARE(controller->state(), DocumentController::Browse);
        QCOMPARE(controller->view().page(), 0);
        QCOMPARE(pressable(*controller), QStringLiteral("BOk BPrimo BPrec BSucc BUltimo BRicerca BNuovo BCopia BEsci"));
        QVERIFY(!controller->view().documentPanelsEnabled());

        // A stored document shown: browse on the header page.
        QVERIFY(controller->runCommand(QStringLiteral("BOk")).done);
        QCOMPARE(controller->view().page(), 1);
        QCOMPARE(pressable(*controller), QStringLiteral("BNuovo BCopia BModifica BElimina BStampa BEsci"));
        QCOMPARE(controller->model().text(QStringLiteral("TNumReg")), QStringLiteral("2"));

        // Edit: the panels open, the date does not, the search page is out of reach.
        controller->runCommand(QStringLiteral("BModifica"));
        QCOMPARE(controller->state(), DocumentController::Edit);
        QCOMPARE(pressable(*controller), QStringLiteral("BAnnulla BSalva BEsci"));
        QVERIFY(controller->view().documentPanelsEnabled());
        QVERIFY(!controller->view().dateEnabled());
        QCOMPARE(rowButtons(*controller), QStringLiteral("BNuovo BModifica BDDT BElimina"));
        QVERIFY(!controller->choosePage(0));
        QCOMPARE(controller->view().page(), 1);
        QVERIFY(controller->choosePage(3));

        // A row being entered: its own buttons, the row entry open.
        QVERIFY(controller->runRowCommand(QStringLiteral("BModifica")).done);
        QCOMPARE(rowButtons(*controller), QStringLiteral("BAnnulla BSalva"));
        QVERIFY(controller->view().rowEntryEnabled());
        controller->runRowCommand(QStringLiteral("BAnnulla"));
        QCOMPARE(rowButtons(*controller), QStringLiteral("BNuovo BModifica BDDT BElimina"));
        QVERIFY(!controller->view().rowEntryEnabled());

        // Cancel: browse on the search page with an empty working copy.
        controller->runCommand(QStringLiteral("BAnnulla"));
        QCOMPARE(controller->state(), DocumentController::Browse);
        QCOMPARE(controller->view().page(), 0);
        QVERIFY(!controller->workingCopy().hasHeader());
        QCOMPARE(pressable(*controller), QStringLiteral("BOk BPrimo BPrec BSucc BUltimo BRicerca BNuovo BCopia BEsci"));

        // New: numbered, dated today, the movement wanted.
        controller->runCommand(QStringLiteral("BNuovo"));
        QCOMPARE(controller->state(), DocumentController::New);
        QCOMPARE(controller->model().text(QStringLiteral("tNumInt")), QStringLiteral("3"));
        QCOMPARE(controller->model().text(QStringLiteral("TDataReg")), shown(2, 2));
        QVERIFY(controller->view().dateEnabled());
        QVERIFY(controller->movementWanted());
        QCOMPARE(pressable(*controller), QStringLiteral("BAnnulla BSalva BEsci"));
        controller->runCommand(QStringLiteral("BAnnulla"));
        QVERIFY(m_dialogs->boxes().isEmpty());
    }

    void aKindWithoutABehaviourHasNoEditor()
    {
        // A kind whose behaviour cannot be made.
        DocumentController controller(m_demo.base.get(), KindProfile::of(DocumentKinds::of("FATPRO")),
                                      [](DocumentController &) { return std::unique_ptr<KindBehaviour>(); });
        QVERIFY(!controller.isUsable());
        controller.activate();
        QVERIFY(!controller.runCommand(QStringLiteral("BNuovo")).done);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
    }

    // Every way out of edit or new gives the lock and the editing count back.
    void lockAndCountGivenBackOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("stays"); // still in edit afterwards
        QTest::newRow("save") << "save" << false;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("failed save") << "failed save" << true;
        QTest::newRow("close, Yes") << "close yes" << false;
        QTest::newRow("close, No") << "close no" << true;
        QTest::newRow("editor gone") << "gone" << false;
        QTest::newRow("new, then cancel") << "new cancel" << false;
        QTest::newRow("new, then close Yes") << "new close" << false;
    }

    void lockAndCountGivenBackOnEveryWayOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, stays);
        auto controller = make();
        if (way.startsWith(QLatin1String("new"))) {
            fillNewInvoice(*controller);
            QCOMPARE(editLocks(*m_demo.base), 0); // a new document holds no lock
        } else {
            editInvoiceTwo(*controller);
            QCOMPARE(editLocks(*m_demo.base), 1);
        }
        QCOMPARE(m_demo.base->editingFormsCount(), 1);

        if (way == QLatin1String("save")) {
            const Outcome outcome = controller->runCommand(QStringLiteral("BSalva"));
            QVERIFY2(outcome.done && outcome.message.isEmpty(), qPrintable(outcome.message));
        } else if (way == QLatin1String("cancel") || way == QLatin1String("new cancel")) {
            controller->runCommand(QStringLiteral("BAnnulla"));
        } else if (way == QLatin1String("failed save")) {
            breakRowInserts(*m_demo.base);
            const Outcome outcome = controller->runCommand(QStringLiteral("BSalva"));
            QVERIFY(!outcome.done);
            QVERIFY(outcome.message.startsWith(QLatin1String("Errore in Scrittura Dati (Righe)")));
            QVERIFY(outcome.errorLine.isEmpty()); // a message box
        } else if (way == QLatin1String("close yes") || way == QLatin1String("new close")) {
            m_dialogs->answer(ui::Button::Yes);
            QVERIFY(controller->requestClose());
        } else if (way == QLatin1String("close no")) {
            m_dialogs->answer(ui::Button::No);
            QVERIFY(!controller->requestClose());
        } else if (way == QLatin1String("gone")) {
            controller.reset();
        }

        QCOMPARE(m_demo.base->editingFormsCount(), stays ? 1 : 0);
        QCOMPARE(editLocks(*m_demo.base), stays && !way.startsWith(QLatin1String("new")) ? 1 : 0);
        if (controller)
            QCOMPARE(controller->state(), stays ? DocumentController::Edit : DocumentController::Browse);
        repairRowInserts(*m_demo.base);
    }

    // A delete holds its lock only while it asks and deletes, whatever the answer.
    void deleteGivesItsLockBack()
    {
        auto controller = make();
        QVERIFY(controller->runCommand(QStringLiteral("BOk")).done);
        m_dialogs->answer(ui::Button::No);
        QVERIFY(!controller->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(), QStringList({"Si Desidera Eliminare il Documento ?"}));
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(controller->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE NumInt = 2")), 0);
        QCOMPARE(editLocks(*m_demo.base), 0);
        QCOMPARE(m_demo.base->editingFormsCount(), 0);
        QCOMPARE(controller->state(), DocumentController::Browse);

        // Held by another workstation: refused with its holder, nothing asked.
        auto mario = otherWorkstation(*m_demo.folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
        auto theirs = make({}, mario.get());
        searchYear(*theirs);
        QVERIFY(choose(*theirs, 1));
        QVERIFY(theirs->runCommand(QStringLiteral("BOk")).done);
        searchYear(*controller);
        QVERIFY(choose(*controller, 1));
        QVERIFY(controller->runCommand(QStringLiteral("BOk")).done);
        theirs->runCommand(QStringLiteral("BModifica"));
        m_dialogs->clear();
        QVERIFY(!controller->runCommand(QStringLiteral("BElimina")).done);
        QCOMPARE(m_dialogs->texts(), QStringList({"Dato in Modifica da Altro Utente.\nUtente : MARIO\nPostazione : PC2"}));
        theirs->runCommand(QStringLiteral("BAnnulla"));
        QCOMPARE(editLocks(*m_demo.base), 0);
    }

    void outcomesSayWhatHappened()
    {
        auto controller = make();
        // Nothing found: a message box, and the search is done.
        controller->model().setText(QStringLiteral("RicDT1"), shown(6, 1));
        controller->model().setText(QStringLiteral("RicDT2"), shown(6, 30));
        Outcome outcome = controller->runCommand(QStringLiteral("BRicerca"));
        QCOMPARE(outcome.message, QStringLiteral("Nessun Documento Trovato"));
        QVERIFY(outcome.errorLine.isEmpty());
        // A wrong criterion: on the search page's error line, its box to focus.
        controller->model().setText(QStringLiteral("RicDT1"), QStringLiteral("31/02/%1").arg(year()));
        outcome = controller->runCommand(QStringLiteral("BRicerca"));
        QVERIFY(!outcome.done);
        QCOMPARE(controller->view().errorText(QStringLiteral("ErrBarRic")), QStringLiteral("Errore : Data Richiesta Errata"));

        // A row in entry stops the save on the rows page.
        fillNewInvoice(*controller);
        controller->runRowCommand(QStringLiteral("BModifica"));
        outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QCOMPARE(controller->view().page(), 2);
        QCOMPARE(controller->view().errorText(QStringLiteral("ErrBarRig")), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        controller->runRowCommand(QStringLiteral("BAnnulla"));

        // A header check that fails: its page, line and field.
        controller->model().setText(QStringLiteral("tCausale"), QStringLiteral("NON"));
        outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.errorLine, QStringLiteral("ErrBarTes"));
        QCOMPARE(outcome.page, 1);
        QCOMPARE(outcome.field, QStringLiteral("tCausale"));
        QCOMPARE(controller->view().errorText(QStringLiteral("ErrBarTes")), outcome.message);
        QCOMPARE(controller->state(), DocumentController::New);

        // Text in a number field: the save stops on its page.
        controller->model().setText(QStringLiteral("tCausale"), QStringLiteral("VEN"));
        controller->model().setText(QStringLiteral("EURSpesa1"), QStringLiteral("dieci"));
        controller->model().setText(QStringLiteral("DSSpesa1"), QStringLiteral("Trasporto"));
        outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.errorLine, QStringLiteral("ErrBarSpese"));
        QCOMPARE(outcome.page, 4);
        controller->model().setText(QStringLiteral("EURSpesa1"), QStringLiteral("0"));
        controller->model().setText(QStringLiteral("DSSpesa1"), QString());
        outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY2(outcome.done && outcome.message.isEmpty(), qPrintable(outcome.message));
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE Numero = 'N3'")), 1);
    }

    // Once the save is stored, a failure to bring the window up to date
    // (here the search list cannot be read again) says the document is saved,
    // never that the save failed.
    void aSaveStoredStaysSavedWhenTheListCannotBeReadAgain()
    {
        auto controller = make();
        fillNewInvoice(*controller);
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("ALTER TABLE data.FATVETes RENAME COLUMN %1 TO TotaleAltrove").arg(controller->profile().searchEuroTotal));
        const Outcome outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY(outcome.done);
        QCOMPARE(outcome.icon, ui::Icon::Warning);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Il Documento è stato Salvato, ma la finestra non è stata "
                                                           "aggiornata del tutto:\n")),
                 qPrintable(outcome.message));
        QVERIFY(outcome.message.endsWith(QStringLiteral("\nPremere Ricerca per aggiornare l'elenco dei documenti.")));
        QCOMPARE(controller->state(), DocumentController::Browse);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes WHERE Numero = 'N3'")), 1);
    }

    void thePartsRunInTheirPlaces()
    {
        Journal journal;
        journal.refuseHeader = true;
        auto controller = makeNoted(journal);
        fillNewInvoice(*controller);
        journal.ran.clear();
        // A new row is refused by the header check; so is the save.
        QVERIFY(!controller->runRowCommand(QStringLiteral("BNuovo")).done);
        QVERIFY(!controller->view().rowEntryEnabled());
        QVERIFY(!controller->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(journal.ran, QStringList({"header1", "header0"}));
        QCOMPARE(controller->state(), DocumentController::New);
        journal.refuseHeader = false;
        journal.ran.clear();
        QVERIFY(controller->runCommand(QStringLiteral("BSalva")).done);
        QCOMPARE(journal.ran, QStringList({"header0", "transport", "expenses", "totals", "movement3"}));
        QCOMPARE(controller->state(), DocumentController::Browse);
    }

    // A new document starts from the tables the editor emptied itself, so
    // its first save reads them again only when another program wrote
    // there since: a long document's first save costs what the next ones
    // cost. A change behind the copy on its own connection, which no other
    // program makes, goes unread, and the save stores what the tables hold.
    void aNewDocumentsSaveReadsTheCopyAgainOnlyAfterAnotherProgram_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<bool>("saved");
        QTest::newRow("another program") << true << false;
        QTest::newRow("the editor's own connection") << false << true;
    }
    void aNewDocumentsSaveReadsTheCopyAgainOnlyAfterAnotherProgram()
    {
        QFETCH(bool, elsewhere);
        QFETCH(bool, saved);
        auto controller = make();
        fillNewInvoice(*controller);
        const QString change = QStringLiteral("UPDATE main.FATVERig SET Descrizione = 'cambiata'");
        if (elsewhere)
            changeWorkingCopyElsewhere(m_demo, change);
        else
            Sql::exec(controller->workingCopy().database(), change);

        const Outcome outcome = controller->runCommand(QStringLiteral("BSalva"));
        QCOMPARE(outcome.done, saved);
        QCOMPARE(outcome.message, saved ? QString() : WorkingCopy::kChangedUnderneath);
        QCOMPARE(controller->state(), saved ? DocumentController::Browse : DocumentController::New);
        if (!saved)
            QVERIFY(controller->runCommand(QStringLiteral("BAnnulla")).done);
    }

    // The working copy emptied by another program after the editor's own
    // look at it (here while the totals are computed): the save's
    // transaction sees it and stores nothing, not even the movement.
    void theSaveLooksAtTheWorkingCopyInItsTransaction()
    {
        Journal journal;
        journal.duringTotals = [this] { changeWorkingCopyElsewhere(m_demo, QStringLiteral("DELETE FROM main.FATVERig")); };
        auto controller = makeNoted(journal);
        editInvoiceTwo(*controller);
        const auto storedBefore = storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2);
        QCOMPARE(storedBefore.size(), 4);
        journal.ran.clear();

        const Outcome outcome = controller->runCommand(QStringLiteral("BSalva"));
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.message, WorkingCopy::kChangedUnderneath);
        QCOMPARE(journal.ran, QStringList({"header0", "transport", "expenses", "totals"}));
        QCOMPARE(controller->state(), DocumentController::Edit);
        QCOMPARE(controller->workingCopy().rowCount(), 4);
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2), storedBefore);
        QVERIFY(controller->runCommand(QStringLiteral("BAnnulla")).done);
    }
};

QTEST_MAIN(TestController)
#include "tst_controller.moc"
