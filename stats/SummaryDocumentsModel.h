#pragma once

#include "AgentSummary.h"
#include "RecordListModel.h"

namespace amb::stats {

// One list of the agent summary: the documents of one kind the last run
// found, with the columns "Data Fattura", "Numero", "NumInt", "Causale",
// "Cliente" (the customer's code), "Denominazione" and "Tot. Fattura" (euro).
class SummaryDocumentsModel : public RecordListModel
{
    Q_OBJECT

public:
    enum Column { DataReg, Numero, NumInt, Causale, Cliente, Denominazione, Totale, ColumnCount };

    explicit SummaryDocumentsModel(QObject *parent = nullptr);

    void setDocuments(const QList<SummaryDocument> &documents);
};

} // namespace amb::stats
