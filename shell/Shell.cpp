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

namespace amb::shell {

namespace {
const char *const kArchives[] = {"user", "data", "locdata"};

// The working copy: the program folder's own archive, never shared.
QString localArchive(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("locdata.mdb"));
}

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

const QString kNoArchives = QStringLiteral("Attenzione, Impossibile Eseguire il Programma senza Archivi.");
} // namespace

Shell::Shell(const QString &programFolder, const QString &moduleFolder)
{
    m_state.programFolder = QDir::cleanPath(programFolder);
    m_state.moduleFolder = moduleFolder.isEmpty() ? m_state.programFolder : QDir::cleanPath(moduleFolder);
    runSettingsWindow = [](ServerSettingsForm &form) { form.exec(); };
}

Shell::~Shell()
{
    release();
    m_programLock.reset();
}

void Shell::release()
{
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
    static const QStringList network = {
        QStringLiteral("nfs"),     QStringLiteral("nfs4"),       QStringLiteral("cifs"),   QStringLiteral("smbfs"),
        QStringLiteral("smb3"),    QStringLiteral("ncpfs"),      QStringLiteral("afs"),    QStringLiteral("9p"),
        QStringLiteral("sshfs"),   QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),  QStringLiteral("fuse.davfs2"),
        QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("ceph"), QStringLiteral("lustre"),
    };
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return false;
    return !network.contains(QString::fromLatin1(storage.fileSystemType()).toLower());
}

bool Shell::fail(const QString &text, ui::Icon icon)
{
    ui::showMessage(text, m_state.appTitle, icon);
    return false;
}

bool Shell::failOnWrongPassword()
{
    return fail(QStringLiteral("La Password degli Archivi nel File di Impostazioni è Errata:\n%1")
                    .arg(QDir::toNativeSeparators(ProgramSettings(m_state.programFolder).filePath())),
                ui::Icon::Critical);
}

void Shell::addTodaysFiscalYear(const QString &dataPath, const QString &password)
{
    const QDate day = Clock::today();
    const int year = day.year();
    const QString connection = QStringLiteral("ambrivo-first-start");
    try {
        QSqlDatabase database = Session::open(connection, dataPath, {}, password);
        const QString today = Dates::toIso(day);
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
    const QString text =
        installType == 0
            ? QStringLiteral("Impossibile trovare fonte di dati: potrebbe essere necessario reinstallare il programma.")
            : QStringLiteral("E' stato riscontrato un errore durante il collegamento alla fonte di dati.\n"
                             "Assicurarsi che il computer sia connesso correttamente alla rete.");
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
        m_programLock = std::make_unique<FolderLock>(m_state.programFolder, programLockFile(m_state.programFolder),
                                                     localArchive(m_state.programFolder));
    } catch (const DbError &error) {
        return fail(error.shown(), ui::Icon::Critical);
    }
    if (m_programLock->held())
        return true;
    m_programLock.reset();
    return fail(alreadyRunningText(m_state.programFolder), ui::Icon::Warning);
}

bool Shell::start()
{
    m_state.appTitle = QString::fromLatin1(ui::kProgramTitle);
    if (!holdProgramFolder())
        return false;
    m_state.localDbPath = localArchive(m_state.programFolder);
    // The database password is the installation's setting; without it every
    // archive fails to open, as with a wrong password.
    const ProgramSettings programSettings(m_state.programFolder);
    if (const QString problem = programSettings.readProblem(); !problem.isEmpty())
        return fail(problem, ui::Icon::Critical);
    const std::optional<QString> password = programSettings.databasePassword();
    if (!password) {
        return fail(QStringLiteral("Manca la Password degli Archivi nel File di Impostazioni:\n%1")
                        .arg(QDir::toNativeSeparators(programSettings.filePath())),
                    ui::Icon::Critical);
    }
    m_state.connect = ConnectString::build(*password);
    if (!readConfigFile(QDir(m_state.programFolder).filePath(QString::fromLatin1(DataSourceFile::kFileName))))
        return false;
    CurrencySettings settings;
    if (!checkArchives(&settings))
        return false;
    return createModules(settings);
}

void Shell::showSettings(const QString &openedFrom)
{
    ServerSettingsForm form(m_state, nullptr, openedFrom);
    runSettingsWindow(form);
}

