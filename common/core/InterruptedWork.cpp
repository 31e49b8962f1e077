#include "InterruptedWork.h"

#include "ArchiveLock.h"
#include "AtomicFile.h"
#include "Database.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "Logging.h"

#include <QCryptographicHash>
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
#include <optional>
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
    // Only a file is a marker: anything else is neither opened nor waited for.
    struct stat standing{};
    if (::fstatat(folderFd, WorkFolder::kMarkerFile, &standing, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(standing.st_mode))
        return false;
    const int fd = ::openat(folderFd, WorkFolder::kMarkerFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat marker{};
    if (::fstat(fd, &marker) != 0 || !S_ISREG(marker.st_mode)) {
        ::close(fd);
        return false;
    }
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

// What keeps the archives of `folder` closed when, where the program's file
// `path` goes (`what`: which one), there is something that is not a file (a
// pipe, a folder, a link that leads nowhere), which is never opened: it says
// what and why. Empty when a file is there, or nothing.
QString placeTakenText(const QString &folder, const QString &path, const QString &what)
{
    const Entry place = entryAt(path);
    if (place.state != Entry::State::Unusable)
        return {};
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return unreadableFolder(folder, systemError());
    return QStringLiteral("Nella cartella degli Archivi %1, dove va %2, c'è qualcosa che non è un file:\n%3: %4\n"
                          "Gli Archivi non possono essere aperti finché è lì: toglierlo o rinominarlo, poi avviare "
                          "di nuovo il programma.")
        .arg(shown(folder), what, shown(path), place.reason);
}

// Whether `path` names an entry directly in one of `canonicalFolders`
// (links resolved), as the rollback journal of a database there.
bool liesDirectlyIn(const QString &path, const QStringList &canonicalFolders)
{
    const QFileInfo file(path);
    return file.isAbsolute() && isPlainName(file.fileName())
        && canonicalFolders.contains(QFileInfo(file.absolutePath()).canonicalFilePath());
}

// Whether a rollback journal still holds a transaction to play back: it
// starts with the journal's header. A journal whose header was zeroed (the
// transaction ended) or never written holds nothing; SQLite plays back
// nothing from it either.
bool holdsTransaction(const QString &journal)
{
    static const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(journal);
    if (!QFileInfo(journal).isFile())
        return false;
    // One that cannot be read is taken as holding one: its master stays.
    if (!openRegularToRead(file))
        return true;
    return file.read(kJournalMagic.size()) == kJournalMagic;
}

// The name SQLite gives a master journal: its main database's name, "-mj"
// and nine upper-case hexadecimal digits, the seventh of which is always 9
// (SQLite writes "-mj%06X9%02X" from a random number).
const QRegularExpression &masterJournalName()
{
    static const QRegularExpression name(QStringLiteral("^.+-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    return name;
}

// An archive line of a restore journal: "<archive> <size> <sha256>".
std::optional<RestoreJournal::Entry> parseEntry(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 3 || !isPlainName(parts.at(0)))
        return std::nullopt;
    bool number = false;
    const qint64 size = parts.at(1).toLongLong(&number);
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    if (!number || size < 0 || !sha256.match(parts.at(2)).hasMatch())
        return std::nullopt;
    return RestoreJournal::Entry{parts.at(0), size, parts.at(2).toLatin1()};
}

// Whether the file at `path` is the one the journal recorded.
bool holdsEntry(const QString &path, const RestoreJournal::Entry &entry)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() != entry.size)
        return false;
    try {
        return RestoreJournal::entryOf(entry.archive, path).sha256 == entry.sha256;
    } catch (const FileError &) {
        return false;
    }
}

QString unfinishableText(const QString &folder, const QString &reason)
{
    return QStringLiteral("Il ripristino degli Archivi interrotto in %1 non può essere completato:\n%2\n"
                          "Gli Archivi non possono essere aperti finché non è completato: verificare i "
                          "permessi della cartella e avviare di nuovo il programma.")
        .arg(shown(folder), reason);
}

} // namespace

