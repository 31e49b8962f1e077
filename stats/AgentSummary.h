#pragma once

#include "NumberedRecordModel.h"
#include "StatisticPlan.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace amb::stats {

// The three kinds of document an agent summary adds up, in the order of its run.
enum class SummaryKind { Sales = 0, Services = 1, CreditNotes = 2 };
inline constexpr int kSummaryKinds = 3;

// How the agent summary names and counts one kind: the stored documents it
// reads, its letter in the work table RiepAgente, its caption, the name of
// one such document, the stem of its controls ("VE": TotVE1, GridVE), and
// the sign it takes in the turnover and the commission (credit notes lower
// them).
struct SummaryKindInfo
{
    SummaryKind kind;
    const DocumentKind *documents; // the kinds table's entry
    QString tipo;
    QString caption;
    QString documentName;
    QString stem;
    double sign;

    static const SummaryKindInfo &of(SummaryKind kind);
    static const SummaryKindInfo &at(int index) { return of(SummaryKind(index)); }
    // The kind of a RiepAgente letter (letter case ignored); null for none.
    static const SummaryKindInfo *ofTipo(const QString &tipo);
};

// What one run selects: the documents of one agent registered in the period
// (both days included), of one customer or of all.
struct AgentSummaryCriteria
{
    QDate from;
    QDate to;
    qint64 agentId = 0;
    std::optional<qint64> customerId;
};

// The euro sums of one kind; a missing (Null) amount counts as 0.
struct SummaryTotals
{
    double taxable = 0.0;
    double tax = 0.0;
    double total = 0.0;
};
using AgentTotals = std::array<SummaryTotals, kSummaryKinds>;

// Turnover net of credit notes: sales and services less credit notes.
double netTaxable(const AgentTotals &totals);
double netTotal(const AgentTotals &totals);

// What a run found: its criteria, each kind's sums, how many documents of
// each kind it copied into the work table and the number (rowid) of each
// kind's first row there: a kind's rows follow it one after another in the
// order of its list, which reads them by their numbers.
struct AgentSummaryResult
{
    AgentSummaryCriteria criteria;
    AgentTotals totals;
    std::array<qint64, kSummaryKinds> counts{};
    std::array<qint64, kSummaryKinds> firstRows{};

    bool isEmpty() const;
};

// The registries the criteria name their customer and agent in.
enum class Registry { Customers, Agents };

// A customer or agent found by its code: id, name and (agents) commission rate.
struct RegistryEntry
{
    qint64 id = 0;
    QString name;
    QVariant rate;
};

// The agent summary over the stored documents and the workstation's work
// table RiepAgente ("main" on the workstation's connection). The nine sums
// are rounded to the euro's decimals. Database failures throw DbError.
class AgentSummary
{
public:
    explicit AgentSummary(const QSqlDatabase &database, int euroDecimals = 2);

    // Empties the work table.
    void clear();

    // Copies the documents the criteria select into the work table, one row
    // each (the table emptied first), and adds up the nine sums and the
    // counts of the rows written. All of it in one transaction: a failure
    // leaves the work table as it was.
    AgentSummaryResult run(const AgentSummaryCriteria &criteria);

    // The list of one kind's documents the run wrote into the work table, by
    // registration date and internal number (the order they were written
    // in, so that a page at any place is one seek on their rowid), with the
    // customer's code and name from the registry (empty for a customer no
    // longer there): fields DataReg, Numero, NumInt, Causale, Cliente,
    // Denominazione and Totale (euro, Null when the document has none).
    static NumberedQuery documentList(SummaryKind kind, const AgentSummaryResult &run);

    // The customer or agent whose code is `code` (letter case ignored).
    std::optional<RegistryEntry> find(Registry registry, const QString &code) const;

private:
    QSqlDatabase m_database;
    int m_euroDecimals;
};

} // namespace amb::stats
