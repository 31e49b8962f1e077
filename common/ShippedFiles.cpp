#include "ShippedFiles.h"

#include "ArchiveNames.h"
#include "AtomicFile.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "ProgramSettings.h"
#include "TestHook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace amb {

using namespace files;

namespace {

// The copy of a file being written, beside its final place.
const QString kPartSuffix = QStringLiteral(".preparazione-");

TestHook<const QString &> beforePlaceHook;

// Each shipped file (relative to the folders) with the hash of its contents.
using Hashes = QMap<QString, QByteArray>;

// The hash of a file's contents; empty when it cannot be read.
QByteArray contentHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1: %2").arg(shown(path), file.errorString()));
    return data;
}

// Removes a file when it goes out of scope, unless kept.
class PartFile
{
public:
    explicit PartFile(QString path)
        : m_path(std::move(path))
    {
    }
    ~PartFile()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QString path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// Puts `data` at `target` whole: written beside it, synced, and given the
// target's name in one step (replacing a file there). The copy beside it is
// removed on every way out.
void placeWhole(const QString &target, const QByteArray &data, QFile::Permissions permissions)
{
    PartFile part(target + kPartSuffix + QString::number(QCoreApplication::applicationPid()));
    {
        QFile file(part.path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw FileError(QStringLiteral("%1: %2").arg(shown(part.path()), file.errorString()));
        if (file.write(data) != data.size())
            throw FileError(QStringLiteral("%1: %2").arg(shown(part.path()), file.errorString()));
    }
    FileSteps::syncFile(part.path());
    if (!QFile::setPermissions(part.path(), permissions))
        throw FileError(QStringLiteral("%1: impossibile impostare i permessi").arg(shown(part.path())));
    beforePlaceHook.run(target);
    FileSteps::replace(part.path(), target);
    part.keep();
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
    if (!file.open(QIODevice::ReadOnly))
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
// place, and the hash the record keeps for it (none: no record yet).
struct Delivery
{
    bool place = false;
    QByteArray recorded;
};

// `shipped`: the hash of the shipped file; `last`: the hash of the copy last
// delivered (empty: no record of one).
Delivery deliveryOf(const QString &target, bool isSettings, const QByteArray &shipped, const QByteArray &last)
{
    if (isSettings)
        return {!QFileInfo::exists(target), shipped};
    // Nothing new was shipped: a copy the user removed stays removed.
    if (last == shipped)
        return {false, shipped};
    const QString archive = archiveOfShippedCopy(target);
    if (!QFileInfo::exists(target)) {
        // A shipped database with no record of it beside its archive (a
        // first start on archives the user brought, a folder prepared before
        // the record was kept): the archive stands for this edition, so no
        // update is asked for.
        const bool archiveOfThisEdition = last.isEmpty() && !archive.isEmpty() && QFileInfo::exists(archive);
        return {!archiveOfThisEdition, shipped};
    }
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

} // namespace

ShippedFiles::ShippedFiles(const QString &sharedFolder, const QString &programFolder)
    : m_shared(sharedFolder)
    , m_program(programFolder)
{
}

void ShippedFiles::setBeforePlaceHook(std::function<void(const QString &)> hook)
{
    beforePlaceHook.set(std::move(hook));
}

QStringList ShippedFiles::shippedFiles() const
{
    const QString settingsFile = QString::fromLatin1(ProgramSettings::kFileName);
    if (!QFileInfo(m_shared.filePath(settingsFile)).isFile())
        throw FileError(QStringLiteral("file %1 non trovato").arg(shown(m_shared.filePath(settingsFile))));
    QStringList files;
    QDirIterator walk(m_shared.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = m_shared.relativeFilePath(walk.next());
        if (relative != settingsFile)
            files << relative;
    }
    files.sort();
    files << settingsFile;
    return files;
}

// A copy that a start cut short left beside its place. Only the folders the
// shipped files go to are looked at: the rest of the program folder is the
// user's.
void ShippedFiles::removeLeftCopies(const QStringList &files) const
{
    QSet<QString> folders{m_program.path()};
    for (const QString &relative : files)
        folders.insert(QFileInfo(m_program.filePath(relative)).path());
    const QStringList pattern{QLatin1Char('*') + kPartSuffix + QLatin1Char('*')};
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList parts = dir.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &part : parts)
            FileSteps::removeIfPresent(dir.filePath(part));
    }
}

void ShippedFiles::deliver() const
{
    const QString settingsFile = QString::fromLatin1(ProgramSettings::kFileName);
    const QStringList files = shippedFiles();
    removeLeftCopies(files);

    const QString recordFile = m_program.filePath(QString::fromLatin1(kRecordFile));
    const Hashes last = readRecord(recordFile);
    Hashes record;
    for (const QString &relative : files) {
        const QString source = m_shared.filePath(relative);
        const QByteArray data = readWhole(source);
        const QByteArray shipped = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        const QString target = m_program.filePath(relative);
        const bool isSettings = relative == settingsFile;
        const Delivery delivery = deliveryOf(target, isSettings, shipped, last.value(relative));
        if (delivery.place) {
            const QString folder = QFileInfo(target).path();
            if (!QDir().mkpath(folder))
                throw FileError(QStringLiteral("impossibile creare la cartella %1").arg(shown(folder)));
            if (folder != m_program.path())
                GroupShare::share(folder);
            // The settings file holds the database password: its owner's only.
            // The other shipped files may be read-only; their copies are the
            // owner's to change (a layout the user edits). In a folder its
            // group shares, each is the group's as it is the owner's.
            const QFile::Permissions permissions = GroupShare::permissionsIn(
                folder, isSettings ? kOwnerOnly : QFile::permissions(source) | QFile::WriteOwner | QFile::WriteUser);
            placeWhole(target, data, permissions);
        }
        if (!delivery.recorded.isEmpty())
            record.insert(relative, delivery.recorded);
    }
    // The record holds no secret: every user of a folder several users share
    // reads it.
    if (record != last || !QFileInfo::exists(recordFile))
        placeWhole(recordFile, recordText(record), kOwnerOnly | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace amb
