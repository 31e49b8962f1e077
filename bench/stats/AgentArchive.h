#pragma once

// The archive of the agent summary's benchmarks: customers, and sales
// invoices, service invoices and credit notes spread over 2002, nine in
// ten of each kind agent 1's, the rest agent 2's.
#include "Database.h"
#include "DocumentKinds.h"
#include "StatisticPlan.h"

#include <QSqlDatabase>
#include <QStringList>

namespace bench {

inline constexpr int kAgentCustomers = 500;

// `count` documents of one kind over 2002, one in ten of agent 2, the rest of agent 1.
inline void fillAgentDocuments(const QSqlDatabase &db, const amb::DocumentKind &kind, int count)
{
    using amb::Sql;
    const amb::stats::DocumentSource &source = amb::stats::DocumentSource::of(kind);
    const QStringList &c = source.amountColumns;
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.%2 (DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, NoteDoc, "
                                 "idPagamento, idModPag, idAgente, %3, %4, %5, %6, %7, %8) "
                                 "SELECT date('2002-01-01', '+' || (i % 365) || ' days'), i, i, 'VEN', "
                                 "1001 + (i * 7919) % %9, printf('Cliente %d', i % %9), NULL, 'RB', '30DF', "
                                 "CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END, "
                                 "(i % 997) * 426, (i % 997) * 0.22, (i % 997) * 1936, (i % 997), "
                                 "(i % 997) * 2362, (i % 997) * 1.22 FROM n")
                      .arg(count)
                      .arg(source.table, c[0], c[1], c[2], c[3], c[4], c[5])
                      .arg(kAgentCustomers));
}

// The documents of the archive replaced by `invoices` sales invoices and
// `others` service invoices and credit notes each, with the customers they name.
inline void fillAgentArchive(const QSqlDatabase &db, int invoices, int others)
{
    using amb::Sql;
    amb::Transaction transaction(db);
    for (const char *table : {"FATVETes", "FATNCTes", "FATSETes", "FATACTes", "FATNDTes"})
        Sql::exec(db, QStringLiteral("DELETE FROM data.%1").arg(QString::fromLatin1(table)));
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                 "SELECT 1000 + i, printf('B%04d', i), printf('Cliente %d', i) FROM n")
                      .arg(kAgentCustomers));
    fillAgentDocuments(db, amb::DocumentKinds::of("FATVE"), invoices);
    fillAgentDocuments(db, amb::DocumentKinds::of("FATSE"), others);
    fillAgentDocuments(db, amb::DocumentKinds::of("FATNC"), others);
    transaction.commit();
}

} // namespace bench
