#include "ProgramSettings.h"

#include <QDir>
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

std::optional<QString> ProgramSettings::databasePassword() const
{
    if (!QFileInfo(m_path).isFile())
        return std::nullopt;
    QSettings settings(m_path, QSettings::IniFormat);
    if (!settings.contains(kPasswordKey))
        return std::nullopt;
    return settings.value(kPasswordKey).toString();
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

void ProgramSettings::setValue(const QString &key, const QString &value)
{
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace amb
