#include "BackupArchive.h"

#include "ArchiveFiles.h"
#include "Database.h"
#include "IntegrityCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace amb::maint {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A temporary name beside `path`, hidden, that no other file has.
QString temporaryBeside(const QString &path)
{
    const QFileInfo file(path);
    return file.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp")
                                           .arg(file.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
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

ArchiveUnavailable::ArchiveUnavailable(const QString &fileName)
    : Error(fileName)
{
}

RestoreError::RestoreError(Kind kind, const QString &detail)
    : Error(detail)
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

    const QString temporary = temporaryBeside(zipPath);
    try {
        zip::ZipWriter::write(temporary, inputs, kCompressionLevel, progress);
        checkpoint("backup-written");
        checkBackup(temporary, inputs);
        ArchiveFiles::syncFile(temporary);
        ArchiveFiles::replace(temporary, zipPath);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

void BackupArchive::restore(const QString &programFolder, const QString &zipPath, const QString &password,
                            const std::function<bool()> &archivesFree, const zip::Progress &progress)
{
    using Kind = RestoreError::Kind;
    std::unique_ptr<zip::ZipReader> reader;
    try {
        reader = std::make_unique<zip::ZipReader>(zipPath);
    } catch (const zip::ZipError &error) {
        throw RestoreError(Kind::NotABackup, error.message());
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

    QTemporaryDir unpacked(QDir(programFolder).filePath(QStringLiteral(".ripristino-XXXXXX")));
    if (!unpacked.isValid())
        throw RestoreError(Kind::Failed, unpacked.errorString());
    try {
        qint64 done = 0;
        const qint64 total = reader->totalSize();
        for (const auto &[entry, archive] : std::as_const(chosen)) {
            reader->extract(entry, unpacked.filePath(archive), progress, done, total);
            done += entry.size;
        }
    } catch (const zip::ZipError &error) {
        throw RestoreError(Kind::NotABackup, error.message());
    }
    reader.reset();
    checkpoint("restore-unpacked");

    for (const auto &pair : std::as_const(chosen)) {
        const QString path = unpacked.filePath(pair.second);
        try {
            IntegrityCheck::require(path, password);
        } catch (const DbError &error) {
            // The temporary folder means nothing to the user: name the archive.
            QString text = error.message();
            const QString prefix = shown(path) + QStringLiteral(": ");
            if (text.startsWith(prefix))
                text = text.mid(prefix.size());
            throw RestoreError(Kind::DamagedArchive, QStringLiteral("%1: %2").arg(pair.second, text));
        }
    }

    if (!archivesFree())
        throw RestoreError(Kind::ArchivesBusy, QString());

    try {
        for (const auto &pair : std::as_const(chosen)) {
            const QString restored = unpacked.filePath(pair.second);
            const QString live = QDir(programFolder).filePath(pair.second);
            ArchiveFiles::syncFile(restored);
            ArchiveFiles::settleJournal(live, password);
            ArchiveFiles::replace(restored, live);
            checkpoint("restore-replaced");
        }
    } catch (const MaintenanceError &error) {
        throw RestoreError(Kind::Failed, error.message());
    }
}

} // namespace amb::maint
