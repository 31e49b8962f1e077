/*
 * Builds a window that edits the records of a RecordEditor. It has a toolbar of commands, a grid
 * listing the records, a panel with a field for each column, an optional table of detail rows, and
 * a status bar. setSpec makes a new editor from a FormSpec and rebuilds the fields, the grid and
 * its contents, in that order. Toolbar commands go through runCommand, which moves the editor's
 * current record or starts a new record, an edit, a save or a deletion; showCurrent then copies
 * the editor's texts into the widgets. updateActions enables each command and widget by the
 * editor's state, and typedTexts and typedRows read the user's typing back for save.
 */
#include "RecordForm.h"

#include "WindowFitting.h"

#include "Database.h"
#include "Dialogs.h"
#include "KeyFilter.h"
#include "ProgramState.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QToolBar>
#include <QVBoxLayout>

namespace amb {

namespace {

// key is both the action's object name and the command runCommand receives; caption is the text
// shown.
struct ToolDef
{
    const char *key;
    const char *caption;
};

// The toolbar shows these in this order. updateActions calls setEnabled on m_actions.value for the
// keys it names without a check, so each of those keys must be listed here.
const ToolDef kTools[] = {
    {"BPrimo", "Primo"},   {"BPrec", "Prec."},       {"BSucc", "Succ."},   {"BUltimo", "Ultimo"},
    {"BNuovo", "Nuovo"},   {"BModifica", "Modifica"}, {"BSalva", "Salva"}, {"BAnnulla", "Annulla"},
    {"BElimina", "Elimina"}, {"BEsci", "Esci"},
};

// Added to a password column's name to file its confirmation box in m_fields; typedTexts then
// gives that box's text under the same name.
const QString kSecond = QStringLiteral("#2");

// Integer and Date boxes take digits only, Number boxes take number keys (told whether the key
// came from the keypad), and every other kind takes the text filter. Without a base no filter is
// installed.
void installFilter(QWidget *box, IBase *base, FieldSpec::Kind kind)
{
    if (!base)
        return;
    KeyFilter::install(box, [base, kind](int key, bool keypad) {
        switch (kind) {
        case FieldSpec::Kind::Integer:
        case FieldSpec::Kind::Date:
            return base->filterDigitKey(key);
        case FieldSpec::Kind::Number:
            return base->filterNumberKey(key, keypad);
        default:
            return base->filterTextKey(key);
        }
    });
}

} // namespace

// A read-only grid where one whole row is selected at a time; the model stays owned by the caller.
QTableView *makeRecordList(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *list = new QTableView(parent);
    list->setObjectName(name);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->setModel(model);
    keepTitlesVisible(list);
    return list;
}

// Reads columns from a text file of sections such as "[Lista]" (the name matched in any case),
// each line being "column|caption|width". Blank lines and lines starting with '#' are skipped. A
// missing caption falls back to the column, and a missing or non-numeric width gives 0. For
// example, "Codice" alone gives caption "Codice" and width 0. A file that cannot be opened gives
// an empty layout, and lines from repeated sections of the same name are all appended.
GridLayout GridLayout::load(const QString &fileName, const QString &name)
{
    GridLayout layout;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return layout;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        // A line whose column part is blank is not a column.
        if (parts.isEmpty() || parts[0].trimmed().isEmpty())
            continue;
        Column column;
        column.column = parts[0].trimmed();
        column.caption = parts.value(1, column.column).trimmed();
        column.width = parts.value(2).trimmed().toInt();
        layout.columns.append(column);
    }
    return layout;
}