WorkFolder::WorkFolder(const QString &parent, const QString &prefix)
{
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        throw FileError(shown(parent), systemError());
    m_path = QFile::decodeName(pattern);
    m_fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool sound = m_fd >= 0 && lockNow(m_fd);
    // Another member of a group sharing the folder may finish or remove it.
    if (sound)
        GroupShare::shareOpen(m_fd, parent);
    // The marker goes in first: from then on the folder is known as ours.
    if (sound) {
        const int marker = ::openat(m_fd, kMarkerFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        sound = marker >= 0 && writeAll(marker, markerText(thisWorkstation()));
        if (sound)
            GroupShare::shareOpen(marker, m_path);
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
        throw FileError(shown(m_path), error);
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

RestoreJournal::Entry RestoreJournal::entryOf(const QString &archive, const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    files::Entry entry;
    if (!openRegularToRead(file, &entry))
        throw FileError(shown(path), entry.state == files::Entry::State::Absent ? systemError(ENOENT) : entry.reason);
    if (!hash.addData(&file))
        throw FileError(shown(path), file.errorString());
    return {archive, file.size(), hash.result().toHex()};
}

RestoreJournal::RestoreJournal(const QString &folder, const QString &workFolderName, const QStringList &archives)
    : m_folder(folder)
    , m_work(workFolderName)
{
    // Everything the journal names is on the disk before the journal: a
    // power cut after it never finds a restored file only partly written,
    // nor the work folder without its entries.
    const QDir work(QDir(folder).filePath(workFolderName));
    QStringList lines{kJournalStart, workFolderName};
    for (const QString &archive : archives) {
        const QString restored = work.filePath(archive);
        FileSteps::syncFile(restored);
        const Entry entry = entryOf(archive, restored);
        m_entries << entry;
        lines << QStringLiteral("%1 %2 %3").arg(archive).arg(entry.size).arg(QString::fromLatin1(entry.sha256));
    }
    lines << kJournalEnd;
    FileSteps::syncFolder(work.path());
    FileSteps::syncFolder(folder);

    const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
    const QByteArray native = QFile::encodeName(path);
    // A journal already there belongs to a restore still running.
    m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw FileError(shown(path), systemError());
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    GroupShare::shareOpen(m_fd, folder);
    const bool sound = lockNow(m_fd) && writeAll(m_fd, text) && ::fsync(m_fd) == 0;
    if (!sound) {
        const QString error = systemError();
        ::close(m_fd);
        m_fd = -1;
        ::unlink(native.constData());
        throw FileError(shown(path), error);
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
    for (const Entry &entry : std::as_const(m_entries)) {
        const QString restored = work.filePath(entry.archive);
        const QString live = folder.filePath(entry.archive);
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
    // Every archive is from this backup: a restore found unfinishable
    // before is made good.
    FileSteps::removeIfPresent(folder.filePath(QString::fromLatin1(kUnfinishedFile)));
    if (!work.removeRecursively())
        throw FileError(shown(work.path()), QStringLiteral("impossibile rimuovere la cartella"));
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
    if (const QString unfinished = unfinishedRestore(folder); !unfinished.isEmpty()) {
        *problem = unfinished;
        return false;
    }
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
    // Only a journal that is there tells of a restore; a folder that cannot
    // be looked into (a share out of reach) tells of none.
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        *problem = unreadableFolder(folder, systemError());
        return false;
    }
    if (const QString taken = placeTakenText(folder, path, QStringLiteral("il giornale del ripristino degli Archivi"));
        !taken.isEmpty()) {
        *problem = taken;
        return false;
    }
    RestoreJournal journal;
    journal.m_folder = folder;
    Entry opened;
    journal.m_fd = openRegular(path, O_RDWR, &opened);
    if (journal.m_fd < 0) {
        // Finished meanwhile by the restore, or by another program.
        if (opened.state == Entry::State::Absent)
            return true;
        *problem = unfinishableText(folder, QStringLiteral("%1: %2").arg(shown(path), opened.reason));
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
                    && lines.at(1).startsWith(QLatin1String(kRestorePrefix)) && isPlainName(lines.at(1));
    try {
        if (!whole) {
            // Cut short while it was being written: no archive was replaced
            // yet, so the archives stay as they were.
            FileSteps::removeIfPresent(path);
            FileSteps::syncFolder(folder);
            return true;
        }
        journal.m_work = lines.at(1);
        // A restore is finished only from the very files it recorded: each
        // lies whole in the work folder, or took its archive's place already.
        const QDir work(QDir(folder).filePath(journal.m_work));
        bool intact = true;
        for (const QString &line : lines.mid(2, lines.size() - 3)) {
            const std::optional<RestoreJournal::Entry> entry = parseEntry(line);
            if (!entry) {
                intact = false;
                continue;
            }
            journal.m_entries << *entry;
            intact = intact
                  && (QFileInfo::exists(work.filePath(entry->archive))
                          ? holdsEntry(work.filePath(entry->archive), *entry)
                          : holdsEntry(QDir(folder).filePath(entry->archive), *entry));
        }
        if (!intact) {
            *problem = giveUpRestore(journal);
            return false;
        }
        journal.complete();
    } catch (const FileError &error) {
        *problem = unfinishableText(folder, error.shown());
        return false;
    }
    return true;
}

QString InterruptedWork::giveUpRestore(const RestoreJournal &journal)
{
    const QDir folder(journal.m_folder);
    QStringList states;
    for (const RestoreJournal::Entry &entry : journal.m_entries) {
        const bool restored = holdsEntry(folder.filePath(entry.archive), entry);
        states << QStringLiteral("  %1: %2").arg(entry.archive,
                                                 restored ? QStringLiteral("dal Backup ripristinato")
                                                          : QStringLiteral("com'era prima del ripristino"));
    }
    const QString text =
        QStringLiteral("Il ripristino degli Archivi in %1 è stato interrotto e non può essere completato: i file "
                       "ripristinati non sono più tutti presenti e integri. Nessun altro archivio è stato "
                       "sostituito.\nOra gli Archivi sono:\n%2\n"
                       "Ripristinare di nuovo il Backup con la Manutenzione Archivi prima di usare il programma.")
            .arg(shown(journal.m_folder), states.join(QLatin1Char('\n')));
    // The journal gives way to the note, which every start shows until the
    // backup is restored again.
    QString error;
    const QString path = folder.filePath(QString::fromLatin1(RestoreJournal::kFileName));
    if (!writeWholeFile(folder.filePath(QString::fromLatin1(RestoreJournal::kUnfinishedFile)), text.toUtf8(), &error))
        return unfinishableText(journal.m_folder, error);
    try {
        FileSteps::syncFolder(journal.m_folder);
        FileSteps::removeIfPresent(path);
        FileSteps::syncFolder(journal.m_folder);
    } catch (const FileError &failure) {
        return unfinishableText(journal.m_folder, failure.shown());
    }
    return text;
}

QString InterruptedWork::unfinishedRestore(const QString &folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(RestoreJournal::kUnfinishedFile));
    if (const QString taken =
            placeTakenText(folder, path, QStringLiteral("la nota di un ripristino degli Archivi non completato"));
        !taken.isEmpty())
        return taken;
    QFile note(path);
    Entry opened;
    if (openRegularToRead(note, &opened))
        return QString::fromUtf8(note.readAll());
    if (opened.state == Entry::State::Absent)
        return {};
    return unfinishableText(folder, QStringLiteral("%1: %2").arg(shown(path), opened.reason));
}

void InterruptedWork::removeAbandonedFolders(const QString &folder, const QString &prefix, const QString &password)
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
        // Held: the work that made it is still running. A master journal in
        // it (a work file written together with an archive) goes only once
        // the archive's journal no longer needs it.
        if (markedAsOurs(fd) && lockNow(fd) && stillNamedBy(fd, QFile::encodeName(path))
            && settleMasterJournals(path, {QFileInfo(path).canonicalFilePath(), QFileInfo(folder).canonicalFilePath()},
                                    password))
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

void InterruptedWork::removeLeftovers(const QString &folder, const QString &password)
{
    // A live program may be in the middle of a commit or of maintenance work.
    if (!ArchiveLock::heldIn(folder).isEmpty())
        return;
    for (const char *prefix : {kRestorePrefix, kBackupPrefix, kCompactionPrefix, kUpdatePrefix})
        removeAbandonedFolders(folder, QString::fromLatin1(prefix), password);
    settleMasterJournals(folder, {QFileInfo(folder).canonicalFilePath()}, password);
}

bool InterruptedWork::settleMasterJournals(const QString &folder, const QStringList &databaseFolders,
                                           const QString &password)
{
    // A commit over several databases writes a master journal naming the
    // rollback journals of each. While one of those still holds the
    // transaction, the master journal is what tells SQLite to play it back:
    // removing it first would keep half a commit. So each such database is
    // opened (which plays its journal back), and the master journal goes
    // only once none of its journals holds anything. The opening plays the
    // journal back before the password is checked.
    const QDir dir(folder);
    bool allSettled = true;
    const QStringList candidates = dir.entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : candidates) {
        if (!masterJournalName().match(name).hasMatch())
            continue;
        const QString masterPath = dir.filePath(name);
        QFile master(masterPath);
        if (!openRegularToRead(master)) {
            allSettled = false;
            continue;
        }
        QStringList journals;
        for (const QByteArray &child : master.readAll().split('\0')) {
            if (!child.isEmpty())
                journals << QFile::decodeName(child);
        }
        master.close();
        // The paths come from a file: what names anything but the rollback
        // journals of databases in these folders is no master journal of
        // ours (a user's file of a look-alike name), and stays.
        const bool ours = std::all_of(journals.cbegin(), journals.cend(), [&](const QString &journal) {
            return journal.endsWith(kJournalSuffix) && liesDirectlyIn(journal, databaseFolders);
        });
        if (!ours) {
            allSettled = false;
            continue;
        }
        bool settled = true;
        for (const QString &journal : std::as_const(journals)) {
            if (!holdsTransaction(journal))
                continue;
            const QString connection = QStringLiteral("settle-") + QUuid::createUuid().toString(QUuid::Id128);
            try {
                Session::open(connection, journal.chopped(kJournalSuffix.size()), {}, password);
            } catch (const DbError &) {
            }
            Session::close(connection);
            settled = settled && !holdsTransaction(journal);
        }
        if (settled)
            FileSteps::removeIfPresent(masterPath);
        allSettled = allSettled && settled;
    }
    return allSettled;
}

} // namespace amb
