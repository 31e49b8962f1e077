/*
 * Holds the wizard's fixed tables of target and source kinds and the lookups over them. Targets 1
 * to 4 take their tables, register, party and movement sign from the invoicing kinds table through
 * invoiceTarget; the other targets spell these out. Each target lists the source codes it offers,
 * and sourcePage turns a chosen target item into those sources' texts and the frames page two
 * shows. Both tables are function-local statics, so the pointers the lookups return stay valid for
 * the program's life.
 */
#include "WizardKinds.h"

#include "DocumentKinds.h"

namespace amb::wizard {

namespace {
// These values match the code field of each entry in sources(), and the targets' source lists are
// written with them.
enum Source { Ddt = 1, CustomerOrder = 2, Quote = 3, Invoice = 4, ReturnNote = 5 };

// The invoice the wizard composes from and into.
const DocumentKind &kSalesInvoice = DocumentKinds::of("FATVE");

// A target that is one of the invoicing module's kinds: its tables,
// register, party and movement come from the kinds table.
TargetKind invoiceTarget(int code, const QString &text, const DocumentKind &kind, const QList<int> &sources)
{
    // Fields go in TargetKind's order, with totals left at its default. A movementSign of zero
    // means no movement: movementFields is false and causalSign empty. Otherwise the sign
    // character becomes a one-letter causalSign.
    return {code,
            text,
            kind.headerTable(),
            kind.rowsTable(),
            kind.keyText(),
            kind.registerNumber,
            sources,
            kind.party == KindParty::Supplier,
            kind.movementSign != 0,
            kind.movementSign ? QString(QLatin1Char(kind.movementSign)) : QString(),
            totalsRuleOf(kind)};
}
}

QStringList SourceKind::searchColumns() const
{
    // For stem "DDT" the list ends with TotDDTLire and TotDDTlEURO, giving eight columns.
    QStringList columns{QStringLiteral("DataReg"), QStringLiteral("NumInt"),     QStringLiteral("Numero"),
                        QStringLiteral("idCausaleDoc"), QStringLiteral("Codice"), QStringLiteral("Denominazione"),
                        QStringLiteral("Tot%1Lire").arg(stem), QStringLiteral("Tot%1lEURO").arg(stem)};
    // Only the quote source sets searchesTaxes; its four extra columns make twelve.
    if (searchesTaxes) {
        columns << QStringLiteral("Impon%1Lire").arg(stem) << QStringLiteral("Impon%1lEURO").arg(stem)
                << QStringLiteral("Imposta%1Lire").arg(stem) << QStringLiteral("Imposta%1lEURO").arg(stem);
    }
    return columns;
}

const QList<TargetKind> &WizardKinds::targets()
{
    // Entries stand in list order, which targetAt indexes. Code 6 is absent, so from the sixth
    // item on the item and code differ: item 5 is code 7. The entries from code 5 on are written
    // positionally, and all but the return note leave totalsRule and totals at their defaults.
    static const QList<TargetKind> kinds = {
        invoiceTarget(1, QStringLiteral("Fattura Immediata"), DocumentKinds::of("FATVE"), {Ddt, CustomerOrder, Quote}),
        invoiceTarget(2, QStringLiteral("Fattura Accompagnatoria"), DocumentKinds::of("FATVE"), {CustomerOrder, Quote}),
        invoiceTarget(3, QStringLiteral("Fattura di Acquisto"), DocumentKinds::of("FATAC"), {CustomerOrder}),
        invoiceTarget(4, QStringLiteral("Nota di Credito"), DocumentKinds::of("FATNC"), {Invoice, ReturnNote}),
        {5, QStringLiteral("D.D.T."), QStringLiteral("DDTTes"), QStringLiteral("DDTRig"), QStringLiteral("DDT"), 0,
         {CustomerOrder, Quote}, false, true, QStringLiteral("-")},
        {7, QStringLiteral("Preventivo"), QStringLiteral("PREVTes"), QStringLiteral("PREVRig"), QStringLiteral("PREV"),
         3, {CustomerOrder}, false, false, QString()},
        {8, QStringLiteral("Ordine Cliente"), QStringLiteral("ORDVETes"), QStringLiteral("ORDVERig"),
         QStringLiteral("ORDVE"), 11, {Quote}, false, false, QString()},
        {9, QStringLiteral("Ordine Fornitore"), QStringLiteral("ORDACTes"), QStringLiteral("ORDACRig"),
         QStringLiteral("ORDAC"), 10, {CustomerOrder}, true, true, QStringLiteral("+")},
        // A return note keeps its grand total only.
        {10, QStringLiteral("Bolla di Reso"), QStringLiteral("RESOTes"), QStringLiteral("RESORig"),
         QStringLiteral("RESO"), 2, {Ddt}, false, false, QString(), TotalsRule::RowTotalsSummed,
         {QStringLiteral("Tot")}},
    };
    return kinds;
}

const QList<SourceKind> &WizardKinds::sources()
{
    // Entries sit in code order 1 to 5, but every lookup here searches by code or text, not by
    // index.
    static const QList<SourceKind> kinds = {
        {Ddt, QStringLiteral("D.D.T."), QStringLiteral("DDTTes"), QStringLiteral("DDTRig"),
         QStringLiteral("Scelta del D.D.T. :"), QStringLiteral("AutoDDT"), QStringLiteral("DDT"), false,
         Composer::FromDdt},
        {CustomerOrder, QStringLiteral("Ordine Cliente"), QStringLiteral("ORDVETes"), QStringLiteral("ORDVERig"),
         QStringLiteral("Scelta dell' Ordine Cliente :"), QStringLiteral("AutoORDVE"), QStringLiteral("ORDVE"), false,
         Composer::FromCustomerOrder},
        {Quote, QStringLiteral("Preventivo"), QStringLiteral("PREVTes"), QStringLiteral("PREVRig"),
         QStringLiteral("Scelta del Preventivo :"), QStringLiteral("AutoPREV"), QStringLiteral("PREV"), true,
         Composer::FromQuote},
        {Invoice, QStringLiteral("Fattura"), kSalesInvoice.headerTable(), kSalesInvoice.rowsTable(),
         QStringLiteral("Scelta della Fattura :"), QStringLiteral("AutoFATT"), kSalesInvoice.keyText(), false,
         Composer::FromInvoice},
        {ReturnNote, QStringLiteral("Bolla di Reso"), QStringLiteral("RESOTes"), QStringLiteral("RESORig"),
         QStringLiteral("Scelta della Bolla di Reso :"), QStringLiteral("AutoRESO"), QStringLiteral("RESO"), false,
         Composer::FromReturnNote},
    };
    return kinds;
}

// A linear search over the nine entries; an unknown code, 6 included, gives nullptr.
const TargetKind *WizardKinds::target(int code)
{
    for (const TargetKind &kind : targets()) {
        if (kind.code == code)
            return &kind;
    }
    return nullptr;
}

const TargetKind *WizardKinds::targetAt(int item)
{
    // A negative or past-the-end item gives nullptr instead of indexing outside the list.
    return item >= 0 && item < targets().size() ? &targets().at(item) : nullptr;
}

const SourceKind *WizardKinds::source(int code)
{
    for (const SourceKind &kind : sources()) {
        if (kind.code == code)
            return &kind;
    }
    return nullptr;
}

const SourceKind *WizardKinds::sourceByText(const QString &text)
{
    for (const SourceKind &kind : sources()) {
        if (kind.text == text)
            return &kind;
    }
    return nullptr;
}

// An item outside the list returns the default setup: target kind 0, no source texts, both frames
// hidden.
SourcePageSetup WizardKinds::sourcePage(int targetItem)
{
    SourcePageSetup setup;
    const TargetKind *kind = targetAt(targetItem);
    if (!kind)
        return setup;
    setup.targetKind = kind->code;
    // Every code in the targets' source lists is one of the five defined in sources(), so
    // source(code) finds a kind here, and the texts keep the target's order.
    for (int code : kind->sources)
        setup.sourceTexts << source(code)->text;
    setup.supplierFrame = kind->supplierFields;
    setup.movementFrame = kind->movementFields;
    return setup;
}

} // namespace amb::wizard