// Widgets are stacked as toolbar, grid (stretch 2), scrolled field panel (3), rows box (3) and
// status bar. The base counts the form as open here, and the destructor counts it down.
RecordForm::RecordForm(IBase *base, FormSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_layoutBox = layout;

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("CB_Tabella"));
    for (const ToolDef &tool : kTools) {
        QAction *action = m_toolbar->addAction(QString::fromUtf8(tool.caption));
        const QString key = QString::fromLatin1(tool.key);
        action->setObjectName(key);
        action->setToolTip(action->text());
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
        m_actions.insert(key, action);
    }
    layout->addWidget(m_toolbar);

    m_model = new QStandardItemModel(this);
    m_grid = makeRecordList(this, QStringLiteral("TDBGTabella"), m_model);
    // The grid's row moves the editor, and the form redraws only when the editor accepts the move.
    // showCurrent blocks these signals while it sets the grid, so the two never call each other
    // back.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && m_editor->setCurrentIndex(index.row()))
                    showCurrent();
            });
    layout->addWidget(m_grid, 2);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 3);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("PanDati"));
    scroll->setWidget(m_panel);

    m_rowsBox = new QWidget(this);
    auto *rowsLayout = new QVBoxLayout(m_rowsBox);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rows = new QTableWidget(m_rowsBox);
    m_rows->setObjectName(QStringLiteral("GridRighe"));
    rowsLayout->addWidget(m_rows);
    auto *rowButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("Nuova Riga"), m_rowsBox);
    addButton->setObjectName(QStringLiteral("BNuovaRiga"));
    auto *removeButton = new QPushButton(QStringLiteral("Elimina Riga"), m_rowsBox);
    removeButton->setObjectName(QStringLiteral("BEliminaRiga"));
    connect(addButton, &QPushButton::clicked, this, &RecordForm::addRow);
    connect(removeButton, &QPushButton::clicked, this, &RecordForm::removeRow);
    rowButtons->addWidget(addButton);
    rowButtons->addWidget(removeButton);
    rowButtons->addStretch();
    rowsLayout->addLayout(rowButtons);
    layout->addWidget(m_rowsBox, 3);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("SBMex"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    if (m_base) {
        m_base->setOpenFormsCount(m_base->openFormsCount() + 1);
        m_base->registerForm(this);
        m_base->registerWindowHandle(qintptr(this));
    }
    // Called last: it fills m_panel, m_rows, m_model and m_grid, so all of them must exist
    // already.
    setSpec(std::move(spec));
}

RecordForm::~RecordForm()
{
    m_editor.reset(); // releases a lock still held
    if (m_base) {
        m_base->notifyFormClosed();
        m_base->setOpenFormsCount(m_base->openFormsCount() - 1);
    }
}

// A pending edit is cancelled on the old editor before it is replaced. The new editor is given the
// hooks kept on the form, so hooks set earlier survive a change of spec.
void RecordForm::setSpec(FormSpec spec)
{
    if (m_editor && m_editor->isEditing())
        m_editor->cancel();
    const QString caption = spec.caption;
    m_editor = std::make_unique<RecordEditor>(m_base, std::move(spec));
    if (m_newHook)
        m_editor->setNewHook(m_newHook);
    if (m_saveHook)
        m_editor->setSaveHook(m_saveHook);
    // A grid layout names columns of the previous spec, so it is dropped, and the grid falls back
    // to the spec's inGrid fields until setGridLayout is called again.
    m_layout = {};
    if (!caption.isEmpty() && m_base)
        setWindowTitle(m_base->values().appTitle + QStringLiteral(" : ") + caption);
    buildFields();
    buildGrid();
    refresh();
}

void RecordForm::setGridLayout(const GridLayout &layout)
{
    m_layout = layout;
    buildGrid();
    refresh();
}

// Kept on the form as well, for setSpec to pass to the next editor.
void RecordForm::setNewHook(RecordEditor::NewHook hook)
{
    m_newHook = hook;
    m_editor->setNewHook(std::move(hook));
}

void RecordForm::setSaveHook(RecordEditor::SaveHook hook)
{
    m_saveHook = hook;
    m_editor->setSaveHook(std::move(hook));
}

