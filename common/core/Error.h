#pragma once

#include "AmbrivoCore.h"

#include <QList>
#include <QString>
#include <source_location>
#include <stdexcept>

namespace amb {

// A failure with a text that can be shown to the user. The database's, the
// zip archives' and the maintenance's failures are kinds of it.
//
// Each failure keeps where it was raised (the file, line and function of
// the throw: every constructor takes the caller's place by default) and
// the detail a maintainer needs beyond the user's text. Where a layer turns
// a failure into a message for the user it calls shown(), which writes the
// whole failure to the log of the folder that raised it (see Logging.h), so
// that a user's "Errore : ..." leads to the line that raised it.
//
// A failure raised in answer to another (a layer that names the archive, or
// turns a database failure into one of its own) keeps that other one as its
// cause: where it was raised, its message and its detail, and the causes it
// kept in turn. shown() logs them after the failure's own line.
class AMB_CORE_EXPORT Error : public std::runtime_error
{
public:
    // What a failure keeps of the one it was raised in answer to.
    struct Cause
    {
        QString where;
        QString message;
        QString detail;
    };

    explicit Error(const QString &message, std::source_location where = std::source_location::current());
    Error(const QString &message, const Error &cause, std::source_location where = std::source_location::current());
    QString message() const { return m_message; }
    // "invoicing/DocumentStore.cpp:212 (save)": where the failure was raised.
    QString where() const;
    // What a maintainer needs beyond the message (the engine's report, a
    // file's system error); "" when the message says it all.
    virtual QString detail() const { return {}; }
    // The failures this one was raised in answer to, the nearest first;
    // empty for a failure raised on its own.
    const QList<Cause> &causes() const { return m_causes; }
    // The message as the user is to read it, logged with where it was raised,
    // its detail and its causes.
    QString shown() const;

private:
    QString m_message;
    std::source_location m_where;
    QList<Cause> m_causes;
};

} // namespace amb
