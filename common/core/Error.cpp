/*
 * Builds failures that keep where they were raised and a flat, nearest-first list of the failures
 * they answer, and logs them when shown. The cause constructor copies the given failure's place,
 * message and detail, then that failure's own causes, so no chain nests. shown() logs one line per
 * failure and returns the user's message alone.
 */
#include "Error.h"

#include "Logging.h"

namespace amb {

Error::Error(const QString &message, std::source_location where)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_where(where)
{
}

Error::Error(const QString &message, const Error &cause, std::source_location where)
    : Error(message, where)
{
    // Appending the cause before its own causes keeps the order nearest first: when C answers B
    // and B answers A, C's causes are B then A.
    m_causes.append({cause.where(), cause.message(), cause.detail()});
    m_causes.append(cause.causes());
}

QString Error::where() const
{
    return QStringLiteral("%1:%2 (%3)")
        .arg(logging::sourcePath(m_where.file_name()))
        .arg(m_where.line())
        .arg(QString::fromUtf8(m_where.function_name()));
}

namespace {

// "place message [detail]", as one line of the log.
QString logLine(const QString &where, const QString &message, const QString &detail)
{
    QString line = where + QLatin1Char(' ') + message;
    if (!detail.isEmpty())
        line += QStringLiteral(" [%1]").arg(detail);
    return line;
}

} // namespace

QString Error::shown() const
{
    QString text = logLine(where(), m_message, detail());
    for (const Cause &cause : m_causes)
        text += QStringLiteral("\n    caused by: ") + logLine(cause.where, cause.message, cause.detail);
    // Logged under the category of the file that raised this failure, not of the layer that calls
    // shown().
    qCWarning(logging::categoryOf(m_where.file_name())).noquote() << text;
    return m_message;
}

} // namespace amb
