#include "TotalsParts.h"

#include "Amounts.h"
#include "Database.h"
#include "DocumentController.h"
#include "EditorLayout.h"
#include "HeaderParts.h"

#include <functional>

namespace amb::invoicing {

namespace {
const QString kExpensesPanel = QStringLiteral("PanSpesa");

QString numbered(const char *name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}

// The prefix under which a print in another currency redefines the
// document's totals from its converted summary; none when the stored
// document has no totals (they print as 0, as stored).
QString convertedTotalsPrefix(DocumentController &controller)
{
    const KindProfile &profile = controller.profile();
    const QSqlRecord &header = controller.workingCopy().header();
    for (const QString &column : profile.euroTotals) {
        if (header.value(column).isNull())
            return {};
    }
    return profile.reportPrefix;
}
} // namespace

void describeHeaderTotals(EditorLayout &layout)
{
    using B = BoxSpec;
    const KindProfile &profile = layout.profile();
    const QString panel = QStringLiteral("PanTestata");
    const QStringList euro = {QStringLiteral("tTotImportoEuro"), QStringLiteral("tTotIVAEuro"), QStringLiteral("tTotFattEuro")};
    const QStringList lire = {QStringLiteral("tTotImporto"), QStringLiteral("tTotIVA"), QStringLiteral("tTotFatt")};
    const QStringList captions = {QStringLiteral("Imponibile"), QStringLiteral("Imposta"), QStringLiteral("Totale")};
    // The lire totals are kept with the euro ones; a kind that shows lire
    // shows them under the euro ones.
    const bool lireShown = profile.features.lireShown;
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
        layout.addLine(panel, {captions[i], {euroBox}, lineorder::Totals + 1 + i});
        if (lireShown)
            layout.addLine(panel, {captions[i] + QStringLiteral(" Lire"), {B::shown(lire[i], profile.lireTotals.value(i))},
                                   lineorder::Totals + 4 + i});
    }
}

ExpensesTotalsPart::ExpensesTotalsPart(DocumentController &controller, FieldLinks &links)
    : FieldPart(controller, links)
    , m_totals(controller.workingCopy().database(), controller.profile().rowsTable)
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
        const BoxSpec euro = B::text(QStringLiteral("EURSpesa") + n, QStringLiteral("EURSpesa") + n, 0, KeyKind::Number);
        QList<LineSpec> lines = {{QStringLiteral("Desc."), {B::text(QStringLiteral("DSSpesa") + n, QStringLiteral("DSSpesa") + n, 50)}}};
        if (lire) {
            lines.append({QStringLiteral("Imp."),
                          {B::text(QStringLiteral("IMPSpesa") + n, QStringLiteral("IMPSpesa") + n, 0, KeyKind::Number)}});
            lines.append({QStringLiteral("Euro"), {euro}});
        } else {
            lines.append({QStringLiteral("Imp."), {euro, B::hidden(QStringLiteral("IMPSpesa") + n, QStringLiteral("IMPSpesa") + n)}});
        }
        // The weighted-VAT check beside the VAT code it applies to, so that
        // the page of four expenses fits a 900-pixel-high screen.
        lines.append({QStringLiteral("Cod. IVA"), {B::text(QStringLiteral("IVASpesa") + n, QStringLiteral("IVASpesa") + n, 5),
                                                   B::description(QStringLiteral("DSIVASpesa") + n),
                                                   B::check(QStringLiteral("CHKSpesa") + n, QStringLiteral("CalcPond") + n,
                                                            QStringLiteral("Calcolo Ponderato"))}});
        layout.addFrame(kExpensesPanel, {QStringLiteral("FRMSpesa") + n, profile.expenseCaptions.value(i), lines, i});
    }
    if (lire) {
        layout.addLine(kExpensesPanel, {QStringLiteral("Totale Spese"), {B::shown(QStringLiteral("tSpesaLit"), QStringLiteral("SpeseLire"))},
                                        LineSpec::kAfterFrames});
        layout.addLine(kExpensesPanel, {QStringLiteral("Spese Euro"), {B::shown(QStringLiteral("tSpesaEuro"), QStringLiteral("SpeseEuro"))},
                                        LineSpec::kAfterFrames + 1});
    } else {
        layout.addLine(kExpensesPanel, {QStringLiteral("Totale Spese"),
                                        {B::shown(QStringLiteral("tSpesaEuro"), QStringLiteral("SpeseEuro")),
                                         B::hidden(QStringLiteral("tSpesaLit"), QStringLiteral("SpeseLire"))},
                                        LineSpec::kAfterFrames});
    }
}

