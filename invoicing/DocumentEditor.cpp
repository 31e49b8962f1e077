/*
 * Builds a window from the controller's page layout, binds each named box to the DocumentModel in
 * both directions, and forwards focus, edit and double-click events to the DocumentController. The
 * controller then drives the window through signals: viewChanged re-renders button states,
 * enablement and the current page, errorChanged fills a page's status bar, and outcomeReported
 * shows a message box. The m_rendering flag marks widget changes made by render or by the grid
 * sync, so the tab and grid handlers do not send them back to the controller. Construction builds,
 * binds, connects, then loads and renders; activation runs once per load, on first show or window
 * activation.
 */
#include "DocumentEditor.h"

#include "EditorPageWidgets.h"
#include "FieldLinks.h"
#include "HeaderParts.h"
#include "InvoiceFields.h"
#include "KeyFilter.h"
#include "PageEvents.h"
#include "ProgramState.h"
#include "RecordModel.h"
#include "WindowFitting.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace amb::invoicing {

namespace {

// The rows of the document the rows grid keeps in sight on any screen.
constexpr int kRowsAlwaysShown = 5;

// The main toolbar, in order: key and caption.
const QList<QPair<QString, QString>> kMainButtons = {
    {QStringLiteral("BOk"), QStringLiteral("OK")},
    {QStringLiteral("BPrimo"), QStringLiteral("Primo")},
    {QStringLiteral("BPrec"), QStringLiteral("Prec.")},
    {QStringLiteral("BSucc"), QStringLiteral("Succ.")},
    {QStringLiteral("BUltimo"), QStringLiteral("Ultimo")},
    {QStringLiteral("BRicerca"), QStringLiteral("  Ricerca  ")},
    {QStringLiteral("BNuovo"), QStringLiteral("Nuovo")},
    {QStringLiteral("BCopia"), QStringLiteral("Copia")},
    {QStringLiteral("BModifica"), QStringLiteral("  Modifica  ")},
    {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")},
    {QStringLiteral("BSalva"), QStringLiteral("Salva")},
    {QStringLiteral("BElimina"), QStringLiteral("Elimina")},
    {QStringLiteral("BStampa"), QStringLiteral("Stampa")},
    {QStringLiteral("BEsci"), QStringLiteral("Esci")},
};

} // namespace

DocumentEditor::DocumentEditor(IBase *base, const KindProfile &profile, DocumentController::BehaviourFactory factory,
                               QWidget *parent)
    : QWidget(parent)
    , m_controller(std::make_unique<DocumentController>(base, profile, std::move(factory)))
{
    // The window's object name comes from the kind's profile, so each document kind's window can
    // be told apart by name.
    setObjectName(profile.window);
    m_controller->setDialogParent(this);
    // An unusable controller leaves the window empty, with no widgets, bindings or connections;
    // render and setPage check isUsable and do nothing. The message appears only when there is a
    // base and a non-empty error text.
    if (!m_controller->isUsable()) {
        if (base && !m_controller->usableError().isEmpty())
            ui::showMessage(m_controller->usableError(), base->values().appTitle, ui::Icon::Critical,
                            ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    // bindBoxes walks m_fields, so every page must already be built and have added its boxes.
    buildWindow();
    bindBoxes();
    DocumentController &c = *m_controller;
    connect(&c, &DocumentController::viewChanged, this, &DocumentEditor::render);
    connect(&c, &DocumentController::errorChanged, this, &DocumentEditor::showError);
    connect(&c, &DocumentController::fieldSelected, this, &DocumentEditor::selectField);
    connect(&c, &DocumentController::outcomeReported, this, &DocumentEditor::showOutcome);
    connect(&c, &DocumentController::closeRequested, this, [this] { close(); });
    connect(&c, &DocumentController::panelsSetUp, this, &DocumentEditor::setupPanels);
    connect(&c, &DocumentController::longTextRequested, this, [this](const QString &name) {
        if (QWidget *box = field(name); box && this->base())
            this->base()->editLongText(box);
    });
    // load puts the window on page 0 and registers it; render then shows the controller's first
    // view state.
    load();
    render();
}

DocumentEditor::~DocumentEditor()
{
    // An accepted close has already called unload, so it also runs here when the window is
    // destroyed.
    unload();
}

QWidget *DocumentEditor::field(const QString &name) const
{
    // An unknown name gives nullptr, and every caller checks for it.
    return m_fields.value(name);
}

QAction *DocumentEditor::rowAction(const QString &key) const
{
    // Null when the layout has no rows page, because only buildPage creates the rows toolbar.
    return m_rowsToolbar ? m_rowsToolbar->action(key) : nullptr;
}

// --- building ----------------------------------------------------------------------------------

void DocumentEditor::buildWindow()
{
    const KindProfile &kind = profile();
    auto *layout = new QVBoxLayout(this);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    // Each action is stored under its key, so render can set its visibility and enablement from
    // the view state. Only the exit button takes its caption from the kind.
    for (const auto &[key, caption] : kMainButtons) {
        QAction *action = m_toolbar->addAction(key == QLatin1String("BEsci") ? kind.exitCaption : caption);
        action->setObjectName(key);
        m_actions.insert(key, action);
        connect(action, &QAction::triggered, this, [this, key = key] {
            // The command runs only while the action is enabled, as render last set it.
            if (m_actions.value(key)->isEnabled())
                runCommand(key);
        });
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuStampa"));
    for (const PrintMenuEntry &entry : kind.printMenu) {
        // A "-" caption becomes a separator and is not stored in m_printActions.
        if (entry.caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(entry.caption);
        item->setObjectName(entry.key);
        m_printActions.insert(entry.key, item);
        // Print entries go straight to the controller's printMenu, not through runCommand.
        connect(item, &QAction::triggered, this, [this, entry] { showOutcome(m_controller->printMenu(entry)); });
    }
    m_actions.value(QStringLiteral("BStampa"))->setMenu(menu);
    // MenuButtonPopup lets a click on the button run the print command, while its arrow opens the
    // menu.
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_actions.value(QStringLiteral("BStampa")))))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    layout->addWidget(m_toolbar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabDoc"));
    const EditorLayout &pages = m_controller->layout();
    // Tab index and page index match, which setPage and render rely on. Each panel is wrapped in a
    // holder named PageN and stored by its panel name for setupPanels and render.
    for (int i = 0; i < pages.pages().size(); ++i) {
        const PageLayout &page = pages.pages().at(i);
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("Page") + QString::number(i));
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QWidget;
        panel->setObjectName(page.panel);
        holderLayout->addWidget(panel);
        m_panels.insert(page.panel, panel);
        buildPage(page, panel);
        m_tabs->addTab(holder, page.caption);
    }
    layout->addWidget(m_tabs, 1);
    // Only user tab changes reach the controller; the one render makes to follow the controller is
    // skipped.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_rendering)
            setPage(index);
    });
    // The status bars the pages built are keyed by object name, which showError matches against
    // the error line name the controller reports.
    for (QStatusBar *bar : findChildren<QStatusBar *>())
        m_errorLines.insert(bar->objectName(), bar);
}

