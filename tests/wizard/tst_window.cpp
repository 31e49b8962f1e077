// The wizard window over the demo data: what the window itself decides (the
// steps, the close question, the page refills, the decoding chains, the
// messages on the pages, the summary and the questions around "Fine"),
// with a recording stand-in for the composition; and one composition of
// each source kind through the window, end to end.
#include "ArchiveComposer.h"
#include "AutoComp.h"
#include "BaseFixture.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"
#include "WindowChecks.h"
#include "WizardKinds.h"

#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

using namespace amb;
using namespace amb::wizard;

namespace {

// The year is read once from the system date, not from Clock. It therefore stays the same when
// nothingComposed moves the fixed clock into the next year, and every demo date built with inYear
// stays inside the fiscal year the window checks against.
const int kYear = QDate::currentDate().year();

// Appends the year to a day and month. For example, inYear("15/03") gives "15/03/" followed by
// kYear. This is the shape the date boxes and the grid show under the Italian locale set in
// initTestCase.
QString inYear(const char *dayMonth)
{
    return QString::fromLatin1(dayMonth) + QStringLiteral("/%1").arg(kYear);
}

// A composer that keeps each request it is given, in order, and answers all of them with the same
// `answer`. Tests change `answer` between clicks of "Fine" to drive the window through the
// composed, nothing-written and failed branches.
class RecordingComposer : public DocumentComposer
{
public:
    // Appended on every call. A test reads first() or last() to check what the window built from
    // its pages, and reads size() to prove that a "No" sent nothing.
    QList<CompositionRequest> requests;
    // By default the composition succeeds with "Documento N. 3" as its text and an empty third
    // member. summaryAndComposition expects this text inside the final message.
    CompositionResult answer{CompositionResult::Status::Composed, QStringLiteral("Documento N. 3"), {}};

    // Never touches the database, so the tests that open the window with open() check only what
    // the window decides and shows.
    CompositionResult compose(const CompositionRequest &request) override
    {
        // Records the request before answering, so the request is kept even when `answer` reports
        // a failure.
        requests << request;
        return answer;
    }
};

} // namespace

// Each test opens its own window over a fresh program folder and base made in init. Dialog boxes
// are answered by ScriptedDialogs from a queue filled before the click that raises them, and the
// tests check what was asked through boxes() and last().
class TestWindow : public QObject
{
    Q_OBJECT

private:
    // Owns the program folder for one test. cleanup resets it only after the base built on it is
    // gone.
    std::unique_ptr<ProgramFixture> m_folder;
    // The base the window is built on. The window takes it by reference, so it must outlive the
    // window; cleanup deletes the window first.
    std::unique_ptr<base::BaseClass> m_base;
    // Set by init from ScriptedDialogs::install. Tests queue answers with answer() and read the
    // boxes shown.
    ScriptedDialogs *m_dialogs = nullptr;
    // Points into the composer owned by the window after open() moves it in. It is null after
    // openComposing, so tests using the real composition must not use it.
    RecordingComposer *m_composer = nullptr;
    // A QPointer, so it turns null if the window is deleted. cleanup can then delete whatever it
    // holds, and deleting null does nothing.
    QPointer<AutoComp> m_window;

