#include "ShippedFiles.h"

#include "ArchiveEdition.h"
#include "ArchiveNames.h"
#include "AtomicFile.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "InterruptedWork.h"
#include "ProgramSettings.h"
#include "TestHook.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

namespace amb {

using namespace files;

namespace {

TestHook<const QString &> beforePlaceHook;

// Each shipped file (relative to the folders) with the hash of its contents.
using Hashes = QMap<QString, QByteArray>;

// The hash of a file's contents; empty when it cannot be read. What is not
// a file is never opened (openRegular): a pipe would wait for a writer.
QByteArray contentHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!openRegularToRead(file) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// The contents of the shipped file `path`; none when it is missing or
// cannot be used, `why` then saying why, in Italian. What is not a file is
// never opened.
std::optional<QByteArray> shippedContents(const QString &path, QString *why)
{
    QFile file(path);
    Entry entry;
    if (!openRegularToRead(file, &entry)) {
        if (entry.state == Entry::State::Absent)
            *why = QStringLiteral("file non trovato");
        else if (entryAt(path).state == Entry::State::There)
            *why = QStringLiteral("non si può leggere (%1)").arg(entry.reason);
        else
            *why = entry.reason;
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return data;
    *why = QStringLiteral("non si può leggere (%1)").arg(file.errorString());
    return std::nullopt;
}

// Whether `path` is there, whatever it is: a link that leads nowhere and a
// pipe are there too.
bool isThere(const QString &path)
{
    return entryAt(path).state != Entry::State::Absent;
}

// What stands where the folder `path` of the program folder goes, when it
// is not a folder (a file, a link that leads nowhere): why, in Italian.
std::optional<QString> folderTaken(const QString &path)
{
    const Entry folder = entryAt(path, Entry::Kind::Folder);
    if (folder.state != Entry::State::Unusable)
        return std::nullopt;
    // The reasons of a folder name it; the box names it once.
    for (const QString &named : {QString(shown(path) + QStringLiteral(": ")), QString(shown(path) + QLatin1Char(' '))}) {
        if (folder.reason.startsWith(named))
            return folder.reason.mid(named.size());
    }
    return folder.reason;
}

// Whether `relative`, a name the record or the list holds, names a file
// inside the folders rather than beside or above them.
bool isInside(const QString &relative)
{
    return !relative.isEmpty() && !QDir::isAbsolutePath(relative) && QDir::cleanPath(relative) == relative
        && relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../"));
}

// The work folders the copies are written in: one in each folder a copy
// goes to, so that taking its place is a rename within one file system,
// made when first needed and removed with what is left in it when the
// delivery ends, whichever way.
class PartFolders
{
public:
    // Where the copy for `target` is written.
    QString partFor(const QString &target)
    {
        const QFileInfo place(target);
        std::unique_ptr<WorkFolder> &folder = m_folders[place.absolutePath()];
        if (!folder)
            folder = std::make_unique<WorkFolder>(place.absolutePath(), QString::fromLatin1(ShippedFiles::kPartFolderPrefix));
        return folder->filePath(place.fileName());
    }

private:
    std::map<QString, std::unique_ptr<WorkFolder>> m_folders;
};

// Puts `data` at `target` whole: written in a work folder beside it, synced,
// and given the target's name in one step (replacing a file there, whose
// permissions it takes). In a folder its group shares it is the group's to
// read and write, whatever it replaces.
void placeWhole(PartFolders &parts, const QString &target, const QByteArray &data, QFile::Permissions permissions)
{
    const QString part = parts.partFor(target);
    {
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw FileError(shown(part), file.errorString());
        if (file.write(data) != data.size())
            throw FileError(shown(part), file.errorString());
    }
    FileSteps::syncFile(part);
    if (!QFile::setPermissions(part, permissions))
        throw FileError(shown(part), QStringLiteral("impossibile impostare i permessi"));
    beforePlaceHook.run(target);
    FileSteps::replace(part, target);
    GroupShare::share(target);
}

// The archive that a shipped database ("data2.mdb") becomes ("data.mdb");
// empty for any other file.
QString archiveOfShippedCopy(const QString &path)
{
    const QFileInfo copy(path);
    for (const ArchiveName &name : archiveNames()) {
        if (copy.fileName() == name.updateCopy)
            return copy.dir().filePath(name.file);
    }
    return {};
}

// The record: one line a file, the hash of the copy last delivered and the
// file's path relative to the program folder.
Hashes readRecord(const QString &path)
{
    Hashes record;
    QFile file(path);
    if (!openRegularToRead(file))
        return record;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype space = line.indexOf(' ');
        if (line.startsWith('#') || space <= 0)
            continue;
        record.insert(QString::fromUtf8(line.mid(space + 1)), line.left(space));
    }
    return record;
}

QByteArray recordText(const Hashes &record)
{
    QByteArray text = "# File forniti dall'installazione in questa cartella: non modificare.\n";
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        text += it.value() + ' ' + it.key().toUtf8() + '\n';
    return text;
}

// What becomes of one shipped file: whether the shipped file is copied into
// place, and the hash the record keeps for it (none: no record of it).
struct Delivery
{
    // A shipped database whose own edition does not read.
    enum class Damage { None, BesideArchive, NoArchive };

