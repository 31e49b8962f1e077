/*
 * Keeps the numbering's registers in one list, built on first use, where each entry's position is
 * its type number, and finds a register by the table it numbers.
 */
#include "DocumentRegisters.h"

#include "DocumentKinds.h"

namespace amb {

const QList<DocumentRegister> &DocumentRegisters::all()
{
    // The registers of the warehouse's and the orders' documents; the
    // invoicing kinds' registers come from the kinds table.
    static const QList<DocumentRegister> registers = [] {
        // Positions 0–3 and 10–11 are fixed. The six empty entries hold 4–9 for the document
        // kinds, so the orders stay at 10 and 11.
        QList<DocumentRegister> list = {
            {QStringLiteral("DDTTes"), QStringLiteral("D.D.T.")},
            {QStringLiteral("MovMagaTes"), QStringLiteral("Movimenti di Magazzino")},
            {QStringLiteral("RESOTes"), QStringLiteral("Bolle di Reso")},
            {QStringLiteral("PREVTes"), QStringLiteral("Preventivi")},
            {}, {}, {}, {}, {}, {},
            {QStringLiteral("ORDACTes"), QStringLiteral("Ordini Fornitore")},
            {QStringLiteral("ORDVETes"), QStringLiteral("Ordini Cliente")},
        };
        // Each kind writes its header table and register name over the slot of its own register
        // number.
        for (const DocumentKind &kind : kDocumentKinds)
            list[kind.registerNumber] = {kind.headerTable(), DocumentKind::text(kind.registerName)};
        return list;
    }();
    return registers;
}

std::optional<DocumentRegister> DocumentRegisters::ofTable(const QString &table)
{
    for (const DocumentRegister &known : all()) {
        // The first match in type order wins.
        if (known.table.compare(table, Qt::CaseInsensitive) == 0)
            return known;
    }
    return std::nullopt;
}

} // namespace amb
