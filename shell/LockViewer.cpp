/*
 * Lists the rows of usr.Accessi in a grid with a read-only detail panel and a toolbar. load
 * queries the rows, optionally ordered, rebuilds the model, and hands the wanted row to
 * reposition. reposition clamps the row, moves the grid selection without re-entering itself, and
 * asks the base for a lock test. Only when the test passes are the record buttons enabled and the
 * panel filled. runCommand dispatches toolbar keys; refresh, sortBy and deleteLockRow reload
 * through load and then pick a row. The window adds itself to the base's count of open forms when
 * built and removes itself when destroyed.
 */
#include "LockViewer.h"

#include "Database.h"
#include "Dialogs.h"
#include "RecordForm.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace amb::shell {

namespace {
// Pairs a field of the query with its grid heading. The order of kGrid is both the grid's column
// order and the order of columns(), so a header section index names a field.
struct GridColumn
{
    const char *field;
    const char *caption;
};
const GridColumn kGrid[] = {{"id", "id"},         {"Ore", "Ore"},       {"User", "User"},
                            {"Postazione", "Postazione"}, {"Modulo", "Modulo"}, {"DescFrm", "Modifica"}};
// The actions that need a current row whose lock test passed.
const char *const kRecordKeys[] = {"BPrimo", "BPrec", "BSucc", "BUltimo", "BElimina", "BModifica", "BStampa"};
} // namespace

const QStringList &LockViewer::columns()
{
    // Built once, on first use, from the fields of kGrid.
    static const QStringList names = [] {
        QStringList list;
        for (const GridColumn &column : kGrid)
            list << QString::fromLatin1(column.field);
        return list;
    }();
    return names;
}

LockViewer::LockViewer(IBase &base, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
{
    setObjectName(QStringLiteral("GestAccessi"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Matched by the decrement in the destructor.
    base.setOpenFormsCount(base.openFormsCount() + 1);
    base.registerForm(this);
    setWindowTitle(base.values().appTitle + QStringLiteral(" : Gestione Blocco Dati"));
    base.registerWindowHandle(qintptr(this));

    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("CB_Tabella"));
    const QList<QPair<const char *, const char *>> tools = {
        {"BNuovo", "Nuovo"}, {"BModifica", "Modifica"}, {"BAnnulla", "Annulla"}, {"BSalva", "Salva"},
        {"BElimina", "Elimina"}, {"BPrimo", "Primo"}, {"BPrec", "Prec."}, {"BSucc", "Succ."},
        {"BUltimo", "Ultimo"}, {"BStampa", "Stampa"}, {"BRefresh", "  Refresh  "}, {"BEsci", "Esci"}};
    for (const auto &tool : tools) {
        QAction *action = toolbar->addAction(QString::fromLatin1(tool.second));
        const QString key = QString::fromLatin1(tool.first);
        action->setObjectName(key);
        // Keys that runCommand has no branch for (BNuovo, BModifica, BAnnulla, BSalva, BStampa)
        // only clear the status bar.
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
        m_actions.insert(key, action);
    }
    auto *printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("Anteprima"))->setObjectName(QStringLiteral("BAnteprima"));
    printMenu->addAction(QStringLiteral("Stampa Diretta"));
    printMenu->addAction(QStringLiteral("Modifica Stampa"));
    m_actions.value(QStringLiteral("BStampa"))->setMenu(printMenu);
    layout->addWidget(toolbar);

    m_model = new QStandardItemModel(this);
    m_grid = makeRecordList(this, QStringLiteral("TDBGTabella"), m_model);
    // A click on a header section sorts by that column's field; indices outside kGrid are ignored.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < columns().size())
            sortBy(columns().at(section));
    });
    // Selection moves made by the user reach reposition here. The move made inside reposition is
    // blocked so it does not come back.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) { reposition(index.row()); });
    layout->addWidget(m_grid, 2);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanDati"));
    auto *form = new QFormLayout(m_panel);
    const QList<QPair<const char *, const char *>> boxes = {{"User", "Utente"}, {"Postazione", "Postazione"},
                                                            {"DescFrm", "Modifica"}, {"Modulo", "Modulo"},
                                                            {"Ore", "Accesso"}};
    for (const auto &box : boxes) {
        auto *edit = new QLineEdit(m_panel);
        edit->setObjectName(QString::fromLatin1(box.first));
        edit->setReadOnly(true);
        form->addRow(QString::fromLatin1(box.second), edit);
    }
    layout->addWidget(m_panel, 1);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("SBMex"));
    layout->addWidget(m_status);
    resize(700, 520);
    // An empty id makes the first row current, if there is one.
    load(QString());
}

LockViewer::~LockViewer()
{
    m_base.notifyFormClosed();
    m_base.setOpenFormsCount(m_base.openFormsCount() - 1);
}

QAction *LockViewer::action(const QString &key) const
{
    return m_actions.value(key);
}

int LockViewer::rowCount() const
{
    return int(m_rows.size());
}

QString LockViewer::currentValue(const QString &column) const
{
    // Out of range, including -1 with no rows, gives an empty string.
    return m_current >= 0 && m_current < m_rows.size() ? m_rows.at(m_current).value(column).toString() : QString();
}

