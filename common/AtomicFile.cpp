#include "AtomicFile.h"

#include <QSaveFile>

namespace amb {

bool writeWholeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // Unbuffered, so that a write that stops short says so here: a buffered
    // one reports the whole size and its flush at commit ignores a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 step = file.write(data.constData() + written, data.size() - written);
        if (step <= 0) {
            if (error)
                *error = file.errorString();
            file.cancelWriting();
            file.commit();
            return false;
        }
        written += step;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace amb
