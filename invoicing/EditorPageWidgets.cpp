/*
 * Builds the Qt controls for an EditorLayout's pages and wires the two pages that work with the
 * controller. PageBuilder makes each box's control and records it by name in the map the caller
 * owns, which is how the box is found again later. Its lines and frame methods lay the boxes into
 * a grid, with captions in column 0. SearchPage shows the controller's search result in a grid and
 * keeps the grid's current row and the controller's current row in step, in both directions.
 * RowsToolbar makes one action per row button and takes each action's visibility and enabled state
 * from the controller on every render.
 */
#include "EditorPageWidgets.h"

#include "DocumentController.h"
#include "DocumentEditor.h"
#include "PagedGrid.h"
#include "RecordModel.h"
#include "WindowFitting.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace amb::invoicing {

PageBuilder::PageBuilder(QHash<QString, QWidget *> &fields)
    : m_fields(fields)
{
}

QWidget *PageBuilder::make(const BoxSpec &box)
{
    // A check box carries its own caption and gets no length, mask or look; it is recorded under
    // its name like a line edit.
    if (box.look == BoxSpec::Look::Check) {
        auto *check = new QCheckBox(box.caption);
        check->setObjectName(box.name);
        m_fields.insert(box.name, check);
        return check;
    }
    auto *line = new QLineEdit;
    line->setObjectName(box.name);
    // A box the program fills shows the whole amount, however long.
    if (box.maxLength > 0 && box.look != BoxSpec::Look::Shown)
        line->setMaxLength(box.maxLength);
    // Check looks have already returned above, so their case here does nothing.
    switch (box.look) {
    case BoxSpec::Look::Date:
        line->setInputMask(QStringLiteral("99/99/9999"));
        break;
    case BoxSpec::Look::Hidden:
        line->setVisible(false);
        break;
    case BoxSpec::Look::Shown:
        line->setReadOnly(true);
        line->setFocusPolicy(Qt::NoFocus);
        line->setAlignment(Qt::AlignRight);
        fitAmountBox(line);
        break;
    case BoxSpec::Look::Description:
        line->setReadOnly(true);
        line->setFocusPolicy(Qt::NoFocus);
        break;
    case BoxSpec::Look::Text:
    case BoxSpec::Look::Check:
        break;
    }
    m_fields.insert(box.name, line);
    return line;
}

QGridLayout *PageBuilder::lines(QWidget *parent, QList<LineSpec> lines)
{
    auto *layout = new QGridLayout(parent);
    // Captions go in column 0 and boxes start at column 1; column 2 takes the spare width.
    layout->setColumnStretch(2, 1);
    // The lines come in by value, so this sort leaves the layout's own list as it is. The stable
    // sort keeps lines of equal order in the order they were added.
    std::stable_sort(lines.begin(), lines.end(), [](const LineSpec &a, const LineSpec &b) { return a.order < b.order; });
    int row = 0;
    for (const LineSpec &line : lines) {
        bool shown = false;
        int column = 1;
        // The shown boxes are gathered first so the next loop can tell which box is last on
        // screen, even when hidden boxes follow it.
        QList<const BoxSpec *> visible;
        for (const BoxSpec &box : line.boxes) {
            if (box.look != BoxSpec::Look::Hidden)
                visible << &box;
        }
        for (const BoxSpec &box : line.boxes) {
            QWidget *widget = make(box);
            if (box.look == BoxSpec::Look::Hidden) {
                // A hidden box gets the page as its owner but no grid cell, so it stays in the
                // field map without taking any space.
                widget->setParent(parent);
                continue;
            }
            // The last box of a line takes the rest of it when it holds a
            // long text (a name, an address, a note, a description).
            const bool wide = box.look == BoxSpec::Look::Description
                              || (box.look == BoxSpec::Look::Text && box.keys != KeyKind::Number
                                  && (box.maxLength == 0 || box.maxLength > 20));
            if (&box == visible.last() && wide)
                layout->addWidget(widget, row, column++, 1, -1);
            else
                layout->addWidget(widget, row, column++);
            shown = true;
        }
        // A line whose boxes are all hidden takes no grid row and shows no caption, so the next
        // line reuses the same row number.
        if (!shown)
            continue;
        if (!line.caption.isEmpty())
            layout->addWidget(new QLabel(line.caption), row, 0);
        ++row;
    }
    return layout;
}