void LockViewer::load(const QString &findId)
{
    QString sql = QStringLiteral("SELECT id, Ore, User, Postazione, Modulo, DescFrm FROM usr.Accessi");
    // m_orderBy is only set by sortBy, after checking it against columns(); it is passed through
    // Sql::identifier before going into the SQL.
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + Sql::identifier(m_orderBy);
    try {
        m_rows = Sql::records(m_base.database(), sql);
    } catch (const DbError &error) {
        // After a failed query the list is empty and the status bar shows why; the headings are
        // still rebuilt below.
        m_rows.clear();
        m_status->showMessage(error.shown());
    }
    m_model->clear();
    QStringList headers;
    for (const GridColumn &column : kGrid)
        headers << QString::fromLatin1(column.caption);
    m_model->setHorizontalHeaderLabels(headers);
    // Without a match for findId, the first row is chosen, or -1 when there are no rows.
    int found = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        QList<QStandardItem *> items;
        for (const GridColumn &column : kGrid)
            items << new QStandardItem(m_rows[r].value(QString::fromLatin1(column.field)).toString());
        m_model->appendRow(items);
        if (!findId.isEmpty() && m_rows[r].value(QStringLiteral("id")).toString() == findId)
            found = r;
    }
    // m_current is cleared because the old index may not fit the new rows.
    m_current = -1;
    reposition(found);
}

LockRequest LockViewer::lockFor(int row) const
{
    LockRequest request;
    // Test mode asks whether the row can be locked, keyed on its numeric id.
    request.mode = LockMode::Test;
    request.module = QStringLiteral("AMBRIVO V");
    request.description = QStringLiteral("Gestione Blocco Dati");
    request.table = QStringLiteral("Accessi");
    request.keys[0] = {m_rows.at(row).value(QStringLiteral("id")).toString(), QStringLiteral("id"), KeyType::Number};
    request.databasePath = m_base.values().userDbPath;
    return request;
}

void LockViewer::reposition(int row)
{

    // Every reposition disables Save and Cancel and enables New.
    m_actions.value(QStringLiteral("BSalva"))->setEnabled(false);
    m_actions.value(QStringLiteral("BAnnulla"))->setEnabled(false);
    m_actions.value(QStringLiteral("BNuovo"))->setEnabled(true);
    if (m_rows.isEmpty()) {
        m_current = -1;
        for (const char *key : kRecordKeys)
            m_actions.value(QString::fromLatin1(key))->setEnabled(false);
        m_base.setupPanel(m_panel);
        return;
    }
    // Running off either end comes back to the first or the last row.
    row = qBound(0, row, int(m_rows.size()) - 1);
    m_current = row;
    if (m_grid->currentIndex().row() != row) {
        const QSignalBlocker blocker(m_grid->selectionModel());
        m_grid->setCurrentIndex(m_model->index(row, 0));
    }
    // If the lock test fails, m_current and the grid selection have still moved to the new row.
    if (!m_base.lockRecord(lockFor(row)))
        return; // the buttons and the panel stay as they were
    for (const char *key : kRecordKeys)
        m_actions.value(QString::fromLatin1(key))->setEnabled(true);
    m_base.loadFormFields(this, m_rows.at(row));
}

void LockViewer::runCommand(const QString &key)
{
    m_status->clearMessage();
    if (key == QLatin1String("BPrimo"))
        reposition(0);
    else if (key == QLatin1String("BPrec"))
        reposition(m_current - 1);
    else if (key == QLatin1String("BSucc"))
        reposition(m_current + 1);
    else if (key == QLatin1String("BUltimo"))
        reposition(int(m_rows.size()) - 1);
    else if (key == QLatin1String("BRefresh"))
        refresh();
    else if (key == QLatin1String("BElimina"))
        deleteLockRow();
    else if (key == QLatin1String("BEsci"))
        close();
}

void LockViewer::refresh()
{
    // With no row remembered the list refreshes and stays on its first row.
    m_rememberedId = currentValue(QStringLiteral("id"));
    // Kept in m_rememberedId; load looks the id up in the new rows.
    load(m_rememberedId);
}

void LockViewer::sortBy(const QString &column)
{
    if (!columns().contains(column))
        return;
    // What is remembered is the current row's value in the sort column, not its id. For example,
    // sorting by User while on a row of "rossi" lands on the first "rossi" row in the new order.
    // When no row matches, load's first row stays current.
    const QString remembered = currentValue(column);
    m_orderBy = column;
    load(QString());
    // The first row holding the remembered value, as the old list had it.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].value(column).toString() == remembered) {
            reposition(r);
            break;
        }
    }
}

void LockViewer::deleteLockRow()
{
    if (m_current < 0)
        return;
    LockRequest request = lockFor(m_current);
    request.mode = LockMode::Delete;
    // The delete lock is asked before the question, so a refused row is never offered for
    // deletion.
    if (!m_base.lockRecord(request))
        return;
    if (!ui::askYesNo(QStringLiteral("Sicuro di Voler Eliminare il Dato ? "), m_base.values().appTitle,
                      ui::Icon::Question, ui::Button::Yes, this))
        return;
    // After the question, the current row is checked and locked again. The delete then acts on the
    // row that is current at that moment.
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    request = lockFor(m_current);
    request.mode = LockMode::Delete;
    if (!m_base.lockRecord(request))
        return;
    try {
        Transaction transaction(m_base.database());
        Sql::exec(m_base.database(), QStringLiteral("DELETE FROM usr.Accessi WHERE id = ?"),
                  {m_rows.at(m_current).value(QStringLiteral("id"))});
        transaction.commit();
    } catch (const DbError &error) {
        // A failed delete is reported, and the list is still reloaded below.
        ui::showMessage(error.shown(), m_base.values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, this);
    }
    // The old index is reused and clamped by reposition. Deleting the last of 5 rows asks for row
    // 4 and gets row 3.
    const int previous = m_current;
    load(QString());
    reposition(previous);
}

} // namespace amb::shell
