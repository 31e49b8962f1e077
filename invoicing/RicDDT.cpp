/*
 * A modal dialog that searches delivery notes by period and customer and returns the ones
 * selected. The constructor builds the toolbar from kButtons, the criteria boxes and a paged grid
 * whose selection model is replaced by NoteSelection, which keeps the selected notes by key while
 * the model reads other rows. The customer code box and the hidden id box feed each other: a known
 * code fills the name and id, and a changed id decodes its code and runs the search. Every toolbar
 * action goes through runCommand, where "BOk" copies the selected notes into m_chosen before
 * accepting. Database errors show in a critical message box.
 */
#include "RicDDT.h"

#include "Clock.h"
#include "Database.h"
#include "Dialogs.h"
#include "PagedGrid.h"
#include "RecordModel.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace amb::invoicing {

namespace {

// A grid whose "select all" (Ctrl+A) first lets the list read what it has
// not read yet, so that all means every row of the search.
class WholeSelectionGrid : public QTableView
{
public:
    using QTableView::QTableView;
    std::function<void()> beforeSelectAll;

    // The base selectAll covers only rows the model holds, so the rest of the search is read
    // first.
    void selectAll() override
    {
        if (beforeSelectAll)
            beforeSelectAll();
        QTableView::selectAll();
    }
};

} // namespace

// The notes selected in the grid, kept by their key in the order they were
// selected: the selection outlives the rows the list holds ("Primo" and
// "Ultimo" read other rows in their place), and a selected note the list
// reads again shows selected.
class NoteSelection : public QItemSelectionModel
{
public:
    // The model is the parent, so the selection is deleted with it.
    explicit NoteSelection(PagedRecordModel *model)
        : QItemSelectionModel(model, model)
        , m_model(model)
    {
        // follow keeps m_notes in step with the grid, and the two connections below reselect kept
        // notes whenever rows arrive or the list is reset.
        connect(this, &QItemSelectionModel::selectionChanged, this, &NoteSelection::follow);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { restore(first, last); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { restore(0, m_model->rowCount() - 1); });
    }

    const QList<QSqlRecord> &notes() const { return m_notes; }
    // A new search: nothing is selected.
    void forget() { m_notes.clear(); }

    // Every way to empty the selection comes here (a plain click, clearSelection).
    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // A Clear coming while reset() runs is the list changing, not the user emptying the
        // selection, so the notes are kept.
        if (command.testFlag(QItemSelectionModel::Clear) && !m_listChanging)
            m_notes.clear();
        QItemSelectionModel::select(selection, command);
    }
    // The list reads other rows: the notes stay selected (restore).
    void reset() override
    {
        // The flag brackets only the base reset; restore then reselects the kept notes once the
        // model has reset.
        m_listChanging = true;
        QItemSelectionModel::reset();
        m_listChanging = false;
    }

private:
    // Linear search by the model's key, -1 when the note is not kept.
    int indexOf(const QVariantList &key) const
    {
        for (int i = 0; i < m_notes.size(); ++i) {
            if (m_model->keyOf(m_notes.at(i)) == key)
                return i;
        }
        return -1;
    }

    // Deselected rows leave m_notes by key, then newly selected rows are appended unless already
    // there; selecting row 3 then row 1 gives notes in that order. The duplicate check also stops
    // restore from adding a note twice when its reselection comes back here.
    void follow(const QItemSelection &selected, const QItemSelection &deselected)
    {
        for (const QItemSelectionRange &range : deselected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (const int place = indexOf(m_model->keyOf(m_model->record(row))); place >= 0)
                    m_notes.removeAt(place);
            }
        }
        for (const QItemSelectionRange &range : selected) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const QSqlRecord note = m_model->record(row);
                if (indexOf(m_model->keyOf(note)) < 0)
                    m_notes.append(note);
            }
        }
    }

    // Rows first..last whose key is kept are selected again across all columns; for an empty model
    // the reset range is 0..-1 and nothing runs.
    void restore(int first, int last)
    {
        QItemSelection rows;
        for (int row = first; row <= last; ++row) {
            if (indexOf(m_model->keyOf(m_model->record(row))) >= 0)
                rows.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
        }
        if (!rows.isEmpty())
            QItemSelectionModel::select(rows, QItemSelectionModel::Select);
    }

    PagedRecordModel *m_model;
    QList<QSqlRecord> m_notes;
    bool m_listChanging = false;
};

