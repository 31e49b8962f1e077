// Benchmark of the agent summary, measured in one run: the run over
// 100,000 stored sales invoices (with 10,000 service invoices and 10,000
// credit notes), nine in ten of them the chosen agent's, against the fastest
// plain SQL found for the same work, written out for this archive with
// nothing of the product's: the work table emptied and filled by one
// INSERT ... SELECT of the three kinds in date order, and the nine sums
// added up by one scan of it. Both sides must leave the same work table and
// give the same sums; the lists the window pages through (read after the
// timed runs, with the customers' codes and names) must be the same, in the
// same order, as the work table read in the order written.
//
// The bare grouped query of the sums alone, straight on the documents, is
// printed too, for comparison: it copies and lists nothing.
//
// Both sides are work of this process, timed in its processor time.
// Prints each side's time (the mean of its fastest rounds, bench::fastest)
// and "RESULT agent-summary <ratio> limit 1.50 ok" (or OVER), the ratio of
// those times, and "RESULT agent-summary-rounds", that of the rounds as a
// whole (bench::Comparison); exits with 1 when either is over 1.5, or when
// the two sides differ. Under tools/bench-instructions.sh, "RESULT
// agent-summary-instructions", the instructions of three rounds of each
// side on a fifth of the archive.
#include "AgentArchive.h"
#include "AgentSummary.h"
#include "BaseFixture.h"
#include "BenchSupport.h"
#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>

using namespace amb;
using namespace amb::stats;
using namespace bench;

namespace {

constexpr int kInvoices = 100000;
constexpr int kOtherDocuments = 10000;
// While the run counts instructions, which it runs some fifty times slower:
// a fifth of the archive.
constexpr int kCountedInvoices = 20000;
constexpr int kCountedOtherDocuments = 2000;

int invoiceCount()
{
    return bench::timedOrCounted(kInvoices, kCountedInvoices);
}
int otherCount()
{
    return bench::timedOrCounted(kOtherDocuments, kCountedOtherDocuments);
}
// Rounds enough that the fastest quarter of each side holds still on a busy
// machine.
constexpr int kRounds = 41;
// While the run counts instructions, which repeat: a few rounds.
constexpr int kCountedRounds = 3;
// The most the summary may run in instructions against its bare SQL.
constexpr double kInstructionsLimit = 1.07;

void fillArchive(const QSqlDatabase &db)
{
    fillAgentArchive(db, invoiceCount(), otherCount(), AgentArchiveDates::Scattered);
}

AgentSummaryCriteria criteria()
{
    return {QDate(2002, 1, 1), QDate(2002, 12, 31), 1, std::nullopt};
}

// What both sides must agree on, described outside the timed runs: each
// kind's list (date, number, internal number, causal, customer's code and
// name, total) in its order, and the nine sums to the cent.
QStringList sumsText(const std::array<SummaryTotals, kSummaryKinds> &totals)
{
    QStringList text;
    for (const SummaryTotals &sums : totals)
        text << QStringLiteral("%1/%2/%3").arg(sums.taxable, 0, 'f', 2).arg(sums.tax, 0, 'f', 2).arg(sums.total, 0, 'f', 2);
    return text;
}

AgentSummaryResult summary(const QSqlDatabase &db)
{
    return AgentSummary(db).run(criteria());
}

// Our lists, read after the timed run from the work table as the window's
// grids page through it, and the sums.
QStringList describe(const QSqlDatabase &db, const AgentSummaryResult &result)
{
    QStringList lines;
    for (int kind = 0; kind < kSummaryKinds; ++kind) {
        const NumberedQuery numbered = AgentSummary::documentList(SummaryKind(kind), result);
        const PagedQuery::Statement list = numbered.rows(0, int(numbered.count));
        QSqlQuery query = Sql::exec(db, list.sql, list.values);
        while (query.next()) {
            QStringList line{QString::number(kind)};
            for (const char *field : {"DataReg", "Numero", "NumInt", "Causale", "Cliente", "Denominazione", "Totale"})
                line << query.value(QLatin1String(field)).toString();
            lines << line.join(QLatin1Char('|'));
        }
    }
    return lines + sumsText(result.totals);
}

// The bare limit, plain SQL written out for this archive and nothing of the
// product's: the work table filled by one INSERT ... SELECT of the three
// kinds, each kind's documents in date order, and the nine sums added up by
// one scan of the rows written.
constexpr const char *kBareKinds[kSummaryKinds][2] = {{"V", "VE"}, {"S", "SE"}, {"N", "NC"}};

std::array<SummaryTotals, kSummaryKinds> bare(const QSqlDatabase &db)
{
    QStringList selects;
    QStringList sums;
    for (const auto &[tipo, stem] : kBareKinds) {
        selects << QStringLiteral("SELECT * FROM (SELECT '%1', DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                                  "NoteDoc, idPagamento, idModPag, ImponFAT%2lEURO, ImpostaFAT%2lEURO, TotFAT%2lEURO "
                                  "FROM data.FAT%2Tes WHERE DataReg >= '2002-01-01' AND DataReg < '2003-01-01' "
                                  "AND idAgente = 1 ORDER BY DataReg, NumInt)")
                       .arg(QLatin1String(tipo), QLatin1String(stem));
        for (const char *amount : {"Imponibile", "Imposta", "Totale"})
            sums << QStringLiteral("total(CASE WHEN Tipo = '%1' THEN %2 END)").arg(QLatin1String(tipo), QLatin1String(amount));
    }
    std::array<SummaryTotals, kSummaryKinds> totals{};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto run = [&](const QString &statement) {
        if (!query.exec(statement))
            qFatal("%s", qPrintable(query.lastError().text()));
    };
    run(QStringLiteral("BEGIN"));
    run(QStringLiteral("DELETE FROM main.RiepAgente"));
    run(QStringLiteral("INSERT INTO main.RiepAgente (Tipo, DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                       "NoteDoc, idPagamento, idModPag, Imponibile, Imposta, Totale) ")
        + selects.join(QStringLiteral(" UNION ALL ")));
    run(QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM main.RiepAgente"));
    if (query.next()) {
        for (int kind = 0; kind < kSummaryKinds; ++kind)
            totals[kind] = {query.value(3 * kind).toDouble(), query.value(3 * kind + 1).toDouble(),
                            query.value(3 * kind + 2).toDouble()};
    }
    query.finish();
    run(QStringLiteral("COMMIT"));
    for (SummaryTotals &sums : totals) {
        for (double *sum : {&sums.taxable, &sums.tax, &sums.total})
            *sum = std::round(*sum * 100.0) / 100.0;
    }
    return totals;
}

// The bare side's lists, read after its timed run: the work table in the
// order written, joined to the customers.
QStringList describe(const QSqlDatabase &db, const std::array<SummaryTotals, kSummaryKinds> &totals)
{
    QStringList lines;
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT R.Tipo, R.DataReg, R.Numero, R.NumInt, R.idCausaleDoc, "
                                                   "C.Codice, C.Denominazione, R.Totale FROM main.RiepAgente AS R "
                                                   "LEFT JOIN data.Clienti AS C ON C.id = R.idCliente ORDER BY R.rowid"));
    while (query.next()) {
        const QString tipo = query.value(0).toString();
        QStringList line{QString::number(tipo == QLatin1String("V") ? 0 : tipo == QLatin1String("S") ? 1 : 2)};
        for (int column = 1; column <= 7; ++column)
            line << query.value(column).toString();
        lines << line.join(QLatin1Char('|'));
    }
    return lines + sumsText(totals);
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
    bench::instructions::countUnderCallgrindIfAsked(argc, argv);
    bench::Application app(argc, argv);

