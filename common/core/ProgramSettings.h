#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <optional>

namespace amb {

// The settings file an installation writes into the program folder
// ("ambrivo.ini"). It holds what must not be built into the programs, such
// as the database password.
class AMB_CORE_EXPORT ProgramSettings
{
public:
    static constexpr const char *kFileName = "ambrivo.ini";

    explicit ProgramSettings(const QString &programFolder);

    QString filePath() const { return m_path; }

    // No value when the file or the entry is missing, or something that is
    // not a file stands in its place.
    std::optional<QString> databasePassword() const;
    // Why the file is there but cannot be read (it belongs to another user;
    // a pipe, a folder or a link that leads nowhere stands in its place,
    // which is never opened), in Italian; empty when it reads or is missing.
    QString readProblem() const;
    void setDatabasePassword(const QString &password);

    // `fallback` also when the file is not there as a file.
    QString value(const QString &key, const QString &fallback = QString()) const;
    // Writes the file, which holds the password: never readable by others
    // than its owner and, in a folder its group shares, the group.
    void setValue(const QString &key, const QString &value);

private:
    QString m_path;
};

} // namespace amb
