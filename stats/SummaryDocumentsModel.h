#pragma once

#include "AgentSummary.h"
#include "NumberedRecordModel.h"

namespace amb::stats {

// One list of the agent summary: the documents of one kind the last run
// copied into the work table, whole for the grid and read a page at a time
// where the grid shows it, with the columns "Data Fattura", "Numero",
// "NumInt", "Causale", "Cliente" (the customer's code), "Denominazione" and
// "Tot. Fattura" (euro).
class SummaryDocumentsModel : public NumberedRecordModel
{
    Q_OBJECT

public:
    enum Column { DataReg, Numero, NumInt, Causale, Cliente, Denominazione, Totale, ColumnCount };

    explicit SummaryDocumentsModel(SummaryKind kind, QObject *parent = nullptr);

    // Shows the kind's documents the run wrote into the work table. Throws
    // DbError (the list is then empty).
    void showWorkTable(const QSqlDatabase &database, const AgentSummaryResult &run);

private:
    SummaryKind m_kind;
};

} // namespace amb::stats
