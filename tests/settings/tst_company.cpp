// The company data window: the checks of the currency settings with every
// message, the lock and the editing counter of an edit, the hand-over of the
// currencies to the base object (a sales invoice computed afterwards uses
// the new rate), the address look-ups, the logo and the documents folder.
#include "CompanyData.h"
#include "DatiAzienda.h"
#include "ModalDriver.h"
#include "SalesFixture.h"
#include "SettingsFixture.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QTemporaryDir>

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

class TestCompany : public QObject
{
    Q_OBJECT

private:
    Workstation m_station;

    std::unique_ptr<DatiAzienda> openWindow()
    {
        auto window = std::make_unique<DatiAzienda>(m_station.base.get());
        window->show();
        return window;
    }

private Q_SLOTS:
    void init() { m_station.open(); }
    void cleanup()
    {
        Clock::reset();
        m_station.close();
    }

    void checksOfTheCurrencies_data()
    {
        QTest::addColumn<QStringList>("typed"); // ValutaBase, DecimaliBase, CambioEuro, DecimaliEuro
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("rate");      // the rate box after the checks
        QTest::newRow("all valid") << QStringList{"LIT", "0", "1936,27", "2"} << "" << "" << "1.936,27";
        QTest::newRow("no base currency") << QStringList{" ", "0", "1936,27", "2"} << "Valuta Base Non Inserita"
                                          << "ValutaBase" << "1936,27";
        QTest::newRow("empty base decimals") << QStringList{"LIT", "", "1936,27", "2"} << "Numero Decimali Errato"
                                             << "DecimaliBase" << "1936,27";
        QTest::newRow("negative base decimals") << QStringList{"LIT", "-1", "1936,27", "2"} << "Numero Decimali Errato"
                                                << "DecimaliBase" << "1936,27";
        QTest::newRow("three decimals pass") << QStringList{"LIT", "3", "1936,27", "3"} << "" << "" << "1.936,270";
        QTest::newRow("four base decimals") << QStringList{"LIT", "4", "1936,27", "2"} << "Valore Massimo Decimali = 3"
                                            << "DecimaliBase" << "1936,27";
        QTest::newRow("empty rate is 0") << QStringList{"LIT", "0", "", "2"} << "" << "" << "0,00";
        QTest::newRow("empty rate, then a failure") << QStringList{"LIT", "0", "", ""} << "Numero Decimali Errato"
                                                    << "DecimaliEuro" << "0";
        QTest::newRow("text rate") << QStringList{"LIT", "0", "abc", "2"} << "Cambio in Euro Errato" << "CambioEuro"
                                   << "abc";
        QTest::newRow("negative rate") << QStringList{"LIT", "0", "-1", "2"} << "Cambio in Euro Errato" << "CambioEuro"
                                       << "-1";
        QTest::newRow("empty euro decimals") << QStringList{"LIT", "0", "1936,27", ""} << "Numero Decimali Errato"
                                             << "DecimaliEuro" << "1936,27";
        QTest::newRow("four euro decimals") << QStringList{"LIT", "0", "1936,27", "4"} << "Valore Massimo Decimali = 3"
                                            << "DecimaliEuro" << "1936,27";
        QTest::newRow("rate rounded to the euro decimals") << QStringList{"LIT", "0", "1936,2751", "2"} << "" << ""
                                                           << "1.936,28";
        QTest::newRow("the Italian format reads back") << QStringList{"LIT", "0", "1.936,27", "2"} << "" << ""
                                                       << "1.936,27";
    }

