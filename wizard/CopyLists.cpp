#include "CopyLists.h"

#include "Dates.h"

namespace amb::wizard {

namespace {

// A column of a source kind's list and the target kinds that get it (none
// named: every target the source kind serves).
struct Entry
{
    ColumnFill fill;
    QList<int> targets;
};

struct SourceList
{
    QList<Entry> header;
    QList<Entry> rows;
};

using Columns = std::initializer_list<const char *>;

// Columns copied under their own name.
QList<Entry> same(Columns columns, const QList<int> &targets = {})
{
    QList<Entry> entries;
    for (const char *column : columns) {
        const QString name = QString::fromLatin1(column);
        entries.append({{name, Fill::Source, name, {}}, targets});
    }
    return entries;
}

QList<Entry> filled(const char *column, Fill fill, const QList<int> &targets = {})
{
    return {{{QString::fromLatin1(column), fill, {}, {}}, targets}};
}

// The supplier block of a purchase header: the chosen supplier's id and the
// name and first address of the registry's record for its code.
QList<Entry> supplierBlock(const QList<int> &targets)
{
    QList<Entry> entries = filled("idFornitore", Fill::SupplierId, targets);
    const std::pair<const char *, const char *> columns[] = {
        {"DSFor", "Denominazione"}, {"Indirizzo", "Indirizzo1"}, {"Localita", "Localita1"},
        {"Stato", "idStato1"},      {"PV", "idPV1"},             {"CAP", "idCAP1"},
    };
    for (const auto &[column, from] : columns)
        entries.append({{QString::fromLatin1(column), Fill::Supplier, QString::fromLatin1(from), {}}, targets});
    return entries;
}

// The unit price of a row whose target keeps no discount: net of the
// source's discounts, in euro and lire.
QList<Entry> netPrices(const QList<int> &targets = {})
{
    return filled("PUnitLit", Fill::NetUnitPriceLire, targets) + filled("PUnitEuro", Fill::NetUnitPrice, targets);
}

const Columns kParty = {"idCliente", "DSCli", "Indirizzo", "Localita", "Stato", "PV", "CAP"};
const Columns kItem = {"Deposito", "TipoRiga", "idArticolo", "Descrizione", "UM"};
const Columns kPrices = {"Quantita", "PUnitLit", "PUnitEuro"};
const Columns kListPrices = {"PUnitLit", "PUnitEuro"};
const Columns kDiscounts = {"Sconto", "TotScontiLit", "TotScontiEuro"};
const Columns kAmounts = {"ValoreLit", "ValoreEuro", "ImpostaLit", "ImpostaEuro"};
const Columns kRowTotals = {"TotRigaLit", "TotRigaEuro"};

// The target of a delivery note that takes more than the return note's
// columns: the sales invoice.
enum { Invoice = 1, ReturnNote = 10 };

SourceList fromDdt()
{
    SourceList list;
    list.header << same({"idCausaleDoc"}) << filled("idEsercizio", Fill::FiscalYear)
                << same({"CausaleTrasp", "Colli", "Aspetto", "PesoKG", "idVett1", "NoteVett1", "idVett2", "NoteVett2"},
                        {Invoice})
                << same({"idCliente"}) << same({"DSCli", "Indirizzo", "Localita", "Stato", "PV", "CAP"}, {Invoice})
                << same({"NoteDoc"}) << same({"idPagamento", "idModPag", "idListino"}, {Invoice}) << same({"DtCons"})
                << same({"Porto", "ACura", "Zona", "idAgente", "PercSconto"}, {Invoice});
    // A return note keeps no discount and no VAT: its rows are priced net of
    // the discounts and total quantity x price, the delivery note row's
    // taxable amount.
    list.rows << same(kItem) << same({"CdIva"}, {Invoice}) << same({"Quantita"}) << same(kListPrices, {Invoice})
              << netPrices({ReturnNote}) << same(kDiscounts, {Invoice}) << same(kAmounts, {Invoice})
              << same(kRowTotals, {Invoice}) << filled("TotRigaLit", Fill::NetRowTotalLire, {ReturnNote})
              << filled("TotRigaEuro", Fill::NetRowTotal, {ReturnNote});
    return list;
}

SourceList fromCustomerOrder()
{
    const QList<int> customerKinds = {1, 2, 5, 7};
    const QList<int> purchaseKinds = {3, 9};
    SourceList list;
    list.header << same({"idCausaleDoc"}) << filled("idEsercizio", Fill::FiscalYear) << supplierBlock(purchaseKinds)
                << same(kParty, customerKinds) << same({"NoteDoc"}) << same({"idPagamento", "idModPag"}, {1, 2, 3, 5, 9})
                << same({"idListino"}) << same({"idAgente"}, {1, 2, 5}) << same({"PercSconto"}, customerKinds);
    // The purchase kinds keep no discount: their rows are priced net of it.
    list.rows << same(kItem) << same({"CdIva", "Quantita"}) << same(kListPrices, customerKinds)
              << netPrices(purchaseKinds) << same(kDiscounts, customerKinds) << same(kAmounts) << same(kRowTotals);
    return list;
}

SourceList fromQuote()
{
    SourceList list;
    list.header << same({"idCausaleDoc"}) << filled("idEsercizio", Fill::FiscalYear) << same(kParty)
                << same({"NoteDoc", "idListino", "PercSconto"});
    list.rows << same(kItem) << same({"CdIva"}) << same(kPrices) << same(kDiscounts) << same(kAmounts)
              << same(kRowTotals);
    return list;
}

SourceList fromInvoice()
{
    SourceList list;
    list.header << same({"idCausaleDoc"}) << filled("idEsercizio", Fill::FiscalYear) << same(kParty)
                << same({"NoteDoc", "idPagamento", "idModPag", "idAgente"});
    // A credit note keeps no discount: its rows are priced net of it. The
    // invoice's expenses become rows of their own (InvoiceExpenseRows).
    list.rows << same(kItem) << same({"CdIva", "Quantita"}) << netPrices() << same(kAmounts) << same(kRowTotals);
    return list;
}

SourceList fromReturnNote()
{
    SourceList list;
    list.header << same({"idCausaleDoc"}) << filled("idEsercizio", Fill::FiscalYear) << same({"idCliente", "NoteDoc"});
    list.rows << same(kItem) << same(kPrices) << same(kRowTotals);
    return list;
}

const SourceList &sourceList(Composer composer)
{
    static const SourceList ddt = fromDdt();
    static const SourceList order = fromCustomerOrder();
    static const SourceList quote = fromQuote();
    static const SourceList invoice = fromInvoice();
    static const SourceList returnNote = fromReturnNote();
    switch (composer) {
    case Composer::FromDdt:
        return ddt;
    case Composer::FromCustomerOrder:
        return order;
    case Composer::FromQuote:
        return quote;
    case Composer::FromInvoice:
        return invoice;
    case Composer::FromReturnNote:
        break;
    }
    return returnNote;
}

bool applies(const QList<int> &targets, int target)
{
    return targets.isEmpty() || targets.contains(target);
}

} // namespace

CopyList CopyLists::of(const SourceKind &source, const TargetKind &target)
{
    CopyList copy;
    if (!target.offers(source.code))
        return copy;
    const SourceList &list = sourceList(source.composer);
    const int kind = target.code;

    copy.header = {{QStringLiteral("DataReg"), Fill::Today, {}, {}},
                   {QStringLiteral("NumInt"), Fill::NewNumber, {}, {}},
                   {QStringLiteral("Numero"), Fill::NewNumber, {}, {}}};
    for (const Entry &entry : list.header) {
        if (applies(entry.targets, kind))
            copy.header << entry.fill;
    }
    copy.rows = {{QStringLiteral("DataReg"), Fill::Today, {}, {}},
                 {QStringLiteral("NumInt"), Fill::NewNumber, {}, {}},
                 {QStringLiteral("Riga"), Fill::RowNumber, {}, {}}};
    for (const Entry &entry : list.rows) {
        if (applies(entry.targets, kind))
            copy.rows << entry.fill;
    }
    return copy;
}

QList<ColumnFill> CopyLists::resolve(const QList<ColumnFill> &fills, const FillValues &values)
{
    QList<ColumnFill> resolved;
    for (const ColumnFill &fill : fills) {
        QVariant value;
        switch (fill.fill) {
        case Fill::Source:
        case Fill::Value:
        case Fill::RowNumber:
        case Fill::NetUnitPrice:
        case Fill::NetRowTotal:
            resolved << fill;
            continue;
        case Fill::NetUnitPriceLire:
        case Fill::NetRowTotalLire:
            resolved << ColumnFill{fill.column, fill.fill, {}, QVariantList{values.euroRate, values.lireDecimals}};
            continue;
        case Fill::Today:
            value = Dates::toIso(values.today);
            break;
        case Fill::NewNumber:
            value = values.number;
            break;
        case Fill::FiscalYear:
            value = values.fiscalYear;
            break;
        case Fill::SupplierId:
            value = values.supplierId;
            break;
        case Fill::Supplier:
            if (!values.supplier)
                continue;
            value = values.supplier->value(fill.from);
            break;
        }
        resolved << ColumnFill{fill.column, Fill::Value, {}, value};
    }
    return resolved;
}

} // namespace amb::wizard