QWidget *PageBuilder::frame(const FrameSpec &spec)
{
    auto *box = new QGroupBox(spec.title);
    box->setObjectName(spec.name);
    lines(box, spec.lines);
    return box;
}

QStatusBar *PageBuilder::errorLine(const QString &name)
{
    auto *bar = new QStatusBar;
    bar->setObjectName(name);
    bar->setSizeGripEnabled(false);
    return bar;
}

// --- the search page ----------------------------------------------------------------------------

SearchPage::SearchPage(DocumentEditor &editor, DocumentController &controller, const PageLayout &page, QWidget *panel,
                       PageBuilder &builder)
    : QObject(&editor)
    , m_controller(controller)
{
    auto *outer = new QVBoxLayout(panel);
    auto *criteria = new QWidget;
    builder.lines(criteria, page.lines);
    outer->addWidget(criteria);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("GridRic"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setModel(&controller.searchList().result());
    scrollPagesBefore(*m_grid, controller.searchList().result());
    keepTitlesVisible(m_grid);
    outer->addWidget(m_grid, 1);
    outer->addWidget(PageBuilder::errorLine(page.errorLine));
    // m_following is set while follow moves the grid. The row change that follow causes is
    // therefore not sent back to the controller as a new choice.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_following && current.isValid())
            m_controller.searchList().choose(current.row());
    });
    // Double-clicking a document runs the same command as the BOk button.
    connect(m_grid, &QTableView::doubleClicked, &editor, [&editor] { editor.runCommand(QStringLiteral("BOk")); });
    connect(&controller, &DocumentController::searchChanged, this, &SearchPage::follow);
}

void SearchPage::follow()
{
    const SearchList &list = m_controller.searchList();
    const int row = list.currentRow();
    // A row outside the result, including -1 for none, leaves the grid's current row as it is.
    if (row < 0 || row >= list.result().rowCount())
        return;
    m_following = true;
    m_grid->setCurrentIndex(list.result().index(row, 0));
    m_following = false;
}

bool SearchPage::leadsToTheRows(const QString &command)
{
    return command == QLatin1String("BRicerca") || command == QLatin1String("BPrimo")
           || command == QLatin1String("BUltimo");
}

void SearchPage::focusCurrentRow()
{
    // With nothing found there is no row to focus, and the keyboard stays where it is.
    if (!m_controller.searchList().found())
        return;
    follow();
    m_grid->scrollTo(m_grid->currentIndex());
    m_grid->setFocus(Qt::OtherFocusReason);
}

// --- the rows toolbar ------------------------------------------------------------------------------

RowsToolbar::RowsToolbar(DocumentEditor &editor, DocumentController &controller, const PageLayout &page)
    : QObject(&editor)
    , m_controller(controller)
{
    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("ToolbarLoc"));
    for (const PageLayout::RowButton &button : page.rowButtons) {
        QAction *action = m_toolbar->addAction(button.caption);
        action->setObjectName(button.key);
        m_actions.insert(button.key, action);
        // The key is copied out of the loop variable so that each lambda keeps its own key after
        // the loop moves on.
        const QString key = button.key;
        connect(action, &QAction::triggered, &editor, [&editor, action, key] {
            // A triggered action runs its command only while the last render left it enabled.
            if (action->isEnabled())
                editor.runRowCommand(key);
        });
    }
}

void RowsToolbar::render()
{
    // Every render asks the controller afresh. Until the first render, each action keeps QAction's
    // defaults: shown and enabled.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const EditorViewState::Button state = m_controller.view().rowButton(it.key());
        it.value()->setVisible(state.visible);
        it.value()->setEnabled(state.enabled);
    }
}

} // namespace amb::invoicing