    void checksOfTheCurrencies()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, column);
        QFETCH(QString, rate);
        RecordEditor::Typed values{{QStringLiteral("ValutaBase"), typed[0]},
                                   {QStringLiteral("DecimaliBase"), typed[1]},
                                   {QStringLiteral("CambioEuro"), typed[2]},
                                   {QStringLiteral("DecimaliEuro"), typed[3]}};
        // said() turns the check's result into a (message, column) pair, and both are empty when
        // every check passes.
        QCOMPARE(said(CompanyData::checkCompanyData(values)), qMakePair(message, column));
        // The rate is read back from the same map, so this shows whatever checkCompanyData wrote
        // into the CambioEuro entry.
        QCOMPARE(values.value(QStringLiteral("CambioEuro")), rate);
    }

    // Walks one edit from start to cancel. The window starts read-only, then the lock row and the
    // editing count appear once. A failed save keeps both, another workstation is shut out, and
    // cancel releases both.
    void anEditHoldsTheLockAndCountsOnce()
    {
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Ambrivo V: Dati Aziendali"));
        QCOMPARE(text(*window, "Text4"), QStringLiteral("Ferramenta Elettrica Brianza S.r.l."));
        // The rate shows as it is written at save: grouped, with the euro decimals.
        QCOMPARE(text(*window, "tCambio"), QStringLiteral("1.936,27"));
        // Save and cancel stay disabled until an edit starts, and so do the three panels below.
        QVERIFY(!window->action(QStringLiteral("BSalva"))->isEnabled());
        QVERIFY(!window->action(QStringLiteral("BAnnulla"))->isEnabled());
        for (const char *panel : {"Pan1", "Pan2", "PanImg"})
            QVERIFY(!window->findChild<QWidget *>(QString::fromLatin1(panel))->isEnabled());

        // The window is made active first, so the focus asked about after BModifica is its real
        // keyboard focus.
        showActive(*window);
        QVERIFY(click(*window, QStringLiteral("BModifica")));
        QCOMPARE(focused(*window), QStringLiteral("Text4"));
        // One edit counts once on the base object.
        QCOMPARE(m_station.base->editingFormsCount(), 1);
        // Only rows that name a table are read, so the single row found is the lock this edit
        // took. It records the module, the form caption, the table, the archive "user", the key
        // value "1" on field "id" and key type 0.
        const auto lock = Sql::records(m_station.base->database(),
                                       QStringLiteral("SELECT Modulo, DescFrm, Tabella, Archivio, ValChiave1, CampoChiave1, "
                                                      "TipoChiave1 FROM usr.Accessi WHERE Tabella IS NOT NULL"));
        QCOMPARE(lock.size(), 1);
        QCOMPARE(lock[0].value(0).toString(), QStringLiteral("AMBRIVO V"));
        QCOMPARE(lock[0].value(1).toString(), QStringLiteral("Dati Azienda"));
        QCOMPARE(lock[0].value(2).toString(), QStringLiteral("Azienda"));
        QCOMPARE(lock[0].value(3).toString(), QStringLiteral("user"));
        QCOMPARE(lock[0].value(4).toString(), QStringLiteral("1"));
        QCOMPARE(lock[0].value(5).toString(), QStringLiteral("id"));
        QCOMPARE(lock[0].value(6).toInt(), 0);
        for (const char *panel : {"Pan1", "Pan2", "PanImg"})
            QVERIFY(window->findChild<QWidget *>(QString::fromLatin1(panel))->isEnabled());

        // A failed check: the message, the field, still in edit with the lock.
        type(*window, QStringLiteral("tDecValutaBase"), QString());
        // The click still returns true: the save ran and stopped at the base decimals check.
        QVERIFY(click(*window, QStringLiteral("BSalva")));
        QCOMPARE(window->statusText(), QStringLiteral("Numero Decimali Errato"));
        QCOMPARE(focused(*window), QStringLiteral("tDecValutaBase"));
        // A failed check leaves the edit open, keeps the count and the lock, and writes nothing,
        // so the stored base decimals stay 0.
        QVERIFY(window->editor().isEditing());
        QCOMPARE(m_station.base->editingFormsCount(), 1);
        QCOMPARE(m_station.locks(), 1);
        QCOMPARE(m_station.value(QStringLiteral("SELECT DecimaliBase FROM usr.Azienda")).toInt(), 0);

        // Another workstation cannot edit the record meanwhile.
        auto other = m_station.other(QStringLiteral("MARIO"), QStringLiteral("PC2"));
        // A second window on the other workstation's base. Its BModifica click goes through, yet
        // it starts no edit and is not counted, because this station holds the record's lock.
        DatiAzienda theirs(other.get());
        QVERIFY(click(theirs, QStringLiteral("BModifica")));
        QVERIFY(!theirs.editor().isEditing());
        QCOMPARE(other->editingFormsCount(), 0);

        // Cancelled: the stored record shows again, the lock goes.
        QVERIFY(click(*window, QStringLiteral("BAnnulla")));
        // Cancel shows the stored "0" again in place of the emptied box.
        QCOMPARE(text(*window, "tDecValutaBase"), QStringLiteral("0"));
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);
    }

    // Saves new currencies and checks them in the stored row, in the base object's values and in
    // the rate box, then prices an invoice line with them.
    void savedCurrenciesReachTheBaseObjectAtOnce()
    {
        auto window = openWindow();
        QVERIFY(click(*window, QStringLiteral("BModifica")));
        type(*window, QStringLiteral("tValutaBase"), QStringLiteral("ITL"));
        type(*window, QStringLiteral("tDecValutaBase"), QStringLiteral("1"));
        // With two euro decimals, 2000,1234 is stored, handed over and shown as 2000,12.
        type(*window, QStringLiteral("tCambio"), QStringLiteral("2000,1234"));
        type(*window, QStringLiteral("tDecEuro"), QStringLiteral("2"));
        QVERIFY(click(*window, QStringLiteral("BSalva")));
        // An empty status text means every check passed and the save went through.
        QCOMPARE(window->statusText(), QString());
        QVERIFY(!window->editor().isEditing());
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);

        // Stored with the euro decimals, and handed to the base object.
        const auto stored = Sql::records(m_station.base->database(),
                                         QStringLiteral("SELECT ValutaBase, DecimaliBase, CambioEuro, DecimaliEuro "
                                                        "FROM usr.Azienda"));
        QCOMPARE(stored[0].value(0).toString(), QStringLiteral("ITL"));
        QCOMPARE(stored[0].value(1).toInt(), 1);
        QCOMPARE(stored[0].value(2).toDouble(), 2000.12);
        QCOMPARE(stored[0].value(3).toInt(), 2);
        // The base object's values change at the save itself, without the station being reopened.
        const IBase::Values &values = m_station.base->values();
        QCOMPARE(values.baseCurrency, QStringLiteral("ITL"));
        QCOMPARE(values.baseDecimals, 1);
        QCOMPARE(values.euroRate, 2000.12);
        QCOMPARE(values.euroDecimals, 2);
        QCOMPARE(text(*window, "tCambio"), QStringLiteral("2.000,12"));

        // A sales invoice computed now uses the new rate: 4,20 euro x 2000,12.
        invtest::fixToday(2, 2);
        // The invoice opens on the same base object whose values the save just changed.
        auto invoice = salestest::openSales(m_station.base.get());
        salestest::newInvoice(*invoice);
        salestest::RowEntry row;
        row.type = QStringLiteral("Articolo");
        row.code = QStringLiteral("INT10A");
        salestest::openRow(*invoice, row);
        // The article's euro price is 4,2. Times the new rate 2000,12 that is 8400,504, shown with
        // the one base decimal as "8400,5".
        QCOMPARE(invtest::text(*invoice, QStringLiteral("tPUEuro")), QStringLiteral("4,2"));
        QCOMPARE(invtest::text(*invoice, QStringLiteral("tPU")), QStringLiteral("8400,5"));
        // Cancelled, so the invoice stores nothing.
        QVERIFY(invtest::click(*invoice, QStringLiteral("BAnnulla")));
    }

    // Closing during an edit asks first. No keeps the edit, the lock and the count; Yes drops the
    // typed name and releases both.
    void closingInTheMiddleOfAnEdit()
    {
        auto window = openWindow();
        QVERIFY(click(*window, QStringLiteral("BModifica")));
        type(*window, QStringLiteral("Text4"), QStringLiteral("Altro Nome"));
        // The answer is queued before close(), which shows the question and takes this answer.
        m_station.dialogs->answer(ui::Button::No);
        // close() returns false when refused, and the window stays in edit.
        QVERIFY(!window->close());
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Dati in Modifica. Uscire Perdendo le Modifiche ?"));
        QCOMPARE(m_station.dialogs->last().title, QString());
        QVERIFY(window->editor().isEditing());
        QCOMPARE(m_station.base->editingFormsCount(), 1);

        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(window->close());
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);
        // The name typed during the edit was never saved.
        QCOMPARE(m_station.value(QStringLiteral("SELECT Denominazione FROM usr.Azienda")).toString(),
                 QStringLiteral("Ferramenta Elettrica Brianza S.r.l."));
        // The open-forms count falls only when the window object is destroyed, not at close(): it
        // is taken after the close and checked after reset().
        const int open = m_station.base->openFormsCount();
        window.reset();
        QCOMPARE(m_station.base->openFormsCount(), open - 1);
    }

    // Double clicks on the state, province and postal code boxes open their look-ups during an
    // edit. Each choice fills its box, and the province list follows the chosen state.
    void addressLookups()
    {
        auto window = openWindow();
        QVERIFY(click(*window, QStringLiteral("BModifica")));

        // With no state, the province look-up is filtered on an empty state: nothing to offer.
        type(*window, QStringLiteral("Text1"), QString());
        // Starts at -1, so a look-up that never opened fails the comparison with 0.
        int offered = -1;
        // Runs against the next modal dialog: it counts the grid's rows and leaves with Escape,
        // choosing nothing.
        onNextModal([&offered](QWidget *dialog) {
            offered = dialog->findChild<QAbstractItemView *>(QStringLiteral("GridLookup"))->model()->rowCount();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::mouseDClick(box(*window, QStringLiteral("Text2")), Qt::LeftButton);
        QCOMPARE(offered, 0);
        // Escape chose nothing, so the province box keeps "MB".
        QCOMPARE(text(*window, "Text2"), QStringLiteral("MB"));

        // Queued before the double click that opens the look-up it answers.
        chooseInLookup(QStringLiteral("ITALIA"));
        QTest::mouseDClick(box(*window, QStringLiteral("Text1")), Qt::LeftButton);
        QCOMPARE(text(*window, "Text1"), QStringLiteral("IT"));
        chooseInLookup(QStringLiteral("MILANO"), &offered);
        QTest::mouseDClick(box(*window, QStringLiteral("Text2")), Qt::LeftButton);
        // Once the state is IT, the province look-up offers five rows.
        QCOMPARE(offered, 5);
        QCOMPARE(text(*window, "Text2"), QStringLiteral("MI"));
        chooseInLookup(QStringLiteral("20121"));
        QTest::mouseDClick(box(*window, QStringLiteral("Text3")), Qt::LeftButton);
        QCOMPARE(text(*window, "Text3"), QStringLiteral("20121"));
        // No message box was shown by any of the look-ups.
        QVERIFY(m_station.dialogs->boxes().isEmpty());
        QVERIFY(click(*window, QStringLiteral("BAnnulla")));
    }

    // A logo path loads the picture into the Immag label. A picture choice left empty keeps it,
    // removal asks first, and the documents folder opens only when it exists. The save then stores
    // both paths.
    void logoAndDocumentsFolder()
    {
        auto window = openWindow();
        QVERIFY(click(*window, QStringLiteral("BModifica")));
        type(*window, QStringLiteral("Immagine"), m_station.folder->path(QStringLiteral("Splash.bmp")));
        QVERIFY(!window->findChild<QLabel *>(QStringLiteral("Immag"))->pixmap().isNull());

        // A choice left without a picture keeps the logo.
        onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // The picture dialog is closed by the Escape callback registered just above.
        window->insertPicture();
        QCOMPARE(text(*window, "Immagine"), m_station.folder->path(QStringLiteral("Splash.bmp")));

        // Deleting asks; Yes stores "0".
        m_station.dialogs->answer(ui::Button::No);
        // With No, the path and the picture both stay.
        window->removePicture();
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Vuoi eliminare l'immagine dell'Azienda?"));
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(text(*window, "Immagine"), m_station.folder->path(QStringLiteral("Splash.bmp")));
        m_station.dialogs->answer(ui::Button::Yes);
        window->removePicture();
        // After removal the path box holds "0", which the save below stores in PathImg.
        QCOMPARE(text(*window, "Immagine"), QStringLiteral("0"));
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("Immag"))->pixmap().isNull());

        // The documents folder opens in the desktop only when it is a folder.
        QStringList opened;
        // Replaces the desktop opener, so the test sees the folder that would open and nothing
        // opens.
        window->openFolder = [&opened](const QString &folder) { opened << folder; };
        // A path in the sample folder that does not exist; it appears as text in the message
        // below.
        const QString missing = m_station.folder->path(QStringLiteral("nessuna; rm -rf x"));
        type(*window, QStringLiteral("tDocumenti"), missing);
        QTest::mouseDClick(box(*window, QStringLiteral("tDocumenti")), Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        // The message ends with the path, and nothing reached the opener.
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Cartella dei Documenti Inesistente : ") + missing);
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Critical);
        QTemporaryDir documents;
        type(*window, QStringLiteral("tDocumenti"), documents.path());
        QTest::mouseDClick(box(*window, QStringLiteral("tDocumenti")), Qt::LeftButton);
        // An existing folder reaches the opener once, as typed.
        QCOMPARE(opened, QStringList{documents.path()});

        // "Sfoglia..." puts the chosen folder in the box.
        m_station.dialogs->answerFile(m_station.folder->folder());
        // Takes the folder from the answer queued just above.
        window->browseDocuments();
        QCOMPARE(text(*window, "tDocumenti"), m_station.folder->folder());

        // The checks pass with these values, and the save stores the "0" picture path and the
        // chosen folder.
        QVERIFY(click(*window, QStringLiteral("BSalva")));
        QCOMPARE(window->statusText(), QString());
        QCOMPARE(m_station.value(QStringLiteral("SELECT PathImg FROM usr.Azienda")).toString(), QStringLiteral("0"));
        QCOMPARE(m_station.value(QStringLiteral("SELECT Path FROM usr.Azienda")).toString(), m_station.folder->folder());
    }

    // The decimals box takes digits only, and the rate box takes digits and the comma; other keys
    // are dropped as they are typed.
    void keysPassTheirFilters()
    {
        auto window = openWindow();
        // Active, so the key clicks reach the focused box.
        showActive(*window);
        QVERIFY(click(*window, QStringLiteral("BModifica")));
        QLineEdit *decimals = box(*window, QStringLiteral("tDecEuro"));
        decimals->clear();
        decimals->setFocus();
        QTest::keyClicks(decimals, QStringLiteral("a2"));
        // The "a" is dropped and the "2" kept.
        QCOMPARE(decimals->text(), QStringLiteral("2"));
        QLineEdit *rate = box(*window, QStringLiteral("tCambio"));
        rate->clear();
        rate->setFocus();
        QTest::keyClicks(rate, QStringLiteral("19x36,2"));
        // The "x" is dropped and the comma kept.
        QCOMPARE(rate->text(), QStringLiteral("1936,2"));
        QVERIFY(click(*window, QStringLiteral("BAnnulla")));
    }
};

// QTEST_MAIN gives the program its main(); the moc file is included because Q_OBJECT is declared
// in this source.
QTEST_MAIN(TestCompany)
#include "tst_company.moc"
