#include "DataSourceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "AtomicFile.h"
#include "FileHandles.h"

namespace amb::shell {

std::optional<DataSource> DataSourceFile::read(const QString &path, DataSource *partial, bool *exists,
                                                std::optional<QString> *refusedFolder, QString *unusable)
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
    if (!files::openRegularToRead(file))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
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

bool DataSourceFile::write(const QString &path, const DataSource &source)
{
    return writeWholeFile(path, source.dataFolder.toLocal8Bit() + "\r\n" + QByteArray::number(source.installType) + "\r\n");
}

} // namespace amb::shell
