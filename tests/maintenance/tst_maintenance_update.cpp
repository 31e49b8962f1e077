// The update of the archives to a new edition: the rows carried into the
// update copies, the edition check, failures that change nothing and runs
// that can be repeated.
#include "ArchiveLock.h"
#include "AsAnOrdinaryUser.h"
#include "LogCapture.h"
#include "Maintenance.h"
#include "MaintenanceFixture.h"
#include "ScriptedDialogs.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace amb;
using namespace amb::maint;

namespace {
// Compared verbatim with the first box of every run that finds an update copy, so any change to
// the program's wording must be made here too.
const QString kQuestion = QStringLiteral("E' presente l'aggiornamento di un archivio. E' necessario aggiornare "
                                         "l'archivio alla nuova versione.\n\nSi desidera iniziare ora l'aggiornamento?");
// Closing box of a run that ends well; a refused older edition also ends with it, after kOlder.
const QString kSuccess = QStringLiteral("L'Operazione è avvenuta con Successo");
// Always the last box of a run in which a table failed or the new edition lacked something; the
// tests check that it comes after the box with the detail.
const QString kFailure = QStringLiteral("Impossibile aggiornare la base di dati alla nuova versione\n"
                                        "Gli Archivi non aggiornati sono rimasti com'erano: correggere quanto indicato "
                                        "nel messaggio precedente, poi eseguire di nuovo l'aggiornamento.");
// Shown with a critical icon when the update copy's edition is earlier than the archive's; the run
// then removes the copy and still closes with kSuccess.
const QString kOlder = QStringLiteral("E' stata installata una versione antecedente all'attuale. "
                                      "Impossibile continuare con l'aggiornamento.");
// The archive these tests update most; its update copy is always data2.mdb.
const QString kData = QStringLiteral("data.mdb");

// Row counts of every table of an archive, but the edition's and the password's.
QMap<QString, int> rowCounts(const MaintenanceFolder &folder, const QString &archive)
{
    return folder.with(archive, [](const QSqlDatabase &database) {
        QMap<QString, int> counts;
        for (const QString &table : Sql::tables(database, db::Local)) {
            if (table != QLatin1String("Versione") && table != db::SecurityTable)
                counts.insert(table, Sql::value(database, QStringLiteral("SELECT count(*) FROM main.\"%1\"").arg(table)).toInt());
        }
        return counts;
    });
}

QStringList columns(const MaintenanceFolder &folder, const QString &archive, const QString &table)
{
    // Captures by reference so the lambda can use the table name; the lambda runs inside the call,
    // before the function returns.
    return folder.with(archive, [&](const QSqlDatabase &database) {
        QStringList names;
        for (const QSqlRecord &row : Sql::records(database, QStringLiteral("PRAGMA main.table_info(%1)").arg(table)))
            names << row.value(QStringLiteral("name")).toString();
        return names;
    });
}

// A new edition of data.mdb in which Zone gained a required column that the
// archive's rows do not have: carrying Zone fails.
void makeZoneFail(const MaintenanceFolder &folder)
{
    // Zone is recreated without the rows the new edition shipped, and Obbligo has no default, so
    // inserting any archive row that lacks it breaks the NOT NULL rule.
    folder.exec(QStringLiteral("data2.mdb"),
                {QStringLiteral("DROP TABLE Zone"),
                 QStringLiteral("CREATE TABLE Zone (Codice TEXT NOT NULL PRIMARY KEY, \"Desc\" TEXT, Obbligo TEXT NOT NULL)")});
}
} // namespace

// Each test builds its own MaintenanceFolder, so no test depends on files left by another.
class TestUpdate : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before each test; queued answers go to the message boxes in order, and
    // texts() and boxes() record what each box showed.
    ScriptedDialogs *m_dialogs = nullptr;

    // The local view is declared before the Maintenance, so it is destroyed after it and lives as
    // long as the object that writes to it when no view is passed.
    void run(const MaintenanceFolder &folder, RecordingView *view = nullptr)
    {
        RecordingView own;
        Maintenance maintenance(folder.folder(), view ? view : &own);
        maintenance.updateArchives();
    }

