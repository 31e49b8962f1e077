/*
 * Reads and writes the settings INI file in the program folder through a QSettings opened anew on
 * each call.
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

// Answers no value, rather than an empty text, when the file or the key is missing, so an empty
// password is told apart from none.
std::optional<QString> ProgramSettings::databasePassword() const
{
    if (!QFileInfo(m_path).isFile())
        return std::nullopt;
    QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.contains(kPasswordKey))
        return std::nullopt;
    return settings.value(kPasswordKey).toString();
}

// Empty when the file is absent or opens for reading; only a file that exists and cannot be opened
// gives the message.
QString ProgramSettings::readProblem() const
{
    QFile file(m_path);
    if (!file.exists() || file.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("Impossibile leggere il File di Impostazioni %1:\n%2\n"
                          "Verificare i permessi del file: deve poterlo leggere ogni utente del programma.")
        .arg(files::shown(m_path), file.errorString());
}

void ProgramSettings::setDatabasePassword(const QString &password)
{
    setValue(kPasswordKey, password);
}

QString ProgramSettings::value(const QString &key, const QString &fallback) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

// After the sync, keeps only the owner-only and group read/write bits the file already has, and
// lets GroupShare::permissionsIn choose from these and the file's folder what is set.
void ProgramSettings::setValue(const QString &key, const QString &value)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    const QFile::Permissions own = QFile::permissions(m_path) & (files::kOwnerOnly | QFile::ReadGroup | QFile::WriteGroup);
    QFile::setPermissions(m_path, GroupShare::permissionsIn(QFileInfo(m_path).absolutePath(), own));
}

} // namespace amb