    // Finds a control of the window by object name. qFatal stops the whole run, not only the
    // current test, and prints the missing name, so a renamed control is reported at once.
    template<typename T = QWidget>
    T *child(const QString &name)
    {
        T *found = m_window->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // Clicks through the button's own click(), which emits its signal the same way a mouse click
    // would.
    void click(const QString &button) { child<QPushButton>(button)->click(); }
    QLineEdit *box(const QString &name) { return child<QLineEdit>(name); }
    // The text now shown on the named status bar. This is where the pages put their error
    // messages.
    QString status(const QString &bar) { return child<QStatusBar>(bar)->currentMessage(); }
    QComboBox *list(const QString &name) { return child<QComboBox>(name); }
    // The wizard's step: 1 is the welcome page (page(0)), 5 is the summary, and 0 is seen after
    // the window closes at the end.
    int step() const { return m_window->flow().step(); }
    // All texts of a combo box in order. This compares the whole list that the target choice puts
    // on page two.
    QStringList items(const QString &name)
    {
        QStringList texts;
        for (int i = 0; i < list(name)->count(); ++i)
            texts << list(name)->itemText(i);
        return texts;
    }

    // Sends the activation straight to the window with sendEvent, which returns after the window
    // has handled it. Work the window does on activation has therefore run before the next line.
    void activate()
    {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(m_window, &event);
    }

    // The composer is moved into the window, which owns it from then on. The raw pointer kept in
    // m_composer is usable only while the window lives.
    void open()
    {
        auto composer = std::make_unique<RecordingComposer>();
        m_composer = composer.get();
        m_window = new AutoComp(*m_base, std::move(composer));
        m_window->show();
        activate();
    }

    // The window with the program's own composition.
    void openComposing()
    {
        // Cleared so that no stale pointer from an earlier window is left. The window built next
        // uses the program's own composition.
        m_composer = nullptr;
        m_window = new AutoComp(*m_base);
        m_window->show();
        activate();
    }

    // From the welcome page to the summary of the first document of the year
    // of the source kind, with the supplier and the movement given.
    void toSummary(int item, const QString &source, const QString &supplier, const QString &causal)
    {
        // With no causal, the movement date is left empty too, so page two asks for no warehouse
        // movement.
        toSourcePage(item);
        list(QStringLiteral("CBLista2"))->setCurrentText(source);
        box(QStringLiteral("tRicCodFor"))->setText(supplier);
        box(QStringLiteral("tDtMag"))->setText(causal.isEmpty() ? QString() : inYear("15/03"));
        box(QStringLiteral("tCauMag"))->setText(causal);
        // "Avanti" on page two; the search page is step 4.
        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        // The default search starts on the first of March, and the demo's delivery notes come
        // earlier. Moving the start to 1 January lets "Cerca" list them.
        box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
        click(QStringLiteral("CMDRic"));
        // Takes the grid's current row, the first one after the search, to the summary at step 5.
        click(QStringLiteral("CMD9"));
        QCOMPARE(step(), 5);
    }

    // First value of the query, as an int. A null result, such as max() over no rows, reads as 0
    // by QVariant::toInt.
    int count(const QString &sql, const QVariantList &values = {})
    {
        return Sql::value(m_base->database(), sql, values).toInt();
    }

    // From the welcome page to page two for the target at `item`.
    void toSourcePage(int item)
    {
        // "CMD1" leaves the welcome page for page one. "CMD4" passes page one with the chosen
        // target and lands on page two, step 3.
        click(QStringLiteral("CMD1"));
        list(QStringLiteral("CBLista1"))->setCurrentIndex(item);
        click(QStringLiteral("CMD4"));
    }

    // Page two passed with a movement, then every document of the year listed.
    void toSearchWithMovement(int item, const QString &causal, const QString &supplier = QString())
    {
        // The supplier is set first. An empty string here means no supplier, which page two
        // accepts for targets that do not show the supplier frame.
        toSourcePage(item);
        box(QStringLiteral("tRicCodFor"))->setText(supplier);
        box(QStringLiteral("tDtMag"))->setText(inYear("15/03"));
        box(QStringLiteral("tCauMag"))->setText(causal);
        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
        // Lists the year's documents of the current source kind from 1 January, without choosing
        // one.
        click(QStringLiteral("CMDRic"));
    }

private Q_SLOTS:
    // Italian formats give the decimal comma the grid shows ("383,69") and the day/month/year
    // dates the boxes expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Dialogs are installed before any window exists, so no real message box can block. The clock
    // is fixed at 10:00 on 5 March of kYear, a date inside the fiscal year that the final message
    // shows as "05/03/".
    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        Clock::setFixed(QDateTime(QDate(kYear, 3, 5), QTime(10, 0)));
        m_folder = std::make_unique<ProgramFixture>();
        m_base = makeBase(*m_folder, QStringLiteral("MARIO"), QStringLiteral("PC1"));
    }

    // The window is deleted before the base it refers to. The clock and the dialog hook are then
    // given back, so the next test starts from the real clock and no scripted answers.
    void cleanup()
    {
        delete m_window.data();
        m_base.reset();
        m_folder.reset();
        Clock::reset();
        ui::Dialogs::install(nullptr);
    }

    void loadCountsTheWindowAndTheWelcomeCloses()
    {
        // Opening the window adds one to the base's count of open forms, and deleting it takes
        // that one away again. The window counts as open, not as editing.
        const int before = m_base->openFormsCount();
        open();
        QCOMPARE(m_base->openFormsCount(), before + 1);
        QCOMPARE(m_base->editingFormsCount(), 0);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Ambrivo V : Autocomposizione Documenti"));
        QCOMPARE(step(), 1);
        QVERIFY(m_window->page(0)->isVisible() && m_window->page(0)->isEnabled());
        // Only the first page is shown and enabled; each of the other pages is hidden and
        // disabled.
        for (int page = 1; page < WizardFlow::kPages; ++page)
            QVERIFY(!m_window->page(page)->isVisible() && !m_window->page(page)->isEnabled());
        QCOMPARE(child<QPlainTextEdit>(QStringLiteral("Text1"))->toPlainText(), WizardFlow::welcomeText());
        QVERIFY(WizardFlow::welcomeText().startsWith(
            QStringLiteral("Benvenuti nell 'Autocomposizione Guidata dei Documenti :\n\n\nQuesta")));
        // The label shows 26 dots.
        QCOMPARE(child<QLabel>(QStringLiteral("LBL3"))->text(), QString(26, QLatin1Char('.')));

        // The welcome page closes without a question.
        QVERIFY(m_window->close());
        // No box was shown: the close on the welcome page asked nothing.
        QVERIFY(m_dialogs->boxes().isEmpty());
        delete m_window.data();
        QCOMPARE(m_base->openFormsCount(), before);
    }

