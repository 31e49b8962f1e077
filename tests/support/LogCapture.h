#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records what the program writes to its log (warnings and above, with the
// category's name in front) for as long as it lives, in place of printing it.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker locker(&mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&record);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // "ambrivo.maintenance: <message>", one entry for each message.
    QStringList messages() const
    {
        QMutexLocker locker(&mutex());
        return lines();
    }
    QString text() const { return messages().join(QLatin1Char('\n')); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        QMutexLocker locker(&mutex());
        lines() << QStringLiteral("%1: %2").arg(QString::fromUtf8(context.category ? context.category : ""), message);
    }
    static QMutex &mutex()
    {
        static QMutex shared;
        return shared;
    }
    static QStringList &lines()
    {
        static QStringList shared;
        return shared;
    }

    QtMessageHandler m_previous = nullptr;
};
