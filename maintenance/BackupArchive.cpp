#include "BackupArchive.h"

#include "ArchiveFiles.h"
#include "Database.h"
#include "FileHandles.h"
#include "GroupShare.h"
#include "IntegrityCheck.h"
#include "InterruptedWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cerrno>
#include <limits>
#include <optional>

namespace amb::maint {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::function<qint64(const QString &)> &freeSpaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

// The bytes that can still be written in `folder`; -1 when not known.
qint64 freeSpace(const QString &folder)
{
    if (const auto &probe = freeSpaceProbe())
        return probe(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Italian).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Whether the packed archive holds exactly the files, whole.
void checkBackup(const QString &zipPath, const QList<zip::ZipInput> &inputs)
{
    zip::ZipReader reader(zipPath);
    const QList<zip::ZipEntry> &entries = reader.entries();
    if (entries.size() != inputs.size())
        throw zip::ZipError(QStringLiteral("%1: numero di file errato").arg(shown(zipPath)));
    for (int i = 0; i < inputs.size(); ++i) {
        if (entries.at(i).name != inputs.at(i).entryName || entries.at(i).size != QFileInfo(inputs.at(i).filePath).size())
            throw zip::ZipError(QStringLiteral("%1: %2 non corrisponde").arg(shown(zipPath), inputs.at(i).entryName));
    }
    reader.verify();
}

} // namespace

ArchiveUnavailable::ArchiveUnavailable(const QString &fileName, std::source_location where)
    : Error(fileName, where)
{
}

RestoreError::RestoreError(Kind kind, const QString &message, std::source_location where)
    : Error(message, where)
    , m_kind(kind)
{
}

RestoreError::RestoreError(Kind kind, const QString &message, const Error &cause, std::source_location where)
    : Error(message, cause, where)
    , m_kind(kind)
{
}

QStringList BackupArchive::archiveFiles()
{
    QStringList files;
    for (const ArchiveName &archive : archiveNames())
        files << archive.file;
    return files;
}

void BackupArchive::create(const QString &programFolder, const QString &zipPath, const zip::Progress &progress)
{
    const QDir program(programFolder);
    QList<zip::ZipInput> inputs;
    for (const QString &file : archiveFiles()) {
        const QString path = program.filePath(file);
        QFile probe(path);
        if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
            throw ArchiveUnavailable(path);
        inputs.append({file, path});
    }

    // The archive is written in a work folder beside the backup, which goes
    // on every way out; one left by a backup cut short goes first.
    const QString target = QFileInfo(zipPath).absolutePath();
    InterruptedWork::removeAbandonedFolders(target, QString::fromLatin1(InterruptedWork::kBackupPrefix));
    const WorkFolder work(target, QString::fromLatin1(InterruptedWork::kBackupPrefix));
    const QString temporary = work.filePath(QFileInfo(zipPath).fileName());
    zip::ZipWriter::write(temporary, inputs, kCompressionLevel, progress);
    checkpoint("backup-written");
    checkBackup(temporary, inputs);
    // In a folder its group shares the backup is the group's, as every file
    // the programs make there, whatever it replaces.
    GroupShare::share(temporary);
    FileSteps::syncFile(temporary);
    FileSteps::replace(temporary, zipPath);
    GroupShare::share(zipPath);
}

void BackupArchive::setFreeSpaceProbe(std::function<qint64(const QString &folder)> probe)
{
    freeSpaceProbe() = std::move(probe);
}

void BackupArchive::restore(const QString &programFolder, const QString &zipPath, const QString &password,
                            const std::function<bool()> &archivesFree, const zip::Progress &progress)
{
    using Kind = RestoreError::Kind;
    std::unique_ptr<zip::ZipReader> reader;
    try {
        reader = std::make_unique<zip::ZipReader>(zipPath);
    } catch (const zip::ZipError &error) {
        throw RestoreError(error.permissionDenied() ? Kind::PermissionDenied : Kind::NotABackup, error.message(),
                           error);
    }

    // The whole list first: one entry that is not an archive refuses it all.
    const QStringList accepted = archiveFiles();
    QList<QPair<zip::ZipEntry, QString>> chosen; // entry, archive file it becomes
    for (const zip::ZipEntry &entry : reader->entries()) {
        const QString raw = QString::fromLatin1(entry.rawName);
        QString archive;
        for (const QString &file : accepted) {
            if (raw.compare(file, Qt::CaseInsensitive) == 0)
                archive = file;
        }
        if (archive.isEmpty())
            throw RestoreError(Kind::ForeignEntries, QStringLiteral("Voce non ammessa: %1").arg(entry.name));
        for (const auto &already : std::as_const(chosen)) {
            if (already.second == archive)
                throw RestoreError(Kind::ForeignEntries, QStringLiteral("Voce ripetuta: %1").arg(entry.name));
        }
        if (entry.encrypted)
            throw RestoreError(Kind::NotABackup, QStringLiteral("%1: file cifrato").arg(entry.name));
        chosen.append({entry, archive});
    }
    if (chosen.isEmpty())
        throw RestoreError(Kind::ForeignEntries, QStringLiteral("Nessun archivio nel file"));

    // Each archive is unpacked beside the program's before any takes its
    // place: the folder must have room for all of them, as each declares.
    qint64 needed = 0;
    for (const auto &pair : std::as_const(chosen)) {
        if (pair.first.size < 0 || pair.first.size > std::numeric_limits<qint64>::max() / 4)
            throw RestoreError(Kind::NoSpace, QStringLiteral("%1: dimensione dichiarata non valida").arg(pair.first.name));
        needed += pair.first.size;
    }
    const qint64 available = freeSpace(programFolder);
    if (available >= 0 && needed > available) {
        throw RestoreError(Kind::NoSpace, QStringLiteral("servono %1 MB, disponibili %2 MB")
                                              .arg(megabytes(needed), megabytes(available)));
    }

    std::optional<WorkFolder> unpacked;
    try {
        unpacked.emplace(programFolder, QString::fromLatin1(InterruptedWork::kRestorePrefix));
    } catch (const FileError &error) {
        throw RestoreError(Kind::Failed, error.message(), error);
    }
    try {
        qint64 done = 0;
        const qint64 total = reader->totalSize();
        for (const auto &[entry, archive] : std::as_const(chosen)) {
            // The reader stops as soon as an entry yields more than it declares.
            reader->extract(entry, unpacked->filePath(archive), progress, done, total);
            // An archive that takes the place of one is given its
            // permissions; one that was missing is, in a folder its group
            // shares, the group's.
            GroupShare::share(unpacked->filePath(archive));
            done += entry.size;
        }
    } catch (const zip::ZipError &error) {
        // A file the program folder could not take is no fault of the backup.
        const int system = error.systemCode();
        const Kind kind = files::noRoom(system) ? Kind::NoSpace
                        : system != 0           ? Kind::Failed
                                                : Kind::NotABackup;
        throw RestoreError(kind, error.message(), error);
    }
    reader.reset();
    checkpoint("restore-unpacked");

    for (const auto &pair : std::as_const(chosen)) {
        const QString path = unpacked->filePath(pair.second);
        try {
            IntegrityCheck::require(path, password);
        } catch (const DbError &error) {
            // The temporary folder means nothing to the user: name the archive.
            QString text = error.message();
            const QString prefix = shown(path) + QStringLiteral(": ");
            if (text.startsWith(prefix))
                text = text.mid(prefix.size());
            throw RestoreError(Kind::DamagedArchive, QStringLiteral("%1: %2").arg(pair.second, text), error);
        }
    }

    if (!archivesFree())
        throw RestoreError(Kind::ArchivesBusy, QString());

    QStringList archives;
    for (const auto &pair : std::as_const(chosen))
        archives << pair.second;
    // From the journal on, the restore is finished at the next start if it
    // is cut short here: the work folder is the journal's. The journal syncs
    // the unpacked archives and the work folder before it is written.
    std::optional<RestoreJournal> journal;
    try {
        journal.emplace(programFolder, unpacked->name(), archives);
    } catch (const FileError &error) {
        throw RestoreError(Kind::Failed, error.message(), error);
    }
    unpacked->keep();
    checkpoint("restore-journal-written");
    try {
        journal->complete([](int replaced) { checkpoint(QByteArray("restore-replaced-" + QByteArray::number(replaced)).constData()); });
    } catch (const FileError &error) {
        throw RestoreError(Kind::Unfinished, error.message(), error);
    }
}

} // namespace amb::maint
