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
    const QSqlRecord shape = blankRecord();
    QList<QSqlRecord> records;
    records.reserve(documents.size());
    for (const SummaryDocument &document : documents) {
        QSqlRecord record = shape;
        record.setValue(DataReg, document.dataReg);
        record.setValue(Numero, document.numero);
        record.setValue(NumInt, document.numInt);
        record.setValue(Causale, document.causal);
        record.setValue(Cliente, document.customerCode);
        record.setValue(Denominazione, document.customerName);
        record.setValue(Totale, document.total); // none: a null total, an empty cell
        records.append(record);
    }
    resetRecords(std::move(records));
}

} // namespace amb::stats
