#include "InterruptedWork.h"

#include "ArchiveLock.h"
#include "ArchiveNames.h"
#include "AtomicFile.h"
#include "Database.h"
#include "FileHandles.h"
#include "Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amb {

using namespace files;

namespace {

bool lockNow(int fd)
{
    return flockRetrying(fd, LOCK_EX | LOCK_NB) == 0;
}

const QString kJournalStart = QStringLiteral("ripristino");
const QString kJournalEnd = QStringLiteral("fine");
const QString kJournalSuffix = QStringLiteral("-journal");

// A single file name, nothing that leads out of the folder.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// What `fd` holds, up to `limit` bytes.
QByteArray readAll(int fd, qint64 limit = std::numeric_limits<qint64>::max())
{
    QByteArray content;
    char buffer[4096];
    while (content.size() < limit) {
        const ssize_t got = ::read(fd, buffer, size_t(std::min<qint64>(sizeof buffer, limit - content.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(buffer, got);
    }
    return content;
}


// Whether the folder open as `folderFd` carries the marker of a work folder
// made on this workstation. The marker is never followed through a link.
bool markedAsOurs(int folderFd)
{
    const int fd = ::openat(folderFd, WorkFolder::kMarkerFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const QByteArray expected = WorkFolder::markerText(WorkFolder::thisWorkstation());
    // One byte more than the marker tells a longer file from it.
    const QByteArray content = readAll(fd, expected.size() + 1);
    ::close(fd);
    return content == expected;
}

QString unreadableFolder(const QString &folder, const QString &reason)
{
    return QStringLiteral("Impossibile leggere la cartella degli Archivi %1:\n%2\n"
                          "Verificare che la cartella sia raggiungibile (collegamento di rete o disco) e che si "
                          "abbiano i permessi per leggerla, poi avviare di nuovo il programma.")
        .arg(shown(folder), reason);
}

// The temporary copies the maintenance writes beside an archive (the
// compaction's copy, the update's work file and its journal): only an
// operation cut short leaves them.
QStringList maintenanceCopies()
{
    QStringList copies;
    for (const ArchiveName &archive : archiveNames())
        copies << archive.compactionCopy << archive.updateWork() << archive.updateWork() + kJournalSuffix;
    return copies;
}

// Whether `path` names an entry directly in the folder `canonicalFolder`
// (links resolved), as the rollback journal of a database there.
bool liesDirectlyIn(const QString &path, const QString &canonicalFolder)
{
    const QFileInfo file(path);
    return file.isAbsolute() && !canonicalFolder.isEmpty() && isPlainName(file.fileName())
        && QFileInfo(file.absolutePath()).canonicalFilePath() == canonicalFolder;
}

// Whether a rollback journal still holds a transaction to play back.
bool holdsTransaction(const QString &journal)
{
    const QFileInfo file(journal);
    return file.isFile() && file.size() > 0;
}

} // namespace

WorkFolder::WorkFolder(const QString &parent, const QString &prefix)
{
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        throw FileError(QStringLiteral("%1: %2").arg(shown(parent), systemError()));
    m_path = QFile::decodeName(pattern);
    m_fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool sound = m_fd >= 0 && lockNow(m_fd);
    // The marker goes in first: from then on the folder is known as ours.
    if (sound) {
        const int marker = ::openat(m_fd, kMarkerFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        sound = marker >= 0 && writeAll(marker, markerText(thisWorkstation()));
        const int error = errno;
        if (marker >= 0)
            ::close(marker);
        errno = error;
    }
    if (!sound) {
        const QString error = systemError();
        QDir(m_path).removeRecursively();
        if (m_fd >= 0)
            ::close(m_fd);
        throw FileError(QStringLiteral("%1: %2").arg(shown(m_path), error));
    }
}

WorkFolder::~WorkFolder()
{
    if (!m_keep)
        QDir(m_path).removeRecursively();
    ::close(m_fd);
}

QByteArray WorkFolder::markerText(const QString &workstation)
{
    return QByteArray(kMarkerTitle) + "\npostazione " + workstation.toUtf8() + '\n';
}

QString WorkFolder::thisWorkstation()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

QString WorkFolder::name() const
{
    return QFileInfo(m_path).fileName();
}

QString WorkFolder::filePath(const QString &fileName) const
{
    return QDir(m_path).filePath(fileName);
}

RestoreJournal::RestoreJournal(const QString &folder, const QString &workFolderName, const QStringList &archives)
    : m_folder(folder)
    , m_work(workFolderName)
    , m_archives(archives)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    const QByteArray native = QFile::encodeName(path);
    // A journal already there belongs to a restore still running.
    m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), systemError()));
    const QByteArray text =
        (QStringList{kJournalStart, workFolderName} + archives + QStringList{kJournalEnd}).join(QLatin1Char('\n')).toUtf8()
        + '\n';
    const bool sound = lockNow(m_fd) && writeAll(m_fd, text) && ::fsync(m_fd) == 0;
    if (!sound) {
        const QString error = systemError();
        ::close(m_fd);
        m_fd = -1;
        ::unlink(native.constData());
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), error));
    }
    FileSteps::syncFolder(folder);
}