private Q_SLOTS:
    // QtTest calls this before each test function. Reinstalling the dialogs starts an empty
    // record, and clearing the checkpoint hook keeps a hook set by an earlier test from firing in
    // this one.
    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        setCheckpointHook(nullptr);
    }

    // The new edition gains a column with a default, a table with one shipped row and another
    // edition; every archive row must arrive and take the new column's default.
    void carriesEveryRowIntoTheNewStructure()
    {
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        folder.exec(QStringLiteral("data2.mdb"),
                    {QStringLiteral("ALTER TABLE Clienti ADD COLUMN Nuova TEXT DEFAULT 'X'"),
                     QStringLiteral("CREATE TABLE SoloNuova (id INTEGER PRIMARY KEY)"),
                     QStringLiteral("INSERT INTO SoloNuova VALUES (7)"),
                     QStringLiteral("UPDATE Versione SET Versione = '2027-06-01'")});
        const auto before = rowCounts(folder, kData);
        QVERIFY(before.value(QStringLiteral("Clienti")) > 0);
        QVERIFY(before.value(QStringLiteral("Stati")) > 0);
        // Digests of every file in the folder, used to show that the archives without an update
        // copy stay byte for byte the same.
        const auto untouched = folder.digests();

        RecordingView view;
        // The only answer needed: Yes to the question about starting the update.
        m_dialogs->answer(ui::Button::Yes);
        run(folder, &view);

        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        QCOMPARE(m_dialogs->boxes().at(0).title, QStringLiteral("Aggiornamento Archivi"));
        QCOMPARE(m_dialogs->boxes().at(0).buttons, ui::Buttons(ui::Button::Yes | ui::Button::No));
        QCOMPARE(m_dialogs->boxes().at(1).title, Maintenance::programTitle());
        // One status per archive updated, with the file name written in mixed case, then an empty
        // status that clears the bar.
        QCOMPARE(view.statuses, QStringList({"Aggiornamento : Data.mdb", ""}));
        // Progress up to the number of the archive's tables + 2, then back to 0.
        const int tables = before.size() + 2; // with Versione and the password's table
        // Example: with 20 tables in the map, tables is 22, the maximum is 24 and the last four
        // values are 22, 23, 24 and 0.
        QCOMPARE(view.maximum, tables + 2);
        QCOMPARE(view.values.mid(view.values.size() - 4), QList<int>({tables, tables + 1, tables + 2, 0}));

        // data2.mdb is gone: a successful update removes the copy, so the next run finds nothing
        // pending.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
        // An empty reason means the replaced archive opens as a usable archive.
        QCOMPARE(folder.whyUnusable(kData), QString());
        const auto after = rowCounts(folder, kData);
        // Only the archive's own tables are compared; a table that exists only in the new edition
        // is missing from before.
        for (auto table = before.cbegin(); table != before.cend(); ++table)
            QCOMPARE(after.value(table.key()), table.value());
        // The row shipped in SoloNuova survives, so the new edition's own rows are kept alongside
        // the carried ones.
        QCOMPARE(after.value(QStringLiteral("SoloNuova")), 1);
        QVERIFY(columns(folder, kData, QStringLiteral("Clienti")).contains(QStringLiteral("Nuova")));
        // Every carried Clienti row holds 'X', so the new column was filled from its default and
        // not left empty.
        QCOMPARE(folder.value(kData, QStringLiteral("SELECT count(*) FROM Clienti WHERE Nuova = 'X'")).toInt(),
                 before.value(QStringLiteral("Clienti")));
        // After the update the archive carries the copy's edition, not its own.
        QCOMPARE(folder.value(kData, QStringLiteral("SELECT Versione FROM Versione")).toString(), QStringLiteral("2027-06-01"));
        // Only the archive with an update copy was touched.
        QCOMPARE(folder.digest(QStringLiteral("locdata.mdb")), untouched.value(QStringLiteral("locdata.mdb")));
        // user.mdb is unchanged as well: it had no update copy in this test.
        QCOMPARE(folder.digest(QStringLiteral("user.mdb")), untouched.value(QStringLiteral("user.mdb")));
    }

    // user2.mdb ships an Azienda row under the same key as the archive's; the archive's row must
    // win and no row may be added.
    void theArchivesRowsReplaceWhatTheNewEditionShipsUnderTheSameKey()
    {
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("user"));
        folder.addUpdateCopy(QStringLiteral("locdata"));
        QCOMPARE(folder.value(QStringLiteral("user2.mdb"), QStringLiteral("SELECT Denominazione FROM Azienda")).toString(),
                 QStringLiteral("Nuova Azienda"));
        const QVariant company = folder.value(QStringLiteral("user.mdb"), QStringLiteral("SELECT Denominazione FROM Azienda"));
        const auto users = rowCounts(folder, QStringLiteral("user.mdb"));
        RecordingView view;
        m_dialogs->answer(ui::Button::Yes);
        run(folder, &view);
        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        // Both archives with a copy are updated in one run, LocData before User, each named in
        // turn on the status bar.
        QCOMPARE(view.statuses, QStringList({"Aggiornamento : LocData.mdb", "Aggiornamento : User.mdb", ""}));
        QCOMPARE(folder.value(QStringLiteral("user.mdb"), QStringLiteral("SELECT Denominazione FROM Azienda")), company);
        // Equal counts show that the shipped rows under the archive's keys were replaced and not
        // added next to the archive's rows.
        QCOMPARE(rowCounts(folder, QStringLiteral("user.mdb")), users);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    // Two failing runs in a row must each leave data.mdb and data2.mdb unchanged; after the copy
    // is fixed, a third run carries the rows exactly once.
    void aFailingTableChangesNothingAndARepeatedRunDoesNotDuplicate()
    {
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        folder.addUpdateCopy(QStringLiteral("locdata"));
        makeZoneFail(folder);
        // Includes data2.mdb and locdata2.mdb as they are before the first run.
        const auto before = folder.digests();
        const auto counts = rowCounts(folder, kData);

        // The second attempt proves that the first one left nothing behind that would change the
        // outcome or the files.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Clears the record so each attempt's boxes are counted on their own.
            m_dialogs->clear();
            m_dialogs->answer(ui::Button::Yes);
            RecordingView view;
            run(folder, &view);
            // Three boxes: the question, the detail of the failure at index 1, and kFailure.
            QCOMPARE(m_dialogs->boxes().size(), 3);
            const auto failure = m_dialogs->boxes().at(1);
            QVERIFY2(failure.text.startsWith(QStringLiteral("Aggiornamento di Data.mdb, tabella Zone non riuscito:\n")),
                     qPrintable(failure.text));
            QVERIFY2(failure.text.contains(QStringLiteral("Dato obbligatorio mancante (tabella Zone, il campo Obbligo)")),
                     qPrintable(failure.text));
            QCOMPARE(failure.icon, ui::Icon::Critical);
            QCOMPARE(m_dialogs->last().text, kFailure);
            QVERIFY(!m_dialogs->texts().contains(kSuccess));
            // The status bar and the progress bar are reset even when the run fails.
            QCOMPARE(view.status, QString());
            QCOMPARE(view.value, 0);
            // The archive and its update copy are as they were; locdata went on.
            QCOMPARE(folder.digest(kData), before.value(kData));
            QCOMPARE(folder.digest(QStringLiteral("data2.mdb")), before.value(QStringLiteral("data2.mdb")));
            // The missing locdata2.mdb shows that locdata was updated and its copy removed even
            // though data failed.
            QVERIFY(!QFile::exists(folder.path(QStringLiteral("locdata2.mdb"))));
            // data2.mdb is still present, so the update of data.mdb stays pending for the next
            // run.
            QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "data2.mdb", "locdata.mdb", "user.mdb"}));
        }

        // Once the new edition can take the rows, they are carried once.
        folder.exec(QStringLiteral("data2.mdb"),
                    {QStringLiteral("DROP TABLE Zone"),
                     QStringLiteral("CREATE TABLE Zone (Codice TEXT NOT NULL PRIMARY KEY, \"Desc\" TEXT, "
                                    "Obbligo TEXT NOT NULL DEFAULT 'N')")});
        // Clears the two failed attempts so that only this run's boxes are compared.
        m_dialogs->clear();
        m_dialogs->answer(ui::Button::Yes);
        // No view is passed, so run supplies its own.
        run(folder);
        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        // Equal to the counts before any attempt: the failed runs left no rows that the successful
        // run would duplicate.
        QCOMPARE(rowCounts(folder, kData), counts);
    }

    // The user reads the update's own words; the log also says where the
    // engine refused the row and what it reported.
    void aFailingTableLogsWhereTheEngineRefusedIt()
    {
        // Only data.mdb has a copy here, so the one failure comes from Zone.
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        makeZoneFail(folder);
        m_dialogs->answer(ui::Button::Yes);
        // Created before the run so it gathers everything the update logs.
        LogCapture log;
        run(folder);
        // The box at index 1 holds the failure detail that the user reads.
        const QString shown = m_dialogs->boxes().at(1).text;
        QVERIFY2(shown.contains(QStringLiteral("Dato obbligatorio mancante (tabella Zone, il campo Obbligo)")),
                 qPrintable(shown));
        const QString text = log.text();
        // The log names the maintenance category and the update's source file, with the file and
        // line where the failure was raised.
        QVERIFY2(text.contains(QStringLiteral("ambrivo.maintenance: maintenance/ArchiveUpdate.cpp:")), qPrintable(text));
        // The chained cause points into the database layer, the step below the update.
        QVERIFY2(text.contains(QStringLiteral("caused by: common/core/Database.cpp:")), qPrintable(text));
        // The engine's own words, in brackets, as the database reported them.
        QVERIFY2(text.contains(QStringLiteral("[NOT NULL constraint failed: Zone.Obbligo")), qPrintable(text));
    }

    // Each row changes data2.mdb so that it lacks something the archive has; the detail is the box
    // text the run must show.
    void whatTheNewEditionLacksStopsTheUpdate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("detail");
        // The new edition has no catser table; the archive's catser rows would have nowhere to go.
        QTest::newRow("table") << "DROP TABLE catser"
                               << "Aggiornamento di Data.mdb, tabella catser non riuscito:\n"
                                  "La nuova versione non ha la tabella catser: i suoi dati andrebbero persi.";
        // Fax is dropped from Clienti in the new edition; the test puts a value in every archive
        // row's Fax, so the column really holds data.
        QTest::newRow("column") << "ALTER TABLE Clienti DROP COLUMN Fax"
                                << "Aggiornamento di Data.mdb, tabella Clienti non riuscito:\n"
                                   "La nuova versione non ha la colonna Fax della tabella Clienti: "
                                   "i suoi dati andrebbero persi.";
        // The new edition must tell its own: only an archive may lack one.
        QTest::newRow("edition") << "UPDATE Versione SET Versione = ''"
                                 << "Aggiornamento di Data.mdb, tabella Versione non riuscito:\n"
                                    "data2.mdb: data della versione non valida (\"\")";
    }

    // Any of these gaps must stop the run before anything is written, and the copy must stay in
    // place for a later run.
    void whatTheNewEditionLacksStopsTheUpdate()
    {
        QFETCH(QString, change);
        QFETCH(QString, detail);
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        // The row's change is made to the update copy only.
        folder.exec(QStringLiteral("data2.mdb"), {change});
        // Gives every Clienti row a Fax value, so dropping the column would lose data.
        folder.exec(kData, {QStringLiteral("UPDATE Clienti SET Fax = '0123 456789'")});
        // Taken after both changes, so any write made by the run shows up as a different digest.
        const auto before = folder.digests();

        m_dialogs->answer(ui::Button::Yes);
        run(folder);

        // The detail box ends with the sentence saying the archive and its update were not
        // changed, and kFailure follows it.
        QCOMPARE(m_dialogs->texts(),
                 QStringList({kQuestion, detail + QStringLiteral("\nL'archivio e il suo aggiornamento non sono stati modificati."),
                              kFailure}));
        // The detail is shown with a critical icon.
        QCOMPARE(m_dialogs->boxes().at(1).icon, ui::Icon::Critical);
        // Byte for byte as before, the update copy included: still pending.
        QCOMPARE(folder.digests(), before);
    }

    // An archive without an edition (made by an earlier build from a shipped
    // database that had none) is older than every edition.
    void theEditionDecides_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("archiveChange");
        QTest::addColumn<bool>("updated");
        // The same edition counts as new enough, so the update runs.
        QTest::newRow("same date") << "2026-12-01" << QString() << true;
        QTest::newRow("later date") << "2027-01-15" << QString() << true;
        // The only refused case: an earlier edition with the archive left as the fixture made it.
        QTest::newRow("earlier date") << "2020-01-01" << QString() << false;
        // An empty edition, a missing row and a missing table all count as older than any edition,
        // so even the earliest copy is applied.
        QTest::newRow("archive with an empty edition") << "2020-01-01" << "UPDATE Versione SET Versione = ''" << true;
        QTest::newRow("archive without an edition row") << "2020-01-01" << "DELETE FROM Versione" << true;
        QTest::newRow("archive without the edition table") << "2020-01-01" << "DROP TABLE Versione" << true;
    }

    void theEditionDecides()
    {
        // Each value comes from the matching column of the _data function.
        QFETCH(QString, edition);
        QFETCH(QString, archiveChange);
        QFETCH(bool, updated);
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        // The copy's edition is set from the row; all rows supply a readable date.
        folder.exec(QStringLiteral("data2.mdb"), {QStringLiteral("UPDATE Versione SET Versione = '%1'").arg(edition)});
        // Precondition: the fixture's archive carries the edition that the row values are placed
        // around.
        QCOMPARE(folder.value(kData, QStringLiteral("SELECT Versione FROM Versione")).toString(), QStringLiteral("2026-12-01"));
        // Only the rows about an archive without an edition change the archive.
        if (!archiveChange.isEmpty())
            folder.exec(kData, {archiveChange});
        // A Zone row that only the archive has; it must be there after either outcome. The doubled
        // quote is SQL's escape for an apostrophe.
        folder.exec(kData, {QStringLiteral("INSERT INTO Zone (Codice, \"Desc\") VALUES ('ZZ', 'Solo nell''archivio')")});
        // Digest after the test's own changes, so the refused case can show that the run wrote
        // nothing.
        const QByteArray archive = folder.digest(kData);
        m_dialogs->answer(ui::Button::Yes);
        run(folder);
        // When updated, the archive takes the copy's edition.
        if (updated) {
            QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
            QCOMPARE(folder.value(kData, QStringLiteral("SELECT Versione FROM Versione")).toString(), edition);
        } else {
            // Refused: the update copy goes, the archive stays, the run ends well.
            QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kOlder, kSuccess}));
            // The box at index 1 is kOlder, shown with a critical icon.
            QCOMPARE(m_dialogs->boxes().at(1).icon, ui::Icon::Critical);
            // A refused copy leaves the archive byte for byte as it was.
            QCOMPARE(folder.digest(kData), archive);
        }
        // The archive-only row survives either way: carried when updated, untouched when refused.
        QCOMPARE(folder.value(kData, QStringLiteral("SELECT \"Desc\" FROM Zone WHERE Codice = 'ZZ'")).toString(),
                 QStringLiteral("Solo nell'archivio"));
        // The copy is removed in both outcomes, so nothing is left pending.
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("data2.mdb"))));
    }

    // The archives are held from the check to the replacement: a workstation
    // opening data.mdb once the rows are carried into the work file is
    // turned away at once instead of saving into the file it replaces.
    void aWorkstationOpeningDuringTheUpdateIsRefusedAndLosesNothing()
    {
        // The other workstation tries to save at the update-carried checkpoint, after the rows are
        // carried into the work file and before data.mdb is replaced.
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        // Writes through the schema name data, so it targets data.mdb as another workstation
        // would.
        const QString save = QStringLiteral("INSERT INTO data.Zone (Codice, \"Desc\") VALUES ('WS', 'Altra postazione')");
        const QString saved = QStringLiteral("SELECT count(*) FROM Zone WHERE Codice = 'WS'");
        std::optional<WorkstationSave> during;
        // Sets the checkpoint hook that makes the save attempt during the run.
        saveFromAnotherWorkstationAt(QStringLiteral("update-carried"), folder, save, during);
        m_dialogs->answer(ui::Button::Yes);
        run(folder);
        // Cleared at once so the hook cannot fire during the checks or the later save.
        setCheckpointHook(nullptr);

        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        QVERIFY(during.has_value());
        // A save that went through here would be lost when the work file replaced data.mdb.
        QVERIFY2(!during->saved, "the workstation saved into the archive being updated");
        QVERIFY2(during->refusal.startsWith(kHeldByMaintenance), qPrintable(during->refusal));
        // No WS row in the replaced archive: the refused save left nothing behind.
        QCOMPARE(folder.value(kData, saved).toInt(), 0);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
        // After the run the same save goes through, so the archives are released when the update
        // ends.
        const WorkstationSave after = saveFromAnotherWorkstation(folder, save);
        QVERIFY2(after.saved, qPrintable(after.refusal));
        QCOMPARE(folder.value(kData, saved).toInt(), 1);
    }

    // An update copy the user may not read: the box names it, not a work
    // file of the update, with the system's reason and what mends it, and
    // nothing changes.
    void anUpdateCopyTheUserMayNotReadIsNamed()
    {
        // The copy is made unreadable and the run must fail naming the copy, with nothing changed.
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        const QString copy = folder.path(QStringLiteral("data2.mdb"));
        // Mode 0 takes every permission away from the copy.
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0) == 0);
        const auto before = folder.digests();
        m_dialogs->answer(ui::Button::Yes);
        {
            // Runs as an ordinary user, because a privileged process can read a file whatever its
            // mode; the scope ends before permissions are given back.
            testfiles::AsAnOrdinaryUser ordinary;
            run(folder);
        }
        // Read permission is restored before the digests are taken, because computing them reads
        // the copy.
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0644) == 0);
        // The expected text holds the copy's full path and the system's message for EACCES in the
        // local encoding, so it follows the locale the test runs in.
        QCOMPARE(m_dialogs->texts(),
                 QStringList({kQuestion,
                              QStringLiteral("Aggiornamento di Data.mdb non riuscito:\n%1: l'utente non può leggere "
                                             "l'aggiornamento (errore del sistema: %2).\nDare all'utente il permesso "
                                             "di leggere il file, poi eseguire di nuovo l'aggiornamento.\nL'archivio e "
                                             "il suo aggiornamento non sono stati modificati.")
                                  .arg(copy, QString::fromLocal8Bit(std::strerror(EACCES))),
                              kFailure}));
        // Every file, the copy included, is unchanged.
        QCOMPARE(folder.digests(), before);
    }

    // Three ways a run ends without changing anything: no copy, the user says No, or an archive is
    // held.
    void nothingToUpdateNoConsentOrArchivesInUse_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("texts");
        // Without a copy only the information box appears, with no question.
        QTest::newRow("no update copy") << false << int(ui::Button::Yes) << false
                                        << QStringList{"Non ci sono Archivi da aggiornare."};
        // Answering No shows only the question.
        QTest::newRow("No") << true << int(ui::Button::No) << false << QStringList{kQuestion};
        // A held archive is reported before the question is asked, so the question never appears.
        QTest::newRow("in use") << true << int(ui::Button::Yes) << true << QStringList{kArchivesInUse};
    }

    void nothingToUpdateNoConsentOrArchivesInUse()
    {
        QFETCH(bool, copy);
        QFETCH(int, answer);
        QFETCH(bool, held);
        QFETCH(QStringList, texts);
        MaintenanceFolder folder;
        if (copy)
            folder.addUpdateCopy(QStringLiteral("data"));
        const auto before = folder.digests();
        std::unique_ptr<ArchiveLock> lock;
        if (held)
            lock = std::make_unique<ArchiveLock>(folder.path(QStringLiteral("user.mdb")));
        // The data column holds the button as an int, converted back here.
        m_dialogs->answer(ui::Button(answer));
        run(folder);
        QCOMPARE(m_dialogs->texts(), texts);
        // Released before the digests are compared, so they are taken of the folder with no lock
        // held.
        lock.reset();
        QCOMPARE(folder.digests(), before);
    }

    // The worker process is killed at each of two checkpoints; a new run must finish the update
    // without losing or duplicating rows.
    void aProcessKilledDuringTheUpdateLeavesItPendingAndRepeatable_data()
    {
        QTest::addColumn<QString>("stage");
        // Killed after the rows are carried but before data.mdb is replaced.
        QTest::newRow("rows carried, archive not yet replaced") << "update-carried";
        // Killed after data.mdb is replaced while data2.mdb is still there.
        QTest::newRow("archive replaced, update copy still there") << "update-replaced";
    }

    void aProcessKilledDuringTheUpdateLeavesItPendingAndRepeatable()
    {
        QFETCH(QString, stage);
        MaintenanceFolder folder;
        folder.addUpdateCopy(QStringLiteral("data"));
        const auto counts = rowCounts(folder, kData);
        // Runs the update in a worker killed at the named stage; returns true only when the worker
        // reached it.
        QVERIFY(killWorkerAt(QStringLiteral("update"), folder.folder(), stage));
        // Whichever stage the kill hit, data.mdb still opens, the copy is still pending and every
        // count is as before.
        QCOMPARE(folder.whyUnusable(kData), QString());
        QVERIFY(QFile::exists(folder.path(QStringLiteral("data2.mdb"))));
        QCOMPARE(rowCounts(folder, kData), counts);

        m_dialogs->answer(ui::Button::Yes);
        run(folder);
        // The repeated run is the same as a first successful run: question, then success.
        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        // Equal counts after the repeat: the rows already carried were not added a second time.
        QCOMPARE(rowCounts(folder, kData), counts);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }
};

// Builds the test runner's main function, creating the application object these tests need.
QTEST_MAIN(TestUpdate)
#include "tst_maintenance_update.moc"
