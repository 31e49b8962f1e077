#pragma once

#include "AmbrivoCommon.h"

#include <QList>
#include <QString>
#include <optional>

namespace amb {

// A register of the numbering: the documents table whose internal numbers
// (NumInt) it hands out, and what the numbering window calls it.
struct DocumentRegister
{
    QString table;
    QString description;
};

class AMB_COMMON_EXPORT DocumentRegisters
{
public:
    // Every register, in the order of the type numbers the documents use.
    static const QList<DocumentRegister> &all();
    // The register numbering `table` (letter case ignored), if any.
    static std::optional<DocumentRegister> ofTable(const QString &table);
};

} // namespace amb
