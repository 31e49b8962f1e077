#include "NameOnlyIconProvider.h"

#include <QFileInfo>

namespace amb::ui {

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    // Qt tells a folder or a drive apart by its path and its status alone.
    if (info.isDir())
        return QFileIconProvider::type(info);
    const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

NameOnlyIconProvider *NameOnlyIconProvider::shared()
{
    static auto *const provider = new NameOnlyIconProvider;
    return provider;
}

} // namespace amb::ui
