/*
 * Wires the four numbered expense slots of the editor's expenses page and computes the expenses
 * total and the document totals from them. The constructor connects each slot's boxes to focus and
 * edit handlers. expenses() reads the slots into Expense values, which validation, the totals and
 * the print variables all start from. The editor's euro-edited flag is set to "E" after typing in
 * a euro box and back to "N" once code has written the amounts.
 */
#include "ExpensesPage.h"

#include "Amounts.h"
#include "DocumentEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>

namespace amb::invoicing {

namespace {
constexpr int kExpenses = 4;

QString numbered(const char *name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}
} // namespace

// Parented to the editor, so Qt deletes the page along with it.
ExpensesPage::ExpensesPage(DocumentEditor &editor, CodeFields &fields)
    : QObject(&editor)
    , m_editor(editor)
    , m_fields(fields)
    , m_totals(editor.workingCopy().database(), editor.profile().rowsTable)
{
    IBase *base = editor.base();
    PageEvents &events = fields.events();
    for (int n = 1; n <= kExpenses; ++n) {
        if (QLineEdit *description = fields.box(numbered("DSSpesa", n)))
            events.onFocusIn(description, [base, description] { base->selectControl(description); });
        if (QLineEdit *euro = fields.box(numbered("EURSpesa", n))) {
            events.onFocusIn(euro, [base, euro] { base->selectControl(euro); });
            // Typing a euro amount leaves it to be converted when the box is left.
            connect(euro, &QLineEdit::textEdited, this, [this] { m_editor.setEuroEdited(QStringLiteral("E")); });
            // Converts only while the flag is still "E", so leaving a euro box without typing in
            // it writes no lire amount.
            events.onFocusOut(euro, [this, n] {
                if (m_editor.euroEdited() != QLatin1String("E"))
                    return;
                m_fields.toLire(numbered("EURSpesa", n), numbered("IMPSpesa", n));
                m_editor.setEuroEdited(QStringLiteral("N"));
            });
        }
        // Binds each VAT code box to its description box through a lookup on the Iva table.
        fields.codeTable(numbered("IVASpesa", n), numbered("DSIVASpesa", n), QStringLiteral("Iva"), lookup::VatCodes);
        events.onFocusOut(fields.box(numbered("IVASpesa", n)), [this] { computeExpensesTotal(); });
        events.onFocusOut(editor.findChild<QCheckBox *>(numbered("CHKSpesa", n)), [this] { computeExpensesTotal(); });
    }
}

QList<Expense> ExpensesPage::expenses() const
{
    QList<Expense> list;
    for (int n = 1; n <= kExpenses; ++n) {
        // Slots without a euro box are skipped, so the list has one entry for each euro box
        // present, up to four.
        if (!m_fields.box(numbered("EURSpesa", n)))
            continue;
        Expense expense;
        expense.description = m_fields.text(numbered("DSSpesa", n));
        expense.euroText = m_fields.text(numbered("EURSpesa", n));
        expense.vatCode = m_fields.text(numbered("IVASpesa", n));
        expense.vatDescription = m_fields.text(numbered("DSIVASpesa", n));
        const auto *check = m_editor.findChild<QCheckBox *>(numbered("CHKSpesa", n));
        expense.weighted = check && check->checkState() == Qt::Checked;
        list.append(expense);
    }
    return list;
}

bool ExpensesPage::validateExpenses()
{
    if (auto *line = m_editor.findChild<QStatusBar *>(QStringLiteral("ErrBarSpese")))
        line->clearMessage();
    QStringList amounts = {QStringLiteral("tSpesaLit"), QStringLiteral("tSpesaEuro")};
    for (int n = 1; n <= kExpenses; ++n)
        amounts << numbered("IMPSpesa", n) << numbered("EURSpesa", n);
    // Empty amount boxes are set to "0" before validating so the checks read numbers; boxes that
    // do not exist are skipped.
    for (const QString &name : amounts) {
        if (QLineEdit *box = m_fields.box(name); box && box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    }
    const auto error = invoicing::validateExpenses(expenses(), m_totals.rowSums().anyVatCode());
    if (!error)
        return true;
    // On failure, the page holding PanSpesa is brought to the front so that the error line and its
    // box can be seen.
    m_editor.setPage(m_editor.profile().pageOf(QStringLiteral("PanSpesa")));
    m_editor.showError(QStringLiteral("ErrBarSpese"), error->message, m_fields.box(error->box));
    return false;
}

void ExpensesPage::computeExpensesTotal()
{
    try {
        const double total = invoicing::expensesTotal(expenses(), m_totals.vatRates());
        // A zero total writes a plain "0" in both boxes instead of a formatted conversion.
        if (total == 0.0) {
            m_fields.setText(QStringLiteral("tSpesaLit"), QStringLiteral("0"));
            m_fields.setText(QStringLiteral("tSpesaEuro"), QStringLiteral("0"));
        } else {
            m_fields.showEuro(QStringLiteral("tSpesaEuro"), QStringLiteral("tSpesaLit"), total);
            m_editor.setEuroEdited(QStringLiteral("N"));
        }
        // The document totals are computed inside the try, so a DbError from either computation is
        // reported instead of escaping.
        computeTotals();
    } catch (const DbError &error) {
        m_fields.report(error);
    }
}

void ExpensesPage::computeTotals()
{
    const DocumentTotals totals = m_totals.compute(expenses());
    // Each lire total is the conversion of its euro twin, never a sum of lire.
    m_fields.showEuro(QStringLiteral("tTotImportoEuro"), QStringLiteral("tTotImporto"), totals.taxable);
    m_fields.showEuro(QStringLiteral("tTotIVAEuro"), QStringLiteral("tTotIVA"), totals.vat);
    m_fields.showEuro(QStringLiteral("tTotFattEuro"), QStringLiteral("tTotFatt"), totals.total);
    m_editor.setEuroEdited(QStringLiteral("N"));
}

QList<ReportVariable> ExpensesPage::printVariables(const PrintScale &scale) const
{
    return m_totals.printVariables(expenses(), scale);
}

} // namespace amb::invoicing