    // The defaults of page one and the focus on "CMD1" come from the first activation only. A
    // later activation must not put them back over what the user chose.
    void firstActivationOnly()
    {
        open();
        QCOMPARE(list(QStringLiteral("CBLista1"))->currentText(), QStringLiteral("Fattura Immediata"));
        QCOMPARE(m_window->focusWidget(), child(QStringLiteral("CMD1")));
        click(QStringLiteral("CMD1"));
        list(QStringLiteral("CBLista1"))->setCurrentIndex(3);
        list(QStringLiteral("CBLista1"))->setFocus();
        // Back from another window: the choice and the focus stay.
        activate();
        QCOMPARE(list(QStringLiteral("CBLista1"))->currentIndex(), 3);
        QCOMPARE(m_window->focusWidget(), list(QStringLiteral("CBLista1")));
    }

    void closeAsksPastTheWelcomePage()
    {
        open();
        click(QStringLiteral("CMD1"));
        QCOMPARE(step(), 2);
        // The "No" is queued before "CMD5" raises the exit question, which then leaves the window
        // open on step 2.
        m_dialogs->answer(ui::Button::No);
        click(QStringLiteral("CMD5"));
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QCOMPARE(m_dialogs->last().text,
                 QStringLiteral("Si Desidera Interrompere l' Autocomposizione Guidata dei Documenti ?"));
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Uscita da Autocomposizione"));
        QCOMPARE(m_dialogs->last().buttons, ui::Buttons(ui::Button::Yes | ui::Button::No));
        QVERIFY(m_window->isVisible());
        QCOMPARE(step(), 2);

        // Back to the welcome page: no question again.
        click(QStringLiteral("CMD3"));
        QCOMPARE(step(), 1);
        click(QStringLiteral("CMD1"));
        click(QStringLiteral("CMD4"));
        QCOMPARE(step(), 3);
        m_dialogs->answer(ui::Button::Yes);
        QVERIFY(m_window->close());
        QCOMPARE(m_dialogs->boxes().size(), 2);
    }

    void targetChoiceRefillsPageTwo()
    {
        open();
        // The combo's index is not the kind's code: item 2 is target kind 3.
        toSourcePage(2); // "Fattura di Acquisto"
        QCOMPARE(step(), 3);
        QCOMPARE(m_window->flow().targetKind, 3);
        QCOMPARE(items(QStringLiteral("CBLista2")), QStringList{QStringLiteral("Ordine Cliente")});
        QVERIFY(child(QStringLiteral("FRMDatiFor"))->isVisible());
        QVERIFY(child(QStringLiteral("FRMDatiMag"))->isVisible());
        // The supplier frame stands above the warehouse frame when both are shown.
        QVERIFY(child(QStringLiteral("FRMDatiFor"))->y() < child(QStringLiteral("FRMDatiMag"))->y());
        // The supplier's id box is hidden; it carries the id behind the typed code.
        QVERIFY(!child(QStringLiteral("tAppoRicFor"))->isVisible());
        box(QStringLiteral("tRicCodFor"))->setText(QStringLiteral("F001"));
        box(QStringLiteral("tDtMag"))->setText(inYear("15/03"));
        box(QStringLiteral("tCauMag"))->setText(QStringLiteral("CAR"));
        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        // Back to page two with "CMD10". An old message is put on its status bar so the refill
        // below can be seen to clear it.
        click(QStringLiteral("CMD10"));
        child<QStatusBar>(QStringLiteral("ErrBar2"))->showMessage(QStringLiteral("vecchio"));

        // Another kind: the list is replaced, the frames follow the kind, the
        // date is emptied; the supplier and the causal keep what was typed.
        click(QStringLiteral("CMD6"));
        list(QStringLiteral("CBLista1"))->setCurrentIndex(5); // "Preventivo"
        click(QStringLiteral("CMD4"));
        QCOMPARE(items(QStringLiteral("CBLista2")), QStringList{QStringLiteral("Ordine Cliente")});
        QVERIFY(!child(QStringLiteral("FRMDatiFor"))->isVisible());
        QVERIFY(!child(QStringLiteral("FRMDatiMag"))->isVisible());
        // The emptied date shows only its input mask's separators.
        QCOMPARE(box(QStringLiteral("tDtMag"))->displayText(), QStringLiteral("  /  /    "));
        QCOMPARE(box(QStringLiteral("tCauMag"))->text(), QStringLiteral("CAR"));
        QCOMPARE(box(QStringLiteral("tRicCodFor"))->text(), QStringLiteral("F001"));
        QVERIFY(status(QStringLiteral("ErrBar2")).isEmpty());

        click(QStringLiteral("CMD6"));
        list(QStringLiteral("CBLista1"))->setCurrentIndex(0);
        click(QStringLiteral("CMD4"));
        QCOMPARE(items(QStringLiteral("CBLista2")),
                 (QStringList{QStringLiteral("D.D.T."), QStringLiteral("Ordine Cliente"), QStringLiteral("Preventivo")}));
        // The refill selects the first source the target offers.
        QCOMPARE(list(QStringLiteral("CBLista2"))->currentIndex(), 0);
        QVERIFY(!child(QStringLiteral("FRMDatiFor"))->isVisible());
        QVERIFY(child(QStringLiteral("FRMDatiMag"))->isVisible());
    }

