// Loading, saving, copying and deleting documents between the archive and
// the working copy, without the window.
#include "DocumentStore.h"
#include "InvoicingFixture.h"
#include "WorkingCopy.h"

using namespace amb;
using namespace amb::invoicing;
using namespace invtest;

// Each test runs against a freshly opened demo workstation whose base holds both the archive
// tables (schema data) and the working copy's tables (schema main). init builds the working copy
// on that database and the store on the base and the copy; cleanup resets them in the reverse
// order before closing the demo.
class TestStore : public QObject
{
    Q_OBJECT

private:
    DemoWorkstation m_demo;
    std::unique_ptr<WorkingCopy> m_copy;
    std::unique_ptr<DocumentStore> m_store;

    // The FATVE profile fixes the tables every query below names: FATVETes and FATVERig, with
    // their counter in data.Numeratori under idCodice FATVE.
    const KindProfile &sales() const { return KindProfile::of(DocumentKinds::of("FATVE")); }

    // A header for a new document. NumInt is left at 0 because the save assigns the number (3 in
    // the tests below, where the counter stands at 2). idEsercizio is the current year as text, so
    // this year's counter row is the one advanced.
    QSqlRecord header(const QString &dataReg, const QString &numero)
    {
        QSqlRecord record = m_copy->emptyHeader();
        record.setValue(QStringLiteral("DataReg"), dataReg);
        record.setValue(QStringLiteral("NumInt"), 0);
        record.setValue(QStringLiteral("Numero"), numero);
        record.setValue(QStringLiteral("idEsercizio"), QString::number(year()));
        record.setValue(QStringLiteral("idCliente"), 3);
        return record;
    }

    // Rows are given another document's key (1 January, NumInt 99) so that a save must rewrite
    // DataReg and NumInt from the header; the numbering test checks this by finding no rows left
    // under NumInt 99.
    void addRow(int riga, const QString &description)
    {
        m_copy->addRow(riga);
        m_copy->setRowValue(QStringLiteral("TipoRiga"), QStringLiteral("N"));
        m_copy->setRowValue(QStringLiteral("Descrizione"), description);
        m_copy->setRowValue(QStringLiteral("DataReg"), iso(1, 1));
        m_copy->setRowValue(QStringLiteral("NumInt"), 99);
        m_copy->storeRow();
    }

    // The counter for FATVE in the current fiscal year; the demo starts it at 2 with two stored
    // headers, and nextNumber(false) answers 3 without moving it.
    int progressivo()
    {
        return count(*m_demo.base, QStringLiteral("SELECT Progressivo FROM data.Numeratori WHERE idTipo = '*' "
                                             "AND idCodice = 'FATVE' AND idEsercizio = ?"),
                     {QString::number(year())});
    }

