#pragma once

#include <QDir>
#include <QString>

namespace amb {

// The folder the program's temporary files go in (the database engine's
// sorts, the pages of a long print): TMPDIR, otherwise /tmp, as the system
// resolves it; as it is named when it is not there, so that the failure to
// use it names it (it is never the working folder).
inline QString temporaryFolder()
{
    const QString resolved = QDir::tempPath();
    if (!resolved.isEmpty())
        return resolved;
    const QString named = qEnvironmentVariable("TMPDIR");
    return QDir::cleanPath(QDir(named.isEmpty() ? QStringLiteral("/tmp") : named).absolutePath());
}

} // namespace amb
