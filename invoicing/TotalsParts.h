#pragma once

#include "FieldLinks.h"
#include "KindBehaviour.h"
#include "SalesTotals.h"

namespace amb::invoicing {

class EditorLayout;

// The totals of a kind, with the header's three totals in euro (shown) and
// lire (kept) as every kind has them on its header page.
class HeaderTotalsPart : public FieldPart, public TotalsPart
{
public:
    using FieldPart::FieldPart;

protected:
    void describeHeaderTotals(EditorLayout &layout) const;

    // Taxable, VAT, total.
    const QStringList m_euroTotals = {useField(QStringLiteral("tTotImportoEuro")), useField(QStringLiteral("tTotIVAEuro")),
                                      useField(QStringLiteral("tTotFattEuro"))};
    const QStringList m_lireTotals = {useField(QStringLiteral("tTotImporto")), useField(QStringLiteral("tTotIVA")),
                                      useField(QStringLiteral("tTotFatt"))};
};

// The four expenses of a document with their weighted VAT, and the totals
// they make with the rows: the expenses page and its check before a save,
// the expenses total, the VAT summary, the euro totals and their lire
// twins, and the expense and summary variables of a print.
class ExpensesTotalsPart : public HeaderTotalsPart
{
public:
    ExpensesTotalsPart(PartHost &host, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    void attach() override;
    std::optional<Outcome> checkBeforeSave() override;
    QList<ReportVariable> printVariables(const PrintCurrency &currency) const override;

    // The expenses total, then the document's totals.
    void refreshTotals() override;
    SalesTotals::Hold holdRowSums() override { return m_totals.hold(); }
    // The VAT summary and the totals shown on the header.
    void showTotals();
    QList<Expense> expenses() const;

    static constexpr int kExpenses = 4;

private:
    SalesTotals m_totals;

    // The fields the part uses.
    const QString m_tSpesaLit = useField(QStringLiteral("tSpesaLit"));
    const QString m_tSpesaEuro = useField(QStringLiteral("tSpesaEuro"));
    // Of the four expenses.
    const QStringList m_descriptions = useFields(QStringLiteral("DSSpesa"), kExpenses);
    const QStringList m_euroAmounts = useFields(QStringLiteral("EURSpesa"), kExpenses);
    const QStringList m_lireAmounts = useFields(QStringLiteral("IMPSpesa"), kExpenses);
    const QStringList m_vatCodes = useFields(QStringLiteral("IVASpesa"), kExpenses);
    const QStringList m_vatDescriptions = useFields(QStringLiteral("DSIVASpesa"), kExpenses);
    const QStringList m_weighted = useFields(QStringLiteral("CHKSpesa"), kExpenses);
};

// The totals of a kind without expenses: the sums of its rows. The euro
// taxable and VAT are the sums of the rows' euro amounts rounded to the
// cent, the document total their sum; each lire total is its euro twin
// converted. A print declares the VAT summary of the rows.
class RowSumTotalsPart : public HeaderTotalsPart
{
public:
    RowSumTotalsPart(PartHost &host, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    QList<ReportVariable> printVariables(const PrintCurrency &currency) const override;
    void refreshTotals() override;
    SalesTotals::Hold holdRowSums() override { return m_totals.hold(); }

private:
    SalesTotals m_totals;

    // The fields the part uses.
};

} // namespace amb::invoicing
