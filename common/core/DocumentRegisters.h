#pragma once

#include "AmbrivoCore.h"

#include <QList>
#include <QString>
#include <optional>
#include <string_view>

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

// The registers of the warehouse's and the orders' documents: the
// program's own, known while compiling so that the kinds table is checked
// against them (no document kind may number on one).
struct OwnedRegister
{
    int type;
    std::string_view table;
    std::string_view description;
};

inline constexpr OwnedRegister kStockAndOrderRegisters[] = {
    {0, "DDTTes", "D.D.T."},
    {1, "MovMagaTes", "Movimenti di Magazzino"},
    {2, "RESOTes", "Bolle di Reso"},
    {3, "PREVTes", "Preventivi"},
    {10, "ORDACTes", "Ordini Fornitore"},
    {11, "ORDVETes", "Ordini Cliente"},
};

class AMB_CORE_EXPORT DocumentRegisters
{
public:
    // Every register, by type number: the warehouse's and the orders'
    // documents and every document kind's, however high its number.
    static QList<DocumentRegister> all();
    // The registers of the warehouse's and the orders' documents
    // (kStockAndOrderRegisters), by type number: none of their numbers is
    // free for a document kind.
    static QList<DocumentRegister> ofStockAndOrders();
    // The register of the warehouse's or the orders' documents numbering
    // on `type`; null when none does.
    static constexpr const OwnedRegister *ownerOf(int type)
    {
        for (const OwnedRegister &owned : kStockAndOrderRegisters) {
            if (owned.type == type)
                return &owned;
        }
        return nullptr;
    }
    // The register of that type number, if any.
    static std::optional<DocumentRegister> ofType(int type);
    // The register numbering `table` (letter case ignored), if any.
    static std::optional<DocumentRegister> ofTable(const QString &table);
};

} // namespace amb
