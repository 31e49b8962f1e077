// Benchmark of the agent summary, measured in one run: the run over
// 100,000 stored sales invoices (with 10,000 service invoices and 10,000
// credit notes), nine in ten of them the chosen agent's, against the bare
// limit of the same work: the same work table emptied and filled by plain
// INSERT ... SELECT statements, the same rows read back with the customers'
// codes and names, and the same nine sums. Both sides must leave the same
// work table and find the same documents and sums.
//
// The bare grouped query of the sums alone, straight on the documents, is
// printed too, for comparison: it copies and lists nothing.
//
// Prints the median times and "RESULT agent-summary <ratio> limit 1.50 ok"
// (or OVER); exits with 1 when the run takes more than 1.5 times the bare
// limit, or when the two sides differ.
#include "AgentSummary.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Database.h"

#include <QSqlQuery>
#include <cstdio>

using namespace amb;
using namespace amb::stats;
using namespace bench;

namespace {

constexpr int kInvoices = 100000;
constexpr int kOtherDocuments = 10000;
constexpr int kCustomers = 500;
constexpr int kRounds = 7;

// `count` documents of one kind over 2002, one in ten of agent 2, the rest of agent 1.
void fillKind(const QSqlDatabase &db, const DocumentKind &kind, int count)
{
    const DocumentSource &source = DocumentSource::of(kind);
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
                      .arg(kCustomers));
}

void fillArchive(const QSqlDatabase &db)
{
    Transaction transaction(db);
    for (const char *table : {"FATVETes", "FATNCTes", "FATSETes", "FATACTes", "FATNDTes"})
        Sql::exec(db, QStringLiteral("DELETE FROM data.%1").arg(QString::fromLatin1(table)));
    Sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO data.Clienti (id, Codice, Denominazione) "
                                 "SELECT 1000 + i, printf('B%04d', i), printf('Cliente %d', i) FROM n")
                      .arg(kCustomers));
    fillKind(db, DocumentKinds::of("FATVE"), kInvoices);
    fillKind(db, DocumentKinds::of("FATSE"), kOtherDocuments);
    fillKind(db, DocumentKinds::of("FATNC"), kOtherDocuments);
    transaction.commit();
}

AgentSummaryCriteria criteria()
{
    return {QDate(2002, 1, 1), QDate(2002, 12, 31), 1, std::nullopt};
}

// What both sides must agree on: documents listed and the nine sums to the cent.
struct Outcome
{
    qsizetype documents = 0;
    AgentTotals totals{};
};

QString describe(const Outcome &outcome)
{
    QString text = QString::number(outcome.documents);
    for (const SummaryTotals &sums : outcome.totals)
        text += QStringLiteral(" %1/%2/%3").arg(sums.taxable, 0, 'f', 2).arg(sums.tax, 0, 'f', 2).arg(sums.total, 0, 'f', 2);
    return text;
}

Outcome summary(const QSqlDatabase &db)
{
    const AgentSummaryResult result = AgentSummary(db).run(criteria());
    Outcome outcome;
    for (const auto &list : result.documents)
        outcome.documents += list.size();
    outcome.totals = result.totals;
    return outcome;
}

