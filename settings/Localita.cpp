/*
 * Runs the places window: three grids of states, provinces and postal codes, each a
 * PlacesGridModel under a PlacesDelegate, with rows read from and written through Places. Moving
 * the current row of a grid first writes that grid's pending row, then reloads the grid below it.
 * So a new current state reloads the provinces, and their new current row reloads the postal
 * codes. Each grid's parent codes come from the current rows of the grids above it. The window
 * filters each view's focus and keys: focusing a grid drops the other grids' pending edits, Delete
 * removes a row and Escape drops an edit.
 */
#include "Localita.h"

#include "Database.h"
#include "Dialogs.h"
#include "KeyFilter.h"
#include "ProgramState.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb::settings {

namespace {

// Grid i is built for kLevels[i], while gridOf indexes m_grids by int(level), so this order must
// match the enum's values.
constexpr PlaceLevel kLevels[] = {PlaceLevel::State, PlaceLevel::Province, PlaceLevel::PostalCode};

// The cell editor of a places grid: the column's length, the code through
// the base object's text filter, and no key at all while the grid's parent
// row holds no code.
class PlacesDelegate : public QStyledItemDelegate
{
public:
    PlacesDelegate(IBase *base, PlaceLevel level, std::function<bool()> blocked, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_base(base)
        , m_level(level)
        , m_blocked(std::move(blocked))
    {
    }

    // The code column (0) takes at most the level's code length and passes each key through the
    // base object's filter; the other column takes the name length. base and blocked are copied
    // into the filter, so it does not read the delegate.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QLineEdit(parent);
        box->setFrame(false);
        const bool code = index.column() == 0;
        box->setMaxLength(code ? Places::codeLength(m_level) : Places::kNameLength);
        IBase *base = m_base;
        const auto blocked = m_blocked;
        KeyFilter::install(box, [base, blocked, code](int key, bool) {
            // While the parent rows hold no code the filter gives 0 for every key, in either
            // column.
            if (blocked())
                return 0;
            return code && base ? base->filterTextKey(key) : key;
        });
        // Kept in a QPointer, which becomes null once the editor is destroyed, so openEditor
        // returns null when no cell is being edited.
        m_editor = box;
        return box;
    }

    QWidget *openEditor() const { return m_editor; }

private:
    IBase *m_base;
    PlaceLevel m_level;
    std::function<bool()> m_blocked;
    mutable QPointer<QWidget> m_editor;
};

PlacesDelegate *delegateOf(QTableView *view)
{
    // Every view gets a PlacesDelegate in buildGrid, which is what makes this cast hold.
    return static_cast<PlacesDelegate *>(view->itemDelegate());
}

} // namespace

