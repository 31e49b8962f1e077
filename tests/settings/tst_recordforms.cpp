// What the three record forms of the company settings share: every way into
// an edit raises the base object's editing counter once and every way out
// lowers it once, with the record's lock taken and given back alongside;
// and each window opens showing its whole toolbar and panel.
#include "DatiAzienda.h"
#include "ModPaga.h"
#include "Numeratori.h"
#include "ProgramState.h"
#include "SettingsFixture.h"

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

namespace {

// Describes how a test builds one of the three forms and drives one edit of it. The factory
// receives the base that the form reports to. The three strings name the box an edit types into
// and the two values typed there.
struct Kind
{
    // Builds a new form bound to the given base, and the caller owns the result.
    // everyWayInAndOutCountsOnce hands it to a QPointer with delete-on-close. The toolbar test and
    // the other station's form hand it to a unique_ptr.
    std::function<RecordForm *(IBase *)> create;
    QString box;   // a box an edit changes
    QString valid; // a value that saves
    QString wrong; // a value a check refuses
};

// Picks the Kind by exact comparison of the name, and any name other than the first two yields the
// Numeratori kind. For ModPaga and Numeratori the refused value is blank, yet the failed-save row
// still expects a status message after typing it.
Kind kindOf(const QString &name)
{
    if (name == QLatin1String("DatiAzienda"))
        return {[](IBase *base) { return new DatiAzienda(base); }, QStringLiteral("tDecEuro"), QStringLiteral("3"),
                QStringLiteral("9")};
    if (name == QLatin1String("ModPaga"))
        return {[](IBase *base) { return new ModPaga(base); }, QStringLiteral("tDesc"), QStringLiteral("Altra"),
                QString()};
    return {[](IBase *base) { return new Numeratori(base); }, QStringLiteral("Progressivo"), QStringLiteral("50"),
            QString()};
}

} // namespace

class TestRecordForms : public QObject
{
    Q_OBJECT

private:
    // Opened afresh in init and closed in cleanup, so each data row starts on its own base with no
    // form open, editing or locked.
    Workstation m_station;

    // Compares two counters at once: forms the base counts as editing, and record locks the
    // station sees. Each path checks both together, so a lock kept without its counter, or a
    // counter kept without its lock, fails the row.
    void expect(int editing, int locks)
    {
        QCOMPARE(m_station.base->editingFormsCount(), editing);
        QCOMPARE(m_station.locks(), locks);
    }

private Q_SLOTS:
    void init() { m_station.open(); }
    // Clears the ending flag before closing the station, because the "program ends" row sets it
    // and the next row must start with the program running.
    void cleanup()
    {
        ProgramState::setEnding(false);
        m_station.close();
    }

