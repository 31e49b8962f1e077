#include "AgentSummary.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

#include <QSqlRecord>
#include <algorithm>

namespace amb::stats {

namespace {

const QString kWorkTable = QStringLiteral("main.RiepAgente");

} // namespace

// --- kinds -----------------------------------------------------------------------------------

namespace {

// The program's kinds the agent summary lists: its window has one list for
// each, in the kinds table's order.
constexpr int summaryKindsInTable()
{
    int count = 0;
    for (const DocumentKind &kind : kDocumentKinds) {
        if (!kind.agentSummary.letter.empty())
            ++count;
    }
    return count;
}
static_assert(summaryKindsInTable() == kSummaryKinds, "the agent summary's window lists three kinds");

} // namespace

const SummaryKindInfo &SummaryKindInfo::of(SummaryKind kind)
{
    static const std::array<SummaryKindInfo, kSummaryKinds> kinds = [] {
        std::array<SummaryKindInfo, kSummaryKinds> list{};
        int index = 0;
        for (const DocumentKind &entry : kDocumentKinds) {
            const KindAgentSummary &summary = entry.agentSummary;
            if (summary.letter.empty())
                continue;
            list[index] = {SummaryKind(index),
                           &entry,
                           DocumentKind::text(summary.letter),
                           DocumentKind::text(summary.caption),
                           DocumentKind::text(summary.documentName),
                           DocumentKind::text(summary.stem),
                           double(summary.sign)};
            ++index;
        }
        return list;
    }();
    return kinds[qBound(0, int(kind), kSummaryKinds - 1)];
}

const SummaryKindInfo *SummaryKindInfo::ofTipo(const QString &tipo)
{
    for (int i = 0; i < kSummaryKinds; ++i) {
        if (at(i).tipo.compare(tipo, Qt::CaseInsensitive) == 0)
            return &at(i);
    }
    return nullptr;
}

double netTaxable(const AgentTotals &totals)
{
    double net = 0.0;
    for (int i = 0; i < kSummaryKinds; ++i)
        net += SummaryKindInfo::at(i).sign * totals[i].taxable;
    return net;
}

double netTotal(const AgentTotals &totals)
{
    double net = 0.0;
    for (int i = 0; i < kSummaryKinds; ++i)
        net += SummaryKindInfo::at(i).sign * totals[i].total;
    return net;
}

bool AgentSummaryResult::isEmpty() const
{
    return std::all_of(counts.cbegin(), counts.cend(), [](qint64 count) { return count == 0; });
}

// --- the run ---------------------------------------------------------------------------------

AgentSummary::AgentSummary(const QSqlDatabase &database, int euroDecimals)
    : m_database(database)
    , m_euroDecimals(euroDecimals)
{
}

void AgentSummary::clear()
{
    Transaction transaction(m_database);
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(kWorkTable));
    transaction.commit();
}

