/*
 * Wraps a RecordEditor in a window with a toolbar of commands, a list of the table's records, a
 * panel of boxes, an optional grid of rows and a status line. The panel's boxes are either generic
 * ones built from the spec or a window's own, bound through bindFields. Toolbar actions reach
 * runCommand by key, which moves the editor's current record or starts, saves, cancels or deletes,
 * and then redraws through showCurrent, showTexts and updateActions. The form keeps its own copy
 * of every hook so that setSpec can hand them to each new editor it makes. Refusals go to the
 * status line or a message box, and the box at fault is selected.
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
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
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

// Suffix of the key that carries the second password box's text, matching the "<column>#2" form
// that RecordEditor::Typed expects.
const QString kSecond = QStringLiteral("#2");

// Turns ByKind into a concrete filter and returns any explicit one as it is. For example, a Date
// column gives Digit, a Number column gives Number, and Text, Flag or Password columns give Text.
FieldSpec::Filter filterOf(const FieldSpec &spec)
{
    if (spec.filter != FieldSpec::Filter::ByKind)
        return spec.filter;
    switch (spec.kind) {
    case FieldSpec::Kind::Integer:
    case FieldSpec::Kind::Date:
        return FieldSpec::Filter::Digit;
    case FieldSpec::Kind::Number:
        return FieldSpec::Filter::Number;
    default:
        return FieldSpec::Filter::Text;
    }
}

// Sends each key of the box to the matching filter of the base object. Nothing is installed
// without a base or for None. ByKind is skipped as well, so callers must resolve it with filterOf
// first.
void installFilter(QWidget *box, IBase *base, FieldSpec::Filter filter)
{
    if (!base || filter == FieldSpec::Filter::None || filter == FieldSpec::Filter::ByKind)
        return;
    KeyFilter::install(box, [base, filter](int key, bool keypad) {
        switch (filter) {
        case FieldSpec::Filter::Digit:
            return base->filterDigitKey(key);
        case FieldSpec::Filter::Number:
            return base->filterNumberKey(key, keypad);
        default:
            return base->filterTextKey(key);
        }
    });
}

// The key a command runs as: the two names of the navigation buttons are one.
QString commandOf(const QString &key)
{
    // BIndietro and BAvanti run as BPrec and BSucc. Every other key passes through unchanged, so
    // runCommand compares against a single name per command.
    if (key == QLatin1String("BIndietro"))
        return QStringLiteral("BPrec");
    if (key == QLatin1String("BAvanti"))
        return QStringLiteral("BSucc");
    return key;
}

} // namespace

// The four navigation buttons alone, under the BIndietro and BAvanti keys. runCommand maps these
// to the same moves as BPrec and BSucc, and updateActions enables both spellings.
QList<RecordFormLook::Tool> RecordFormLook::navigationTools()
{
    return {{QStringLiteral("BPrimo"), QStringLiteral("Primo")},
            {QStringLiteral("BIndietro"), QStringLiteral("Prec.")},
            {QStringLiteral("BAvanti"), QStringLiteral("Succ.")},
            {QStringLiteral("BUltimo"), QStringLiteral("Ultimo")}};
}

// The toolbar used when a look lists no tools; the buttons appear in this order.
QList<RecordFormLook::Tool> RecordFormLook::standardTools()
{
    return {
        {QStringLiteral("BPrimo"), QStringLiteral("Primo")},     {QStringLiteral("BPrec"), QStringLiteral("Prec.")},
        {QStringLiteral("BSucc"), QStringLiteral("Succ.")},      {QStringLiteral("BUltimo"), QStringLiteral("Ultimo")},
        {QStringLiteral("BNuovo"), QStringLiteral("Nuovo")},     {QStringLiteral("BModifica"), QStringLiteral("Modifica")},
        {QStringLiteral("BSalva"), QStringLiteral("Salva")},     {QStringLiteral("BAnnulla"), QStringLiteral("Annulla")},
        {QStringLiteral("BElimina"), QStringLiteral("Elimina")}, {QStringLiteral("BEsci"), QStringLiteral("Esci")},
    };
}

// Rows are selected whole and one at a time, and cells cannot be edited, so the list's current row
// can only mirror the editor's current record.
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

// Blank lines and lines starting with '#' are skipped. A "[name]" header opens a section, matched
// to `name` without regard to case, and each line of a matching section gives
// "column|caption|width". For example, "Codice|Cod.|80" gives a caption of "Cod." and a width of
// 80, while "Descrizione" alone gives its own name as caption and width 0, which means no set
// width. A file that cannot be opened gives an empty layout, and the list then falls back to the
// spec's fields.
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
            // Every header resets inSection, so a header with another name ends the section, and
            // every section with a matching name contributes columns.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        // A line whose first part is blank names no column and is skipped.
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

RecordForm::RecordForm(IBase *base, FormSpec spec, QWidget *parent)
    : RecordForm(base, std::move(spec), RecordFormLook(), parent)
{
}

// Widgets are added top to bottom, and the stretch factors 2, 3 and 3 share the height among list,
// panel and rows. setSpec comes last because it needs every widget in place to build the boxes and
// the list and to load the records.
RecordForm::RecordForm(IBase *base, FormSpec spec, RecordFormLook look, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
    , m_look(std::move(look))
{
    if (m_look.tools.isEmpty())
        m_look.tools = RecordFormLook::standardTools();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_layoutBox = layout;

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(m_look.toolbarName);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildToolbar();
    layout->addWidget(m_toolbar);

    m_model = new QStandardItemModel(this);
    m_grid = makeRecordList(this, QStringLiteral("TDBGTabella"), m_model);
    // A row chosen in the list becomes the editor's current record; when setCurrentIndex refuses,
    // nothing is redrawn. showCurrent blocks these signals while it moves the list itself, so the
    // two never call each other in a loop.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid() && m_editor->setCurrentIndex(index.row()))
                    showCurrent();
            });
    m_grid->setVisible(m_look.showList);
    layout->addWidget(m_grid, 2);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 3);
    m_scroll = scroll;
    // Created without a parent; setWidget makes the scroll area its owner, so deleting the scroll
    // area in bindFields deletes this panel and its boxes too.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("PanDati"));
    scroll->setWidget(m_panel);
    // By default only the generic panel is enabled and disabled with editing; bindFields replaces
    // this list with the window's containers.
    m_editContainers = {m_panel};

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
    m_status->setObjectName(m_look.statusName);
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    // Each form raises the base's count of open forms and registers itself; the destructor lowers
    // the count again.
    if (m_base) {
        m_base->setOpenFormsCount(m_base->openFormsCount() + 1);
        m_base->registerForm(this);
        m_base->registerWindowHandle(qintptr(this));
    }
    setSpec(std::move(spec));
}

void RecordForm::buildToolbar()
{
    for (const RecordFormLook::Tool &tool : std::as_const(m_look.tools)) {
        QAction *action = m_toolbar->addAction(tool.caption);
        const QString key = tool.key;
        action->setObjectName(key);
        action->setToolTip(tool.caption.trimmed());
        // The key is captured by value, and runCommand ignores it while the action is disabled.
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
        // updateActions and action() look buttons up by these keys; a key that the look does not
        // list is simply not found and is skipped.
        m_actions.insert(key, action);
    }
}

RecordForm::~RecordForm()
{
    // Done before the base is told of the close, so the lock is already gone when it hears.
    m_editor.reset(); // releases a lock still held
    if (m_base) {
        m_base->notifyFormClosed();
        m_base->setOpenFormsCount(m_base->openFormsCount() - 1);
    }
}

void RecordForm::setSpec(FormSpec spec)
{
    // An edit in progress is cancelled first so that the old editor releases its lock before it is
    // replaced.
    if (m_editor && m_editor->isEditing())
        m_editor->cancel();
    // Copied before the spec is moved into the new editor.
    const QString caption = spec.caption;
    m_editor = std::make_unique<RecordEditor>(m_base, std::move(spec));
    // The hooks were kept by the form's setters, so a new spec keeps the window's hooks.
    if (m_newHook)
        m_editor->setNewHook(m_newHook);
    if (m_saveHook)
        m_editor->setSaveHook(m_saveHook);
    if (m_checkHook)
        m_editor->setCheckHook(m_checkHook);
    if (m_savedHook)
        m_editor->setSavedHook(m_savedHook);
    if (m_removeHook)
        m_editor->setRemoveHook(m_removeHook);
    // A grid layout set for the previous spec does not carry over, so setGridLayout must follow
    // setSpec.
    m_layout = {};
    // A title suffix takes precedence over the caption; without a base the title is left as it
    // was.
    if (m_base && !m_look.titleSuffix.isEmpty())
        setWindowTitle(m_base->values().appTitle + m_look.titleSuffix);
    else if (!caption.isEmpty() && m_base)
        setWindowTitle(m_base->values().appTitle + QStringLiteral(" : ") + caption);
    // Nothing to say about a table just put in the form.
    setStatus(QString());
    // Boxes bound by the window are kept; only the generic ones are rebuilt.
    if (!m_customPanel)
        buildFields();
    buildGrid();
    refresh();
    // Before the window is first shown, event() does the fitting instead.
    if (isVisible())
        fitToContents();
}

// The list's columns take the layout's order, captions and widths; the records are shown again
// because showRecords picks its columns the same way.
void RecordForm::setGridLayout(const GridLayout &layout)
{
    m_layout = layout;
    buildGrid();
    refresh();
    if (isVisible())
        fitToContents();
}

// The hook is kept as well as passed on, so that setSpec can give it to the next editor it makes;
// the other setters below follow the same pattern.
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

void RecordForm::setCheckHook(RecordEditor::CheckHook hook)
{
    m_checkHook = hook;
    m_editor->setCheckHook(std::move(hook));
}

void RecordForm::setSavedHook(RecordEditor::SavedHook hook)
{
    m_savedHook = hook;
    m_editor->setSavedHook(std::move(hook));
}

void RecordForm::setRemoveHook(RecordEditor::RemoveHook hook)
{
    m_removeHook = hook;
    m_editor->setRemoveHook(std::move(hook));
}

// Line edits get the length limit, a date mask matching the dd/MM/yyyy texts, read-only for
// readOnly or autoKey columns, and a key filter. Every box gets the form's event filter, which
// provides the double-click lookup and select-on-focus.
void RecordForm::prepareBox(QWidget *box, const FieldSpec &spec)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        if (spec.maxLength > 0)
            line->setMaxLength(spec.maxLength);
        if (spec.kind == FieldSpec::Kind::Date)
            line->setInputMask(QStringLiteral("99/99/9999"));
        line->setReadOnly(spec.readOnly || spec.autoKey);
        installFilter(line, m_base, filterOf(spec));
    }
    box->installEventFilter(this);
}

// The scroll area is deleted together with the generic panel and its boxes, the rows box is
// hidden, and the window's panel takes the scroll area's place in the layout. Only boxes whose
// column the spec knows are prepared; the others are shown and read but get no key filter or event
// filter. m_scroll stays null afterwards, so fitToContents reserves no panel room and setSpec no
// longer rebuilds the boxes.
void RecordForm::bindFields(QWidget *panel, const QMap<QString, QWidget *> &boxes, const QList<QWidget *> &editContainers)
{
    m_customPanel = true;
    // The generic boxes go: the window's own bear the names now.
    const int at = m_layoutBox->indexOf(m_scroll);
    delete m_scroll;
    m_scroll = nullptr;
    m_rowsBox->hide();
    m_layoutBox->insertWidget(at, panel, 3);
    m_fields.clear();
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        m_fields.insert(it.key(), it.value());
        if (const FieldSpec *spec = m_editor->spec().field(it.key()))
            prepareBox(it.value(), *spec);
    }
    m_editContainers = editContainers;
    m_panel = panel;
    showCurrent();
}

void RecordForm::buildFields()
{
    // Removes the boxes and the layout of the previous build before the new ones are made.
    qDeleteAll(m_panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete m_panel->layout();
    m_fields.clear();
    auto *form = new QFormLayout(m_panel);
    for (const FieldSpec &spec : m_editor->spec().fields) {
        // A flag column becomes a check box carrying its own caption and no label.
        if (spec.kind == FieldSpec::Kind::Flag) {
            auto *check = new QCheckBox(spec.caption, m_panel);
            check->setObjectName(spec.column);
            form->addRow(QString(), check);
            m_fields.insert(spec.column, check);
            continue;
        }
        auto *box = new QLineEdit(m_panel);
        box->setObjectName(spec.column);
        // A password column gets two masked boxes, captioned "Nuova" and "Conferma". The second
        // one is stored under "<column>#2", so save passes both texts to the editor.
        if (spec.kind == FieldSpec::Kind::Password) {
            box->setEchoMode(QLineEdit::Password);
            auto *second = new QLineEdit(m_panel);
            second->setObjectName(spec.column + QStringLiteral("Conferma"));
            second->setEchoMode(QLineEdit::Password);
            form->addRow(QStringLiteral("Nuova ") + spec.caption, box);
            form->addRow(QStringLiteral("Conferma ") + spec.caption, second);
            m_fields.insert(spec.column + kSecond, second);
            // The second box gets only the key filter, not prepareBox: it has no length limit and
            // no event filter.
            installFilter(second, m_base, filterOf(spec));
        } else {
            form->addRow(spec.caption, box);
        }
        prepareBox(box, spec);
        m_fields.insert(spec.column, box);
    }
    // The boxes stay disabled until an edit starts, when updateActions enables the containers.
    m_panel->setEnabled(false);

    const bool hasRows = m_editor->spec().rows.has_value();
    m_rowsBox->setVisible(hasRows);
    m_rows->clear();
    m_rows->setRowCount(0);
    if (hasRows) {
        const auto &fields = m_editor->spec().rows->fields;
        // The grid's columns follow the rows' fields in order, and showTexts and typedRows rely on
        // that same index to match cells to columns.
        m_rows->setColumnCount(int(fields.size()));
        QStringList headers;
        for (const FieldSpec &field : fields)
            headers << field.caption;
        m_rows->setHorizontalHeaderLabels(headers);
    }
}

// The headers must be chosen exactly as showRecords chooses its cells, either from the layout or
// from the spec's listed non-password fields, so that each header sits over its cells. Column
// widths come only from a layout.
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

// When reload throws, the DbError is shown on the status line, false is returned, and the list
// keeps the rows it had.
bool RecordForm::refresh()
{
    try {
        m_editor->reload();
    } catch (const DbError &error) {
        setStatus(error.shown());
        return false;
    }
    showRecords();
    return true;
}

void RecordForm::showRecords()
{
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
    // The list is rebuilt from scratch on every call; showCurrent then selects the current record.
    m_model->setRowCount(0);
    for (int row = 0; row < m_editor->count(); ++row) {
        QList<QStandardItem *> items;
        const QSqlRecord record = m_editor->record(row);
        for (const FieldSpec *field : columns)
            items << new QStandardItem(field ? RecordEditor::textOf(*field, record) : QString());
        m_model->appendRow(items);
    }
    showCurrent();
}

void RecordForm::showCurrent()
{
    // With no current record (-1) the list's selection is left alone. The boxes still show
    // whatever currentTexts returns.
    if (m_editor->currentIndex() >= 0) {
        const QModelIndex index = m_model->index(m_editor->currentIndex(), 0);
        if (m_grid->currentIndex().row() != index.row()) {
            // Blocks currentRowChanged so that moving the list here does not call setCurrentIndex
            // again.
            const QSignalBlocker blocker(m_grid->selectionModel());
            m_grid->setCurrentIndex(index);
        }
    }
    showTexts(m_editor->currentTexts(), m_editor->currentRows());
    updateActions();
    Q_EMIT recordShown();
}

void RecordForm::showTexts(const RecordEditor::Typed &texts, const RecordEditor::Rows &rows)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // A check box is ticked only by the exact text "1"; typedTexts writes "1" or "0" back.
        if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            check->setChecked(texts.value(it.key()) == QLatin1String("1"));
        else if (auto *box = qobject_cast<QLineEdit *>(it.value()))
            box->setText(texts.value(it.key()));
    }
    if (m_editor->spec().rows) {
        const auto &fields = m_editor->spec().rows->fields;
        // Each cell gets a new item, and a column missing from a row's texts shows as empty.
        m_rows->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < fields.size(); ++c)
                m_rows->setItem(r, c, new QTableWidgetItem(rows[r].value(fields[c].column)));
        }
    }
}

RecordEditor::Typed RecordForm::typedTexts() const
{
    RecordEditor::Typed typed;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // A widget that is neither a check box nor a line edit adds nothing, so its column keeps
        // its stored value when the record is saved.
        if (auto *check = qobject_cast<QCheckBox *>(it.value()))
            typed.insert(it.key(), check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto *box = qobject_cast<QLineEdit *>(it.value()))
            typed.insert(it.key(), box->text());
    }
    return typed;
}

RecordEditor::Rows RecordForm::typedRows() const
{
    RecordEditor::Rows rows;
    if (!m_editor->spec().rows)
        return rows;
    const auto &fields = m_editor->spec().rows->fields;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        RecordEditor::Typed row;
        for (int c = 0; c < fields.size(); ++c) {
            // A cell that was never typed into has no item and reads as "", as do the rows that
            // addRow appends.
            const QTableWidgetItem *item = m_rows->item(r, c);
            row.insert(fields[c].column, item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

void RecordForm::updateActions()
{
    const bool editing = m_editor->isEditing();
    const bool hasRecord = m_editor->currentIndex() >= 0;
    const FormSpec &spec = m_editor->spec();
    auto enable = [this](const char *key, bool on) {
        if (QAction *action = m_actions.value(QString::fromLatin1(key)))
            action->setEnabled(on);
    };
    // Navigation needs a record and Browse state. Both spellings of the navigation keys are set,
    // since a look may use either.
    for (const char *key : {"BPrimo", "BPrec", "BIndietro", "BSucc", "BAvanti", "BUltimo"})
        enable(key, !editing && hasRecord);
    enable("BNuovo", !editing && spec.allowNew);
    enable("BModifica", !editing && hasRecord);
    enable("BElimina", !editing && hasRecord && spec.allowDelete);
    enable("BSalva", editing);
    enable("BAnnulla", editing);
    // Exiting during an edit is allowed only if the look says so; closeEvent then asks first.
    enable("BEsci", !editing || m_look.exitWhileEditing);
    for (QWidget *container : std::as_const(m_editContainers))
        container->setEnabled(editing);
    m_rows->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    for (QPushButton *button : m_rowsBox->findChildren<QPushButton *>())
        button->setEnabled(editing);
    // The list is disabled during an edit, so the current record cannot change under it.
    m_grid->setEnabled(!editing);
    // Keys are typed only for a new record.
    for (const FieldSpec &field : spec.fields) {
        QWidget *box = m_fields.value(field.column);
        // Read-only is set again on every call, including for the window's own boxes.
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->setReadOnly(field.readOnly || field.autoKey);
        // A key the user types is disabled in Edit and enabled in Browse and New; in Browse its
        // container is disabled anyway.
        if (box && field.key && !field.autoKey && !field.readOnly)
            box->setEnabled(m_editor->state() != RecordEditor::State::Edit);
    }
}

void RecordForm::setStatus(const QString &text)
{
    // The message has no timeout, so it stays until it is replaced; an empty text clears it.
    m_status->showMessage(text);
}

void RecordForm::showRefusal(const Refusal &refusal)
{
    if (refusal.display() == Refusal::Display::StatusLine) {
        setStatus(refusal.message());
        return;
    }
    ui::showMessage(refusal.message(), m_base ? m_base->values().appTitle : QString(), ui::Icon::Information,
                    ui::Button::Ok, ui::Button::NoButton, this);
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

void RecordForm::runCommand(const QString &key)
{
    // Every command goes through here. A key whose action is disabled does nothing, so a BNuovo
    // sent by startNewWhenEmpty runs only while the Nuovo button could be pressed. A key with no
    // action in the look still runs.
    QAction *command = m_actions.value(key);
    if (command && !command->isEnabled())
        return;
    setStatus(QString());
    const int count = m_editor->count();
    const int current = m_editor->currentIndex();
    const QString name = commandOf(key);
    if (name == QLatin1String("BPrimo"))
        m_editor->setCurrentIndex(0);
    else if (name == QLatin1String("BPrec"))
        m_editor->setCurrentIndex(qMax(0, current - 1));
    else if (name == QLatin1String("BSucc"))
        m_editor->setCurrentIndex(qMin(count - 1, current + 1));
    else if (name == QLatin1String("BUltimo"))
        m_editor->setCurrentIndex(count - 1);
    else if (name == QLatin1String("BNuovo")) {
        // The new-record hook's defaults fill the boxes and the rows grid is emptied. The first
        // typable field with a box, taken in spec order, gets the focus.
        const auto values = m_editor->beginNew();
        showTexts(values, {});
        updateActions();
        for (const FieldSpec &field : m_editor->spec().fields) {
            if (!field.autoKey && !field.readOnly && m_fields.contains(field.column)) {
                if (m_base)
                    m_base->selectControl(m_fields.value(field.column));
                break;
            }
        }
        return;
    } else if (name == QLatin1String("BModifica")) {
        bool editing = false;
        try {
            // A DbError while reading the record leaves the form in Browse with the error on the
            // status line.
            editing = m_editor->beginEdit();
        } catch (const DbError &error) {
            setStatus(error.shown());
            return;
        }
        if (editing) {
            // The record as stored now, read again under the lock.
            showRecords();
            if (m_base && m_fields.contains(m_look.focusOnEdit))
                m_base->selectControl(m_fields.value(m_look.focusOnEdit));
            return;
        }
        // A refused lock or a record that is no longer stored still redraws the list, because the
        // table may have changed since it was last read.
        showRecords();
        return;
    } else if (name == QLatin1String("BSalva")) {
        save();
        return;
    } else if (name == QLatin1String("BAnnulla")) {
        m_editor->cancel();
        showCurrent();
        // Cancelling a new record in an empty table starts another one when the look asks for it.
        startNewWhenEmpty();
        return;
    } else if (name == QLatin1String("BElimina")) {
        remove();
        return;
    } else if (name == QLatin1String("BEsci")) {
        close();
        return;
    }
    // Navigation, and any key not handled above, end here to show the current record.
    showCurrent();
}

void RecordForm::startNewWhenEmpty()
{
    // A new record already being entered keeps what was typed.
    if (m_look.newWhenEmpty && m_editor->count() == 0 && !m_editor->isEditing() && m_editor->spec().allowNew)
        runCommand(QStringLiteral("BNuovo"));
}

void RecordForm::save()
{
    std::optional<Refusal> refusal;
    RecordEditor::Typed typed = typedTexts();
    // On success the records are reloaded and shown again in Browse.
    if (m_editor->save(typed, typedRows(), &refusal)) {
        refresh();
        return;
    }
    // What the checks rewrote shows in the boxes.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (auto *box = qobject_cast<QLineEdit *>(m_fields.value(it.key())); box && box->text() != it.value())
            box->setText(it.value());
    }
    // Without a refusal the editor had nothing to say, for instance because it was not editing.
    if (!refusal)
        return;
    showRefusal(*refusal);
    const QString column = refusal->column();
    const int colon = column.indexOf(QLatin1Char(':'));
    // A row's column comes as "<row>:<column>", with rows counted from 0. For example,
    // "2:Quantita" makes the third row's Quantita cell current. A colon at position 0 is not
    // treated as a row.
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
        const QString refused = QStringLiteral("Dato in Modifica da Altro Utente. Impossibile Eliminare");
        // The look chooses whether a lock refusal appears in a message box or on the status line.
        if (m_look.deleteRefusalInBox)
            ui::showMessage(refused, title, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        else
            setStatus(refused);
        return;
    }
    // A record the table's rules keep is refused before the question, and
    // again by the deletion.
    if (const std::optional<Refusal> refusal = m_editor->removalRefusal()) {
        showRefusal(*refusal);
        return;
    }
    if (!ui::askYesNo(m_look.deleteQuestion, title, ui::Icon::Question, ui::Button::No, this))
        return;
    std::optional<Refusal> refusal;
    // A false result without a refusal means the lock was refused with its holder told, or there
    // was nothing to delete; nothing more is shown.
    if (!m_editor->remove(&refusal) && refusal)
        showRefusal(*refusal);
    // The list is reloaded whatever the outcome. firstAfterDelete then moves to the first record,
    // if there is one.
    if (refresh() && m_look.firstAfterDelete && m_editor->setCurrentIndex(0))
        showCurrent();
    startNewWhenEmpty();
}

void RecordForm::addRow()
{
    // The appended row has no items until something is typed; its first cell becomes current so
    // typing can start there.
    const int row = m_rows->rowCount();
    m_rows->insertRow(row);
    m_rows->setCurrentCell(row, 0);
}

void RecordForm::removeRow()
{
    // Only the current row is removed, and with no current row nothing happens.
    const int row = m_rows->currentRow();
    if (row >= 0)
        m_rows->removeRow(row);
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on an editable, enabled line edit during an edit asks m_lookup, passing the
    // box's column key or, if the box is not mapped, its object name. A non-empty answer replaces
    // the text. The event is consumed even when the answer is empty.
    if (event->type() == QEvent::MouseButtonDblClick && m_lookup && m_editor->isEditing()) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box && !box->isReadOnly() && box->isEnabled()) {
            const QString value = m_lookup(m_fields.key(box, box->objectName()));
            if (!value.isEmpty())
                box->setText(value);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && m_base) {
        // An unknown widget gives an empty key, and the second password box's "<column>#2" key
        // matches no spec, so neither selects on focus.
        const QString column = m_fields.key(qobject_cast<QWidget *>(watched));
        const FieldSpec *spec = column.isEmpty() ? nullptr : m_editor->spec().field(column);
        if (spec && spec->selectOnFocus) {
            QWidget *box = qobject_cast<QWidget *>(watched);
            // After the focus has settled, so that a click does not undo the selection.
            QTimer::singleShot(0, box, [this, box] { m_base->selectControl(box); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool RecordForm::event(QEvent *event)
{
    // The size is fitted only at the first show; later shows keep any size the user set.
    if (event->type() == QEvent::Show && !m_fitted) {
        m_fitted = true;
        fitToContents();
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        startNewWhenEmpty();
    return QWidget::event(event);
}

void RecordForm::fitToContents()
{
    if (m_look.showList && m_model->columnCount() > 0)
        m_grid->resizeColumnsToContents();
    // The toolbar and every column of the list.
    QSize size = fittedSize(this);
    // The generic boxes stand in a scroll area: room for all of them.
    if (m_scroll) {
        // Width is at least the panel's width plus the layout margins and a scroll bar. Height
        // grows by what the panel needs beyond the scroll area's hint; for example, a panel 300
        // high in a scroll area hinting 200 adds 100.
        const QSize panel = m_panel->sizeHint();
        const QMargins margins = m_layoutBox->contentsMargins();
        size.rwidth() = qMax(size.width(), panel.width() + margins.left() + margins.right()
                                               + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        size.rheight() += qMax(0, panel.height() - m_scroll->sizeHint().height());
    }
    // A few rows of the list.
    if (m_look.showList)
        size.rheight() += 6 * m_grid->verticalHeader()->defaultSectionSize();
    // The size is kept 16 by 48 pixels inside the screen's available area.
    if (const QScreen *area = screen())
        size = size.boundedTo(area->availableGeometry().size() - QSize(16, 48));
    resize(size);
    keepOnScreen(this);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    // No question is asked when the program is ending. Answering No keeps the window open and the
    // edit in progress.
    if (m_editor->isEditing() && !ProgramState::isEnding()) {
        const QString title = m_base && m_look.titledQuestion ? m_base->values().appTitle : QString();
        const bool isNew = m_editor->state() == RecordEditor::State::New;
        // A new record uses newQuestion when one is set; otherwise editQuestion is asked.
        const QString question = isNew && !m_look.newQuestion.isEmpty() ? m_look.newQuestion : m_look.editQuestion;
        if (!ui::askYesNo(question, title, ui::Icon::Question, ui::Button::No, this)) {
            event->ignore();
            return;
        }
    }
    // A window that closes gives its edit up at once: its lock, its count.
    if (m_editor->isEditing())
        m_editor->cancel();
    event->accept();
}

} // namespace amb
