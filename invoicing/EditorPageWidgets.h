#pragma once

#include "EditorLayout.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class QGridLayout;
class QStatusBar;
class QTableView;
class QToolBar;
class QWidget;

namespace amb::invoicing {

class DocumentController;
class DocumentEditor;

// Makes the controls of a page's lines and frames: every box with its name,
// length, mask and look; hidden boxes exist but are not shown. Each box made
// is noted in `fields` by name.
class PageBuilder
{
public:
    explicit PageBuilder(QHash<QString, QWidget *> &fields);

    // A grid of caption + boxes lines on `parent`, lines by order.
    QGridLayout *lines(QWidget *parent, QList<LineSpec> lines);
    QWidget *frame(const FrameSpec &frame);
    static QStatusBar *errorLine(const QString &name);

private:
    QWidget *make(const BoxSpec &box);
    QHash<QString, QWidget *> &m_fields;
};

// The search page: its criteria, the grid of the documents found (following
// the controller's current row, and choosing it) and its error line.
class SearchPage : public QObject
{
public:
    SearchPage(DocumentEditor &editor, DocumentController &controller, const PageLayout &page, QWidget *panel,
               PageBuilder &builder);
    QTableView *grid() const { return m_grid; }
    // The grid's current row as the controller has it.
    void follow();
    // Whether the command leaves the keyboard on the rows found: a search and
    // the moves to either end of the list, so that the arrows and the page
    // keys move over the list at once.
    static bool leadsToTheRows(const QString &command);
    // Gives the keyboard to the grid, on its current row, when it has rows.
    void focusCurrentRow();

private:
    DocumentController &m_controller;
    QTableView *m_grid = nullptr;
    bool m_following = false;
};

// The rows page's toolbar: its buttons in order, each running its command,
// enabled and shown as the controller says.
class RowsToolbar : public QObject
{
public:
    RowsToolbar(DocumentEditor &editor, DocumentController &controller, const PageLayout &page);
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *action(const QString &key) const { return m_actions.value(key); }
    void render();

private:
    DocumentController &m_controller;
    QToolBar *m_toolbar = nullptr;
    QHash<QString, QAction *> m_actions;
};

} // namespace amb::invoicing
