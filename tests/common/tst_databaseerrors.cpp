// The engine's failures, each produced for real on a temporary database, and
// the Italian message a user reads for each: never the engine's English text,
// which is kept only for the places that show the engine's description.
#include "ArchiveEdition.h"
#include "AsAnOrdinaryUser.h"
#include "Database.h"
#include "FullDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace amb;

namespace {

// Connection name under which each case opens its archive; cleanup and the loop close it between
// cases, so every case starts with no connection of that name.
const QString kConnection = QStringLiteral("errors");
// Second connection name, used only by the locking case to hold a write transaction open while
// kConnection tries to write to the same file.
const QString kHolder = QStringLiteral("holder");

// The engine's own writes to the system, and while it is set the folder
// (without its last slash) in which each of them fails as on a full disk,
// with the system's error `fullError`.
QByteArray fullFolder;
// The errno that inFullFolder sets on a refused write; ~FullFolder sets it back to ENOSPC, so a
// FullFolder made without an error argument gives a full disk.
int fullError = ENOSPC;
// The unix VFS's own write calls, saved by initTestCase; the failing versions forward to them for
// any descriptor outside fullFolder. When the VFS has no call of that name, its pointer stays null
// and that call is not replaced.
sqlite3_syscall_ptr systemWrite = nullptr;
sqlite3_syscall_ptr systemPwrite = nullptr;
sqlite3_syscall_ptr systemPwrite64 = nullptr;

// Asks testfiles::isOpenIn whether descriptor fd refers to a file inside fullFolder; only then
// does it set errno, so writes elsewhere keep whatever errno the real call leaves.
bool inFullFolder(int fd)
{
    if (!testfiles::isOpenIn(fd, fullFolder))
        return false;
    // errno is set before the -1 is returned, so the engine reads the same error a real refused
    // write would give, and the message can quote the system's text for it.
    errno = fullError;
    return true;
}

// Stands in for the engine's "write": refuses with -1 inside fullFolder, and otherwise casts the
// saved generic pointer back to write's own signature and calls it with the same arguments.
ssize_t failingWrite(int fd, const void *data, size_t size)
{
    return inFullFolder(fd) ? -1 : reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(systemWrite)(fd, data, size);
}

// Same as failingWrite for "pwrite", with the offset passed through unchanged to the saved call.
ssize_t failingPwrite(int fd, const void *data, size_t size, off_t offset)
{
    return inFullFolder(fd) ? -1
                            : reinterpret_cast<ssize_t (*)(int, const void *, size_t, off_t)>(systemPwrite)(
                                  fd, data, size, offset);
}

// Same as failingPwrite for the 64-bit offset variant "pwrite64".
ssize_t failingPwrite64(int fd, const void *data, size_t size, off64_t offset)
{
    return inFullFolder(fd) ? -1
                            : reinterpret_cast<ssize_t (*)(int, const void *, size_t, off64_t)>(systemPwrite64)(
                                  fd, data, size, offset);
}

// While it lives, the engine's writes to files in `folder` fail as on a
// full disk (or with `error`: a quota used up), and the engine makes its
// temporary files in `temporary`.
class FullFolder
{
public:
    // The temporary-folder setting is held only when a folder is given. fullFolder and fullError
    // are globals, so two FullFolder objects alive together share them: the later one replaces the
    // earlier's folder, and the first destroyed clears both.
    explicit FullFolder(const QString &folder, const QString &temporary = QString(), int error = ENOSPC)
    {
        if (!temporary.isEmpty())
            m_temporary.emplace(temporary);
        fullFolder = QFile::encodeName(folder);
        fullError = error;
    }
    // Clears the folder so no descriptor matches and resets the error. m_temporary is destroyed
    // after this body, so the temporary setting is undone last.
    ~FullFolder()
    {
        fullFolder.clear();
        fullError = ENOSPC;
    }

private:
    // Empty unless the constructor got a temporary folder; its lifetime bounds the
    // temporary-folder setting.
    std::optional<testfiles::TemporaryFolderSetting> m_temporary;
};

// The system's text for `error` in the local 8-bit encoding, as the expected messages quote it
// after "Messaggio del sistema".
QString noRoom(int error = ENOSPC)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The device that holds `path`, or dev_t(-1) when stat fails. If stat fails for both paths
// compared, both give -1, they compare equal, and no other-disk case is added.
dev_t deviceOf(const QString &path)
{
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
}

// One row of the table that eachFailureOfTheEngineGetsItsItalianMessage runs: a name for failure
// reports, a step that must throw DbError, and what its message must be.
struct Case
{
    const char *name;
    // Runs the failing statement (the database is open under kConnection).
    std::function<void(const QString &path)> fail;
    // When message is empty, the loop checks instead that the message equals the archive's path
    // followed by startsWith.
    QString message;        // the whole message, or
    QString startsWith;     // its beginning when the message names a file
    // Empty means the loop skips every check on the engine's text for that case.
    QString engineText;     // what the engine said, which the message must not show
};

} // namespace