    // Builds 3 windows times 7 paths, 21 rows. It then adds three new-record rows for ModPaga
    // alone, the only one of the three toolbars with a BNuovo tool.
    void everyWayInAndOutCountsOnce_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("path");
        for (const char *window : {"DatiAzienda", "ModPaga", "Numeratori"}) {
            for (const char *path : {"save", "cancel", "failed save then cancel", "close: No, then Yes",
                                     "refused lock", "program ends", "closed by its owner"})
                QTest::addRow("%s, %s", window, path) << QString::fromLatin1(window) << QString::fromLatin1(path);
        }
        for (const char *path : {"new, save", "new, cancel", "new, close"})
            QTest::addRow("ModPaga, %s", path) << QStringLiteral("ModPaga") << QString::fromLatin1(path);
    }

    // Builds the form delete-on-close and watches it through a QPointer. The closing checks can
    // then wait for its deletion and compare the open-forms count with the value taken before it
    // existed.
    void everyWayInAndOutCountsOnce()
    {
        QFETCH(QString, window);
        QFETCH(QString, path);
        const Kind kind = kindOf(window);
        // Read before the form is created, since the count grows by one as soon as the form is
        // shown.
        const int open = m_station.base->openFormsCount();
        QPointer<RecordForm> form = kind.create(m_station.base.get());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        QCOMPARE(m_station.base->openFormsCount(), open + 1);
        // Showing a form neither enters an edit nor takes a record lock.
        expect(0, 0);

        // Another user at another workstation edits the same record first. This form's BModifica
        // then leaves it out of edit mode, with Modifica still enabled and Salva disabled. The one
        // lock counted is theirs, and this base's editing counter stays 0.
        if (path == QLatin1String("refused lock")) {
            auto other = m_station.other(QStringLiteral("MARIO"), QStringLiteral("PC2"));
            std::unique_ptr<RecordForm> theirs(kind.create(other.get()));
            QVERIFY(click(*theirs, QStringLiteral("BModifica")));
            QCOMPARE(other->editingFormsCount(), 1);
            QVERIFY(click(*form, QStringLiteral("BModifica")));
            QVERIFY(!form->editor().isEditing());
            QVERIFY(form->action(QStringLiteral("BModifica"))->isEnabled());
            QVERIFY(!form->action(QStringLiteral("BSalva"))->isEnabled());
            expect(0, 1);
            // The other form cancels, so its lock is given back before the common end checks. The
            // unique_ptr deletes that form when the branch ends.
            QVERIFY(click(*theirs, QStringLiteral("BAnnulla")));
            QCOMPARE(other->editingFormsCount(), 0);
        } else if (path.startsWith(QLatin1String("new"))) {
            // A new record raises the editing counter but, unlike BModifica on a stored record,
            // takes no lock: expect(1, 0).
            QVERIFY(click(*form, QStringLiteral("BNuovo")));
            expect(1, 0);
            type(*form, QStringLiteral("tCod"), QStringLiteral("NUOVA"));
            type(*form, QStringLiteral("tDesc"), QStringLiteral("Nuova"));
            if (path.endsWith(QLatin1String("save")))
                QVERIFY(click(*form, QStringLiteral("BSalva")));
            else if (path.endsWith(QLatin1String("cancel")))
                QVERIFY(click(*form, QStringLiteral("BAnnulla")));
            else {
                // The scripted Yes answers the box the close raises, so close succeeds and ends
                // the new-record edit.
                m_station.dialogs->answer(ui::Button::Yes);
                QVERIFY(form->close());
            }
            expect(0, 0);
        } else {
            // Every other path first enters an edit of the current record, which means one editing
            // form and one lock.
            QVERIFY(click(*form, QStringLiteral("BModifica")));
            expect(1, 1);
            if (path == QLatin1String("save")) {
                type(*form, kind.box, kind.valid);
                QVERIFY(click(*form, QStringLiteral("BSalva")));
                // An empty status line after Salva is how the row sees that the save was accepted.
                QCOMPARE(form->statusText(), QString());
            } else if (path == QLatin1String("cancel")) {
                type(*form, kind.box, kind.valid);
                QVERIFY(click(*form, QStringLiteral("BAnnulla")));
            } else if (path == QLatin1String("failed save then cancel")) {
                // A refused save leaves the form editing and locked, so only the cancel after it
                // brings both counters back.
                type(*form, kind.box, kind.wrong);
                QVERIFY(click(*form, QStringLiteral("BSalva")));
                QVERIFY(!form->statusText().isEmpty());
                expect(1, 1);
                QVERIFY(click(*form, QStringLiteral("BAnnulla")));
            } else if (path == QLatin1String("close: No, then Yes")) {
                // No to the close box keeps the form open, editing and locked. Yes then lets the
                // close go through and releases both.
                m_station.dialogs->answer(ui::Button::No);
                QVERIFY(!form->close());
                expect(1, 1);
                m_station.dialogs->answer(ui::Button::Yes);
                QVERIFY(form->close());
            } else if (path == QLatin1String("program ends")) {
                // With the program ending, closing asks nothing: the box log is cleared and must
                // stay empty, yet counter and lock still come back to 0.
                ProgramState::setEnding(true);
                m_station.dialogs->clear();
                QVERIFY(form->close());
                QVERIFY(m_station.dialogs->boxes().isEmpty());
            } else {
                // Deletes the form with no close event at all. The row still expects the counter
                // and the lock back, and the QPointer goes null.
                delete form.data();
            }
            expect(0, 0);
        }
        // Rows that left the form alive close it here. Delete-on-close deletes it later, hence
        // QTRY_VERIFY waits for the pointer to clear.
        if (form)
            form->close();
        QTRY_VERIFY(form.isNull());
        // Back to the count read before the form existed, so a deleted form is no longer counted
        // as open.
        QCOMPARE(m_station.base->openFormsCount(), open);
        expect(0, 0);
    }

    // Reads each toolbar as one string: its object name, a colon, then name=text of every action
    // joined by "|". The string is compared whole with the table below, so tool order and the
    // blanks inside captions such as "  Modifica  " are checked too.
    void windowsOpenShowingTheirWholeToolbar()
    {
        const QMap<QString, QString> toolbars = {
            {QStringLiteral("DatiAzienda"), QStringLiteral("Toolbar:BModifica=  Modifica  |BAnnulla=Annulla|BSalva=Salva|BEsci=Esci")},
            {QStringLiteral("ModPaga"), QStringLiteral("AnagToolbar:BNuovo=Nuovo|BModifica= Modifica |BAnnulla=Annulla|"
                                                       "BSalva=Salva|BElimina=Elimina|BPrimo=Primo|BIndietro=Prec.|"
                                                       "BAvanti=Succ.|BUltimo=Ultimo|BEsci=Esci")},
            {QStringLiteral("Numeratori"), QStringLiteral("AnagToolbar:BModifica=Modifica|BAnnulla=Annulla|BSalva=Salva|"
                                                          "BPrimo=Primo|BIndietro=Prec.|BAvanti=Succ.|BUltimo=Ultimo|"
                                                          "BEsci=Esci")},
        };
        for (const char *name : {"DatiAzienda", "ModPaga", "Numeratori"}) {
            // Owned by a unique_ptr, so each form is deleted before the next one is made.
            std::unique_ptr<RecordForm> form(kindOf(QString::fromLatin1(name)).create(m_station.base.get()));
            form->show();
            auto *toolbar = form->findChild<QToolBar *>();
            QStringList tools;
            for (QAction *action : toolbar->actions())
                tools << action->objectName() + QLatin1Char('=') + action->text();
            QCOMPARE(toolbar->objectName() + QLatin1Char(':') + tools.join(QLatin1Char('|')),
                     toolbars.value(QString::fromLatin1(name)));
            QVERIFY2(wholeToolbarShows(*form), name);
            // The form must be at least as wide as its toolbar's size hint. Each line edit visible
            // within the form must be at least as wide as its minimum size hint.
            QVERIFY2(form->width() >= form->findChild<QToolBar *>()->sizeHint().width(), name);
            for (QWidget *child : form->findChildren<QLineEdit *>()) {
                if (child->isVisibleTo(form.get()))
                    QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(child->objectName()));
            }
        }
    }
};

QTEST_MAIN(TestRecordForms)
#include "tst_recordforms.moc"
