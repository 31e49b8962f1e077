/*
 * Runs the program's start-up in a fixed order. start() first holds the program folder and reads
 * the installation's archive password. It then reads the data-source file, opening the settings
 * window when that file is absent or wrong, checks the archives (creating missing ones from
 * shipped copies) and loads the base object and the modules. Every step writes into the shared
 * m_state, and later steps rely on the dataFolder, dataDbPath and connect values that earlier ones
 * set. Each failing step shows its own message through fail() or the static error helpers and
 * answers false, so start() stops at the first failure.
 */
#include "Shell.h"

#include "ArchiveEdition.h"
#include "ArchiveLock.h"
#include "AtomicFile.h"
#include "Clock.h"
#include "DataSourceFile.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "FileHandles.h"
#include "InterruptedWork.h"
#include "ModuleLoader.h"
#include "ProgramSettings.h"
#include "ServerSettingsForm.h"
#include "ShippedFiles.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <unistd.h>

namespace amb::shell {

namespace {
// The three archives checked at start-up. Each is "<name>.mdb" in the program folder, with a
// shipped copy "<name>2.mdb" beside it. Missing archives are listed and made in this order.
const char *const kArchives[] = {"user", "data", "locdata"};

// The working copy: the program folder's own archive, never shared.
QString localArchive(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("locdata.mdb"));
}

// One connection name serves every check opening in checkArchives, so each open must be closed
// before the next open under the same name, and every catch closes it too.
const QString kCheckConnection = QStringLiteral("ambrivo-startup-check");

// The line under a message that names what stands where a file the start
// needs goes, when it is not a file (a pipe, a folder, a link that leads
// nowhere): it is never opened, and nothing is put over it.
QString placeTakenDetail(const QString &path, const QString &reason)
{
    return QStringLiteral("\n\n%1: %2\nIl programma non lo apre e non lo sostituisce: togliere o rinominare quanto "
                          "indicato, o rendere raggiungibile il file a cui porta il collegamento, poi avviare di "
                          "nuovo il programma.")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Shared first line of the messages about archives that cannot be found or made in the program
// folder; callers append a detail to it.
const QString kNoArchives = QStringLiteral("Attenzione, Impossibile Eseguire il Programma senza Archivi.");

// Why the user may not open the file at `path` with `flags` (O_RDONLY,
// O_RDWR): the system's reason; empty when they may.
QString openingRefused(const QString &path, int flags)
{
    files::Entry opened;
    const int fd = files::openRegular(path, flags, &opened);
    // An Absent entry gets a fixed text instead of the entry's reason; any other failure reports
    // the reason the open gave.
    if (fd < 0)
        return opened.state == files::Entry::State::Absent ? QStringLiteral("file non trovato") : opened.reason;
    ::close(fd);
    return {};
}

// The line under the message of a missing archive: which archive of which
// folder is not there, the data-source file that names the folder and what
// to do.
QString missingArchiveDetail(const QString &archive, const QString &dataFolder, const QString &sourceFile)
{
    QString text = QStringLiteral("\n\n%1: file non trovato.\nLa Cartella Archivi %2 è indicata alla riga 1 del "
                                  "File di Sistema %3.\n")
                       .arg(files::shown(archive), files::shownShort(dataFolder), files::shown(sourceFile));
    // The paths are built as the folder text plus the file name, so a line without a trailing "/"
    // glues the name onto the folder's last part. For example, "/srv/dati" gives
    // "/srv/datiuser.mdb", so this case gets its own advice.
    if (!dataFolder.endsWith(u'/'))
        return text + QStringLiteral("La riga non termina con «/», e gli Archivi sono cercati come %1: aggiungere "
                                     "«/» alla fine della riga, poi avviare di nuovo il programma.")
                          .arg(files::shown(archive));
    return text + QStringLiteral("Verificare che sia la cartella che contiene gli Archivi (per un Client, la cartella "
                                 "del programma del Server); correggere la riga 1 del file, oppure toglierlo: al "
                                 "prossimo avvio il programma chiederà di impostare di nuovo la Cartella Archivi.");
}

// The same when the Cartella Archivi itself is not there.
QString missingFolderDetail(const QString &dataFolder, const QString &sourceFile, int installType)
{
    // %3 adds the reachability hint only for a non-zero installation type; type 0 gets an empty
    // string there.
    return QStringLiteral("\n\nLa Cartella Archivi %1, indicata alla riga 1 del File di Sistema %2, non esiste.\n%3"
                          "Correggere la riga 1 del file, oppure toglierlo: al prossimo avvio il programma chiederà "
                          "di impostare di nuovo la Cartella Archivi.")
        .arg(files::shownShort(dataFolder), files::shown(sourceFile),
             installType == 0 ? QString()
                              : QStringLiteral("Se la cartella si trova su un'altra macchina, verificare che sia "
                                               "raggiungibile da questo computer. "));
}
} // namespace

Shell::Shell(const QString &programFolder, const QString &moduleFolder)
{
    // Both folders are cleaned, so "/opt/app/" becomes "/opt/app". Later filePath joins and the
    // duplicate removal in checkArchives then compare equal forms.
    m_state.programFolder = QDir::cleanPath(programFolder);
    m_state.moduleFolder = moduleFolder.isEmpty() ? m_state.programFolder : QDir::cleanPath(moduleFolder);
    // By default the window runs modally through exec(). Replacing this function changes only how
    // the form is run, not how it is built.
    runSettingsWindow = [](ServerSettingsForm &form) { form.exec(); };
}

Shell::~Shell()
{
    // The modules and the base object go before the folder lock, so the folder stays held until
    // the loaded objects are gone.
    release();
    m_programLock.reset();
}

void Shell::release()
{
    // The modules are reset before the base object they were handed in createModules, so none of
    // them outlives it.
    m_state.objZelbo.reset();
    m_state.objVelto.reset();
    m_state.objKrenna.reset();
    m_state.objBase.reset();
}

QString Shell::workstationName()
{
    return QSysInfo::machineHostName();
}

bool Shell::isLocalFolder(const QString &folder)
{
    // File-system type names taken as network shares. The type read from QStorageInfo is
    // lower-cased before the lookup, so the entries must be written in lower case.
    static const QStringList network = {
        QStringLiteral("nfs"),     QStringLiteral("nfs4"),       QStringLiteral("cifs"),   QStringLiteral("smbfs"),
        QStringLiteral("smb3"),    QStringLiteral("ncpfs"),      QStringLiteral("afs"),    QStringLiteral("9p"),
        QStringLiteral("sshfs"),   QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),  QStringLiteral("fuse.davfs2"),
        QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("ceph"), QStringLiteral("lustre"),
    };
    const QStorageInfo storage(folder);
    // A folder whose storage cannot be determined, such as one that does not exist, counts as not
    // local.
    if (!storage.isValid())
        return false;
    return !network.contains(QString::fromLatin1(storage.fileSystemType()).toLower());
}

