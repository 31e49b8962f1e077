#pragma once

#include "DocumentComposer.h"
#include "IBase.h"
#include "PagedRecordModel.h"
#include "RecordForm.h"
#include "WizardFlow.h"

#include <QList>
#include <QSqlRecord>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTableView;

namespace amb::wizard {

struct SourceKind;

// AutoComp, "Autocomposizione Documenti": the five pages of the document
// wizard. Page 0 welcomes, page 1 chooses the kind to create, page 2 the
// kind to take it from with the supplier and the warehouse movement where
// the kind asks for them, page 3 searches the stored documents, page 4
// sums up and composes. The pages are PB0..PB4 and the summary labels
// LBL0..LBL6; every other control carries its own name.
//
// An open window for the rest of the suite (counted in the open windows),
// never an editing one: it takes no lock.
class AutoComp : public QWidget
{
    Q_OBJECT

public:
    // Without a composer the program's own is used.
    explicit AutoComp(IBase &base, std::unique_ptr<DocumentComposer> composer = {}, QWidget *parent = nullptr);
    ~AutoComp() override;

    const WizardFlow &flow() const { return m_flow; }
    QWidget *page(int index) const;
    // The search result and the row chosen in it (-1 when the list is empty).
    // The rows of the search read so far (the grid reads more as it scrolls).
    const QList<QSqlRecord> &searchResult() const { return m_list->records(); }
    int chosenRow() const { return m_chosenRow; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildWelcomePage();
    QWidget *buildTargetPage();
    QWidget *buildSourcePage();
    QWidget *buildSearchPage();
    QWidget *buildSummaryPage();
    QPushButton *button(const char *name, const char *caption, void (AutoComp::*action)());
    QWidget *buttonRow(const QList<QPushButton *> &buttons);

    void showPage(int page);
    void startAgain();      // "Avanti" of the welcome page
    void backToWelcome();
    void fillSourcePage();  // "Avanti" of the target page
    void backToTargets();
    void checkSourcePage(); // "Avanti" of the source page
    void backToSources();
    void showSummary();     // "Avanti" of the search page
    void backToSearch();
    void compose();         // "Fine"
    void exitWizard();

    void prepareSearch();
    void refreshSearch();
    void showSearchResult(const SourceKind &kind);

    void decodeSupplierCode();
    void decodeSupplierId();
    void chooseSupplier();
    void decodeCausal();
    void chooseCausal();

    void fail(QStatusBar *bar, const QString &message, QWidget *focus);
    void reportDatabase(const QString &message);
    CompositionRequest compositionRequest() const;

    IBase &m_base;
    std::unique_ptr<DocumentComposer> m_composer;
    WizardFlow m_flow;
    int m_chosenRow = -1;
    GridLayout m_gridLayout;

    QStackedWidget *m_pages = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QComboBox *CBLista1 = nullptr;
    QStatusBar *ErrBar = nullptr;
    QComboBox *CBLista2 = nullptr;
    QGroupBox *FRMDatiFor = nullptr;
    QLineEdit *tRicCodFor = nullptr;
    QLineEdit *tRicDescFor = nullptr;
    QLineEdit *tAppoRicFor = nullptr;
    QGroupBox *FRMDatiMag = nullptr;
    QLineEdit *tDtMag = nullptr;
    QLineEdit *tCauMag = nullptr;
    QLineEdit *tDescCauMag = nullptr;
    QStatusBar *ErrBar2 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLineEdit *RicDT1 = nullptr;
    QLineEdit *RicDT2 = nullptr;
    QTableView *GridRic = nullptr;
    PagedRecordModel *m_list = nullptr;
    QStatusBar *ErrBarRic = nullptr;
    QList<QLabel *> LBL;
};

} // namespace amb::wizard
