#pragma once

#include "AgentSummary.h"
#include "PagedRecordModel.h"

namespace amb::stats {

// One list of the agent summary: the documents of one kind the last run
// copied into the work table, read page by page as the grid scrolls, with
// the columns "Data Fattura", "Numero", "NumInt", "Causale", "Cliente" (the
// customer's code), "Denominazione" and "Tot. Fattura" (euro).
class SummaryDocumentsModel : public PagedRecordModel
{
    Q_OBJECT

public:
    enum Column { DataReg, Numero, NumInt, Causale, Cliente, Denominazione, Totale, ColumnCount };

    explicit SummaryDocumentsModel(SummaryKind kind, QObject *parent = nullptr);

    // Shows the first page of the kind's documents in the work table. Throws
    // DbError (the list is then empty).
    void showWorkTable(const QSqlDatabase &database);

private:
    SummaryKind m_kind;
};

} // namespace amb::stats