// The bare limit: the same statements with nothing around them, and the
// rows read back value by value.
Outcome bare(const QSqlDatabase &db)
{
    Outcome outcome;
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("DELETE FROM main.RiepAgente"));
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        const DocumentSource &source = DocumentSource::of(*kind.documents);
        Sql::exec(db,
                  QStringLiteral("INSERT INTO main.RiepAgente (Tipo, DataReg, NumInt, Numero, idCausaleDoc, idCliente, "
                                 "DSCli, NoteDoc, idPagamento, idModPag, Imponibile, Imposta, Totale) "
                                 "SELECT '%1', DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, NoteDoc, "
                                 "idPagamento, idModPag, %2, %3, %4 FROM data.%5 "
                                 "WHERE DataReg >= '2002-01-01' AND DataReg <= '2002-12-31' AND idAgente = 1")
                      .arg(kind.tipo, source.amountColumns[3], source.amountColumns[1], source.amountColumns[5],
                           source.table));
    }
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT R.Tipo, R.DataReg, R.Numero, R.NumInt, R.idCausaleDoc, "
                                                   "C.Codice, C.Denominazione, R.Imponibile, R.Imposta, R.Totale "
                                                   "FROM main.RiepAgente AS R LEFT JOIN data.Clienti AS C "
                                                   "ON C.id = R.idCliente ORDER BY R.Tipo, R.DataReg, R.NumInt"));
    QList<QVariant> kept;
    kept.reserve(qsizetype(kInvoices) * 3);
    while (query.next()) {
        const SummaryKindInfo *kind = SummaryKindInfo::ofTipo(query.value(0).toString());
        for (int column = 1; column <= 6; ++column)
            kept.append(query.value(column));
        SummaryTotals &sums = outcome.totals[int(kind->kind)];
        sums.taxable += query.value(7).toDouble();
        sums.tax += query.value(8).toDouble();
        sums.total += query.value(9).toDouble();
        ++outcome.documents;
    }
    query.finish();
    transaction.commit();
    return outcome;
}

// The sums alone, grouped by the database on the documents.
void sumsOnly(const QSqlDatabase &db)
{
    for (int i = 0; i < kSummaryKinds; ++i) {
        const DocumentSource &source = DocumentSource::of(*SummaryKindInfo::at(i).documents);
        Sql::value(db, QStringLiteral("SELECT total(%1) + total(%2) + total(%3) FROM data.%4 "
                                      "WHERE DataReg >= '2002-01-01' AND DataReg <= '2002-12-31' AND idAgente = 1")
                           .arg(source.amountColumns[3], source.amountColumns[1], source.amountColumns[5],
                                source.table));
    }
}

QStringList workTable(const QSqlDatabase &db)
{
    QStringList rows;
    for (const QSqlRecord &row : Sql::records(db, QStringLiteral("SELECT * FROM main.RiepAgente ORDER BY Tipo, "
                                                                 "DataReg, NumInt"))) {
        QStringList values;
        for (int i = 0; i < row.count(); ++i)
            values << row.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bool same = false;
    double ratio = 0.0;
    {
        const QSqlDatabase db = base->database();
        const double filling = millis([&] { fillArchive(db); });
        std::printf("Archivio: %d fatture di vendita, %d di servizi, %d note di credito, scritte in %.0f ms\n", kInvoices,
                    kOtherDocuments, kOtherDocuments, filling);

        const Outcome ours = summary(db);
        const QStringList ourTable = workTable(db);
        const Outcome plain = bare(db);
        const QStringList plainTable = workTable(db);
        same = describe(ours) == describe(plain) && ourTable == plainTable && ours.documents == ourTable.size();
        std::printf("Riepilogo: %s\nLimite:    %s\nTabella di lavoro: %lld righe, %s\n", qPrintable(describe(ours)),
                    qPrintable(describe(plain)), qlonglong(ourTable.size()), ourTable == plainTable ? "uguali" : "DIVERSE");

        QList<double> runs;
        QList<double> limits;
        QList<double> sums;
        for (int round = 0; round < kRounds; ++round) {
            inTurn(round, [&] { limits << millis([&] { bare(db); }); }, [&] { runs << millis([&] { summary(db); }); });
            sums << millis([&] { sumsOnly(db); });
        }
        ratio = median(runs) / median(limits);
        std::printf("Elaborazione %.0f ms, limite delle stesse istruzioni %.0f ms, rapporto %.2f\n", median(runs),
                    median(limits), ratio);
        std::printf("Solo le somme sui documenti (senza copia ne' elenchi): %.1f ms\n", median(sums));
    }
    base.reset();
    if (!same) {
        std::printf("DIVERSI: il riepilogo e il limite non hanno fatto lo stesso lavoro\n");
        return 1;
    }
    return bench::result("agent-summary", ratio, 1.5) ? 0 : 1;
}
