#pragma once

#include "DocumentSearch.h"
#include "Dialogs.h"
#include "DocumentStore.h"
#include "FieldBinder.h"
#include "IBase.h"
#include "KindProfile.h"
#include "SalesTotals.h"
#include "WorkingCopy.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;

namespace amb::invoicing {

class RecordModel;

// The document editor: one window per document kind, the same design for the
// six kinds, told apart by their profile. It shows one document at a time in
// the workstation's working copy: page 0 searches the stored documents, the
// other pages show and edit the working copy, and saving writes it back.
//
// The window is in one of three states (browse, edit, new). It counts itself
// in the base object's open-window counter while loaded and in the editing
// counter while in edit or new, and holds the document's lock while a stored
// document is in edit.
class DocumentEditor : public QWidget
{
    Q_OBJECT

public:
    enum State { Browse = 0, Edit = 1, New = 2 };

    // The parts of the editor that checks, totals, the warehouse movement and
    // printing plug in. A step that is not set has nothing to do (a check
    // passes, nothing is written, nothing is printed).
    struct Steps
    {
        // Header check; mode 0 before a save, 1 before a new row. False stops.
        std::function<bool(int mode)> validateHeader;
        std::function<bool()> validateTransport; // false stops the save
        std::function<bool()> validateExpenses;  // false stops the save
        // Whether any row would move under the warehouse causal given.
        std::function<bool()> checkRowsToMove;
        // The expenses, VAT summary and totals (or the row sums) into the header.
        std::function<void()> computeTotals;
        // Writes the warehouse movement inside the save's transaction.
        DocumentStore::MovementStep writeMovement;
        // Un-books and deletes the linked movement inside the delete's transaction.
        std::function<void()> deleteMovement;
        // Prints (destination 256) or previews (512) the working copy.
        std::function<void(int destination, bool askSetup)> printDocument;
        // An item of the print button's menu.
        std::function<void(const PrintMenuEntry &entry)> printMenu;
        // The rows toolbar's BSalva and BElimina: store the row being entered,
        // delete the current row.
        std::function<void()> saveRow;
        std::function<void()> deleteRow;
        // The rows toolbar's other buttons (BDDT), and BSalva and BElimina
        // when the two above are not set.
        std::function<void(const QString &key)> rowCommand;
        // Shows the item code of the current row (after the row type is set).
        std::function<void()> showRowItem;
        // The expense and VAT-summary variables of a print in the print
        // currency's scale, in declaration order.
        std::function<QList<ReportVariable>(const PrintScale &scale)> printVariables;
    };

    DocumentEditor(IBase *base, const KindProfile &profile, QWidget *parent = nullptr);
    ~DocumentEditor() override;

    // False when the window could not reach its databases (it then says so
    // and must not be shown).
    bool isUsable() const { return m_usable; }

    const KindProfile &profile() const { return m_profile; }
    IBase *base() const;
    Steps &steps() { return m_steps; }

    State state() const { return m_state; }
    bool movementWanted() const { return m_movementWanted; }
    bool stockRowsChanged() const { return m_stockRowsChanged; }
    void setStockRowsChanged(bool changed) { m_stockRowsChanged = changed; }
    int rowCounter() const { return m_rowCounter; }
    void setRowCounter(int counter) { m_rowCounter = counter; }
    QString euroEdited() const { return m_euroEdited; }
    void setEuroEdited(const QString &flag) { m_euroEdited = flag; }
    QString reportProject() const { return m_reportProject; }
    void setReportProject(const QString &project) { m_reportProject = project; }
    int currentPage() const { return m_page; }
    // The current customer is exempt from VAT (set when its code is looked up).
    bool customerExempt() const { return m_customerExempt; }
    void setCustomerExempt(bool exempt) { m_customerExempt = exempt; }
    // The warehouse causal's sign and type as the header check last read them.
    QString warehouseCausalSign() const { return m_warehouseCausalSign; }
    QString warehouseCausalType() const { return m_warehouseCausalType; }
    void setWarehouseCausal(const QString &sign, const QString &type)
    {
        m_warehouseCausalSign = sign;
        m_warehouseCausalType = type;
    }
    // The message boxes' title.
    QString title() const;

