// Compaction of the three archives and the release of all locks, on
// temporary program folders.
#include "ArchiveLock.h"
#include "InterruptedWork.h"
#include "Maintenance.h"
#include "MaintenanceFixture.h"
#include "ScriptedDialogs.h"

#include <QtTest>

using namespace amb;
using namespace amb::maint;

namespace {
const QString kQuestion = QStringLiteral("Attenzione, Si Desidera Comprimere e Rispristinare gli Archivi Locali?");
const QString kReleaseQuestion = QStringLiteral("Attenzione, Si Desidera Eliminare tutti gli Accessi al Programma?");
const QString kSuccess = QStringLiteral("L'Operazione è avvenuta con Successo");
const QStringList kArchives = {QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb"), QStringLiteral("user.mdb")};

// Fills the Accessi table of user.mdb with rows for one user. Each row gets workstation PC<i> and
// key <i>, so rows = 3 gives PC0, PC1 and PC2; rows = 0 passes exec an empty list of statements
// and leaves the table empty.
void addLocks(const MaintenanceFolder &folder, int rows)
{
    QStringList statements;
    for (int i = 0; i < rows; ++i) {
        statements << QStringLiteral("INSERT INTO Accessi (User, Postazione, Modulo, Tabella, ValChiave1) "
                                     "VALUES ('MARIO', 'PC%1', 'Velto', 'FATVETes', '%1')")
                          .arg(i);
    }
    folder.exec(QStringLiteral("user.mdb"), statements);
}
} // namespace

// Drives Maintenance's compactArchives and releaseAllLocks on a fresh MaintenanceFolder in each
// test. Dialog answers are scripted in advance, and the progress is recorded by a RecordingView.
// Each name ending in _data feeds the rows of the test with the same name.
class TestCompaction : public QObject
{
    Q_OBJECT

private:
    // Set in init and used by every test to script the answer to the question and to read back the
    // boxes that were shown.
    ScriptedDialogs *m_dialogs = nullptr;

private Q_SLOTS:
    void init()
    {
        // Each test installs its own scripted dialogs, so every comparison of texts() or boxes()
        // against a whole list sees only the boxes shown by that test.
        m_dialogs = ScriptedDialogs::install();
        // Clears any checkpoint hook before each test, so a hook set by an earlier test cannot
        // fire during a later test's compaction.
        setCheckpointHook(nullptr);
    }

