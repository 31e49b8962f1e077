// The places window: three grids linked master to detail, codes and names
// in capitals, new rows tied to their parents, the database's refusals as
// the window's messages, edits abandoned when the user turns to another
// grid, and the questions when the window closes with unsaved changes.
#include "ModelChecks.h"
#include "Localita.h"
#include "SettingsFixture.h"

#include <QTableView>

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

namespace {

// codes() collects the code of each row that storedRow returns, so rows without a stored record,
// such as the blank row at the end, are skipped.
QStringList codes(const Localita &window, PlaceLevel level)
{
    QStringList list;
    PlacesGridModel *model = window.model(level);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (const auto stored = model->storedRow(row))
            list << stored->code;
    }
    return list;
}

// rowOf() is the code's index in codes(), or -1 when the code is absent. It equals the grid row
// only while every stored row comes before the blank one.
int rowOf(const Localita &window, PlaceLevel level, const QString &code)
{
    return int(codes(window, level).indexOf(code));
}

// Changing the current index is what the window reacts to. The tests move off a row to make it
// stored, and move in an upper grid to reload the grids below.
void moveTo(Localita &window, PlaceLevel level, int row)
{
    window.grid(level)->setCurrentIndex(window.model(level)->index(row, 0));
}

int currentRow(const Localita &window, PlaceLevel level)
{
    return window.grid(level)->currentIndex().row();
}

// Types a row's two columns in a grid, as its cell editors would leave them.
void typeRow(Localita &window, PlaceLevel level, int row, const QString &code, const QString &name)
{
    // The row is made current first, as when a user types into it. Both setData calls must accept
    // the values for the test to go on.
    moveTo(window, level, row);
    PlacesGridModel *model = window.model(level);
    QVERIFY(model->setData(model->index(row, 0), code));
    QVERIFY(model->setData(model->index(row, 1), name));
}

// The blank row at the end of a grid.
int newRow(const Localita &window, PlaceLevel level)
{
    // newRow() takes the blank row to sit right after the stored rows, so its index is the number
    // of stored codes.
    return int(codes(window, level).size());
}

} // namespace

// TestPlaces opens a fresh station per slot through init and cleanup. The grids expect one state,
// IT, with BG, BS, CO, MB and MI as its provinces.
class TestPlaces : public QObject
{
    Q_OBJECT

private:
    Workstation m_station;

