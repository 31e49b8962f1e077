// The payment methods window: the checks with every message, a new method
// and a stored one, an empty table that opens on a new method, deletion
// with its lock message, and the question when the window closes in edit.
#include "ModPaga.h"
#include "PaymentMethods.h"
#include "SettingsFixture.h"

#include <QCheckBox>

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

// TestPayments runs every slot against m_station, which init opens before each slot and cleanup
// closes after it. The slots expect what open() leaves in data.ModPag: four stored methods, with
// 30DF first.
class TestPayments : public QObject
{
    Q_OBJECT

private:
    // m_station is the workstation shared by every slot. The tests read its base counters, queued
    // dialog answers, lock count and SQL helpers to see what the window did.
    Workstation m_station;

    // methods() counts the rows in data.ModPag straight from the database, so it shows what was
    // stored rather than what the window displays.
    int methods() const { return m_station.count(QStringLiteral("SELECT count(*) FROM data.ModPag")); }

    // Fills a method's boxes: code, description, instalments, days R1..R12 ("" leaves a box empty).
    static void fill(QWidget &window, const QString &code, const QString &description, const QString &rate,
                     const QStringList &days)
    {
        // fill() sets each box by its object name. days.value(i - 1) returns an empty string past
        // the end of the list, so a two-day list fills R1 and R2 and empties every later box up to
        // kDueDays.
        type(window, QStringLiteral("tCod"), code);
        type(window, QStringLiteral("tDesc"), description);
        type(window, QStringLiteral("tRate"), rate);
        for (int i = 1; i <= PaymentMethods::kDueDays; ++i)
            type(window, QStringLiteral("R%1").arg(i), days.value(i - 1));
    }

private Q_SLOTS:
    // open() runs before every slot and close() after it, so a slot sees none of the rows an
    // earlier slot added or deleted.
    void init() { m_station.open(); }
    void cleanup() { m_station.close(); }

