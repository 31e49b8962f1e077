#pragma once

#include "StatisticPlan.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace amb::stats {

// The four pages of the statistics window, as data: what each page runs,
// checks and hands to the viewer.
struct StatisticsPage
{
    int index = 0;
    QString caption;
    Statistic statistic = Statistic::Sales;
    QString viewerTag;
    QString chartTitle;
    // Pages with a party: its registry, the label of its box, the heading of
    // the viewer's party column and the message for a code that names no party.
    QString partyTable;
    QString partyLabel;
    QString partyHeading;
    QString partyMessage;

    bool hasParty() const { return !partyTable.isEmpty(); }
    bool isBalance() const { return statistic == Statistic::Balance; }

    static constexpr int kCount = 4;
    static const StatisticsPage &at(int index);
};

// The box a failed check gives the focus to.
enum class CheckedBox { None, PeriodStart, PeriodEnd, PartyCode };

struct PageFailure
{
    QString message;
    CheckedBox box = CheckedBox::None;

    bool operator==(const PageFailure &) const = default;
};

// What a page's check reads: the masked period boxes as typed, the party's
// code and decoded name, and (balance) whether any document kind is ticked.
struct PageInput
{
    QString start;
    QString end;
    QString partyCode;
    QString partyName;
    bool anyKindTicked = true;
};

// The check of a page before its statistic runs: the first failure, or
// nothing when the page may run.
std::optional<PageFailure> validatePage(const StatisticsPage &page, const PageInput &input);

// The default period of a page, as the masked boxes show it: the current
// fiscal year's first and last day, or the calendar year of `today` when the
// fiscal year is not in Esercizio.
struct PeriodText
{
    QString start;
    QString end;
};
PeriodText defaultPeriod(const QSqlDatabase &database, const QString &fiscalYearCode, const QDate &today);

} // namespace amb::stats
