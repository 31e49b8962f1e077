#pragma once

#include "AmbrivoCore.h"

#include <QDate>
#include <QDateTime>

namespace amb {

// The one source of "today" and "now". Tests fix it so that dates such as a
// default search period or a document dated today are exact.
class AMB_CORE_EXPORT Clock
{
public:
    static QDate today();
    static QDateTime now();

    static void setFixed(const QDateTime &moment);
    static void reset();
};

} // namespace amb