bool Shell::readConfigFile(const QString &path)
{
    bool exists = false;
    DataSource partial;
    std::optional<QString> refusedFolder;
    QString unusable;
    QString unreadable;
    const auto source = DataSourceFile::read(path, &partial, &exists, &refusedFolder, &unusable, &unreadable);
    if (!unusable.isEmpty()) {
        // The settings window would write over it.
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema.") + placeTakenDetail(path, unusable),
                        m_state.appTitle, ui::Icon::Critical);
        return false;
    }
    if (!unreadable.isEmpty()) {
        // Its content is not known, and the settings window could not write
        // over a file the user may not even read.
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema.\n\n%1: impossibile leggerlo (errore del "
                                       "sistema: %2).\nDare all'utente il permesso di leggere e scrivere il file, poi "
                                       "avviare di nuovo il programma; oppure toglierlo, e all'avvio impostare di "
                                       "nuovo la Cartella Archivi.")
                            .arg(files::shown(path), unreadable),
                        m_state.appTitle, ui::Icon::Critical);
        return false;
    }
    if (!exists) {
        showSettings(QString());
    } else if (!source && refusedFolder) {
        // Nothing is looked for, nor cleaned, in the folder the program
        // happened to start from.
        ui::showMessage(QStringLiteral("La Cartella Archivi indicata nel File di Sistema non è valida:\n\"%1\"\n"
                                       "Deve essere un percorso completo, che inizia con \"/\".\n\n"
                                       "Impostare Correttamente la Cartella Archivi")
                            .arg(files::shownShort(*refusedFolder)),
                        m_state.appTitle, ui::Icon::Warning);
        showSettings(QString());
    } else if (!source) {
        // Whatever could be read stays set.
        if (!partial.dataFolder.isEmpty()) {
            m_state.dataFolder = partial.dataFolder;
            m_state.dataDbPath = partial.dataFolder + QStringLiteral("data.mdb");
        }
        ui::showMessage(QStringLiteral("Errore Lettura File di Sistema. \n\nImpostare Correttamente la Cartella Archivi"),
                        m_state.appTitle, ui::Icon::Warning);
        showSettings(QString());
    } else {
        m_state.dataFolder = source->dataFolder;
        m_state.dataDbPath = source->dataFolder + QStringLiteral("data.mdb");
        m_state.installType = source->installType;
    }
    return !m_state.dataDbPath.isEmpty();
}

bool Shell::checkArchives(CurrencySettings *settings)
{
    ui::WaitCursor wait;
    const QDir program(m_state.programFolder);

    // A restore cut short is finished, and what work cut short left behind
    // removed, before any archive opens.
    const QString password = ConnectString::password(m_state.connect);

    QStringList folders{m_state.programFolder, QDir::cleanPath(m_state.dataFolder)};
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders)) {
        QString problem;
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
    QList<const char *> missing;
    QList<ShippedFiles::LeftOut> withoutEdition;
    for (const char *name : kArchives) {
        // What is not a file is never opened, and no copy takes its name.
        const files::Entry archive = files::entryAt(archiveOf(name));
        if (archive.state == files::Entry::State::There)
            continue;
        if (archive.state == files::Entry::State::Unusable) {
            wait.release();
            return fail(kNoArchives + placeTakenDetail(archiveOf(name), archive.reason), ui::Icon::Critical);
        }
        const QString shipped = shippedOf(name);
        const files::Entry copy = files::entryAt(shipped);
        if (copy.state != files::Entry::State::There) {
            wait.release();
            return fail(copy.state == files::Entry::State::Absent ? kNoArchives
                                                                   : kNoArchives + placeTakenDetail(shipped, copy.reason),
                        ui::Icon::Critical);
        }
        // A journal of a start cut short while it added the fiscal year goes first.
        if (!ArchiveEdition::read(shipped, ArchiveEdition::Journal::PlayedBack))
            withoutEdition << ShippedFiles::withoutEdition(shipped);
        missing << name;
    }
    if (!withoutEdition.isEmpty()) {
        wait.release();
        return fail(ShippedFiles::noArchiveText(withoutEdition), ui::Icon::Critical);
    }
    for (const char *name : std::as_const(missing)) {
        const QString archive = archiveOf(name);
        const QString shipped = shippedOf(name);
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
        } catch (const FileError &) {
            wait.release();
            return fail(kNoArchives, ui::Icon::Critical);
        }
    }

    const QStringList required = {m_state.dataFolder + QStringLiteral("user.mdb"), m_state.dataDbPath, m_state.localDbPath};
    for (const QString &path : required) {
        const files::Entry archive = files::entryAt(path);
        if (archive.state != files::Entry::State::There) {
            wait.release();
            showMissingSourceError(m_state.installType, m_state.appTitle,
                                   archive.state == files::Entry::State::Absent
                                       ? QString()
                                       : placeTakenDetail(path, archive.reason));
            return false;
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
        Session::open(kCheckConnection, m_state.dataDbPath, {}, password);
        Session::close(kCheckConnection);
        Session::open(kCheckConnection, m_state.localDbPath, {}, password);
        Session::close(kCheckConnection);
    } catch (const WrongPasswordError &) {
        Session::close(kCheckConnection);
        wait.release();
        return failOnWrongPassword();
    } catch (const DbError &error) {
        Session::close(kCheckConnection);
        wait.release();
        showOpenError(m_state.installType, m_state.appTitle, error.shown());
        return false;
    }

    // Only a file is an update: what else stands there is never opened (an
    // installed start names it among the shipped files).
    for (const char *name : kArchives) {
        if (files::entryAt(shippedOf(name)).state == files::Entry::State::There) {
            wait.release();
            return fail(QStringLiteral("Sono stati rilevati degli Aggiornamenti.\n"
                                       "Eseguire l'Utility di Manutenzione ed aggiornare gli Archivi!"),
                        ui::Icon::Information);
        }
    }
    return true;
}

bool Shell::createModules(const CurrencySettings &settings)
{
    ModuleLoader loader(m_state.moduleFolder);
    QString why;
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
        if (!object)
            continue;
        // Present only once it really shares the base object.
        Meta::setProperty(object.get(), QStringLiteral("ObjBase"), QVariant::fromValue<QObject *>(base));
        if (Meta::property(object.get(), QStringLiteral("ObjBase")).value<QObject *>() != base)
            continue;
        *module.object = std::move(object);
        Meta::setProperty(base, QString::fromLatin1(module.presentFlag), true);
    }
    return true;
}

} // namespace amb::shell
