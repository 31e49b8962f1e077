/*
 * Builds failures that keep the caller's place, and renders that place for the log. shown() logs
 * the place, message and any bracketed detail under the category of the raising file's folder,
 * then returns the user's text.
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

QString Error::where() const
{
    return QStringLiteral("%1:%2 (%3)")
        .arg(logging::sourcePath(m_where.file_name()))
        .arg(m_where.line())
        .arg(QString::fromUtf8(m_where.function_name()));
}

QString Error::shown() const
{
    const QString more = detail();
    qCWarning(logging::categoryOf(m_where.file_name())).noquote()
        << where() << m_message << (more.isEmpty() ? QString() : QStringLiteral("[%1]").arg(more));
    return m_message;
}

} // namespace amb
