// Start-up of AmbrivoV over temporary program folders: the data-source file,
// the archive checks, the base object and the modules, and the login.
#include "ArchiveEdition.h"
#include "AsAnOrdinaryUser.h"
#include "Clock.h"
#include "DataSourceFile.h"
#include "Database.h"
#include "InterruptedWork.h"
#include "LoginForm.h"
#include "ModuleLoader.h"
#include "PasswordHash.h"
#include "ProgramExit.h"
#include "ProgramFixture.h"
#include "ProgramSettings.h"
#include "ScriptedDialogs.h"
#include "ServerSettingsForm.h"
#include "Shell.h"
#include "SplashForm.h"
#include "TestFiles.h"
#include "WatchedPipe.h"
#include "WindowChecks.h"
#include "WindowFitting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace amb;
using namespace amb::shell;

namespace {

// Opening text shared by several boxes for an archive that fails to open. The rows below append a
// blank line and the particular cause, so each test compares the whole box while the common part
// is written only once.
const QString kOpenErrorServer = QStringLiteral(
    "E' stato riscontrato un errore durante l'apertura della fonte di dati.\n"
    "Sarà necessario controllare l'integrità dei dati al prossimo avvio del programma.\n"
    "Assicurarsi che non ci siano Client connessi.");

// Writes the raw bytes given as ambrivov.dat in the fixture's folder. It takes bytes rather than a
// QString so that rows can store exact line endings, non-UTF-8 bytes or invisible characters just
// as a user's file might hold them.
void writeDataSource(const ProgramFixture &folder, const QByteArray &content)
{
    testfiles::writeFile(folder.path(QStringLiteral("ambrivov.dat")), content);
}

void serverDataSource(const ProgramFixture &folder)
{
    writeDataSource(folder, (folder.folder() + QStringLiteral("/\r\n0\r\n")).toLocal8Bit());
}

// The box of a data folder the data-source file names that the start refuses.
QString refusedFolderText(const ProgramFixture &folder, const QString &shown, const QString &reason)
{
    // QString::arg fills the markers in order: %1 is the path of ambrivov.dat, %2 is the line as
    // the box shows it, and %3 is the reason. The text ends by saying the file will be written
    // again from the settings window.
    return QStringLiteral("La Cartella Archivi indicata nel File di Sistema non è valida.\n\n%1, riga 1: «%2»\n%3\n\n"
                          "Impostare Correttamente la Cartella Archivi nella finestra che segue: il file sarà scritto "
                          "di nuovo.")
        .arg(folder.path(QStringLiteral("ambrivov.dat")), shown, reason);
}

// QVERIFY inside a void helper only returns from the helper when removal reports false. The
// failure is recorded, but the calling test keeps running its later checks.
void dropModule(const ProgramFixture &folder, const QString &progId)
{
    QVERIFY(ModuleRegistry(folder.folder()).remove(progId));
}

} // namespace

// Every private slot is one test. Qt Test calls init before each slot and cleanup after it, so
// every test starts with a fresh box recorder and an exit counter set to zero.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // The recorder of the message boxes shown during the current test. init installs a new one
    // before each test, so boxes never carry over from the previous test.
    ScriptedDialogs *m_dialogs = nullptr;
    // Counts how often the program asked to end. Tests that expect the start to end the program
    // compare this count with 1, and those that expect it to go on compare it with 0.
    int m_exits = 0;

    // Gives an empty string when no box was shown, instead of calling last() on an empty list. A
    // missing box then shows up as a readable QCOMPARE mismatch.
    QString lastText() const { return m_dialogs->boxes().isEmpty() ? QString() : m_dialogs->last().text; }

    // Starts over `folder`, whose data-source file the start refuses, and
    // cancels the settings window: whether it was shown. The start ends.
    bool startCancellingTheSettings(const ProgramFixture &folder)
    {
        // The lambda captures `shown` by reference, so it is only valid while start() runs. The
        // Shell lives on this stack frame and goes away with it.
        bool shown = false;
        Shell shell(folder.folder());
        shell.runSettingsWindow = [&](ServerSettingsForm &form) {
            shown = true;
            form.cancel();
        };
        // qFail records the failure but does not leave the helper, so the caller still gets
        // whether the window was shown.
        if (shell.start())
            QTest::qFail("the start went on", __FILE__, __LINE__);
        return shown;
    }

