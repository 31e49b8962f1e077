// The base module's windows: look-ups, the code-table editor, the registry
// windows and the sibling modules' document windows, driven as a user would.
#include "AsAnOrdinaryUser.h"
#include "BaseFixture.h"
#include "FileSizeLimit.h"
#include "Database.h"
#include "ImagesForm.h"
#include "LookupDialog.h"
#include "ModalDriver.h"
#include "ModuleLoader.h"
#include "PasswordHash.h"
#include "PrintCurrencies.h"
#include "RegistryForms.h"
#include "RecordForm.h"
#include "ScriptedDialogs.h"
#include "SiblingModules.h"
#include "TableEditorForm.h"
#include "TestFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolBar>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace amb;

namespace {
const QString kYear = QString::number(QDate::currentDate().year());

// Types into the line edit bound to a column. If the field is missing or is not a QLineEdit,
// QVERIFY2 fails the test and names the column. That failure returns only from this helper, so the
// calling test goes on until its own check fails.
void type(RecordForm &form, const QString &column, const QString &text)
{
    auto *box = qobject_cast<QLineEdit *>(form.field(column));
    QVERIFY2(box, qPrintable(column));
    box->setText(text);
}

// Triggers a toolbar action by key. It fails with the key's name if the action is missing or
// disabled, the same cases in which a user could not press it.
void click(RecordForm &form, const QString &key)
{
    QAction *action = form.action(key);
    QVERIFY2(action && action->isEnabled(), qPrintable(key));
    action->trigger();
}

// Fills a look-up dialog's search box and presses Return in it, which chooses the current row.
void pressEnterIn(QWidget *dialog, const QString &search)
{
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("tRicerca"));
    box->setText(search);
    QTest::keyClick(box, Qt::Key_Return);
}

// Runs a query whose first value is a count and returns it as int.
int count(IBase &base, const QString &sql, const QVariantList &values = {})
{
    return Sql::value(base.database(), sql, values).toInt();
}
} // namespace