    WorkingCopy &workingCopy() { return *m_workingCopy; }
    DocumentStore &store() { return *m_store; }
    RecordModel &searchResult() { return *m_searchModel; }
    int searchRow() const { return m_searchRow; }

    // Toolbar buttons by key: the main toolbar's, the rows toolbar's and the
    // print button's menu items.
    QAction *action(const QString &key) const { return m_actions.value(key); }
    QAction *rowAction(const QString &key) const { return m_rowActions.value(key); }
    QAction *printMenuAction(const QString &key) const { return m_printActions.value(key); }
    // The message in the first panel of an error line ("ErrBarRic", ...).
    QString errorText(const QString &bar) const;

    // The toolbars' commands, as a click runs them.
    void runCommand(const QString &key);
    void runRowCommand(const QString &key);
    void setPage(int page);

    // --- procedures of the window, for its later parts ---------------------------
    void clearLocalDocument();
    void beginEdit();
    void beginNewDocument();
    void endEditing();
    void showPageButtons(bool searchPage);
    void updateToolbarState(bool editing, bool keepCounter);
    void setupPanels();
    void runSearch(bool silent);
    bool validateSearch();
    void rowToolbarEditing(int mode);
    void rowToolbarIdle();
    void showRowType();
    void headerRecordToControls();
    void headerControlsToRecord(QSqlRecord &header) const;
    // Writes the row boxes into the row being added or changed. Returns the
    // first box whose text does not fit its column (nothing is written
    // then), null when every box was written.
    QLineEdit *rowControlsToRecord();
    // Shows the working copy on the pages: the header boxes (unless the
    // header is being added or changed) and the rows.
    void showWorkingCopy();
    // The first panel of `bar` gets `message`, its page comes to the front
    // and `control` (when given) the focus.
    void showError(const QString &bar, const QString &message, QWidget *control = nullptr);
    void clearErrors();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void load();
    void unload();
    void firstActivation();
    void onPageChanged(int index);
    void moveSearch(int row);
    void repositionSearch();
    void onSearchCodeChanged();
    void onSearchIdChanged();
    void searchLookup();
    void onRowChanged(int row);

    void openSelected();
    bool loadDocument();
    void copyDocument();
    void deleteCommand();
    void saveCommand();
    void printCommand();
    void cancelCommand();
    void newCommand();

    void setMovementFrame(bool enabled, bool visible);
    std::optional<DocumentKey> searchKey() const;
    LockRequest lockRequest(LockMode mode, const DocumentKey &key) const;
    void changeEditingCount(int delta);
    void message(const QString &text, ui::Icon icon);
    bool ask(const QString &text);

    template <class T> T *child(const QString &name) const { return findChild<T *>(name); }
    QWidget *panel(const QString &name) const { return m_panels.value(name); }

    IBase *m_base = nullptr;
    QPointer<QObject> m_baseObject; // set when the base object is a QObject
    bool m_baseIsObject = false;
    bool m_searchDecoding = false;
    const KindProfile &m_profile;
    bool m_usable = false;
    bool m_loaded = false;

    std::unique_ptr<WorkingCopy> m_workingCopy;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<DocumentSearch> m_search;
    Steps m_steps;

    State m_state = Browse;
    bool m_activated = false;
    bool m_movementWanted = false;
    bool m_stockRowsChanged = false;
    bool m_customerExempt = false;
    QString m_warehouseCausalSign;
    QString m_warehouseCausalType;
    int m_rowCounter = 0;
    QString m_euroEdited = QStringLiteral("N");
    QString m_reportProject;
    std::optional<DocumentKey> m_lockedKey; // the stored document held in edit

    QToolBar *m_toolbar = nullptr;
    QMap<QString, QAction *> m_actions;
    QMap<QString, QAction *> m_rowActions;
    QMap<QString, QAction *> m_printActions;
    QTabWidget *m_tabs = nullptr;
    QMap<QString, QWidget *> m_panels;
    int m_page = 0;
    bool m_pageGuard = false;

    RecordModel *m_searchModel = nullptr;
    QTableView *m_searchGrid = nullptr;
    int m_searchRow = -1;
    RecordModel *m_rowsModel = nullptr;
    QTableView *m_rowsGrid = nullptr;
    bool m_showingRows = false;

    FieldBinder m_headerBinder;
    FieldBinder m_rowBinder;
};

} // namespace amb::invoicing
