/*
 * Reads and writes the program folder's settings file through QSettings in INI format, at the path
 * the constructor builds once. Every read first checks with files::entryAt that a regular file
 * stands there, so a missing file or anything else in its place gives no value or the fallback,
 * and readProblem turns that check into an Italian message for the start. Every write goes through
 * setValue, which resets the file's permissions after each sync.
 */
#include "ProgramSettings.h"

#include "FileHandles.h"
#include "GroupShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace amb {

namespace {
const QString kPasswordKey = QStringLiteral("Database/Password");
}

ProgramSettings::ProgramSettings(const QString &programFolder)
    : m_path(QDir(programFolder).filePath(QString::fromLatin1(kFileName)))
{
}

// Returns nullopt only when the key is absent; a key present but empty comes back as an empty
// string, so callers can tell an unset password from a blank one.
std::optional<QString> ProgramSettings::databasePassword() const
{
    if (files::entryAt(m_path).state != files::Entry::State::There)
        return std::nullopt;
    QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.contains(kPasswordKey))
        return std::nullopt;
    return settings.value(kPasswordKey).toString();
}

QString ProgramSettings::readProblem() const
{
    // Never opened unless it is a file: a pipe in its place would hold the
    // start for ever, waiting for a writer.
    const files::Entry place = files::entryAt(m_path);
    if (place.state == files::Entry::State::Absent)
        return {};
    if (place.state == files::Entry::State::Unusable) {
        return QStringLiteral("Impossibile leggere il File di Impostazioni %1:\n%2\n"
                              "Il programma non si avvia finché al suo posto non c'è un file che si può leggere: "
                              "togliere o rinominare quanto indicato, o rendere raggiungibile il file a cui porta il "
                              "collegamento, poi avviare di nuovo il programma.")
            .arg(files::shown(m_path), place.reason);
    }
    // entryAt may report a file the process still cannot open. openRegularToRead then fills
    // opened.reason, which goes into the message below.
    QFile file(m_path);
    files::Entry opened;
    if (files::openRegularToRead(file, &opened))
        return {};
    return QStringLiteral("Impossibile leggere il File di Impostazioni %1:\n%2\n"
                          "Verificare i permessi del file: deve poterlo leggere ogni utente del programma.")
        .arg(files::shown(m_path), opened.reason);
}

// Goes through setValue, so the password file gets the same permission narrowing as any other
// write.
void ProgramSettings::setDatabasePassword(const QString &password)
{
    setValue(kPasswordKey, password);
}

QString ProgramSettings::value(const QString &key, const QString &fallback) const
{
    if (files::entryAt(m_path).state != files::Entry::State::There)
        return fallback;
    QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

void ProgramSettings::setValue(const QString &key, const QString &value)
{
    // Unlike the readers, this does not check the entry first: QSettings writes whatever it can at
    // m_path.
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    // Keeps only the bits that kOwnerOnly covers plus group read and write from the current
    // permissions, dropping any bits for others. GroupShare::permissionsIn then picks the final
    // set for the file's folder.
    const QFile::Permissions own = QFile::permissions(m_path) & (files::kOwnerOnly | QFile::ReadGroup | QFile::WriteGroup);
    QFile::setPermissions(m_path, GroupShare::permissionsIn(QFileInfo(m_path).absolutePath(), own));
}

} // namespace amb
