#include "ProgramLocation.h"

#include "ArchiveLock.h"
#include "Error.h"
#include "FileHandles.h"
#include "ShippedFiles.h"
#include "SiteSettings.h"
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
    location.m_shippedList = besideExecutable(kShippedListKey);

    const QString site = location.m_siteSettingsFile;
    const site::SiteSettings found = site.isEmpty() ? site::SiteSettings() : site::siteSettingsAt(site);
    // The program folder is not named: the one the file names is not known.
    if (found.state == site::SiteSettings::State::Unreachable) {
        location.m_siteProblem =
            QStringLiteral("Impossibile leggere le impostazioni del sito %1 (%2).\n"
                           "Indicano la cartella del programma di ogni utente: finché non si possono "
                           "leggere il programma non si avvia e non cambia nulla. Segnalarlo "
                           "all'amministratore del sistema.")
                .arg(files::shown(site), found.reason);
    }
    location.m_namedBySite = !found.programFolder.isEmpty();
    location.m_programFolder =
        QDir::cleanPath(location.m_namedBySite ? found.programFolder : defaultProgramFolder());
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
            // Where its name comes from, when the administrator gave it.
            const QString namedBy = m_namedBySite ? QStringLiteral(", che le impostazioni del sito %1 indicano con %2")
                                                        .arg(files::shown(m_siteSettingsFile), site::programFolderKeyShown())
                                                  : QString();
            *error = QStringLiteral("Impossibile preparare la cartella del programma %1%2:\n%3")
                         .arg(files::shownShort(m_programFolder), namedBy, why);
        }
        return false;
    };
    if (!m_siteProblem.isEmpty()) {
        if (error)
            *error = m_siteProblem;
        return false;
    }
    // The folders this start makes on the way to the program folder and the
    // program folder itself: a start that fails takes them away again with
    // what it put in them, so that a failed first start leaves nothing made.
    QStringList made;
    const QDir program(m_programFolder);
    if (!program.exists()) {
        if (const QString why = files::madeFolder(m_programFolder, &made); !why.isEmpty())
            return failed(why);
        QFile::setPermissions(m_programFolder, kOwnerOnly | QFile::ExeOwner | QFile::ExeUser);
    }
    const auto takeAwayWhatWasMade = [&made] {
        if (made.isEmpty())
            return;
        QDir(made.last()).removeRecursively();
        for (auto folder = made.crbegin() + 1; folder != made.crend(); ++folder)
            ::rmdir(QFile::encodeName(*folder).constData());
    };
    std::unique_ptr<ProgramLock> lock;
    try {
        lock = holdPreparation(program.filePath(kPreparationLock));
        if (!lock)
            return failed(QStringLiteral("un altro programma la sta preparando; riprovare tra qualche istante."));
        const ShippedFiles::Damaged damaged = ShippedFiles(m_sharedFolder, m_programFolder, m_shippedList).deliver();
        if (!damaged.noArchive.isEmpty()) {
            takeAwayWhatWasMade();
            if (error)
                *error = ShippedFiles::noArchiveText(damaged.noArchive);
            return false;
        }
        if (notice)
            *notice = ShippedFiles::leftOutText(damaged);
    } catch (const Error &problem) {
        // Taken away while this start still holds the folder.
        if (lock)
            takeAwayWhatWasMade();
        return failed(problem.shown());
    }
    return true;
}

void ProgramLocation::setWaitHook(std::function<void()> hook)
{
    waitHook.set(std::move(hook));
}

} // namespace amb
