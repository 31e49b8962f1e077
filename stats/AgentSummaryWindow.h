#pragma once

#include "AgentSummary.h"
#include "FormRegistration.h"
#include "IBase.h"
#include "PrintMenu.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QStatusBar;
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
class AgentSummaryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AgentSummaryWindow(IBase *base, QWidget *parent = nullptr);
    ~AgentSummaryWindow() override;

    IBase *base() const;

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

    QString errorLine() const;
    QAction *action(const QString &key) const;
    AgentSummaryReport &report();
    // The run whose documents the lists show; none before the first.
    const std::optional<AgentSummaryResult> &lastRun() const { return m_lastRun; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildCriteriaPage();
    QWidget *buildListsPage();
    void firstActivation();
    void onCustomerCodeChanged();
    void onCustomerIdChanged();
    void onAgentCodeChanged();
    void onAgentIdChanged();
    void openCustomerLookup();
    void openAgentLookup();
    SummaryInput input() const;
    void showTotals();
    void setError(const QString &text);
    void showDbError(const QString &text);

    FormRegistration m_registration;
    bool m_activated = false;
    AgentTotals m_totals{};
    std::optional<AgentSummaryResult> m_lastRun;
    std::unique_ptr<AgentSummaryReport> m_report;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_start = nullptr;           // RicDT1
    QLineEdit *m_end = nullptr;             // RicDT2
    QLineEdit *m_customerCode = nullptr;    // tRicCodCli
    QLineEdit *m_customerName = nullptr;    // tRicDescCli
    QLineEdit *m_customerId = nullptr;      // tAppoRicCli
    QLineEdit *m_agentCode = nullptr;       // tAgente
    QLineEdit *m_agentName = nullptr;       // tDescAgente
    QLineEdit *m_agentId = nullptr;         // tAgenteAppo
    QLineEdit *m_percentage = nullptr;      // tperc
    std::array<std::array<QLineEdit *, 3>, kSummaryKinds> m_totalBoxes{}; // TotVE1..TotNC3
    QLineEdit *m_commissionOnTaxable = nullptr; // TotAgeImponEuro
    QLineEdit *m_commissionOnTotal = nullptr;   // TotAgeEuro
    std::array<QTableView *, kSummaryKinds> m_grids{};
    std::array<SummaryDocumentsModel *, kSummaryKinds> m_lists{};
    QStatusBar *m_errorBar = nullptr;
    QLabel *m_errorLine = nullptr;
};

} // namespace amb::stats