    // stored() joins each record's values with '|', one string per row, so a query's result can be
    // compared with a plain list.
    QStringList stored(const QString &sql) const
    {
        QStringList rows;
        for (const QSqlRecord &record : Sql::records(m_station.base->database(), sql)) {
            QStringList values;
            for (int i = 0; i < record.count(); ++i)
                values << record.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

private Q_SLOTS:
    void init() { m_station.open(); }
    void cleanup() { m_station.close(); }

    void gridsFollowTheCurrentStateAndProvince()
    {
        // The open-forms count is taken before the window is built. Showing the window adds one,
        // and destroying it through reset() brings the count back.
        const int open = m_station.base->openFormsCount();
        auto window = std::make_unique<Localita>(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(window.get());
        window->show();
        QCOMPARE(m_station.base->openFormsCount(), open + 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("Ambrivo V: Località geografiche"));
        QCOMPARE(codes(*window, PlaceLevel::State), QStringList{QStringLiteral("IT")});
        // With IT and its first province, BG, current, the postal-code grid lists BG's two codes.
        QCOMPARE(codes(*window, PlaceLevel::Province), (QStringList{"BG", "BS", "CO", "MB", "MI"}));
        QCOMPARE(codes(*window, PlaceLevel::PostalCode), (QStringList{"24047", "24121"}));
        QCOMPARE(window->model(PlaceLevel::Province)->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Nome Provincia"));

        moveTo(*window, PlaceLevel::Province, rowOf(*window, PlaceLevel::Province, QStringLiteral("MI")));
        QCOMPARE(codes(*window, PlaceLevel::PostalCode), (QStringList{"20099", "20121", "20151"}));

        // The blank row of the states: no state, so no provinces and no postal codes.
        moveTo(*window, PlaceLevel::State, newRow(*window, PlaceLevel::State));
        QVERIFY(codes(*window, PlaceLevel::Province).isEmpty());
        QVERIFY(codes(*window, PlaceLevel::PostalCode).isEmpty());
        moveTo(*window, PlaceLevel::State, 0);
        QCOMPARE(codes(*window, PlaceLevel::Province).size(), 5);

        // The window edits without locks and without counting as in edit.
        typeRow(*window, PlaceLevel::Province, 0, QStringLiteral("BG"), QStringLiteral("Bergamo e provincia"));
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);
        moveTo(*window, PlaceLevel::Province, 1);
        QCOMPARE(m_station.value(QStringLiteral("SELECT Descrizione FROM data.Provincie WHERE id = 'BG'")).toString(),
                 QStringLiteral("BERGAMO E PROVINCIA"));
        window.reset();
        QCOMPARE(m_station.base->openFormsCount(), open);
    }

    void newRowsInCapitalsUnderTheirParents()
    {
        Localita window(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(&window);
        window.show();

        // A state typed in lower case is stored in capitals, code and name.
        const int state = newRow(window, PlaceLevel::State);
        // Leaving the new row stores FR and FRANCIA in capitals. state + 1 is the blank row that
        // follows it once it is stored.
        typeRow(window, PlaceLevel::State, state, QStringLiteral("fr"), QStringLiteral("francia"));
        moveTo(window, PlaceLevel::State, state + 1);
        QCOMPARE(stored(QStringLiteral("SELECT id, Descrizione FROM data.Stati WHERE id = 'FR'")),
                 QStringList{QStringLiteral("FR|FRANCIA")});
        QCOMPARE(window.model(PlaceLevel::State)->shownRow(state).name, QStringLiteral("FRANCIA"));

        // A new province takes the current state without the user typing it.
        moveTo(window, PlaceLevel::State, state);
        QVERIFY(codes(window, PlaceLevel::Province).isEmpty());
        typeRow(window, PlaceLevel::Province, 0, QStringLiteral("idf"), QStringLiteral("île-de-france"));
        moveTo(window, PlaceLevel::Province, 1);
        QCOMPARE(stored(QStringLiteral("SELECT idStato, id, Descrizione FROM data.Provincie WHERE idStato = 'FR'")),
                 QStringList{QStringLiteral("FR|IDF|ÎLE-DE-FRANCE")});

        // A postal code takes both parents and keeps its case; its place name is capitalised.
        moveTo(window, PlaceLevel::Province, 0);
        typeRow(window, PlaceLevel::PostalCode, 0, QStringLiteral("75001a"), QStringLiteral("paris louvre"));
        moveTo(window, PlaceLevel::PostalCode, 1);
        QCOMPARE(stored(QStringLiteral("SELECT idStato, idProvincia, CAP, Descrizione FROM data.CAP WHERE idStato = 'FR'")),
                 QStringList{QStringLiteral("FR|IDF|75001a|PARIS LOUVRE")});
        QVERIFY(m_station.dialogs->boxes().isEmpty());
    }

    void refusedRowsKeepTheUserOnThem()
    {
        Localita window(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(&window);
        window.show();
        const int state = newRow(window, PlaceLevel::State);
        typeRow(window, PlaceLevel::State, state, QStringLiteral("it"), QStringLiteral("altra italia"));
        // Moving off a refused row shows the database's refusal as a critical box. QTRY_COMPARE
        // waits on the event loop for the grid to return to that row, and the table still holds
        // one state.
        moveTo(window, PlaceLevel::State, 0);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Codice Stato Duplicato"));
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QTRY_COMPARE(currentRow(window, PlaceLevel::State), state);
        QCOMPARE(m_station.count(QStringLiteral("SELECT count(*) FROM data.Stati")), 1);

        // A name left empty.
        PlacesGridModel *states = window.model(PlaceLevel::State);
        QVERIFY(states->setData(states->index(state, 0), QStringLiteral("de")));
        QVERIFY(states->setData(states->index(state, 1), QString()));
        moveTo(window, PlaceLevel::State, 0);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Inserire Entrambi i Campi"));
        QTRY_COMPARE(currentRow(window, PlaceLevel::State), state);
        QCOMPARE(m_station.count(QStringLiteral("SELECT count(*) FROM data.Stati")), 1);

        // Duplicates of a province and of a postal code, by their parents.
        states->abandonChanges();
        moveTo(window, PlaceLevel::State, 0);
        const int province = newRow(window, PlaceLevel::Province);
        // "mi" under IT becomes MI and clashes with the stored province.
        typeRow(window, PlaceLevel::Province, province, QStringLiteral("mi"), QStringLiteral("milano"));
        moveTo(window, PlaceLevel::Province, 0);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Codice Provincia Duplicato"));
        QTRY_COMPARE(currentRow(window, PlaceLevel::Province), province);
        window.model(PlaceLevel::Province)->abandonChanges();
        moveTo(window, PlaceLevel::Province, 0);
        // 24121 already exists under BG. The refusal leaves the stored name BERGAMO untouched.
        typeRow(window, PlaceLevel::PostalCode, 0, QStringLiteral("24121"), QStringLiteral("altra"));
        moveTo(window, PlaceLevel::PostalCode, 1);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Codice Cap Duplicato"));
        QTRY_COMPARE(currentRow(window, PlaceLevel::PostalCode), 0);
        QCOMPARE(m_station.value(QStringLiteral("SELECT Descrizione FROM data.CAP WHERE CAP = '24121'")).toString(),
                 QStringLiteral("BERGAMO"));
    }

    void typingNeedsTheParentRows()
    {
        Localita window(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(&window);
        showActive(window);
        // With the blank state current, the province grid has no parent, so keys typed into it
        // leave nothing pending.
        moveTo(window, PlaceLevel::State, newRow(window, PlaceLevel::State));
        QTableView *provinces = window.grid(PlaceLevel::Province);
        provinces->setFocus();
        QTest::keyClicks(provinces, QStringLiteral("xy"));
        QVERIFY(!window.model(PlaceLevel::Province)->hasPendingChanges());
        QVERIFY(!window.hasPendingChanges());

        // With a state, the province grid takes keys; the code passes the text filter.
        moveTo(window, PlaceLevel::State, 0);
        moveTo(window, PlaceLevel::Province, newRow(window, PlaceLevel::Province));
        provinces->setFocus();
        // 'l' opens a cell editor, which takes focus away from the grid. "c" and Tab then commit
        // "lc" to the blank row, which stays pending and unstored.
        QTest::keyClick(provinces, 'l');
        QWidget *cell = QApplication::focusWidget();
        QVERIFY(cell && cell != provinces);
        QTest::keyClicks(cell, QStringLiteral("c"));
        QTest::keyClick(cell, Qt::Key_Tab);
        QCOMPARE(window.model(PlaceLevel::Province)->shownRow(newRow(window, PlaceLevel::Province)).code,
                 QStringLiteral("lc"));
        QVERIFY(window.model(PlaceLevel::Province)->hasPendingChanges());
    }

    void turningToAnotherGridDropsItsEdits()
    {
        Localita window(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(&window);
        window.show();
        // Both grids get pending edits. turnTo(Province) drops the edits of the other grids and
        // shows their stored names again.
        typeRow(window, PlaceLevel::State, 0, QStringLiteral("IT"), QStringLiteral("Italia Unita"));
        typeRow(window, PlaceLevel::PostalCode, 0, QStringLiteral("24047"), QStringLiteral("Treviglio Centro"));
        window.turnTo(PlaceLevel::Province);
        QVERIFY(!window.hasPendingChanges());
        QCOMPARE(window.model(PlaceLevel::State)->shownRow(0).name, QStringLiteral("ITALIA"));
        QCOMPARE(window.model(PlaceLevel::PostalCode)->shownRow(0).name, QStringLiteral("TREVIGLIO"));

        // A grid's own edits stay when it is the one turned to.
        typeRow(window, PlaceLevel::State, 0, QStringLiteral("IT"), QStringLiteral("Italia Unita"));
        window.turnTo(PlaceLevel::State);
        QVERIFY(window.model(PlaceLevel::State)->hasPendingChanges());
        QCOMPARE(m_station.value(QStringLiteral("SELECT Descrizione FROM data.Stati")).toString(), QStringLiteral("ITALIA"));
    }

    void deletingARowLeavesItsChildren()
    {
        Localita window(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(&window);
        window.show();
        // The first deletion is answered No and keeps all five provinces. The second, answered
        // Yes, removes CO from data.Provincie but leaves its postal code in data.CAP.
        moveTo(window, PlaceLevel::Province, rowOf(window, PlaceLevel::Province, QStringLiteral("CO")));
        m_station.dialogs->answer(ui::Button::No);
        window.deleteCurrentRow(PlaceLevel::Province);
        QCOMPARE(codes(window, PlaceLevel::Province).size(), 5);
        m_station.dialogs->answer(ui::Button::Yes);
        window.deleteCurrentRow(PlaceLevel::Province);
        QCOMPARE(codes(window, PlaceLevel::Province), (QStringList{"BG", "BS", "MB", "MI"}));
        QCOMPARE(m_station.count(QStringLiteral("SELECT count(*) FROM data.Provincie WHERE id = 'CO'")), 0);
        QCOMPARE(m_station.count(QStringLiteral("SELECT count(*) FROM data.CAP WHERE idProvincia = 'CO'")), 1);
        // The postal codes follow the province now current.
        QCOMPARE(codes(window, PlaceLevel::PostalCode),
                 m_station.value(QStringLiteral("SELECT group_concat(CAP) FROM (SELECT CAP FROM data.CAP WHERE "
                                                "idProvincia = ? ORDER BY CAP)"),
                                 {codes(window, PlaceLevel::Province).at(currentRow(window, PlaceLevel::Province))})
                     .toString()
                     .split(QLatin1Char(',')));
    }

    void closingWithUnsavedChanges()
    {
        auto window = std::make_unique<Localita>(m_station.base.get(), QStringLiteral("Ambrivo V"));
        modelchecks::watchGridModels(window.get());
        window->show();
        typeRow(*window, PlaceLevel::PostalCode, 0, QStringLiteral("24047"), QStringLiteral("Treviglio Centro"));

        // "Esci": No keeps the window and what was typed.
        m_station.dialogs->answer(ui::Button::No);
        // BEsci asks before closing. With No the window stays visible, and the typed name stays as
        // typed because it was never stored.
        window->action(QStringLiteral("BEsci"))->trigger();
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Dati in Modifica. Uscire comunque ?"));
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->model(PlaceLevel::PostalCode)->shownRow(0).name, QStringLiteral("Treviglio Centro"));

        // Yes drops it and closes.
        m_station.dialogs->answer(ui::Button::Yes);
        window->action(QStringLiteral("BEsci"))->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(m_station.value(QStringLiteral("SELECT Descrizione FROM data.CAP WHERE CAP = '24047'")).toString(),
                 QStringLiteral("TREVIGLIO"));

        // Closed by other means: a notice, and the changes are dropped.
        window->show();
        // A plain close() shows only an OK notice and returns true. The pending state edit is
        // dropped and never reaches the database.
        typeRow(*window, PlaceLevel::State, 0, QStringLiteral("IT"), QStringLiteral("Italia Unita"));
        m_station.dialogs->clear();
        QVERIFY(window->close());
        QCOMPARE(m_station.dialogs->boxes().size(), 1);
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Dati in Modifica, le Modifiche verranno Perse"));
        QCOMPARE(m_station.dialogs->last().buttons, ui::Buttons(ui::Button::Ok));
        QVERIFY(!window->hasPendingChanges());
        QCOMPARE(m_station.value(QStringLiteral("SELECT Descrizione FROM data.Stati")).toString(), QStringLiteral("ITALIA"));

        // Nothing pending: "Esci" closes at once.
        window->show();
        // With nothing pending, BEsci closes the window at once and shows no box.
        m_station.dialogs->clear();
        window->action(QStringLiteral("BEsci"))->trigger();
        QVERIFY(!window->isVisible());
        QVERIFY(m_station.dialogs->boxes().isEmpty());
    }
};

// QTEST_MAIN runs every private slot of TestPlaces. The moc include builds the meta-object code
// for this file's Q_OBJECT class.
QTEST_MAIN(TestPlaces)
#include "tst_places.moc"