    // Counts the archived headers of every year; the demo holds two (invoices 1 and 2), and each
    // failed or replacing save expects that count unchanged.
    int storedHeaders() { return count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVETes")); }

    // A new document of 3 March numbered "N/3"; no storedKey is set because nothing is replaced.
    DocumentStore::SaveRequest newDocument()
    {
        DocumentStore::SaveRequest request;
        request.isNew = true;
        request.header = header(iso(3, 3), QStringLiteral("N/3"));
        return request;
    }

    // Leaves invoice 2 of 10 February in the working copy with its four rows and the header in
    // edit, Numero changed to "2/A". The storedKey names the version the save replaces, so a
    // caller may still change the rows before saving.
    DocumentStore::SaveRequest editedInvoice2()
    {
        m_store->load({QDate(year(), 2, 10), 2});
        m_copy->editHeader();
        m_copy->setHeaderValue(QStringLiteral("Numero"), QStringLiteral("2/A"));
        DocumentStore::SaveRequest request;
        request.isNew = false;
        request.storedKey = {QDate(year(), 2, 10), 2};
        request.header = m_copy->header();
        return request;
    }

private Q_SLOTS:
    // The order matters: the copy needs the base's database and the store needs both. clear()
    // empties the working copy so every test starts without header or rows.
    void init()
    {
        m_demo.open();
        m_copy = std::make_unique<WorkingCopy>(m_demo.base->database(), sales());
        m_store = std::make_unique<DocumentStore>(*m_demo.base, *m_copy);
        m_copy->clear();
    }

    void cleanup()
    {
        m_store.reset();
        m_copy.reset();
        m_demo.close();
    }

    void loadAndSaveNameTheirColumns()
    {
        // A working copy whose rows table lists its columns in another order:
        // a copy by position would put descriptions into the depot and so on.
        Sql::exec(m_demo.base->database(), QStringLiteral("DROP TABLE main.FATVERig"));
        // The same columns as the usual rows table but in another order; load and save must match
        // columns by name for the checks on Riga 3 below to hold.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("CREATE TABLE main.FATVERig (Descrizione TEXT, TotRigaEuro REAL, Riga INTEGER NOT NULL, "
                                 "TipoRiga TEXT, NumInt INTEGER NOT NULL, DataReg TEXT NOT NULL, Deposito TEXT, "
                                 "idArticolo INTEGER, UM TEXT, CdIva TEXT, Quantita REAL, PUnitLit REAL, PUnitEuro REAL, "
                                 "Sconto REAL, TotScontiLit REAL, TotScontiEuro REAL, ValoreLit REAL, ValoreEuro REAL, "
                                 "ImpostaLit REAL, ImpostaEuro REAL, TotRigaLit REAL, "
                                 "PRIMARY KEY (DataReg, NumInt, Riga))"));
        // Invoice 1 of 20 January: both the header and its six rows are found.
        const auto loaded = m_store->load({QDate(year(), 1, 20), 1});
        QVERIFY(loaded.headerAdded && loaded.rowsAdded);
        QCOMPARE(m_copy->rowCount(), 6);
        // Row index 2 is Riga 3, a "D" row, whose description and total would land in other
        // columns under a positional copy.
        const QSqlRecord third = m_copy->rows().at(2);
        QCOMPARE(third.value(QStringLiteral("Riga")).toInt(), 3);
        QCOMPARE(third.value(QStringLiteral("TipoRiga")).toString(), QStringLiteral("D"));
        QCOMPARE(third.value(QStringLiteral("Descrizione")).toString(), QStringLiteral("Quadro elettrico 12 moduli completo"));
        QCOMPARE(third.value(QStringLiteral("TotRigaEuro")).toDouble(), 115.9);
        QCOMPARE(m_copy->header().value(QStringLiteral("DSCli")).toString(),
                 QStringLiteral("Elettroimpianti Brambilla S.n.c."));

