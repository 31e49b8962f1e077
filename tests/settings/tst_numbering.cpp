// The numbering registry window: the registers of the current fiscal year,
// the last number never below the highest internal number stored for the
// register (only its causal's documents for a causal register), the causal
// shown by register type, a year without registers, and the edit cycle.
#include "NumberingRegistry.h"
#include "Numeratori.h"
#include "SettingsFixture.h"

#include <QLabel>

using namespace amb;
using namespace amb::settings;
using namespace settingstest;

namespace {
// Worked out once, when the test loads, from the current date. Every register is looked up and
// stored under this idEsercizio.
const QString kYear = QString::number(QDate::currentDate().year());
}

class TestNumbering : public QObject
{
    Q_OBJECT

private:
    // A fresh station is opened in init and closed in cleanup, so each test starts from the
    // fixture's data.
    Workstation m_station;

    // Reads the stored Progressivo of one register in the current year. count is used here to
    // fetch that single integer.
    int stored(const QString &type, const QString &code) const
    {
        return m_station.count(QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = ? AND idCodice = ? "
                                              "AND idEsercizio = ?"),
                               {type, code, kYear});
    }

    // Moves the window to a register.
    static void goTo(Numeratori &window, const QString &type, const QString &code)
    {
        // Finds the register by its full three-part key: type, code and year. refresh then makes
        // the window show the record it found.
        QVERIFY(window.editor().findKey(
            {{QStringLiteral("idTipo"), type}, {QStringLiteral("idCodice"), code}, {QStringLiteral("idEsercizio"), kYear}}));
        window.refresh();
    }

    void addMovement(const QString &causal, int number)
    {
        // Adds a warehouse movement dated 1 March of the current year, under the given causal,
        // with NumInt and Numero both set to number.
        Sql::exec(m_station.base->database(),
                  QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  QVariantList{QString(kYear + QStringLiteral("-03-01")), causal, number, kYear, number});
    }