void ExpensesTotalsPart::attach()
{
    using E = DocumentController::FieldEvent;
    // An amount typed is converted into its twin when the field is left;
    // `mark` notes which of the two was typed.
    auto typedAmount = [this](const QString &typed, const QString &twin, const QString &mark,
                              void (FieldLinks::*convert)(const QString &, const QString &)) {
        m_controller.onField(typed, E::Entered, [this, typed] { m_controller.selectField(typed); });
        m_controller.onField(typed, E::Edited, [this, mark] { m_controller.setEuroEdited(mark); });
        m_controller.onField(typed, E::Left, [this, typed, twin, mark, convert] {
            if (m_controller.euroEdited() != mark)
                return;
            // Through std::invoke: GCC's undefined-behaviour sanitizer takes
            // the closure for the object of a `.*` call on a member reference
            // here and reports a misaligned access that is not there.
            std::invoke(convert, m_links, typed, twin);
            m_controller.setEuroEdited(QStringLiteral("N"));
        });
    };
    for (int n = 1; n <= kExpenses; ++n) {
        const QString description = numbered("DSSpesa", n);
        const QString euro = numbered("EURSpesa", n);
        const QString lire = numbered("IMPSpesa", n);
        m_controller.onField(description, E::Entered, [this, description] { m_controller.selectField(description); });
        typedAmount(euro, lire, QStringLiteral("E"), &FieldLinks::toLire);
        if (m_controller.profile().features.lireShown)
            typedAmount(lire, euro, QStringLiteral("L"), &FieldLinks::toEuro);
        m_links.codeTable(numbered("IVASpesa", n), numbered("DSIVASpesa", n), QStringLiteral("Iva"), lookup::VatCodes);
        m_controller.onField(numbered("IVASpesa", n), E::Left, [this] { computeTotals(); });
        m_controller.onField(numbered("CHKSpesa", n), E::Left, [this] { computeTotals(); });
    }
}

QList<Expense> ExpensesTotalsPart::expenses() const
{
    const DocumentModel &model = m_links.model();
    QList<Expense> list;
    for (int n = 1; n <= kExpenses; ++n) {
        if (!model.has(numbered("EURSpesa", n)))
            continue;
        Expense expense;
        expense.description = model.text(numbered("DSSpesa", n));
        expense.euroText = model.text(numbered("EURSpesa", n));
        expense.vatCode = model.text(numbered("IVASpesa", n));
        expense.vatDescription = model.text(numbered("DSIVASpesa", n));
        expense.weighted = model.isChecked(numbered("CHKSpesa", n));
        list.append(expense);
    }
    return list;
}

std::optional<Outcome> ExpensesTotalsPart::checkBeforeSave()
{
    m_controller.clearError(QStringLiteral("ErrBarSpese"));
    DocumentModel &model = m_links.model();
    QStringList amounts = {QStringLiteral("tSpesaLit"), QStringLiteral("tSpesaEuro")};
    for (int n = 1; n <= kExpenses; ++n)
        amounts << numbered("IMPSpesa", n) << numbered("EURSpesa", n);
    for (const QString &name : amounts) {
        if (model.has(name) && model.text(name).isEmpty())
            model.setText(name, QStringLiteral("0"));
    }
    const auto error = invoicing::validateExpenses(expenses(), m_totals.rowSums().anyVatCode());
    if (!error)
        return std::nullopt;
    return m_controller.failOnPage(kExpensesPanel, error->message, error->box);
}