        // And back: the stored rows keep their values in their columns.
        m_copy->editHeader();
        // Replacing invoice 1 under its own key sends the rows back through the reordered table
        // into the archive, where description, total and depot DEP must keep their columns.
        DocumentStore::SaveRequest request;
        request.isNew = false;
        request.storedKey = {QDate(year(), 1, 20), 1};
        request.header = m_copy->header();
        QVERIFY(m_store->save(request).ok);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Descrizione FROM data.FATVERig WHERE NumInt = 1 AND Riga = 3")).toString(),
                 QStringLiteral("Quadro elettrico 12 moduli completo"));
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT TotRigaEuro FROM data.FATVERig WHERE NumInt = 1 AND Riga = 3")).toDouble(),
                 115.9);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Deposito FROM data.FATVERig WHERE NumInt = 1 AND Riga = 3")).toString(),
                 QStringLiteral("DEP"));
    }

    void missingHeaderOrRowsAreReported()
    {
        // A stored header without rows.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idCliente) VALUES (?, 50, '50', 1)"),
                  {iso(2, 11)});
        // load reports the two parts apart: the header comes in, the rows do not, and the copy
        // keeps the header.
        auto loaded = m_store->load({QDate(year(), 2, 11), 50});
        QVERIFY(loaded.headerAdded);
        QVERIFY(!loaded.rowsAdded);
        QVERIFY(m_copy->hasHeader());
        QCOMPARE(m_copy->rowCount(), 0);

        // Copying it stops and leaves the working copy empty.
        QCOMPARE(m_store->copy({QDate(year(), 2, 11), 50}), DocumentStore::CopyResult::NoRows);
        // After NoRows the copy has lost even the header that load had put there, and its header
        // table is empty.
        QVERIFY(!m_copy->hasHeader());
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVETes")), 0);

        // A document that is not stored at all.
        m_store->load({QDate(year(), 1, 20), 1});
        // Loading a key that matches nothing, right after invoice 1 was loaded, leaves neither
        // invoice 1's header nor its rows behind.
        loaded = m_store->load({QDate(year(), 5, 5), 77});
        QVERIFY(!loaded.headerAdded && !loaded.rowsAdded);
        QVERIFY(!m_copy->hasHeader());
        QCOMPARE(m_copy->rowCount(), 0);
        // Without a header, copy answers NoHeader.
        QCOMPARE(m_store->copy({QDate(year(), 5, 5), 77}), DocumentStore::CopyResult::NoHeader);

        // A good copy keeps the source's rows and keys until the save.
        QCOMPARE(m_store->copy({QDate(year(), 2, 10), 2}), DocumentStore::CopyResult::Copied);
        // The copied rows still carry invoice 2's NumInt 2; the new keys are given only when the
        // copy is saved.
        QCOMPARE(m_copy->rowCount(), 4);
        QCOMPARE(m_copy->rows().first().value(QStringLiteral("NumInt")).toInt(), 2);
    }

    void newDocumentTakesItsNumberAndRowsAreRenumberedInRigaOrder()
    {
        // nextNumber(false) reads the next number without writing it: the counter is still 2
        // afterwards.
        QCOMPARE(m_store->nextNumber(false), 3);
        QCOMPARE(progressivo(), 2);
        // Rows added out of order and with gaps, under another document's key.
        addRow(7, QStringLiteral("terza"));
        // Riga values come as 7, 2, 5, so the stored order can only come from sorting by Riga.
        addRow(2, QStringLiteral("prima"));
        addRow(5, QStringLiteral("seconda"));

        // The save takes number 3 and advances the counter to 3, so the next number offered is 4.
        const auto saved = m_store->save(newDocument());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(saved.number, 3);
        QCOMPARE(progressivo(), 3);
        QCOMPARE(m_store->nextNumber(false), 4);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE DataReg = ? AND NumInt = 3"), {iso(3, 3)})
                     .toString(),
                 QStringLiteral("N/3"));
        // Rows are stored renumbered from 1 in Riga order: 2 "prima" becomes 1, 5 "seconda" 2, 7
        // "terza" 3.
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(3, 3), 3),
                 QStringList({QStringLiteral("1:prima"), QStringLiteral("2:seconda"), QStringLiteral("3:terza")}));
        // None of the rows is left under the key they were added with.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.FATVERig WHERE NumInt = 99")), 0);
    }

    // A row stored takes its place among the rows where a reading of the
    // table puts it (by Riga, whole, fractional or text, then as added) and
    // becomes the current row; the rows added since a revision are told for
    // as long as adding is all that happened.
    void aStoredRowTakesItsPlaceAsTheTableOrdersIt()
    {
        // Lists rows as "Riga:Descrizione", the form both sides of each comparison use.
        const auto listed = [](const WorkingCopy &copy) {
            QStringList rows;
            for (const QSqlRecord &row : copy.rows())
                rows << row.value(QStringLiteral("Riga")).toString() + QLatin1Char(':')
                            + row.value(QStringLiteral("Descrizione")).toString();
            return rows;
        };
        // A second working copy on the same database, refreshed, gives the order a reading of the
        // table produces; m_copy's in-memory order must match it after every change.
        const auto asRead = [&] {
            WorkingCopy fresh(m_demo.base->database(), sales());
            fresh.refresh();
            return listed(fresh);
        };
        const auto current = [this] { return m_copy->row().value(QStringLiteral("Descrizione")).toString(); };
        // Revision taken before any row is added; rowsAddedSince answers against it below.
        const quint64 start = m_copy->rowsRevision();
        // Riga values mix integers, a fraction and text; the expected list puts 3.5 between 2 and
        // 5 and the text "x" after every number.
        const QList<QPair<QVariant, QString>> added = {{7, "c"}, {2, "a"}, {5, "b"}, {3.5, "mezza"}, {"x", "testo"}};
        for (const auto &[riga, description] : added) {
            // Each row is added with Riga 0 and given its real Riga afterwards, so its place is
            // decided when storeRow runs, not by addRow.
            m_copy->addRow(0);
            m_copy->setRowValue(QStringLiteral("Riga"), riga);
            m_copy->setRowValue(QStringLiteral("Descrizione"), description);
            m_copy->setRowValue(QStringLiteral("DataReg"), iso(1, 1));
            m_copy->setRowValue(QStringLiteral("NumInt"), 99);
            m_copy->storeRow();
            QCOMPARE(listed(*m_copy), asRead());
            // The stored row becomes the current one wherever it lands.
            QCOMPARE(current(), description);
        }
        // Another document's row with a number already given goes after the first.
        m_copy->addRow(5);
        // A second Riga 5, under NumInt 98, lands after the first 5: rows with equal Riga keep the
        // order they were added in.
        m_copy->setRowValue(QStringLiteral("Descrizione"), QStringLiteral("b bis"));
        m_copy->setRowValue(QStringLiteral("DataReg"), iso(1, 1));
        m_copy->setRowValue(QStringLiteral("NumInt"), 98);
        m_copy->storeRow();
        QCOMPARE(listed(*m_copy), (QStringList{"2:a", "3.5:mezza", "5:b", "5:b bis", "7:c", "x:testo"}));
        QCOMPARE(listed(*m_copy), asRead());
        // Index 3 is "5:b bis" in the list just checked (0 is 2, 1 is 3.5, 2 is the first 5).
        QCOMPARE(m_copy->currentRow(), 3);
        // Only adds happened since start, so a list is returned, in the order the rows were added
        // rather than the table order.
        const std::optional<QList<QSqlRecord>> since = m_copy->rowsAddedSince(start);
        QVERIFY(since);
        QStringList told;
        for (const QSqlRecord &row : *since)
            told << row.value(QStringLiteral("Descrizione")).toString();
        QCOMPARE(told, (QStringList{"c", "a", "b", "mezza", "testo", "b bis"}));
        // From the current revision the answer is an empty list, not an empty optional.
        QCOMPARE(m_copy->rowsAddedSince(m_copy->rowsRevision())->size(), 0);

        // A row changed moves to where its new number puts it.
        m_copy->setCurrentRow(0);
        // Row 0 is "2:a"; with Riga 6 it moves between 5 and 7 and stays current.
        m_copy->editRow();
        m_copy->setRowValue(QStringLiteral("Riga"), 6);
        m_copy->storeRow();
        QCOMPARE(listed(*m_copy), asRead());
        QCOMPARE(current(), QStringLiteral("a"));
        // After an edit the rows added since start can no longer be told, and the optional is
        // empty.
        QVERIFY(!m_copy->rowsAddedSince(start));
        // A row deleted leaves the next one current.
        m_copy->setCurrentRow(1);
        // The list is now 3.5, 5 b, 5 b bis, 6 a, 7 c, x; deleting index 1 ("b") makes the row
        // that followed it, "b bis", current.
        m_copy->deleteCurrentRow();
        QCOMPARE(listed(*m_copy), asRead());
        QCOMPARE(current(), QStringLiteral("b bis"));
    }

    // An invoice filed under last year with this year's date holds the number
    // the register gives next: every save clashes with it until the register
    // is corrected, and the message names the register and the number.
    void aRegisterBehindTheStoredDocumentsIsNamed()
    {
        // Header NumInt 3 dated 3 March of this year but filed under the previous fiscal year.
        // This year's counter still gives 3 next, so inserting the new header clashes with it.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("INSERT INTO data.FATVETes (DataReg, NumInt, Numero, idEsercizio) VALUES (?, 3, 'X', ?)"),
                  {iso(3, 3), QString::number(year() - 1)});
        addRow(1, QStringLiteral("prima"));
        const auto saved = m_store->save(newDocument());
        QVERIFY(!saved.ok);
        // The message is the header write failure followed by the text
        // DatabaseErrors::registerBehind builds for FATVETes and number 3.
        QCOMPARE(saved.message, QStringLiteral("Errore in Scrittura Dati (Testata)\n")
                                    + DatabaseErrors::registerBehind(QStringLiteral("FATVETes"), 3));
        QVERIFY2(saved.message.contains(QStringLiteral("Il numero 3 del registro \"Fatture di Vendita\"")),
                 qPrintable(saved.message));
        QVERIFY(saved.message.contains(QStringLiteral("In \"Numeratori\"")));
        // The failed save leaves the counter at 2, so the retry below clashes the same way and
        // gives the same message.
        QCOMPARE(progressivo(), 2);
        QCOMPARE(m_store->save(newDocument()).message, saved.message);

        // Moving the counter to the stored number lets the next save take 4.
        Sql::exec(m_demo.base->database(),
                  QStringLiteral("UPDATE data.Numeratori SET Progressivo = 3 WHERE idTipo = '*' AND idCodice = 'FATVE' "
                                 "AND idEsercizio = ?"),
                  {QString::number(year())});
        const auto corrected = m_store->save(newDocument());
        QVERIFY2(corrected.ok, qPrintable(corrected.message));
        QCOMPARE(corrected.number, 4);
    }

    void editedDocumentReplacesItsStoredVersion()
    {
        DocumentStore::SaveRequest request = editedInvoice2();
        // Index 1 is the second of invoice 2's four rows; deleting it before the save leaves three
        // rows to store.
        m_copy->setCurrentRow(1);
        m_copy->deleteCurrentRow();
        const auto saved = m_store->save(request);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // A replacing save keeps the document's number and leaves both the counter and the header
        // count alone.
        QCOMPARE(saved.number, 2);
        QCOMPARE(progressivo(), 2);
        QCOMPARE(storedHeaders(), 2);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE NumInt = 2")).toString(),
                 QStringLiteral("2/A"));
        const QStringList rows = storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2);
        QCOMPARE(rows.size(), 3);
        // The remaining rows are renumbered without the gap, so Riga 2 now holds "Presa bipasso".
        QVERIFY(rows.at(1).startsWith(QLatin1String("2:Presa bipasso")));
    }

    void failedSaveWritesNothing_data()
    {
        // failure names the archive write that is broken ("rows", "movement" or "header"); message
        // is the text the save's message must start with.
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, rows refused") << true << "rows" << "Errore in Scrittura Dati (Righe)\narchivio bloccato";
        QTest::newRow("edited, rows refused") << false << "rows" << "Errore in Scrittura Dati (Righe)\narchivio bloccato";
        QTest::newRow("new, movement refused") << true << "movement" << "movimento rifiutato";
        QTest::newRow("edited, header refused") << false << "header" << "Errore in Scrittura Dati (Testata)";
    }

    void failedSaveWritesNothing()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, failure);
        QFETCH(QString, message);

        DocumentStore::SaveRequest request;
        // A new document needs a row of its own; an edited one brings invoice 2's four rows.
        if (isNew) {
            addRow(1, QStringLiteral("una riga"));
            request = newDocument();
        } else {
            request = editedInvoice2();
        }
        // The working copy's state before the save, compared after the failure to show it is
        // untouched.
        const int headersBefore = count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVETes"));
        const int rowsBefore = m_copy->rowCount();

        int movementsSeen = 0;
        // The callback writes a movement header numbered 90 through the same database, then either
        // refuses or returns 90. It is seen once even in the header-refused case, so it runs
        // before the header is written.
        request.writeMovement = [&](const DocumentStore::SaveContext &context) -> qint32 {
            ++movementsSeen;
            // The movement is written in the same transaction as the document.
            Sql::exec(m_demo.base->database(),
                      QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt) VALUES (?, 'VEN', 90)"),
                      {context.header.value(QStringLiteral("DataReg"))});
            if (failure == QLatin1String("movement"))
                throw DbError(QStringLiteral("movimento rifiutato"));
            return 90;
        };
        // With rows refused, anything the same save wrote before them must be rolled back, which
        // the counts below check.
        if (failure == QLatin1String("rows"))
            breakRowInserts(*m_demo.base);
        // A trigger aborting every insert into the archive headers, for the header-refused case.
        if (failure == QLatin1String("header"))
            Sql::exec(m_demo.base->database(), QStringLiteral("CREATE TRIGGER data.fail_rows BEFORE INSERT ON FATVETes "
                                                         "BEGIN SELECT RAISE(ABORT, 'no'); END"));

        const auto saved = m_store->save(request);
        // Every case fails, and its message starts with the expected text.
        QVERIFY(!saved.ok);
        QVERIFY2(saved.message.startsWith(message), qPrintable(saved.message));
        QCOMPARE(movementsSeen, 1);

        // The archive as it was: the stored version, the numbering, no movement.
        QCOMPARE(storedHeaders(), 2);
        // Rolled back: the counter is still 2, invoice 2 is still numbered "2" with four rows, and
        // there is no movement 90.
        QCOMPARE(progressivo(), 2);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT Numero FROM data.FATVETes WHERE NumInt = 2")).toString(),
                 QStringLiteral("2"));
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(2, 10), 2).size(), 4);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = 90")), 0);
        // The working copy as it was.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVETes")), headersBefore);
        // Compares the working copy's rows table with the count the copy reported before the save:
        // the failure changed neither.
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM main.FATVERig")), rowsBefore);

        // Once the archive takes writes again, the same save goes through.
        repairRowInserts(*m_demo.base);
        // The same request, now without a movement, saves once the archive takes writes again, so
        // a failed save leaves the request usable.
        request.writeMovement = {};
        QVERIFY(m_store->save(request).ok);
    }

    void movementNumberIsStoredWithTheDocument()
    {
        addRow(1, QStringLiteral("riga"));
        DocumentStore::SaveRequest request = newDocument();
        // The callback receives the number already assigned to the new document, 3 here, and its
        // return value is written to the header's MMNumInt.
        qint32 seenNumber = 0;
        request.writeMovement = [&](const DocumentStore::SaveContext &context) -> qint32 {
            seenNumber = context.number;
            return 12;
        };
        const auto saved = m_store->save(request);
        QVERIFY(saved.ok);
        QCOMPARE(seenNumber, 3);
        QCOMPARE(saved.movementNumber, 12);
        QCOMPARE(value(*m_demo.base, QStringLiteral("SELECT MMNumInt FROM data.FATVETes WHERE NumInt = 3")).toInt(), 12);
    }

    void deleteRemovesDocumentAndMovementTogether()
    {
        // Invoice 1 of 20 January has a movement numbered 1 in data.MovMagaTes.
        const DocumentKey first{QDate(year(), 1, 20), 1};
        auto deleteMovement = [this] {
            Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.MovMagaTes WHERE NumInt = 1"));
        };
        // A movement that cannot be removed keeps the document too.
        QVERIFY_THROWS_EXCEPTION(DbError, m_store->deleteDocument(first, [&] {
            // The movement is deleted and then the callback throws. The exception leaves
            // deleteDocument, and both the document and the movement are still there, so the
            // movement's deletion was rolled back with the rest.
            deleteMovement();
            throw DbError(QStringLiteral("giacenze bloccate"));
        }));
        QCOMPARE(storedHeaders(), 2);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = 1")), 1);

        // With the callback succeeding, the header, its rows and the movement all go.
        m_store->deleteDocument(first, deleteMovement);
        QCOMPARE(storedHeaders(), 1);
        QCOMPARE(storedRows(*m_demo.base, QStringLiteral("FATVERig"), iso(1, 20), 1).size(), 0);
        QCOMPARE(count(*m_demo.base, QStringLiteral("SELECT count(*) FROM data.MovMagaTes WHERE NumInt = 1")), 0);
        // Deleting what is no longer stored deletes nothing.
        m_store->deleteDocument(first);
        // A second delete of the same key neither throws nor removes another document.
        QCOMPARE(storedHeaders(), 1);
    }

    void movementLinkIsFoundOnlyWhenStored()
    {
        m_store->load({QDate(year(), 1, 20), 1});
        // hasMovementLink reads only the header's link, while movementExists also looks for the
        // movement in the archive; after the movement row is deleted, the two answers differ.
        QVERIFY(DocumentStore::hasMovementLink(m_copy->header()));
        QVERIFY(m_store->movementExists(m_copy->header()));
        Sql::exec(m_demo.base->database(), QStringLiteral("DELETE FROM data.MovMagaTes WHERE NumInt = 1"));
        QVERIFY(!m_store->movementExists(m_copy->header()));
        // Invoice 2 carries no movement link.
        m_store->load({QDate(year(), 2, 10), 2});
        QVERIFY(!DocumentStore::hasMovementLink(m_copy->header()));
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
