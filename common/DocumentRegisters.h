#pragma once

#include "AmbrivoCommon.h"

#include <QList>
#include <QString>
#include <optional>

namespace amb {

// A register of the numbering: its type number, the documents table whose
// internal numbers (NumInt) it hands out, and what the numbering window
// calls it.
struct DocumentRegister
{
    int type = -1;
    QString table;
    QString description;
};

class AMB_COMMON_EXPORT DocumentRegisters
{
public:
    // Every register, by type number: the warehouse's and the orders'
    // documents and every document kind's, however high its number.
    static QList<DocumentRegister> all();
    // The registers of the warehouse's and the orders' documents, by type
    // number: none of their numbers is free for a document kind.
    static QList<DocumentRegister> ofStockAndOrders();
    // The register of that type number, if any.
    static std::optional<DocumentRegister> ofType(int type);
    // The register numbering `table` (letter case ignored), if any.
    static std::optional<DocumentRegister> ofTable(const QString &table);
};

} // namespace amb
