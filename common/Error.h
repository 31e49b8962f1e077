#pragma once

#include "AmbrivoCommon.h"

#include <QString>
#include <stdexcept>

namespace amb {

// A failure with a text that can be shown to the user. The database's, the
// zip archives' and the maintenance's failures are kinds of it.
class AMB_COMMON_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace amb