private Q_SLOTS:
    void init() { m_station.open(); }
    void cleanup() { m_station.close(); }

    void theNumberNeverGoesBelowTheStoredDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // FATVE's highest stored document is 2, so 2 passes and 1 is refused. 40000 is above 32767
        // and still accepted, while 3000000000 is above 2147483647 and is refused as a wrong
        // number.
        QTest::newRow("equal to the highest passes") << "*" << "FATVE" << "2" << "";
        QTest::newRow("one less is refused") << "*" << "FATVE" << "1"
                                             << "Trovati Documenti con Numerazione Maggiore";
        QTest::newRow("emptied") << "*" << "FATVE" << "" << "Numero Errato";
        QTest::newRow("not a number") << "*" << "FATVE" << "1a" << "Numero Errato";
        QTest::newRow("negative") << "*" << "FATVE" << "-5" << "Numero Errato";
        QTest::newRow("past 16 bits") << "*" << "FATVE" << "40000" << "";
        QTest::newRow("past 32 bits") << "*" << "FATVE" << "3000000000" << "Numero Errato";
        // ORDAC has no documents once the test empties ORDACTes, so 0 is accepted.
        QTest::newRow("a register without documents takes 0") << "*" << "ORDAC" << "0" << "";
        // The causal register counts only its causal's movements (CAR's 50 does not count).
        QTest::newRow("a causal's own movements") << "M" << "VEN" << "1" << "";
        // VEN's own highest document is 1, so 0 is refused. The CAR movement numbered 50 would
        // refuse 1 as well if every movement were counted.
        QTest::newRow("below the causal's highest") << "M" << "VEN" << "0"
                                                    << "Trovati Documenti con Numerazione Maggiore";
    }

    void theNumberNeverGoesBelowTheStoredDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Emptied on every row so that ORDAC is a register without documents.
        Sql::exec(m_station.base->database(), QStringLiteral("DELETE FROM data.ORDACTes"));
        // A movement under a different causal with a high number. A causal register must leave it
        // out of its check.
        addMovement(QStringLiteral("CAR"), 50);
        Numeratori window(m_station.base.get());
        showActive(window);
        goTo(window, kind, code);
        // Taken before the edit so a refused save can be shown to have left the stored number as
        // it was.
        const int before = stored(kind, code);
        QVERIFY(click(window, QStringLiteral("BModifica")));
        type(window, QStringLiteral("Progressivo"), typed);
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QCOMPARE(window.statusText(), message);
        if (message.isEmpty()) {
            // Saved and shown again, in browse, with the new number.
            QCOMPARE(stored(kind, code), typed.toInt());
            QVERIFY(!window.editor().isEditing());
            QCOMPARE(text(window, "Progressivo"), typed);
            QCOMPARE(window.editor().currentRecord().value(QStringLiteral("idCodice")).toString(), code);
            QCOMPARE(m_station.base->editingFormsCount(), 0);
            QCOMPARE(m_station.locks(), 0);
        } else {
            QCOMPARE(stored(kind, code), before);
            QVERIFY(window.editor().isEditing());
            QCOMPARE(focused(window), QStringLiteral("Progressivo"));
            QCOMPARE(m_station.locks(), 1);
            QVERIFY(click(window, QStringLiteral("BAnnulla")));
            QCOMPARE(text(window, "Progressivo"), QString::number(before));
        }
    }

    void theLockAndTheExitButton()
    {
        Numeratori window(m_station.base.get());
        showActive(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Ambrivo V: Gestione Numeratori"));
        goTo(window, QStringLiteral("M"), QStringLiteral("VEN"));
        QVERIFY(click(window, QStringLiteral("BModifica")));
        // The lock row in usr.Accessi joins the key values (M, VEN and the year), the three key
        // field names and their key types "111".
        QCOMPARE(m_station.value(QStringLiteral("SELECT Modulo || '|' || DescFrm || '|' || Tabella || '|' || ValChiave1 || "
                                                "ValChiave2 || ValChiave3 || '|' || CampoChiave1 || CampoChiave2 || "
                                                "CampoChiave3 || '|' || TipoChiave1 || TipoChiave2 || TipoChiave3 "
                                                "FROM usr.Accessi WHERE Tabella IS NOT NULL"))
                     .toString(),
                 QStringLiteral("MODULO BASE|Gestione Numeratori|Numeratori|MVEN%1|idTipoidCodiceidEsercizio|111").arg(kYear));
        // Only the number is typed; the exit button waits for the end of the edit.
        QVERIFY(box(window, QStringLiteral("Desc"))->isReadOnly());
        QVERIFY(box(window, QStringLiteral("idEsercizio"))->isReadOnly());
        QVERIFY(!box(window, QStringLiteral("Progressivo"))->isReadOnly());
        QVERIFY(!window.action(QStringLiteral("BEsci"))->isEnabled());
        QVERIFY(!window.action(QStringLiteral("BAvanti"))->isEnabled());

        // The close box still asks.
        m_station.dialogs->answer(ui::Button::No);
        QVERIFY(!window.close());
        QCOMPARE(m_station.dialogs->last().text,
                 QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?"));
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        QCOMPARE(m_station.base->editingFormsCount(), 1);
        m_station.dialogs->answer(ui::Button::Yes);
        QVERIFY(window.close());
        QCOMPARE(m_station.base->editingFormsCount(), 0);
        QCOMPARE(m_station.locks(), 0);
    }

    void theCausalShowsByRegisterType()
    {
        Numeratori window(m_station.base.get());
        showActive(window);
        // The causal counts as shown only when its code, its description and its label are all
        // visible.
        auto shown = [&window] {
            return window.findChild<QLineEdit *>(QStringLiteral("idCodice"))->isVisible()
                   && window.findChild<QLineEdit *>(QStringLiteral("tDesc"))->isVisible()
                   && window.findChild<QLabel *>(QStringLiteral("lblCausale"))->isVisible();
        };
        goTo(window, QStringLiteral("M"), QStringLiteral("VEN"));
        QVERIFY(shown());
        QCOMPARE(text(window, "idCodice"), QStringLiteral("VEN"));
        QCOMPARE(text(window, "tDesc"), QStringLiteral("Vendita - Scarico Merce"));
        QCOMPARE(text(window, "Desc"), QStringLiteral("Movimenti di Magazzino"));
        QCOMPARE(text(window, "idEsercizio"), kYear);

        // Moving to a register without causal hides it.
        QVERIFY(click(window, QStringLiteral("BPrimo")));
        QVERIFY(!shown());
        QCOMPARE(text(window, "idCodice"), QStringLiteral("DDT"));
        QVERIFY(click(window, QStringLiteral("BIndietro")));
        QCOMPARE(text(window, "idCodice"), QStringLiteral("DDT"));
        QVERIFY(click(window, QStringLiteral("BUltimo")));
        QVERIFY(shown());
        QVERIFY(click(window, QStringLiteral("BAvanti")));
        QCOMPARE(text(window, "idCodice"), QStringLiteral("VEN"));

        // A causal missing from its table has no description.
        Sql::exec(m_station.base->database(), QStringLiteral("DELETE FROM data.CauMag WHERE Codice = 'VEN'"));
        window.refresh();
        QCOMPARE(text(window, "tDesc"), QString());
    }

    void aDocumentsTableNotKnownIsNeverQueried()
    {
        // TabellaContr is set to text that is not a known documents table name but contains an
        // extra SQL statement. The window refuses the name before any query, so the number stays 2
        // and Clienti keeps its rows.
        Sql::exec(m_station.base->database(),
                  QStringLiteral("UPDATE data.Numeratori SET TabellaContr = 'FATVETes WHERE 1=1; DROP TABLE Clienti' "
                                 "WHERE idCodice = 'FATVE'"));
        Numeratori window(m_station.base.get());
        window.show();
        goTo(window, QStringLiteral("*"), QStringLiteral("FATVE"));
        QVERIFY(click(window, QStringLiteral("BModifica")));
        type(window, QStringLiteral("Progressivo"), QStringLiteral("10"));
        QVERIFY(click(window, QStringLiteral("BSalva")));
        QVERIFY(window.statusText().startsWith(QStringLiteral("Tabella dei Documenti non Prevista")));
        QCOMPARE(stored(QStringLiteral("*"), QStringLiteral("FATVE")), 2);
        QVERIFY(m_station.count(QStringLiteral("SELECT count(*) FROM data.Clienti")) > 0);
        // Cancels the edit so the lock is released before cleanup closes the station.
        QVERIFY(click(window, QStringLiteral("BAnnulla")));
    }

    void aYearWithoutRegistersClosesTheWindow()
    {
        // The fixture has no registers for 1999. The window shows an information box and closes
        // itself.
        m_station.base->values().fiscalYearCode = QStringLiteral("1999");
        const int open = m_station.base->openFormsCount();
        QPointer<Numeratori> window = new Numeratori(m_station.base.get());
        // WA_DeleteOnClose deletes the window when it closes, which makes the QPointer null.
        // QTRY_VERIFY keeps the event loop running until that happens.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(m_station.dialogs->last().text, QStringLiteral("Creare dei Documenti prima di Accedere ai Numeratori"));
        QCOMPARE(m_station.dialogs->last().icon, ui::Icon::Information);
        QCOMPARE(m_station.dialogs->last().title, QStringLiteral("Ambrivo V"));
        // The open-forms count returns to its earlier value, so the window that closed itself is
        // no longer counted as open.
        QCOMPARE(m_station.base->openFormsCount(), open);
        QCOMPARE(m_station.base->editingFormsCount(), 0);
    }
};

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
