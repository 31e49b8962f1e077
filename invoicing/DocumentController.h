#pragma once

#include "ArchiveReader.h"
#include "Database.h"
#include "DocumentModel.h"
#include "DocumentStore.h"
#include "EditorViewState.h"
#include "IBase.h"
#include "KindProfile.h"
#include "Outcome.h"
#include "WorkingCopy.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace amb::invoicing {

class EditorLayout;
class KindBehaviour;
class RecordModel;
class SearchList;

// A lock of the lock registry held for as long as the object lives.
class DocumentLock
{
public:
    // Asks for the lock; held() says whether it was granted.
    DocumentLock(IBase &base, LockRequest request);
    ~DocumentLock();
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;
    bool held() const { return m_held; }

private:
    IBase &m_base;
    LockRequest m_request;
    bool m_held = false;
};

// One count in the base object's editing counter, for as long as it lives.
class EditingCount
{
public:
    explicit EditingCount(IBase &base);
    ~EditingCount();
    EditingCount(const EditingCount &) = delete;
    EditingCount &operator=(const EditingCount &) = delete;

private:
    IBase &m_base;
};

// The document editor without its window: one per open editor. It holds the
// document in the workstation's working copy (through the document model),
// the three states (browse, edit, new) and their moves, the document's lock
// and the count in the editing counter (both released on every way out by
// construction), and the use cases that the toolbars run. Each use case ends
// with an Outcome the window shows; questions go through the dialog seam. Two
// collaborators it owns keep the rest: the search page (SearchList) and what
// the window shows of the states (EditorViewState). A kind's own procedures
// come from its KindBehaviour; a kind without one has no editor.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    enum State { Browse = 0, Edit = 1, New = 2 };

    // Makes the kind's behaviour for a controller; the kind's own unless given.
    using BehaviourFactory = std::function<std::unique_ptr<KindBehaviour>(DocumentController &controller)>;

    DocumentController(IBase *base, const KindProfile &profile, BehaviourFactory factory = {},
                       QObject *parent = nullptr);
    ~DocumentController() override;

    // False when the databases could not be reached (usableError() says why)
    // or the kind has no behaviour.
    bool isUsable() const { return m_usable; }
    QString usableError() const { return m_usableError; }

    const KindProfile &profile() const { return m_profile; }
    IBase *base() const;
    KindBehaviour &behaviour() const { return *m_behaviour; }
    // The pages as the kind's parts describe them.
    const EditorLayout &layout() const;
    DocumentModel &model() { return *m_model; }
    WorkingCopy &workingCopy() { return *m_workingCopy; }
    DocumentStore &store() { return *m_store; }
    const ArchiveReader &archive() const { return *m_archive; }
    // The search page: its boxes' criteria and the list of documents found.
    SearchList &searchList() { return *m_searchList; }
    RecordModel &rows() { return *m_rowsModel; }
    // The window that parents message boxes and look-ups (none in tests).
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    QWidget *dialogParent() const { return m_dialogParent; }
    QString title() const;

    // --- state ---------------------------------------------------------------------
    State state() const { return m_state; }
    bool holdsLock() const { return m_lock != nullptr; }
    bool movementWanted() const { return m_movementWanted; }
    void setMovementWanted(bool wanted) { m_movementWanted = wanted; }
    bool stockRowsChanged() const { return m_stockRowsChanged; }
    void setStockRowsChanged(bool changed) { m_stockRowsChanged = changed; }
    int rowCounter() const { return m_rowCounter; }
    void setRowCounter(int counter) { m_rowCounter = counter; }
    QString euroEdited() const { return m_euroEdited; }
    void setEuroEdited(const QString &flag) { m_euroEdited = flag; }
    QString reportProject() const { return m_reportProject; }
    void setReportProject(const QString &project) { m_reportProject = project; }
    bool customerExempt() const { return m_customerExempt; }
    void setCustomerExempt(bool exempt) { m_customerExempt = exempt; }

    // --- what the window shows ------------------------------------------------------
    const EditorViewState &view() const { return m_view; }

    // --- the window's events ------------------------------------------------------------
    // The window was shown or activated: the first time the editor sets itself up.
    void activate();
    // The user chose a page; refused (false) for the search page while editing.
    bool choosePage(int page);
    void setPage(int page);
    void chooseRow(int row);
    // A box was left, double-clicked or entered.
    enum class FieldEvent { Left, DoubleClick, Entered, Edited };
    void fieldEvent(const QString &name, FieldEvent event);
    using FieldHandler = std::function<void()>;
    void onField(const QString &name, FieldEvent event, FieldHandler handler);
    bool handles(const QString &name, FieldEvent event) const;
    // The window is closing: false when the user chose to stay.
    bool requestClose();

    // --- use cases --------------------------------------------------------------------
    Outcome runCommand(const QString &key);
    Outcome runRowCommand(const QString &key);
    Outcome search(bool silent);
    Outcome open();
    Outcome newDocument();
    Outcome copy();
    Outcome modify();
    Outcome cancel();
    Outcome save();
    Outcome remove();
    Outcome print();
    // An item of the print button's menu.
    Outcome printMenu(const PrintMenuEntry &entry);

    // --- procedures the kind's parts use -------------------------------------------------
    void showWorkingCopy();
    void showRowType();
    void rowToolbarEditing(int mode);
    void rowToolbarIdle();
    // Stores the row fields into the row being added or changed; the first
    // field whose text does not fit its column ("" when all were written).
    QString rowFieldsToRecord();
    void showError(const QString &errorLine, const QString &message, const QString &field = {});
    // A check that failed on a page: the page comes forward with the message
    // on its error line and the field (when given) selected.
    Outcome failOnPage(const QString &panel, const QString &message, const QString &field = {});
    void clearErrors();
    void clearError(const QString &errorLine);
    // The base object's look-up of the counterparty's registry (customers or
    // suppliers, as the profile says).
    void openPartyLookup() const;
    // The long-text editor of the base object on a field.
    void editLongText(const QString &name);
    // Brings a field forward and selects it (the base object's SelectControl).
    void selectField(const QString &name);
    // Says that the window must show the controller's state again.
    void stateChanged();
    // Shows an outcome that a part produced outside a use case.
    void report(const Outcome &outcome);