// Rebuilds the field panel from the spec. A Flag gets a checkbox with its caption beside it. Every
// other kind gets a line edit with the spec's length limit, a date mask for dates, and, for
// passwords, a second masked box for confirmation. The panel starts disabled; updateActions
// enables it only while editing.
void RecordForm::buildFields()
{
    // The old layout must go as well, since Qt does not set a new layout on a widget that still
    // has one, and the QFormLayout below would not take its place.
    qDeleteAll(m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_panel->layout();
    m_fields.clear();
    auto *form = new QFormLayout(m_panel);
    for (const FieldSpec &spec : m_editor->spec().fields) {
        if (spec.kind == FieldSpec::Kind::Flag) {
            auto *check = new QCheckBox(spec.caption, m_panel);
            check->setObjectName(spec.column);
            form->addRow(QString(), check);
            m_fields.insert(spec.column, check);
            continue;
        }
        auto *box = new QLineEdit(m_panel);
        box->setObjectName(spec.column);
        if (spec.maxLength > 0)
            box->setMaxLength(spec.maxLength);
        if (spec.kind == FieldSpec::Kind::Date)
            box->setInputMask(QStringLiteral("99/99/9999"));
        if (spec.kind == FieldSpec::Kind::Password) {
            box->setEchoMode(QLineEdit::Password);
            auto *second = new QLineEdit(m_panel);
            second->setObjectName(spec.column + QStringLiteral("Conferma"));
            second->setEchoMode(QLineEdit::Password);
            form->addRow(QStringLiteral("Nuova ") + spec.caption, box);
            form->addRow(QStringLiteral("Conferma ") + spec.caption, second);
            m_fields.insert(spec.column + kSecond, second);
            installFilter(second, m_base, spec.kind);
        } else {
            form->addRow(spec.caption, box);
        }
        // Only the main box gets the double-click filter, so the confirmation box of a password
        // has no lookup. updateActions later also makes key fields read-only while an existing
        // record is edited.
        box->setReadOnly(spec.readOnly || spec.autoKey);
        box->installEventFilter(this);
        installFilter(box, m_base, spec.kind);
        m_fields.insert(spec.column, box);
    }
    m_panel->setEnabled(false);

    const bool hasRows = m_editor->spec().rows.has_value();
    m_rowsBox->setVisible(hasRows);
    m_rows->clear();
    m_rows->setRowCount(0);
    if (hasRows) {
        const auto &fields = m_editor->spec().rows->fields;
        m_rows->setColumnCount(int(fields.size()));
        QStringList headers;
        for (const FieldSpec &field : fields)
            headers << field.caption;
        m_rows->setHorizontalHeaderLabels(headers);
    }
}

// The headers must follow the same column choice and order as refresh, or the cells would sit
// under the wrong titles. Widths come only from a loaded layout.
void RecordForm::buildGrid()
{
    m_model->clear();
    QStringList headers;
    if (!m_layout.columns.isEmpty()) {
        for (const auto &column : m_layout.columns)
            headers << column.caption;
    } else {
        for (const FieldSpec &field : m_editor->spec().fields) {
            if (field.inGrid && field.kind != FieldSpec::Kind::Password)
                headers << field.caption;
        }
    }
    m_model->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        if (m_layout.columns[i].width > 0)
            m_grid->setColumnWidth(i, m_layout.columns[i].width);
    }
}

// On a DbError the message goes to the status bar and the grid keeps its old rows. A layout column
// that the spec does not have (field() giving null) shows as an empty cell. The whole grid is
// rebuilt on each call.
bool RecordForm::refresh()
{
    try {
        m_editor->reload();
    } catch (const DbError &error) {
        setStatus(error.message());
        return false;
    }
    QList<const FieldSpec *> columns;
    if (!m_layout.columns.isEmpty()) {
        for (const auto &column : m_layout.columns)
            columns << m_editor->spec().field(column.column);
    } else {
        for (const FieldSpec &field : m_editor->spec().fields) {
            if (field.inGrid && field.kind != FieldSpec::Kind::Password)
                columns << &field;
        }
    }
    m_model->setRowCount(0);
    for (int row = 0; row < m_editor->count(); ++row) {
        QList<QStandardItem *> items;
        const QSqlRecord record = m_editor->record(row);
        for (const FieldSpec *field : columns)
            items << new QStandardItem(field ? RecordEditor::textOf(*field, record.value(field->column)) : QString());
        m_model->appendRow(items);
    }
    showCurrent();
    return true;
}

// With no current record (-1) the grid's selection is left alone, but the fields are still redrawn
// from the editor's texts.
void RecordForm::showCurrent()
{
    if (m_editor->currentIndex() >= 0) {
        const QModelIndex index = m_model->index(m_editor->currentIndex(), 0);
        if (m_grid->currentIndex().row() != index.row()) {
            const QSignalBlocker blocker(m_grid->selectionModel());
            m_grid->setCurrentIndex(index);
        }
    }
    showTexts(m_editor->currentTexts(), m_editor->currentRows());
    updateActions();
}

