#pragma once

#include "ArchiveReader.h"
#include "Database.h"
#include "DocumentModel.h"
#include "DocumentStore.h"
#include "EditorViewState.h"
#include "IBase.h"
#include "KindProfile.h"
#include "Outcome.h"
#include "PartHost.h"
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
// come from its KindBehaviour; a kind without one has no editor. Its parts
// reach it only as their PartHost.
class DocumentController : public QObject, public PartHost
{
    Q_OBJECT

public:
    // Makes the kind's behaviour for a controller; the kind's own unless given.
    using BehaviourFactory = std::function<std::unique_ptr<KindBehaviour>(DocumentController &controller)>;

    DocumentController(IBase *base, const KindProfile &profile, BehaviourFactory factory = {},
                       QObject *parent = nullptr);
    ~DocumentController() override;

    // False when the databases could not be reached (usableError() says why)
    // or the kind has no behaviour.
    bool isUsable() const { return m_usable; }
    QString usableError() const { return m_usableError; }

    const KindProfile &profile() const override { return m_profile; }
    IBase *base() const override;
    KindBehaviour &behaviour() const override { return *m_behaviour; }
    const EditorLayout &layout() const override;
    DocumentModel &model() override { return *m_model; }
    WorkingCopy &workingCopy() override { return *m_workingCopy; }
    DocumentStore &store() { return *m_store; }
    const ArchiveReader &archive() const override { return *m_archive; }
    // The search page: its boxes' criteria and the list of documents found.
    SearchList &searchList() { return *m_searchList; }
    RecordModel &rows() { return *m_rowsModel; }
    // The window that parents message boxes and look-ups (none in tests).
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    QWidget *dialogParent() const override { return m_dialogParent; }
    QString title() const override;

    // --- state ---------------------------------------------------------------------
    State state() const override { return m_state; }
    bool holdsLock() const { return m_lock != nullptr; }
    bool movementWanted() const override { return m_movementWanted; }
    void setMovementWanted(bool wanted) { m_movementWanted = wanted; }

    // --- what the window shows ------------------------------------------------------
    const EditorViewState &view() const { return m_view; }

    // --- the window's events ------------------------------------------------------------
    // The window was shown or activated: the first time the editor sets itself up.
    void activate();
    // The user chose a page; refused (false) for the search page while editing.
    bool choosePage(int page);
    void setPage(int page) override;
    void chooseRow(int row);
    // A box was left, double-clicked, entered or typed in.
    void fieldEvent(const QString &name, FieldEvent event);
    void onField(const QString &name, FieldEvent event, FieldHandler handler) override;
    bool handles(const QString &name, FieldEvent event) const;
    // The window is closing: false when the user chose to stay.
    bool requestClose();

    // --- use cases --------------------------------------------------------------------
    Outcome runCommand(const QString &key);
    Outcome runRowCommand(const QString &key) override;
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

    // --- what the kind's parts ask for (PartHost) ------------------------------------------
    void showWorkingCopy() override;
    void rowToolbarIdle() override;
    void showError(const QString &errorLine, const QString &message, const QString &field = {}) override;
    Outcome failOnPage(const QString &panel, const QString &message, const QString &field = {}) override;
    void clearErrors() override;
    void clearError(const QString &errorLine) override;
    // The counterparty's registry is the customers or the suppliers, as the profile says.
    void openPartyLookup() const override;
    void editLongText(const QString &name) override;
    void selectField(const QString &name) override;
    void stateChanged() override;
    void report(const Outcome &outcome) override;
    void announceTotals() override;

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
    // The rows toolbar while a row is entered: a new one (mode 1) or the
    // current one changed (0).
    void rowToolbarEditing(int mode);
    void clearLocalDocument();
    // After a save or a delete is stored, `tidy` brings the window up to
    // date (the working copy emptied, the search list read again). What it
    // fails at leaves the change stored: the note says so ("" when it ran).
    QString tidyAfterStoring(const QString &done, const std::function<void()> &tidy);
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
    // The revision of the working copy's rows the grid shows.
    quint64 m_rowsShown = WorkingCopy::kNoRevision;
    std::unique_ptr<EditorLayout> m_layout;
    std::unique_ptr<KindBehaviour> m_behaviour;
    std::unique_ptr<SearchList> m_searchList;

    State m_state = Browse;
    bool m_activated = false;
    bool m_movementWanted = false;
    std::unique_ptr<DocumentLock> m_lock;        // the stored document held in edit
    std::unique_ptr<EditingCount> m_editing;     // while in edit or new

    EditorViewState m_view;
    QHash<QString, FieldHandler> m_fieldHandlers;
};

} // namespace amb::invoicing