bool Shell::fail(const QString &text, ui::Icon icon)
{
    // Shows the message under the program title and answers false, so callers can end with "return
    // fail(...)".
    ui::showMessage(text, m_state.appTitle, icon);
    return false;
}

bool Shell::failOnWrongPassword()
{
    // The message names the settings file's path, so the user knows which file holds the wrong
    // password.
    return fail(QStringLiteral("La Password degli Archivi nel File di Impostazioni è Errata:\n%1")
                    .arg(QDir::toNativeSeparators(ProgramSettings(m_state.programFolder).filePath())),
                ui::Icon::Critical);
}

void Shell::addTodaysFiscalYear(const QString &dataPath, const QString &password)
{
    const QDate day = Clock::today();
    const int year = day.year();
    const QString connection = QStringLiteral("ambrivo-first-start");
    // The connection uses its own name and is closed on both the normal and the exception path.
    // The exception is rethrown for checkArchives to tell a wrong password from other database
    // errors.
    try {
        QSqlDatabase database = Session::open(connection, dataPath, {}, password);
        const QString today = Dates::toIso(day);
        // Adds year Y as its own code, running from 1 January to 31 December of Y. The row goes in
        // only if no row has the code Y and no row's range covers today, so a second run on the
        // same copy adds nothing.
        Sql::exec(database,
                  QStringLiteral("INSERT INTO main.Esercizio (Codice, DTIn, DTFi) SELECT ?, ?, ? WHERE NOT EXISTS "
                                 "(SELECT 1 FROM main.Esercizio WHERE Codice = ? OR (DTIn <= ? AND DTFi >= ?))"),
                  {QString::number(year), Dates::toIso(QDate(year, 1, 1)), Dates::toIso(QDate(year, 12, 31)),
                   QString::number(year), today, today});
    } catch (...) {
        Session::close(connection);
        throw;
    }
    Session::close(connection);
}