void DocumentEditor::buildPage(const PageLayout &page, QWidget *panel)
{
    // The builder is handed m_fields, the same map field() reads.
    PageBuilder builder(m_fields);
    if (page.type == PageLayout::Type::Search) {
        // The search page builds its whole panel itself, so no outer layout is made here.
        m_searchPage = new SearchPage(*this, *m_controller, page, panel, builder);
        return;
    }
    auto *outer = new QVBoxLayout(panel);
    if (page.type == PageLayout::Type::Rows) {
        m_rowsToolbar = new RowsToolbar(*this, *m_controller, page);
        outer->addWidget(m_rowsToolbar->toolbar());
        // The row being entered: its type, then the frame's lines.
        for (const FrameSpec &frame : page.frames) {
            // Only the frame named FRMDati is built on the rows page; activateOnce and render
            // later find it by that name.
            if (frame.name != QLatin1String("FRMDati"))
                continue;
            auto *box = new QGroupBox;
            box->setObjectName(frame.name);
            auto *rowLayout = new QVBoxLayout(box);
            auto *typeLine = new QWidget;
            auto *typeLayout = new QGridLayout(typeLine);
            typeLayout->setContentsMargins(0, 0, 0, 0);
            typeLayout->setColumnStretch(2, 1);
            auto *types = new QComboBox;
            // Each item carries its row type letter as data. bindBoxes writes that letter to the
            // model, and the model's changes select the item by it.
            types->setObjectName(invoicefield::RowType);
            for (const RowType &type : profile().rowTypes)
                types->addItem(type.text, QString(type.letter));
            typeLayout->addWidget(new QLabel(QStringLiteral("Tipo")), 0, 0);
            typeLayout->addWidget(types, 0, 1);
            m_fields.insert(invoicefield::RowType, types);
            rowLayout->addWidget(typeLine);
            auto *linesWidget = new QWidget;
            builder.lines(linesWidget, frame.lines)->setContentsMargins(0, 0, 0, 0);
            rowLayout->addWidget(linesWidget);
            outer->addWidget(scrollingWhenCramped(box));
        }
        // The grid is read-only and selects one whole row at a time. Its model is the controller's
        // rows.
        auto *grid = new QTableView;
        grid->setObjectName(QStringLiteral("GridLoc"));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setModel(&m_controller->rows());
        keepTitlesVisible(grid);
        // On a small screen the row form scrolls before the grid shrinks
        // under a few rows: the user sees the document's rows around the one
        // being entered.
        grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height()
                               + kRowsAlwaysShown * grid->verticalHeader()->defaultSectionSize()
                               + grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth());
        // A row added widens the columns for itself; the rows shown before
        // are not measured again.
        connect(&m_controller->rows(), &QAbstractItemModel::rowsInserted, grid,
                [grid](const QModelIndex &, int first, int last) { widenColumnsForRows(grid, first, last); });
        // A row the user selects goes to chooseRow; selections made by render or the rowsChanged
        // sync are skipped.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) {
                    if (!m_rendering && current.isValid())
                        m_controller->chooseRow(current.row());
                });
        connect(m_controller.get(), &DocumentController::rowsChanged, grid, [this, grid] {
            // A negative row means there is no current row, and the grid keeps its selection.
            const int row = m_controller->workingCopy().currentRow();
            if (row < 0)
                return;
            // The flag is saved and restored, not cleared, because rowsChanged can arrive while
            // render runs, and clearing it would end render's guard early.
            const bool rendering = m_rendering;
            m_rendering = true;
            grid->setCurrentIndex(m_controller->rows().index(row, 0));
            m_rendering = rendering;
        });
        outer->addWidget(grid, 1);
        outer->addWidget(PageBuilder::errorLine(page.errorLine));
        return;
    }
    // The page's lines, its frames one under the other, then the lines that
    // close the page.
    QList<LineSpec> above, below;
    // Lines ordered at or after kAfterFrames go below the frames, the rest above.
    for (const LineSpec &line : page.lines)
        (line.order >= LineSpec::kAfterFrames ? below : above).append(line);
    QList<FrameSpec> frames = page.frames;
    // A stable sort keeps frames with equal order in their layout order.
    std::stable_sort(frames.begin(), frames.end(), [](const FrameSpec &a, const FrameSpec &b) { return a.order < b.order; });
    // The fields scroll on a screen too small for them; the error line stays in sight.
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    if (!above.isEmpty()) {
        auto *fields = new QWidget;
        builder.lines(fields, above)->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(fields);
    }
    for (const FrameSpec &frame : frames)
        inner->addWidget(builder.frame(frame));
    if (!below.isEmpty()) {
        auto *fields = new QWidget;
        builder.lines(fields, below)->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(fields);
    }
    // The stretch holds the fields at the top when the page is taller than they need.
    inner->addStretch(1);
    outer->addWidget(scrollingWhenCramped(content), 1);
    outer->addWidget(PageBuilder::errorLine(page.errorLine));
}

