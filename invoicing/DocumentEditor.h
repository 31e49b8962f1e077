#pragma once

#include "DocumentController.h"
#include "EditorLayout.h"
#include "FormRegistration.h"
#include "SearchList.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace amb::invoicing {

class PageEvents;
class RowsToolbar;
class SearchPage;

// The document editor's window: one per document kind, the same window for
// every kind, its pages made from what the kind's parts describe. It shows
// the controller's document (its boxes bound to the document model), the
// state of the controller's buttons, and the outcome of each use case; it
// keeps no logic of its own. While loaded it counts itself in the base
// object's open windows.
class DocumentEditor : public QWidget
{
    Q_OBJECT

public:
    using State = DocumentController::State;
    static constexpr State Browse = DocumentController::Browse;
    static constexpr State Edit = DocumentController::Edit;
    static constexpr State New = DocumentController::New;

    DocumentEditor(IBase *base, const KindProfile &profile, DocumentController::BehaviourFactory factory = {},
                   QWidget *parent = nullptr);
    ~DocumentEditor() override;

    // False when the window could not reach its databases (it then said so
    // and must not be shown).
    bool isUsable() const { return m_controller->isUsable(); }

    DocumentController &controller() { return *m_controller; }
    const KindProfile &profile() const { return m_controller->profile(); }
    IBase *base() const { return m_controller->base(); }
    DocumentController::State state() const { return m_controller->state(); }
    WorkingCopy &workingCopy() { return m_controller->workingCopy(); }
    PagedRecordModel &searchResult() { return m_controller->searchList().result(); }
    int searchRow() const { return m_controller->searchList().currentRow(); }
    int rowCounter() const { return m_controller->workingCopy().rowCounter(); }
    bool movementWanted() const { return m_controller->movementWanted(); }
    // What the kind's parts hold of the document being shown.
    bool stockRowsChanged() const;
    bool customerExempt() const;
    QString euroEdited() const;
    QString reportProject() const;
    void showWorkingCopy() { m_controller->showWorkingCopy(); }

    // Toolbar buttons by key: the main toolbar's, the rows toolbar's and the
    // print button's menu items.
    QAction *action(const QString &key) const { return m_actions.value(key); }
    QAction *rowAction(const QString &key) const;
    QAction *printMenuAction(const QString &key) const { return m_printActions.value(key); }
    // The message on a page's error line ("ErrBarRic", ...).
    QString errorText(const QString &errorLine) const { return m_controller->view().errorText(errorLine); }

    // The toolbars' commands, as a click runs them, and the page a tab click chooses.
    void runCommand(const QString &key);
    void runRowCommand(const QString &key);
    void setPage(int page);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildPage(const PageLayout &page, QWidget *panel);
    void bindBoxes();
    void load();
    void unload();
    void activateOnce();
    void render();
    void showError(const QString &errorLine);
    void showOutcome(const Outcome &outcome);
    void selectField(const QString &name);
    void setupPanels();
    QWidget *field(const QString &name) const;

    std::unique_ptr<DocumentController> m_controller;
    FormRegistration m_registration;
    bool m_activated = false;
    bool m_rendering = false;

    QToolBar *m_toolbar = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QAction *> m_printActions;
    QTabWidget *m_tabs = nullptr;
    QHash<QString, QWidget *> m_panels;
    QHash<QString, QWidget *> m_fields;
    QHash<QString, QStatusBar *> m_errorLines;
    SearchPage *m_searchPage = nullptr;
    RowsToolbar *m_rowsToolbar = nullptr;
    PageEvents *m_events = nullptr;
};

} // namespace amb::invoicing
