#pragma once

#include "ChartTable.h"
#include "StatisticPlan.h"

#include <QSqlDatabase>
#include <functional>

namespace amb::stats {

// Runs a statistic over the stored documents and rebuilds the work table
// Grafico with its rows (one transaction: a failure leaves the previous
// rows). The work is one statement of the database: each pass reads the
// period's documents from the index that holds the date, the party and the
// totals, groups them by the party's id and only then joins the groups to
// the party's registry for the codes; the rows are the groups merged by key
// (parties whose codes meet, deleted parties), in the order they were first
// met, their sums rounded to the currency's decimals. A run stays close to
// one plain grouped query, while the progress follows the documents read.
//
// A Null document amount counts as 0. Database failures throw DbError.
class ChartAggregator
{
public:
    // How far a run has come: each pass that finds documents starts with
    // their number, then tells how many are done.
    struct Progress
    {
        std::function<void(int documents)> start;
        std::function<void(int done)> advance;
    };

    explicit ChartAggregator(const QSqlDatabase &database);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // The decimals of the lire and of the euro amounts (0 and 2 unless set).
    void setDecimals(int lireDecimals, int euroDecimals)
    {
        m_lireDecimals = lireDecimals;
        m_euroDecimals = euroDecimals;
    }

    // True when Grafico holds the statistic's result. False when the first
    // pass found no document (Grafico untouched) or, for a statistic that
    // always rebuilds (the balance), when no row came out (Grafico empty).
    bool run(Statistic statistic, const StatisticCriteria &criteria);
    bool run(const StatisticPlan &plan, const QDate &from, const QDate &to);

    // Documents of each pass of the last run, in pass order (0 for a pass
    // that found none).
    const QList<int> &passDocuments() const { return m_passDocuments; }

private:
    int count(const StatisticPlan &plan, const DocumentSource &source, const QVariantList &period);
    QString passGroups(const StatisticPlan &plan, const Pass &pass, int passIndex) const;

    QSqlDatabase m_database;
    Progress m_progress;
    int m_lireDecimals = 0;
    int m_euroDecimals = 2;
    QList<int> m_passDocuments;
};

} // namespace amb::stats