// Drives the windows as a user would. ScriptedDialogs, installed in init, records every message
// box and answers questions and file choices with what the test queued. onNextModal runs a
// function on the next modal dialog that opens.
class TestWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFixture> m_folder;
    std::unique_ptr<base::BaseClass> m_base;
    // Recorder of message boxes. answer() and answerFile() queue replies for the next question or
    // file choice, and clear() forgets what was recorded.
    ScriptedDialogs *m_dialogs = nullptr;

    // Opens the code-table editor the way a caller of the base does: table name, layout and editor
    // flag are set before the id, then the editor window held by the base is returned, or null.
    // Reopening gives back the same window. A refusal leaves "Annulla Apertura" in lookup result
    // 1.
    base::TableEditorForm *openTable(int tableId, const QString &table, int layoutIndex)
    {
        m_base->setTableName(table);
        m_base->setTableLayoutIndex(layoutIndex);
        m_base->setTableEditorFlag(1);
        m_base->setTableId(tableId);
        return qobject_cast<base::TableEditorForm *>(m_base->tableEditorForm());
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init()
    {
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
        // Installed for each test, so recorded boxes and queued answers do not carry over from one
        // test to the next.
        m_dialogs = ScriptedDialogs::install();
    }

    void cleanup()
    {
        // The editor window held by the base is deleted before the base, so each test starts
        // without one. When none was opened the pointer is null, and deleting it does nothing.
        delete m_base->tableEditorForm();
        m_base.reset();
        m_folder.reset();
    }

    void lookupChosenAndCancelled()
    {
        // Searching narrows the list; Enter chooses.
        onNextModal([](QWidget *dialog) {
            auto *lookup = qobject_cast<base::LookupDialog *>(dialog);
            QVERIFY(lookup);
            pressEnterIn(dialog, QStringLiteral("scarico solo"));
        });
        // Typing "scarico solo" narrows the causals and Return picks one. openLookup returns an
        // empty string, and the chosen code SCA lands in lookup result 1.
        QCOMPARE(m_base->openLookup(lookup::WarehouseCausals), QString());
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("SCA"));

        // Esc leaves nothing chosen.
        onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // Escape clears lookup result 1 instead of keeping the earlier SCA.
        QCOMPARE(m_base->openLookup(lookup::WarehouseCausals), QString());
        QCOMPARE(m_base->lookupResult(1), QString());

        // A registry look-up gives the record's id.
        onNextModal([](QWidget *dialog) { pressEnterIn(dialog, QStringLiteral("C003")); });
        // The customer look-up stores the record id, 3, not the code C003 that was searched for.
        m_base->openCustomerLookup();
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("3"));

        // A price-list look-up gives the item and its euro price.
        onNextModal([](QWidget *dialog) {
            auto *lookup = qobject_cast<base::LookupDialog *>(dialog);
            QVERIFY(lookup->visibleRows() > 0);
            QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("tRicerca")), Qt::Key_Return);
        });
        // Limits the price-list look-up to the list whose Codice is 1. The dialog must show rows
        // before Return picks one.
        LookupFilter byList;
        byList.equals.append({QStringLiteral("Codice"), 1});
        QCOMPARE(m_base->openLookup(lookup::ArticlePrices, byList), QString());
        // Slot 1 holds the item and slot 2 its euro price.
        QVERIFY(!m_base->lookupResult(1).isEmpty());
        QVERIFY(!m_base->lookupResult(2).isEmpty());

        // A filter the look-up does not take is an error, not a query.
        LookupFilter hostile;
        // A filter column the look-up does not take makes openLookup return error text instead of
        // opening a dialog.
        hostile.equals.append({QStringLiteral("1=1; DROP TABLE Zone; --"), 1});
        QVERIFY(!m_base->openLookup(lookup::Zones, hostile).isEmpty());
        // An unknown look-up id also returns error text.
        QVERIFY(!m_base->openLookup(99).isEmpty());
    }

    // A look-up opens over the window that opened it (an editor, here the
    // window that has the focus), not over the main window.
    void lookupOpensOverTheWindowThatOpenedIt()
    {
        // The main window spans 600 to 800 across and 450 to 600 down, while the editor covers 0,0
        // to 700,550. A dialog centred on the main window would stick out of the editor, so the
        // containment check shows which window the dialog opened over.
        QWidget main;
        main.setGeometry(600, 450, 200, 150);
        main.show();
        m_base->setMainForm(&main);
        QWidget editor;
        editor.setGeometry(0, 0, 700, 550);
        editor.show();
        editor.activateWindow();
        // The editor must be the active window before the look-up opens, because that is the
        // window the look-up is placed over.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QRect placed;
        onNextModal([&placed](QWidget *dialog) {
            placed = dialog->frameGeometry();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(m_base->openLookup(lookup::WarehouseCausals), QString());
        QVERIFY2(editor.frameGeometry().contains(placed),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(
                     placed.height())));
        // Cleared so that the base keeps no pointer to this stack window after the test.
        m_base->setMainForm(nullptr);
    }

    void tableEditorOpenedTwiceAndOnAnotherTable()
    {
        // Table id 0 is the zone table with layout 0. The editor's tag holds the id as text, and
        // opening the table clears lookup result 1.
        base::TableEditorForm *editor = openTable(0, QStringLiteral("zone"), 0);
        QVERIFY(editor);
        QCOMPARE(m_base->lookupResult(1), QString());
        QCOMPARE(editor->tag(), QStringLiteral("0"));
        QCOMPARE(editor->editor().spec().table, QStringLiteral("zone"));
        const int zones = editor->editor().count();
        QVERIFY(zones > 0);
        editor->show();

        // The same table again: the same window, as it was.
        editor->editor().setCurrentIndex(zones - 1);
        // Opening the same table again returns the same window, still on the last row, so its data
        // were not reloaded.
        QCOMPARE(openTable(0, QStringLiteral("zone"), 0), editor);
        QCOMPARE(editor->editor().currentIndex(), zones - 1);

        // Another table: the same window, set up anew, with its layout.
        QCOMPARE(openTable(10, QStringLiteral("Valute"), 10), editor);
        QCOMPARE(editor->tag(), QStringLiteral("10"));
        auto *label = editor->findChild<QLabel *>(QStringLiteral("lblValuta"));
        QVERIFY(label && label->isVisibleTo(editor));
        QCOMPARE(label->text(), QStringLiteral("Valuta / LIT"));
        QCOMPARE(editor->findChild<QTableView *>(QStringLiteral("TDBGTabella"))->model()->columnCount(), 4);

        // While one table is in edit, another does not open.
        click(*editor, QStringLiteral("BModifica"));
        // While the editor is in edit, opening table 1 is refused. One message box appears,
        // "Annulla Apertura" goes into lookup result 1, and the tag stays "10". Annulla then ends
        // the edit so the next open is not blocked by it.
        openTable(1, QStringLiteral("um"), 0);
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("Annulla Apertura"));
        QCOMPARE(editor->tag(), QStringLiteral("10"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        click(*editor, QStringLiteral("BAnnulla"));

        // An unknown table is declined.
        openTable(42, QStringLiteral("zone"), 0);
        // Table id 42 is unknown and is declined the same way.
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("Annulla Apertura"));
    }

    void recordFormsOpenWithNothingToSayAndWhole()
    {
        // The users' window and a code table: an empty status bar until
        // there is something to say, the whole toolbar and every column of the list.
        const struct
        {
            int id;
            const char *table;
            int layout;
        } tables[] = {{6, "password", 6}, {0, "zone", 0}, {10, "Valute", 10}};
        for (const auto &table : tables) {
            // Deleted so that each table opens a fresh editor rather than the window reused from
            // the previous case.
            delete m_base->tableEditorForm();
            base::TableEditorForm *editor = openTable(table.id, QString::fromLatin1(table.table), table.layout);
            QVERIFY(editor);
            editor->show();
            QCOMPARE(editor->statusText(), QString());
            // The window is at least as wide as its whole toolbar, and the widths of the list's
            // columns add up to no more than its viewport, so no column is out of view.
            QVERIFY2(editor->width() >= editor->findChild<QToolBar *>()->sizeHint().width(), table.table);
            auto *list = editor->findChild<QTableView *>(QStringLiteral("TDBGTabella"));
            int columns = 0;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                columns += list->columnWidth(c);
            QVERIFY2(columns <= list->viewport()->width(), table.table);
        }
        // Another table put in the open editor says nothing either.
        openTable(1, QStringLiteral("um"), 0);
        // Putting the um table into the open window also leaves the status line empty.
        QCOMPARE(qobject_cast<base::TableEditorForm *>(m_base->tableEditorForm())->statusText(), QString());

        // The registry window is created by member name through RegistryForms and deleted by the
        // unique_ptr when the test ends. Its data panel must also be at least as tall as its size
        // hint.
        std::unique_ptr<QWidget> window(base::RegistryForms::create(m_base.get(), QStringLiteral("AgentsForm")));
        auto *form = qobject_cast<RecordForm *>(window.get());
        form->show();
        QCOMPARE(form->statusText(), QString());
        QVERIFY(form->width() >= form->findChild<QToolBar *>()->sizeHint().width());
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("PanDati"))->height()
                >= form->findChild<QWidget *>(QStringLiteral("PanDati"))->sizeHint().height());
    }

    void passwordsAreNeverShownAndStoredHashed()
    {
        // A stored password, even a legacy clear one, never reaches a box.
        Sql::exec(m_base->database(), QStringLiteral("UPDATE usr.Password SET Password = 'segreta' WHERE Codice = 'ADMIN'"));
        // A clear-text password written straight into the table; the checks below make sure no box
        // and no grid cell ever shows it.
        base::TableEditorForm *editor = openTable(6, QStringLiteral("password"), 6);
        QVERIFY(editor);
        // The record is found, the list is reloaded after the direct update, and the record is
        // found again so it is current in the reloaded list before moving to the first row.
        QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), QStringLiteral("ADMIN")}}));
        editor->refresh();
        editor->editor().findKey({{QStringLiteral("Codice"), QStringLiteral("ADMIN")}});
        click(*editor, QStringLiteral("BPrimo"));
        for (QLineEdit *box : editor->findChildren<QLineEdit *>())
            QVERIFY2(!box->text().contains(QLatin1String("segreta")), qPrintable(box->objectName()));
        auto *grid = editor->findChild<QTableView *>(QStringLiteral("TDBGTabella"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                QVERIFY(!grid->model()->index(r, c).data().toString().contains(QLatin1String("segreta")));

        // A new user: the password typed twice, stored as a hash.
        click(*editor, QStringLiteral("BNuovo"));
        type(*editor, QStringLiteral("Codice"), QStringLiteral("LUCA"));
        type(*editor, QStringLiteral("Password"), QStringLiteral("pippo"));
        // Password#2 is the retyped password. A mismatch stops the save with a status message and
        // writes no row.
        type(*editor, QStringLiteral("Password#2"), QStringLiteral("pipo"));
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(editor->statusText(), QStringLiteral("Le Password Digitate non Coincidono"));
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM usr.Password WHERE Codice = 'LUCA'")), 0);
        type(*editor, QStringLiteral("Password#2"), QStringLiteral("pippo"));
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(editor->statusText(), QString());
        const QString stored = Sql::value(m_base->database(),
                                          QStringLiteral("SELECT Password FROM usr.Password WHERE Codice = 'LUCA'"))
                                   .toString();
        // Stored as a hash that verifies against the typed password.
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(QStringLiteral("pippo"), stored));

        // Editing the user without typing a password keeps it.
        QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), QStringLiteral("LUCA")}}));
        click(*editor, QStringLiteral("BModifica"));
        // On edit the password box starts empty, and saving while it is empty keeps the stored
        // hash as it was.
        QVERIFY(qobject_cast<QLineEdit *>(editor->field(QStringLiteral("Password")))->text().isEmpty());
        type(*editor, QStringLiteral("Tipo"), QStringLiteral("A"));
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(Sql::value(m_base->database(), QStringLiteral("SELECT Password FROM usr.Password WHERE Codice = 'LUCA'"))
                     .toString(),
                 stored);
    }

    void aRecordInEditElsewhereCannotBeModified()
    {
        // A second base, as another user on another workstation, built on the same program folder,
        // so the two act as two sessions on the same records.
        auto other = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC2"));
        std::unique_ptr<QWidget> mine(base::RegistryForms::create(m_base.get(), QStringLiteral("CustomersForm")));
        std::unique_ptr<QWidget> theirs(base::RegistryForms::create(other.get(), QStringLiteral("CustomersForm")));
        auto *first = qobject_cast<RecordForm *>(mine.get());
        auto *second = qobject_cast<RecordForm *>(theirs.get());
        QVERIFY(first && second);
        // Entering edit in the first window holds the record. editingFormsCount counts the windows
        // of a base that are in edit.
        click(*first, QStringLiteral("BModifica"));
        QVERIFY(first->editor().isEditing());
        QCOMPARE(m_base->editingFormsCount(), 1);
        second->show();
        QVERIFY(QTest::qWaitForWindowActive(second));
        click(*second, QStringLiteral("BModifica"));
        // The second session stays out of edit and its base counts no window in edit. The box
        // names the user and workstation holding the record and opens over the second window.
        QVERIFY(!second->editor().isEditing());
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Dato in Modifica da Altro Utente.\nUtente : ADMIN\nPostazione : PC1"));
        QCOMPARE(m_dialogs->last().parent.data(), static_cast<QWidget *>(second)); // over the window that asked
        QCOMPARE(other->editingFormsCount(), 0);

        // Closing in edit asks; No keeps the window, Yes releases the record.
        m_dialogs->answer(ui::Button::No);
        // Closing while in edit asks a question. Answering No makes close() return false and the
        // window stays in edit.
        QVERIFY(!first->close());
        // Yes closes the window and releases the record, so the second session can now edit it.
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(first->close());
        QCOMPARE(m_base->editingFormsCount(), 0);
        click(*second, QStringLiteral("BModifica"));
        QVERIFY(second->editor().isEditing());
        // Annulla ends the edit so no record is left held after the test.
        click(*second, QStringLiteral("BAnnulla"));
    }

    // Each row names a registry window, the one column given bad input, its text and the status
    // message expected. The test fills the other fields with valid values.
    void badInputGetsAMessageAndStoresNothing_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("text in a number") << "CustomersForm" << "Sconto" << "dieci" << "Valore Numerico Errato : Sconto %";
        QTest::newRow("duplicate code") << "CustomersForm" << "Codice" << "c001" << "Codice Già Esistente";
        QTest::newRow("empty code") << "ArticlesForm" << "Codice" << "" << "Campo Obbligatorio : Codice";
        QTest::newRow("text in a price") << "ArticlesForm" << "PrezzoVenEuro" << "12,5,0"
                                         << "Valore Numerico Errato : Prezzo Vendita Euro";
        // The quotes typed into the name do not cause the refusal; the message is about F001 being
        // an existing supplier code.
        QTest::newRow("quote in a name is fine, duplicate code is not")
            << "SuppliersForm" << "Codice" << "F001" << "Codice Già Esistente";
    }

    void badInputGetsAMessageAndStoresNothing()
    {
        QFETCH(QString, member);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        std::unique_ptr<QWidget> window(base::RegistryForms::create(m_base.get(), member));
        auto *form = qobject_cast<RecordForm *>(window.get());
        QVERIFY(form);
        // The table comes from the form's spec, so the row counts before and after are read from
        // the same table the window writes to.
        const QString table = form->editor().spec().table;
        const int before = count(*m_base, QStringLiteral("SELECT count(*) FROM data.%1").arg(table));
        click(*form, QStringLiteral("BNuovo"));
        // A valid new code goes in first; the row's own column overwrites it when that column is
        // Codice.
        type(*form, QStringLiteral("Codice"), QStringLiteral("NUOVO1"));
        // Only windows with a name field get one, holding quotes of both kinds.
        if (form->field(QStringLiteral("Denominazione")))
            type(*form, QStringLiteral("Denominazione"), QStringLiteral("L'Impresa \"Nuova\""));
        type(*form, column, text);
        // Clearing the recorder first lets the check below show that the save raised no message
        // box.
        m_dialogs->clear();
        click(*form, QStringLiteral("BSalva"));
        // A check of what was typed says so on the status line, not in a box.
        QCOMPARE(form->statusText(), message);
        QCOMPARE(m_dialogs->texts(), QStringList());
        // After the refusal the window stays in edit, one window is still counted in edit, and the
        // table holds as many rows as before.
        QVERIFY(form->editor().isEditing());
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM data.%1").arg(table)), before);
        QCOMPARE(m_base->editingFormsCount(), 1);
        // Annulla ends the edit and the count falls back to 0.
        click(*form, QStringLiteral("BAnnulla"));
        QCOMPARE(m_base->editingFormsCount(), 0);
    }

    // A VAT code that a stored document uses (in a row or as an expense's
    // code) keeps its rate; its description may change, and an unused
    // code may take any rate.
    void aVatCodeInUseKeepsItsRate()
    {
        const QSqlDatabase database = m_base->database();
        // Four new codes at 7%. T06 is used later by the hook. T07 is used by a row of
        // data.FATNCRig. T08 is the third expense code of a data.FATVETes header. T09 is used by
        // nothing.
        for (const char *code : {"T06", "T07", "T08", "T09"})
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, ?, 7)"),
                      {QString::fromLatin1(code), QStringLiteral("Prova")});
        // Written in lower case as 't07', so the in-use check has to match codes in any letter
        // case.
        Sql::exec(database, QStringLiteral("INSERT INTO data.FATNCRig (DataReg, NumInt, Riga, CdIva) "
                                           "VALUES ('2002-03-01', 901, 1, 't07')"));
        Sql::exec(database, QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, IVASpesa3) VALUES ('2002-03-01', 901, 'T08')"));
        base::TableEditorForm *editor = openTable(5, QStringLiteral("Iva"), 5);
        QVERIFY(editor);
        const auto rateOf = [&](const QString &code) {
            return Sql::value(database, QStringLiteral("SELECT Perc FROM data.Iva WHERE Codice = ?"), {code}).toDouble();
        };
        // Finds the code, reloads the list, and finds the code again so it is current in the
        // reloaded list. Then it edits only the rate and saves, with the recorder cleared first so
        // that only this save's boxes are seen.
        const auto changeRate = [&](const QString &code, const QString &rate) {
            QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), code}}));
            editor->refresh();
            QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), code}}));
            click(*editor, QStringLiteral("BModifica"));
            type(*editor, QStringLiteral("Perc"), rate);
            m_dialogs->clear();
            click(*editor, QStringLiteral("BSalva"));
        };
        // The refusal is shown whole in a box, never cut on the status line.
        const auto refused = [&](const QString &code) {
            // The refusal comes as the single recorded box, the status line stays empty, and the
            // stored rate is still 7.
            QCOMPARE(m_dialogs->texts(),
                     QStringList(QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: la sua aliquota non "
                                                "può essere cambiata. Per la nuova aliquota create un nuovo codice I.V.A.")
                                     .arg(code)));
            QCOMPARE(editor->statusText(), QString());
            QCOMPARE(rateOf(code), 7.0);
        };
        // For each code in use, a new rate is refused. Putting 7 back with a new description is
        // then saved, so only the rate is locked.
        for (const char *used : {"T07", "T08"}) {
            const QString code = QString::fromLatin1(used);
            changeRate(code, QStringLiteral("8"));
            refused(code);
            // The same rate, a new description: stored.
            type(*editor, QStringLiteral("Perc"), QStringLiteral("7"));
            type(*editor, QStringLiteral("Desc"), QStringLiteral("Prova usata"));
            click(*editor, QStringLiteral("BSalva"));
            QCOMPARE(editor->statusText(), QString());
            QCOMPARE(Sql::value(database, QStringLiteral("SELECT \"Desc\" FROM data.Iva WHERE Codice = ?"), {code}).toString(),
                     QStringLiteral("Prova usata"));
        }
        // An unused code takes a new rate typed with a decimal comma: 8,5 is stored as 8.5.
        changeRate(QStringLiteral("T09"), QStringLiteral("8,5"));
        QCOMPARE(editor->statusText(), QString());
        QCOMPARE(rateOf(QStringLiteral("T09")), 8.5);

        // A document stored with T06 after the form's check and before the
        // save's transaction: the rate is still refused.
        RecordEditor::setBeforeTransactionHook([&] {
            Sql::exec(database, QStringLiteral("INSERT INTO data.DDTRig (DataReg, NumInt, Riga, CdIva) "
                                               "VALUES ('2002-03-02', 902, 1, 'T06')"));
        });
        // Clears the hook when the test leaves, also when a failed check returns early, so later
        // saves run without it.
        const auto unhook = qScopeGuard([] { RecordEditor::setBeforeTransactionHook({}); });
        // The hook runs after the form's check and before the save's transaction, so the row using
        // T06 appears only after the check has passed. The refusal therefore has to come from
        // inside the transaction.
        changeRate(QStringLiteral("T06"), QStringLiteral("8"));
        refused(QStringLiteral("T06"));
    }

    // A code that a row, an expense or a sibling document uses is refused
    // before the question and stays; an unused one is deleted.
    void aVatCodeInUseCannotBeDeleted()
    {
        const QSqlDatabase database = m_base->database();
        // Each code comes with the statement that makes a stored document use it, and T10 has
        // none. The cases cover a lower-case row code, an expense code in a header, and a row of
        // data.ORDVERig.
        const struct
        {
            const char *code;
            const char *usedBy; // a statement storing a document with the code, or none
        } cases[] = {
            {"T07", "INSERT INTO data.FATNDRig (DataReg, NumInt, Riga, CdIva) VALUES ('2002-03-01', 901, 1, 't07')"},
            {"T08", "INSERT INTO data.FATSETes (DataReg, NumInt, IVASpesa2) VALUES ('2002-03-01', 901, 'T08')"},
            {"T09", "INSERT INTO data.ORDVERig (DataReg, NumInt, Riga, CdIva) VALUES ('2002-03-01', 901, 1, 'T09')"},
            {"T10", nullptr},
        };
        for (const auto &one : cases) {
            Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES (?, 'Prova', 7)"),
                      {QString::fromLatin1(one.code)});
            if (one.usedBy)
                Sql::exec(database, QString::fromLatin1(one.usedBy));
        }
        base::TableEditorForm *editor = openTable(5, QStringLiteral("Iva"), 5);
        QVERIFY(editor);
        const auto stored = [&](const QString &code) {
            return count(*m_base, QStringLiteral("SELECT count(*) FROM data.Iva WHERE Codice = ?"), {code});
        };
        // Reloads, finds the code and presses Elimina with a Yes queued. The recorder is cleared
        // first, so the texts checked afterwards come from this deletion only.
        const auto remove = [&](const QString &code) {
            editor->refresh();
            QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), code}}));
            m_dialogs->clear();
            m_dialogs->answer(ui::Button::Yes);
            click(*editor, QStringLiteral("BElimina"));
        };
        const auto refusal = [](const QString &code) {
            return QStringLiteral("Il codice I.V.A. %1 è usato da documenti registrati: non può essere eliminato.").arg(code);
        };
        for (const auto &one : cases) {
            const QString code = QString::fromLatin1(one.code);
            remove(code);
            // A code in use gets only the refusal, with no question asked, and stays stored. An
            // unused code gets the question and, with Yes, is deleted.
            if (one.usedBy) {
                QCOMPARE(m_dialogs->texts(), QStringList(refusal(code)));
                QCOMPARE(stored(code), 1);
            } else {
                QCOMPARE(m_dialogs->texts(), QStringList(QStringLiteral("Sicuro di Voler Eliminare il Dato ? ")));
                QCOMPARE(stored(code), 0);
            }
            QCOMPARE(editor->statusText(), QString());
        }

        // Unused when the user is asked, used by the time the deletion
        // begins: refused inside its transaction.
        Sql::exec(database, QStringLiteral("INSERT INTO data.Iva (Codice, \"Desc\", Perc) VALUES ('T11', 'Prova', 7)"));
        // The row using T11 is written after the question has been answered and before the
        // deletion's transaction. Both the question and the refusal are recorded, and the code
        // stays.
        RecordEditor::setBeforeTransactionHook([&] {
            Sql::exec(database, QStringLiteral("INSERT INTO data.FATVERig (DataReg, NumInt, Riga, CdIva) "
                                               "VALUES ('2002-03-02', 902, 1, 'T11')"));
        });
        const auto unhook = qScopeGuard([] { RecordEditor::setBeforeTransactionHook({}); });
        remove(QStringLiteral("T11"));
        QCOMPARE(m_dialogs->texts(),
                 QStringList({QStringLiteral("Sicuro di Voler Eliminare il Dato ? "), refusal(QStringLiteral("T11"))}));
        QCOMPARE(stored(QStringLiteral("T11")), 1);
    }

    void codeTableDuplicateAndDateChecks()
    {
        // Table 9, the fiscal years, with layout 9.
        base::TableEditorForm *editor = openTable(9, QStringLiteral("esercizio"), 9);
        click(*editor, QStringLiteral("BNuovo"));
        // A code for the current year already exists, so the save is refused as a duplicate.
        type(*editor, QStringLiteral("Codice"), kYear);
        type(*editor, QStringLiteral("DTIn"), QStringLiteral("01/01/") + kYear);
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(editor->statusText(), QStringLiteral("Codice Già Esistente"));
        type(*editor, QStringLiteral("Codice"), QStringLiteral("2030"));
        // 31/02 is not a real date, and the message names the start-date field.
        type(*editor, QStringLiteral("DTIn"), QStringLiteral("31/02/2030"));
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(editor->statusText(), QStringLiteral("Data Errata : Inizio Esercizio"));
        type(*editor, QStringLiteral("DTIn"), QStringLiteral("01/01/2030"));
        type(*editor, QStringLiteral("DTFi"), QStringLiteral("31/12/2030"));
        click(*editor, QStringLiteral("BSalva"));
        QCOMPARE(editor->statusText(), QString());
        // A date typed as dd/MM/yyyy is stored as yyyy-MM-dd.
        QCOMPARE(Sql::value(m_base->database(), QStringLiteral("SELECT DTIn FROM data.Esercizio WHERE Codice = '2030'")).toString(),
                 QStringLiteral("2030-01-01"));

        // Deleting asks first; No keeps the record.
        QVERIFY(editor->editor().findKey({{QStringLiteral("Codice"), QStringLiteral("2030")}}));
        // No keeps the record. The Yes queued afterwards lets the second press delete it.
        m_dialogs->answer(ui::Button::No);
        click(*editor, QStringLiteral("BElimina"));
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM data.Esercizio WHERE Codice = '2030'")), 1);
        m_dialogs->answer(ui::Button::Yes);
        click(*editor, QStringLiteral("BElimina"));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Sicuro di Voler Eliminare il Dato ? "));
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM data.Esercizio WHERE Codice = '2030'")), 0);
    }

    void priceListWithItsRows()
    {
        std::unique_ptr<QWidget> window(base::RegistryForms::create(m_base.get(), QStringLiteral("PriceListsForm")));
        auto *form = qobject_cast<RecordForm *>(window.get());
        QVERIFY(form);
        // A new price list with two rows in GridRighe, whose columns are row type, item and euro
        // price.
        click(*form, QStringLiteral("BNuovo"));
        type(*form, QStringLiteral("Codice"), QStringLiteral("PROMO"));
        type(*form, QStringLiteral("Desc"), QStringLiteral("Promozione"));
        auto *rows = form->findChild<QTableWidget *>(QStringLiteral("GridRighe"));
        QVERIFY(rows);
        rows->setRowCount(2);
        const QStringList first{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1,5")};
        const QStringList second{QStringLiteral("M"), QStringLiteral("2"), QStringLiteral("abc")};
        for (int c = 0; c < 3; ++c) {
            rows->setItem(0, c, new QTableWidgetItem(first[c]));
            rows->setItem(1, c, new QTableWidgetItem(second[c]));
        }
        click(*form, QStringLiteral("BSalva"));
        // The status names the row holding the bad price, counting rows from 1.
        QCOMPARE(form->statusText(), QStringLiteral("Riga 2 - Valore Numerico Errato : Prezzo Euro"));
        rows->item(1, 2)->setText(QStringLiteral("0,75"));
        click(*form, QStringLiteral("BSalva"));
        QCOMPARE(form->statusText(), QString());
        // Its rows are stored under the list's numeric id in their Codice column, not under the
        // code PROMO.
        const int id = Sql::value(m_base->database(), QStringLiteral("SELECT id FROM data.Listini WHERE Codice = 'PROMO'")).toInt();
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM data.ListiniRighe WHERE Codice = ?"), {id}), 2);
        QCOMPARE(Sql::value(m_base->database(),
                            QStringLiteral("SELECT PrezzoEuro FROM data.ListiniRighe WHERE Codice = ? AND TipoArt = 'M'"), {id})
                     .toDouble(),
                 0.75);
    }

    // The long-text editor of a box takes no more than the box holds and
    // says how much is left; what was typed past the limit is left out,
    // what fits goes back into the box whole.
    void longTextEditorKeepsToTheBoxLength()
    {
        QWidget window;
        auto *box = new QLineEdit(QStringLiteral("Quadro elettrico"), &window);
        // The box limit is 100 and "Quadro elettrico" has 16 characters, so the editor starts with
        // 84 left. The typed text fills it to 100 with 0 left. Three Backspaces leave 97
        // characters and 3 left. Of "xyzw", only "xyz" fits.
        box->setMaxLength(100);
        const QString typed = QStringLiteral(" completo di interruttori differenziali, magnetotermici e "
                                             "morsettiere per la distribuzione al piano terra e al primo piano");
        QStringList shown;
        onNextModal([&shown, typed](QWidget *dialog) {
            auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("txtTesto"));
            auto *left = dialog->findChild<QLabel *>(QStringLiteral("lblRimasti"));
            QVERIFY(text && left);
            shown << left->text();
            text->moveCursor(QTextCursor::End);
            text->insertPlainText(typed);
            shown << left->text() << QString::number(text->toPlainText().size());
            QTest::keyClick(text, Qt::Key_Backspace);
            QTest::keyClick(text, Qt::Key_Backspace);
            QTest::keyClick(text, Qt::Key_Backspace);
            shown << left->text();
            QTest::keyClicks(text, QStringLiteral("xyzw"));
            shown << left->text();
            dialog->findChild<QPushButton *>(QStringLiteral("BOK"))->click();
        });
        // Opens the long-text editor modally on the box's text. On OK, what the editor holds goes
        // back into the box.
        m_base->editLongText(box);
        QCOMPARE(shown, QStringList({"Rimangono 84 caratteri", "Rimangono 0 caratteri", "100",
                                     "Rimangono 3 caratteri", "Rimangono 0 caratteri"}));
        const QString whole = QStringLiteral("Quadro elettrico") + typed;
        // The box gets the first 97 characters of the whole text followed by xyz.
        QCOMPARE(box->text(), whole.left(97) + QStringLiteral("xyz"));
    }

    void printCurrencyChoice()
    {
        // EURO comes first and LIT second. resultText joins two values with a semicolon, and the
        // chosen entry's text is what lookup result 2 holds afterwards.
        const auto choices = base::PrintCurrencies::list(m_base->database(), m_base->values());
        QVERIFY(choices.size() >= 2);
        QCOMPARE(choices[0].name, QStringLiteral("EURO"));
        QCOMPARE(choices[0].resultText(), QStringLiteral("1;2"));
        QCOMPARE(choices[1].name, QStringLiteral("LIT"));
        QCOMPARE(choices[1].resultText(), QStringLiteral("1936,27;0"));

        // Picks row 1 by emitting itemActivated for it, as a double-click would.
        onNextModal([](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstScelta"));
            list->setCurrentRow(1);
            Q_EMIT list->itemActivated(list->currentItem());
        });
        QCOMPARE(m_base->choosePrintCurrency().value().name, QStringLiteral("LIT"));
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("LIT"));
        QCOMPARE(m_base->lookupResult(2), QStringLiteral("1936,27;0"));

        // A choice given up is no currency, and nothing is said of it.
        m_dialogs->clear();
        // Escape gives an empty optional, "Annulla" in lookup result 1, and no message box.
        onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QVERIFY(!m_base->choosePrintCurrency());
        QCOMPARE(m_base->lookupResult(1), QStringLiteral("Annulla"));
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    void deliveryNoteEnteredInTheWarehouseModule()
    {
        siblings::WarehouseModule warehouse;
        // The base is given through the module's setter instead of the ObjBase property.
        warehouse.setObjBase(m_base.get());
        // objddt gives a handle whose Show() opens the delivery note window, which is then reached
        // through window().
        auto *handle = qobject_cast<FormHandle *>(warehouse.objddt());
        QVERIFY(handle->Show());
        auto *form = qobject_cast<RecordForm *>(handle->window());
        QVERIFY(form);
        click(*form, QStringLiteral("BNuovo"));
        // A new note's registration date starts as today.
        QCOMPARE(qobject_cast<QLineEdit *>(form->field(QStringLiteral("DataReg")))->text(),
                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        type(*form, QStringLiteral("idCliente"), QStringLiteral("1"));
        type(*form, QStringLiteral("DSCli"), QStringLiteral("Elettroimpianti Brambilla"));
        type(*form, QStringLiteral("PercSconto"), QStringLiteral("5"));
        auto *rows = form->findChild<QTableWidget *>(QStringLiteral("GridRighe"));
        rows->setRowCount(1);
        // Deposito, TipoRiga, idArticolo, Descrizione, UM, CdIva, Quantita, PUnitEuro, Sconto
        const QStringList row{QStringLiteral("DEP"), QStringLiteral("A"), QStringLiteral("6"), QStringLiteral("Trapano"),
                              QStringLiteral("PZ"),  QStringLiteral("22"), QStringLiteral("2"), QStringLiteral("10,005"),
                              QStringLiteral("10")};
        for (int c = 0; c < row.size(); ++c)
            rows->setItem(0, c, new QTableWidgetItem(row[c]));
        click(*form, QStringLiteral("BSalva"));
        QCOMPARE(form->statusText(), QString());
        // Delivery notes 1-3 are in the demo: this one is 4.
        const auto stored = Sql::records(m_base->database(),
                                         QStringLiteral("SELECT NumInt, Numero, idEsercizio, ImponDDTlEURO, ImpostaDDTlEURO, "
                                                        "TotDDTlEURO, TotDDTLire FROM data.DDTTes WHERE NumInt = 4"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].value(1).toInt(), 4);
        QCOMPARE(stored[0].value(2).toString(), kYear);
        // Priced as an invoice prices its rows: 20,01 less 10% is 18,01, less
        // the document's 5% is 17,11; VAT 22% to three decimals, 3,764.
        QCOMPARE(stored[0].value(3).toDouble(), 17.11);
        // The header rounds the row's tax of 3,764 to 3,76, and the total is 17,11 + 3,76 = 20,87.
        QCOMPARE(stored[0].value(4).toDouble(), 3.76);
        QCOMPARE(stored[0].value(5).toDouble(), 20.87);
        QCOMPARE(stored[0].value(6).toDouble(), 40410.0); // 20,87 x 1936,27
        // The row keeps its tax to three decimals.
        QCOMPARE(Sql::value(m_base->database(), QStringLiteral("SELECT ImpostaEuro FROM data.DDTRig WHERE NumInt = 4")).toDouble(),
                 3.764);
        QCOMPARE(count(*m_base, QStringLiteral("SELECT count(*) FROM data.DDTRig WHERE NumInt = 4 AND Riga = 1")), 1);
        form->close();
    }

    void warehouseMovementBooksAndRebooksStock()
    {
        siblings::WarehouseModule warehouse;
        warehouse.setObjBase(m_base.get());
        auto *handle = qobject_cast<FormHandle *>(warehouse.objmovmaga());
        QVERIFY(handle->Show());
        auto *form = qobject_cast<RecordForm *>(handle->window());
        // Reads article 1's DEP stock for the current year. The checks compare with the value read
        // before the test, so the demo quantity itself does not matter.
        auto stock = [this] {
            return Sql::value(m_base->database(), QStringLiteral("SELECT Quantita FROM data.Giacenze WHERE idArticolo = 1 "
                                                                 "AND TipoRiga = 'A' AND Deposito = 'DEP' AND idEsercizio = ?"),
                              {kYear})
                .toDouble();
        };
        const double before = stock();
        click(*form, QStringLiteral("BNuovo"));
        // With the CAR causal, saving the row of 100 adds 100 to the stock.
        type(*form, QStringLiteral("idCausaleDoc"), QStringLiteral("CAR"));
        auto *rows = form->findChild<QTableWidget *>(QStringLiteral("GridRighe"));
        rows->setRowCount(1);
        // Deposito, TipoRiga, idArticolo, UM, Quantita, PUnitEuro
        const QStringList row{QStringLiteral("DEP"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("MT"),
                              QStringLiteral("100"), QStringLiteral("0,5")};
        for (int c = 0; c < row.size(); ++c)
            rows->setItem(0, c, new QTableWidgetItem(row[c]));
        click(*form, QStringLiteral("BSalva"));
        QCOMPARE(form->statusText(), QString());
        QCOMPARE(stock(), before + 100);

        click(*form, QStringLiteral("BModifica"));
        // Column 4 is Quantita. Changing 100 to 40 and saving rebooks the row, so the stock ends
        // 40 above where it began, not 140.
        rows->item(0, 4)->setText(QStringLiteral("40"));
        click(*form, QStringLiteral("BSalva"));
        QCOMPARE(form->statusText(), QString());
        QCOMPARE(stock(), before + 40);
        form->close();
    }

    // A picture that cannot be added says which file and why, and a picture
    // of the same name stays as it was until a whole copy replaces it.
    void aPictureThatCannotBeAddedSaysWhyAndKeepsTheOldOne_data()
    {
        // Three ways the copy can fail: the file is not a picture, the user cannot read it, or a
        // file-size limit stops the copy into the pictures folder.
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a picture") << "text";
        QTest::newRow("not readable by the user") << "closed";
        QTest::newRow("a copy cut short by the file-size limit") << "cut short";
    }

    void aPictureThatCannotBeAddedSaysWhyAndKeepsTheOldOne()
    {
        QFETCH(QString, kind);
        const QString pictures = QDir(m_folder->folder()).filePath(QStringLiteral("immagini"));
        QVERIFY(QDir().mkpath(pictures));
        const QString kept = QDir(pictures).filePath(QStringLiteral("logo.png"));
        // An existing logo.png in the pictures folder, whose bytes must come through unchanged.
        QImage old(4, 4, QImage::Format_RGB32);
        old.fill(Qt::darkBlue);
        QVERIFY(old.save(kept, "PNG"));
        const QByteArray before = testfiles::readFile(kept);

        QTemporaryDir own;
        const QString source = own.filePath(QStringLiteral("logo.png"));
        QString why;
        if (kind == QLatin1String("text")) {
            testfiles::writeFile(source, "non un'immagine");
            why = QStringLiteral("%1: non è un'immagine che il programma sa leggere.\nScegliere un file di immagine "
                                 "(PNG, JPEG, BMP o GIF).")
                      .arg(source);
        } else {
            // Noise does not pack: the picture is larger than the limit.
            QImage picture(64, 64, QImage::Format_RGB32);
            // A fixed seed keeps the noise, and so the file size, the same on every run. The OR
            // sets the top byte of each RGB32 pixel to 0xff, as that format expects.
            QRandomGenerator noise(7);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, noise.generate() | 0xff000000u);
            }
            QVERIFY(picture.save(source, "PNG"));
            // Larger than 4096 bytes, so the 4096-byte limit set below cuts the copy short.
            QVERIFY(QFileInfo(source).size() > 4096);
            if (kind == QLatin1String("closed")) {
                // Mode 0 removes every permission, so reading the file fails with EACCES for the
                // ordinary user the click runs as.
                QVERIFY(::chmod(QFile::encodeName(source).constData(), 0) == 0);
                why = QStringLiteral("%1: impossibile leggerlo (%2).\nScegliere un file di immagine che l'utente possa "
                                     "leggere.")
                          .arg(source, QString::fromLocal8Bit(std::strerror(EACCES)));
            } else {
                // The message names the pictures folder and the EFBIG error, and says the old
                // logo.png stayed as it was.
                why = QStringLiteral("La cartella delle immagini %1 non accetta la copia: %2.\nL'immagine logo.png che "
                                     "vi era è rimasta com'era.\nDare all'utente il permesso di scrivere nella "
                                     "cartella, o farvi spazio, poi riprovare.")
                          .arg(pictures, QString::fromLocal8Bit(std::strerror(EFBIG)));
            }
        }
        base::ImagesForm form(m_base.get());
        // The next file dialog answers with the source path.
        m_dialogs->answerFile(source);
        {
            // The click runs as an ordinary user and, in the cut-short case, under a 4096-byte
            // file-size limit. Both end at the closing brace, before the checks run.
            testfiles::AsAnOrdinaryUser ordinary;
            std::optional<testfiles::FileSizeLimit> limit;
            if (kind == QLatin1String("cut short"))
                limit.emplace(4096);
            form.findChild<QPushButton *>(QStringLiteral("BNuovo"))->click();
        }
        // The old logo keeps its bytes, and the folder holds only logo.png, with no hidden or
        // partial copy beside it.
        QCOMPARE(testfiles::readFile(kept), before);
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("logo.png")});
        // The box starts with the general failure line and then gives the reason built above.
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Impossibile Aggiungere l'Immagine.\n\n") + why);
    }

    // In a program folder its group shares (group-owned, set-group-ID), a
    // picture added through the window is the group's to read and write, in
    // a folder of pictures that is the group's too, whatever the user's
    // umask and the permissions of the file it was copied from.
    void aPictureAddedInAFolderItsGroupSharesIsTheGroups_data()
    {
        // Either there is no pictures folder yet, or there is one left at mode 02700, which shuts
        // out the group.
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no folder of pictures yet") << false;
        QTest::newRow("a folder of pictures an earlier build left its owner's alone") << true;
    }

    void aPictureAddedInAFolderItsGroupSharesIsTheGroups()
    {
        QFETCH(bool, earlier);
        // As root the test can give the folder any group, so a fixed group id is used. Otherwise
        // it uses the user's effective group, which chown accepts from a non-root owner.
        const gid_t group = ::geteuid() == 0 ? gid_t(61000) : ::getegid();
        const QByteArray shared = QFile::encodeName(m_folder->folder());
        QVERIFY(::chown(shared.constData(), uid_t(-1), group) == 0);
        // 02770 means set-group-ID plus read, write and search for owner and group, so new entries
        // inside take the folder's group.
        QVERIFY(::chmod(shared.constData(), 02770) == 0);
        const QString pictures = QDir(m_folder->folder()).filePath(QStringLiteral("immagini"));
        if (earlier) {
            QVERIFY(QDir().mkdir(pictures));
            // The window has to open this owner-only folder to the group when it adds a picture.
            QVERIFY(::chmod(QFile::encodeName(pictures).constData(), 02700) == 0);
        }
        QTemporaryDir own;
        const QString source = own.filePath(QStringLiteral("logo.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(source, "PNG"));
        // Mode 0600 on the source and umask 077 during the click both strip group bits, so any
        // group bits found afterwards must have been set by the copy itself.
        QVERIFY(::chmod(QFile::encodeName(source).constData(), 0600) == 0);

        base::ImagesForm form(m_base.get());
        m_dialogs->answerFile(source);
        // umask returns the previous mask, which is restored right after the click.
        const mode_t before = ::umask(077);
        form.findChild<QPushButton *>(QStringLiteral("BNuovo"))->click();
        ::umask(before);
        auto *list = form.findChild<QListWidget *>(QStringLiteral("lstImmagini"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("logo.png"));
        const auto status = [](const QString &path) {
            struct stat info{};
            ::stat(QFile::encodeName(path).constData(), &info);
            return info;
        };
        // The pictures folder ends with set-group-ID and group read, write and search (02070) in
        // the shared group. The picture ends group-readable and group-writable (0660) in the same
        // group.
        QCOMPARE(status(pictures).st_mode & 02070, mode_t(02070));
        QCOMPARE(status(pictures).st_gid, group);
        QCOMPARE(status(pictures + QStringLiteral("/logo.png")).st_mode & 0660, mode_t(0660));
        QCOMPARE(status(pictures + QStringLiteral("/logo.png")).st_gid, group);
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
