#include "DocumentRegisters.h"

namespace amb {

const QList<DocumentRegister> &DocumentRegisters::all()
{
    static const QList<DocumentRegister> registers = {
        {QStringLiteral("DDTTes"), QStringLiteral("D.D.T.")},
        {QStringLiteral("MovMagaTes"), QStringLiteral("Movimenti di Magazzino")},
        {QStringLiteral("RESOTes"), QStringLiteral("Bolle di Reso")},
        {QStringLiteral("PREVTes"), QStringLiteral("Preventivi")},
        {QStringLiteral("FATACTes"), QStringLiteral("Fatture di Acquisto")},
        {QStringLiteral("FATVETes"), QStringLiteral("Fatture di Vendita")},
        {QStringLiteral("FATPROTes"), QStringLiteral("Fatture Proforma")},
        {QStringLiteral("FATSETes"), QStringLiteral("Fatture di Servizi")},
        {QStringLiteral("FATNCTes"), QStringLiteral("Note di Credito")},
        {QStringLiteral("FATNDTes"), QStringLiteral("Note di Debito")},
        {QStringLiteral("ORDACTes"), QStringLiteral("Ordini Fornitore")},
        {QStringLiteral("ORDVETes"), QStringLiteral("Ordini Cliente")},
    };
    return registers;
}

std::optional<DocumentRegister> DocumentRegisters::ofTable(const QString &table)
{
    for (const DocumentRegister &known : all()) {
        if (known.table.compare(table, Qt::CaseInsensitive) == 0)
            return known;
    }
    return std::nullopt;
}

} // namespace amb