class TestDatabaseErrors : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Builds `name` anew in m_dir: any earlier file is removed, then two tables are created with
    // one row each. The FATVETes row ('2026-03-03', 3) and the Clienti code C001 are what the
    // duplicate cases clash with.
    QString freshDatabase(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        {
            // The handle lives only in this block, so it is released before
            // Session::close(kConnection) below.
            QSqlDatabase database = Session::openFile(kConnection, path, true);
            Sql::exec(database, QStringLiteral("CREATE TABLE FATVETes (DataReg TEXT NOT NULL, NumInt INTEGER NOT NULL, "
                                               "Numero TEXT, PRIMARY KEY (DataReg, NumInt))"));
            Sql::exec(database, QStringLiteral("CREATE TABLE Clienti (id INTEGER PRIMARY KEY, Codice TEXT UNIQUE, "
                                               "Denominazione TEXT)"));
            Sql::exec(database, QStringLiteral("INSERT INTO FATVETes VALUES ('2026-03-03', 3, '3')"));
            Sql::exec(database, QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C001')"));
        }
        Session::close(kConnection);
        return path;
    }

    // Passing false returns the named connection without trying to open it again.
    static QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }

    // Runs `sql` on kConnection; any failure reaches the caller as the exception Sql::exec throws.
    static void exec(const QString &sql) { Sql::exec(database(), sql); }

    // Opens `path` under kConnection and runs the case; the error it threw.
    static std::optional<DbError> failureOf(const Case &c, const QString &path)
    {
        // Only DbError is caught and returned; any other exception passes through. An empty result
        // means the step did not fail, which the loop reports under the case's name.
        try {
            c.fail(path);
        } catch (const DbError &error) {
            return error;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    // Replaces write, pwrite and pwrite64 in the engine's unix VFS for the whole run, so that any
    // FullFolder alive later can refuse writes without filling a real disk.
    void initTestCase()
    {
        sqlite3_vfs *system = sqlite3_vfs_find("unix");
        QVERIFY(system);
        // Saves the original pointer first, so the failing version can forward to it; a call the
        // VFS does not have is left untouched.
        const auto replace = [system](const char *name, sqlite3_syscall_ptr &original, sqlite3_syscall_ptr failing) {
            original = system->xGetSystemCall(system, name);
            if (original)
                QCOMPARE(system->xSetSystemCall(system, name, failing), SQLITE_OK);
        };
        // Each function is cast to the engine's generic system-call pointer type, and the failing
        // functions cast the saved pointer back before calling it.
        replace("write", systemWrite, reinterpret_cast<sqlite3_syscall_ptr>(failingWrite));
        replace("pwrite", systemPwrite, reinterpret_cast<sqlite3_syscall_ptr>(failingPwrite));
        replace("pwrite64", systemPwrite64, reinterpret_cast<sqlite3_syscall_ptr>(failingPwrite64));
    }

    // Runs after each test function: the busy deadline goes back to 0 and both connections are
    // closed, even when a check returned early.
    void cleanup()
    {
        Session::setBusyDeadline(0);
        Session::close(kConnection);
        Session::close(kHolder);
    }

    void eachFailureOfTheEngineGetsItsItalianMessage()
    {
        // Builds a case step that opens the archive under kConnection and runs one statement on
        // it.
        const auto openAndRun = [](const QString &sql) {
            return [sql](const QString &path) {
                Session::openFile(kConnection, path, false);
                exec(sql);
            };
        };
        // The holder's transaction is kept outside the step, so it is still open when kConnection
        // tries to write. The loop resets it once the case has failed.
        std::unique_ptr<Transaction> held;
        // A list long enough that the engine sorts it in its temporary files.
        const auto sortInFolder = [](const QString &temporary) {
            return [temporary](const QString &path) {
                QSqlDatabase database = Session::openFile(kConnection, path, false);
                {
                    Transaction transaction(database);
                    PreparedStatement insert(database,
                                             QStringLiteral("INSERT INTO Clienti (Codice, Denominazione) VALUES (?, ?)"));
                    for (int i = 0; i < 3000; ++i)
                        insert.run({QStringLiteral("K%1").arg(i), QString(1000, QLatin1Char('a' + i % 26))});
                    transaction.commit();
                }
                // Both the full folder and the engine's temporary folder are `temporary`, so only
                // the sort's temporary files are refused. For the folder "mancante", which does
                // not exist, the expected reason is ENOENT.
                const FullFolder full(temporary, temporary);
                Sql::records(database, QStringLiteral("SELECT Codice, Denominazione FROM Clienti ORDER BY Denominazione"));
            };
        };
        // Native separators, as the expected message shows the folder.
        const QString archiveFolder = QDir::toNativeSeparators(m_dir.path());
        // Inside m_dir, so it lies on the same disk as the archive; the expected message says so.
        const QString besideArchives = m_dir.filePath(QStringLiteral("temporanei"));
        QVERIFY(QDir().mkpath(besideArchives));
        // A folder on another disk than the archives', where the system has one.
        std::optional<QTemporaryDir> otherDisk;
        // The other-disk case is built only when /dev/shm's device differs from that of the
        // archives.
        if (deviceOf(QStringLiteral("/dev/shm")) != deviceOf(m_dir.path()))
            otherDisk.emplace(QStringLiteral("/dev/shm/temporanei-XXXXXX"));
        QList<Case> cases = {
            {"another workstation keeps the archive past the wait",
             [&held](const QString &path) {
                 // The holder opens the same file, begins a transaction and inserts C002, so the
                 // archive is kept busy by another connection.
                 QSqlDatabase holder = Session::openFile(kHolder, path, false);
                 held = std::make_unique<Transaction>(holder);
                 Sql::exec(holder, QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C002')"));
                 // A short busy deadline makes the kConnection insert below give up and throw
                 // instead of waiting for the holder.
                 Session::setBusyDeadline(200);
                 Session::openFile(kConnection, path, false);
                 // C003 avoids a clash with C001 or C002, so the only reason this insert can fail
                 // is the busy archive.
                 exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C003')"));
             },
             QStringLiteral("Archivio occupato da un'altra postazione: l'operazione non è stata eseguita.\n"
                            "Attendere qualche istante e ripetere l'operazione."),
             {}, QStringLiteral("database is locked")},
            {"the register is behind the stored documents",
             openAndRun(QStringLiteral("INSERT INTO FATVETes VALUES ('2026-03-03', 3, '3/bis')")),
             QStringLiteral("Il numero dato dal registro \"Fatture di Vendita\" è già usato da un documento registrato: "
                            "il numeratore è rimasto indietro rispetto ai documenti in archivio, e ogni nuovo tentativo "
                            "darebbe lo stesso errore.\nIn \"Numeratori\" correggere l'Ultimo Numero Utilizzato del "
                            "registro \"Fatture di Vendita\", poi salvare di nuovo."),
             {}, QStringLiteral("UNIQUE constraint failed: FATVETes.DataReg, FATVETes.NumInt")},
            {"a code already used", openAndRun(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C001')")),
             QStringLiteral("Dato già presente in archivio (tabella Clienti, il campo Codice): l'operazione non è stata "
                            "eseguita.\nCorreggere il dato ripetuto e riprovare."),
             {}, QStringLiteral("UNIQUE constraint failed: Clienti.Codice")},
            {"a required value left empty", openAndRun(QStringLiteral("INSERT INTO FATVETes (NumInt) VALUES (4)")),
             QStringLiteral("Dato obbligatorio mancante (tabella FATVETes, il campo DataReg): l'operazione non è stata "
                            "eseguita.\nCompletare il dato e riprovare."),
             {}, QStringLiteral("NOT NULL constraint failed: FATVETes.DataReg")},
            {"a table this edition of the archive lacks", openAndRun(QStringLiteral("SELECT * FROM main.Agenti")),
             QStringLiteral("Tabella Agenti non trovata nell'archivio.\nL'archivio non corrisponde a questa edizione del "
                            "programma: eseguire \"Aggiornamento degli Archivi ad una Nuova Versione\" dalla "
                            "Manutenzione Archivi."),
             {}, QStringLiteral("no such table: main.Agenti")},
            {"a file that is not a database",
             [](const QString &path) {
                 // Overwrites the archive with 8192 bytes of 'x'. The failure comes at opening,
                 // and the message begins with the file's path, hence startsWith.
                 QFile file(path);
                 QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 file.write(QByteArray(8192, 'x'));
                 file.close();
                 Session::openFile(kConnection, path, false);
             },
             {}, QStringLiteral(": Il file non è un archivio del programma, oppure è cifrato o danneggiato.\n"
                                "Controllare il file indicato o ripristinare l'ultima copia di sicurezza."),
             QStringLiteral("file is not a database")},
            {"a damaged page",
             [](const QString &path) {
                 {
                     // Fills Clienti with 400 rows of 100-character names in one transaction, so
                     // the table spans the pages scrambled below.
                     QSqlDatabase database = Session::openFile(kConnection, path, false);
                     Transaction transaction(database);
                     for (int i = 0; i < 400; ++i)
                         Sql::exec(database, QStringLiteral("INSERT INTO Clienti (Codice, Denominazione) VALUES (?, ?)"),
                                   {QStringLiteral("K%1").arg(i), QString(100, QLatin1Char('d'))});
                     transaction.commit();
                 }
                 // Closed before the file is changed, so no connection has the original pages open
                 // while they are overwritten.
                 Session::close(kConnection);
                 // Pages from the fourth on hold the customers: scramble them.
                 QFile file(path);
                 QVERIFY(file.open(QIODevice::ReadWrite));
                 // Checks that the file is over 8 × 4096 = 32768 bytes, so the overwritten range
                 // lies inside it.
                 QVERIFY(file.size() > 8 * 4096);
                 // Starts at 3 × 4096 = 12288 and writes 4 × 4096 bytes, covering bytes 12288 to
                 // 28671.
                 file.seek(3 * 4096);
                 file.write(QByteArray(4 * 4096, '\xa5'));
                 file.close();
                 Session::openFile(kConnection, path, false);
                 // count and max must read every row, so the scan reaches the scrambled pages; the
                 // engine's text contains "malformed".
                 exec(QStringLiteral("SELECT count(*), max(Denominazione) FROM Clienti"));
             },
             QStringLiteral("Archivio danneggiato: l'operazione non è stata eseguita.\nFar uscire tutte le postazioni ed "
                            "eseguire \"Ripristino e Compressione Archivi\" dalla Manutenzione Archivi, oppure "
                            "ripristinare l'ultima copia di sicurezza."),
             {}, QStringLiteral("malformed")},
            {"a rule of the archive refuses the change",
             [](const QString &path) {
                 // A temporary trigger refuses every delete from Clienti with its own text. The
                 // expected message is that text alone, and engineText is empty.
                 Session::openFile(kConnection, path, false);
                 exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Clienti "
                                     "BEGIN SELECT RAISE(ABORT, 'Cliente usato nei documenti'); END"));
                 exec(QStringLiteral("DELETE FROM Clienti"));
             },
             QStringLiteral("Cliente usato nei documenti"), {}, {}},
            {"the disk of the archives is full",
             [this](const QString &path) {
                 // Opened before the folder is made full, so opening succeeds and only the
                 // insert's writes are refused.
                 Session::openFile(kConnection, path, false);
                 const FullFolder full(m_dir.path());
                 exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C002')"));
             },
             QStringLiteral("Spazio su disco esaurito nella cartella degli archivi \"%1\": l'archivio non può crescere "
                            "e l'operazione non è stata eseguita.\nLiberare spazio sul disco e riprovare.\n"
                            "Messaggio del sistema: %2.")
                 .arg(archiveFolder, noRoom()),
             {}, QStringLiteral("disk is full")},
            {"the user's quota on the disk of the archives is used up",
             [this](const QString &path) {
                 Session::openFile(kConnection, path, false);
                 // EDQUOT gives the same message as a full disk, with the system's text for EDQUOT
                 // at its end.
                 const FullFolder full(m_dir.path(), {}, EDQUOT);
                 exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C002')"));
             },
             QStringLiteral("Spazio su disco esaurito nella cartella degli archivi \"%1\": l'archivio non può crescere "
                            "e l'operazione non è stata eseguita.\nLiberare spazio sul disco e riprovare.\n"
                            "Messaggio del sistema: %2.")
                 .arg(archiveFolder, noRoom(EDQUOT)),
             {}, {}},
            {"the temporary folder is full, on the disk of the archives", sortInFolder(besideArchives),
             QStringLiteral("La cartella dei file temporanei \"%1\", sullo stesso disco dell'archivio, è piena: "
                            "l'archivio non vi può ordinare o raccogliere i dati e l'operazione non è stata eseguita.\n"
                            "Liberare spazio su quel disco, oppure impostare la variabile TMPDIR a una cartella su un "
                            "altro disco con spazio libero e riavviare il programma.\nMessaggio del sistema: %2.")
                 .arg(QDir::toNativeSeparators(besideArchives), noRoom()),
             {}, QStringLiteral("disk is full")},
            {"the temporary folder is not there", sortInFolder(m_dir.filePath(QStringLiteral("mancante"))),
             QStringLiteral("Impossibile usare la cartella dei file temporanei \"%1\": l'archivio non vi può ordinare o "
                            "raccogliere i dati e l'operazione non è stata eseguita.\nControllare la cartella, oppure "
                            "impostare la variabile TMPDIR a un'altra cartella e riavviare il programma.\n"
                            "Messaggio del sistema: %2.")
                 .arg(QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("mancante"))),
                      QString::fromLocal8Bit(std::strerror(ENOENT))),
             {}, {}},
        };
        // Added only when /dev/shm is on another disk and its temporary folder was created. Its
        // message has no "sullo stesso disco".
        if (otherDisk && otherDisk->isValid()) {
            cases.append(
                {"the temporary folder is full, on another disk", sortInFolder(otherDisk->path()),
                 QStringLiteral("La cartella dei file temporanei \"%1\" è piena: l'archivio non vi può ordinare o "
                                "raccogliere i dati e l'operazione non è stata eseguita.\nLiberare spazio in quella "
                                "cartella, oppure impostare la variabile TMPDIR a una cartella con spazio libero e "
                                "riavviare il programma.\nMessaggio del sistema: %2.")
                     .arg(QDir::toNativeSeparators(otherDisk->path()), noRoom()),
                 {}, QStringLiteral("disk is full")});
        }

        // Each case gets a new case.mdb, so a scrambled or overwritten file from one case never
        // reaches the next.
        for (const Case &c : cases) {
            const QString path = freshDatabase(QStringLiteral("case.mdb"));
            const std::optional<DbError> error = failureOf(c, path);
            // The holder's Transaction is ended before Session::close(kHolder) closes its
            // connection, and everything is closed before any check can return early.
            held.reset();
            Session::setBusyDeadline(0);
            Session::close(kConnection);
            Session::close(kHolder);
            // An empty optional means the step threw no DbError; the case's name is reported.
            QVERIFY2(error, c.name);
            const QString message = error->message();
            // An exact message when one is given; otherwise the archive's path followed by
            // startsWith, as in the not-a-database case.
            if (!c.message.isEmpty())
                QVERIFY2(message == c.message, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), message)));
            else
                QVERIFY2(message == path + c.startsWith,
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), message)));
            if (c.engineText.isEmpty())
                continue;
            // The engine's text stays out of the message, and is kept for its description.
            QVERIFY2(!message.contains(c.engineText, Qt::CaseInsensitive), qPrintable(message));
            // The engine's own text is kept on the error, and withEngineText adds it on the lines
            // after the Italian message.
            QVERIFY2(error->engine().text.contains(c.engineText), qPrintable(error->engine().text));
            QVERIFY2(error->withEngineText().startsWith(message + QLatin1Char('\n')), c.name);
            QVERIFY2(error->withEngineText().contains(c.engineText), c.name);
        }
    }

    // An archive's journal that the user may not open (its permissions
    // taken away by hand): the message names the journal, its archive and
    // the system's reason, and says to keep it.
    void aJournalTheUserMayNotOpenIsNamed()
    {
        const QString path = freshDatabase(QStringLiteral("giornale.mdb"));
        // The journal is the archive's path followed by "-journal"; an empty one is created beside
        // it.
        const QString journal = path + QStringLiteral("-journal");
        {
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Mode 0 takes every permission away from the journal, so opening it is refused with
        // EACCES.
        QVERIFY(::chmod(QFile::encodeName(journal).constData(), 0) == 0);
        std::optional<DbError> error;
        {
            // The open and insert run inside the scope of testfiles::AsAnOrdinaryUser, because
            // mode 0 refuses only a process without superuser rights.
            testfiles::AsAnOrdinaryUser ordinary;
            try {
                Session::openFile(kConnection, path, false);
                exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('C002')"));
            } catch (const DbError &failure) {
                error = failure;
            }
        }
        Session::close(kConnection);
        // Permissions go back to 0644 only after the connection is closed; the checks come after
        // this.
        QVERIFY(::chmod(QFile::encodeName(journal).constData(), 0644) == 0);
        QVERIFY(error);
        const QString expected =
            QStringLiteral("Impossibile aprire il giornale %1 dell'archivio %2 (errore del sistema: %3): l'archivio vi "
                           "annota le modifiche mentre le fa, e senza di esso non ne può fare né leggere quelle "
                           "rimaste a metà.\nDare all'utente il permesso di leggere e scrivere il file, senza "
                           "toglierlo, poi riprovare.")
                .arg(journal, path, QString::fromLocal8Bit(std::strerror(EACCES)));
        // Only the end of the message is compared, and it must name the journal, its archive and
        // the system's text for EACCES.
        QVERIFY2(error->message().endsWith(expected), qPrintable(error->message()));
        // The journal must still be there: the failure left it, and the message says to keep it.
        QVERIFY(QFileInfo::exists(journal));
    }

    // A step the system refused is put down to the failure it gave and to
    // no later one: not to a failure of another code, nor, once that failure
    // took it, to a later one of the same code that no step of the system
    // gave; and a step refused to the edition's reading, which tells its
    // failures its own way, to none.
    void aRefusedStepIsNeverPutDownToALaterFailure()
    {
        const QString path = freshDatabase(QStringLiteral("later.mdb"));
        QSqlDatabase database = Session::openFile(kConnection, path, false);
        // The message of the DbError that `step` throws, or an empty string when the step
        // succeeds.
        const auto messageOf = [](const std::function<void()> &step) {
            try {
                step();
            } catch (const DbError &error) {
                return error.message();
            }
            return QString();
        };
        const auto insert = [](const QString &code) {
            return [code] { exec(QStringLiteral("INSERT INTO Clienti (Codice) VALUES ('%1')").arg(code)); };
        };
        // The engine full at its page limit, with no step of the system refused.
        const auto pastThePageLimit = [&] {
            const int pages = Sql::value(database, QStringLiteral("PRAGMA page_count")).toInt();
            Sql::records(database, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
            const QString message = messageOf(
                [] { exec(QStringLiteral("INSERT INTO Clienti (Codice, Denominazione) VALUES ('L', hex(zeroblob(20000)))")); });
            Sql::records(database, QStringLiteral("PRAGMA max_page_count = 1073741823"));
            return message;
        };
        const QString archivesFull =
            QStringLiteral("Spazio su disco esaurito nella cartella degli archivi \"%1\": l'archivio non può crescere e "
                           "l'operazione non è stata eseguita.\nLiberare spazio sul disco e riprovare.\n"
                           "Messaggio del sistema: %2.")
                .arg(QDir::toNativeSeparators(m_dir.path()), noRoom());
        // The message for a full engine with no refused system write: it names no folder and
        // quotes no system text.
        const QString engineFull = QStringLiteral("Spazio su disco esaurito: l'archivio non può crescere e l'operazione "
                                                  "non è stata eseguita.\nLiberare spazio sul disco e riprovare.");
        const QString duplicate = QStringLiteral("Dato già presente in archivio (tabella Clienti, il campo Codice): "
                                                 "l'operazione non è stata eseguita.\nCorreggere il dato ripetuto e "
                                                 "riprovare.");

        {
            const FullFolder full(m_dir.path());
            // A refused write first gives the message naming the archives' folder; the page-limit
            // failure just after it must not inherit that folder.
            QCOMPARE(messageOf(insert(QStringLiteral("C002"))), archivesFull);
        }
        QCOMPARE(pastThePageLimit(), engineFull);

        // Refused to a connection of the engine's that nobody asks about.
        {
            // A raw engine connection, outside Session, whose refused write must not be put down
            // to kConnection's next failure.
            sqlite3 *other = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                     SQLITE_OK);
            const FullFolder full(m_dir.path());
            const int code = sqlite3_exec(other, "INSERT INTO Clienti (Codice) VALUES ('C003')", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            QCOMPARE(code, SQLITE_FULL);
        }
        // After that refusal, a duplicate code on kConnection must still get the duplicate
        // message.
        QCOMPARE(messageOf(insert(QStringLiteral("C001"))), duplicate);

        // An archive and its hot journal as a program that died in a large
        // transaction left them, whose playback the system refuses.
        const QString folder = m_dir.filePath(QStringLiteral("edizione"));
        QVERIFY(QDir().mkpath(folder));
        const QString copy = QDir(folder).filePath(QStringLiteral("data.mdb"));
        // 600 rows of hex(randomblob(400)), 800 characters each, enough that updating them all
        // touches many pages.
        exec(QStringLiteral("CREATE TABLE Ingombro (t TEXT)"));
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                            "INSERT INTO Ingombro SELECT hex(randomblob(400)) FROM n"));
        // A cache of 10 pages forces the engine to write changed pages to the file during the
        // transaction, with the journal beside it.
        Sql::records(database, QStringLiteral("PRAGMA cache_size = 10"));
        exec(QStringLiteral("BEGIN"));
        exec(QStringLiteral("UPDATE Ingombro SET t = hex(randomblob(400))"));
        // Copies the archive and its journal while the transaction is open, so the copy looks like
        // one left by a program that died mid-transaction.
        const bool copied = QFile::copy(path, copy) && QFile::copy(path + QStringLiteral("-journal"),
                                                                    copy + QStringLiteral("-journal"));
        // The rollback restores the original archive; only the copy keeps the interrupted state.
        exec(QStringLiteral("ROLLBACK"));
        QVERIFY(copied);
        // Without playback the copy with its journal reads as Unreadable.
        QCOMPARE(ArchiveEdition::examine(copy).state, ArchiveEdition::State::Unreadable);
        {
            // Playback is asked for while every write in `folder` is refused, so it cannot run and
            // the state stays Unreadable.
            const FullFolder full(folder);
            QCOMPARE(ArchiveEdition::examine(copy, ArchiveEdition::Journal::PlayedBack).state,
                     ArchiveEdition::State::Unreadable);
        }
        // The refused playback belongs to the edition's reading, so the next page-limit failure
        // still gets the plain message.
        QCOMPARE(pastThePageLimit(), engineFull);
        // Played back when the system lets it, the copy reads.
        QCOMPARE(ArchiveEdition::examine(copy, ArchiveEdition::Journal::PlayedBack).state, ArchiveEdition::State::None);
    }

    // A new document whose number is known names it: the number the
    // register must be brought to.
    void theRegisterToCorrectIsNamedWithItsNumber()
    {
        // The lowercase table name gets the same register name as FATVETes, and the number 12
        // appears both as the number in use and as the least value to set.
        QCOMPARE(DatabaseErrors::registerBehind(QStringLiteral("fatvetes"), 12),
                 QStringLiteral("Il numero 12 del registro \"Fatture di Vendita\" è già usato da un documento registrato: "
                                "il numeratore è rimasto indietro rispetto ai documenti in archivio, e ogni nuovo "
                                "tentativo darebbe lo stesso errore.\nIn \"Numeratori\" portare l'Ultimo Numero "
                                "Utilizzato del registro \"Fatture di Vendita\" almeno a 12, poi salvare di nuovo."));
        // A clash on a register's table that is not on its number is an ordinary duplicate.
        const EngineError numero{SQLITE_CONSTRAINT_UNIQUE, QStringLiteral("UNIQUE constraint failed: FATVETes.Numero")};
        // A unique clash on Numero, which is not the register's number, gives the ordinary
        // duplicate message naming table and field.
        QVERIFY(DatabaseErrors::message(numero).startsWith(
            QStringLiteral("Dato già presente in archivio (tabella FATVETes, il campo Numero)")));
    }
};

// Builds a main that runs every private slot of the class without a GUI application.
QTEST_GUILESS_MAIN(TestDatabaseErrors)
#include "tst_databaseerrors.moc"
