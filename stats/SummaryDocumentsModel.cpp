/*
 * Sets up a NumberedRecordModel with the agent summary's seven document columns and fills it from
 * the query AgentSummary builds for this model's kind. Two helpers format the stored ISO dates and
 * the totals for display. The constructor's column list must follow the order of the Column enum.
 */
#include "SummaryDocumentsModel.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::stats {

namespace {

// The work table holds the date as ISO text; it is parsed and then formatted for display.
QString dateText(const QVariant &value)
{
    return Dates::toDisplay(Dates::fromIso(value.toString()));
}

QString amountText(const QVariant &value)
{
    // The stored total is read as a double before it is formatted.
    return Amounts::plainText(value.toDouble());
}

} // namespace

SummaryDocumentsModel::SummaryDocumentsModel(SummaryKind kind, QObject *parent)
    : NumberedRecordModel(parent)
    , m_kind(kind)
{
    // A document without a total keeps it null: its cell stays empty.
    setColumns({{QStringLiteral("Data Fattura"), QStringLiteral("DataReg"), dateText},
                {QStringLiteral("Numero"), QStringLiteral("Numero")},
                {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                {QStringLiteral("Causale"), QStringLiteral("Causale")},
                {QStringLiteral("Cliente"), QStringLiteral("Cliente")},
                {QStringLiteral("Denominazione"), QStringLiteral("Denominazione")},
                {QStringLiteral("Tot. Fattura"), QStringLiteral("Totale"), amountText, true}});
}

void SummaryDocumentsModel::showWorkTable(const QSqlDatabase &database, const AgentSummaryResult &run)
{
    // The kind picks which list AgentSummary::documentList builds from this run.
    setQuery(database, AgentSummary::documentList(m_kind, run));
}

} // namespace amb::stats
