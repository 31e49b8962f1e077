#include "SummaryDocumentsModel.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::stats {

SummaryDocumentsModel::SummaryDocumentsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SummaryDocumentsModel::setDocuments(QList<SummaryDocument> documents)
{
    beginResetModel();
    m_documents = std::move(documents);
    endResetModel();
}

int SummaryDocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_documents.size());
}

int SummaryDocumentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SummaryDocumentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_documents.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Totale || index.column() == NumInt ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                    : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    const SummaryDocument &document = m_documents.at(index.row());
    switch (index.column()) {
    case DataReg:
        return Dates::toDisplay(Dates::fromIso(document.dataReg));
    case Numero:
        return document.numero;
    case NumInt:
        return QString::number(document.numInt);
    case Causale:
        return document.causal;
    case Cliente:
        return document.customerCode;
    case Denominazione:
        return document.customerName;
    case Totale:
        return document.total.isNull() ? QString() : Amounts::plainText(document.total.toDouble());
    default:
        return {};
    }
}

QVariant SummaryDocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headings[ColumnCount] = {"Data Fattura", "Numero",        "NumInt",      "Causale",
                                                      "Cliente",      "Denominazione", "Tot. Fattura"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(headings[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace amb::stats