    ProgramFixture folder;
    auto base = makeBase(folder, QStringLiteral("ADMIN"), QStringLiteral("PC1"));
    bool same = false;
    bench::Comparison measured;
    {
        const QSqlDatabase db = base->database();
        const double filling = millis([&] { fillArchive(db); });
        std::printf("Archivio: %d fatture di vendita, %d di servizi, %d note di credito, scritte in %.0f ms\n",
                    invoiceCount(), otherCount(), otherCount(), filling);

        const QStringList ours = describe(db, summary(db));
        const QStringList ourTable = workTable(db);
        const QStringList plain = describe(db, bare(db));
        const QStringList plainTable = workTable(db);
        const qsizetype listed = ours.size() - kSummaryKinds;
        same = ours == plain && ourTable == plainTable && listed == ourTable.size();
        std::printf("Riepilogo: %lld documenti, somme %s\nLimite:    %lld documenti, somme %s\nElenchi %s, "
                    "tabella di lavoro: %lld righe, %s\n",
                    qlonglong(listed), qPrintable(ours.mid(listed).join(QLatin1Char(' '))),
                    qlonglong(plain.size() - kSummaryKinds), qPrintable(plain.mid(plain.size() - kSummaryKinds).join(QLatin1Char(' '))),
                    ours == plain ? "uguali" : "DIVERSI", qlonglong(ourTable.size()),
                    ourTable == plainTable ? "uguale" : "DIVERSA");

        QList<double> sums;
        for (int round = 0; round < bench::rounds(kRounds, kCountedRounds); ++round) {
            inTurn(round, [&] { measured.addBare(bench::sample([&] { bare(db); })); },
                   [&] { measured.addOurs(bench::sample([&] { summary(db); })); });
            sums << cpuMillis([&] { sumsOnly(db); });
        }
        const double ratio = measured.ratio();
        std::printf("Elaborazione %.0f ms, limite in SQL semplice %.0f ms (processore), rapporto %.2f\n",
                    measured.oursFastest(), measured.bareFastest(), ratio);
        std::printf("Solo le somme sui documenti (senza copia ne' elenchi): %.1f ms\n", fastest(sums));
    }
    base.reset();
    if (!same) {
        std::printf("DIVERSI: il riepilogo e il limite non hanno fatto lo stesso lavoro\n");
        return 1;
    }
    return bench::result("agent-summary", measured, {1.5, kInstructionsLimit}) ? 0 : 1;
}
