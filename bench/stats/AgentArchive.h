#pragma once

// Shared by the agent summary's benchmarks: an archive of 2002 whose sales
// invoices, service invoices and credit notes are nine in ten agent AG01's
// (id 1), the rest AG02's (id 2), spread over 500 customers of their own.
#include "Database.h"
#include "DocumentKinds.h"
#include "StatisticPlan.h"

namespace bench {

// The documents' dates: spread over the year out of order (the i-th on day
// i mod 365), or in date order as an archive fills up.
enum class AgentArchiveDates { Scattered, InOrder };

inline constexpr int kAgentArchiveCustomers = 500;

// `count` documents of one kind, numbered 1 to `count`.
inline void fillAgentDocuments(const QSqlDatabase &db, const amb::DocumentKind &kind, int count, AgentArchiveDates dates)
{
    const amb::stats::DocumentSource &source = amb::stats::DocumentSource::of(kind);
    const QStringList &c = source.amountColumns;
    const QString day = dates == AgentArchiveDates::Scattered ? QStringLiteral("i % 365")
                                                               : QStringLiteral("(i - 1) * 365 / %1").arg(count);
    amb::Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO data.%2 (DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                                      "NoteDoc, idPagamento, idModPag, idAgente, %3, %4, %5, %6, %7, %8) "
                                      "SELECT date('2002-01-01', '+' || (%10) || ' days'), i, i, 'VEN', "
                                      "1001 + (i * 7919) % %9, printf('Cliente %d', i % %9), NULL, 'RB', '30DF', "
                                      "CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END, "
                                      "(i % 997) * 426, (i % 997) * 0.22, (i % 997) * 1936, (i % 997), "
                                      "(i % 997) * 2362, (i % 997) * 1.22 FROM n")
                           .arg(count)
                           .arg(source.table, c[0], c[1], c[2], c[3], c[4], c[5])
                           .arg(kAgentArchiveCustomers)
                           .arg(day));
}

// The archive in one transaction: the documents the statistics read
// replaced by `invoices` sales invoices and `others` service invoices and
// as many credit notes.
inline void fillAgentArchive(const QSqlDatabase &db, int invoices, int others, AgentArchiveDates dates)
{
    amb::Transaction transaction(db);
    for (const amb::DocumentKind *kind : amb::DocumentKinds::inStatistics())
        amb::Sql::exec(db, QStringLiteral("DELETE FROM data.%1").arg(amb::stats::DocumentSource::of(*kind).table));
    amb::Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                      "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                      "SELECT 1000 + i, printf('B%04d', i), printf('Cliente %d', i) FROM n")
                           .arg(kAgentArchiveCustomers));
    fillAgentDocuments(db, amb::DocumentKinds::of("FATVE"), invoices, dates);
    fillAgentDocuments(db, amb::DocumentKinds::of("FATSE"), others, dates);
    fillAgentDocuments(db, amb::DocumentKinds::of("FATNC"), others, dates);
    transaction.commit();
}

} // namespace bench