RestoreJournal::~RestoreJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RestoreJournal::complete(const std::function<void(int)> &afterEach)
{
    const QDir folder(m_folder);
    QDir work(folder.filePath(m_work));
    int replaced = 0;
    for (const QString &archive : std::as_const(m_archives)) {
        const QString restored = work.filePath(archive);
        const QString live = folder.filePath(archive);
        // Gone from the work folder: it took the archive's place already.
        if (!QFileInfo::exists(restored))
            continue;
        // A rollback journal belongs to the file it was written for: the
        // archive replaced, not the restored one that takes its name.
        FileSteps::removeIfPresent(live + kJournalSuffix);
        FileSteps::replace(restored, live);
        ++replaced;
        if (afterEach)
            afterEach(replaced);
    }
    if (!work.removeRecursively())
        throw FileError(QStringLiteral("%1: impossibile rimuovere la cartella").arg(shown(work.path())));
    FileSteps::removeIfPresent(folder.filePath(QString::fromLatin1(kFileName)));
    FileSteps::syncFolder(m_folder);
    ::close(m_fd);
    m_fd = -1;
}

bool InterruptedWork::recover(const QString &folder, const QString &password, QString *problem)
{
    // A relative path would be taken from the current folder, which holds
    // the user's own files.
    if (!QDir::isAbsolutePath(folder)) {
        *problem = QStringLiteral("La cartella degli Archivi \"%1\" non è un percorso completo: gli Archivi non "
                                  "possono essere aperti.\nImpostare Correttamente la Cartella Archivi.")
                       .arg(shown(folder));
        return false;
    }
    struct stat info{};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        // Nothing to recover; opening the archives tells the user.
        if (errno == ENOENT)
            return true;
        *problem = unreadableFolder(folder, systemError());
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *problem = unreadableFolder(folder, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        return false;
    }
    if (!finishRestore(folder, problem))
        return false;
    try {
        removeLeftovers(folder, password);
    } catch (const Error &error) {
        // A leftover that stays takes room but keeps nobody from working.
        qCWarning(lcCommon).noquote() << error.where() << error.message() << error.detail();
    }
    return true;
}