namespace {

// Each pair is an action's object name, used as its command key, and its caption; the list order
// is the toolbar order.
const QList<QPair<QString, QString>> kButtons = {
    {QStringLiteral("BOk"), QStringLiteral("OK")},         {QStringLiteral("BPrimo"), QStringLiteral("Primo")},
    {QStringLiteral("BPrec"), QStringLiteral("Prec.")},    {QStringLiteral("BSucc"), QStringLiteral("Succ.")},
    {QStringLiteral("BUltimo"), QStringLiteral("Ultimo")}, {QStringLiteral("BRicerca"), QStringLiteral("Ricerca")},
    {QStringLiteral("BEsci"), QStringLiteral("Esci")},
};

QLineEdit *makeBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// Setting only on a real change keeps the code and id boxes from re-running each other's
// textChanged handlers needlessly.
void setIfDifferent(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

RicDDT::RicDDT(IBase &base, QWidget *parent)
    : QDialog(parent)
    , m_base(base)
{
    setObjectName(QStringLiteral("RicDDT"));
    setWindowTitle(base.values().appTitle + QStringLiteral(" : Ricerca Documento di Trasporto"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar"));
    for (const auto &[key, caption] : kButtons) {
        QAction *action = toolbar->addAction(caption);
        action->setObjectName(key);
        m_actions.insert(key, action);
        // The key is copied into the lambda because a C++17 lambda cannot capture a structured
        // binding directly.
        connect(action, &QAction::triggered, this, [this, key = key] {
            // A disabled action runs nothing even if triggered, e.g. "BOk" while the grid is
            // empty.
            if (m_actions.value(key)->isEnabled())
                runCommand(key);
        });
    }
    layout->addWidget(toolbar);

    auto *criteria = new QFormLayout;
    auto *period = new QHBoxLayout;
    m_from = makeBox(this, QStringLiteral("RicDT1"));
    m_to = makeBox(this, QStringLiteral("RicDT2"));
    // Only digits can be typed, in the dd/MM/yyyy shape.
    for (QLineEdit *date : {m_from, m_to})
        date->setInputMask(QStringLiteral("99/99/9999"));
    period->addWidget(m_from);
    period->addWidget(m_to);
    criteria->addRow(QStringLiteral("Periodo"), period);
    auto *customer = new QHBoxLayout;
    m_code = makeBox(this, QStringLiteral("tRicCodCli"));
    m_name = makeBox(this, QStringLiteral("tRicDescCli"));
    m_name->setReadOnly(true);
    // Holds the customer's numeric id; it is never shown and is filled by setCustomerId or by a
    // known code.
    m_id = makeBox(this, QStringLiteral("tAppoRicCli"));
    m_id->setVisible(false);
    customer->addWidget(m_code);
    customer->addWidget(m_name, 1);
    criteria->addRow(QStringLiteral("Cliente"), customer);
    layout->addLayout(criteria);

    auto *grid = new WholeSelectionGrid(this);
    // "Select all" takes every note of the search, not only the pages read.
    grid->beforeSelectAll = [this] {
        try {
            m_model->readAll();
        } catch (const DbError &error) {
            // On failure the base selectAll still selects the rows read so far.
            failed(error);
        }
    };
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("GridRic"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new PagedRecordModel(this);
    const auto date = [](const QVariant &value) { return RecordModel::dateText(value); };
    const auto amount = [](const QVariant &value) { return RecordModel::amountText(value); };
    m_model->setColumns({{QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                         {QStringLiteral("Data D.D.T."), QStringLiteral("DataReg"), date},
                         {QStringLiteral("Numero"), QStringLiteral("Numero")},
                         {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                         {QStringLiteral("Causale"), QStringLiteral("idCausaleDoc")},
                         {QStringLiteral("Tot. D.D.T."), QStringLiteral("TotDDTlEURO"), amount, true}});
    m_grid->setModel(m_model);
    // setSelectionModel does not delete the model it replaces, so the former one is deleted here.
    QItemSelectionModel *former = m_grid->selectionModel();
    m_selection = new NoteSelection(m_model);
    m_grid->setSelectionModel(m_selection);
    delete former;
    scrollPagesBefore(*m_grid, *m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    m_errors = new QStatusBar(this);
    m_errors->setObjectName(QStringLiteral("ErrBarRic"));
    m_errors->setSizeGripEnabled(false);
    layout->addWidget(m_errors);

    connect(m_code, &QLineEdit::textChanged, this, &RicDDT::onCodeChanged);
    connect(m_id, &QLineEdit::textChanged, this, &RicDDT::onIdChanged);

    // If this throws, m_notes stays null and onCodeChanged and runSearch return at once.
    try {
        m_notes = std::make_unique<DeliveryNotes>(base.database());
    } catch (const DbError &error) {
        failed(error);
    }
    m_errors->clearMessage();
    base.prepareWindow(this);
    const QDate today = Clock::today();
    m_from->setText(DocumentSearch::defaultFrom(today));
    m_to->setText(DocumentSearch::defaultTo(today));
    // With no rows yet, navigation and "BOk" start disabled.
    reposition();
}

RicDDT::~RicDDT() = default;

void RicDDT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the first date only on the first showing.
    if (!m_activated) {
        m_activated = true;
        m_from->setFocus();
    }
}

QString RicDDT::errorText() const
{
    return m_errors->currentMessage();
}

SearchCriteria RicDDT::criteria() const
{
    return {m_from->text(), m_to->text(), m_code->text(), m_name->text()};
}

// Setting the same id fires no textChanged, so the handler is called directly to make the search
// run anyway.
void RicDDT::setCustomerId(const QString &id)
{
    if (m_id->text() == id)
        onIdChanged();
    else
        m_id->setText(id);
}

// The id is decoded to the customer's Codice; setting the code box then fills the name through
// onCodeChanged. The search runs without validateSearch.
void RicDDT::onIdChanged()
{
    try {
        setIfDifferent(m_code, m_base.decodeCode(QStringLiteral("id"), m_id->text(), QStringLiteral("Clienti"),
                                                 QStringLiteral("Codice"), false));
        runSearch();
    } catch (const DbError &error) {
        failed(error);
    }
}

// A code with no party clears the name and leaves the id as it was. A known party with a new id
// changes the id box, whose handler then runs the search, so typing a valid code searches.
void RicDDT::onCodeChanged()
{
    if (!m_notes)
        return;
    try {
        const auto party = m_notes->search().partyByCode(m_code->text());
        if (!party) {
            m_name->clear();
            return;
        }
        m_name->setText(party->name);
        setIfDifferent(m_id, QString::number(party->id));
    } catch (const DbError &error) {
        // Not a wrong code: the archive could not be read.
        m_name->clear();
        failed(error);
    }
}

bool RicDDT::validateSearch()
{
    m_errors->clearMessage();
    const SearchCheck check = DeliveryNotes::validate(criteria());
    if (check.ok())
        return true;
    // From selects m_from, To selects m_to, and any other field selects the code box.
    QWidget *field = check.field == SearchCheck::Field::From ? m_from
                     : check.field == SearchCheck::Field::To ? m_to
                                                             : static_cast<QWidget *>(m_code);
    m_errors->showMessage(check.message);
    m_base.selectControl(field);
    return false;
}

void RicDDT::runSearch()
{
    if (!m_notes)
        return;
    // Forgetting first keeps notes of the former search from being reselected by restore when the
    // new query resets the list.
    m_selection->forget();
    m_model->setQuery(m_base.database(), m_notes->search().query(criteria()));
    moveTo(0);
}

void RicDDT::runCommand(const QString &key)
{
    m_errors->clearMessage();
    // With no current row, navigation counts from row 0.
    const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    try {
        if (key == QLatin1String("BRicerca")) {
            if (validateSearch())
                runSearch();
        } else if (key == QLatin1String("BPrimo")) {
            m_model->readFirst();
            moveTo(0);
        } else if (key == QLatin1String("BPrec")) {
            moveTo(current - 1);
        } else if (key == QLatin1String("BSucc")) {
            moveTo(current + 1);
        } else if (key == QLatin1String("BUltimo")) {
            // The last note of the search, read from the list's end.
            m_model->readLast();
            // readLast makes the list's last row the search's last note.
            moveTo(m_model->rowCount() - 1);
        } else if (key == QLatin1String("BOk")) {
            // The chosen notes are copied before accept closes the dialog.
            returnSelected();
            accept();
        } else if (key == QLatin1String("BEsci")) {
            reject();
        }
    } catch (const DbError &error) {
        failed(error);
    }
}

void RicDDT::moveTo(int row)
{
    // readTo gives the row it reached; when it is negative, the current row stays as it was.
    if (const int read = m_model->readTo(row); read >= 0) {
        // Moving does not change which notes are selected.
        m_grid->selectionModel()->setCurrentIndex(m_model->index(read, 0), QItemSelectionModel::NoUpdate);
    }
    reposition();
}

void RicDDT::reposition()
{
    const bool found = m_model->rowCount() > 0;
    // "BRicerca" and "BEsci" stay enabled so a search can always run and the dialog can always
    // close.
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(found);
}

void RicDDT::returnSelected()
{
    m_chosen.clear();
    for (const QSqlRecord &note : m_selection->notes()) {
        // Each chosen note keeps its date as dd/MM/yyyy text and its internal number as an int.
        m_chosen.append({RecordModel::dateText(note.value(QStringLiteral("DataReg"))),
                         note.value(QStringLiteral("NumInt")).toInt()});
    }
}

void RicDDT::failed(const DbError &error)
{
    ui::showMessage(error.shown(), m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                    this);
}

} // namespace amb::invoicing
