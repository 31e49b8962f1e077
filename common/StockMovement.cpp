#include "StockMovement.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"

namespace amb {

QList<StockLine> StockMovement::write(const QSqlDatabase &database, const MovementHeader &header,
                                      const QList<QSqlRecord> &rows)
{
    const QVariantList key{Dates::toIso(header.date), header.causal, header.number};
    QList<StockLine> lines;
    double totalLire = 0.0;
    double totalEuro = 0.0;
    int line = 0;
    for (const QSqlRecord &row : rows) {
        const double quantity = row.value(QStringLiteral("Quantita")).toDouble();
        const QVariant priceLire = row.value(QStringLiteral("PUnitLit"));
        const QVariant priceEuro = row.value(QStringLiteral("PUnitEuro"));
        Sql::exec(database,
                  QStringLiteral("INSERT INTO data.MovMagaRig (DataReg, idCausaleDoc, NumInt, Riga, Deposito, TipoRiga, "
                                 "idArticolo, UM, Quantita, PUnitLit, PUnitEuro, TotRigaLit, TotRigaEuro) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList(key) << ++line << row.value(QStringLiteral("Deposito"))
                                    << row.value(QStringLiteral("TipoRiga")) << row.value(QStringLiteral("idArticolo"))
                                    << row.value(QStringLiteral("UM")) << row.value(QStringLiteral("Quantita"))
                                    << priceLire << priceEuro << Amounts::round(priceLire.toDouble() * quantity, 0)
                                    << Amounts::round(priceEuro.toDouble() * quantity, 2));
        totalLire += row.value(QStringLiteral("ValoreLit")).toDouble();
        totalEuro += row.value(QStringLiteral("ValoreEuro")).toDouble();
        lines.append({row.value(QStringLiteral("idArticolo")).toLongLong(), row.value(QStringLiteral("TipoRiga")).toString(),
                      row.value(QStringLiteral("Deposito")).toString(), quantity});
    }
    Sql::exec(database,
              QStringLiteral("INSERT INTO data.MovMagaTes (DataReg, idCausaleDoc, NumInt, idEsercizio, Numero, NoteDoc, "
                             "TotMovLire, TotMovEuro) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              QVariantList(key) << header.fiscalYear << header.number << header.note << totalLire
                                << Amounts::round(totalEuro, 2));
    return lines;
}

} // namespace amb
