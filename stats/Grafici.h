#pragma once

#include "IBase.h"
#include "StatisticPlan.h"
#include "StatisticsPages.h"
#include "StatsWindow.h"

#include <QList>
#include <array>
#include <utility>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace amb::stats {

// The statistics window "Statistiche e Grafici": four pages (sales,
// purchases, services, balance), each with its period, party or document
// kinds and split; "Elabora" checks the page, asks, runs its statistic into
// the work table with a progress bar and shows the result in the chart
// viewer, modally. The checks, the statistics and the viewer's bars live in
// classes without widgets; this window reads its boxes into them.
class Grafici : public StatsWindow
{
    Q_OBJECT

public:
    explicit Grafici(IBase *base, QWidget *parent = nullptr);
    ~Grafici() override;

    // Empties page i's period and party.
    void clearPanel(int page);
    // The check of a page; on failure the error line holds the reason and
    // the box in error has the focus.
    bool validatePanel(int page);
    bool validateSalesPanel() { return validatePanel(0); }
    bool validatePurchasesPanel() { return validatePanel(1); }
    bool validateServicesPanel() { return validatePanel(2); }
    bool validateBalancePanel() { return validatePanel(3); }

    // The criteria page i's boxes hold (a page that passed its check).
    StatisticCriteria criteria(int page) const;
    // Runs page i's statistic: true when the work table holds a result.
    bool aggregate(int page);
    bool aggregateSales() { return aggregate(0); }
    bool aggregatePurchases() { return aggregate(1); }
    bool aggregateServices() { return aggregate(2); }
    bool aggregateBalance() { return aggregate(3); }

    // The toolbar's "Elabora" on the current page.
    void elabora();

    int currentPage() const;
    void setPage(int page);

protected:
    void firstActivation() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageBoxes
    {
        QGroupBox *panel = nullptr;
        QLineEdit *start = nullptr;
        QLineEdit *end = nullptr;
        QLineEdit *code = nullptr;   // tCodAna(i), pages with a party
        QLineEdit *id = nullptr;     // tAppoAna(i)
        QLineEdit *name = nullptr;   // TDescAna(i)
        QGroupBox *split = nullptr;  // frmPeriodo(i)
        QRadioButton *month = nullptr;
        QRadioButton *year = nullptr;
    };

    void buildWindow();
    QWidget *buildPage(int page);
    void onPageChanged(int page);
    void onCodeChanged(int page);
    void onIdChanged(int page);
    void openPartyLookup(int page);
    QLineEdit *boxOf(int page, CheckedBox box) const;

    QTabWidget *m_tabs = nullptr;
    std::array<PageBoxes, StatisticsPage::kCount> m_pages;
    QCheckBox *m_creditNotes = nullptr;
    QCheckBox *m_debitNotes = nullptr;
    // The balance page's check box of each kind counted in the statistics.
    QList<std::pair<QCheckBox *, const DocumentKind *>> m_balanceKinds;
    QProgressBar *m_progress = nullptr;
};

} // namespace amb::stats
