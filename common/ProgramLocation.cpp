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
    // Readable: the program folder it names (empty: each user's own).
    QString programFolder;
    // Unreachable: why, in Italian.
    QString reason;
};

SiteSettings unreachable(const QString &reason)
{
    return {SiteSettings::State::Unreachable, {}, reason};
}

// The program folder that the site settings file `file`, readable, names.
// Only the key present and empty, or a file of no bytes at all, means each
// user's own folder. A file that holds no such key (the section line left
// out, the key misspelt, in another section or in other letters, the file
// saved in an encoding the reader does not know) names none.
SiteSettings siteSettingsIn(const QString &file)
{
    if (QFileInfo(file).size() == 0)
        return {SiteSettings::State::Readable, {}, {}};
    const QString key = QLatin1String(ProgramLocation::kProgramFolderKey);
    const QString named =
        QStringLiteral("la chiave %1 nella sezione [%2]").arg(key.section(u'/', 1), key.section(u'/', 0, 0));
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return unreachable(QStringLiteral("contenuto non valido: vi si cerca ") + named);
    if (!settings.contains(key))
        return unreachable(QStringLiteral("manca ") + named);
    // Unquoted, a comma makes a list of the text.
    const QVariant folder = settings.value(key);
    if (folder.typeId() != QMetaType::QString) {
        return unreachable(named + QStringLiteral(" non indica una cartella sola (un percorso con la virgola va scritto "
                                                  "tra virgolette)"));
    }
    return {SiteSettings::State::Readable, folder.toString().trimmed(), {}};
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
    const QString path = QDir::cleanPath(QDir(file).absolutePath());
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        at += u'/' + steps[i];
        const bool isFile = i + 1 == steps.size();
        const files::Entry entry = files::entryAt(at, isFile ? files::Entry::Kind::File : files::Entry::Kind::Folder);
        if (entry.state == files::Entry::State::Absent)
            return {};
        if (entry.state == files::Entry::State::Unusable)
            return unreachable(entry.reason);
    }
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return unreachable(QStringLiteral("permesso negato"));
    return siteSettingsIn(path);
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
    }
    location.m_programFolder =
        QDir::cleanPath(found.programFolder.isEmpty() ? defaultProgramFolder() : found.programFolder);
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
        if (notice)
            *notice = ShippedFiles::leftOutText(damaged);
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
