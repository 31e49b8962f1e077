#pragma once

// A named pipe where a program expects a file, and a watch on its other
// end: a program that opens it (which would wait there for ever for a
// writer, or block in its first read) is let through at once, as the watch
// opens the writing end and closes it again, so that the reader meets the
// end of the file. A test of a start that must never open it then fails on
// opened() instead of hanging.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testfiles {

class WatchedPipe
{
public:
    // Makes the pipe at `path` (where nothing is); made() says whether it could.
    explicit WatchedPipe(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0644) == 0;
        if (m_made)
            m_watch = std::thread([this] { watch(); });
    }

    ~WatchedPipe()
    {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
    }

    WatchedPipe(const WatchedPipe &) = delete;
    WatchedPipe &operator=(const WatchedPipe &) = delete;

    bool made() const { return m_made; }
    // Whether anybody opened the pipe to read since it was made.
    bool opened() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            // Opening the writing end without waiting succeeds only while a
            // reader has the pipe open, or waits in its opening.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

// Puts at `path`, where nothing is, something that is not a file: `shape`
// "pipe" (a watched one, in `pipe`), "folder", or "link" (to a file missing
// from a folder "condivisa" beside it, as on a share not mounted). The
// reason a start gives for it, in Italian; empty when it could not be made.
inline QString putNotAFile(const QString &path, const QString &shape, std::unique_ptr<WatchedPipe> *pipe)
{
    if (shape == QLatin1String("pipe")) {
        *pipe = std::make_unique<WatchedPipe>(path);
        return (*pipe)->made() ? QStringLiteral("non è un file") : QString();
    }
    if (shape == QLatin1String("folder"))
        return QDir().mkpath(path) ? QStringLiteral("non è un file") : QString();
    const QFileInfo place(path);
    return QFile::link(place.dir().filePath(QStringLiteral("condivisa/") + place.fileName()), path)
               ? QStringLiteral("collegamento a un file inesistente")
               : QString();
}

} // namespace testfiles
