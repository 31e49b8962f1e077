#include "DataSourceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "AtomicFile.h"
#include "FileHandles.h"

#include <fcntl.h>
#include <unistd.h>

namespace amb::shell {

std::optional<DataSource> DataSourceFile::read(const QString &path, DataSource *partial, bool *exists,
                                                std::optional<QString> *refusedFolder, QString *unusable,
                                                QString *unreadable)
{
    const files::Entry place = files::entryAt(path);
    if (exists)
        *exists = place.state == files::Entry::State::There;
    if (place.state == files::Entry::State::Unusable) {
        if (unusable)
            *unusable = place.reason;
        return std::nullopt;
    }
    QFile file(path);
    files::Entry opened;
    if (!files::openRegularToRead(file, &opened)) {
        if (unreadable)
            *unreadable = opened.reason;
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (unreadable)
            *unreadable = file.errorString();
        return std::nullopt;
    }
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty()))
        return std::nullopt;
    DataSource source;
    source.dataFolder = QString::fromLocal8Bit(lines[0]);
    if (!QDir::isAbsolutePath(source.dataFolder)) {
        if (refusedFolder)
            *refusedFolder = source.dataFolder;
        return std::nullopt;
    }
    if (partial)
        partial->dataFolder = source.dataFolder;
    if (lines.size() < 2)
        return std::nullopt;
    bool ok = false;
    source.installType = QString::fromLatin1(lines[1]).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return source;
}

bool DataSourceFile::write(const QString &path, const DataSource &source, QString *error)
{
    QString saveError;
    if (writeWholeFile(path, source.dataFolder.toLocal8Bit() + "\r\n" + QByteArray::number(source.installType) + "\r\n",
                       &saveError))
        return true;
    if (error) {
        // The system's reason, of the file or of its folder, whichever refuses.
        const QByteArray file = QFile::encodeName(path);
        const QString folder = QFileInfo(path).absolutePath();
        const auto refused = [](const QByteArray &at, int mode) {
            return ::faccessat(AT_FDCWD, at.constData(), mode, AT_EACCESS) != 0;
        };
        if (!refused(file, F_OK) && refused(file, W_OK))
            *error = QStringLiteral("il file non si può scrivere (errore del sistema: %1)").arg(files::systemError());
        else if (refused(QFile::encodeName(folder), W_OK))
            *error = QStringLiteral("la cartella %1 non si può scrivere (errore del sistema: %2)")
                         .arg(files::shown(folder), files::systemError());
        else
            *error = saveError;
    }
    return false;
}

} // namespace amb::shell