Q_SIGNALS:
    // The buttons, panels and page changed.
    void viewChanged();
    // An error line's text changed.
    void errorChanged(const QString &errorLine);
    // The search result or its current row changed.
    void searchChanged();
    // The rows or the current row changed.
    void rowsChanged();
    // A field is to be brought forward and selected.
    void fieldSelected(const QString &name);
    // An outcome produced outside a use case is to be shown.
    void outcomeReported(const Outcome &outcome);
    // The editor closes itself (BEsci).
    void closeRequested();
    // The document panels are to be set up again by the base object.
    void panelsSetUp();
    // The base object's long-text editor is to open on a field.
    void longTextRequested(const QString &name);
    // The header's totals were computed again.
    void totalsComputed();

private:
    void clearLocalDocument();
    void beginEdit();
    void beginNewDocument();
    void endEditing();
    void updateToolbarState(bool editing);
    void setupPanels();
    // Copies the stored document into the working copy and shows it; false
    // (and the message why) when its header is not in the archive.
    bool loadDocument(const DocumentKey &key, QStringList *messages);
    // The buttons that need a document found follow the search list.
    void showSearchFound();
    LockRequest lockRequest(LockMode mode, const DocumentKey &key) const;
    bool ask(const QString &text) const;
    void message(const QString &text, ui::Icon icon) const;
    Outcome failure(const DbError &error) const;

    IBase *m_base = nullptr;
    QPointer<QObject> m_baseObject;
    bool m_baseIsObject = false;
    const KindProfile &m_profile;
    bool m_usable = false;
    QString m_usableError;
    QWidget *m_dialogParent = nullptr;

    std::unique_ptr<WorkingCopy> m_workingCopy;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<ArchiveReader> m_archive;
    DocumentModel *m_model = nullptr;
    RecordModel *m_rowsModel = nullptr;
    std::unique_ptr<EditorLayout> m_layout;
    std::unique_ptr<KindBehaviour> m_behaviour;
    std::unique_ptr<SearchList> m_searchList;

    State m_state = Browse;
    bool m_activated = false;
    bool m_movementWanted = false;
    bool m_stockRowsChanged = false;
    bool m_customerExempt = false;
    int m_rowCounter = 0;
    QString m_euroEdited = QStringLiteral("N");
    QString m_reportProject;
    std::unique_ptr<DocumentLock> m_lock;        // the stored document held in edit
    std::unique_ptr<EditingCount> m_editing;     // while in edit or new

    EditorViewState m_view;
    QHash<QString, FieldHandler> m_fieldHandlers;
};

} // namespace amb::invoicing
