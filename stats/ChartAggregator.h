#pragma once

#include "ChartTable.h"
#include "StatisticPlan.h"

#include <QHash>
#include <QSqlDatabase>
#include <functional>

namespace amb::stats {

// The rows of a statistic while its passes run: found by (key, year, month),
// the key compared without regard to letter case as the work table does, and
// kept in the order each was first met.
class ChartRows
{
public:
    // Adds (or, for Subtract, takes away) the six amounts into the row of
    // the key, year and month; a row not met yet starts from 0.
    void add(const QString &key, int anno, int mese, const double (&amounts)[6], Sign sign);
    const QList<ChartRow> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    struct Key
    {
        QString key; // case-folded
        int anno;
        int mese;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.key, k.anno, k.mese); }
    };
    QList<ChartRow> m_rows;
    QHash<Key, qsizetype> m_index;
};

// Runs a statistic over the stored documents and rebuilds the work table
// Grafico with its rows (one transaction: a failure leaves the previous
// rows). Each pass reads its documents grouped by the database, a month of
// the period at a time, so a run over a million documents stays close to a
// plain grouped query while the progress follows the documents done.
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

    // True when Grafico holds the statistic's result. False when the first
    // pass found no document (Grafico untouched) or, for a statistic that
    // always rebuilds (the balance), when no row came out (Grafico empty).
    bool run(Statistic statistic, const StatisticCriteria &criteria);
    bool run(const StatisticPlan &plan, const QDate &from, const QDate &to);

    // Documents of each pass of the last run, in pass order (0 for a pass
    // that found none).
    const QList<int> &passDocuments() const { return m_passDocuments; }

private:
    struct Chunk
    {
        QString from;
        QString to;
        int documents = 0;
    };
    QList<Chunk> chunks(const StatisticPlan &plan, const DocumentSource &source, const QDate &from, const QDate &to);
    void addChunk(const StatisticPlan &plan, const Pass &pass, const Chunk &chunk, ChartRows &rows);

    QSqlDatabase m_database;
    Progress m_progress;
    QList<int> m_passDocuments;
};

} // namespace amb::stats