AgentSummaryResult AgentSummary::run(const AgentSummaryCriteria &criteria)
{
    AgentSummaryResult result;
    result.criteria = criteria;
    QString condition = SearchPeriod::sqlCondition(QStringLiteral("D.DataReg")) + QStringLiteral(" AND D.idAgente = ?");
    QVariantList values = SearchPeriod::sqlBounds(criteria.from, criteria.to) << criteria.agentId;
    if (criteria.customerId) {
        condition += QStringLiteral(" AND D.idCliente = ?");
        values.append(*criteria.customerId);
    }

    // Each kind's documents are written in the order of its list, the order
    // of the table's key, after the kind before: into the emptied table,
    // each row takes the rowid after the last one, so that a kind's rows
    // are numbered one after another in the order of its list.
    Transaction transaction(m_database);
    Sql::exec(m_database, QStringLiteral("DELETE FROM %1").arg(kWorkTable));
    for (int i = 0; i < kSummaryKinds; ++i) {
        const SummaryKindInfo &kind = SummaryKindInfo::at(i);
        const DocumentSource &source = DocumentSource::of(*kind.documents);
        // The euro taxable amount, tax and total (amountColumns: 3, 1, 5).
        Sql::exec(m_database,
                  QStringLiteral("INSERT INTO %1 (Tipo, DataReg, NumInt, Numero, idCausaleDoc, idCliente, DSCli, "
                                 "NoteDoc, idPagamento, idModPag, Imponibile, Imposta, Totale) "
                                 "SELECT ?, D.DataReg, D.NumInt, D.Numero, D.idCausaleDoc, D.idCliente, D.DSCli, "
                                 "D.NoteDoc, D.idPagamento, D.idModPag, D.%2, D.%3, D.%4 FROM data.%5 AS D WHERE %6 "
                                 "ORDER BY D.DataReg, D.NumInt")
                      .arg(kWorkTable, source.amountColumns[3], source.amountColumns[1], source.amountColumns[5],
                           source.table, condition),
                  QVariantList{kind.tipo} + values);
    }

    // The sums, counts and first rows come from the rows just written, so
    // that the boxes, the lists and the work table describe the same
    // documents: one pass over the table, each kind's columns picked by its
    // letter (a missing amount counts as 0).
    QStringList columns;
    QVariantList letters;
    for (int i = 0; i < kSummaryKinds; ++i) {
        for (const char *count : {"count(CASE WHEN Tipo = ? THEN 1 END)", "min(CASE WHEN Tipo = ? THEN rowid END)"}) {
            columns << QLatin1String(count);
            letters << SummaryKindInfo::at(i).tipo;
        }
        for (const char *amount : {"Imponibile", "Imposta", "Totale"}) {
            columns << QStringLiteral("total(CASE WHEN Tipo = ? THEN %1 END)").arg(QLatin1String(amount));
            letters << SummaryKindInfo::at(i).tipo;
        }
    }
    const QString statement = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), kWorkTable);
    const QSqlRecord sums = Sql::records(m_database, statement, letters).value(0);
    for (int i = 0; i < kSummaryKinds; ++i) {
        result.counts[i] = sums.value(5 * i).toLongLong();
        result.firstRows[i] = sums.value(5 * i + 1).toLongLong();
        result.totals[i] = {sums.value(5 * i + 2).toDouble(), sums.value(5 * i + 3).toDouble(),
                            sums.value(5 * i + 4).toDouble()};
    }
    transaction.commit();
    // Thousands of amounts added in binary leave remainders ("25219002,3400001").
    for (SummaryTotals &sums : result.totals) {
        for (double *sum : {&sums.taxable, &sums.tax, &sums.total})
            *sum = Amounts::round(*sum, m_euroDecimals);
    }
    return result;
}

NumberedQuery AgentSummary::documentList(SummaryKind kind, const AgentSummaryResult &run)
{
    NumberedQuery list;
    list.columns = QStringLiteral("R.DataReg AS DataReg, R.Numero AS Numero, R.NumInt AS NumInt, "
                                  "R.idCausaleDoc AS Causale, C.Codice AS Cliente, C.Denominazione AS Denominazione, "
                                  "R.Totale AS Totale");
    // The work table read by its rowid alone: its key's index, which the
    // kind's letter could take, would scan the whole kind for each page.
    list.from = kWorkTable + QStringLiteral(" AS R NOT INDEXED LEFT JOIN data.Clienti AS C ON C.id = R.idCliente");
    list.filter = QStringLiteral("R.Tipo = ?");
    list.values = {SummaryKindInfo::of(kind).tipo};
    list.number = QStringLiteral("R.rowid");
    list.first = run.firstRows[int(kind)];
    list.count = run.counts[int(kind)];
    return list;
}

// --- registries --------------------------------------------------------------------------------

std::optional<RegistryEntry> AgentSummary::find(Registry registry, const QString &code) const
{
    const bool agents = registry == Registry::Agents;
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT id, Denominazione, %1 FROM data.%2 WHERE Codice = ? "
                                                  "ORDER BY id LIMIT 1")
                                       .arg(agents ? QStringLiteral("ProvvAg") : QStringLiteral("NULL"),
                                            agents ? QStringLiteral("Agenti") : QStringLiteral("Clienti")),
                                   {code});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    return RegistryEntry{row.value(0).toLongLong(), row.value(1).toString(), row.value(2)};
}

} // namespace amb::stats