void Shell::showOpenError(int installType, const QString &title, const QString &detail)
{
    // Type 0 gets the integrity-check text and any other type the network text. A non-empty detail
    // follows after a blank line.
    QString text =
        installType == 0
            ? QStringLiteral("E' stato riscontrato un errore durante l'apertura della fonte di dati.\n"
                             "Sarà necessario controllare l'integrità dei dati al prossimo avvio del programma.\n"
                             "Assicurarsi che non ci siano Client connessi.")
            : QStringLiteral("E' stato riscontrato un errore durante il collegamento alla fonte di dati.\n"
                             "Assicurarsi che non ci siano problemi di rete.");
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    ui::showMessage(text, title, ui::Icon::Warning);
}

void Shell::showMissingSourceError(int installType, const QString &title, const QString &detail)
{
    // What is missing, and what to do, is the detail's: neither a new
    // installation nor the network mends a folder mistyped in the file.
    const QString text = installType == 0
                             ? QStringLiteral("Impossibile trovare fonte di dati.")
                             : QStringLiteral("E' stato riscontrato un errore durante il collegamento alla fonte di dati.");
    // The details built in this file begin with their own blank lines, so the detail is appended
    // directly.
    ui::showMessage(text + detail, title, ui::Icon::Critical);
}

QString Shell::programLockFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("AmbrivoV.lck"));
}

QString Shell::alreadyRunningText(const QString &programFolder)
{
    return QStringLiteral("Ambrivo V è già in esecuzione su questa cartella del programma:\n%1\n\n"
                          "Usare il programma già aperto, oppure chiuderlo prima di avviarlo di nuovo.")
        .arg(QDir::toNativeSeparators(programFolder));
}

bool Shell::holdProgramFolder()
{
    try {
        // The lock is given the folder, the lock file and the working copy. Construction can throw
        // DbError, which is shown as a critical message.
        m_programLock = std::make_unique<FolderLock>(m_state.programFolder, programLockFile(m_state.programFolder),
                                                     localArchive(m_state.programFolder));
    } catch (const DbError &error) {
        return fail(error.shown(), ui::Icon::Critical);
    }
    if (m_programLock->held())
        return true;
    // A lock that was made but is not held means another run has the folder. It is dropped so the
    // destructor has nothing to release.
    m_programLock.reset();
    return fail(alreadyRunningText(m_state.programFolder), ui::Icon::Warning);
}

bool Shell::start()
{
    // The title is set first, so every later message carries it, including the one about the
    // folder being in use.
    m_state.appTitle = QString::fromLatin1(ui::kProgramTitle);
    // Holding the folder comes before anything in it is read or written, so a second run stops
    // before it touches the working copy.
    if (!holdProgramFolder())
        return false;
    m_state.localDbPath = localArchive(m_state.programFolder);
    // The database password is the installation's setting; without it every
    // archive fails to open, as with a wrong password.
    const ProgramSettings programSettings(m_state.programFolder);
    // A settings file that cannot be read stops the start with its own problem text. A readable
    // file without a password gets the separate message below.
    if (const QString problem = programSettings.readProblem(); !problem.isEmpty())
        return fail(problem, ui::Icon::Critical);
    const std::optional<QString> password = programSettings.databasePassword();
    if (!password) {
        return fail(QStringLiteral("Manca la Password degli Archivi nel File di Impostazioni:\n%1")
                        .arg(QDir::toNativeSeparators(programSettings.filePath())),
                    ui::Icon::Critical);
    }
    // The connect string carries the password; checkArchives gets it back with
    // ConnectString::password.
    m_state.connect = ConnectString::build(*password);
    // readConfigFile sets dataFolder, dataDbPath and installType, which checkArchives reads, so it
    // must run first.
    if (!readConfigFile(QDir(m_state.programFolder).filePath(QString::fromLatin1(DataSourceFile::kFileName))))
        return false;
    // checkArchives fills these values from the company row, and only then are they handed to
    // createModules.
    CurrencySettings settings;
    if (!checkArchives(&settings))
        return false;
    return createModules(settings);
}