    void supplierCodeNameAndId()
    {
        open();
        toSourcePage(7); // "Ordine Fornitore"
        QLineEdit *code = box(QStringLiteral("tRicCodFor"));
        // A lower-case code still finds the supplier. Its id, 2, is stored and the code is written
        // back from that id in upper case.
        code->setText(QStringLiteral("f002"));
        QCOMPARE(box(QStringLiteral("tAppoRicFor"))->text(), QStringLiteral("2"));
        QCOMPARE(code->text(), QStringLiteral("F002")); // written back from the id
        QVERIFY(box(QStringLiteral("tRicDescFor"))->text().startsWith(QStringLiteral("Utensilerie")));

        // A code no supplier has empties the name and keeps the id; "Avanti" refuses it.
        code->setText(QStringLiteral("F0"));
        QVERIFY(box(QStringLiteral("tRicDescFor"))->text().isEmpty());
        QCOMPARE(box(QStringLiteral("tAppoRicFor"))->text(), QStringLiteral("2"));
        click(QStringLiteral("CMD7"));
        QCOMPARE(status(QStringLiteral("ErrBar2")), QStringLiteral("Codice Fornitore Errato"));
        // The refusal puts the focus on the wrong box and stays on step 3.
        QCOMPARE(m_window->focusWidget(), code);
        QCOMPARE(step(), 3);

        // The look-up: the chosen supplier's id, then its code and name, also
        // when it is the supplier the id box already held.
        chooseInLookup(QStringLiteral("F002"));
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(code->text(), QStringLiteral("F002"));
        QVERIFY(!box(QStringLiteral("tRicDescFor"))->text().isEmpty());
        chooseInLookup(QStringLiteral("F003"));
        QTest::mouseDClick(box(QStringLiteral("tRicDescFor")), Qt::LeftButton);
        QCOMPARE(box(QStringLiteral("tAppoRicFor"))->text(), QStringLiteral("3"));
        QCOMPARE(code->text(), QStringLiteral("F003"));
        // Nothing chosen changes nothing.
        onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(code->text(), QStringLiteral("F003"));
        QVERIFY(box(QStringLiteral("tRicDescFor"))->isReadOnly());

        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        // No movement date or causal was typed, so no movement is asked for.
        QVERIFY(!m_window->flow().movementRequested);
        QVERIFY(status(QStringLiteral("ErrBar2")).isEmpty());
    }

    void causalDecodingAndSign()
    {
        open();
        // Item 4 is "D.D.T."; its warehouse frame carries the causal whose sign is checked.
        toSourcePage(4); // "D.D.T."
        QLineEdit *causal = box(QStringLiteral("tCauMag"));
        // Decoding is case-blind, and a code matching no causal empties the description.
        causal->setText(QStringLiteral("car"));
        QCOMPARE(box(QStringLiteral("tDescCauMag"))->text(), QStringLiteral("Carico da Acquisto"));
        causal->setText(QStringLiteral("CA"));
        QVERIFY(box(QStringLiteral("tDescCauMag"))->text().isEmpty());
        chooseInLookup(QStringLiteral("VEN"));
        QTest::mouseDClick(causal, Qt::LeftButton);
        QCOMPARE(causal->text(), QStringLiteral("VEN"));
        QCOMPARE(box(QStringLiteral("tDescCauMag"))->text(), QStringLiteral("Vendita - Scarico Merce"));

        // A loading causal for a delivery note: refused, on the causal.
        causal->setText(QStringLiteral("CAR"));
        box(QStringLiteral("tDtMag"))->setText(inYear("15/03"));
        click(QStringLiteral("CMD7"));
        QCOMPARE(status(QStringLiteral("ErrBar2")), QStringLiteral("Causale con Segno Operazione Errata"));
        QCOMPARE(m_window->focusWidget(), causal);
        QCOMPARE(step(), 3);
        // A date outside the fiscal year, on the date.
        causal->setText(QStringLiteral("SCA"));
        box(QStringLiteral("tDtMag"))->setText(QStringLiteral("31/12/%1").arg(kYear - 1));
        click(QStringLiteral("CMD7"));
        QCOMPARE(status(QStringLiteral("ErrBar2")), QStringLiteral("Data Movimento Magazzino Errata per Esercizio"));
        QCOMPARE(m_window->focusWidget(), box(QStringLiteral("tDtMag")));

        box(QStringLiteral("tDtMag"))->setText(inYear("31/12"));
        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        // A causal and a valid date ask for a movement, and the causal's type is kept for the
        // request.
        QVERIFY(m_window->flow().movementRequested);
        QCOMPARE(m_window->flow().causalType, QStringLiteral("A"));
        QCOMPARE(m_window->flow().sourceKind, 2); // "Ordine Cliente", the first the kind offers
    }