bool InterruptedWork::finishRestore(const QString &folder, QString *problem)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(RestoreJournal::kFileName));
    RestoreJournal journal;
    journal.m_folder = folder;
    journal.m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (journal.m_fd < 0) {
        if (errno == ENOENT)
            return true;
        const QString error = systemError();
        // Only a journal that is there tells of a restore; a folder that
        // cannot be looked into (a share out of reach) tells of none.
        struct stat info{};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            *problem = unreadableFolder(folder, error);
            return false;
        }
        *problem = QStringLiteral("Il ripristino degli Archivi interrotto in %1 non può essere completato:\n%2: %3\n"
                                  "Gli Archivi non possono essere aperti finché non è completato: verificare i "
                                  "permessi della cartella e avviare di nuovo il programma.")
                       .arg(shown(folder), shown(path), error);
        return false;
    }
    // The restore that wrote the journal may still be replacing the archives.
    const QDeadlineTimer deadline(kWaitMs);
    while (!lockNow(journal.m_fd)) {
        if (deadline.hasExpired()) {
            *problem = QStringLiteral("È in corso un ripristino degli Archivi in %1.\n"
                                      "Gli Archivi non possono essere aperti prima che sia terminato: "
                                      "avviare di nuovo il programma più tardi.")
                           .arg(shown(folder));
            return false;
        }
        QThread::msleep(20);
    }
    // Finished by the restore, or by another program, while we waited.
    if (!stillNamedBy(journal.m_fd, QFile::encodeName(path)))
        return true;

    const QStringList lines = QString::fromUtf8(readAll(journal.m_fd)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const bool whole = lines.size() >= 3 && lines.first() == kJournalStart && lines.last() == kJournalEnd
                    && lines.at(1).startsWith(QLatin1String(kRestorePrefix));
    bool plain = whole;
    for (const QString &line : lines)
        plain = plain && isPlainName(line);
    try {
        if (!plain) {
            // Cut short while it was being written: no archive was replaced
            // yet, so the archives stay as they were.
            FileSteps::removeIfPresent(path);
            FileSteps::syncFolder(folder);
            return true;
        }
        journal.m_work = lines.at(1);
        journal.m_archives = lines.mid(2, lines.size() - 3);
        journal.complete();
    } catch (const FileError &error) {
        *problem = QStringLiteral("Il ripristino degli Archivi interrotto in %1 non può essere completato:\n%2\n"
                                  "Gli Archivi non possono essere aperti finché non è completato: verificare i "
                                  "permessi della cartella e avviare di nuovo il programma.")
                       .arg(shown(folder), error.shown());
        return false;
    }
    return true;
}

void InterruptedWork::removeAbandonedFolders(const QString &folder, const QString &prefix)
{
    if (!QDir::isAbsolutePath(folder))
        return;
    // The names mkdtemp gives: the prefix and six letters or digits.
    const QRegularExpression made(QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(prefix)));
    const QDir dir(folder);
    const QStringList names = dir.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!made.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Held: the work that made it is still running.
        if (markedAsOurs(fd) && lockNow(fd) && stillNamedBy(fd, QFile::encodeName(path)))
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

void InterruptedWork::removeLeftovers(const QString &folder, const QString &password)
{
    // A live program may be in the middle of a commit or of maintenance work.
    if (!ArchiveLock::heldIn(folder).isEmpty())
        return;
    removeAbandonedFolders(folder, QString::fromLatin1(kRestorePrefix));
    removeAbandonedFolders(folder, QString::fromLatin1(kBackupPrefix));
    const QDir dir(folder);
    for (const QString &copy : maintenanceCopies())
        FileSteps::removeIfPresent(dir.filePath(copy));
    settleMasterJournals(folder, password);
}

void InterruptedWork::settleMasterJournals(const QString &folder, const QString &password)
{
    // A commit over several databases writes a master journal naming the
    // rollback journals of each. While one of those still holds the
    // transaction, the master journal is what tells SQLite to play it back:
    // removing it first would keep half a commit. So each such database is
    // opened (which plays its journal back), and the master journal goes
    // only once none of its journals holds anything.
    const QDir dir(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QStringList masters = dir.entryList({QStringLiteral("*.mdb-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : masters) {
        QFile master(dir.filePath(name));
        if (!master.open(QIODevice::ReadOnly))
            continue;
        QStringList journals;
        for (const QByteArray &child : master.readAll().split('\0')) {
            if (!child.isEmpty())
                journals << QFile::decodeName(child);
        }
        master.close();
        // The paths come from a file: a master journal naming a database
        // outside this folder is not this folder's to settle.
        const bool inside = std::all_of(journals.cbegin(), journals.cend(),
                                        [&](const QString &journal) { return liesDirectlyIn(journal, canonical); });
        if (!inside)
            continue;
        bool settled = true;
        for (const QString &journal : std::as_const(journals)) {
            if (!holdsTransaction(journal))
                continue;
            if (journal.endsWith(kJournalSuffix)) {
                const QString connection = QStringLiteral("settle-") + QUuid::createUuid().toString(QUuid::Id128);
                try {
                    Session::open(connection, journal.chopped(kJournalSuffix.size()), {}, password);
                } catch (const DbError &) {
                }
                Session::close(connection);
            }
            settled = settled && !holdsTransaction(journal);
        }
        if (settled)
            FileSteps::removeIfPresent(master.fileName());
    }
}

} // namespace amb
