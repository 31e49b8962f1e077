#pragma once

#include "AmbrivoModules.h"

#include <QString>
#include <QVariant>

namespace amb {

// What a report job takes from the suite: variables for the page, fields for
// the current table line, and the printing of that line. The report engine
// implements it; the base module declares a record's columns through it.
class AMB_MODULES_EXPORT ReportJob
{
public:
    virtual ~ReportJob();

    // Answers follow the engine's convention: 0 done, negative a failure or a
    // request (for printTableLine, "call again" or "aborted").
    virtual int defineVariable(const QString &name, const QVariant &value) = 0;
    virtual int defineField(const QString &name, const QVariant &value) = 0;
    virtual int printTableLine() = 0;
};

} // namespace amb
