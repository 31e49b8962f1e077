#pragma once

// A folder whose files give their type away only by their contents (no
// extension) beside a zip archive, and a watch that records which of its
// files anybody opens while it is listed.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace testfiles {

inline const QString kShownArchive = QStringLiteral("Backup.zip");

// Fills `folder` with a PDF, a PNG and a text file, none with an extension,
// and a zip archive.
inline void writeFilesTypedByContents(const QString &folder)
{
    const QDir dir(folder);
    writeFile(dir.filePath(QStringLiteral("fattura")), QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"));
    writeFile(dir.filePath(QStringLiteral("logo")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(dir.filePath(QStringLiteral("leggimi")), QByteArray("Archivi della ditta.\n"));
    writeFile(dir.filePath(kShownArchive), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

// Records the files of a folder that are opened from its start on (the
// folder itself and its subfolders are left out: a listing opens those).
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileOpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenWatch(const FileOpenWatch &) = delete;
    FileOpenWatch &operator=(const FileOpenWatch &) = delete;

    bool isWatching() const { return m_fd >= 0; }

    // The names of the files opened since the last call.
    QStringList openedFiles()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

} // namespace testfiles
