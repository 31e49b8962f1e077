#include "ChartAggregator.h"

#include "Amounts.h"
#include "ChartTable.h"
#include "Database.h"
#include "Dates.h"
#include "SearchPeriod.h"

#include <algorithm>
#include <sqlite3.h>

namespace amb::stats {

namespace {

// The documents of a pass: the period, and the chosen party's id.
QString documentFilter(const StatisticPlan &plan, const DocumentSource &source)
{
    QString where = SearchPeriod::sqlCondition(QStringLiteral("D.DataReg"));
    if (plan.partyId)
        where += QStringLiteral(" AND D.%1 = ?").arg(source.partyColumn);
    return where;
}

QVariantList filterValues(const StatisticPlan &plan, const QVariantList &period)
{
    QVariantList values = period;
    if (plan.partyId)
        values.append(*plan.partyId);
    return values;
}

} // namespace

// --- the run --------------------------------------------------------------------------------

ChartAggregator::ChartAggregator(const QSqlDatabase &database)
    : m_database(database)
{
}

bool ChartAggregator::run(Statistic statistic, const StatisticCriteria &criteria)
{
    return run(StatisticPlan::of(statistic, criteria), criteria.from, criteria.to);
}

namespace {

// Counts the documents a statement reads as SQLite steps through them: the
// statement calls amb_statistic_document(pass) once per document, and the
// progress hears of every hundredth of the pass. Registered on the
// connection for one run only.
class DocumentCounter
{
public:
    DocumentCounter(const QSqlDatabase &database, const ChartAggregator::Progress &progress,
                    const QList<int> &passDocuments)
        : m_connection(Session::handle(database))
        , m_progress(progress)
        , m_passDocuments(passDocuments)
    {
        if (!m_connection || sqlite3_create_function(m_connection, kFunction, 1, SQLITE_UTF8, this, &counted, nullptr,
                                                     nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Impossibile preparare il conteggio dei documenti"));
    }
    ~DocumentCounter()
    {
        sqlite3_create_function(m_connection, kFunction, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    }
    DocumentCounter(const DocumentCounter &) = delete;
    DocumentCounter &operator=(const DocumentCounter &) = delete;

    static constexpr const char *kFunction = "amb_statistic_document";

    // The end of the statement: the last pass is done.
    void finish()
    {
        if (m_pass >= 0)
            report(m_passDocuments.value(m_pass));
    }

private:
    static void counted(sqlite3_context *context, int, sqlite3_value **arguments)
    {
        auto *self = static_cast<DocumentCounter *>(sqlite3_user_data(context));
        self->count(sqlite3_value_int(arguments[0]));
        sqlite3_result_int(context, 1);
    }

    void count(int pass)
    {
        if (pass != m_pass) {
            finish();
            m_pass = pass;
            m_done = 0;
            m_reported = 0;
            if (m_progress.start)
                m_progress.start(m_passDocuments.value(pass));
        }
        ++m_done;
        const int documents = m_passDocuments.value(pass);
        if (m_done - m_reported >= std::max(1, documents / 100))
            report(std::min(m_done, documents));
    }

    void report(int done)
    {
        if (done == m_reported)
            return;
        m_reported = done;
        if (m_progress.advance)
            m_progress.advance(done);
    }

    sqlite3 *m_connection;
    const ChartAggregator::Progress &m_progress;
    const QList<int> &m_passDocuments;
    int m_pass = -1;
    int m_done = 0;
    int m_reported = 0;
};

} // namespace

bool ChartAggregator::run(const StatisticPlan &plan, const QDate &from, const QDate &to)
{
    m_passDocuments.clear();
    const QVariantList period = SearchPeriod::sqlBounds(from, to);
    QStringList parts;
    QVariantList values;
    for (qsizetype i = 0; i < plan.passes.size(); ++i) {
        const Pass &pass = plan.passes.at(i);
        const DocumentSource &source = DocumentSource::of(*pass.kind);
        const int documents = count(plan, source, period);
        if (documents == 0 && i == 0 && plan.firstPassDecides) {
            m_passDocuments = {0};
            return false;
        }
        m_passDocuments.append(documents);
        if (documents > 0) {
            parts << passGroups(plan, pass, int(i));
            values << (plan.fixedKey.isEmpty() ? kDeletedPartyKey : plan.fixedKey) << filterValues(plan, period);
        }
    }

    // One statement: each pass's documents grouped by their party's id as
    // the index hands them over, only the groups joined to the registry for
    // the codes; then the groups merged by key (keys meet without regard to
    // letter case), in the order first met, sums rounded to the currency's
    // decimals. The key is spelt as first met: beside one min() a bare
    // column comes from the row of the minimum.
    Transaction transaction(m_database);
    ChartTable::clear(m_database);
    int rows = 0;
    if (!parts.isEmpty()) {
        const QString sql =
            QStringLiteral("INSERT INTO main.Grafico (idAnag, Anno, Mese, Imposta, ImpostaEuro, Imponibile, "
                           "ImponibileEuro, Totale, TotaleEuro) SELECT idAnag, Anno, Mese, a0, a1, a2, a3, a4, a5 "
                           "FROM (SELECT idAnag COLLATE %1 AS idAnag, Anno, Mese, amb_round(total(a0), ?) AS a0, "
                           "amb_round(total(a1), ?) AS a1, amb_round(total(a2), ?) AS a2, "
                           "amb_round(total(a3), ?) AS a3, amb_round(total(a4), ?) AS a4, "
                           "amb_round(total(a5), ?) AS a5, min(met) AS firstMet FROM (%2) "
                           "GROUP BY 1, 2, 3) ORDER BY firstMet, idAnag, Anno, Mese")
                .arg(QString::fromLatin1(db::kCollation), parts.join(QStringLiteral(" UNION ALL ")));
        const QVariantList decimals{m_lireDecimals, m_euroDecimals, m_lireDecimals,
                                    m_euroDecimals, m_lireDecimals, m_euroDecimals};
        DocumentCounter counter(m_database, m_progress, m_passDocuments);
        rows = Sql::change(m_database, sql, decimals + values);
        counter.finish();
    }
    transaction.commit();
    return rows > 0;
}

// The documents of the pass in the period: a count over the date index.
int ChartAggregator::count(const StatisticPlan &plan, const DocumentSource &source, const QVariantList &period)
{
    return Sql::value(m_database,
                      QStringLiteral("SELECT count(*) FROM data.%1 AS D WHERE %2")
                          .arg(source.table, documentFilter(plan, source)),
                      filterValues(plan, period))
        .toInt();
}

// The groups of one pass, signed: key, year, month, the six sums and when
// the group was first met ("pass|date": passes are fewer than ten). Its
// values: the key of deleted parties (or the fixed key), then the filter's.
QString ChartAggregator::passGroups(const StatisticPlan &plan, const Pass &pass, int passIndex) const
{
    const DocumentSource &source = DocumentSource::of(*pass.kind);
    const bool fixedKey = !plan.fixedKey.isEmpty();
    const bool oneParty = plan.partyId.has_value() && !fixedKey;
    const QString year = oneParty ? QStringLiteral("0") : QStringLiteral("CAST(substr(D.DataReg, 1, 4) AS INTEGER)");
    const QString month = oneParty || plan.split == Split::Year ? QStringLiteral("0")
                                                                : QStringLiteral("CAST(substr(D.DataReg, 6, 2) AS INTEGER)");
    const QString sign = pass.sign == Sign::Add ? QString() : QStringLiteral("-");
    QString sums;
    for (int i = 0; i < source.amountColumns.size(); ++i)
        sums += QStringLiteral(", %1total(D.%2) AS a%3").arg(sign, source.amountColumns.at(i)).arg(i);
    const QString grouped =
        QStringLiteral("SELECT %1 AS party, %2 AS anno, %3 AS mese%4, min(D.DataReg) AS first FROM data.%5 AS D "
                       "WHERE %6 AND %7(%8) GROUP BY 1, 2, 3")
            .arg(fixedKey ? QStringLiteral("0") : QStringLiteral("D.") + source.partyColumn, year, month, sums,
                 source.table, documentFilter(plan, source), QString::fromLatin1(DocumentCounter::kFunction))
            .arg(passIndex);
    if (fixedKey)
        return QStringLiteral("SELECT ? AS idAnag, G.anno AS Anno, G.mese AS Mese, G.a0, G.a1, G.a2, G.a3, G.a4, G.a5, "
                              "'%1|' || G.first AS met FROM (%2) AS G")
            .arg(passIndex)
            .arg(grouped);
    return QStringLiteral("SELECT coalesce(P.Codice, ?) AS idAnag, G.anno AS Anno, G.mese AS Mese, G.a0, G.a1, G.a2, "
                          "G.a3, G.a4, G.a5, '%1|' || G.first AS met FROM (%2) AS G LEFT JOIN data.%3 AS P "
                          "ON P.id = G.party")
        .arg(passIndex)
        .arg(grouped, source.partyTable);
}

} // namespace amb::stats
