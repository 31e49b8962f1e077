#include "AgentSummary.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace amb::stats {

namespace {

const QString kWorkTable = QStringLiteral("main.RiepAgente");

double amount(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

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
    for (const auto &list : documents) {
        if (!list.isEmpty())
            return false;
    }
    return true;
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

    // Each kind's documents are written in the order of its list, so that
    // the lists read back in the order the rows were written (the table
    // emptied first, its rowids follow the writing): no index to walk.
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

    // The lists and the sums are read back from the rows just written, so
    // the boxes, the lists and the work table describe the same documents.
    QSqlQuery query = Sql::exec(
        m_database, QStringLiteral("SELECT R.Tipo, R.DataReg, R.Numero, R.NumInt, R.idCausaleDoc, C.Codice, "
                                   "C.Denominazione, R.Imponibile, R.Imposta, R.Totale FROM %1 AS R "
                                   "LEFT JOIN data.Clienti AS C ON C.id = R.idCliente ORDER BY R.rowid")
                        .arg(kWorkTable));
    while (query.next()) {
        const SummaryKindInfo *kind = SummaryKindInfo::ofTipo(query.value(0).toString());
        if (!kind)
            continue;
        const int index = int(kind->kind);
        SummaryDocument document;
        document.dataReg = query.value(1).toString();
        document.numero = query.value(2).toString();
        document.numInt = query.value(3).toLongLong();
        document.causal = query.value(4).toString();
        document.customerCode = query.value(5).toString();
        document.customerName = query.value(6).toString();
        document.total = query.value(9);
        result.documents[index].append(document);
        SummaryTotals &sums = result.totals[index];
        sums.taxable += amount(query.value(7));
        sums.tax += amount(query.value(8));
        sums.total += amount(document.total);
    }
    query.finish();
    transaction.commit();
    // Thousands of amounts added in binary leave remainders ("25219002,3400001").
    for (SummaryTotals &sums : result.totals) {
        for (double *sum : {&sums.taxable, &sums.tax, &sums.total})
            *sum = Amounts::round(*sum, m_euroDecimals);
    }
    return result;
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
