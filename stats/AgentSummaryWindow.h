#pragma once

#include "AgentSummary.h"
#include "IBase.h"
#include "PrintMenu.h"
#include "StatsWindow.h"

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace amb::stats {

class AgentSummaryReport;
class SummaryDocumentsModel;
struct SummaryInput;

// The agent summary window "Riepilogo per Agente" (FRMRIEPAGE): one agent's
// sales invoices, service invoices and credit notes of a period (of one
// customer or of all), their euro sums, the lists of the documents and the
// agent's commission at a percentage that starts at the agent's own rate;
// printed from the work table RiepAgente. The checks, the run, the
// commission and the report live in classes without widgets; this window
// reads its boxes into them and shows what they give.
class AgentSummaryWindow : public StatsWindow
{
    Q_OBJECT

public:
    explicit AgentSummaryWindow(IBase *base, QWidget *parent = nullptr);
    ~AgentSummaryWindow() override;

    // Empties the work table.
    void clearAgentSummary();
    // The check of the criteria: true when one is wrong (its message is then
    // in the error line and its box has the focus).
    bool validateAgentSummary();
    // The run over criteria that passed the check: the nine sums, the three
    // lists, the work table and the commission.
    void runAgentSummary();
    // The commission at the percentage typed, from the sums shown.
    void computeCommissions();
    // The toolbar's "Elabora": the check, then the run.
    void elabora();
    // The print button (PrintEntry::Button) or an entry of its menu: the
    // check, then "nothing to print" or the entry's question.
    void printEntry(PrintEntry entry);

    AgentSummaryReport &report();
    // The run whose documents the lists show; none before the first.
    const std::optional<AgentSummaryResult> &lastRun() const { return m_lastRun; }

protected:
    void firstActivation() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A code field: the code typed, the name it decodes to and the hidden id.
    struct CodeField
    {
        Registry registry;
        QLineEdit *code = nullptr;
        QLineEdit *name = nullptr;
        QLineEdit *id = nullptr;
    };

    void buildWindow();
    QWidget *buildCriteriaPage();
    QWidget *buildListsPage();
    void addCodeField(CodeField &field, const QString &code, const QString &name, const QString &id);
    void onCodeChanged(CodeField &field);
    void onIdChanged(CodeField &field);
    void openLookup(CodeField &field);
    SummaryInput input() const;
    void showTotals();

    AgentTotals m_totals{};
    std::optional<AgentSummaryResult> m_lastRun;
    std::unique_ptr<AgentSummaryReport> m_report;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_start = nullptr;           // RicDT1
    QLineEdit *m_end = nullptr;             // RicDT2
    CodeField m_customer{Registry::Customers}; // tRicCodCli, tRicDescCli, tAppoRicCli
    CodeField m_agent{Registry::Agents};       // tAgente, tDescAgente, tAgenteAppo
    QLineEdit *m_percentage = nullptr;      // tperc
    std::array<std::array<QLineEdit *, 3>, kSummaryKinds> m_totalBoxes{}; // TotVE1..TotNC3
    QLineEdit *m_commissionOnTaxable = nullptr; // TotAgeImponEuro
    QLineEdit *m_commissionOnTotal = nullptr;   // TotAgeEuro
    std::array<QTableView *, kSummaryKinds> m_grids{};
    std::array<SummaryDocumentsModel *, kSummaryKinds> m_lists{};
};

} // namespace amb::stats