void DocumentEditor::bindBoxes()
{
    // The lambdas capture this model by reference. It belongs to m_controller, which the window
    // owns.
    DocumentModel &model = m_controller->model();
    m_events = new PageEvents(this);
    using E = DocumentController::FieldEvent;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString name = it.key();
        QWidget *widget = it.value();
        // textChanged writes every change to the model, including ones made from code, while
        // textEdited fires only for typing and reports it as an Edited event.
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            line->setText(model.text(name));
            connect(line, &QLineEdit::textChanged, this, [&model, name](const QString &text) { model.setText(name, text); });
            connect(line, &QLineEdit::textEdited, this, [this, name] { m_controller->fieldEvent(name, E::Edited); });
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            connect(check, &QCheckBox::stateChanged, this,
                    [&model, name](int state) { model.setChecked(name, state != Qt::Unchecked); });
        } else if (auto *types = qobject_cast<QComboBox *>(widget)) {
            // The combo starts with no row type. It is set before the connection, so nothing is
            // written to the model.
            types->setCurrentIndex(-1);
            connect(types, &QComboBox::currentIndexChanged, this,
                    [&model, name, types] { model.setText(name, types->currentData().toString()); });
        }
        // Every box reports entering and leaving; double-click is hooked only where the controller
        // handles it.
        m_events->onFocusOut(widget, [this, name] { m_controller->fieldEvent(name, E::Left); });
        m_events->onFocusIn(widget, [this, name] { m_controller->fieldEvent(name, E::Entered); });
        if (m_controller->handles(name, E::DoubleClick))
            m_events->onDoubleClick(widget, [this, name] { m_controller->fieldEvent(name, E::DoubleClick); });
    }
    // This is the model-to-widget direction. Unknown names give a null widget, and none of the
    // casts match it.
    connect(&model, &DocumentModel::changed, this, [this, &model](const QString &name) {
        QWidget *widget = m_fields.value(name);
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            // Comparing first keeps the cursor and undo history when the box already shows the
            // value, as after the box wrote it itself.
            if (line->text() != model.text(name))
                line->setText(model.text(name));
        } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
            check->setChecked(model.isChecked(name));
        } else if (auto *types = qobject_cast<QComboBox *>(widget)) {
            // An empty text clears the combo, and a letter with no item also gives -1. For
            // example, "N" selects the item whose data is "N".
            const int index = model.text(name).isEmpty() ? -1 : types->findData(model.text(name));
            if (types->currentIndex() != index)
                types->setCurrentIndex(index);
        }
    });

    // Every key of a box passes through the base object's filter of its kind.
    for (const BoxSpec &box : m_controller->layout().boxes()) {
        auto *line = qobject_cast<QLineEdit *>(field(box.name));
        if (!line || box.keys == KeyKind::None)
            continue;
        const KeyKind keys = box.keys;
        KeyFilter::install(line, [this, keys](int key, bool keypad) {
            IBase *b = base();
            if (!b)
                return key;
            switch (keys) {
            case KeyKind::Digits:
                return b->filterDigitKey(key);
            case KeyKind::Number:
                return b->filterNumberKey(key, keypad);
            case KeyKind::Text:
                return b->filterTextKey(key);
            case KeyKind::None:
                break;
            }
            return key;
        });
    }
}