    bool place = false;
    QByteArray recorded;
    Damage damage = Damage::None;
};

// How the edition `shipped` of a shipped database compares with the
// archive's (negative: older, 0: the same, positive: newer); none when the
// archive's cannot be read. An archive without an edition (made from a
// shipped database that had none) is older than every edition.
std::optional<int> editionOrder(const QDate &shipped, const QString &archive)
{
    const ArchiveEdition::Reading current = ArchiveEdition::examine(archive);
    if (current.state == ArchiveEdition::State::None)
        return 1;
    if (current.state != ArchiveEdition::State::Dated)
        return std::nullopt;
    return shipped < current.date ? -1 : (shipped == current.date ? 0 : 1);
}

// `source`: the shipped file; `shipped`: the hash of its contents (empty:
// it cannot be read); `last`: the hash of the copy last delivered (empty: no
// record of one).
Delivery deliveryOf(const QString &source, const QString &target, bool isSettings, const QByteArray &shipped,
                    const QByteArray &last)
{
    // The settings file is the user's once it is there.
    if (isSettings)
        return {!isThere(target), shipped};
    const QString archive = archiveOfShippedCopy(target);
    // A shipped database that cannot be used (an upgrade only root may
    // read, a link to a share not mounted, a folder in its place) is left
    // out as a damaged one is: nothing is put in place, and its record stays
    // as it was, so that a sound package is taken as if this one had never
    // been there.
    if (!archive.isEmpty() && shipped.isEmpty()) {
        return {false, last, isThere(archive) ? Delivery::Damage::BesideArchive : Delivery::Damage::NoArchive};
    }
    // A shipped database that is to become its archive must tell its
    // edition: an archive without one could never be updated. It is not put
    // in place, and a copy an earlier start put there keeps its record, so
    // that a sound package replaces it.
    if (!archive.isEmpty() && !isThere(archive) && !ArchiveEdition::read(source))
        return {false, last, Delivery::Damage::NoArchive};
    if (!archive.isEmpty() && !isThere(target) && isThere(archive)) {
        // A shipped database whose own edition does not read (a damaged
        // package, an upgrade cut short, another file) would only stop every
        // start with an update that cannot be made: it is neither put in
        // place nor recorded, and the archives stay as they are.
        const std::optional<QDate> edition = ArchiveEdition::read(source);
        if (!edition)
            return {false, {}, Delivery::Damage::BesideArchive};
        // A shipped database beside its archive: a newer edition than the
        // archive's is put in place for the update whatever the record says
        // (it may be missing, damaged, or brought from another folder); one
        // older than the archive never is. Of the same edition, or where the
        // archive's does not read, a new package brings its database as it
        // brings every file; with no record nothing is known, and nothing is
        // recorded as delivered unless the archive is of this edition.
        const std::optional<int> order = editionOrder(*edition, archive);
        if (order && *order != 0)
            return {*order > 0, shipped};
        if (last.isEmpty())
            return {false, order ? shipped : QByteArray()};
        return {last != shipped, shipped};
    }
    // Nothing new was shipped: a copy the user removed stays removed.
    if (last == shipped)
        return {false, shipped};
    if (!isThere(target))
        return {true, shipped};
    const QByteArray current = contentHash(target);
    if (current == shipped)
        return {false, shipped};
    if (!last.isEmpty() && current == last)
        return {true, shipped};
    // Changed since it was shipped, or not known: kept. A shipped database
    // that changed holds the user's data (an update cut short between the
    // removal of the archive and the end): it keeps its old record, so that
    // the new edition comes once the update has taken it away.
    return {false, archive.isEmpty() ? shipped : last};
}

// The files one to a line, as the user names them, each with its reason.
QString fileLines(const QList<ShippedFiles::LeftOut> &files)
{
    QStringList lines;
    for (const ShippedFiles::LeftOut &file : files)
        lines << QStringLiteral("%1: %2").arg(shown(file.file), file.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ShippedFiles::ShippedFiles(const QString &sharedFolder, const QString &programFolder, const QString &shippedList)
    : m_shared(sharedFolder)
    , m_program(programFolder)
    , m_list(shippedList)
{
}

void ShippedFiles::setBeforePlaceHook(std::function<void(const QString &)> hook)
{
    beforePlaceHook.set(std::move(hook));
}

std::optional<QStringList> ShippedFiles::listedFiles(QString *why) const
{
    if (m_list.isEmpty())
        return QStringList();
    const std::optional<QByteArray> text = shippedContents(m_list, why);
    if (!text)
        return std::nullopt;
    QStringList listed;
    for (const QByteArray &line : text->split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        if (!name.isEmpty() && !name.startsWith(u'#'))
            listed << name;
    }
    return listed;
}

QStringList ShippedFiles::shippedFiles(const QStringList &recorded, const QStringList &listed) const
{
    const QString settingsFile = QString::fromLatin1(ProgramSettings::kFileName);
    // Every entry but the folders, also a link that leads nowhere and what
    // is not a file (a pipe, a device): they are there, to be left out with
    // their reason.
    QStringList files;
    QDirIterator walk(m_shared.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = m_shared.relativeFilePath(walk.next());
        if (relative != settingsFile)
            files << relative;
    }
    // A folder, or a link to one, where a file belongs: the shipped
    // databases are files, and so is every file the record or the list
    // names. Nothing else tells it from a folder of shipped files. A listed
    // file is shipped even when it is missing.
    QStringList named = recorded;
    for (const ArchiveName &name : archiveNames())
        named << name.updateCopy;
    for (const QString &relative : std::as_const(named)) {
        if (relative != settingsFile && isInside(relative) && !files.contains(relative)
            && entryAt(m_shared.filePath(relative)).state != Entry::State::Absent)
            files << relative;
    }
    for (const QString &relative : listed) {
        if (relative != settingsFile && isInside(relative) && !files.contains(relative))
            files << relative;
    }
    files.sort();
    files << settingsFile;
    return files;
}

// The work folders of copies that a start cut short left behind. Only the
// folders the shipped files go to are looked at, and only work folders
// marked as this program's: the rest of the program folder is the user's.
void ShippedFiles::removeLeftCopies(const QStringList &files) const
{
    QSet<QString> folders{m_program.path()};
    for (const QString &relative : files)
        folders.insert(QFileInfo(m_program.filePath(relative)).path());
    for (const QString &folder : std::as_const(folders))
        InterruptedWork::removeAbandonedFolders(QDir(folder).absolutePath(), QString::fromLatin1(kPartFolderPrefix));
}

ShippedFiles::LeftOut ShippedFiles::withoutEdition(const QString &file)
{
    return {file, QStringLiteral("non se ne legge la versione (file danneggiato o non del programma)")};
}

QString ShippedFiles::leftOutText(const Damaged &damaged)
{
    QStringList parts;
    if (const QString shipped = shippedLeftOutText(damaged); !shipped.isEmpty())
        parts << shipped;
    if (!damaged.placesTaken.isEmpty())
        parts << placesTakenText(damaged.placesTaken);
    if (!damaged.waysTaken.isEmpty()) {
        const bool one = damaged.waysTaken.size() == 1;
        parts << (one ? QStringLiteral("Attenzione: nella cartella del programma, dove va una cartella di file forniti "
                                       "con il programma, c'è qualcosa che non è una cartella:")
                      : QStringLiteral("Attenzione: nella cartella del programma, dove vanno alcune cartelle di file "
                                       "forniti con il programma, c'è qualcosa che non è una cartella:"))
                       + QStringLiteral("\n%1\nI file forniti che vi vanno non sono stati messi al loro posto. Per "
                                        "averli togliere o rinominare quanto indicato, poi avviare di nuovo il "
                                        "programma.")
                             .arg(fileLines(damaged.waysTaken));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString ShippedFiles::placesTakenText(const QList<LeftOut> &placesTaken)
{
    const bool one = placesTaken.size() == 1;
    return (one ? QStringLiteral("Attenzione: nella cartella del programma, dove va un file fornito con il programma, "
                              "c'è qualcosa che non è un file utilizzabile:")
             : QStringLiteral("Attenzione: nella cartella del programma, dove vanno alcuni file forniti con il "
                              "programma, c'è qualcosa che non è un file utilizzabile:"))
        + QStringLiteral("\n%1\n%2 Per %3 togliere o rinominare quanto indicato, poi avviare di nuovo il programma.")
              .arg(fileLines(placesTaken),
                   one ? QStringLiteral("Il file fornito non è stato messo al suo posto.")
                       : QStringLiteral("I file forniti non sono stati messi al loro posto."),
                   one ? QStringLiteral("averlo") : QStringLiteral("averli"));
}

QString ShippedFiles::shippedLeftOutText(const Damaged &damaged)
{
    if (damaged.otherFiles.isEmpty() && damaged.besideArchives.isEmpty())
        return {};
    if (damaged.otherFiles.isEmpty()) {
        return QStringLiteral("Attenzione: l'aggiornamento degli Archivi fornito con il programma non si può usare "
                              "e non è stato usato:\n%1\n"
                              "Si continua a lavorare con gli Archivi attuali. Per avere l'aggiornamento chiedere "
                              "all'amministratore del sistema di riparare l'installazione del programma (reinstallarlo).")
            .arg(fileLines(damaged.besideArchives));
    }
    const QList<LeftOut> files = damaged.besideArchives + damaged.otherFiles;
    const bool one = files.size() == 1;
    // A first start has nothing of its own to go on with, save the
    // archives an administrator may have put in the folder beforehand.
    QString goingOn = QStringLiteral("Si continua a lavorare con i file che la cartella del programma già contiene e "
                                     "con gli Archivi attuali.");
    if (damaged.firstStart) {
        goingOn = QStringLiteral("Questo primo avvio ha preparato la cartella del programma senza %1%2.")
                      .arg(one ? QStringLiteral("quel file") : QStringLiteral("quei file"),
                           damaged.besideArchives.isEmpty() ? QString()
                                                            : QStringLiteral(", con gli Archivi che vi erano già"));
    }
    return (one ? QStringLiteral("Attenzione: un file fornito con il programma non si può usare e non è stato usato:")
                : QStringLiteral("Attenzione: alcuni file forniti con il programma non si possono usare e non sono "
                                 "stati usati:"))
         + QStringLiteral("\n%1\n%2 Per avere %3 chiedere all'amministratore del sistema di riparare "
                          "l'installazione del programma (reinstallarlo).")
               .arg(fileLines(files), goingOn,
                    one ? QStringLiteral("il file fornito") : QStringLiteral("i file forniti"));
}

QString ShippedFiles::noArchiveText(const QList<LeftOut> &files)
{
    return QStringLiteral("Impossibile creare gli Archivi: non si può usare %1 con il programma:\n%2\n\n"
                          "Non è stato creato alcun Archivio. Riparare l'installazione del programma "
                          "(reinstallarlo), poi avviarlo di nuovo.")
        .arg(files.size() == 1 ? QStringLiteral("il database fornito") : QStringLiteral("i database forniti"),
             fileLines(files));
}

ShippedFiles::Damaged ShippedFiles::deliver() const
{
    const QString settingsFile = QString::fromLatin1(ProgramSettings::kFileName);
    const QString settingsTarget = m_program.filePath(settingsFile);
    const QString recordFile = m_program.filePath(QString::fromLatin1(kRecordFile));
    Damaged damaged;
    const Entry settingsPlace = entryAt(settingsTarget);
    damaged.firstStart = settingsPlace.state == Entry::State::Absent;
    // No program starts without its settings file: something else in its
    // place (a link to a share not mounted, a pipe, a folder) stops every
    // start, and nothing is put over it.
    if (settingsPlace.state == Entry::State::Unusable) {
        throw FileError(shown(settingsTarget),
                        settingsPlace.reason
                            + QStringLiteral("\nÈ il File di Impostazioni, senza il quale il programma non si "
                                             "avvia: togliere o rinominare quanto indicato, o rendere raggiungibile il "
                                             "file a cui porta il collegamento, poi avviare di nuovo il programma."));
    }
    // A record whose place holds something else is not read, nor written
    // over: the start goes on as in a folder without a record.
    const Entry recordPlace = entryAt(recordFile);
    const bool recordUsable = recordPlace.state != Entry::State::Unusable;
    if (!recordUsable)
        damaged.placesTaken << LeftOut{recordFile, recordPlace.reason + QStringLiteral(" (vi va il registro dei file "
                                                                                     "forniti in questa cartella)")};
    const Hashes last = recordUsable ? readRecord(recordFile) : Hashes();
    // Without its list a first start cannot know every file the package
    // ships; a later start goes on with the files the shared folder holds,
    // as with any shipped file it cannot use.
    QString listProblem;
    const std::optional<QStringList> listed = listedFiles(&listProblem);
    if (!listed && damaged.firstStart) {
        throw FileError(shown(m_list), listProblem + QStringLiteral("\nÈ l'elenco dei file forniti con il programma: "
                                                                   "riparare l'installazione del programma "
                                                                   "(reinstallarlo), poi avviarlo di nuovo."));
    }
    if (!listed)
        damaged.otherFiles << LeftOut{m_list, listProblem + QStringLiteral(" (è l'elenco dei file forniti con il programma)")};
    const QStringList files = shippedFiles(last.keys(), listed.value_or(QStringList()));
    removeLeftCopies(files);

    PartFolders parts;
    Hashes record;
    QSet<QString> waysTaken;
    for (const QString &relative : files) {
        const QString source = m_shared.filePath(relative);
        const QString target = m_program.filePath(relative);
        const bool isSettings = relative == settingsFile;
        const QString archive = archiveOfShippedCopy(target);
        QString unusable;
        const std::optional<QByteArray> data = shippedContents(source, &unusable);
        if (!data && archive.isEmpty()) {
            // Left out, with the copy the program folder holds (or none)
            // and its record as they were, so that a sound package is taken
            // as if this one had never been there. A first start cannot go
            // without the settings file.
            if (isSettings && damaged.firstStart) {
                throw FileError(shown(source), unusable + QStringLiteral("\nRiparare l'installazione del programma "
                                                                         "(reinstallarlo), poi avviarlo di nuovo."));
            }
            damaged.otherFiles << LeftOut{source, unusable};
            if (last.contains(relative))
                record.insert(relative, last.value(relative));
            continue;
        }
        // Where a folder of the copy's way goes stands something else (a
        // file, a link that leads nowhere): named once, and none of the
        // copies that go there is made or recorded.
        bool wayTaken = false;
        for (qsizetype slash = relative.indexOf(u'/'); slash > 0 && !wayTaken; slash = relative.indexOf(u'/', slash + 1)) {
            const QString folder = m_program.filePath(relative.left(slash));
            if (const std::optional<QString> why = folderTaken(folder)) {
                if (!waysTaken.contains(folder))
                    damaged.waysTaken << LeftOut{folder, *why};
                waysTaken.insert(folder);
                wayTaken = true;
            }
        }
        if (wayTaken)
            continue;
        // Where the copy goes stands something that is not a file (a folder,
        // a link that leads nowhere, a pipe, which is never opened): it is
        // left as it is and said at each start. No copy is there, and the
        // record says none was delivered, so that the start after it is
        // taken away puts the shipped file in its place. Where the start is
        // to make a missing archive of the copy (a first start), it stops.
        const Entry place = entryAt(target);
        const QFileInfo standing(target);
        if (place.state == Entry::State::Unusable && (standing.exists() || standing.isSymLink())) {
            if (!archive.isEmpty() && !isThere(archive)) {
                throw FileError(shown(target),
                                place.reason
                                    + QStringLiteral("\nAl suo posto va il database fornito con il programma, da cui "
                                                     "si crea l'Archivio che manca: togliere o rinominare quanto "
                                                     "indicato, poi avviare di nuovo il programma."));
            }
            damaged.placesTaken << LeftOut{target, place.reason};
            continue;
        }
        const QByteArray shipped =
            data ? QCryptographicHash::hash(*data, QCryptographicHash::Sha256).toHex() : QByteArray();
        const Delivery delivery = deliveryOf(source, target, isSettings, shipped, last.value(relative));
        if (delivery.damage != Delivery::Damage::None) {
            const LeftOut leftOut = data ? withoutEdition(source) : LeftOut{source, unusable};
            (delivery.damage == Delivery::Damage::BesideArchive ? damaged.besideArchives : damaged.noArchive) << leftOut;
        }
        if (delivery.place) {
            const QString folder = QFileInfo(target).absolutePath();
            if (const std::optional<FolderFailure> failure = makeFolder(folder))
                throw FileError(shownShort(failure->path), failure->reason);
            if (folder != m_program.absolutePath())
                GroupShare::share(folder);
            // The settings file holds the database password: its owner's only.
            // The other shipped files may be read-only; their copies are the
            // owner's to change (a layout the user edits). In a folder its
            // group shares, each is the group's as it is the owner's.
            const QFile::Permissions permissions = GroupShare::permissionsIn(
                folder, isSettings ? kOwnerOnly : QFile::permissions(source) | QFile::WriteOwner | QFile::WriteUser);
            placeWhole(parts, target, *data, permissions);
        }
        if (!delivery.recorded.isEmpty())
            record.insert(relative, delivery.recorded);
    }
    // The record holds no secret: every user of a folder several users share
    // reads it.
    if (recordUsable && (record != last || !isThere(recordFile)))
        placeWhole(parts, recordFile, recordText(record), kOwnerOnly | QFile::ReadGroup | QFile::ReadOther);
    else if (recordUsable)
        GroupShare::share(recordFile); // one an earlier build left its owner's alone

    return damaged;
}

} // namespace amb