    void searchPage()
    {
        open();
        toSourcePage(0);
        // Passing page two with no supplier and no causal for the first target. The source
        // defaults to kind 1, "D.D.T.".
        click(QStringLiteral("CMD7"));
        QCOMPARE(step(), 4);
        QCOMPARE(m_window->flow().sourceKind, 1);
        QCOMPARE(m_window->flow().gridLayout, QStringLiteral("AutoDDT"));
        QCOMPARE(box(QStringLiteral("Text4"))->text(), QStringLiteral("Scelta del D.D.T. :"));
        // The search defaults run from 1 March to 31 December of kYear.
        QCOMPARE(box(QStringLiteral("RicDT1"))->text(), inYear("01/03"));
        QCOMPARE(box(QStringLiteral("RicDT2"))->text(), inYear("31/12"));
        auto *grid = child<QTableView>(QStringLiteral("GridRic"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Denominazione"));
        // The demo's delivery notes are all before March.
        QCOMPARE(grid->model()->rowCount(), 0);
        // "CMD9" with an empty list refuses on the search page's own bar and stays on step 4.
        click(QStringLiteral("CMD9"));
        QCOMPARE(status(QStringLiteral("ErrBarRic")), QStringLiteral("Nessun Documento da Elaborare...."));
        QCOMPARE(step(), 4);

        box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
        click(QStringLiteral("CMDRic"));
        QVERIFY(status(QStringLiteral("ErrBarRic")).isEmpty());
        // After a search the first row is current, and chosenRow follows it.
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), inYear("12/01"));
        QCOMPARE(grid->model()->index(0, 5).data().toString(), QStringLiteral("742.927"));
        // Amounts follow the Italian locale, with a decimal comma.
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("383,69"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(m_window->chosenRow(), 0);

        // Wrong dates never reach the database: the list stays.
        box(QStringLiteral("RicDT1"))->setText(inYear("31/02"));
        click(QStringLiteral("CMDRic"));
        QCOMPARE(status(QStringLiteral("ErrBarRic")), QStringLiteral("Errore : Data Richiesta Errata"));
        QCOMPARE(m_window->focusWidget(), box(QStringLiteral("RicDT1")));
        box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
        box(QStringLiteral("RicDT2"))->setText(QStringLiteral("31/12/%1").arg(kYear - 1));
        click(QStringLiteral("CMDRic"));
        QCOMPARE(status(QStringLiteral("ErrBarRic")), QStringLiteral("Errore : Data Inizio Richiesta > Data Fine Richiesta"));
        QCOMPARE(m_window->focusWidget(), box(QStringLiteral("RicDT1")));
        QCOMPARE(grid->model()->rowCount(), 3);

        // Back and forward again: the defaults and a new list.
        click(QStringLiteral("CMD10"));
        click(QStringLiteral("CMD7"));
        QCOMPARE(box(QStringLiteral("RicDT1"))->text(), inYear("01/03"));
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    // Every page's boxes apart, and every search list whole in the window.
    void everythingInSight()
    {
        open();
        // Collects the names of the boxes that overlap on a page and prints them before failing,
        // so the message says which boxes collide.
        auto apart = [this](int page) {
            const QStringList overlaps = overlappingBoxes(m_window->page(page));
            if (!overlaps.isEmpty())
                qWarning("page %d: %s", page, qPrintable(overlaps.join(QLatin1Char(' '))));
            return overlaps.isEmpty();
        };
        QVERIFY(apart(0));
        // Each source kind through the first target that offers it.
        for (const SourceKind &source : WizardKinds::sources()) {
            // The first target in list order that offers this source.
            int item = 0;
            while (!WizardKinds::targetAt(item)->offers(source.code))
                ++item;
            click(QStringLiteral("CMD1"));
            QVERIFY(apart(1));
            list(QStringLiteral("CBLista1"))->setCurrentIndex(item);
            click(QStringLiteral("CMD4"));
            QVERIFY(apart(2));
            list(QStringLiteral("CBLista2"))->setCurrentText(source.text);
            box(QStringLiteral("tRicCodFor"))->setText(QStringLiteral("F001"));
            click(QStringLiteral("CMD7"));
            QCOMPARE(step(), 4);
            box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
            click(QStringLiteral("CMDRic"));
            QVERIFY(apart(3));
            auto *grid = child<QTableView>(QStringLiteral("GridRic"));
            QVERIFY(grid->model()->rowCount() > 0);
            // Sources that search taxes show eleven columns; the others show seven.
            QCOMPARE(grid->model()->columnCount(), source.searchesTaxes ? 11 : 7);
            QVERIFY2(clippedColumns(grid).isEmpty(), qPrintable(clippedColumns(grid).join(QLatin1Char(' '))));
            click(QStringLiteral("CMD9"));
            QVERIFY(apart(4));
            // Four back buttons walk from the summary to the welcome page, so the next source
            // starts again with "CMD1".
            click(QStringLiteral("CMD13"));
            click(QStringLiteral("CMD10"));
            click(QStringLiteral("CMD6"));
            click(QStringLiteral("CMD3"));
        }
    }

    // Every field of the wizard carries, for screen readers and automated
    // checks, the label that stands before it, never its frame's title.
    void fieldsNamedAfterTheirLabels()
    {
        open();
        // Expected accessible name of each field, keyed by object name.
        const QHash<QString, QString> expected{
            {"CBLista1", "Scelta del Tipo di Documento da Creare"},
            {"CBLista2", "Scelta del Tipo di Documento da Importare"},
            {"tRicCodFor", "Fornitore"},
            {"tRicDescFor", "Descrizione Fornitore"},
            {"tDtMag", "Data Mov. Maga"},
            {"tCauMag", "Causale"},
            {"tDescCauMag", "Descrizione Causale"},
            {"RicDT1", "Documenti Dal"},
            {"RicDT2", "Al"},
            {"GridRic", "Documenti Trovati"},
        };
        QStringList fields;
        const auto widgets = m_window->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            const bool field = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
                               || qobject_cast<QAbstractItemView *>(widget);
            // Fixed texts and the hidden id box are no fields a person fills.
            if (!field || widget->focusPolicy() == Qt::NoFocus || widget->isHidden() || widget->objectName().isEmpty())
                continue;
            fields << widget->objectName();
            // A field missing from the table expects "?" and so fails here. The final compare
            // catches any name in the table that no field carries.
            const QString name = expected.value(widget->objectName(), QStringLiteral("?"));
            QCOMPARE(widget->accessibleName(), name);
            // What a screen reader reads (a list box's name on Linux is its
            // current entry, its label given apart).
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            // Combo boxes are left out of this check, because a screen reader's name for them is
            // their current entry.
            if (!qobject_cast<QComboBox *>(widget))
                QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        fields.sort();
        QStringList named = expected.keys();
        named.sort();
        QCOMPARE(fields, named);
    }

    void summaryAndComposition()
    {
        open();
        toSearchWithMovement(0, QStringLiteral("VEN"));
        auto *grid = child<QTableView>(QStringLiteral("GridRic"));
        // The second delivery note, dated 3 February with number 2, is the one the summary and the
        // request must carry.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        click(QStringLiteral("CMD9"));
        QCOMPARE(step(), 5);
        const QStringList expected = {
            QStringLiteral("Documento di Partenza : "), QStringLiteral("D.D.T."),
            QStringLiteral("Del    : ") + inYear("03/02"), QStringLiteral("Numero : 2"),
            QStringLiteral("Creazione del Documento :"), QStringLiteral("Fattura Immediata"),
            QStringLiteral("Premere 'Fine' per Elaborare , 'Indietro' per Modificare le Scelte")};
        // The summary labels are numbered from "LBL0" to "LBL6" in the order shown.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(child<QLabel>(QStringLiteral("LBL%1").arg(i))->text(), expected.at(i));

        // No: nothing composed, the summary stays.
        m_dialogs->answer(ui::Button::No);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Si Desidera Eseguire la Creazione del Documento ?"));
        QVERIFY(m_dialogs->last().title.isEmpty());
        QVERIFY(m_composer->requests.isEmpty());
        QCOMPARE(step(), 5);

        // Yes, composed, Yes to another: page one with every choice kept.
        // What the user must still see to comes before the question.
        m_dialogs->clear();
        m_composer->answer.notice = {QStringLiteral("Riga 2 : Riparazione in garanzia")};
        m_composer->answer.uncreditedVat = {QStringLiteral("Codice IVA 22 : IVA della Fattura 2,20, delle Righe 7,20")};
        // The first "Yes" answers "Fine"; the second answers the question about creating other
        // documents, which ends the final message.
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::Yes);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_composer->requests.size(), 1);
        const CompositionRequest &request = m_composer->requests.first();
        QCOMPARE(request.target->code, 1);
        QCOMPARE(request.source->code, 1);
        QCOMPARE(request.targetText, QStringLiteral("Fattura Immediata"));
        QCOMPARE(request.sourceText, QStringLiteral("D.D.T."));
        QCOMPARE(request.sourceDataReg, QDate(kYear, 2, 3));
        QCOMPARE(request.sourceNumInt, 2);
        QCOMPARE(request.sourceNumero, QStringLiteral("2"));
        QVERIFY(request.movementRequested);
        QCOMPARE(request.movementDate, inYear("15/03"));
        QCOMPARE(request.causalCode, QStringLiteral("VEN"));
        QCOMPARE(request.causalType, QStringLiteral("T"));
        // No supplier was typed, so the request carries id 0.
        QCOMPARE(request.supplierId, 0);
        QCOMPARE(m_dialogs->boxes().size(), 2);
        // The notice and the VAT difference each go under their own warning line, before the
        // closing question.
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Fattura Immediata Creato in Automatico \n\nDocumento N. 3"
                                                        "\n\nAttenzione : Righe senza Prezzo di Vendita in Anagrafica, "
                                                        "da Completare a Mano :\nRiga 2 : Riparazione in garanzia"
                                                        "\n\nAttenzione : IVA della Nota di Credito diversa da quella "
                                                        "della Fattura, da Verificare :\nCodice IVA 22 : IVA della "
                                                        "Fattura 2,20, delle Righe 7,20"
                                                        "\n\nSi Desidera Creare altri Documenti ?"));
        // Cleared so the second composition below gets a plain message.
        m_composer->answer.notice.clear();
        m_composer->answer.uncreditedVat.clear();
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Documento Creato in Automatico"));
        QCOMPARE(step(), 2);
        QVERIFY(m_window->page(1)->isVisible() && !m_window->page(4)->isEnabled());
        QCOMPARE(list(QStringLiteral("CBLista1"))->currentIndex(), 0);
        // The search list is still there after the return to page one.
        QCOMPARE(m_window->searchResult().size(), 3);
        // The movement request is used up.
        QVERIFY(!m_window->flow().movementRequested);

        // The same document again, from the summary, without a movement now.
        click(QStringLiteral("CMD4"));
        box(QStringLiteral("tCauMag"))->clear();
        click(QStringLiteral("CMD7"));
        box(QStringLiteral("RicDT1"))->setText(inYear("01/01"));
        click(QStringLiteral("CMDRic"));
        click(QStringLiteral("CMD9"));
        m_dialogs->answer(ui::Button::Yes);
        m_dialogs->answer(ui::Button::No);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_composer->requests.size(), 2);
        QVERIFY(!m_composer->requests.last().movementRequested);
        QVERIFY(m_composer->requests.last().causalCode.isEmpty());
        // No to another: the window closes without the exit question.
        QCOMPARE(step(), 0);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_dialogs->boxes().size(), 4);
    }

    void compositionThatWroteNothing()
    {
        open();
        // Item 2 with supplier "F001" sends supplier id 1 with the request.
        toSearchWithMovement(2, QStringLiteral("CAR"), QStringLiteral("F001"));
        click(QStringLiteral("CMD9"));
        QCOMPARE(child<QLabel>(QStringLiteral("LBL1"))->text(), QStringLiteral("Ordine Cliente"));

        // Nothing written is shown as information with the composer's own text. The window stays
        // on the summary and keeps the movement request for the next try.
        m_composer->answer = {CompositionResult::Status::NothingWritten, QStringLiteral("Nessun documento creato."), {}};
        m_dialogs->answer(ui::Button::Yes);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_composer->requests.last().supplierId, 1);
        QCOMPARE(m_dialogs->last().text, QStringLiteral("Nessun documento creato."));
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(step(), 5);
        // Nothing was stored: the movement is still asked for.
        QVERIFY(m_window->flow().movementRequested);

        // A failure shows the composer's text as a critical box, and the window also stays on the
        // summary.
        m_composer->answer = {CompositionResult::Status::Failed, QStringLiteral("database is locked"), {}};
        m_dialogs->answer(ui::Button::Yes);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("database is locked"));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(step(), 5);
    }
    // One pair of each source kind: the document written, the final message
    // with its date and number, and the movement where one was asked.

    void composesThroughTheWindow_data()
    {
        // Columns: target combo index, source text on page two, supplier code, and causal; an
        // empty causal means no movement.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("causal");
        QTest::newRow("invoice from a ddt") << 0 << QStringLiteral("D.D.T.") << QString() << QStringLiteral("VEN");
        QTest::newRow("purchase invoice from an order")
            << 2 << QStringLiteral("Ordine Cliente") << QStringLiteral("F001") << QStringLiteral("CAR");
        QTest::newRow("customer order from a quote") << 6 << QStringLiteral("Preventivo") << QString() << QString();
        QTest::newRow("credit note from an invoice") << 3 << QStringLiteral("Fattura") << QString() << QString();
        QTest::newRow("credit note from a return note")
            << 3 << QStringLiteral("Bolla di Reso") << QString() << QStringLiteral("RES");
    }

    // Runs the program's real composition over the demo data and checks the database after one
    // "Fine".
    void composesThroughTheWindow()
    {
        QFETCH(int, item);
        QFETCH(QString, source);
        QFETCH(QString, supplier);
        QFETCH(QString, causal);
        openComposing();
        toSummary(item, source, supplier, causal);
        const TargetKind &target = *WizardKinds::targetAt(item);
        const SourceKind &from = *WizardKinds::sourceByText(source);
        const QSqlRecord chosen = m_window->searchResult().at(m_window->chosenRow());
        // Movement headers counted before composing, so exactly one more is expected when a causal
        // was given.
        const int movements = count(QStringLiteral("SELECT count(*) FROM data.MovMagaTes"));

        m_dialogs->answer(ui::Button::Yes);
        // "Yes" to "Fine", then "No" to another document, which closes the window.
        m_dialogs->answer(ui::Button::No);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_dialogs->boxes().size(), 2);
        // The new document's number is the highest one stored on today's date, the fixed 5 March,
        // in the target's header table. The message must show that number.
        const QString number = QStringLiteral("%1").arg(
            count(QStringLiteral("SELECT max(NumInt) FROM data.%1 WHERE DataReg = ?").arg(target.headerTable),
                  {Dates::toIso(Clock::today())}));
        QCOMPARE(m_dialogs->last().text, QStringLiteral("%1 Creato in Automatico \n\nData : 05/03/%2 Numero : %3\n\n"
                                                        "Si Desidera Creare altri Documenti ?")
                                             .arg(target.text)
                                             .arg(kYear)
                                             .arg(number));
        QCOMPARE(step(), 0);
        QVERIFY(!m_window->isVisible());

        // As many rows as the source document, under the new number.
        const QVariantList sourceKey{chosen.value(QStringLiteral("DataReg")), chosen.value(QStringLiteral("NumInt"))};
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM data.%1 WHERE DataReg = ? AND NumInt = ?").arg(target.rowsTable),
                       {Dates::toIso(Clock::today()), number}),
                 count(QStringLiteral("SELECT count(*) FROM data.%1 WHERE DataReg = ? AND NumInt = ?").arg(from.rowsTable),
                       sourceKey));
        // A new movement is written only when a causal was typed.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM data.MovMagaTes")), movements + (causal.isEmpty() ? 0 : 1));
        if (!causal.isEmpty()) {
            // The new header keeps the causal and the movement date of 15 March of kYear.
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM data.%1 WHERE NumInt = ? AND MMidCausaleDoc = ? "
                                          "AND MMDataReg = ?")
                               .arg(target.headerTable),
                           {number, causal, Dates::toIso(QDate(kYear, 3, 15))}),
                     1);
        }
    }

    // The source deleted after the search, or the day moved past the fiscal
    // year while the wizard stood on its summary: the user is told, nothing
    // is stored, no number is taken, and the wizard stays on its summary.
    void nothingComposed_data()
    {
        QTest::addColumn<bool>("sourceGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("source gone since the search") << true << ArchiveComposer::kNothingToCompose;
        // With the clock on 2 January of the next year, today lies past the fiscal year. The
        // message names the fiscal year's bounds.
        QTest::newRow("today past the fiscal year")
            << false << QStringLiteral("Errore : Data Errata per Esercizio (01/01/%1 - 31/12/%1)").arg(kYear);
    }

    void nothingComposed()
    {
        QFETCH(bool, sourceGone);
        QFETCH(QString, message);
        openComposing();
        toSummary(0, QStringLiteral("D.D.T."), QString(), QStringLiteral("VEN"));
        const QSqlRecord chosen = m_window->searchResult().at(m_window->chosenRow());
        // The change comes after the summary is reached, so the window's own checks on the earlier
        // pages have already passed.
        if (sourceGone) {
            Sql::exec(m_base->database(), QStringLiteral("DELETE FROM data.DDTTes WHERE DataReg = ? AND NumInt = ?"),
                      {chosen.value(QStringLiteral("DataReg")), chosen.value(QStringLiteral("NumInt"))});
        } else {
            Clock::setFixed(QDateTime(QDate(kYear + 1, 1, 2), QTime(8, 30)));
        }
        // Invoice headers, the invoice numerator's last value and movement headers, counted just
        // before "Fine".
        const int invoices = count(QStringLiteral("SELECT count(*) FROM data.FATVETes"));
        const int last = count(QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idCodice = 'FATVE'"));
        const int movements = count(QStringLiteral("SELECT count(*) FROM data.MovMagaTes"));

        // A single "Yes" is queued for "Fine"; on this path no question about another document
        // follows.
        m_dialogs->answer(ui::Button::Yes);
        click(QStringLiteral("CMD12"));
        QCOMPARE(m_dialogs->last().text, message);
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(step(), 5);
        // Nothing was stored, so the movement is still asked for.
        QVERIFY(m_window->flow().movementRequested);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM data.FATVETes")), invoices);
        // An unchanged numerator shows that no invoice number was taken.
        QCOMPARE(count(QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idCodice = 'FATVE'")), last);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM data.MovMagaTes")), movements);
    }
};

// Unlike the VAT spread test, this one shows widgets, so it needs the full application object that
// QTEST_MAIN creates.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
