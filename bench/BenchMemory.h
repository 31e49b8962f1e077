#pragma once

// Shared by the benchmarks that measure memory: the process's resident
// memory, now or at its peak, as Linux reports it.
#include <QByteArray>
#include <QFile>
#include <QList>

namespace bench {

// The value of one line of /proc/self/status in KB: "VmRSS:" for the
// resident memory now, "VmHWM:" for its peak; 0 when it cannot be read.
inline qint64 memoryKb(const char *line)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &text : status.readAll().split('\n')) {
        if (text.startsWith(line))
            return text.mid(qstrlen(line)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace bench
