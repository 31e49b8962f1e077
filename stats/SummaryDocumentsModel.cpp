#include "SummaryDocumentsModel.h"

#include "Amounts.h"
#include "Dates.h"

namespace amb::stats {

namespace {

QString dateText(const QVariant &value)
{
    return Dates::toDisplay(Dates::fromIso(value.toString()));
}

QString amountText(const QVariant &value)
{
    return Amounts::plainText(value.toDouble());
}

} // namespace

SummaryDocumentsModel::SummaryDocumentsModel(QObject *parent)
    : RecordListModel(parent)
{
    setColumns({{QStringLiteral("Data Fattura"), QStringLiteral("DataReg"), dateText},
                {QStringLiteral("Numero"), QStringLiteral("Numero")},
                {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                {QStringLiteral("Causale"), QStringLiteral("Causale")},
                {QStringLiteral("Cliente"), QStringLiteral("Cliente")},
                {QStringLiteral("Denominazione"), QStringLiteral("Denominazione")},
                {QStringLiteral("Tot. Fattura"), QStringLiteral("Totale"), amountText, true}});
}

void SummaryDocumentsModel::setDocuments(const QList<SummaryDocument> &documents)
{
    // A document without a total keeps it null: its cell stays empty.
    QList<QVariantList> rows;
    rows.reserve(documents.size());
    for (const SummaryDocument &document : documents) {
        rows.append({document.dataReg, document.numero, document.numInt, document.causal, document.customerCode,
                     document.customerName, document.total});
    }
    setRowValues(rows);
}

} // namespace amb::stats