    void compactsTheThreeArchivesOneAfterTheOther()
    {
        // MaintenanceFolder is a temporary program folder holding the settings file and the three
        // archives, as the file lists compared below show.
        MaintenanceFolder folder;
        QVERIFY(folder.isValid());
        // Free pages for the compaction to give back.
        folder.exec(QStringLiteral("data.mdb"),
                    {QStringLiteral("CREATE TABLE Scarto (x BLOB)"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                    "INSERT INTO Scarto SELECT randomblob(1000) FROM n"),
                     QStringLiteral("DROP TABLE Scarto")});
        // The size, the customer count and the company name are read before the run, so the run
        // can be shown to shrink data.mdb without losing rows.
        const qint64 before = QFileInfo(folder.path(QStringLiteral("data.mdb"))).size();
        const int customers = folder.count(QStringLiteral("data.mdb"), QStringLiteral("Clienti"));
        const QVariant company = folder.value(QStringLiteral("user.mdb"), QStringLiteral("SELECT Denominazione FROM Azienda"));

        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        // The answer is set before compactArchives, because the question box is the first thing
        // the run shows.
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();

        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        QCOMPARE(m_dialogs->boxes().at(0).title, Maintenance::programTitle());
        QCOMPARE(m_dialogs->boxes().at(0).buttons, ui::Buttons(ui::Button::Yes | ui::Button::No));
        QCOMPARE(m_dialogs->boxes().at(1).icon, ui::Icon::Information);
        // The bar rises one step at a time from 0 to the maximum of 6 and is set back to 0 at the
        // end, just as the status is cleared after the three archive names.
        QCOMPARE(view.values, QList<int>({0, 1, 2, 3, 4, 5, 6, 0}));
        QCOMPARE(view.maximum, 6);
        QCOMPARE(view.statuses, QStringList({"Elaborazione : Data.mdb", "Elaborazione : LocData.mdb",
                                             "Elaborazione : User.mdb", ""}));

        // 2000 blobs of 1000 bytes were written and then dropped, which leaves about 2 MB of free
        // pages. A drop of more than 1,000,000 bytes therefore shows that the compaction gave them
        // back.
        QVERIFY(QFileInfo(folder.path(QStringLiteral("data.mdb"))).size() < before - 1000000);
        for (const QString &archive : kArchives)
            QCOMPARE(folder.whyUnusable(archive), QString());
        QCOMPARE(folder.count(QStringLiteral("data.mdb"), QStringLiteral("Clienti")), customers);
        QCOMPARE(folder.value(QStringLiteral("user.mdb"), QStringLiteral("SELECT Denominazione FROM Azienda")), company);
        // Nothing left behind: no compaction copy, no lock file.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    // Each row must leave every file unchanged: answering No, holding data.mdb, and holding a file
    // that is not one of the three archives.
    void nothingHappensWithoutConsentOrWhileTheArchivesAreInUse_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("heldArchive");
        QTest::newRow("No") << int(ui::Button::No) << QString();
        QTest::newRow("data.mdb open elsewhere") << int(ui::Button::Yes) << "data.mdb";
        // A lock on a file outside the three archives still gets the in-use message, as the
        // expected texts below require.
        QTest::newRow("a lock file of another name") << int(ui::Button::Yes) << "altro.mdb";
    }

    void nothingHappensWithoutConsentOrWhileTheArchivesAreInUse()
    {
        QFETCH(int, answer);
        QFETCH(QString, heldArchive);
        MaintenanceFolder folder;
        // The digests are taken before the lock is held, so the final comparison covers the whole
        // folder as it was before the run.
        const auto before = folder.digests();
        // Only the rows that name a held archive create a lock. The lock lives through
        // compactArchives and is released before the files are compared.
        std::unique_ptr<ArchiveLock> held;
        if (!heldArchive.isEmpty())
            held = std::make_unique<ArchiveLock>(folder.path(heldArchive));

        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button(answer));
        maintenance.compactArchives();

        // Answering No shows only the question. A held archive adds the in-use message after the
        // question, as an information box.
        QStringList expected = {kQuestion};
        if (!heldArchive.isEmpty())
            expected << kArchivesInUse;
        QCOMPARE(m_dialogs->texts(), expected);
        if (!heldArchive.isEmpty())
            QCOMPARE(m_dialogs->last().icon, ui::Icon::Information);
        // A single empty status and a single 0 mean the view was only reset and no archive was
        // started.
        QCOMPARE(view.statuses, QStringList({""}));
        QCOMPARE(view.values, QList<int>({0}));
        held.reset();
        QCOMPARE(folder.digests(), before);
    }

