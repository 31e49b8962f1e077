#pragma once

// Shared by the agent summary tests: documents of the demo agents AG01 (id 1,
// rate 5) and AG02 (id 2, rate 3,5) for the demo customers C001..C003 (ids
// 1..3), and short forms to read the work table RiepAgente.
#include "AgentSummary.h"
#include "Amounts.h"
#include "StatsFixture.h"

namespace agenttest {

using amb::DocumentKind;
using amb::DocumentKinds;
using amb::stats::DocumentSource;

// A stored document of an agent with its euro totals (taxable, tax, total;
// a missing value is stored as Null), its lire totals 1936,27 times as large.
inline void addAgentDocument(const QSqlDatabase &database, const DocumentKind &kind, const QString &dataReg, qint64 agentId,
                             qint64 customerId, const QVariant &taxable, const QVariant &tax, const QVariant &total)
{
    const DocumentSource &source = DocumentSource::of(kind);
    const int numInt =
        amb::Sql::value(database, QStringLiteral("SELECT coalesce(max(NumInt), 0) + 1 FROM data.%1").arg(source.table))
            .toInt();
    const auto lire = [](const QVariant &euro) { return euro.isNull() ? QVariant() : QVariant(euro.toDouble() * 1936.27); };
    const QStringList &c = source.amountColumns;
    amb::Sql::exec(database,
                   QStringLiteral("INSERT INTO data.%1 (DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                                  "NoteDoc, idPagamento, idModPag, idAgente, %2, %3, %4, %5, %6, %7) "
                                  "VALUES (?, ?, ?, 'VEN', ?, ?, ?, 'RB', '30DF', ?, ?, ?, ?, ?, ?, ?)")
                       .arg(source.table, c[0], c[1], c[2], c[3], c[4], c[5]),
                   {dataReg, numInt, QStringLiteral("%1/%2").arg(numInt).arg(dataReg.left(4)), customerId,
                    QStringLiteral("Cliente %1").arg(customerId), QStringLiteral("Nota %1").arg(numInt), agentId,
                    lire(tax), tax, lire(taxable), taxable, lire(total), total});
}

// The documents of the tests, in 2002 unless said:
//   AG01 sales: 15/01 C002 1000 / 220 / 1220, 15/01 C001 100 / 22 / 122,
//               01/03 C001 50 / 11 / 61, 05/05 C003 Null / 5 / Null,
//               10/01/2003 C001 1 / 1 / 2;
//   AG01 services: 14/02 C001 200 / 44 / 244;
//   AG01 credit notes: 05/04 C002 100 / 22 / 122;
//   AG02 sales: 20/01 C003 10 / 2,2 / 12,2; AG02 credit notes: 01/02 C003 30 / 6,6 / 36,6.
inline void addAgentDocuments(const QSqlDatabase &db)
{
    statstest::clearDocuments(db);
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2002-01-15", 1, 2, 1000, 220, 1220);
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2002-01-15", 1, 1, 100, 22, 122);
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2002-03-01", 1, 1, 50, 11, 61);
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2002-05-05", 1, 3, QVariant(), 5, QVariant());
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2003-01-10", 1, 1, 1, 1, 2);
    addAgentDocument(db, DocumentKinds::of("FATSE"), "2002-02-14", 1, 1, 200, 44, 244);
    addAgentDocument(db, DocumentKinds::of("FATNC"), "2002-04-05", 1, 2, 100, 22, 122);
    addAgentDocument(db, DocumentKinds::of("FATVE"), "2002-01-20", 2, 3, 10, 2.2, 12.2);
    addAgentDocument(db, DocumentKinds::of("FATNC"), "2002-02-01", 2, 3, 30, 6.6, 36.6);
}

// The work table as "Tipo DataReg NumInt: taxable tax total" (plain numbers,
// "-" for a missing amount), in the order of its key.
inline QStringList workTable(const QSqlDatabase &database)
{
    QStringList lines;
    const auto amount = [](const QVariant &value) {
        return value.isNull() ? QStringLiteral("-") : amb::Amounts::plainText(value.toDouble());
    };
    const auto rows = amb::Sql::records(database, QStringLiteral("SELECT Tipo, DataReg, NumInt, Imponibile, Imposta, "
                                                                 "Totale FROM main.RiepAgente ORDER BY Tipo, DataReg, NumInt"));
    for (const QSqlRecord &row : rows) {
        lines << QStringLiteral("%1 %2 %3: %4 %5 %6")
                     .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                          amount(row.value(3)), amount(row.value(4)), amount(row.value(5)));
    }
    return lines;
}

// A row a previous run left in the work table.
inline void addPreviousRow(const QSqlDatabase &database)
{
    amb::Sql::exec(database, QStringLiteral("INSERT INTO main.RiepAgente (Tipo, DataReg, NumInt, Imponibile, Imposta, "
                                            "Totale) VALUES ('V', '1999-12-31', 99, 1, 1, 1)"));
}

} // namespace agenttest