// --- load, activation, close ----------------------------------------------------------------------

void DocumentEditor::load()
{
    // Clearing the flag lets the next show or activation run activateOnce again.
    m_activated = false;
    setWindowTitle(base()->values().appTitle + profile().captionSuffix);
    setPage(0);
    m_registration.load(base(), this);
    // The links part's euroEdited value is reset on every load.
    m_controller->behaviour().links().setEuroEdited(QStringLiteral("N"));
}

bool DocumentEditor::stockRowsChanged() const
{
    return m_controller->behaviour().rows().stockRowsChanged();
}

bool DocumentEditor::customerExempt() const
{
    return PartyPart::customerExempt(m_controller->behaviour());
}

QString DocumentEditor::euroEdited() const
{
    return m_controller->behaviour().links().euroEdited();
}

QString DocumentEditor::reportProject() const
{
    return m_controller->behaviour().print().reportProject();
}

void DocumentEditor::unload()
{
    m_registration.unload();
}

bool DocumentEditor::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        activateOnce();
    return QWidget::event(event);
}

void DocumentEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    activateOnce();
}

void DocumentEditor::activateOnce()
{
    // Whichever comes first, a show or a window activation, activates the controller. Later ones
    // are ignored until load runs again.
    if (m_activated || !isUsable() || !base())
        return;
    m_activated = true;
    m_controller->activate();
    // The row entry frame exists only on a rows page, and only then is it set up by the base.
    if (QWidget *rowFrame = findChild<QWidget *>(QStringLiteral("FRMDati")))
        base()->setupPanel(rowFrame);
}

