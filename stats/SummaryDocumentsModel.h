#pragma once

#include "AgentSummary.h"

#include <QAbstractTableModel>

namespace amb::stats {

// One list of the agent summary: the documents of one kind the last run
// found, with the columns "Data Fattura", "Numero", "NumInt", "Causale",
// "Cliente" (the customer's code), "Denominazione" and "Tot. Fattura" (euro).
class SummaryDocumentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DataReg, Numero, NumInt, Causale, Cliente, Denominazione, Totale, ColumnCount };

    explicit SummaryDocumentsModel(QObject *parent = nullptr);

    void setDocuments(QList<SummaryDocument> documents);
    const QList<SummaryDocument> &documents() const { return m_documents; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<SummaryDocument> m_documents;
};

} // namespace amb::stats
