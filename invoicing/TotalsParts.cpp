/*
 * Lays out and fills a document's header totals, and for kinds with expenses the expenses page
 * too. HeaderTotalsPart lays out the euro totals and their lire twins that both parts share.
 * ExpensesTotalsPart adds four expense frames and converts a typed amount into its twin when its
 * box is left; on refreshTotals it sums the expenses, then the header totals, from its SalesTotals
 * and the expenses. RowSumTotalsPart fills the same header boxes from the rows alone, and for a
 * print both parts pass what storedDocument takes from the working copy's header.
 */
#include "TotalsParts.h"

#include "Amounts.h"
#include "Database.h"
#include "DocumentModel.h"
#include "EditorLayout.h"
#include "HeaderParts.h"
#include "IBase.h"
#include "PartHost.h"
#include "WorkingCopy.h"

#include <functional>

namespace amb::invoicing {

namespace {
const QString kExpensesPanel = QStringLiteral("PanSpesa");
// The header's column of the expenses total with their VAT, in euro.
const QString kExpensesTotalColumn = QStringLiteral("SpeseEuro");

// What the document shown stored, which its print follows: only its name
// while it is edited, and no totals where it stored none.
StoredDocument storedDocument(PartHost &host)
{
    // Without a header the result is empty, with no name and no stored totals, so the print
    // follows the totals the rows and expenses make.
    const WorkingCopy &copy = host.workingCopy();
    if (!copy.hasHeader())
        return {};
    const QSqlRecord &header = copy.header();
    StoredDocument stored;
    stored.name = QStringLiteral("%1 n. %2 del %3")
                      .arg(host.profile().stem, header.value(QStringLiteral("Numero")).toString(),
                           header.value(QStringLiteral("DataReg")).toString());
    // While the header is being edited only the name is given, so its print follows the current
    // sums rather than the stored ones.
    if (copy.headerMode() != WorkingCopy::EditMode::None)
        return stored;
    const QStringList &columns = host.profile().euroTotals;
    const std::optional<double> taxable = storedNumber(header.value(columns.value(0)));
    const std::optional<double> vat = storedNumber(header.value(columns.value(1)));
    // Stored totals need both the taxable and the VAT; if storedNumber gives nothing for either,
    // none are kept.
    if (taxable && vat)
        stored.totals = TaxedAmount{*taxable, *vat};
    // Only headers that have the column give an expenses total; others leave it unset.
    if (header.contains(kExpensesTotalColumn))
        stored.expensesTotal = storedNumber(header.value(kExpensesTotalColumn));
    return stored;
}
} // namespace

void HeaderTotalsPart::describeHeaderTotals(EditorLayout &layout) const
{
    using B = BoxSpec;
    const KindProfile &profile = layout.profile();
    const QString panel = QStringLiteral("PanTestata");
    const QStringList &euro = m_euroTotals;
    const QStringList &lire = m_lireTotals;
    const QStringList captions = {QStringLiteral("Imponibile"), QStringLiteral("Imposta"), QStringLiteral("Totale")};
    // The lire totals are kept with the euro ones; a kind that shows lire
    // shows them under the euro ones.
    const bool lireShown = profile.features.lireShown;
    // Though hidden, the lire totals still sit on the header page, so their values stay bound to
    // their columns.
    if (!lireShown) {
        layout.addLine(panel, {QString(),
                               {B::hidden(lire[0], profile.lireTotals.value(0), 10), B::hidden(lire[1], profile.lireTotals.value(1), 10),
                                B::hidden(lire[2], profile.lireTotals.value(2), 10)},
                               lineorder::Totals});
    }
    for (int i = 0; i < captions.size(); ++i) {
        BoxSpec euroBox = B::shown(euro[i], profile.euroTotals.value(i));
        // The taxable and VAT sums show two decimals; the total is their sum as plain text.
        if (profile.features.groupedEuroTotals && i < 2)
            euroBox = euroBox.grouped(2);
        // Euro totals take line orders Totals+1 to +3 and lire ones +4 to +6. With i = 1 the euro
        // VAT sits at Totals+2 and its lire twin at Totals+5, after every euro line.
        layout.addLine(panel, {captions[i], {euroBox}, lineorder::Totals + 1 + i});
        if (lireShown)
            layout.addLine(panel, {captions[i] + QStringLiteral(" Lire"), {B::shown(lire[i], profile.lireTotals.value(i))},
                                   lineorder::Totals + 4 + i});
    }
}

ExpensesTotalsPart::ExpensesTotalsPart(PartHost &host, FieldLinks &links)
    : HeaderTotalsPart(host, links)
    , m_totals(host.workingCopy().database(), host.profile().rowsTable, &host.workingCopy())
{
}

void ExpensesTotalsPart::describe(EditorLayout &layout) const
{
    using B = BoxSpec;
    describeHeaderTotals(layout);
    const KindProfile &profile = layout.profile();
    // With lire shown each expense is typed in lire or in euro; otherwise
    // in euro, its lire kept.
    const bool lire = profile.features.lireShown;
    for (int i = 0; i < kExpenses; ++i) {
        const QString n = QString::number(i + 1);
        // Each expense's boxes are bound to numbered columns, so the second expense's euro amount
        // goes to EURSpesa2.
        const BoxSpec euro = B::text(m_euroAmounts[i], QStringLiteral("EURSpesa") + n, 0, KeyKind::Number);
        QList<LineSpec> lines = {{QStringLiteral("Desc."), {B::text(m_descriptions[i], QStringLiteral("DSSpesa") + n, 50)}}};
        if (lire) {
            lines.append({QStringLiteral("Imp."),
                          {B::text(m_lireAmounts[i], QStringLiteral("IMPSpesa") + n, 0, KeyKind::Number)}});
            lines.append({QStringLiteral("Euro"), {euro}});
        } else {
            // Not shown, the lire amount is still kept beside the euro one and filled by the
            // conversion on leaving.
            lines.append({QStringLiteral("Imp."), {euro, B::hidden(m_lireAmounts[i], QStringLiteral("IMPSpesa") + n)}});
        }
        // The weighted-VAT check beside the VAT code it applies to, so that
        // the page of four expenses fits a 900-pixel-high screen.
        lines.append({QStringLiteral("Cod. IVA"), {B::text(m_vatCodes[i], QStringLiteral("IVASpesa") + n, 5),
                                                   B::description(m_vatDescriptions[i]),
                                                   B::check(m_weighted[i], QStringLiteral("CalcPond") + n,
                                                            QStringLiteral("Calcolo Ponderato"))}});
        layout.addFrame(kExpensesPanel, {QStringLiteral("FRMSpesa") + n, profile.expenseCaptions.value(i), lines, i});
    }
    // The expenses totals follow the frames; only with lire shown do they take two lines.
    if (lire) {
        layout.addLine(kExpensesPanel, {QStringLiteral("Totale Spese"), {B::shown(m_tSpesaLit, QStringLiteral("SpeseLire"))},
                                        LineSpec::kAfterFrames});
        layout.addLine(kExpensesPanel, {QStringLiteral("Spese Euro"), {B::shown(m_tSpesaEuro, kExpensesTotalColumn)},
                                        LineSpec::kAfterFrames + 1});
    } else {
        layout.addLine(kExpensesPanel, {QStringLiteral("Totale Spese"),
                                        {B::shown(m_tSpesaEuro, kExpensesTotalColumn),
                                         B::hidden(m_tSpesaLit, QStringLiteral("SpeseLire"))},
                                        LineSpec::kAfterFrames});
    }
}

void ExpensesTotalsPart::attach()
{
    using E = PartHost::FieldEvent;
    // An amount typed is converted into its twin when the field is left;
    // `mark` notes which of the two was typed.
    auto typedAmount = [this](const QString &typed, const QString &twin, const QString &mark,
                              void (FieldLinks::*convert)(const QString &, const QString &)) {
        m_host.onField(typed, E::Entered, [this, typed] { m_host.selectField(typed); });
        m_host.onField(typed, E::Edited, [this, mark] { m_links.setEuroEdited(mark); });
        m_host.onField(typed, E::Left, [this, typed, twin, mark, convert] {
            // Only the box whose mark was set by the last edit converts. Typing a euro amount sets
            // E, and leaving it writes the lire twin and resets the mark to N, so leaving either
            // box again converts nothing.
            if (m_links.euroEdited() != mark)
                return;
            // Through std::invoke: GCC's undefined-behaviour sanitizer takes
            // the closure for the object of a `.*` call on a member reference
            // here and reports a misaligned access that is not there.
            std::invoke(convert, m_links, typed, twin);
            m_links.setEuroEdited(QStringLiteral("N"));
        });
    };
    for (int n = 1; n <= kExpenses; ++n) {
        const QString description = m_descriptions[n - 1];
        const QString euro = m_euroAmounts[n - 1];
        const QString lire = m_lireAmounts[n - 1];
        m_host.onField(description, E::Entered, [this, description] { m_host.selectField(description); });
        // Euro always converts into lire; the reverse is wired only where lire are typed.
        typedAmount(euro, lire, QStringLiteral("E"), &FieldLinks::toLire);
        if (m_host.profile().features.lireShown)
            typedAmount(lire, euro, QStringLiteral("L"), &FieldLinks::toEuro);
        m_links.codeTable(m_vatCodes[n - 1], m_vatDescriptions[n - 1], QStringLiteral("Iva"), lookup::VatCodes);
        // Leaving a VAT code or a weighted check recomputes the totals; leaving an amount only
        // converts it.
        m_host.onField(m_vatCodes[n - 1], E::Left, [this] { refreshTotals(); });
        m_host.onField(m_weighted[n - 1], E::Left, [this] { refreshTotals(); });
    }
}

QList<Expense> ExpensesTotalsPart::expenses() const
{
    const DocumentModel &model = m_links.model();
    QList<Expense> list;
    for (int n = 1; n <= kExpenses; ++n) {
        // An expense whose euro box is not in the model is left out of the list.
        if (!model.has(m_euroAmounts[n - 1]))
            continue;
        Expense expense;
        expense.description = model.text(m_descriptions[n - 1]);
        expense.euroText = model.text(m_euroAmounts[n - 1]);
        expense.vatCode = model.text(m_vatCodes[n - 1]);
        expense.vatDescription = model.text(m_vatDescriptions[n - 1]);
        expense.weighted = model.isChecked(m_weighted[n - 1]);
        list.append(expense);
    }
    return list;
}

std::optional<Outcome> ExpensesTotalsPart::checkBeforeSave()
{
    m_host.clearError(QStringLiteral("ErrBarSpese"));
    DocumentModel &model = m_links.model();
    QStringList amounts = {m_tSpesaLit, m_tSpesaEuro};
    for (int n = 1; n <= kExpenses; ++n)
        amounts << m_lireAmounts[n - 1] << m_euroAmounts[n - 1];
    // Blank amount boxes become 0 before the check, so the check sees zero rather than an empty
    // text.
    for (const QString &name : amounts) {
        if (model.has(name) && model.text(name).isEmpty())
            model.setText(name, QStringLiteral("0"));
    }
    // The check is told whether any row has a VAT code, taken from the sums of the rows.
    const auto error = invoicing::validateExpenses(expenses(), m_totals.rowSums().anyVatCode());
    if (!error)
        return std::nullopt;
    // A failure is reported on the expenses page, against the box the check named.
    return m_host.failOnPage(kExpensesPanel, error->message, error->box);
}

void ExpensesTotalsPart::refreshTotals()
{
    DocumentModel &model = m_links.model();
    try {
        const double total = invoicing::expensesTotal(expenses(), m_totals.vatRates());
        // A zero total writes 0 in both boxes. Any other total is shown in euro with its lire
        // conversion, and the mark is reset so leaving an amount box afterwards does not convert
        // again.
        if (total == 0.0) {
            model.setText(m_tSpesaLit, QStringLiteral("0"));
            model.setText(m_tSpesaEuro, QStringLiteral("0"));
        } else {
            m_links.showEuro(m_tSpesaEuro, m_tSpesaLit, total);
            m_links.setEuroEdited(QStringLiteral("N"));
        }
        // The header totals are refreshed after the expenses total, and the host is told only once
        // both are shown.
        showTotals();
        m_host.announceTotals();
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

void ExpensesTotalsPart::showTotals()
{
    // The rows and the expenses both count, with the expenses' VAT taken from the rates of Iva.
    const HeaderTotals totals =
        HeaderTotals::of(TotalsRule::RowsAndExpenses, m_totals.rowSums(), expenses(), m_totals.vatRates());
    // Each lire total is the conversion of its euro twin, never a sum of lire.
    m_links.showEuro(m_euroTotals[0], m_lireTotals[0], totals.taxable);
    m_links.showEuro(m_euroTotals[1], m_lireTotals[1], totals.vat);
    m_links.showEuro(m_euroTotals[2], m_lireTotals[2], totals.total);
    m_links.setEuroEdited(QStringLiteral("N"));
}

QList<ReportVariable> ExpensesTotalsPart::printVariables(const PrintCurrency &currency) const
{
    return m_totals.printVariables(expenses(), currency, storedDocument(m_host));
}

// --- sums of the rows ----------------------------------------------------------------------------

RowSumTotalsPart::RowSumTotalsPart(PartHost &host, FieldLinks &links)
    : HeaderTotalsPart(host, links)
    , m_totals(host.workingCopy().database(), host.profile().rowsTable, &host.workingCopy())
{
}

void RowSumTotalsPart::describe(EditorLayout &layout) const
{
    describeHeaderTotals(layout);
}

void RowSumTotalsPart::refreshTotals()
{
    DocumentModel &model = m_links.model();
    try {
        // rowAmounts skips the VAT groups and needs one statement where the rows are read; taxable
        // plus VAT gives the total.
        const HeaderTotals totals = HeaderTotals::of(TotalsRule::TaxablePlusVat, m_totals.rowAmounts());
        const bool grouped = m_host.profile().features.groupedEuroTotals;
        const auto shown = [grouped](double amount) {
            return grouped ? Amounts::groupedText(amount, 2) : Amounts::plainText(amount);
        };
        model.setText(m_euroTotals[0], shown(totals.taxable));
        model.setText(m_euroTotals[1], shown(totals.vat));
        // The total is always plain text, even where the taxable and VAT are grouped.
        model.setText(m_euroTotals[2], Amounts::plainText(totals.total));
        // Each lire total is the conversion of its euro twin, as the print
        // shows it, never a sum of the rows' lire.
        if (IBase *base = m_host.base()) {
            // The lire boxes are rewritten only when there is a base object; without one they keep
            // what they held.
            const double euro[] = {totals.taxable, totals.vat, totals.total};
            for (int i = 0; i < 3; ++i)
                model.setText(m_lireTotals[i], base->convertCurrency(Amounts::plainText(euro[i]), true));
        }
        m_host.announceTotals();
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

QList<ReportVariable> RowSumTotalsPart::printVariables(const PrintCurrency &currency) const
{
    // The print declares the rows' VAT summary, adjusted to the stored totals when there are any.
    return m_totals.summedVatVariables(currency, storedDocument(m_host));
}

} // namespace amb::invoicing