Localita::Localita(IBase *base, const QString &programTitle, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
    , m_programTitle(programTitle)
    , m_places(base->database())
{
    setObjectName(QStringLiteral("Localita"));
    // Raised here and lowered in the destructor, so the count includes this window for its whole
    // life.
    m_base->setOpenFormsCount(m_base->openFormsCount() + 1);
    m_base->registerForm(this);
    setWindowTitle(m_base->values().appTitle + QStringLiteral(": Località geografiche"));
    m_base->registerWindowHandle(qintptr(this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("TabToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_exit = toolbar->addAction(QStringLiteral("   Esci   "));
    m_exit->setObjectName(QStringLiteral("BEsci"));
    connect(m_exit, &QAction::triggered, this, &Localita::exitWindow);
    layout->addWidget(toolbar);

    auto *grids = new QHBoxLayout;
    const struct
    {
        const char *name;
        const char *caption;
    } names[] = {{"TStati", "STATI"}, {"TPV", "PROVINCIE"}, {"TCAP", "C.A.P."}};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QWidget(this);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        m_grids[i].level = kLevels[i];
        // The view owns the model buildGrid created for it, whose type the cast below relies on.
        m_grids[i].view = buildGrid(kLevels[i], names[i].name, QString::fromUtf8(names[i].caption), column);
        m_grids[i].model = static_cast<PlacesGridModel *>(m_grids[i].view->model());
        grids->addWidget(column);
    }
    layout->addLayout(grids, 1);

    // If the states cannot be read the user is told and the window still opens, with the states
    // grid left as it was.
    try {
        gridOf(PlaceLevel::State).model->setRows(m_places.rows(PlaceLevel::State, {}));
    } catch (const DbError &error) {
        showError(error.shown(), true);
    }
    // The first state is current: its provinces and their postal codes follow.
    QTableView *states = gridOf(PlaceLevel::State).view;
    // The currentRowChanged connection already exists, so this call loads the provinces and,
    // through them, the postal codes; with no states the index is invalid.
    states->setCurrentIndex(states->model()->index(0, 0));
}

Localita::~Localita()
{
    m_base->notifyFormClosed();
    m_base->setOpenFormsCount(m_base->openFormsCount() - 1);
}

QTableView *Localita::buildGrid(PlaceLevel level, const char *name, const QString &caption, QWidget *parent)
{
    auto *title = new QLabel(caption, parent);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto *model = new PlacesGridModel(level, view);
    view->setModel(model);
    view->setItemDelegate(new PlacesDelegate(m_base, level, [this, level] { return typingBlocked(level); }, view));
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    // Room for the code plus two characters at the width of 'W', but never narrower than the
    // header text plus 16 pixels: a code length of 3 with a 9-pixel 'W' gives 45 pixels.
    const int codeWidth = view->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (Places::codeLength(level) + 2);
    const int nameWidth = view->fontMetrics().horizontalAdvance(QLatin1Char('N')) * 24;
    view->setColumnWidth(0, qMax(codeWidth, view->fontMetrics().horizontalAdvance(model->headerData(0, Qt::Horizontal).toString()) + 16));
    view->setColumnWidth(1, nameWidth);
    view->horizontalHeader()->setStretchLastSection(true);
    // The sum of both columns, the row header, the scroll bar and both frames, so both columns fit
    // without a horizontal scroll bar.
    view->setMinimumWidth(view->columnWidth(0) + nameWidth + view->verticalHeader()->sizeHint().width()
                          + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth());
    view->setMinimumHeight(view->verticalHeader()->defaultSectionSize() * 14);
    // Routes the view's focus and key events through Localita::eventFilter.
    view->installEventFilter(this);

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, level](const QModelIndex &current, const QModelIndex &previous) {
                currentRowChanged(level, current.row(), previous.row());
            });

    // The caller gave the column a QVBoxLayout before calling, so the caption lands above the
    // grid.
    auto *box = static_cast<QVBoxLayout *>(parent->layout());
    box->addWidget(title);
    box->addWidget(view, 1);
    return view;
}

Localita::Grid &Localita::gridOf(PlaceLevel level)
{
    return m_grids[int(level)];
}

const Localita::Grid &Localita::gridOf(PlaceLevel level) const
{
    return m_grids[int(level)];
}

QTableView *Localita::grid(PlaceLevel level) const
{
    return gridOf(level).view;
}

PlacesGridModel *Localita::model(PlaceLevel level) const
{
    return gridOf(level).model;
}

QAction *Localita::action(const QString &key) const
{
    return key == m_exit->objectName() ? m_exit : nullptr;
}

PlaceParents Localita::currentParents() const
{
    PlaceParents parents;
    const Grid &states = gridOf(PlaceLevel::State);
    // Codes come from the stored rows, so an edited code that is not yet written is not taken as a
    // parent.
    if (const auto state = states.model->storedRow(states.view->currentIndex().row()))
        parents.state = state->code;
    const Grid &provinces = gridOf(PlaceLevel::Province);
    // Without a state there is no province to report, whatever row the provinces grid has current.
    if (!parents.state.isEmpty()) {
        if (const auto province = provinces.model->storedRow(provinces.view->currentIndex().row()))
            parents.province = province->code;
    }
    return parents;
}

PlaceParents Localita::parentsOf(PlaceLevel level) const
{
    PlaceParents parents = currentParents();
    // States have no parents; provinces take only the state.
    if (level == PlaceLevel::State)
        return {};
    if (level == PlaceLevel::Province)
        parents.province.clear();
    return parents;
}

bool Localita::typingBlocked(PlaceLevel level) const
{
    // A grid takes no key while its parent rows hold no code.
    auto noCode = [this](PlaceLevel parent) {
        const Grid &grid = gridOf(parent);
        const int row = grid.view->currentIndex().row();
        // Uses the code shown in the row, not the stored one currentParents uses; a grid with no
        // current row counts as holding no code.
        return row < 0 || grid.model->shownRow(row).code.isEmpty();
    };
    switch (level) {
    case PlaceLevel::State:
        return false;
    case PlaceLevel::Province:
        return noCode(PlaceLevel::State);
    case PlaceLevel::PostalCode:
        break;
    }
    // Postal codes need a code in both the current province and the current state.
    return noCode(PlaceLevel::Province) || noCode(PlaceLevel::State);
}

bool Localita::hasPendingChanges() const
{
    for (const Grid &grid : m_grids) {
        if (grid.model->hasPendingChanges())
            return true;
    }
    return false;
}

// Pushes text still in an open cell into its model, so the pending-changes check that follows sees
// it.
void Localita::commitOpenEditors()
{
    for (const Grid &grid : m_grids) {
        if (QWidget *editor = delegateOf(grid.view)->openEditor())
            Q_EMIT delegateOf(grid.view)->commitData(editor);
    }
}

void Localita::abandonGridEdits()
{
    for (PlaceLevel level : kLevels) {
        Grid &grid = gridOf(level);
        // RevertModelCache closes the editor without writing its text, before the model's own
        // changes are dropped.
        if (QWidget *editor = delegateOf(grid.view)->openEditor())
            Q_EMIT delegateOf(grid.view)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        if (!grid.model->hasPendingChanges())
            continue;
        grid.model->abandonChanges();
        // Puts the current index back on the same row, in the first column, after the model
        // dropped its changes.
        const int row = grid.view->currentIndex().row();
        if (row >= 0)
            grid.view->setCurrentIndex(grid.model->index(row, 0));
    }
}

void Localita::turnTo(PlaceLevel level)
{
    for (Grid &grid : m_grids) {
        // The grid turned to keeps its own pending changes; grids with none are left alone.
        if (grid.level == level || !grid.model->hasPendingChanges())
            continue;
        if (QWidget *editor = delegateOf(grid.view)->openEditor())
            Q_EMIT delegateOf(grid.view)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        grid.model->abandonChanges();
    }
}

void Localita::showError(const QString &text, bool critical)
{
    ui::showMessage(text, m_programTitle, critical ? ui::Icon::Critical : ui::Icon::Information, ui::Button::Ok,
                    ui::Button::NoButton, this);
}

bool Localita::writePending(PlaceLevel level)
{
    Grid &grid = gridOf(level);
    // Saves the pending row against the grid's parents, handing Places both the stored row and the
    // shown one.
    const int row = grid.model->pendingRow();
    const Places::Outcome outcome =
        m_places.save(level, parentsOf(level), grid.model->storedRow(row), grid.model->shownRow(row));
    switch (outcome.kind) {
    case Places::Outcome::Kind::Stored:
        grid.model->acceptChanges(outcome.row);
        return true;
    // A cancelled save drops the edit but still lets the user leave the row.
    case Places::Outcome::Kind::Cancelled:
        grid.model->abandonChanges();
        return true;
    case Places::Outcome::Kind::Refused:
        break;
    }
    // A refused save shows its message as critical when it is a duplicate, as information
    // otherwise, and the caller keeps the user on the row.
    showError(outcome.message, outcome.duplicate);
    return false;
}

void Localita::currentRowChanged(PlaceLevel level, int current, int previous)
{
    // Set while a refused row is being returned to, so every row change, the return itself
    // included, is ignored until the return is done.
    if (m_returning)
        return;
    Grid &grid = gridOf(level);
    // A write is tried only when the row left is the one with pending changes and the current row
    // really changed.
    if (grid.model->hasPendingChanges() && grid.model->pendingRow() == previous && previous != current
        && !writePending(level)) {
        // A refused row keeps the user on it.
        m_returning = true;
        // Deferred to the event loop, so the return runs after the row change that was refused has
        // finished.
        QTimer::singleShot(0, this, [this, level, previous] {
            Grid &back = gridOf(level);
            back.view->setCurrentIndex(back.model->index(previous, 0));
            m_returning = false;
        });
        return;
    }
    // A failed write returns above, so no grid below is reloaded; postal codes are reloaded only
    // while their grid holds no pending edit, which setRows would replace.
    if (level == PlaceLevel::State)
        showProvinces();
    else if (level == PlaceLevel::Province && !gridOf(PlaceLevel::PostalCode).model->hasPendingChanges())
        showPostalCodes();
}

// On a read error the grid is emptied and the user told; either way the first row is made current,
// which reloads the postal codes through currentRowChanged.
void Localita::showProvinces()
{
    Grid &provinces = gridOf(PlaceLevel::Province);
    const PlaceParents parents = parentsOf(PlaceLevel::Province);
    try {
        provinces.model->setRows(m_places.rows(PlaceLevel::Province, parents));
    } catch (const DbError &error) {
        provinces.model->setRows({});
        showError(error.shown(), true);
    }
    // The first province is current: the postal codes follow it.
    provinces.view->setCurrentIndex(provinces.model->index(0, 0));
}

void Localita::showPostalCodes()
{
    Grid &postalCodes = gridOf(PlaceLevel::PostalCode);
    try {
        postalCodes.model->setRows(m_places.rows(PlaceLevel::PostalCode, parentsOf(PlaceLevel::PostalCode)));
    } catch (const DbError &error) {
        postalCodes.model->setRows({});
        showError(error.shown(), true);
    }
    postalCodes.view->setCurrentIndex(postalCodes.model->index(0, 0));
}

void Localita::deleteCurrentRow(PlaceLevel level)
{
    Grid &grid = gridOf(level);
    const int row = grid.view->currentIndex().row();
    const auto stored = grid.model->storedRow(row);
    // Only a row that exists in storage can be deleted; a row not yet stored is ignored without a
    // word.
    if (!stored)
        return;
    // No is the default button.
    if (!ui::askYesNo(QStringLiteral("Si Desidera Eliminare la Riga Selezionata?"), m_programTitle, ui::Icon::Question,
                      ui::Button::No, this))
        return;
    try {
        // On a failed delete the grid is left untouched.
        m_places.remove(level, parentsOf(level), stored->code);
    } catch (const DbError &error) {
        showError(error.shown(), true);
        return;
    }
    grid.model->removeStoredRow(row);
    // The row now at the same index becomes current, or the new last row: deleting row 4 of 5
    // leaves 4 rows and makes row 3 current; deleting the only row gives an invalid index.
    grid.view->setCurrentIndex(grid.model->index(qMin(row, grid.model->rowCount() - 1), 0));
    // The current row may be the same index: its children are shown again all the same.
    if (level == PlaceLevel::State)
        showProvinces();
    else if (level == PlaceLevel::Province)
        showPostalCodes();
}

void Localita::exitWindow()
{
    // Edits still in an open cell are committed first, so they count as pending.
    commitOpenEditors();
    if (hasPendingChanges()) {
        if (!ui::askYesNo(QStringLiteral("Dati in Modifica. Uscire comunque ?"), m_programTitle, ui::Icon::Question,
                          ui::Button::No, this))
            return;
        // Declining keeps the window open with its edits; accepting drops them, so closeEvent
        // finds nothing left to warn about.
        abandonGridEdits();
    }
    close();
}

void Localita::closeEvent(QCloseEvent *event)
{
    // While the program is ending, the edits are neither committed nor reported.
    if (!ProgramState::isEnding()) {
        commitOpenEditors();
        if (hasPendingChanges()) {
            ui::showMessage(QStringLiteral("Dati in Modifica, le Modifiche verranno Perse"), m_programTitle,
                            ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
            abandonGridEdits();
        }
    }
    // The close is never refused: pending edits are lost after the message.
    event->accept();
}

bool Localita::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of the three views are handled; any other object's events go on to QWidget.
    for (Grid &grid : m_grids) {
        if (watched != grid.view)
            continue;
        if (event->type() == QEvent::FocusIn) {
            // Focus on a grid drops the other grids' pending changes.
            turnTo(grid.level);
        } else if (event->type() == QEvent::KeyPress) {
            // Keys typed in an open cell go to its editor, not here.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete) {
                deleteCurrentRow(grid.level);
                return true;
            }
            // Escape is consumed only when there is an edit to drop; otherwise it goes on to the
            // view.
            if (key->key() == Qt::Key_Escape && grid.model->hasPendingChanges()) {
                grid.model->abandonChanges();
                return true;
            }
            // A key that would start typing in a grid that takes none is dropped.
            if (!key->text().isEmpty() && key->text().at(0).isPrint() && typingBlocked(grid.level))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace amb::settings