void Shell::showSettings(const QString &openedFrom)
{
    // The form receives m_state by reference. readConfigFile then judges the outcome only by
    // m_state.dataDbPath.
    ServerSettingsForm form(m_state, nullptr, openedFrom);
    runSettingsWindow(form);
}

bool Shell::readConfigFile(const QString &path)
{
    using State = DataSourceReading::State;
    const DataSourceReading reading = DataSourceFile::examine(path);
    switch (reading.state) {
    case State::Unusable:
        // The settings window would write over it.
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema.") + placeTakenDetail(path, reading.reason),
                        m_state.appTitle, ui::Icon::Critical);
        // Returning here keeps the settings window from opening over whatever stands in the file's
        // place.
        return false;
    case State::Unreadable:
        // Its content is not known, and the settings window could not write
        // over a file the user may not even read.
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema.\n\n%1: impossibile leggerlo (errore del "
                                       "sistema: %2).\nDare all'utente il permesso di leggere e scrivere il file, poi "
                                       "avviare di nuovo il programma; oppure toglierlo, e all'avvio impostare di "
                                       "nuovo la Cartella Archivi.")
                            .arg(files::shown(path), reading.reason),
                        m_state.appTitle, ui::Icon::Critical);
        return false;
    case State::Absent:
        // With no file, the settings window asks for the folder. The break, not a return, lets the
        // result depend on what the window left in m_state.
        showSettings(QString());
        break;
    case State::FolderRefused:
        // Nothing is looked for, nor cleaned, in the folder the line would
        // name, nor in the folder the program happened to start from.
        ui::showMessage(QStringLiteral("La Cartella Archivi indicata nel File di Sistema non è valida.\n\n"
                                       "%1, riga 1: «%2»\n%3\n\nImpostare Correttamente la Cartella Archivi nella "
                                       "finestra che segue: il file sarà scritto di nuovo.")
                            .arg(files::shown(path), files::shownShort(reading.folderText), reading.reason),
                        m_state.appTitle, ui::Icon::Warning);
        showSettings(QString());
        break;
    case State::Incomplete:
        // Whatever could be read stays set.
        if (!reading.source.dataFolder.isEmpty()) {
            // A data folder read from an incomplete file is kept even if the window then changes
            // nothing. In that case the start goes on with these paths.
            m_state.dataFolder = reading.source.dataFolder;
            m_state.dataDbPath = reading.source.dataFolder + QStringLiteral("data.mdb");
        }
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema. \n\n%1: %2.\n\nImpostare Correttamente la "
                                       "Cartella Archivi")
                            .arg(files::shown(path), reading.reason),
                        m_state.appTitle, ui::Icon::Warning);
        showSettings(QString());
        break;
    // Only a full read sets installType; in every other case it keeps whatever value m_state
    // already holds.
    case State::Read:
        m_state.dataFolder = reading.source.dataFolder;
        m_state.dataDbPath = reading.source.dataFolder + QStringLiteral("data.mdb");
        m_state.installType = reading.source.installType;
        break;
    }
    // Success depends only on whether some data-archive path is set, whichever case led here.
    return !m_state.dataDbPath.isEmpty();
}

