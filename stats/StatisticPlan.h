#pragma once

#include "DocumentKinds.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace amb::stats {

// How the statistics read one kind of document of data.mdb (a kind of the
// kinds table): its header table, the registry of its party and the six
// totals.
struct DocumentSource
{
    const DocumentKind *kind = nullptr;
    QString table;
    QString partyTable;
    QString partyColumn;
    // The six totals in the order of the work table's amount columns: VAT,
    // VAT in euro, taxable amount, taxable in euro, total, total in euro.
    QStringList amountColumns;

    static DocumentSource of(const DocumentKind &kind);
};

enum class Statistic { Sales, Purchases, Services, Balance };
enum class Split { Year, Month };
enum class Sign { Add, Subtract };

// What the user chose on a page of the statistics window.
struct StatisticCriteria
{
    QDate from;
    QDate to;
    // One party only (its registry id): its documents are summed into one row.
    std::optional<qint64> partyId;
    Split split = Split::Year;
    // Sales: subtract the credit notes; purchases: subtract the debit notes.
    bool subtractNotes = false;
    // Balance: the kinds it adds up (entries of the kinds table).
    QSet<const DocumentKind *> balanceKinds;
};

// One run over the documents of one kind, added or subtracted.
struct Pass
{
    const DocumentKind *kind = nullptr;
    Sign sign;

    bool operator==(const Pass &) const = default;
};

// A statistic as data: which passes run, in which order, and how they key
// their rows. The sales, purchases, services and balance statistics differ
// only here.
struct StatisticPlan
{
    QList<Pass> passes;
    // When the first pass decides, a first pass without documents ends the
    // statistic with nothing found and the work table as it was; otherwise
    // the work table is always rebuilt and the statistic finds something
    // when it holds rows.
    bool firstPassDecides = true;
    // The key of every row (the balance); empty: each party's code.
    QString fixedKey;
    // The rows of one chosen party: only its documents, one row.
    std::optional<qint64> partyId;
    Split split = Split::Year;

    static StatisticPlan of(Statistic statistic, const StatisticCriteria &criteria);
};

// Keys of the work table that name no party.
inline const QString kDeletedPartyKey = QStringLiteral("#ELIMINATI#");
inline const QString kBalanceKey = QStringLiteral("Bilancio");

} // namespace amb::stats