    // Each row gives whether the record is new, what was typed, and the expected message and
    // column; an empty message and column mean the check passes. The row "code stored, new"
    // expects lower-case 30df to clash with the stored 30DF. The same code passes in Edit state.
    void checksOfAMethod_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::newRow("valid") << true << "NEW" << "Nuova" << "2" << QStringList{"30", "60"} << "" << "";
        // A code made of one space is expected to count as not inserted, with the column Codice
        // named.
        QTest::newRow("no code") << true << " " << "Nuova" << "" << QStringList{} << "Codice non Inserito" << "Codice";
        QTest::newRow("code stored, new") << true << "30df" << "Nuova" << "" << QStringList{} << "Codice già esistente"
                                          << "Codice";
        QTest::newRow("code stored, edited") << false << "30DF" << "30 gg" << "1" << QStringList{"30"} << "" << "";
        QTest::newRow("no description") << true << "NEW" << "" << "" << QStringList{} << "Descrizione non Inserita"
                                        << "Desc";
        // Days without instalments give a message but name no column, unlike the code and
        // description checks.
        QTest::newRow("days, no instalments") << true << "NEW" << "Nuova" << "" << QStringList{"30"}
                                              << "Numero Rate non Inserito" << "";
        QTest::newRow("no instalments, no days") << true << "NEW" << "Nuova" << "" << QStringList{} << "" << "";
        // Two instalments against three days is a count mismatch, and so is one instalment with no
        // day at all.
        QTest::newRow("two instalments, three days") << true << "NEW" << "Nuova" << "2" << QStringList{"30", "60", "90"}
                                                     << "Numero Rate Diverso da Giorni Scadenze Rate" << "";
        QTest::newRow("one instalment, no day") << true << "NEW" << "Nuova" << "1" << QStringList{}
                                                << "Numero Rate Diverso da Giorni Scadenze Rate" << "";
        // Three instalments with days 30, 60, empty and 120 hit the gap message rather than the
        // count message. The empty third box is what is checked here.
        QTest::newRow("a gap in the days") << true << "NEW" << "Nuova" << "3" << QStringList{"30", "60", "", "120"}
                                           << "Giorni di Scadenza Rate non Inserite Correttamente" << "";
        // Instalments that are not a number are expected to give the count-mismatch message, not a
        // separate message of their own.
        QTest::newRow("instalments not a number") << true << "NEW" << "Nuova" << "x" << QStringList{}
                                                  << "Numero Rate Diverso da Giorni Scadenze Rate" << "";
        // Twelve instalments with twelve days is expected to pass.
        QTest::newRow("twelve instalments") << true << "NEW" << "Nuova" << "12"
                                            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}
                                            << "" << "";
    }

    // Builds typed with the column names the editor uses. It then calls checkPaymentMethod
    // directly on the station's database and compares the (message, column) pair that said() turns
    // the result into.
    void checksOfAMethod()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, rate);
        QFETCH(QStringList, days);
        QFETCH(QString, message);
        QFETCH(QString, column);
        RecordEditor::Typed typed{{QStringLiteral("Codice"), code},
                                  {QStringLiteral("Desc"), description},
                                  {QStringLiteral("Rate"), rate}};
        // dueDayColumn(i) names each day column. Missing days go in as empty strings, so every day
        // column is present in typed, as it would be from the form.
        for (int i = 1; i <= PaymentMethods::kDueDays; ++i)
            typed.insert(PaymentMethods::dueDayColumn(i), days.value(i - 1));
        // The state decides whether an existing code counts as a clash: New refuses it, Edit
        // accepts the record's own code.
        const RecordEditor::State state = isNew ? RecordEditor::State::New : RecordEditor::State::Edit;
        QCOMPARE(said(PaymentMethods::checkPaymentMethod(m_station.base->database(), state, typed)),
                 qMakePair(message, column));
        // Only the "no instalments, no days" row reaches this check. The check is expected to have
        // written "0" into typed's Rate entry, which is why typed is read again after the call.
        if (rate.isEmpty() && days.isEmpty() && message.isEmpty())
            QCOMPARE(typed.value(QStringLiteral("Rate")), QStringLiteral("0"));
    }

    // The window opens on 30DF with FRMDati disabled, so nothing can be typed until BNuovo or
    // BModifica is clicked.
    void newAndStoredMethods()
    {
        ModPaga window(m_station.base.get());
        showActive(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Ambrivo V: Modalità Pagamento"));
        QCOMPARE(text(window, "tCod"), QStringLiteral("30DF"));
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("FRMDati"))->isEnabled());

        // A new method whose code is stored: the message, the code selected.
        QVERIFY(click(window, QStringLiteral("BNuovo")));
        // A new record counts as one editing form but takes no lock. locks() rises only when a
        // stored record is edited, as checked further down.
        QCOMPARE(m_station.base->editingFormsCount(), 1);
        QCOMPARE(m_station.locks(), 0);
        // "vista" is expected to clash with a stored code. The save fails, focus returns to tCod,
        // and the table keeps its four rows.
        fill(window, QStringLiteral("vista"), QStringLiteral("Altra"), QString(), {});
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QCOMPARE(window.statusText(), QStringLiteral("Codice già esistente"));
        QCOMPARE(focused(window), QStringLiteral("tCod"));
        QCOMPARE(methods(), 4);

        // No instalments and no days: stored with 0 instalments, and shown.
        type(window, QStringLiteral("tCod"), QStringLiteral("ANT"));
        window.findChild<QCheckBox *>(QStringLiteral("tFineMese"))->setChecked(true);
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QCOMPARE(window.statusText(), QString());
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(text(window, "tCod"), QStringLiteral("ANT"));
        QCOMPARE(text(window, "tRate"), QStringLiteral("0"));
        // The query joins Rate and FineMese with '/', so 0 instalments and a checked box read
        // "0/1".
        QCOMPARE(m_station.value(QStringLiteral("SELECT Rate || '/' || FineMese FROM data.ModPag WHERE Codice = 'ANT'"))
                     .toString(),
                 QStringLiteral("0/1"));

        // A stored method: under its lock, its code cannot change.
        QVERIFY(click(window, QStringLiteral("BPrimo")));
        QVERIFY(click(window, QStringLiteral("BAvanti")));
        const QString code = text(window, "tCod");
        QVERIFY(click(window, QStringLiteral("BModifica")));
        QVERIFY(!box(window, QStringLiteral("tCod"))->isEnabled());
        QCOMPARE(m_station.locks(), 1);
        // The one usr.Accessi row with a table names the module, the form description, the table,
        // the key value and the key type. Its last field must equal the literal shown.
        QCOMPARE(m_station.value(QStringLiteral("SELECT Modulo || '|' || DescFrm || '|' || Tabella || '|' || ValChiave1 "
                                                "|| '|' || TipoChiave1 || '|' || ValChiave2 FROM usr.Accessi "
                                                "WHERE Tabella IS NOT NULL"))
                     .toString(),
                 QStringLiteral("AMBRIVO V|Modalità Pagamento|ModPag|%1|1|:_:").arg(code));
        // Typing a day into R4 alone makes the days disagree with the stored instalments. The save
        // is refused and the lock stays held.
        type(window, QStringLiteral("R4"), QStringLiteral("99"));
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QCOMPARE(window.statusText(), QStringLiteral("Numero Rate Diverso da Giorni Scadenze Rate"));
        QCOMPARE(m_station.locks(), 1);
        // Cancel drops the typed day and releases the lock and the editing count.
        // isEnabledTo(FRMDati) checks only tCod's own state up to that frame, since the frame
        // itself is disabled again once the edit ends.
        QVERIFY(click(window, QStringLiteral("BAnnulla")));
        QCOMPARE(window.statusText(), QString());
        QVERIFY(box(window, QStringLiteral("tCod"))->isEnabledTo(window.findChild<QWidget *>(QStringLiteral("FRMDati"))));
        QCOMPARE(text(window, "R4"), QString());
        QCOMPARE(m_station.locks(), 0);
        QCOMPARE(m_station.base->editingFormsCount(), 0);

        // The ends of the table stay where they are.
        QVERIFY(click(window, QStringLiteral("BUltimo")));
        const QString last = text(window, "tCod");
        QVERIFY(click(window, QStringLiteral("BAvanti")));
        QCOMPARE(text(window, "tCod"), last);
        QVERIFY(click(window, QStringLiteral("BPrimo")));
        QVERIFY(click(window, QStringLiteral("BIndietro")));
        QCOMPARE(text(window, "tCod"), QStringLiteral("30DF"));
    }

    // Every method is deleted before the window is built, so it opens with nothing to show.
    void anEmptyTableOpensOnANewMethod()
    {
        Sql::exec(m_station.base->database(), QStringLiteral("DELETE FROM data.ModPag"));
        ModPaga window(m_station.base.get());
        showActive(window);
        // With no stored method, the window starts in New state with Save and Cancel enabled and
        // counts as one editing form.
        QVERIFY(window.editor().state() == RecordEditor::State::New);
        QVERIFY(window.action(QStringLiteral("BSalva"))->isEnabled());
        QVERIFY(window.action(QStringLiteral("BAnnulla"))->isEnabled());
        QCOMPARE(m_station.base->editingFormsCount(), 1);

        // Activated again while typing: what was typed stays, counted once.
        type(window, QStringLiteral("tCod"), QStringLiteral("RD"));
        // A WindowActivate event sent straight to the window must not reload the record or add a
        // second editing count.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activate);
        QCOMPARE(text(window, "tCod"), QStringLiteral("RD"));
        QCOMPARE(m_station.base->editingFormsCount(), 1);

        // Cancel: a new method again, still counted once.
        QVERIFY(click(window, QStringLiteral("BAnnulla")));
        QVERIFY(window.editor().state() == RecordEditor::State::New);
        QCOMPARE(text(window, "tCod"), QString());
        QCOMPARE(m_station.base->editingFormsCount(), 1);

        // The first method saved stays shown.
        fill(window, QStringLiteral("RD"), QStringLiteral("Rimessa Diretta"), QStringLiteral("1"), {QStringLiteral("0")});
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QCOMPARE(window.statusText(), QString());
        QVERIFY(!window.editor().isEditing());
        QCOMPARE(text(window, "tCod"), QStringLiteral("RD"));
        QCOMPARE(m_station.base->editingFormsCount(), 0);

        // Deleting the only method starts a new one at once.
        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(click(window, QStringLiteral("BElimina")));
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Si Desidera Cancellare la Modalità di Pagamento?"));
        QCOMPARE(methods(), 0);
        // Deleting the only method puts the window straight into New state, counted once, with
        // Cancel enabled.
        QVERIFY(window.editor().state() == RecordEditor::State::New);
        QVERIFY(window.action(QStringLiteral("BAnnulla"))->isEnabled());
        QCOMPARE(m_station.base->editingFormsCount(), 1);

        // Closing on the new method asks with its own words.
        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(window.close());
        QCOMPARE(m_station.dialogs->last().text,
                 QStringLiteral("E' Stato Inserito una Nuova Modalità.\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(m_station.base->editingFormsCount(), 0);
    }

    // The current window moves to the last method. A second workstation, built by m_station.other,
    // then takes that method's lock.
    void deletionAndItsLock()
    {
        ModPaga window(m_station.base.get());
        window.show();
        QVERIFY(click(window, QStringLiteral("BUltimo")));
        const QString held = text(window, "tCod");

        // Held by another workstation: the message, nothing deleted, no question.
        auto other = m_station.other(QStringLiteral("MARIO"), QStringLiteral("PC2"));
        ModPaga theirs(other.get());
        // findKey positions their editor on the held code and refresh() shows it. Their BModifica
        // then takes the lock.
        QVERIFY(theirs.editor().findKey({{QStringLiteral("Codice"), held}}));
        theirs.refresh();
        QVERIFY(click(theirs, QStringLiteral("BModifica")));
        QVERIFY(theirs.editor().isEditing());
        // The boxes are cleared so that the single box counted next proves no confirmation
        // question was asked before the lock message.
        m_station.dialogs->clear();
        QVERIFY(click(window, QStringLiteral("BElimina")));
        QCOMPARE(m_station.dialogs->boxes().size(), 1);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Dato in Modifica da Altro Utente. Impossibile Eliminare"));
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(methods(), 4);
        // Their Cancel releases the lock, so the next deletions reach the question.
        QVERIFY(click(theirs, QStringLiteral("BAnnulla")));

        // No keeps it; Yes deletes it and shows the first method.
        m_station.dialogs->answer(ui::Button::No);
        QVERIFY(click(window, QStringLiteral("BElimina")));
        QCOMPARE(methods(), 4);
        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(click(window, QStringLiteral("BElimina")));
        QCOMPARE(methods(), 3);
        QCOMPARE(m_station.count(QStringLiteral("SELECT count(*) FROM data.ModPag WHERE Codice = ?"), {held}), 0);
        QCOMPARE(text(window, "tCod"), QStringLiteral("30DF"));
        QCOMPARE(m_station.locks(), 0);
        QCOMPARE(m_station.base->editingFormsCount(), 0);
    }

    // The window shows 30DF before the database row is changed underneath it.
    void anEditStartsFromTheRecordAsStoredNow()
    {
        ModPaga window(m_station.base.get());
        window.show();
        QCOMPARE(text(window, "tCod"), QStringLiteral("30DF"));

        // Changed by another workstation after it was shown: the edit starts from the change.
        Sql::exec(m_station.base->database(), QStringLiteral("UPDATE data.ModPag SET \"Desc\" = 'Cambiata altrove' "
                                                             "WHERE Codice = '30DF'"));
        // BModifica reads the stored row again, so the edit starts from the changed description,
        // not the one shown.
        QVERIFY(click(window, QStringLiteral("BModifica")));
        QCOMPARE(text(window, "tDesc"), QStringLiteral("Cambiata altrove"));
        QVERIFY(click(window, QStringLiteral("BAnnulla")));

        // Deleted meanwhile: no edit, no lock, no count, and the list is read again.
        Sql::exec(m_station.base->database(), QStringLiteral("DELETE FROM data.ModPag WHERE Codice = '30DF'"));
        QVERIFY(click(window, QStringLiteral("BModifica")));
        QVERIFY(!window.editor().isEditing());
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);
        QCOMPARE(window.editor().count(), 3);
        QVERIFY(text(window, "tCod") != QStringLiteral("30DF"));
    }

    // No keeps the window open, so close() returns false and the typed description stays.
    void closingAStoredMethodInEdit()
    {
        ModPaga window(m_station.base.get());
        window.show();
        QVERIFY(click(window, QStringLiteral("BModifica")));
        type(window, QStringLiteral("tDesc"), QStringLiteral("Cambiata"));
        m_station.dialogs->answer(ui::Button::No);
        QVERIFY(!window.close());
        QCOMPARE(m_station.dialogs->last().text,
                 QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(text(window, "tDesc"), QStringLiteral("Cambiata"));
        // Yes closes the window and releases the lock and the count. The database keeps the stored
        // description, so the typed change was dropped, not saved.
        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(window.close());
        QCOMPARE(m_station.locks(), 0);
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.value(QStringLiteral("SELECT \"Desc\" FROM data.ModPag WHERE Codice = '30DF'")).toString(),
                 QStringLiteral("30 gg Data Fattura"));
    }
};

// QTEST_MAIN builds a main that runs every private slot. The moc include is needed because
// TestPayments declares Q_OBJECT inside this .cpp.
QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
