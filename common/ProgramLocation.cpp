#include "ProgramLocation.h"

#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace amb {

namespace {

// The copy of a file being prepared, beside its final place; a start cut
// short leaves it behind and the next start removes it.
const QString kPartSuffix = QStringLiteral(".preparazione-");

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

QString defaultProgramFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("ambrivo-v"));
}

void removeParts(const QString &folder)
{
    QDirIterator parts(folder, {QLatin1Char('*') + kPartSuffix + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (parts.hasNext())
        QFile::remove(parts.next());
}

// The archive a shipped copy ("data2.mdb") becomes at the first start
// ("data.mdb"); empty for any other file. A copy whose archive is there is
// not shipped again: it would stand for an update waiting.
QString archiveOfShippedCopy(const QString &path)
{
    const QString suffix = QStringLiteral("2.mdb");
    return path.endsWith(suffix) ? path.chopped(suffix.size()) + QStringLiteral(".mdb") : QString();
}

// Copies `from` to `to` through a part file that takes the final name only
// once every byte is written.
bool copyWhole(const QString &from, const QString &to, QFile::Permissions permissions, QString *why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *why = source.errorString();
        return false;
    }
    const QByteArray data = source.readAll();
    const QString part = to + kPartSuffix + QString::number(QCoreApplication::applicationPid());
    QFile target(part);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *why = target.errorString();
        return false;
    }
    const bool written = target.write(data) == data.size() && target.flush();
    if (!written)
        *why = target.errorString();
    target.close();
    if (written && target.setPermissions(permissions) && (QFile::rename(part, to) || QFileInfo::exists(to)))
        return true;
    if (written)
        *why = QStringLiteral("impossibile rinominare %1").arg(QDir::toNativeSeparators(part));
    QFile::remove(part);
    return false;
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
    const QString shared = installation.value(QStringLiteral("Installazione/DatiCondivisi")).toString();
    location.m_sharedFolder = QDir::cleanPath(executable.absoluteFilePath(shared.isEmpty() ? QStringLiteral(".") : shared));
    const QString named = installation.value(QStringLiteral("Installazione/CartellaProgramma")).toString().trimmed();
    location.m_programFolder = QDir::cleanPath(named.isEmpty() ? defaultProgramFolder() : named);
    return location;
}

bool ProgramLocation::prepare(QString *error) const
{
    const QDir program(m_programFolder);
    const QString settingsFile = QString::fromLatin1(ProgramSettings::kFileName);
    if (!isInstalled() || QFileInfo::exists(program.filePath(settingsFile)))
        return true;

    const auto failed = [&](const QString &why) {
        if (error) {
            *error = QStringLiteral("Impossibile preparare la cartella del programma %1:\n%2")
                         .arg(QDir::toNativeSeparators(m_programFolder), why);
        }
        return false;
    };
    if (!program.exists()) {
        if (!QDir().mkpath(m_programFolder))
            return failed(QStringLiteral("impossibile creare la cartella"));
        QFile::setPermissions(m_programFolder, kOwnerOnly | QFile::ExeOwner | QFile::ExeUser);
    }
    removeParts(m_programFolder);

    const QDir shared(m_sharedFolder);
    if (!QFileInfo(shared.filePath(settingsFile)).isFile())
        return failed(QStringLiteral("file %1 non trovato").arg(QDir::toNativeSeparators(shared.filePath(settingsFile))));
    QStringList files;
    QDirIterator walk(m_sharedFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = shared.relativeFilePath(walk.next());
        if (relative != settingsFile)
            files << relative;
    }
    files.sort();
    files << settingsFile;

    for (const QString &relative : std::as_const(files)) {
        const QString target = program.filePath(relative);
        if (QFileInfo::exists(target) || QFileInfo::exists(archiveOfShippedCopy(target)))
            continue;
        if (!QDir().mkpath(QFileInfo(target).path()))
            return failed(QStringLiteral("impossibile creare la cartella %1").arg(QFileInfo(target).path()));
        const QString source = shared.filePath(relative);
        // Shipped files may be read-only; their copies are the owner's to change.
        const QFile::Permissions permissions = relative == settingsFile
                                                   ? kOwnerOnly
                                                   : QFile::permissions(source) | QFile::WriteOwner | QFile::WriteUser;
        QString why;
        if (!copyWhole(source, target, permissions, &why))
            return failed(QDir::toNativeSeparators(relative) + QStringLiteral(": ") + why);
    }
    return true;
}

} // namespace amb