void ExpensesTotalsPart::computeTotals()
{
    DocumentModel &model = m_links.model();
    try {
        const double total = invoicing::expensesTotal(expenses(), m_totals.vatRates());
        if (total == 0.0) {
            model.setText(QStringLiteral("tSpesaLit"), QStringLiteral("0"));
            model.setText(QStringLiteral("tSpesaEuro"), QStringLiteral("0"));
        } else {
            m_links.showEuro(QStringLiteral("tSpesaEuro"), QStringLiteral("tSpesaLit"), total);
            m_controller.setEuroEdited(QStringLiteral("N"));
        }
        showTotals();
        Q_EMIT m_controller.totalsComputed();
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

void ExpensesTotalsPart::showTotals()
{
    const DocumentTotals totals = m_totals.compute(expenses());
    // Each lire total is the conversion of its euro twin, never a sum of lire.
    m_links.showEuro(QStringLiteral("tTotImportoEuro"), QStringLiteral("tTotImporto"), totals.taxable);
    m_links.showEuro(QStringLiteral("tTotIVAEuro"), QStringLiteral("tTotIVA"), totals.vat);
    m_links.showEuro(QStringLiteral("tTotFattEuro"), QStringLiteral("tTotFatt"), totals.total);
    m_controller.setEuroEdited(QStringLiteral("N"));
}

QList<ReportVariable> ExpensesTotalsPart::printVariables(const PrintScale &scale) const
{
    return m_totals.printVariables(expenses(), scale, convertedTotalsPrefix(m_controller));
}

// --- sums of the rows ----------------------------------------------------------------------------

RowSumTotalsPart::RowSumTotalsPart(DocumentController &controller, FieldLinks &links)
    : FieldPart(controller, links)
    , m_totals(controller.workingCopy().database(), controller.profile().rowsTable)
{
}

void RowSumTotalsPart::describe(EditorLayout &layout) const
{
    describeHeaderTotals(layout);
}

void RowSumTotalsPart::computeTotals()
{
    DocumentModel &model = m_links.model();
    try {
        const QSqlRecord sums =
            Sql::records(m_controller.workingCopy().database(),
                         QStringLiteral("SELECT coalesce(sum(ValoreLit), 0), coalesce(sum(ImpostaLit), 0), "
                                        "coalesce(sum(ValoreEuro), 0), coalesce(sum(ImpostaEuro), 0) FROM %1")
                             .arg(Sql::table(db::Local, m_controller.profile().rowsTable)))
                .value(0);
        const double taxableLire = sums.value(0).toDouble();
        const double vatLire = sums.value(1).toDouble();
        double taxable = sums.value(2).toDouble();
        double vat = sums.value(3).toDouble();
        if (m_controller.profile().features.groupedEuroTotals) {
            // Two decimals with grouping; the total adds the two shown.
            taxable = Amounts::round(taxable, 2);
            vat = Amounts::round(vat, 2);
            model.setText(QStringLiteral("tTotImportoEuro"), Amounts::groupedText(taxable, 2));
            model.setText(QStringLiteral("tTotIVAEuro"), Amounts::groupedText(vat, 2));
        } else {
            // The sums as they are, so a print converts the same sums its
            // VAT summary does.
            model.setText(QStringLiteral("tTotImportoEuro"), Amounts::plainText(taxable));
            model.setText(QStringLiteral("tTotIVAEuro"), Amounts::plainText(vat));
        }
        model.setText(QStringLiteral("tTotImporto"), Amounts::plainText(taxableLire));
        model.setText(QStringLiteral("tTotIVA"), Amounts::plainText(vatLire));
        model.setText(QStringLiteral("tTotFattEuro"), Amounts::plainText(taxable + vat));
        model.setText(QStringLiteral("tTotFatt"), Amounts::plainText(taxableLire + vatLire));
        Q_EMIT m_controller.totalsComputed();
    } catch (const DbError &error) {
        m_links.report(error);
    }
}

QList<ReportVariable> RowSumTotalsPart::printVariables(const PrintScale &scale) const
{
    return m_totals.summedVatVariables(scale, convertedTotalsPrefix(m_controller));
}

} // namespace amb::invoicing
