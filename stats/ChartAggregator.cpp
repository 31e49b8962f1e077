#include "ChartAggregator.h"

#include "Database.h"
#include "Dates.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace amb::stats {

namespace {

QSqlQuery execute(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(EngineError::of(query.lastError()));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw DbError(EngineError::of(query.lastError()));
    return query;
}

// The documents of a pass: the period, and the chosen party's id.
QString documentFilter(const StatisticPlan &plan, const DocumentSource &source)
{
    QString where = QStringLiteral("D.DataReg >= ? AND D.DataReg <= ?");
    if (plan.partyId)
        where += QStringLiteral(" AND D.%1 = ?").arg(source.partyColumn);
    return where;
}

QVariantList filterValues(const StatisticPlan &plan, const QString &from, const QString &to)
{
    QVariantList values{from, to};
    if (plan.partyId)
        values.append(*plan.partyId);
    return values;
}

} // namespace

// --- rows -----------------------------------------------------------------------------------

void ChartRows::add(const QString &key, int anno, int mese, const double (&amounts)[6], Sign sign)
{
    const Key id{key.toCaseFolded(), anno, mese};
    auto found = m_index.constFind(id);
    if (found == m_index.constEnd()) {
        ChartRow row;
        row.idAnag = key;
        row.anno = anno;
        row.mese = mese;
        m_rows.append(row);
        found = m_index.insert(id, m_rows.size() - 1);
    }
    ChartRow &row = m_rows[*found];
    const double factor = sign == Sign::Add ? 1.0 : -1.0;
    double *const columns[6] = {&row.imposta,        &row.impostaEuro, &row.imponibile,
                                &row.imponibileEuro, &row.totale,      &row.totaleEuro};
    for (int i = 0; i < 6; ++i)
        *columns[i] += factor * amounts[i];
}

// --- the run --------------------------------------------------------------------------------

ChartAggregator::ChartAggregator(const QSqlDatabase &database)
    : m_database(database)
{
}

bool ChartAggregator::run(Statistic statistic, const StatisticCriteria &criteria)
{
    return run(StatisticPlan::of(statistic, criteria), criteria.from, criteria.to);
}

bool ChartAggregator::run(const StatisticPlan &plan, const QDate &from, const QDate &to)
{
    m_passDocuments.clear();
    ChartRows rows;
    for (qsizetype i = 0; i < plan.passes.size(); ++i) {
        const Pass &pass = plan.passes.at(i);
        const QList<Chunk> parts = chunks(plan, DocumentSource::of(pass.kind), from, to);
        int documents = 0;
        for (const Chunk &chunk : parts)
            documents += chunk.documents;
        m_passDocuments.append(documents);
        if (documents == 0) {
            if (i == 0 && plan.firstPassDecides)
                return false;
            continue;
        }
        if (m_progress.start)
            m_progress.start(documents);
        int done = 0;
        for (const Chunk &chunk : parts) {
            addChunk(plan, pass, chunk, rows);
            done += chunk.documents;
            if (m_progress.advance)
                m_progress.advance(done);
        }
    }
    ChartTable::replace(m_database, rows.rows());
    return !rows.isEmpty();
}

// The months of the period that hold documents of the pass, each bounded by
// the period, with their number of documents.
QList<ChartAggregator::Chunk> ChartAggregator::chunks(const StatisticPlan &plan, const DocumentSource &source,
                                                      const QDate &from, const QDate &to)
{
    const QString first = Dates::toIso(from);
    const QString last = Dates::toIso(to);
    QSqlQuery query = execute(m_database,
                          QStringLiteral("SELECT substr(D.DataReg, 1, 7), count(*) FROM data.%1 AS D WHERE %2 "
                                         "GROUP BY 1 ORDER BY 1")
                              .arg(source.table, documentFilter(plan, source)),
                          filterValues(plan, first, last));
    QList<Chunk> parts;
    while (query.next()) {
        const QString month = query.value(0).toString();
        Chunk chunk;
        chunk.from = std::max(first, QString(month + QStringLiteral("-01")));
        chunk.to = std::min(last, QString(month + QStringLiteral("-31")));
        chunk.documents = query.value(1).toInt();
        parts.append(chunk);
    }
    return parts;
}

void ChartAggregator::addChunk(const StatisticPlan &plan, const Pass &pass, const Chunk &chunk, ChartRows &rows)
{
    const DocumentSource &source = DocumentSource::of(pass.kind);
    const bool fixedKey = !plan.fixedKey.isEmpty();
    const bool oneParty = plan.partyId.has_value() && !fixedKey;
    const QString year = oneParty ? QStringLiteral("0") : QStringLiteral("CAST(substr(D.DataReg, 1, 4) AS INTEGER)");
    const QString month = oneParty || plan.split == Split::Year ? QStringLiteral("0")
                                                                : QStringLiteral("CAST(substr(D.DataReg, 6, 2) AS INTEGER)");
    QString sums;
    for (const QString &column : source.amountColumns)
        sums += QStringLiteral(", total(D.%1)").arg(column);
    // Groups come in the order of their first document, as the rows are met.
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3%4, min(D.DataReg) AS first FROM data.%5 AS D %6 WHERE %7 "
                       "GROUP BY 1, 2, 3 ORDER BY first, 1, 2, 3")
            .arg(fixedKey ? QStringLiteral("?") : QStringLiteral("coalesce(P.Codice, ?)"), year, month, sums,
                 source.table,
                 fixedKey ? QString()
                          : QStringLiteral("LEFT JOIN data.%1 AS P ON P.id = D.%2").arg(source.partyTable, source.partyColumn),
                 documentFilter(plan, source));
    QVariantList values{fixedKey ? plan.fixedKey : kDeletedPartyKey};
    values += filterValues(plan, chunk.from, chunk.to);
    QSqlQuery query = execute(m_database, sql, values);
    double amounts[6];
    while (query.next()) {
        for (int i = 0; i < 6; ++i)
            amounts[i] = query.value(3 + i).toDouble();
        rows.add(query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt(), amounts, pass.sign);
    }
}

} // namespace amb::stats