void DocumentEditor::closeEvent(QCloseEvent *event)
{
    // The controller can refuse, for example while a document is being edited, and the ignored
    // event keeps the window open.
    if (!m_controller->requestClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

// --- showing the controller ------------------------------------------------------------------------

void DocumentEditor::setupPanels()
{
    IBase *b = base();
    if (!b)
        return;
    // Only panels named in the profile are set up, and names with no built panel are skipped.
    for (const QString &name : profile().setupPanels) {
        if (QWidget *panel = m_panels.value(name))
            b->setupPanel(panel);
    }
}

void DocumentEditor::render()
{
    if (!isUsable())
        return;
    const EditorViewState &c = m_controller->view();
    // While set, the tab and grid handlers ignore the changes render makes.
    m_rendering = true;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const EditorViewState::Button state = c.button(it.key());
        it.value()->setVisible(state.visible);
        it.value()->setEnabled(state.enabled);
    }
    if (m_rowsToolbar)
        m_rowsToolbar->render();
    if (m_tabs->currentIndex() != c.page())
        m_tabs->setCurrentIndex(c.page());
    for (const QString &panel : profile().documentPanels()) {
        if (QWidget *widget = m_panels.value(panel))
            widget->setEnabled(c.documentPanelsEnabled());
    }
    // During row entry the form is enabled and the grid disabled, so the current row cannot change
    // under the entry.
    if (QWidget *rowFrame = findChild<QWidget *>(QStringLiteral("FRMDati")))
        rowFrame->setEnabled(c.rowEntryEnabled());
    if (auto *grid = findChild<QTableView *>(QStringLiteral("GridLoc")))
        grid->setEnabled(!c.rowEntryEnabled());
    if (QWidget *date = field(invoicefield::Date))
        date->setEnabled(c.dateEnabled());
    if (QWidget *frame = findChild<QWidget *>(QStringLiteral("FRMMag"))) {
        frame->setEnabled(c.movementFrameEnabled());
        frame->setVisible(c.movementFrameVisible());
    }
    // A text row's description is typed; an item's code is looked up.
    const QString type = m_controller->model().text(invoicefield::RowType);
    // Only type "N" counts as a text row. An empty or other type enables the item code instead.
    const bool textRow = type == QLatin1String("N");
    if (QWidget *code = field(invoicefield::ItemCode))
        code->setEnabled(!textRow);
    if (QWidget *description = field(invoicefield::RowDescription))
        description->setEnabled(textRow);
    m_rendering = false;
}

void DocumentEditor::showError(const QString &errorLine)
{
    // An error line that was not built is ignored, and an empty text clears its bar.
    if (QStatusBar *bar = m_errorLines.value(errorLine)) {
        const QString text = m_controller->view().errorText(errorLine);
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
    }
}

void DocumentEditor::selectField(const QString &name)
{
    // render runs first, so the box is already enabled as the view state says before the base
    // selects it.
    render();
    if (QWidget *widget = field(name); widget && base())
        base()->selectControl(widget);
}

void DocumentEditor::showOutcome(const Outcome &outcome)
{
    // The window is brought up to date before any message box covers it.
    render();
    // A check that failed on a page has already said so on its error line.
    if (!outcome.message.isEmpty() && outcome.errorLine.isEmpty()) {
        ui::showMessage(outcome.message, m_controller->title(), outcome.icon, ui::Button::Ok, ui::Button::NoButton,
                        this);
    }
}

// --- the toolbars ----------------------------------------------------------------------------------------

void DocumentEditor::runCommand(const QString &key)
{
    // The outcome is shown before the search page moves the focus.
    const Outcome outcome = m_controller->runCommand(key);
    showOutcome(outcome);
    // A search that stopped on a wrong criterion has put the keyboard in its box.
    if (m_searchPage && !outcome.failed() && SearchPage::leadsToTheRows(key))
        m_searchPage->focusCurrentRow();
}

void DocumentEditor::runRowCommand(const QString &key)
{
    showOutcome(m_controller->runRowCommand(key));
}

void DocumentEditor::setPage(int page)
{
    if (!isUsable())
        return;
    // The controller decides the page. If it keeps another page, render sets the tab back to that
    // page.
    m_controller->choosePage(page);
    render();
}

} // namespace amb::invoicing