bool Shell::checkArchives(CurrencySettings *settings)
{
    // Each failure path calls wait.release() before its message, so the busy cursor is gone while
    // the dialog is shown.
    ui::WaitCursor wait;
    const QDir program(m_state.programFolder);

    // A restore cut short is finished, and what work cut short left behind
    // removed, before any archive opens.
    const QString password = ConnectString::password(m_state.connect);

    QStringList folders{m_state.programFolder, QDir::cleanPath(m_state.dataFolder)};
    // Each folder is recovered once. If the data folder is the program folder, "/opt/app/" cleans
    // to "/opt/app", and removeDuplicates drops the second entry.
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders)) {
        QString problem;
        // Recovery runs before any archive is opened or renamed, and its failure text comes back
        // in problem.
        if (!InterruptedWork::recover(folder, password, &problem)) {
            wait.release();
            return fail(problem, ui::Icon::Critical);
        }
    }

    // First run: the shipped copies take the archives' names, once every
    // copy needed is there and tells its edition: nothing is made from a
    // copy that the archives' update could never take further.
    const auto archiveOf = [&program](const char *name) {
        return program.filePath(QLatin1String(name) + QLatin1String(".mdb"));
    };
    const auto shippedOf = [&program](const char *name) {
        return program.filePath(QLatin1String(name) + QLatin1String("2.mdb"));
    };
    // missing lists archives to be made from shipped copies. withoutEdition lists copies that
    // cannot be used, so all of them are reported together before any rename.
    QList<const char *> missing;
    QList<ShippedFiles::LeftOut> withoutEdition;
    for (const char *name : kArchives) {
        // What is not a file is never opened, and no copy takes its name.
        const files::Entry archive = files::entryAt(archiveOf(name));
        if (archive.state == files::Entry::State::There)
            continue;
        // Something other than a file in an archive's place stops the start at once; only an
        // Absent archive goes on to its shipped copy.
        if (archive.state == files::Entry::State::Unusable) {
            wait.release();
            return fail(kNoArchives + placeTakenDetail(archiveOf(name), archive.reason), ui::Icon::Critical);
        }
        const QString shipped = shippedOf(name);
        const files::Entry copy = files::entryAt(shipped);
        // Neither the archive nor its shipped copy is there, so there is nothing to make it from.
        if (copy.state == files::Entry::State::Absent) {
            wait.release();
            return fail(kNoArchives
                            + QStringLiteral("\n\nNella cartella del programma %1 manca l'archivio %2, e non c'è "
                                             "neppure la sua copia fornita con il programma, %3.\nRimettere "
                                             "l'archivio al suo posto (ripristinandolo da un Backup con l'Utility di "
                                             "Manutenzione) o, per una nuova installazione, riparare l'installazione "
                                             "del programma; poi avviare di nuovo il programma.")
                                  .arg(files::shown(m_state.programFolder), QFileInfo(archiveOf(name)).fileName(),
                                       QFileInfo(shipped).fileName()),
                        ui::Icon::Critical);
        }
        // The copy's place holds something that is not a usable file, such as a folder or a broken
        // link.
        if (copy.state != files::Entry::State::There) {
            wait.release();
            return fail(kNoArchives + placeTakenDetail(shipped, copy.reason), ui::Icon::Critical);
        }
        // A journal of a start cut short while it added the fiscal year goes first.
        if (const QString refused = openingRefused(shipped, O_RDONLY); !refused.isEmpty())
            withoutEdition << ShippedFiles::LeftOut{shipped, QStringLiteral("l'utente non può leggerlo (errore del "
                                                                            "sistema: %1)").arg(refused)};
        else if (!ArchiveEdition::read(shipped, ArchiveEdition::Journal::PlayedBack))
            withoutEdition << ShippedFiles::withoutEdition(shipped);
        // The name is added even when its copy was left out. The return on a non-empty
        // withoutEdition keeps any such name from reaching the renames.
        missing << name;
    }
    // Any unusable copy stops the start before a single rename, so a first run never makes only
    // some of the archives.
    if (!withoutEdition.isEmpty()) {
        wait.release();
        return fail(ShippedFiles::noArchiveText(withoutEdition), ui::Icon::Critical);
    }
    for (const char *name : std::as_const(missing)) {
        const QString archive = archiveOf(name);
        const QString shipped = shippedOf(name);
        // Only the data archive gets the fiscal year. A wrong password is told apart from other
        // database errors, so the user is pointed at the settings file.
        if (qstrcmp(name, "data") == 0) {
            try {
                addTodaysFiscalYear(shipped, password);
            } catch (const WrongPasswordError &) {
                wait.release();
                return failOnWrongPassword();
            } catch (const DbError &error) {
                wait.release();
                showOpenError(m_state.installType, m_state.appTitle, error.shown());
                return false;
            }
        }
        // On the disk before the first write: a power cut never leaves an
        // archive that is only a name.
        try {
            FileSteps::syncFile(shipped);
            FileSteps::replace(shipped, archive);
        } catch (const FileError &error) {
            wait.release();
            return fail(kNoArchives
                            + QStringLiteral("\n\nImpossibile dare alla copia fornita %1 il nome dell'archivio %2:\n%3")
                                  .arg(files::shown(shipped), QFileInfo(archive).fileName(), error.shown()),
                        ui::Icon::Critical);
        }
    }

    const QString sourceFile = program.filePath(QString::fromLatin1(DataSourceFile::kFileName));
    // The folder the data-source file names: a folder that is not there is
    // said as such, with the line that names it.
    const QString dataFolder = m_state.dataFolder.endsWith(u'/') && m_state.dataFolder.size() > 1
                                   ? m_state.dataFolder.chopped(1)
                                   : m_state.dataFolder;
    // Only an Absent folder is reported here. A folder that exists in another state falls through
    // to the per-file checks.
    if (files::entryAt(dataFolder, files::Entry::Kind::Folder).state == files::Entry::State::Absent) {
        wait.release();
        showMissingSourceError(m_state.installType, m_state.appTitle,
                               missingFolderDetail(m_state.dataFolder, sourceFile, m_state.installType));
        return false;
    }
    // user.mdb and data.mdb come from the data folder, locdata.mdb from the program folder.
    // required[0] is opened below for the company row.
    const QStringList required = {m_state.dataFolder + QStringLiteral("user.mdb"), m_state.dataDbPath, m_state.localDbPath};
    for (const QString &path : required) {
        const files::Entry archive = files::entryAt(path);
        if (archive.state != files::Entry::State::There) {
            wait.release();
            showMissingSourceError(m_state.installType, m_state.appTitle,
                                   archive.state != files::Entry::State::Absent
                                       ? placeTakenDetail(path, archive.reason)
                                   : path == m_state.localDbPath
                                       ? QStringLiteral("\n\n%1: file non trovato.").arg(files::shown(path))
                                       : missingArchiveDetail(path, m_state.dataFolder, sourceFile));
            return false;
        }
    }
    // An archive the user may not read and write is said as such: its data
    // are sound, and no client holds it.
    for (const QString &path : required) {
        if (const QString refused = openingRefused(path, O_RDWR); !refused.isEmpty()) {
            wait.release();
            return fail(QStringLiteral("E' stato riscontrato un errore durante l'apertura della fonte di dati.\n\n"
                                       "%1: l'utente non può leggerlo e scriverlo (errore del sistema: %2).\nDare "
                                       "all'utente il permesso di leggere e scrivere il file, poi avviare di nuovo "
                                       "il programma.")
                            .arg(files::shown(path), refused),
                        ui::Icon::Warning);
        }
    }

    try {
        {
            QSqlDatabase user = Session::open(kCheckConnection, required[0], {}, password);
            const auto rows = Sql::records(user, QStringLiteral("SELECT ValutaBase, DecimaliBase, CambioEuro, DecimaliEuro "
                                                                "FROM main.Azienda ORDER BY id LIMIT 1"));
            if (rows.isEmpty())
                throw DbError(QStringLiteral("L'archivio user.mdb non contiene i dati dell'Azienda."));
            const QSqlRecord &row = rows.first();
            // All four columns must be non-null. A missing value stops the start instead of
            // handing the modules a default rate or decimals.
            for (int i = 0; i < 4; ++i) {
                if (row.value(i).isNull())
                    throw DbError(QStringLiteral("Nei dati dell'Azienda mancano la valuta di base, il cambio dell'euro o i decimali."));
            }
            settings->baseCurrency = row.value(0).toString();
            settings->baseDecimals = row.value(1).toInt();
            settings->euroRate = row.value(2).toDouble();
            settings->euroDecimals = row.value(3).toInt();
        }
        Session::close(kCheckConnection);
        // data.mdb and locdata.mdb are opened and closed only to prove that they open with the
        // password.
        Session::open(kCheckConnection, m_state.dataDbPath, {}, password);
        Session::close(kCheckConnection);
        Session::open(kCheckConnection, m_state.localDbPath, {}, password);
        Session::close(kCheckConnection);
    } catch (const WrongPasswordError &) {
        // Closing under the shared name in every catch leaves no connection open, whichever open
        // threw.
        Session::close(kCheckConnection);
        wait.release();
        return failOnWrongPassword();
    } catch (const DbError &error) {
        Session::close(kCheckConnection);
        wait.release();
        showOpenError(m_state.installType, m_state.appTitle, error.shown());
        return false;
    }

    // Only a file the user may read is an update: what else stands there is
    // never opened (an installed start names it among the shipped files),
    // and a copy the user may not read is named, left out, and the work
    // goes on with the archives as they are.
    ShippedFiles::Damaged unreadable;
    // Set by any shipped copy that is still present and readable after the first-run renames. The
    // start then stops with an information message.
    bool waiting = false;
    for (const char *name : kArchives) {
        if (files::entryAt(shippedOf(name)).state != files::Entry::State::There)
            continue;
        if (const QString refused = openingRefused(shippedOf(name), O_RDONLY); !refused.isEmpty()) {
            unreadable.besideArchives << ShippedFiles::LeftOut{
                shippedOf(name), QStringLiteral("l'utente non può leggerlo (errore del sistema: %1)").arg(refused)};
        } else {
            waiting = true;
        }
    }
    if (waiting) {
        wait.release();
        return fail(QStringLiteral("Sono stati rilevati degli Aggiornamenti.\n"
                                   "Eseguire l'Utility di Manutenzione ed aggiornare gli Archivi!"),
                    ui::Icon::Information);
    }
    // Unreadable copies do not stop the start: they are named in a warning, and the function still
    // answers true.
    if (!unreadable.besideArchives.isEmpty()) {
        wait.release();
        ui::showMessage(ShippedFiles::leftOutText(unreadable), m_state.appTitle, ui::Icon::Warning);
    }
    return true;
}