// A field the texts do not name gets an empty text (the default of value), which clears the
// password confirmation box, and a checkbox is checked only for "1". The detail table is rebuilt
// with one item per field column.
void RecordForm::showTexts(const RecordEditor::Typed &texts, const RecordEditor::Rows &rows)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            check->setChecked(texts.value(it.key()) == QLatin1String("1"));
        else if (auto *box = qobject_cast<QLineEdit *>(it.value()))
            box->setText(texts.value(it.key()));
    }
    if (m_editor->spec().rows) {
        const auto &fields = m_editor->spec().rows->fields;
        m_rows->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < fields.size(); ++c)
                m_rows->setItem(r, c, new QTableWidgetItem(rows[r].value(fields[c].column)));
        }
    }
}

// The reverse of showTexts: a checkbox gives "1" or "0", and a line edit gives its text as typed.
RecordEditor::Typed RecordForm::typedTexts() const
{
    RecordEditor::Typed typed;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            typed.insert(it.key(), check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto *box = qobject_cast<QLineEdit *>(it.value()))
            typed.insert(it.key(), box->text());
    }
    return typed;
}

// A cell the user never filled has no item and gives an empty text.
RecordEditor::Rows RecordForm::typedRows() const
{
    RecordEditor::Rows rows;
    if (!m_editor->spec().rows)
        return rows;
    const auto &fields = m_editor->spec().rows->fields;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        RecordEditor::Typed row;
        for (int c = 0; c < fields.size(); ++c) {
            const QTableWidgetItem *item = m_rows->item(r, c);
            row.insert(fields[c].column, item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

// While a record is being edited, navigation, new, edit and delete are off, save and cancel are
// on, and the grid is disabled so the current record cannot change under the edit. Otherwise the
// reverse holds. Delete also needs the spec's allowDelete, and new needs allowNew.
void RecordForm::updateActions()
{
    const bool editing = m_editor->isEditing();
    const bool hasRecord = m_editor->currentIndex() >= 0;
    const FormSpec &spec = m_editor->spec();
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(!editing && hasRecord);
    m_actions.value(QStringLiteral("BNuovo"))->setEnabled(!editing && spec.allowNew);
    m_actions.value(QStringLiteral("BModifica"))->setEnabled(!editing && hasRecord);
    m_actions.value(QStringLiteral("BElimina"))->setEnabled(!editing && hasRecord && spec.allowDelete);
    m_actions.value(QStringLiteral("BSalva"))->setEnabled(editing);
    m_actions.value(QStringLiteral("BAnnulla"))->setEnabled(editing);
    m_actions.value(QStringLiteral("BEsci"))->setEnabled(true);
    m_panel->setEnabled(editing);
    m_rows->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // The only push buttons in the rows box are add-row and remove-row.
    for (QPushButton *button : m_rowsBox->findChildren<QPushButton *>())
        button->setEnabled(editing);
    m_grid->setEnabled(!editing);
    // Keys are typed only for a new record.
    for (const FieldSpec &field : spec.fields) {
        if (auto *box = qobject_cast<QLineEdit *>(m_fields.value(field.column)))
            box->setReadOnly(field.readOnly || field.autoKey || (field.key && m_editor->state() == RecordEditor::State::Edit));
    }
}

void RecordForm::setStatus(const QString &text)
{
    m_status->showMessage(text);
}

QString RecordForm::statusText() const
{
    return m_status->currentMessage();
}

QAction *RecordForm::action(const QString &key) const
{
    return m_actions.value(key);
}

QWidget *RecordForm::field(const QString &column) const
{
    return m_fields.value(column);
}

// A command whose action is disabled is ignored even when called directly. Moves are clamped: with
// 5 records and the current at 4, BSucc stays at 4, and BPrec at 0 stays at 0. A key not listed
// just redraws the current record.
void RecordForm::runCommand(const QString &key)
{
    QAction *command = m_actions.value(key);
    if (command && !command->isEnabled())
        return;
    setStatus(QString());
    const int count = m_editor->count();
    const int current = m_editor->currentIndex();
    if (key == QLatin1String("BPrimo"))
        m_editor->setCurrentIndex(0);
    else if (key == QLatin1String("BPrec"))
        m_editor->setCurrentIndex(qMax(0, current - 1));
    else if (key == QLatin1String("BSucc"))
        m_editor->setCurrentIndex(qMin(count - 1, current + 1));
    else if (key == QLatin1String("BUltimo"))
        m_editor->setCurrentIndex(count - 1);
    else if (key == QLatin1String("BNuovo")) {
        // Returns without showCurrent, which would cover the new record's starting values with the
        // current record's texts. Focus goes to the first field that is neither an automatic key
        // nor read-only.
        const auto values = m_editor->beginNew();
        showTexts(values, {});
        updateActions();
        for (const FieldSpec &field : m_editor->spec().fields) {
            if (!field.autoKey && !field.readOnly) {
                if (m_base)
                    m_base->selectControl(m_fields.value(field.column));
                break;
            }
        }
        return;
    } else if (key == QLatin1String("BModifica")) {
        if (m_editor->beginEdit())
            showTexts(m_editor->currentTexts(), m_editor->currentRows());
    } else if (key == QLatin1String("BSalva")) {
        save();
        return;
    } else if (key == QLatin1String("BAnnulla")) {
        m_editor->cancel();
    } else if (key == QLatin1String("BElimina")) {
        remove();
        return;
    } else if (key == QLatin1String("BEsci")) {
        close();
        return;
    }
    showCurrent();
}

// On a failure, column names what to show. A text like "2:Qta" (with a colon after at least one
// character) points at row 2 of the detail table, in the column whose field is Qta; any other name
// selects that field in the panel, when it exists.
void RecordForm::save()
{
    QString message;
    QString column;
    if (m_editor->save(typedTexts(), typedRows(), &message, &column)) {
        refresh();
        return;
    }
    setStatus(message);
    const int colon = column.indexOf(QLatin1Char(':'));
    if (colon > 0 && m_editor->spec().rows) {
        const int row = column.left(colon).toInt();
        const QString name = column.mid(colon + 1);
        const auto &fields = m_editor->spec().rows->fields;
        for (int c = 0; c < fields.size(); ++c) {
            if (fields[c].column == name)
                m_rows->setCurrentCell(row, c);
        }
        m_rows->setFocus();
    } else if (m_base && m_fields.contains(column)) {
        m_base->selectControl(m_fields.value(column));
    }
}

void RecordForm::remove()
{
    const QString title = m_base ? m_base->values().appTitle : QString();
    // The lock is tested before the question, and again by the deletion.
    if (m_base && !m_base->lockRecord(m_editor->lockRequest(LockMode::Test))) {
        setStatus(QStringLiteral("Dato in Modifica da Altro Utente. Impossibile Eliminare"));
        return;
    }
    // No is the default answer, so pressing Enter keeps the record.
    if (!ui::askYesNo(QStringLiteral("Sicuro di Voler Eliminare il Dato ? "), title, ui::Icon::Question,
                      ui::Button::No, this))
        return;
    QString message;
    // A failure without a message leaves the status empty. The grid is reloaded whatever the
    // outcome.
    if (!m_editor->remove(&message) && !message.isEmpty())
        setStatus(message);
    refresh();
}

// Appends an empty row and moves to its first cell; removeRow does nothing when no row is current.
void RecordForm::addRow()
{
    const int row = m_rows->rowCount();
    m_rows->insertRow(row);
    m_rows->setCurrentCell(row, 0);
}

void RecordForm::removeRow()
{
    const int row = m_rows->currentRow();
    if (row >= 0)
        m_rows->removeRow(row);
}

// While editing, a double click on an editable box asks m_lookup with the box's object name, which
// is its column. A non-empty answer replaces the text. The click is consumed even when the answer
// is empty; read-only boxes pass it on.
bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_lookup && m_editor->isEditing()) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box && !box->isReadOnly()) {
            const QString value = m_lookup(box->objectName());
            if (!value.isEmpty())
                box->setText(value);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// When the program is ending, the window closes without asking and the edit is left pending. If
// the user answers No the window stays open; if Yes, the edit is cancelled before closing.
void RecordForm::closeEvent(QCloseEvent *event)
{
    if (m_editor->isEditing() && !ProgramState::isEnding()) {
        const QString title = m_base ? m_base->values().appTitle : QString();
        if (!ui::askYesNo(QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?"),
                          title, ui::Icon::Question, ui::Button::No, this)) {
            event->ignore();
            return;
        }
        m_editor->cancel();
    }
    event->accept();
}

} // namespace amb
