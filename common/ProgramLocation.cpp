#include "ProgramLocation.h"

#include "ArchiveLock.h"
#include "Error.h"
#include "FileHandles.h"
#include "ShippedFiles.h"
#include "TestHook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace amb {

using files::kOwnerOnly;

namespace {

// Held while a start prepares the program folder, so that two programs
// started together (AmbrivoV and Torvane) prepare it one after the other.
const QString kPreparationLock = QStringLiteral(".forniti.lock");
constexpr int kLockWaitMs = 60000;
constexpr int kLockPollMs = 50;

TestHook<> waitHook;

QString defaultProgramFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("ambrivo-v"));
}

// Holds the preparation's lock, waiting while another start holds it; none
// when it stays held too long. Throws DbError when the lock file cannot be
// made.
std::unique_ptr<ProgramLock> holdPreparation(const QString &lockFile)
{
    const QDeadlineTimer deadline(kLockWaitMs);
    for (;;) {
        auto lock = std::make_unique<ProgramLock>(lockFile);
        if (lock->held())
            return lock;
        if (deadline.hasExpired())
            return nullptr;
        waitHook.run();
        QThread::msleep(kLockPollMs);
    }
}

// The outermost folder above `file` that this user may not search; empty
// when every one may be.
QString closedFolderAbove(const QString &file)
{
    QStringList folders; // from the root down
    for (QString at = QFileInfo(file).absolutePath();; at = QFileInfo(at).absolutePath()) {
        folders.prepend(at);
        if (QDir(at).isRoot())
            break;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return folder;
    }
    return {};
}

// Why the site settings file `file` cannot be read, in Italian; empty when it
// can be or is not there. `present` says whether it is there: only a path
// that leads nowhere means there is none. A file that cannot be looked at,
// for a folder on the way the user may not search, is there for all the
// start can tell: taken as absent, it would send every user to a private,
// empty program folder.
QString siteSettingsProblem(const QString &file, bool *present)
{
    const QByteArray native = QFile::encodeName(file);
    struct stat info{};
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        *present = error != ENOENT && error != ENOTDIR;
        if (!*present)
            return {};
        if (error != EACCES)
            return QStringLiteral("errore del sistema: %1").arg(files::systemError(error));
        const QString closed = closedFolderAbove(file);
        return closed.isEmpty() ? QStringLiteral("permesso negato")
                                : QStringLiteral("permesso negato sulla cartella %1").arg(files::shown(closed));
    }
    *present = true;
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("non è un file");
    if (::access(native.constData(), R_OK) != 0)
        return QStringLiteral("permesso negato");
    if (QSettings(file, QSettings::IniFormat).status() != QSettings::NoError)
        return QStringLiteral("contenuto non valido");
    return {};
}

} // namespace

ProgramLocation ProgramLocation::of(const QString &executableFolder)
{
    ProgramLocation location;
    const QDir executable(QDir::cleanPath(executableFolder));
    location.m_moduleFolder = executable.path();
    location.m_programFolder = executable.path();
    const QString marker = executable.filePath(QString::fromLatin1(kMarkerFile));
    if (!QFileInfo(marker).isFile())
        return location;

    const QSettings installation(marker, QSettings::IniFormat);
    const auto besideExecutable = [&](const char *key) {
        const QString named = installation.value(QLatin1String(key)).toString().trimmed();
        return named.isEmpty() ? QString() : QDir::cleanPath(executable.absoluteFilePath(named));
    };
    location.m_sharedFolder = besideExecutable(kSharedKey);
    if (location.m_sharedFolder.isEmpty())
        location.m_sharedFolder = executable.absolutePath();
    location.m_siteSettingsFile = besideExecutable(kSiteSettingsKey);

    QString named;
    const QString site = location.m_siteSettingsFile;
    bool present = false;
    const QString why = site.isEmpty() ? QString() : siteSettingsProblem(site, &present);
    // The program folder is not named: the one the file names is not known.
    if (!why.isEmpty()) {
        location.m_siteProblem =
            QStringLiteral("Impossibile leggere le impostazioni del sito %1 (%2).\n"
                           "Indicano la cartella del programma di ogni utente: finché non si possono "
                           "leggere il programma non si avvia e non cambia nulla. Segnalarlo "
                           "all'amministratore del sistema.")
                .arg(files::shown(site), why);
    } else if (present) {
        const QSettings settings(site, QSettings::IniFormat);
        named = settings.value(QLatin1String(kProgramFolderKey)).toString().trimmed();
    }
    location.m_programFolder = QDir::cleanPath(named.isEmpty() ? defaultProgramFolder() : named);
    return location;
}

bool ProgramLocation::prepare(QString *error, QString *notice) const
{
    if (notice)
        notice->clear();
    if (!isInstalled())
        return true;

    const auto failed = [&](const QString &why) {
        if (error) {
            *error = QStringLiteral("Impossibile preparare la cartella del programma %1:\n%2")
                         .arg(QDir::toNativeSeparators(m_programFolder), why);
        }
        return false;
    };
    if (!m_siteProblem.isEmpty()) {
        if (error)
            *error = m_siteProblem;
        return false;
    }
    const QDir program(m_programFolder);
    if (!program.exists()) {
        if (!QDir().mkpath(m_programFolder))
            return failed(QStringLiteral("impossibile creare la cartella"));
        QFile::setPermissions(m_programFolder, kOwnerOnly | QFile::ExeOwner | QFile::ExeUser);
    }
    try {
        const auto lock = holdPreparation(program.filePath(kPreparationLock));
        if (!lock)
            return failed(QStringLiteral("un altro programma la sta preparando; riprovare tra qualche istante."));
        const ShippedFiles::Damaged damaged = ShippedFiles(m_sharedFolder, m_programFolder).deliver();
        if (!damaged.noArchive.isEmpty()) {
            if (error)
                *error = ShippedFiles::noArchiveText(damaged.noArchive);
            return false;
        }
        if (notice && !damaged.besideArchives.isEmpty())
            *notice = ShippedFiles::besideArchivesText(damaged.besideArchives);
    } catch (const Error &problem) {
        return failed(problem.shown());
    }
    return true;
}

void ProgramLocation::setWaitHook(std::function<void()> hook)
{
    waitHook.set(std::move(hook));
}

} // namespace amb