    // The archives are held from the check to the replacement: a workstation
    // opening data.mdb between the two, once its copy is written, is turned
    // away at once instead of saving into the file the copy replaces.
    void aWorkstationOpeningDuringTheCompactionIsRefusedAndLosesNothing()
    {
        MaintenanceFolder folder;
        folder.exec(QStringLiteral("data.mdb"), {QStringLiteral("CREATE TABLE Prova (Testo TEXT)")});
        // The statement names the table through the data alias, so it writes into data.mdb as the
        // other workstation has it opened.
        const QString save = QStringLiteral("INSERT INTO data.Prova (Testo) VALUES ('salvato')");
        std::optional<WorkstationSave> during;
        // Arranges for another workstation to try this save when the compaction reaches its
        // compaction-written stage. The outcome is stored in during.
        saveFromAnotherWorkstationAt(QStringLiteral("compaction-written"), folder, save, during);

        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        // The hook captured locals of this test, so it is removed right after the run and before
        // any check can return early.
        setCheckpointHook(nullptr);

        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        QVERIFY(during.has_value());
        QVERIFY2(!during->saved, "the workstation saved into the archive being compacted");
        QVERIFY2(during->refusal.startsWith(kHeldByMaintenance), qPrintable(during->refusal));
        // One try means the refusal came at once, not after a wait.
        QCOMPARE(during->tries, 1); // not after the wait meant for a check
        // No Prova row in data.mdb shows that the refused save did not reach the archive that the
        // copy replaced.
        QCOMPARE(folder.count(QStringLiteral("data.mdb"), QStringLiteral("Prova")), 0);
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));

        // Once the compaction is over the workstation opens and saves, and
        // the next compaction keeps what it saved.
        const WorkstationSave after = saveFromAnotherWorkstation(folder, save);
        QVERIFY2(after.saved, qPrintable(after.refusal));
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        QCOMPARE(m_dialogs->texts().last(), kSuccess);
        QCOMPARE(folder.count(QStringLiteral("data.mdb"), QStringLiteral("Prova")), 1);
    }

    // A stale lock file goes; a file of the user's named like the
    // compaction's copy is no copy of the compaction's, and stays as it is.
    void aStaleLockFileAndAUsersFileNamedLikeTheCopyDoNotStopIt()
    {
        MaintenanceFolder folder;
        // data.ldb stands for a stale lock file, and data3.mdb for a user's file named like the
        // compaction's copy. Both hold the same text.
        for (const QString &name : {QStringLiteral("data.ldb"), QStringLiteral("data3.mdb")}) {
            QFile file(folder.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left by a program that was killed");
        }
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        // data.ldb is absent from the list while data3.mdb is still there. The bytes read below
        // show that the user's file was not rewritten.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "data3.mdb", "locdata.mdb", "user.mdb"}));
        QFile users(folder.path(QStringLiteral("data3.mdb")));
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), QByteArray("left by a program that was killed"));
        QCOMPARE(folder.whyUnusable(QStringLiteral("data.mdb")), QString());
    }

    void aDamagedArchiveStopsTheRunAndStaysAsItWas()
    {
        MaintenanceFolder folder;
        {
            QFile file(folder.path(QStringLiteral("locdata.mdb")));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites the first 100 bytes of locdata.mdb, the second archive in the run's
            // order.
            file.write(QByteArray(100, 'x')); // the header is gone
        }
        const auto before = folder.digests();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();

        // Two boxes are expected: the question and the error, with no success message.
        QCOMPARE(m_dialogs->boxes().size(), 2);
        const auto error = m_dialogs->last();
        QVERIFY2(error.text.startsWith(QStringLiteral("Attenzione, si è verificato l'Errore: ")), qPrintable(error.text));
        QVERIFY(error.text.contains(QStringLiteral("locdata.mdb")));
        QCOMPARE(error.icon, ui::Icon::Critical);
        QCOMPARE(error.title, Maintenance::programTitle());
        // After the error the view is left with no status and a value of 0.
        QCOMPARE(view.status, QString());
        QCOMPARE(view.value, 0);
        // data.mdb was compacted; the damaged archive and the one after it are untouched.
        QCOMPARE(folder.whyUnusable(QStringLiteral("data.mdb")), QString());
        // data.mdb comes first and is compacted. locdata.mdb stops the run, so user.mdb after it
        // keeps its digest, and no locdata3.mdb copy is left behind.
        QCOMPARE(folder.digest(QStringLiteral("locdata.mdb")), before.value(QStringLiteral("locdata.mdb")));
        QCOMPARE(folder.digest(QStringLiteral("user.mdb")), before.value(QStringLiteral("user.mdb")));
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("locdata3.mdb"))));
    }

    // A damaged archive is refused whole: the opening stops on a schema
    // that does not read, the copy on a page it reads that is damaged inside,
    // instead of carrying it, or rows of garbage, into the archive's place.
    void aDamagedArchiveIsRefusedAndStaysAsItWas_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("found");
        // An offset of -1 selects the schema damage in the test instead of a byte write, and the
        // message must name an ix_Clienti index.
        QTest::newRow("two indexes on one b-tree") << -1 << QByteArray() << "ix_Clienti";
        // The page of a small table is one leaf: its kind in byte 0, its
        // first cell's place in bytes 8-9.
        const QString copyRefused = QStringLiteral(": archivio danneggiato, non è stato compresso ed è rimasto com'era.");
        // The two byte rows expect the same message, which tells that the copy was refused and the
        // archive left as it was.
        QTest::newRow("a page of no known kind") << 0 << QByteArray(1, '\0') << copyRefused;
        QTest::newRow("a cell pointing into the page's header") << 8 << QByteArray::fromHex("0004") << copyRefused;
    }

    void aDamagedArchiveIsRefusedAndStaysAsItWas()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, found);
        MaintenanceFolder folder;
        const QString data = QStringLiteral("data.mdb");
        // With writable_schema on, ix_Clienti_idAgente's root page is pointed at
        // ix_Clienti_Denominazione's b-tree. Two indexes then share one tree, and the entries of
        // one of them are missing.
        if (offset < 0) {
            // The entries of one of the two indexes are missing.
            folder.exec(data, {QStringLiteral("PRAGMA writable_schema = ON"),
                               QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master "
                                              "WHERE name = 'ix_Clienti_Denominazione') WHERE name = 'ix_Clienti_idAgente'")});
        } else {
            // The three rows make Prova small enough to sit in one leaf page, which the offsets in
            // the data rows rely on.
            folder.exec(data, {QStringLiteral("CREATE TABLE Prova (Testo TEXT)"),
                               QStringLiteral("INSERT INTO Prova VALUES ('uno'), ('due'), ('tre')")});
            const qint64 pageSize = folder.value(data, QStringLiteral("PRAGMA page_size")).toLongLong();
            const qint64 page =
                folder.value(data, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Prova'")).toLongLong();
            QFile file(folder.path(data));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so the page starts at (page - 1) * pageSize. For example,
            // page 5 with a page size of 4096 gives 16384, and the offset is added to that.
            QVERIFY(file.seek((page - 1) * pageSize + offset));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const auto before = folder.digests();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        QCOMPARE(m_dialogs->boxes().size(), 2);
        const QString text = m_dialogs->last().text;
        // The error must start with the prefix followed by the full path of data.mdb, and then
        // contain the text of the row.
        QVERIFY2(text.startsWith(QStringLiteral("Attenzione, si è verificato l'Errore: ") + folder.path(data)),
                 qPrintable(text));
        QVERIFY2(text.contains(found), qPrintable(text));
        QCOMPARE(folder.digests(), before);
    }

    // On a disk with no room left the compaction stops before it writes
    // anything: the message says first, in Italian, what failed and that the
    // archives are as they were; the system's words follow.
    void aFullDiskStopsItWithTheArchivesAsTheyWere()
    {
        MaintenanceFolder folder;
        // FullDisk places the folder on a disk with no room left. Without the right to mount one,
        // the test is skipped rather than failed.
        FullDisk disk(folder);
        if (!disk.isMounted())
            QSKIP("a disk of its own needs root, with the right to mount it");
        QVERIFY(disk.isFull());
        // Only the three archives are compared before and after the run.
        QMap<QString, QByteArray> before;
        for (const QString &archive : kArchives)
            before.insert(archive, folder.digest(archive));
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();

        QCOMPARE(m_dialogs->boxes().size(), 2);
        const QString text = m_dialogs->last().text;
        // The message must name data.mdb, say that it and the archives not yet compacted are
        // unchanged, and end that sentence with a newline before the system's words.
        QVERIFY2(text.startsWith(QStringLiteral("Attenzione, si è verificato l'Errore: impossibile comprimere data.mdb: "
                                                "l'archivio e quelli non ancora compressi sono rimasti com'erano.\n")),
                 qPrintable(text));
        for (const QString &archive : kArchives)
            QCOMPARE(folder.digest(archive), before.value(archive));
    }

    void aWrongPasswordStopsItWithTheArchivesAsTheyWere()
    {
        MaintenanceFolder folder;
        // The settings now hold a password the archives do not have. The run must stop with the
        // password message and change no file.
        ProgramSettings(folder.folder()).setDatabasePassword(QStringLiteral("xyz"));
        const auto before = folder.digests();
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        QCOMPARE(m_dialogs->texts(),
                 QStringList({kQuestion, QStringLiteral("Attenzione, si è verificato l'Errore: Password non valida")}));
        QCOMPARE(folder.digests(), before);
    }

    void aCopyThatDoesNotReadBackStaysOutOfPlace_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("found");
        // Row 0 stamps the copy with another password, so reading it back reports data3.mdb and
        // Password non valida. Row 1 overwrites its header, so only the name data3.mdb is
        // required.
        QTest::newRow("the copy carries another password's hash") << 0 << "data3.mdb: Password non valida";
        QTest::newRow("the copy's header is gone") << 1 << "data3.mdb";
    }

    void aCopyThatDoesNotReadBackStaysOutOfPlace()
    {
        QFETCH(int, damage);
        QFETCH(QString, found);
        MaintenanceFolder folder;
        const auto before = folder.digests();
        // Spoil the copy once SQLite has written it, in the compaction's work
        // folder, before it is checked.
        setCheckpointHook([&](const QString &stage) {
            // Looks for the compaction's work folders, hidden ones included, among the direct
            // entries of the program folder.
            const QStringList work = QDir(folder.folder()).entryList(
                {QString::fromLatin1(InterruptedWork::kCompactionPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
            // The copy is spoiled only at compaction-written and only when exactly one work folder
            // exists; every other stage returns untouched.
            if (stage != QLatin1String("compaction-written") || work.size() != 1)
                return;
            // The copy of data.mdb is data3.mdb inside the work folder.
            const QString copy = folder.path(work.first() + QStringLiteral("/data3.mdb"));
            QVERIFY(QFile::exists(copy));
            if (damage == 0) {
                {
                    // The inner block destroys the database handle before the connection is closed
                    // by name, so no handle is still using it.
                    QSqlDatabase database = Session::openFile(QStringLiteral("spoil"), copy, false);
                    Session::stampPassword(database, db::Local, QStringLiteral("altra"));
                }
                Session::close(QStringLiteral("spoil"));
            } else {
                QFile file(copy);
                QVERIFY(file.open(QIODevice::ReadWrite));
                file.write(QByteArray(100, 'x'));
            }
        });
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        // The hook captures folder and damage by reference, so it is removed before they go out of
        // scope.
        setCheckpointHook(nullptr);

        QCOMPARE(m_dialogs->boxes().size(), 2);
        const QString text = m_dialogs->last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Attenzione, si è verificato l'Errore: ")), qPrintable(text));
        QVERIFY2(text.contains(found), qPrintable(text));
        // Both rows must leave every digest as it was: the spoiled copy never takes data.mdb's
        // place.
        QCOMPARE(folder.digests(), before);
    }

    void aProcessKilledDuringTheCompactionLeavesTheArchivesUsable_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("copy written, not yet in place") << "compaction-written";
        QTest::newRow("first archive replaced") << "compaction-replaced";
    }

    void aProcessKilledDuringTheCompactionLeavesTheArchivesUsable()
    {
        QFETCH(QString, stage);
        MaintenanceFolder folder;
        const int customers = folder.count(QStringLiteral("data.mdb"), QStringLiteral("Clienti"));
        // Runs the compaction in a worker that is killed at the given stage. The row names tell
        // the stages apart: copy written but not in place, or first archive replaced. It must
        // report that the kill happened.
        QVERIFY(killWorkerAt(QStringLiteral("compact"), folder.folder(), stage));
        // Whichever stage the kill came at, every archive must still open and data.mdb must keep
        // its customer count.
        for (const QString &archive : kArchives)
            QCOMPARE(folder.whyUnusable(archive), QString());
        QCOMPARE(folder.count(QStringLiteral("data.mdb"), QStringLiteral("Clienti")), customers);

        // The next compaction is not stopped by what the killed one left.
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.compactArchives();
        QCOMPARE(m_dialogs->texts(), QStringList({kQuestion, kSuccess}));
        // A full run afterwards succeeds and leaves the folder with the four usual files.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    void releasingTheLocksEmptiesTheRegistry_data()
    {
        QTest::addColumn<int>("rows");
        // Both rows end with an empty Accessi table and the success message, so an empty registry
        // is no error.
        QTest::newRow("locks left by a crashed workstation") << 3;
        QTest::newRow("no locks") << 0;
    }

    void releasingTheLocksEmptiesTheRegistry()
    {
        QFETCH(int, rows);
        MaintenanceFolder folder;
        addLocks(folder, rows);
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button::Yes);
        maintenance.releaseAllLocks();
        QCOMPARE(m_dialogs->texts(), QStringList({kReleaseQuestion, kSuccess}));
        QCOMPARE(m_dialogs->boxes().at(0).title, Maintenance::programTitle());
        QCOMPARE(folder.count(QStringLiteral("user.mdb"), QStringLiteral("Accessi")), 0);
        // Releasing the locks leaves the same four files as before.
        QCOMPARE(folder.files(), QStringList({"ambrivo.ini", "data.mdb", "locdata.mdb", "user.mdb"}));
    }

    void theLocksStayWithoutConsentWhileInUseOrOnError_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("No") << int(ui::Button::No) << 0 << QString();
        // Setup 1 holds user.mdb, where the Accessi table lives, and setup 2 sets a wrong password
        // in the settings.
        QTest::newRow("user.mdb open elsewhere") << int(ui::Button::Yes) << 1 << kArchivesInUse;
        QTest::newRow("wrong database password") << int(ui::Button::Yes) << 2
                                                 << "Attenzione, si è verificato l'Errore: Password non valida";
    }

    void theLocksStayWithoutConsentWhileInUseOrOnError()
    {
        QFETCH(int, answer);
        QFETCH(int, setup);
        QFETCH(QString, message);
        MaintenanceFolder folder;
        addLocks(folder, 2);
        std::unique_ptr<ArchiveLock> held;
        if (setup == 1)
            held = std::make_unique<ArchiveLock>(folder.path(QStringLiteral("user.mdb")));
        // The wrong password is written into the settings, so the release meets it when it opens
        // the archives.
        if (setup == 2)
            ProgramSettings(folder.folder()).setDatabasePassword(QStringLiteral("xyz"));
        RecordingView view;
        Maintenance maintenance(folder.folder(), &view);
        m_dialogs->answer(ui::Button(answer));
        maintenance.releaseAllLocks();
        QStringList expected = {kReleaseQuestion};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(m_dialogs->texts(), expected);
        // The lock and the settings' password are put back before counting, so the count at the
        // end reads user.mdb with the built program's password, or with none when it has none.
        held.reset();
        ProgramSettings(folder.folder()).setDatabasePassword(
            ProgramSettings(ProgramFixture::builtProgramFolder()).databasePassword().value_or(QString()));
        // The two rows from addLocks must still be there after every row.
        QCOMPARE(folder.count(QStringLiteral("user.mdb"), QStringLiteral("Accessi")), 2);
    }
};

// Generates the main function that runs every private slot of TestCompaction as a test, with init
// before each one.
QTEST_MAIN(TestCompaction)
#include "tst_maintenance_compaction.moc"