bool Shell::createModules(const CurrencySettings &settings)
{
    ModuleLoader loader(m_state.moduleFolder);
    QString why;
    // create fills why when loading fails. An object that loads but does not cast to IBase is
    // dropped and given a generic reason.
    m_state.objBase = loader.create(QStringLiteral("base.baseclass"), &why);
    if (!m_state.base()) {
        m_state.objBase.reset();
        if (why.isEmpty())
            why = QStringLiteral("Il modulo non offre i servizi del modulo base.");
        return fail(QStringLiteral("Errore Caricamento Modulo Base!\n\n%1\nRimettere al suo posto il file indicato, "
                                   "leggibile dall'utente, oppure reinstallare il programma; poi avviare di nuovo il "
                                   "programma.")
                        .arg(why),
                    ui::Icon::Critical);
    }
    QObject *base = m_state.objBase.get();
    // Each pair is set as a named property on the base object in list order, so a name given twice
    // ends with the later value. The user and fiscal-year codes start empty.
    const QList<QPair<const char *, QVariant>> values = {
        {"UserCode", QString()},
        {"Workstation", workstationName()},
        {"AppTitle", m_state.appTitle},
        {"FiscalYearCode", QString()},
        {"DbConnect", m_state.connect},
        {"DataFolder", m_state.dataFolder},
        {"DataDbPath", m_state.dataDbPath},
        {"LocalDbPath", m_state.localDbPath},
        {"UserDbPath", QString(m_state.dataFolder + QStringLiteral("user.mdb"))},
        {"InstallType", m_state.installType},
        {"BaseCurrency", settings.baseCurrency},
        {"BaseDecimals", settings.baseDecimals},
        {"EuroDecimals", settings.euroDecimals},
        {"EuroRate", settings.euroRate},
        {"ProgramFolder", m_state.programFolder},
        {"DbConnect", m_state.connect},
    };
    for (const auto &value : values)
        Meta::setProperty(base, QString::fromLatin1(value.first), value.second);
    m_state.dataFolder += QStringLiteral("user.mdb");

    // Each slot pairs a module's create name with where m_state keeps it and the base property
    // that marks it present.
    struct ModuleSlot
    {
        const char *progId;
        std::unique_ptr<QObject> *object;
        const char *presentFlag;
    };
    const ModuleSlot modules[] = {
        {"zelbo.zelboclass", &m_state.objZelbo, "WarehousePresent"},
        {"velto.veltoclass", &m_state.objVelto, "InvoicingPresent"},
        {"krenna.krennaclass", &m_state.objKrenna, "PaymentsPresent"},
    };
    for (const ModuleSlot &module : modules) {
        std::unique_ptr<QObject> object = loader.create(QString::fromLatin1(module.progId));
        // A module that cannot be created is skipped without a message, and its present flag is
        // never set.
        if (!object)
            continue;
        // Present only once it really shares the base object.
        Meta::setProperty(object.get(), QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(base));
        if (Meta::property(object.get(), QStringLiteral("ObjBase")).value<QObject *>() != base)
            continue;
        *module.object = std::move(object);
        Meta::setProperty(base, QString::fromLatin1(module.presentFlag), true);
    }
    // Answers true whichever optional modules loaded; the base object is the only one required.
    return true;
}

} // namespace amb::shell