private Q_SLOTS:
    // The order matters. ProgramExit is reset before the handler is set, so a handler left by an
    // earlier test cannot count this test's exits.
    void init()
    {
        m_dialogs = ScriptedDialogs::install();
        m_exits = 0;
        ProgramExit::reset();
        ProgramExit::setHandler([this](int) { ++m_exits; });
    }

    // Drops the handler that captures `this`, so no exit request after the test reaches a finished
    // test object.
    void cleanup() { ProgramExit::reset(); }

    // The Shipped fixture holds only the copies user2.mdb, data2.mdb and locdata2.mdb. A first
    // start must turn each copy into its archive X.mdb, leave no X2.mdb behind, and show no box at
    // all.
    void firstRunOfAServerWithTheShippedCopies()
    {
        ProgramFixture folder(ProgramFixture::Databases::Shipped);
        serverDataSource(folder);
        Shell shell(folder.folder());
        QVERIFY(shell.start());
        QVERIFY(m_dialogs->boxes().isEmpty());
        for (const char *name : {"user", "data", "locdata"}) {
            QVERIFY(QFile::exists(folder.path(QString::fromLatin1(name) + QStringLiteral(".mdb"))));
            QVERIFY(!QFile::exists(folder.path(QString::fromLatin1(name) + QStringLiteral("2.mdb"))));
        }
        // The values the start loaded into the base object. The currency, rate and decimals are
        // compared exactly as the shipped archives give them.
        IBase *base = shell.state().base();
        QVERIFY(base);
        QCOMPARE(base->values().appTitle, QStringLiteral("Ambrivo V"));
        QCOMPARE(base->values().baseCurrency, QStringLiteral("LIT"));
        QCOMPARE(base->values().euroRate, 1936.27);
        QCOMPARE(base->values().euroDecimals, 2);
        QCOMPARE(base->values().baseDecimals, 0);
        QCOMPARE(base->values().dataDbPath, folder.folder() + QStringLiteral("/data.mdb"));
        QCOMPARE(base->values().userDbPath, folder.folder() + QStringLiteral("/user.mdb"));
        QCOMPARE(base->values().programFolder, folder.folder());
        // No user has logged in yet, so the user code is still empty.
        QCOMPARE(base->values().userCode, QString());
        // The state's dataFolder is expected to hold the full path of user.mdb rather than the
        // folder itself. The login test below opens its connection on this same value.
        QCOMPARE(shell.state().dataFolder, folder.folder() + QStringLiteral("/user.mdb"));
        QVERIFY(base->values().warehousePresent);
        QVERIFY(base->values().paymentsPresent);
        // The start hands the base object to objZelbo through the Qt property "ObjBase". The
        // pointer read back must be the very object held in objBase.
        QCOMPARE(Meta::property(shell.state().objZelbo.get(), QStringLiteral("ObjBase")).value<QObject *>(),
                 shell.state().objBase.get());
    }

    // The shipped data copy has no fiscal year; the first start adds the one
    // of its own day, whatever the year of the build, and once only: a start
    // cut short after the year went into the copy adds no second one, and
    // later starts, even in another year, add none.
    void firstStartAddsTheFiscalYearOfItsDay_data()
    {
        // One column: whether a year was already written into the copy before the start, as a
        // start killed after that write would leave it.
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("first start") << false;
        QTest::newRow("after a start cut short") << true;
    }

    void firstStartAddsTheFiscalYearOfItsDay()
    {
        QFETCH(bool, cutShort);
        ProgramFixture folder(ProgramFixture::Databases::Shipped);
        serverDataSource(folder);
        // Fixes the clock at nine o'clock of the given day for exactly one start. The clock is
        // reset before returning, so the fixed time cannot leak into later starts or tests.
        const auto startOn = [&](const QDate &day) {
            Clock::setFixed(QDateTime(day, QTime(9, 0)));
            Shell shell(folder.folder());
            const bool started = shell.start();
            Clock::reset();
            return started;
        };
        // Each read uses a new connection name, "years1", "years2" and so on, so a name is never
        // reused while an earlier connection of the same name might still be registered.
        int reads = 0;
        const auto years = [&] {
            const QString connection = QStringLiteral("years%1").arg(++reads);
            QStringList found;
            // The code, start and end of each fiscal year are joined with spaces, so a whole row
            // compares as a single string.
            const auto rows = Sql::records(folder.open(connection),
                                           QStringLiteral("SELECT Codice || ' ' || DTIn || ' ' || DTFi FROM data.Esercizio"));
            for (const QSqlRecord &row : rows)
                found << row.value(0).toString();
            Session::close(connection);
            return found;
        };
        // Writes the year into data2.mdb with the same function the start uses, before any start
        // runs. The start that follows must see the year already there and not add it again.
        if (cutShort) {
            Clock::setFixed(QDateTime(QDate(2031, 2, 3), QTime(9, 0)));
            Shell::addTodaysFiscalYear(folder.path(QStringLiteral("data2.mdb")), folder.password());
            Clock::reset();
        }
        // The expected single row is that year's code followed by the first and last day of that
        // same calendar year.
        QVERIFY(startOn(QDate(2031, 2, 3)));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QCOMPARE(years(), QStringList{QStringLiteral("2031 2031-01-01 2031-12-31")});
        // A start in the following year adds nothing. The list stays at exactly one row, the year
        // of the first start's day.
        QVERIFY(startOn(QDate(2032, 5, 6)));
        QCOMPARE(years(), QStringList{QStringLiteral("2031 2031-01-01 2031-12-31")});
    }

    // A shipped copy whose edition does not read would become an archive that
    // no update could take further: the first start names it, asks for the
    // installation to be repaired and makes nothing, not even the archives of
    // the sound copies; a sound copy then starts as usual.
    void aFirstStartMakesNoArchiveFromACopyWithoutEdition_data()
    {
        // Each row damages the edition in data2.mdb in a different way. An empty string instead
        // overwrites the copy with 4096 'x' bytes, so the file is not a database at all.
        QTest::addColumn<QString>("change");
        QTest::newRow("empty edition") << "UPDATE main.Versione SET Versione = ''";
        QTest::newRow("no edition row") << "DELETE FROM main.Versione";
        QTest::newRow("no edition table") << "DROP TABLE main.Versione";
        QTest::newRow("a date that does not read") << "UPDATE main.Versione SET Versione = 'prima'";
        QTest::newRow("not a database") << QString();
    }

    void aFirstStartMakesNoArchiveFromACopyWithoutEdition()
    {
        QFETCH(QString, change);
        ProgramFixture folder(ProgramFixture::Databases::Shipped);
        serverDataSource(folder);
        const QString copy = folder.path(QStringLiteral("data2.mdb"));
        // The untouched bytes are kept so the copy can be put back for the second half of the
        // test.
        const QByteArray sound = testfiles::readFile(copy);
        if (change.isEmpty()) {
            testfiles::writeFile(copy, QByteArray(4096, 'x'));
        } else {
            {
                // The inner scope destroys the QSqlDatabase handle before the connection is closed
                // by name, so no handle to it is alive at that moment.
                QSqlDatabase data = Session::open(QStringLiteral("edit"), copy, {}, folder.password());
                Sql::exec(data, change);
            }
            Session::close(QStringLiteral("edit"));
        }
        // A snapshot taken after the damage, used to prove that the failed start wrote nothing
        // into the copy.
        const QByteArray damaged = testfiles::readFile(copy);
        {
            // The first Shell lives only in this scope, so it is gone before the second start over
            // the same folder.
            Shell shell(folder.folder());
            QVERIFY(!shell.start());
        }
        // One critical box names the damaged copy and asks for the installation to be repaired.
        QCOMPARE(lastText(), QStringLiteral("Impossibile creare gli Archivi: non si può usare il database fornito "
                                            "con il programma:\n%1: non se ne legge la versione (file danneggiato o "
                                            "non del programma)\n\n"
                                            "Non è stato creato alcun Archivio. Riparare l'installazione del "
                                            "programma (reinstallarlo), poi avviarlo di nuovo.")
                                 .arg(copy));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
        QCOMPARE(m_dialogs->boxes().size(), 1);
        // No archive at all was made, not even user.mdb or locdata.mdb, whose copies were sound.
        // This proves the start checks every copy before it turns any of them into an archive.
        for (const char *name : {"user", "data", "locdata"})
            QVERIFY2(!QFile::exists(folder.path(QLatin1String(name) + QLatin1String(".mdb"))), name);
        QCOMPARE(testfiles::readFile(copy), damaged);

        // Once the sound copy is back, a new start succeeds. The box count stays at 1, so no new
        // box appears. data.mdb now exists and data2.mdb is gone, having been turned into it.
        testfiles::writeFile(copy, sound);
        Shell shell(folder.folder());
        QVERIFY(shell.start());
        QCOMPARE(m_dialogs->boxes().size(), 1);
        QVERIFY(QFile::exists(folder.path(QStringLiteral("data.mdb"))));
        QVERIFY(!QFile::exists(copy));
    }

    // A first start killed while it wrote the fiscal year into the shipped
    // copy leaves a journal beside it: the next start plays it back, reads
    // the edition the copy had, and goes on.
    void aFirstStartCutShortInItsWriteStartsAgain()
    {
        ProgramFixture folder(ProgramFixture::Databases::Shipped);
        serverDataSource(folder);
        const QString copy = folder.path(QStringLiteral("data2.mdb"));
        // A scratch folder outside the fixture, where the half-written copy is built before it is
        // moved into place.
        QTemporaryDir scratch;
        const QString cut = scratch.filePath(QStringLiteral("cut.mdb"));
        QVERIFY(QFile::copy(copy, cut));
        {
            // A write whose pages, the emptied edition among them, reached
            // the file before its commit: the journal holds what they were.
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut"));
            database.setDatabaseName(cut);
            QVERIFY(database.open());
            QSqlQuery query(database);
            for (const QString &step : {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("PRAGMA cache_size = 2"),
                                        QStringLiteral("BEGIN"), QStringLiteral("UPDATE Versione SET Versione = ''"),
                                        QStringLiteral("CREATE TABLE Riempimento (Dati BLOB)"),
                                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                       "WHERE i < 400) INSERT INTO Riempimento SELECT randomblob(2000) FROM n")})
                QVERIFY2(query.exec(step), qPrintable(query.lastError().text()));
            // The mid-transaction file and its journal are copied over data2.mdb as a pair, which
            // is what a killed process leaves beside the copy.
            QFile::remove(copy);
            QVERIFY(QFile::copy(cut, copy));
            QVERIFY(QFile::copy(cut + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
            // The rollback restores only cut.mdb in the scratch folder. The copies in the fixture
            // keep the half-written state.
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            query.finish();
            database.close();
        }
        // The connection can be removed only now, after its handle went out of scope above.
        QSqlDatabase::removeDatabase(QStringLiteral("cut"));
        // Read directly, the copy gives no edition even with its journal beside it. The successful
        // start below therefore shows that the start deals with the journal before it reads the
        // edition.
        QVERIFY(!ArchiveEdition::read(copy));
        const QString alone = scratch.filePath(QStringLiteral("alone.mdb"));
        QVERIFY(QFile::copy(copy, alone));
        // Without its journal the copy tells no edition.
        QVERIFY(!ArchiveEdition::read(alone));

        // The box text becomes the failure message, so a refused start reports what it said.
        Shell shell(folder.folder());
        QVERIFY2(shell.start(), qPrintable(lastText()));
        QVERIFY(m_dialogs->boxes().isEmpty());
        QVERIFY(!QFile::exists(copy));
        // The archive made from the copy after playback has an edition that reads, and the copy
        // itself has been consumed.
        QVERIFY(ArchiveEdition::read(folder.path(QStringLiteral("data.mdb"))).has_value());
    }

    void failuresThatEndTheProgram_data()
    {
        // `setup` selects the damage done in the switch of the test. `message` holds placeholders
        // that the test fills: %1 the settings file, %2 data.mdb, %3 modules.ini, %p the program
        // folder, %s the server's temporary folder.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("message");
        // Which archive, and where.
        QTest::newRow("no archives")
            << 0 << "Attenzione, Impossibile Eseguire il Programma senza Archivi.\n\nNella cartella del programma %p "
                    "manca l'archivio user.mdb, e non c'è neppure la sua copia fornita con il programma, user2.mdb.\n"
                    "Rimettere l'archivio al suo posto (ripristinandolo da un Backup con l'Utility di Manutenzione) o, "
                    "per una nuova installazione, riparare l'installazione del programma; poi avviare di nuovo il "
                    "programma.";
        // Setup 1 puts a built data2.mdb beside the existing archives, which the start reports as
        // an update waiting to be applied.
        QTest::newRow("update copy waiting")
            << 1 << "Sono stati rilevati degli Aggiornamenti.\nEseguire l'Utility di Manutenzione ed aggiornare gli Archivi!";
        // The folder, the file that names it and what to do.
        QTest::newRow("client without its server data")
            << 2 << "E' stato riscontrato un errore durante il collegamento alla fonte di dati.\n\nLa Cartella "
                    "Archivi %s/elsewhere/, indicata alla riga 1 del File di Sistema %p/ambrivov.dat, non esiste.\n"
                    "Se la cartella si trova su un'altra macchina, verificare che sia raggiungibile da questo "
                    "computer. Correggere la riga 1 del file, oppure toglierlo: al prossimo avvio il programma "
                    "chiederà di impostare di nuovo la Cartella Archivi.";
        // Under the message, what went wrong.
        QTest::newRow("company without a row")
            << 3 << kOpenErrorServer + "\n\nL'archivio user.mdb non contiene i dati dell'Azienda.";
        QTest::newRow("currency without a value")
            << 4 << kOpenErrorServer + "\n\nNei dati dell'Azienda mancano la valuta di base, il cambio dell'euro o i decimali.";
        // The settings file is named in full ("%1").
        QTest::newRow("wrong database password")
            << 5 << "La Password degli Archivi nel File di Impostazioni è Errata:\n%1";
        QTest::newRow("settings file missing") << 8 << "Manca la Password degli Archivi nel File di Impostazioni:\n%1";
        // The damaged file is named ("%2").
        QTest::newRow("damaged archive")
            << 6 << kOpenErrorServer + "\n\n%2: Il file non è un archivio del programma, oppure è cifrato o danneggiato.\n"
                                       "Controllare il file indicato o ripristinare l'ultima copia di sicurezza.";
        // The registry is named ("%3").
        QTest::newRow("base module missing")
            << 7 << "Errore Caricamento Modulo Base!\n\nModulo base.baseclass non registrato in %3.\nRimettere al suo "
                    "posto il file indicato, leggibile dall'utente, oppure reinstallare il programma; poi avviare di "
                    "nuovo il programma.";
    }

    void failuresThatEndTheProgram()
    {
        QFETCH(int, setup);
        QFETCH(QString, message);
        // Only setup 0 needs a folder without archives. Every other setup damages one part of a
        // working demo folder.
        ProgramFixture folder(setup == 0 ? ProgramFixture::Databases::None : ProgramFixture::Databases::Demo);
        serverDataSource(folder);
        // The temporary folder exists for every row, but only setup 2 names it. Its path fills %s.
        QTemporaryDir server;
        switch (setup) {
        case 1:
            // The result of the copy is not checked. A failed copy would show up as a box that
            // does not match.
            QFile::copy(ProgramFixture::builtProgramFolder() + QStringLiteral("/data2.mdb"), folder.path(QStringLiteral("data2.mdb")));
            break;
        case 2:
            // Overwrites the Server file written just above with one that points into the server
            // folder, at a subfolder that does not exist.
            writeDataSource(folder, (server.path() + QStringLiteral("/elsewhere/\r\n1\r\n")).toLocal8Bit());
            break;
        case 3:
        case 4: {
            {
                QSqlDatabase user = Session::open(QStringLiteral("edit"), folder.path(QStringLiteral("user.mdb")), {},
                                                  folder.password());
                // Setup 3 empties the company table; setup 4 removes only the euro rate.
                Sql::exec(user, setup == 3 ? QStringLiteral("DELETE FROM main.Azienda")
                                           : QStringLiteral("UPDATE main.Azienda SET CambioEuro = NULL"));
            }
            Session::close(QStringLiteral("edit"));
            break;
        }
        case 5:
            // Stores a wrong password in the settings file, so opening the archives fails.
            ProgramSettings(folder.folder()).setDatabasePassword(QStringLiteral("sbagliata"));
            break;
        case 6: {
            QFile file(folder.path(QStringLiteral("data.mdb")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The first 2048 bytes of the truncated file are all 'x'.
            file.write(QByteArray(2048, 'x'));
            break;
        }
        case 7:
            dropModule(folder, QStringLiteral("base.baseclass"));
            break;
        case 8:
            // The settings file is removed, so there is no archive password to read at all.
            QVERIFY(QFile::remove(folder.path(QStringLiteral("ambrivo.ini"))));
            break;
        }
        Shell shell(folder.folder());
        QVERIFY(!shell.start());
        // Each placeholder is replaced wherever it occurs. Rows that lack a marker are left
        // unchanged by that replacement. For row 5, "%1" becomes the full path of ambrivo.ini in
        // the fixture folder.
        QCOMPARE(lastText(), QString(message)
                                 .replace(QStringLiteral("%1"), folder.path(QStringLiteral("ambrivo.ini")))
                                 .replace(QStringLiteral("%2"), folder.path(QStringLiteral("data.mdb")))
                                 .replace(QStringLiteral("%3"), folder.path(QStringLiteral("modules.ini")))
                                 .replace(QStringLiteral("%p"), folder.folder())
                                 .replace(QStringLiteral("%s"), server.path()));
        // Every box that ends the program carries the application title.
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
    }

    // Where the start reads a file of the program folder (the settings
    // file, the data-source file, an archive, its shipped copy, its journal
    // and lock file, the module registry) something that is not a file (a
    // pipe, a folder, a link that leads nowhere) is never opened, which for
    // a pipe would hold the start for ever, nor replaced: the start stops
    // with a box that names it and why.
    void whatIsNotAFileWhereTheStartReadsStopsIt_data()
    {
        // `file` is the name in the program folder that is replaced, `shape` is what replaces it,
        // and `shipped` picks the fixture with only the shipped copies, for the rows about a first
        // start.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("shipped");
        // %p: the path of `file`; %w: why it is not a file; %a: data.mdb.
        QTest::addColumn<QString>("message");
        // A box of its own for the settings file. The other rows append `detail` to their own
        // heading.
        const QString settings = QStringLiteral(
            "Impossibile leggere il File di Impostazioni %p:\n%w\nIl programma non si avvia finché al suo posto non "
            "c'è un file che si può leggere: togliere o rinominare quanto indicato, o rendere raggiungibile il file a "
            "cui porta il collegamento, poi avviare di nuovo il programma.");
        const QString detail = QStringLiteral("\n\n%p: %w\nIl programma non lo apre e non lo sostituisce: togliere o "
                                              "rinominare quanto indicato, o rendere raggiungibile il file a cui "
                                              "porta il collegamento, poi avviare di nuovo il programma.");
        const QString noArchives = QStringLiteral("Attenzione, Impossibile Eseguire il Programma senza Archivi.");
        // The settings file and the module registry are tried as a pipe, a folder and a link. The
        // data-source file is tried only as a pipe and a link.
        for (const char *shape : {"pipe", "folder", "link"})
            QTest::addRow("ambrivo.ini, a %s", shape) << "ambrivo.ini" << shape << false << settings;
        for (const char *shape : {"pipe", "link"}) {
            QTest::addRow("ambrivov.dat, a %s", shape)
                << "ambrivov.dat" << shape << false << QStringLiteral("Errore Lettura File di Sistema.") + detail;
        }
        // In the Shipped fixture data.mdb is normally absent. A dangling link in its place must
        // not be followed, and the copy must not be moved over it.
        QTest::newRow("data.mdb, a link, at a first start") << "data.mdb" << "link" << true << noArchives + detail;
        QTest::newRow("data2.mdb, a pipe, at a first start") << "data2.mdb" << "pipe" << true << noArchives + detail;
        // A pipe where the rollback journal of data.mdb would be: the box names the archive it
        // belongs to through %a.
        QTest::newRow("the archive's journal, a pipe")
            << "data.mdb-journal" << "pipe" << false
            << kOpenErrorServer + QStringLiteral("\n\n%p: %w: al suo posto può esserci solo il giornale dell'archivio "
                                                 "%a; toglierlo o rinominarlo, poi riprovare.");
        // A pipe where the lock file of data.mdb is created.
        QTest::newRow("the archive's lock file, a pipe")
            << "data.ldb" << "pipe" << false
            << kOpenErrorServer + QStringLiteral("\n\nImpossibile creare il file di blocco %p: %w.\nToglierlo o "
                                                 "rinominarlo, poi avviare di nuovo il programma.");
        for (const char *shape : {"pipe", "folder", "link"}) {
            QTest::addRow("the module registry, a %s", shape)
                << "modules.ini" << shape << false
                << QStringLiteral("Errore Caricamento Modulo Base!\n\nImpossibile leggere il registro dei moduli %p: "
                                  "%w.\nRimettere al suo posto il file indicato, leggibile dall'utente, oppure "
                                  "reinstallare il programma; poi avviare di nuovo il programma.");
        }
    }

    // A file the start reads that the user may not read (its permissions
    // taken away by hand): the box names the file and the system's reason,
    // says what to do, and blames nothing that is sound.
    void whatTheUserMayNotReadIsNamedWithTheSystemsReason_data()
    {
        // `file` is the file whose permissions are removed, and `message` is the expected box. %e
        // comes from strerror, so it matches the system's wording in its language.
        QTest::addColumn<QString>("file");
        // %p: the path of `file`; %e: the system's reason.
        QTest::addColumn<QString>("message");
        // The box offers two ways out: give the user read and write access, or remove the file and
        // set the folder again.
        QTest::newRow("the data-source file")
            << "ambrivov.dat"
            << QStringLiteral("Errore Lettura File di Sistema.\n\n%p: impossibile leggerlo (errore del sistema: %e).\n"
                              "Dare all'utente il permesso di leggere e scrivere il file, poi avviare di nuovo il "
                              "programma; oppure toglierlo, e all'avvio impostare di nuovo la Cartella Archivi.");
        QTest::newRow("the module registry")
            << "modules.ini"
            << QStringLiteral("Errore Caricamento Modulo Base!\n\nImpossibile leggere il registro dei moduli %p: "
                              "%e.\nRimettere al suo posto il file indicato, leggibile dall'utente, oppure "
                              "reinstallare il programma; poi avviare di nuovo il programma.");
        // Its data are sound and no client holds it: neither is said.
        QTest::newRow("an archive")
            << "data.mdb"
            << QStringLiteral("E' stato riscontrato un errore durante l'apertura della fonte di dati.\n\n%p: l'utente "
                              "non può leggerlo e scriverlo (errore del sistema: %e).\nDare all'utente il permesso di "
                              "leggere e scrivere il file, poi avviare di nuovo il programma.");
        // The lock file row keeps the shared open-failure heading and then adds the lock file's
        // own cause.
        QTest::newRow("an archive's lock file")
            << "data.ldb"
            << kOpenErrorServer + QStringLiteral("\n\nImpossibile aprire il file di blocco %p: l'utente non può "
                                                 "leggerlo né scriverlo (errore del sistema: %e).\nDare all'utente il "
                                                 "permesso di leggere e scrivere il file, oppure toglierlo quando "
                                                 "nessun programma usa gli archivi; poi riprovare.");
    }

    void whatTheUserMayNotReadIsNamedWithTheSystemsReason()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        ProgramFixture folder;
        serverDataSource(folder);
        const QString place = folder.path(file);
        // A file that is normally absent, such as the lock file data.ldb, is created empty so that
        // chmod has something to act on.
        if (!QFileInfo::exists(place))
            testfiles::writeFile(place, QByteArray());
        const QByteArray before = testfiles::readFile(place);
        // Mode 0 removes every permission, for the owner as well.
        QVERIFY(::chmod(QFile::encodeName(place).constData(), 0) == 0);
        Shell shell(folder.folder());
        bool settingsShown = false;
        // The data-source window could not write over it.
        shell.runSettingsWindow = [&](ServerSettingsForm &form) {
            settingsShown = true;
            form.cancel();
        };
        bool started = false;
        {
            // Only the start runs inside the scope of the AsAnOrdinaryUser object. The scope ends
            // before the permissions are put back.
            testfiles::AsAnOrdinaryUser ordinary;
            started = shell.start();
        }
        QVERIFY(!started);
        QVERIFY(!settingsShown);
        QCOMPARE(lastText(), QString(message)
                                 .replace(QStringLiteral("%p"), place)
                                 .replace(QStringLiteral("%e"), QString::fromLocal8Bit(std::strerror(EACCES))));
        // Permissions go back to 0644 so the file can be read for the final comparison and removed
        // with the fixture.
        QVERIFY(::chmod(QFile::encodeName(place).constData(), 0644) == 0);
        // The unreadable file was neither replaced nor changed.
        QCOMPARE(testfiles::readFile(place), before);
    }

    // The splash picture that cannot be shown: the box says which file and
    // why, and the splash goes on without it.
    void aSplashPictureThatCannotBeReadIsNamed_data()
    {
        // `shape` says what is put where Splash.bmp should be: nothing, an unreadable copy of the
        // real picture, plain text, or a folder. `why` is the reason the box must give.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "missing" << "file non trovato";
        QTest::newRow("not readable by the user") << "closed" << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::newRow("not a picture") << "text" << "non è un'immagine che il programma sa leggere";
        QTest::newRow("a folder") << "folder" << "non è un file";
    }

    void aSplashPictureThatCannotBeReadIsNamed()
    {
        QFETCH(QString, shape);
        QFETCH(QString, why);
        // A program folder of its own that holds nothing but the splash picture, or not even that
        // in the "missing" row.
        QTemporaryDir program;
        const QString place = QDir(program.path()).filePath(QStringLiteral("Splash.bmp"));
        if (shape == QLatin1String("closed")) {
            QVERIFY(QFile::copy(ProgramFixture::builtProgramFolder() + QStringLiteral("/Splash.bmp"), place));
            QVERIFY(::chmod(QFile::encodeName(place).constData(), 0) == 0);
        } else if (shape == QLatin1String("text")) {
            testfiles::writeFile(place, "non un'immagine");
        } else if (shape == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(place));
        }
        // The object is made inside an optional so it can end right after the splash is
        // constructed, without a nested scope that would also end the splash pointer.
        std::optional<testfiles::AsAnOrdinaryUser> ordinary(std::in_place);
        // The box is expected while the constructor runs. The form is deleted at the end of the
        // test.
        auto *splash = new SplashForm(program.path(), QStringLiteral("Ambrivo V"));
        ordinary.reset();
        QCOMPARE(lastText(), QStringLiteral("Impossibile trovare l'immagine di avvio\n\n%1: %2.\nIl programma prosegue "
                                            "senza immagine; per riaverla rimettere il file al suo posto, leggibile "
                                            "dall'utente.")
                                 .arg(place, why));
        QCOMPARE(m_dialogs->last().title, QStringLiteral("Ambrivo V"));
        // The program goes on: no icon of an error that stops it.
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Warning);
        delete splash;
    }

    void whatIsNotAFileWhereTheStartReadsStopsIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, shape);
        QFETCH(bool, shipped);
        QFETCH(QString, message);
        // The rows for data.mdb and data2.mdb need a first start, so they use the fixture with
        // only the shipped copies.
        ProgramFixture folder(shipped ? ProgramFixture::Databases::Shipped : ProgramFixture::Databases::Demo);
        serverDataSource(folder);
        const QString place = folder.path(file);
        // Whatever is at that name is removed first, so the new shape can take its place.
        QFile::remove(place);
        std::unique_ptr<testfiles::WatchedPipe> pipe;
        // Returns the reason text the box must show, and sets `pipe` only when the shape is a
        // pipe. An empty reason means nothing was put in place.
        const QString why = testfiles::putNotAFile(place, shape, &pipe);
        QVERIFY(!why.isEmpty());
        Shell shell(folder.folder());
        // The data-source window, which would write over it, is no answer.
        shell.runSettingsWindow = [](ServerSettingsForm &form) { form.cancel(); };
        QVERIFY(!shell.start());
        // WatchedPipe reports whether anything opened the pipe. Opening it would have held the
        // start forever.
        if (pipe)
            QVERIFY2(!pipe->opened(), "the pipe was opened");
        QCOMPARE(lastText(), QString(message)
                                 .replace(QStringLiteral("%p"), place)
                                 .replace(QStringLiteral("%w"), why)
                                 .replace(QStringLiteral("%a"), folder.path(QStringLiteral("data.mdb"))));
        // Left as it was: no shipped copy took the archive's name over it.
        QCOMPARE(QFileInfo(place).isSymLink(), shape == QLatin1String("link"));
        // A dangling link does not count as existing, so a link passes through isSymLink and the
        // other shapes through exists.
        QVERIFY(QFileInfo(place).isSymLink() || QFileInfo(place).exists());
        // At a first start the shipped copy of user.mdb is still there as a plain file, so none of
        // the copies was turned into an archive.
        if (shipped)
            QVERIFY(QFileInfo(folder.path(QStringLiteral("user2.mdb"))).isFile());
    }

    void aRestoreCutShortIsFinishedBeforeTheArchivesOpen_data()
    {
        // How far the restore got before it stopped. 0: only the journal was written. 1 to 3: that
        // many archives were replaced. -1: the restoring objects are still alive, so the restore
        // is still running.
        QTest::addColumn<int>("replaced");
        QTest::newRow("journal written") << 0;
        QTest::newRow("first archive replaced") << 1;
        QTest::newRow("second archive replaced") << 2;
        QTest::newRow("third archive replaced") << 3;
        QTest::newRow("restore still running") << -1;
    }

    void aRestoreCutShortIsFinishedBeforeTheArchivesOpen()
    {
        QFETCH(int, replaced);
        ProgramFixture folder;
        serverDataSource(folder);
        const QStringList archives = {QStringLiteral("user.mdb"), QStringLiteral("data.mdb"), QStringLiteral("locdata.mdb")};
        // SHA-256 in hex for user, data and locdata, in that order. A file that cannot be opened
        // gives an empty string, so a missing archive still keeps its position in the list.
        auto digestsIn = [&](const QDir &dir) {
            QStringList all;
            for (const QString &archive : archives) {
                QFile file(dir.filePath(archive));
                all << (file.open(QIODevice::ReadOnly)
                            ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                            : QString());
            }
            return all;
        };
        auto digests = [&] { return digestsIn(QDir(folder.folder())); };
        const QStringList before = digests();
        // The restored archives, each changed, in the restore's work folder.
        std::optional<WorkFolder> work(std::in_place, folder.folder(), QString::fromLatin1(InterruptedWork::kRestorePrefix));
        for (const QString &archive : archives) {
            // Each archive is copied into the work folder and changed with a new table, so the
            // restored digests differ from those taken before.
            QVERIFY(QFile::copy(folder.path(archive), work->filePath(archive)));
            {
                QSqlDatabase database = Session::openFile(QStringLiteral("edit"), work->filePath(archive), false);
                Sql::exec(database, QStringLiteral("CREATE TABLE Ripristinata (id INTEGER)"));
            }
            Session::close(QStringLiteral("edit"));
        }
        const QStringList restored = digestsIn(QDir(work->path()));
        // A leftover of an earlier restore, and a master journal of a commit cut short.
        WorkFolder(folder.folder(), QString::fromLatin1(InterruptedWork::kRestorePrefix)).keep();
        // A master journal lists the rollback journals it belongs to, each name ended by a NUL
        // byte. The one named here does not exist.
        QFile master(folder.path(QStringLiteral("locdata.mdb-mj0A0B0C90D")));
        QVERIFY(master.open(QIODevice::WriteOnly));
        master.write(QFile::encodeName(folder.path(QStringLiteral("locdata.mdb-journal"))) + '\0');
        master.close();

        // Records the restore for the three archives in the work folder's name, before any archive
        // is replaced.
        std::optional<RestoreJournal> journal(std::in_place, folder.folder(), work->name(), archives);
        work->keep();
        if (replaced > 0) {
            try {
                // The callback is told how many archives are done. Throwing when that count equals
                // `replaced` stops the restore after exactly that many, and the catch below
                // swallows the exception.
                journal->complete([replaced](int done) {
                    if (done == replaced)
                        throw std::runtime_error("interruzione simulata");
                });
            } catch (const std::runtime_error &) {
            }
        }
        // For every row but -1, the journal and the work folder are released, as they would be
        // when the restoring process ends. For -1 both stay alive, so the restore still holds.
        if (replaced >= 0) {
            // The process that restored is gone: its holds with it.
            journal.reset();
            work.reset();
        }

        Shell shell(folder.folder());
        // While a restore holds, the start refuses with a box and leaves every archive exactly as
        // it was.
        if (replaced < 0) {
            QVERIFY(!shell.start());
            QVERIFY2(lastText().startsWith(QStringLiteral("È in corso un ripristino degli Archivi")), qPrintable(lastText()));
            QCOMPARE(digests(), before);
            return;
        }
        QVERIFY(shell.start());
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Whatever the point of interruption, 0 to 3, the start finishes the restore: all three
        // archives match the restored ones.
        QCOMPARE(digests(), restored);
        // No hidden work folder, master journal or restore file is left in the program folder.
        const QStringList hidden = QDir(folder.folder()).entryList({QStringLiteral(".r*"), QStringLiteral("*-mj*"),
                                                                    QStringLiteral("ripristino*")},
                                                                   QDir::Files | QDir::Dirs | QDir::Hidden);
        QCOMPARE(hidden, QStringList());
    }

    // The clean-up before the archives open removes only what it can prove
    // is the program's own: work folders that carry its marker, master
    // journals whose rollback journals hold nothing (a zeroed header
    // included, whatever database they were named after). A user's file or
    // folder that only looks like one stays, whatever it holds.
    void onlyTheProgramsOwnLeftoversGoBeforeTheArchivesOpen()
    {
        ProgramFixture folder;
        serverDataSource(folder);
        // Creates any missing parent folders first, so names inside dot-folders can be written.
        auto write = [](const QString &path, const QByteArray &data) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        };
        // Files of the user named like the program's own leftovers, including two inside
        // dot-folders named like work folders but made without the program's marker.
        const QStringList usersFiles = {"data3.mdb", "user3.mdb", "locdata3.mdb", "data2.mdb.tmp",
                                        "locdata2.mdb.tmp-journal", "user.mdb.preparazione-4242",
                                        ".compattazione-abc123/data3.mdb", ".aggiornamento-abc12/user2.mdb.tmp"};
        for (const QString &name : usersFiles)
            write(folder.path(name), "del utente");

        // Real work folders with the compaction and update prefixes, each holding a 5000-byte
        // file. Their names are collected, and keep() leaves them on disk.
        const QList<QPair<const char *, const char *>> works = {{InterruptedWork::kCompactionPrefix, "data3.mdb"},
                                                                {InterruptedWork::kUpdatePrefix, "data2.mdb.tmp"}};
        QStringList ours;
        for (const auto &[prefix, copy] : works) {
            WorkFolder work(folder.folder(), QString::fromLatin1(prefix));
            write(work.filePath(QString::fromLatin1(copy)), QByteArray(5000, 'c'));
            ours << work.name();
            work.keep();
        }
        // A master journal of the update's commit, named after its work file,
        // whose archive's rollback journal was zeroed when the commit ended.
        write(folder.path(QStringLiteral("data.mdb-journal")), QByteArray(512, '\0'));
        const QString master = folder.path(QStringLiteral("data2.mdb.tmp-mj1C2D3E9F4"));
        write(master, QFile::encodeName(folder.path(QStringLiteral("data.mdb-journal"))) + '\0');

        Shell shell(folder.folder());
        QVERIFY(shell.start());
        QVERIFY(m_dialogs->boxes().isEmpty());
        // Every file of the user still holds its original bytes.
        for (const QString &name : usersFiles) {
            QFile file(folder.path(name));
            QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == "del utente", qPrintable(name));
        }
        // The work folders made by the program are gone, and so is the master journal.
        for (const QString &name : std::as_const(ours))
            QVERIFY2(!QFileInfo::exists(folder.path(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(master));
    }

    void aMissingSiblingModuleIsAbsent()
    {
        ProgramFixture folder;
        serverDataSource(folder);
        // Only the registry entry of krenna.krennaclass is removed. The start still succeeds;
        // paymentsPresent turns false and objKrenna stays null, while warehousePresent is
        // unaffected.
        dropModule(folder, QStringLiteral("krenna.krennaclass"));
        Shell shell(folder.folder());
        QVERIFY(shell.start());
        QVERIFY(shell.state().base()->values().warehousePresent);
        QVERIFY(!shell.state().base()->values().paymentsPresent);
        QVERIFY(!shell.state().objKrenna);
    }

    void unreadableDataSourceFile()
    {
        ProgramFixture folder;
        writeDataSource(folder, (folder.folder() + QStringLiteral("/\r\nServer\r\n")).toLocal8Bit());
        Shell shell(folder.folder());
        bool settingsShown = false;
        shell.runSettingsWindow = [&](ServerSettingsForm &form) {
            settingsShown = true;
            form.cancel(); // line 1 was read: the window just closes
        };
        // The start goes on after the box and the window. Install type falls back to 0, and the
        // program is not ended.
        QVERIFY(shell.start());
        QVERIFY(settingsShown);
        QCOMPARE(m_dialogs->boxes().first().text,
                 QStringLiteral("Errore Lettura File di Sistema. \n\n%1: la riga 2, «Server», non è un numero: vi va il "
                                "tipo di installazione (0 per un Server, 1 per un Client).\n\nImpostare Correttamente "
                                "la Cartella Archivi")
                     .arg(folder.path(QStringLiteral("ambrivov.dat"))));
        QCOMPARE(shell.state().installType, 0);
        QCOMPARE(m_exits, 0);
    }

    // A data folder whose name holds a character that does not show, a
    // blank at its end or bytes that are not UTF-8 would name a look-alike
    // of the folder one reads there: the start refuses it, naming the file,
    // the line as it is and why, and looks at no folder.
    void aLookAlikeDataFolderIsRefused_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");
        const QString hidden = QStringLiteral("Contiene %1 (U+%2), un carattere che non si vede: la cartella sarebbe "
                                              "un'altra da quella che si legge.");
        // Each entry pairs a row name with the UTF-8 bytes of one character that does not show,
        // its code point in hex, and the name the box uses for it.
        const struct
        {
            const char *row;
            QByteArray bytes;
            const char *code;
            const char *name;
        } characters[] = {
            {"a zero-width space", "\xe2\x80\x8b", "200B", "uno spazio a larghezza zero"},
            {"a combining grapheme joiner", "\xcd\x8f", "034F", "un segno di unione di grafemi"},
            {"a variation selector", "\xef\xb8\x8f", "FE0F", "un selettore di variante"},
            {"the Hangul filler", "\xe3\x85\xa4", "3164", "un riempitivo hangul"},
            {"the Braille blank", "\xe2\xa0\x80", "2800", "una cella braille vuota"},
            {"a tab", "\t", "0009", "una tabulazione"},
        };
        // The bytes go right after "ditta" in the path. The box shows them as "<U+code>", so the
        // character can be seen.
        for (const auto &character : characters) {
            QTest::addRow("%s", character.row)
                << QByteArray("/srv/ditta" + character.bytes + "/")
                << QStringLiteral("/srv/ditta<U+%1>/").arg(QLatin1String(character.code))
                << hidden.arg(QString::fromUtf8(character.name), QLatin1String(character.code));
        }
        QTest::newRow("a blank at the end")
            << QByteArray("/srv/ditta/ ") << QStringLiteral("/srv/ditta/ ")
            << QStringLiteral("Termina con uno spazio, che non si vede: la cartella sarebbe un'altra da quella che si "
                              "legge.");
        // A byte that is not valid UTF-8 is shown as U+FFFD, the replacement character.
        QTest::newRow("a Latin-1 byte")
            << QByteArray("/srv/citt\xe0/") << QStringLiteral("/srv/citt\uFFFD/")
            << QStringLiteral("Non è scritta nella codifica UTF-8, la sola che il programma vi legge: vi sono byte di "
                              "un'altra codifica (come Latin-1), e la cartella sarebbe un'altra da quella che si "
                              "legge.");
    }

    void aLookAlikeDataFolderIsRefused()
    {
        QFETCH(QByteArray, written);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        ProgramFixture folder;
        writeDataSource(folder, written + "\r\n0\r\n");
        // The settings window must be offered after the refusal.
        QVERIFY(startCancellingTheSettings(folder));
        // The first box is the refusal, as a warning. The last one is the message that ends the
        // start when no data source is set.
        QCOMPARE(m_dialogs->boxes().first().text, refusedFolderText(folder, shown, reason));
        QCOMPARE(m_dialogs->boxes().first().icon, ui::Icon::Warning);
        QCOMPARE(lastText(), QStringLiteral("Non è possibile iniziare a lavorare senza aver impostato una fonte di dati."));
    }

    // Every other refusal of the start names its file or folder and the
    // reason, with what to do about that reason.
    void aRefusalNamesItsFileAndReason_data()
    {
        // `setup` names the change made to the fixture, `starts` is whether start() must return
        // true, and `message` is the box expected first.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("starts");
        // %p: the program folder; %d: a folder of archives; %e: the system's
        // reason for a permission refused.
        QTest::addColumn<QString>("message");
        // The markers %p, %d and %e survive QString::arg, which replaces only numbered markers, so
        // the test can fill them later.
        const QString dat = QStringLiteral("%p/ambrivov.dat");
        const QString retype = QStringLiteral("Correggere la riga 1 del file, oppure toglierlo: al prossimo avvio il "
                                              "programma chiederà di impostare di nuovo la Cartella Archivi.");
        // The folder named on a Server is missing, and the box offers the same two fixes as on a
        // Client.
        QTest::newRow("a data folder not there, on a Server")
            << "server folder" << false
            << QStringLiteral("Impossibile trovare fonte di dati.\n\nLa Cartella Archivi %d/manca/, indicata alla riga "
                              "1 del File di Sistema %1, non esiste.\n%2")
                   .arg(dat, retype);
        // The folder exists but is empty. The first archive looked for, user.mdb, is named as
        // missing.
        QTest::newRow("an archive missing from the data folder")
            << "empty folder" << false
            << QStringLiteral("E' stato riscontrato un errore durante il collegamento alla fonte di dati.\n\n"
                              "%d/user.mdb: file non trovato.\nLa Cartella Archivi %d/ è indicata alla riga 1 del "
                              "File di Sistema %1.\nVerificare che sia la cartella che contiene gli Archivi (per un "
                              "Client, la cartella del programma del Server); correggere la riga 1 del file, oppure "
                              "toglierlo: al prossimo avvio il programma chiederà di impostare di nuovo la Cartella "
                              "Archivi.")
                   .arg(dat);
        // Without the slash, the archive names are joined straight to the folder name. For a
        // folder "/p" the start looks for "/puser.mdb", and the box says so.
        QTest::newRow("a data folder without its final slash")
            << "no slash" << false
            << QStringLiteral("Impossibile trovare fonte di dati.\n\n%puser.mdb: file non trovato.\nLa Cartella "
                              "Archivi %p è indicata alla riga 1 del File di Sistema %1.\nLa riga non termina con «/», "
                              "e gli Archivi sono cercati come %puser.mdb: aggiungere «/» alla fine della riga, poi "
                              "avviare di nuovo il programma.")
                   .arg(dat);
        QTest::newRow("a data-source file of one line")
            << "one line" << true
            << QStringLiteral("Errore Lettura File di Sistema. \n\n%1: manca la riga 2, il tipo di installazione (0 "
                              "per un Server, 1 per un Client).\n\nImpostare Correttamente la Cartella Archivi")
                   .arg(dat);
        const QString noBase = QStringLiteral("Errore Caricamento Modulo Base!\n\n%1\nRimettere al suo posto il file "
                                              "indicato, leggibile dall'utente, oppure reinstallare il programma; poi "
                                              "avviare di nuovo il programma.");
        // Both registry rows share the heading and the advice in noBase. Only the middle line
        // differs.
        QTest::newRow("the module registry missing")
            << "no registry" << false
            << noBase.arg(QStringLiteral("Il registro dei moduli %p/modules.ini non c'è: file non trovato."));
        // A registry with nothing but a comment line counts as empty.
        QTest::newRow("the module registry empty")
            << "empty registry" << false
            << noBase.arg(QStringLiteral("Il registro dei moduli %p/modules.ini è vuoto: non registra alcun modulo."));
        // Left out, and said why, once: no update is waiting.
        QTest::newRow("an update copy the user may not read")
            << "closed update" << true
            << QStringLiteral("Attenzione: l'aggiornamento degli Archivi fornito con il programma non si può usare e "
                              "non è stato usato:\n%p/data2.mdb: l'utente non può leggerlo (errore del sistema: %e)\n"
                              "Si continua a lavorare con gli Archivi attuali. Per avere l'aggiornamento chiedere "
                              "all'amministratore del sistema di riparare l'installazione del programma "
                              "(reinstallarlo).");
    }

    void aRefusalNamesItsFileAndReason()
    {
        QFETCH(QString, setup);
        QFETCH(bool, starts);
        QFETCH(QString, message);
        ProgramFixture folder;
        // A real folder of archives in a temporary server folder. It is named only by the rows
        // that point there.
        QTemporaryDir server;
        const QString archives = QDir(server.path()).filePath(QStringLiteral("archivi"));
        QVERIFY(QDir().mkdir(archives));
        serverDataSource(folder);
        // Emplaced only for the unreadable update copy, and reset right after the start.
        std::optional<testfiles::AsAnOrdinaryUser> ordinary;
        if (setup == QLatin1String("server folder"))
            writeDataSource(folder, QFile::encodeName(archives) + "/manca/\r\n0\r\n");
        else if (setup == QLatin1String("empty folder"))
            writeDataSource(folder, QFile::encodeName(archives) + "/\r\n1\r\n");
        else if (setup == QLatin1String("no slash"))
            writeDataSource(folder, QFile::encodeName(folder.folder()) + "\r\n0\r\n");
        else if (setup == QLatin1String("one line"))
            writeDataSource(folder, QFile::encodeName(folder.folder()) + "/\r\n");
        else if (setup == QLatin1String("no registry"))
            QVERIFY(QFile::remove(folder.path(QStringLiteral("modules.ini"))));
        else if (setup == QLatin1String("empty registry"))
            testfiles::writeFile(folder.path(QStringLiteral("modules.ini")), "# ProgID = module library\n");
        // The update copy is a built data2.mdb with every permission removed.
        if (setup == QLatin1String("closed update")) {
            const QString copy = folder.path(QStringLiteral("data2.mdb"));
            QVERIFY(QFile::copy(ProgramFixture::builtProgramFolder() + QStringLiteral("/data2.mdb"), copy));
            QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0) == 0);
            ordinary.emplace();
        }
        Shell shell(folder.folder());
        // Cancelling makes sure no settings window writes the file in the middle of a row.
        shell.runSettingsWindow = [](ServerSettingsForm &form) { form.cancel(); };
        const bool started = shell.start();
        ordinary.reset();
        QCOMPARE(started, starts);
        // At least one box, whatever follows it. Only the first is compared.
        QVERIFY(!m_dialogs->boxes().isEmpty());
        QCOMPARE(m_dialogs->boxes().first().text,
                 QString(message)
                     .replace(QStringLiteral("%p"), folder.folder())
                     .replace(QStringLiteral("%d"), archives)
                     .replace(QStringLiteral("%e"), QString::fromLocal8Bit(std::strerror(EACCES))));
        QCOMPARE(m_dialogs->boxes().first().title, QStringLiteral("Ambrivo V"));
    }

    // An empty or relative data folder would be taken from the folder the
    // program was started from (the home folder, from the desktop): the
    // start refuses it before anything is looked for, or removed, there.
    void aDataFolderThatIsNotAFullPathIsRefused_data()
    {
        QTest::addColumn<QString>("dataFolder");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "dati/";
        QTest::newRow("current folder") << "./";
    }

    void aDataFolderThatIsNotAFullPathIsRefused()
    {
        QFETCH(QString, dataFolder);
        ProgramFixture folder;
        QTemporaryDir home;
        // The current folder is moved into a temporary "home", where a path that is not full would
        // be resolved. It is put back right after the start.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home.path()));
        // What the start-up clean-up removes from a folder of archives.
        const QDir looked(QDir(home.path()).filePath(dataFolder));
        QVERIFY(looked.mkpath(QStringLiteral(".")));
        // Names that the start-up clean-up removes from a folder of archives. They must survive,
        // which proves the start removed nothing there.
        for (const char *name : {"data3.mdb", "user2.mdb.tmp"}) {
            QFile file(looked.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("del utente");
        }
        writeDataSource(folder, (dataFolder + QStringLiteral("\r\n0\r\n")).toLocal8Bit());
        const bool settingsShown = startCancellingTheSettings(folder);
        QDir::setCurrent(previous);
        QVERIFY(QFile::exists(looked.filePath(QStringLiteral("data3.mdb"))));
        QVERIFY(QFile::exists(looked.filePath(QStringLiteral("user2.mdb.tmp"))));
        QVERIFY(settingsShown);
        QVERIFY(m_dialogs->boxes().size() >= 1);
        QCOMPARE(m_dialogs->boxes().first().text,
                 refusedFolderText(folder, dataFolder,
                                   dataFolder.isEmpty()
                                       ? QStringLiteral("La riga è vuota: deve indicare la Cartella Archivi con il suo "
                                                        "percorso completo, che inizia con «/».")
                                       : QStringLiteral("Non è un percorso completo: deve iniziare con «/».")));
        QCOMPARE(m_dialogs->boxes().first().icon, ui::Icon::Warning);
        QCOMPARE(lastText(), QStringLiteral("Non è possibile iniziare a lavorare senza aver impostato una fonte di dati."));
        // Cancelling the settings window with no data source ends the program once.
        QCOMPARE(m_exits, 1);
    }

    // A data folder that cannot be looked into (a share out of reach, a
    // name that is no folder) is said to be unreadable: no restore is there.
    void aDataFolderThatCannotBeReadIsNamed_data()
    {
        // A plain file where the folder should be, or a link that points to itself, so opening it
        // loops.
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file in the place of the folder") << "file";
        QTest::newRow("a link that leads to itself") << "loop";
    }

    void aDataFolderThatCannotBeReadIsNamed()
    {
        QFETCH(QString, kind);
        ProgramFixture folder;
        QTemporaryDir server;
        const QString shared = QDir(server.path()).filePath(QStringLiteral("archivi"));
        if (kind == QLatin1String("file")) {
            QFile file(shared);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The link's target is the link itself.
            QVERIFY(QFile::link(shared, shared));
        }
        // Install type 1, a Client of that folder.
        writeDataSource(folder, (shared + QStringLiteral("/\r\n1\r\n")).toLocal8Bit());
        Shell shell(folder.folder());
        QVERIFY(!shell.start());
        // A single box: nothing else was tried after the folder could not be read.
        QCOMPARE(m_dialogs->boxes().size(), 1);
        // Only the start and the end of the box are compared. The system's reason in between
        // differs between the two rows.
        const QString prefix = QStringLiteral("Impossibile leggere la cartella degli Archivi %1:\n").arg(shared);
        QVERIFY2(lastText().startsWith(prefix), qPrintable(lastText()));
        QVERIFY2(lastText().endsWith(QStringLiteral(
                     "\nVerificare che la cartella sia raggiungibile (collegamento di rete o disco) e che si "
                     "abbiano i permessi per leggerla, poi avviare di nuovo il programma.")),
                 qPrintable(lastText()));
        QCOMPARE(m_dialogs->last().icon, ui::Icon::Critical);
    }

    void firstStartWritesTheDataSourceFile()
    {
        ProgramFixture folder;
        // There is no data-source file, so the start opens the settings window. OK must already be
        // enabled for the program folder, and confirming writes the file.
        Shell shell(folder.folder());
        shell.runSettingsWindow = [](ServerSettingsForm &form) {
            QVERIFY(form.okEnabled());
            form.confirm();
        };
        QVERIFY(shell.start());
        QFile file(folder.path(QStringLiteral("ambrivov.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file written holds the folder with a trailing slash, then 0, with CR LF endings.
        QCOMPARE(file.readAll(), (folder.folder() + QStringLiteral("/\r\n0\r\n")).toLocal8Bit());
    }

    // The settings window that cannot write the file: the box names the
    // file and why, and the window stays for another try.
    void aDataSourceFileThatCannotBeWrittenSaysWhy()
    {
        QTemporaryDir program;
        // Mode 0555 keeps the program folder readable but makes it impossible to write into.
        QVERIFY(::chmod(QFile::encodeName(program.path()).constData(), 0555) == 0);
        Generale state;
        state.appTitle = QStringLiteral("Ambrivo V");
        state.programFolder = program.path();
        // The form is built directly, without a Shell, over a state with only the title and folder
        // set.
        ServerSettingsForm form(state, nullptr, QString());
        {
            testfiles::AsAnOrdinaryUser ordinary;
            form.confirm();
        }
        // Write permission comes back so the temporary folder can be removed.
        QVERIFY(::chmod(QFile::encodeName(program.path()).constData(), 0755) == 0);
        QCOMPARE(lastText(),
                 QStringLiteral("Impossibile Scrivere il File di Configurazione nella Cartella del Programma.\n\n%1: la "
                                "cartella %2 non si può scrivere (errore del sistema: %3).\nDare all'utente il permesso "
                                "di scrivere il file e la sua cartella, poi premere di nuovo OK.")
                     .arg(QDir(program.path()).filePath(QStringLiteral("ambrivov.dat")), program.path(),
                          QString::fromLocal8Bit(std::strerror(EACCES))));
        // Nothing set: the window stays for another try.
        QVERIFY(state.dataDbPath.isEmpty());
        QCOMPARE(m_exits, 0);
        // The form is still open after the failed attempt. Cancelling it closes it.
        form.cancel();
    }

    void cancellingWithoutADataSourceEnds()
    {
        ProgramFixture folder;
        Shell shell(folder.folder());
        // The start ends when no data source is set, and the program is ended exactly once.
        shell.runSettingsWindow = [](ServerSettingsForm &form) { form.cancel(); };
        QVERIFY(!shell.start());
        QCOMPARE(lastText(), QStringLiteral("Non è possibile iniziare a lavorare senza aver impostato una fonte di dati."));
        QCOMPARE(m_exits, 1);
    }

    void aClientNeedsAServersFolder()
    {
        ProgramFixture folder;
        Generale state;
        state.appTitle = QStringLiteral("Ambrivo V");
        state.programFolder = folder.folder();
        ServerSettingsForm form(state);
        // As a Client, OK needs a folder that holds a server's data-source file. An empty folder
        // leaves OK disabled.
        form.chooseClient();
        QTemporaryDir empty;
        form.setFolder(empty.path());
        QVERIFY(!form.okEnabled());
        QTemporaryDir server;
        // The server's file says install type 0. The client's own file must still say 1.
        DataSourceFile::write(QDir(server.path()).filePath(QStringLiteral("ambrivov.dat")), {server.path() + QStringLiteral("/"), 0});
        form.setFolder(server.path());
        QVERIFY(form.okEnabled());
        form.confirm();
        // Confirming takes install type 1 and the server folder with a trailing slash, and writes
        // the client's own file in its program folder.
        QCOMPARE(state.installType, 1);
        QCOMPARE(state.dataFolder, server.path() + QStringLiteral("/"));
        const auto written = DataSourceFile::read(folder.path(QStringLiteral("ambrivov.dat")));
        QVERIFY(written);
        QCOMPARE(written->installType, 1);
    }

    void dataSourceFileReadsLfAndCrLf()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("ambrivov.dat"));
        // The file is read with LF endings, with CR LF, and with CR LF but no final line end. All
        // three give the same folder and install type.
        for (const QByteArray &content : {QByteArray("/dati/\n1\n"), QByteArray("/dati/\r\n1\r\n"), QByteArray("/dati/\r\n1")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            file.close();
            const auto source = DataSourceFile::read(path);
            QVERIFY(source);
            QCOMPARE(source->dataFolder, QStringLiteral("/dati/"));
            QCOMPARE(source->installType, 1);
        }
    }

    void login()
    {
        ProgramFixture folder;
        serverDataSource(folder);
        Shell shell(folder.folder());
        QVERIFY(shell.start());
        IBase &base = *shell.state().base();
        // The lock rows below are compared against this workstation.
        base.values().workstation = QStringLiteral("PC1");
        // Opened on the state's dataFolder, which after the start holds the path of user.mdb.
        QSqlDatabase users = Session::open(QStringLiteral("users"), shell.state().dataFolder, {}, folder.password());
        // The first user gets a hash with 20000 iterations, a fiscal year code and the lowercase
        // type 'a'. The second, whose name holds a double quote, gets a NULL password and type
        // 'A'.
        Sql::exec(users, QStringLiteral("INSERT INTO main.Password (Codice, Password, esercizio, Tipo) VALUES "
                                        "('LUCA', ?, '2001', 'a'), ('O\"BRIEN', NULL, NULL, 'A')"),
                  {PasswordHash::make(QStringLiteral("Segreta"), 20000)}); // an older, smaller work factor
        // An existing user gets a password in the clear, as an older edition would have stored it.
        Sql::exec(users, QStringLiteral("UPDATE main.Password SET Password = 'vecchia' WHERE Codice = 'MARIO'"));
        // Reads the stored password of one user code, which is bound as a parameter.
        const auto storedOf = [&users](const char *code) {
            return Sql::value(users, QStringLiteral("SELECT Password FROM main.Password WHERE Codice = ?"),
                              {QString::fromLatin1(code)})
                .toString();
        };
        // Old locks: Luca's on this workstation and on another, and someone else's.
        Sql::exec(users, QStringLiteral("INSERT INTO main.Accessi (User, Postazione, Modulo) VALUES "
                                        "('LUCA', 'PC1', 'X'), ('LUCA', 'PC2', 'X'), ('MARIO', 'PC1', 'X')"));

        using R = LoginCheck::Result;
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("NESSUNO"), QString(), QStringLiteral("PC1")), R::UnknownUser);
        // The code is typed in lowercase and still found. A password that differs in case is
        // refused.
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("luca"), QStringLiteral("segreta"), QStringLiteral("PC1")),
                 R::WrongPassword);
        QCOMPARE(base.values().userCode, QString());
        // The refused attempt left the stored hash at its old 20000 iterations.
        QCOMPARE(PasswordHash::iterationsOf(storedOf("LUCA")), 20000); // a wrong password changes nothing

        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("luca"), QStringLiteral("Segreta"), QStringLiteral("PC1")),
                 R::Accepted);
        // The code is kept as typed, and the fiscal year comes from the user's row.
        QCOMPARE(base.values().userCode, QStringLiteral("luca"));
        QCOMPARE(base.values().fiscalYearCode, QStringLiteral("2001"));
        // The older hash is made again with today's work factor.
        QCOMPARE(PasswordHash::iterationsOf(storedOf("LUCA")), PasswordHash::kDefaultIterations);
        QVERIFY(PasswordHash::verify(QStringLiteral("Segreta"), storedOf("LUCA")));
        // Only the uppercase type 'A' grants administrator rights.
        QVERIFY(!base.values().isAdministrator); // "a" is not "A"
        const auto locks = Sql::records(users, QStringLiteral("SELECT User, Postazione, Modulo FROM main.Accessi ORDER BY id"));
        // Of the three old rows, only the one for this user on this workstation went away. The
        // other two keep their order by id, and a new lock for the typed code is added last.
        QCOMPARE(locks.size(), 3);
        QCOMPARE(locks[0].value(1).toString(), QStringLiteral("PC2"));
        QCOMPARE(locks[1].value(0).toString(), QStringLiteral("MARIO"));
        QCOMPARE(locks[2].value(0).toString(), QStringLiteral("luca"));
        QCOMPARE(locks[2].value(2).toString(), QStringLiteral("AMBRIVO V"));

        // An empty stored password takes an empty password; a quote in a name is just a name.
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("O\"Brien"), QString(), QStringLiteral("PC1")), R::Accepted);
        // The second user is an administrator through type 'A'.
        QVERIFY(base.values().isAdministrator);
        // A name made of quotes and OR is handled as a plain name and matches no user.
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("x\" OR \"1\"=\"1"), QString(), QStringLiteral("PC1")),
                 R::UnknownUser);

        // A password kept in the clear by an older edition is accepted once and hashed.
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("MARIO"), QStringLiteral("vecchia"), QStringLiteral("PC1")),
                 R::Accepted);
        // The clear-text password is now stored as a hash with 600000 iterations.
        const QString stored = storedOf("MARIO");
        QVERIFY(PasswordHash::verify(QStringLiteral("vecchia"), stored));
        QCOMPARE(PasswordHash::iterationsOf(stored), 600000);
        // The same password with a letter in another case is refused.
        QCOMPARE(LoginCheck::check(users, base, QStringLiteral("MARIO"), QStringLiteral("Vecchia"), QStringLiteral("PC1")),
                 R::WrongPassword);
        // The handle is dropped before the connection is closed by name.
        users = QSqlDatabase();
        Session::close(QStringLiteral("users"));
    }

    void loginWindowOpensTheMainWindow()
    {
        ProgramFixture folder;
        serverDataSource(folder);
        Shell shell(folder.folder());
        QVERIFY(shell.start());
        QWidget *opened = nullptr;
        // The factory builds the main window. The test owns what it returns and deletes it at the
        // end.
        auto *login = new LoginForm(shell.state(), [&opened]() -> QWidget * {
            opened = new QWidget;
            return opened;
        });
        login->show();
        login->findChild<QLineEdit *>(QStringLiteral("Nome"))->setText(QStringLiteral("admin"));
        login->findChild<QLineEdit *>(QStringLiteral("Password"))->setText(QStringLiteral("x"));
        // A wrong password for "admin" shows its box over the login window, and no main window
        // opens.
        login->findChild<QPushButton *>(QStringLiteral("BTNOK"))->click();
        QCOMPARE(lastText(), QStringLiteral("Password Errata"));
        QCOMPARE(m_dialogs->last().parent.data(), static_cast<QWidget *>(login)); // over the login window
        QVERIFY(!opened);
        login->findChild<QLineEdit *>(QStringLiteral("Password"))->clear();
        // Tracks the login window, which deletes itself once the main window opens.
        QPointer<LoginForm> guard(login);
        // With the password field cleared, the same user is accepted.
        login->findChild<QPushButton *>(QStringLiteral("BTNOK"))->click();
        QVERIFY(opened);
        QCOMPARE(shell.state().base()->mainForm(), opened);
        // The main window is handed to objZelbo through the "MDIhwnd" property, which must be
        // non-zero.
        QVERIFY(Meta::property(shell.state().objZelbo.get(), QStringLiteral("MDIhwnd")).toLongLong() != 0);
        // The deletion happens later, so QTRY_VERIFY waits until the guard turns null.
        QTRY_VERIFY(guard.isNull());
        delete opened;
    }

    void loginCaption()
    {
        Generale state;
        state.appTitle = QStringLiteral("Ambrivo V");
        LoginForm login(state, nullptr);
        // The title is the application title followed by " :  Accesso Utente", with two spaces
        // after the colon.
        QCOMPARE(login.windowTitle(), QStringLiteral("Ambrivo V :  Accesso Utente"));
    }

    // The login window is wide enough for the window manager to show its
    // whole title (titleShortfall).
    void loginWindowAsWideAsItsTitle()
    {
        // Must be called before the window is shown, since titleShortfall is measured on the shown
        // window.
        installWindowFitting();
        Generale state;
        state.appTitle = QStringLiteral("Ambrivo V");
        LoginForm login(state, nullptr);
        // The form lives on the stack, so a close must not delete it. Delete-on-close is turned
        // off here.
        login.setAttribute(Qt::WA_DeleteOnClose, false);
        login.show();
        // The width is measured only once the window manager has shown the window.
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(titleShortfall(login), 0);
    }
};

// Generates main(), which creates the application object and runs every private slot of
// TestStartup in turn. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
