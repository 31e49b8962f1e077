#pragma once

#include "AmbrivoCommon.h"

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
class AMB_COMMON_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(const QString &message, std::source_location where = std::source_location::current());
    QString message() const { return m_message; }
    // "invoicing/DocumentStore.cpp:212 (save)": where the failure was raised.
    QString where() const;
    // What a maintainer needs beyond the message (the engine's report, a
    // file's system error); "" when the message says it all.
    virtual QString detail() const { return {}; }
    // The message as the user is to read it, logged with where it was raised
    // and its detail.
    QString shown() const;

private:
    QString m_message;
    std::source_location m_where;
};

} // namespace amb
