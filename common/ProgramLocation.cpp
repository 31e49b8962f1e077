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

// What the start finds at the site settings file's path.
struct SiteSettings
{
    enum class State { Absent, Readable, Unreachable };
    State state = State::Absent;
    // Unreachable: why, in Italian.
    QString reason;
};

SiteSettings unreachable(const QString &reason)
{
    return {SiteSettings::State::Unreachable, reason};
}

// Looks at the site settings file `file`, each folder on its way from the
// root down. Only an entry its folder does not hold means there is no file:
// no site folder at all, or that folder without the file. Anything else the
// administrator put there (a link that leads nowhere, such as to a share not
// mounted, a file where a folder belongs, a folder the user may not search)
// is there for all the start can tell: taken as absent, it would send every
// user to a private, empty program folder.
SiteSettings siteSettingsAt(const QString &file)
{
    const QStringList steps = QDir::cleanPath(QDir(file).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool isFile = i == steps.size() - 1;
        const QString folder = at.isEmpty() ? QStringLiteral("/") : at;
        at += u'/' + steps[i];
        const QByteArray native = QFile::encodeName(at);
        struct stat entry{};
        if (::lstat(native.constData(), &entry) != 0) {
            const int error = errno;
            if (error == ENOENT)
                return {};
            if (error == EACCES)
                return unreachable(QStringLiteral("permesso negato sulla cartella %1").arg(files::shown(folder)));
            return unreachable(QStringLiteral("%1: errore del sistema: %2").arg(files::shown(at), files::systemError(error)));
        }
        struct stat target = entry;
        if (S_ISLNK(entry.st_mode) && ::stat(native.constData(), &target) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                return unreachable(isFile ? QStringLiteral("collegamento a un file inesistente")
                                          : QStringLiteral("%1 è un collegamento a una cartella inesistente")
                                                .arg(files::shown(at)));
            }
            return unreachable(QStringLiteral("%1: errore del sistema: %2").arg(files::shown(at), files::systemError(error)));
        }
        if (!isFile && !S_ISDIR(target.st_mode))
            return unreachable(QStringLiteral("%1 non è una cartella").arg(files::shown(at)));
        if (isFile && !S_ISREG(target.st_mode))
            return unreachable(QStringLiteral("non è un file"));
    }
    if (::access(QFile::encodeName(file).constData(), R_OK) != 0)
        return unreachable(QStringLiteral("permesso negato"));
    if (QSettings(file, QSettings::IniFormat).status() != QSettings::NoError)
        return unreachable(QStringLiteral("contenuto non valido"));
    return {SiteSettings::State::Readable, {}};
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
    const SiteSettings found = site.isEmpty() ? SiteSettings() : siteSettingsAt(site);
    // The program folder is not named: the one the file names is not known.
    if (found.state == SiteSettings::State::Unreachable) {
        location.m_siteProblem =
            QStringLiteral("Impossibile leggere le impostazioni del sito %1 (%2).\n"
                           "Indicano la cartella del programma di ogni utente: finché non si possono "
                           "leggere il programma non si avvia e non cambia nulla. Segnalarlo "
                           "all'amministratore del sistema.")
                .arg(files::shown(site), found.reason);
    } else if (found.state == SiteSettings::State::Readable) {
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
