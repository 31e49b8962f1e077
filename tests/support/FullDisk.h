#pragma once

// For tests of a full disk: which folder a file open by its descriptor is
// in, so that writes there can be made to fail; and the program's
// temporary folder set for a while.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace testfiles {

// The path of the file open as `fd`, as the system names it ("" when it
// cannot say).
inline QByteArray openPath(int fd)
{
    char target[4096];
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// Whether the file open as `fd` is in `folder` (named without its last
// slash), also once it has lost its name.
inline bool isOpenIn(int fd, const QByteArray &folder)
{
    return !folder.isEmpty() && openPath(fd).startsWith(QByteArray(folder + '/'));
}

// While it lives, TMPDIR names `folder`: the program's temporary files go
// there.
class TemporaryFolderSetting
{
public:
    explicit TemporaryFolderSetting(const QString &folder)
        : m_before(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderSetting()
    {
        if (m_before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }
    TemporaryFolderSetting(const TemporaryFolderSetting &) = delete;
    TemporaryFolderSetting &operator=(const TemporaryFolderSetting &) = delete;

private:
    QByteArray m_before;
};

} // namespace testfiles
