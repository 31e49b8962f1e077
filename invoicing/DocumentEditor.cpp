#include "DocumentEditor.h"

#include "ProgramState.h"

#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "EditorPages.h"
#include "KeyFilter.h"
#include "KindSteps.h"
#include "RecordModel.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace amb::invoicing {

namespace {

const QString kPanSearch = QStringLiteral("PanRicerca");
const QString kPanHeader = QStringLiteral("PanTestata");
const QString kPanRows = QStringLiteral("PanDettaglio");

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

// The header columns whose boxes are not bound but copied to and from the
// record: the dates (through their masks) and the weighted-VAT checks.
struct CopiedField
{
    QString control;
    QString column;
};

const QList<CopiedField> &copiedFields()
{
    static const QList<CopiedField> fields = [] {
        QList<CopiedField> list = {{QStringLiteral("TDataReg"), QStringLiteral("DataReg")},
                                   {QStringLiteral("tDtCons"), QStringLiteral("DtCons")},
                                   {QStringLiteral("tDtMag"), QStringLiteral("MMDataReg")}};
        for (int n = 1; n <= 4; ++n)
            list.append({QStringLiteral("CHKSpesa%1").arg(n), QStringLiteral("CalcPond%1").arg(n)});
        return list;
    }();
    return fields;
}

// The search page's criteria as its boxes hold them.
SearchCriteria criteriaOf(const DocumentEditor &editor, const KindProfile &profile)
{
    auto text = [&](const QString &name) {
        auto *box = editor.findChild<QLineEdit *>(name);
        return box ? box->text() : QString();
    };
    return {text(QStringLiteral("RicDT1")), text(QStringLiteral("RicDT2")), text(profile.searchParty.code),
            text(profile.searchParty.name)};
}

// The error line of each page.
QString errorLineOf(const QString &panel)
{
    if (panel == kPanSearch)
        return QStringLiteral("ErrBarRic");
    if (panel == kPanHeader)
        return QStringLiteral("ErrBarTes");
    if (panel == kPanRows)
        return QStringLiteral("ErrBarRig");
    if (panel == QLatin1String("PanSpesa"))
        return QStringLiteral("ErrBarSpese");
    return QStringLiteral("ErrBarTras");
}

} // namespace

DocumentEditor::DocumentEditor(IBase *base, const KindProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_base(base)
    , m_profile(profile)
{
    setObjectName(profile.window);
    if (auto *object = dynamic_cast<QObject *>(base)) {
        m_baseObject = object;
        m_baseIsObject = true;
    }
    buildWindow();
    if (!base)
        return;
    try {
        const QSqlDatabase database = base->database();
        m_workingCopy = std::make_unique<WorkingCopy>(database, profile);
        m_store = std::make_unique<DocumentStore>(*base, *m_workingCopy);
        m_search = std::make_unique<DocumentSearch>(database, profile);
        m_workingCopy->refresh();
        m_usable = true;
    } catch (const DbError &error) {
        message(error.message(), ui::Icon::Critical);
        return;
    }
    load();
    installKindSteps(*this);
}

DocumentEditor::~DocumentEditor()
{
    unload();
}

IBase *DocumentEditor::base() const
{
    return m_baseIsObject && !m_baseObject ? nullptr : m_base;
}

// --- building ----------------------------------------------------------------------

void DocumentEditor::buildWindow()
{
    auto *layout = new QVBoxLayout(this);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    for (const auto &[key, caption] : kMainButtons) {
        QAction *action = m_toolbar->addAction(caption);
        action->setObjectName(key);
        m_actions.insert(key, action);
        connect(action, &QAction::triggered, this, [this, key = key] {
            if (m_actions.value(key)->isEnabled())
                runCommand(key);
        });
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuStampa"));
    for (const PrintMenuEntry &entry : m_profile.printMenu) {
        if (entry.caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction *item = menu->addAction(entry.caption);
        item->setObjectName(entry.key);
        m_printActions.insert(entry.key, item);
        connect(item, &QAction::triggered, this, [this, entry] {
            if (m_steps.printMenu)
                m_steps.printMenu(entry);
        });
    }
    m_actions.value(QStringLiteral("BStampa"))->setMenu(menu);
    if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(m_actions.value(QStringLiteral("BStampa")))))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // As the window opens: nothing to copy, change, print or save yet.
    for (const char *key : {"BCopia", "BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(false);
    layout->addWidget(m_toolbar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabDoc"));
    const EditorPages::Built built = EditorPages::build(m_tabs, m_profile);
    layout->addWidget(m_tabs, 1);
    for (const PageSpec &page : m_profile.pages)
        m_panels.insert(page.panel, child<QWidget>(page.panel));
    connect(m_tabs, &QTabWidget::currentChanged, this, &DocumentEditor::onPageChanged);

    for (const EditorPages::Binding &binding : built.header)
        m_headerBinder.bind(child<QLineEdit>(binding.control), binding.column);
    for (const EditorPages::Binding &binding : built.row)
        m_rowBinder.bind(child<QLineEdit>(binding.control), binding.column);
    for (const EditorPages::Filter &filter : built.filters) {
        auto *box = child<QLineEdit>(filter.control);
        const KeyKind keys = filter.keys;
        KeyFilter::install(box, [this, keys](int key, bool keypad) {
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

    if (auto *rows = child<QToolBar>(QStringLiteral("ToolbarLoc"))) {
        for (QAction *action : rows->actions()) {
            const QString key = action->objectName();
            m_rowActions.insert(key, action);
            connect(action, &QAction::triggered, this, [this, action, key] {
                if (action->isEnabled())
                    runRowCommand(key);
            });
        }
    }

    // The search result.
    m_searchGrid = child<QTableView>(QStringLiteral("GridRic"));
    m_searchModel = new RecordModel(this);
    const auto date = [](const QVariant &value) { return RecordModel::dateText(value); };
    const auto amount = [](const QVariant &value) { return RecordModel::amountText(value); };
    m_searchModel->setColumns({{m_profile.searchDateCaption, QStringLiteral("DataReg"), date},
                               {QStringLiteral("Numero"), QStringLiteral("Numero")},
                               {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                               {QStringLiteral("Causale"), QStringLiteral("idCausaleDoc")},
                               {m_profile.partyCaption, QStringLiteral("Codice")},
                               {QStringLiteral("Denominazione"), QStringLiteral("Denominazione")},
                               {m_profile.searchTotalCaption, m_profile.searchEuroTotal, amount, true}});
    m_searchGrid->setModel(m_searchModel);
    connect(m_searchGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid()) {
                    m_searchRow = current.row();
                    repositionSearch();
                }
            });
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this] { runCommand(QStringLiteral("BOk")); });

    // The rows of the working copy.
    m_rowsGrid = child<QTableView>(QStringLiteral("GridLoc"));
    m_rowsModel = new RecordModel(this);
    QList<RecordModel::Column> rowColumns = {
        {QStringLiteral("Riga"), QStringLiteral("Riga"), {}, true},
        {QStringLiteral("Tipo Riga"), QStringLiteral("TipoRiga"),
         [](const QVariant &value) { return KindProfile::rowTypeGridText(value.toString()); }},
        {QStringLiteral("Descrizione"), QStringLiteral("Descrizione")},
        {QStringLiteral("U.M."), QStringLiteral("UM")},
        {QStringLiteral("Quantità"), QStringLiteral("Quantita"), amount, true},
        {QStringLiteral("Prezzo Unitario"), QStringLiteral("PUnitEuro"), amount, true},
        {QStringLiteral("Cd. I.V.A."), QStringLiteral("CdIva")},
        {QStringLiteral("Deposito"), QStringLiteral("Deposito")},
    };
    if (m_profile.features.discounts)
        rowColumns.append({QStringLiteral("% Sconto"), QStringLiteral("Sconto"), amount, true});
    rowColumns.append({QStringLiteral("Imponibile"), QStringLiteral("ValoreEuro"), amount, true});
    rowColumns.append({QStringLiteral("Imposta"), QStringLiteral("ImpostaEuro"), amount, true});
    rowColumns.append({QStringLiteral("Totale Riga"), QStringLiteral("TotRigaEuro"), amount, true});
    m_rowsModel->setColumns(rowColumns);
    m_rowsGrid->setModel(m_rowsModel);
    connect(m_rowsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    onRowChanged(current.row());
            });

    // The counterparty of the search.
    auto *code = child<QLineEdit>(m_profile.searchParty.code);
    auto *name = child<QLineEdit>(m_profile.searchParty.name);
    auto *id = child<QLineEdit>(m_profile.searchParty.id);
    connect(code, &QLineEdit::textChanged, this, &DocumentEditor::onSearchCodeChanged);
    connect(id, &QLineEdit::textChanged, this, &DocumentEditor::onSearchIdChanged);
    code->installEventFilter(this);
    name->installEventFilter(this);

    if (auto *frame = child<QWidget>(QStringLiteral("FRMDati")))
        frame->setEnabled(false);
    for (QAction *action : std::as_const(m_rowActions))
        action->setEnabled(false);
}

// --- load, activation, close ---------------------------------------------------------

void DocumentEditor::load()
{
    IBase *b = base();
    b->setOpenFormsCount(b->openFormsCount() + 1);
    m_activated = false;
    setWindowTitle(b->values().appTitle + m_profile.captionSuffix);
    for (const char *bar : {"ErrBarTes", "ErrBarRig", "ErrBarRic", "ErrBarTras"}) {
        if (auto *line = child<QStatusBar>(QString::fromLatin1(bar)))
            line->clearMessage();
    }
    setPage(0);
    b->registerWindowHandle(qintptr(winId()));
    b->registerForm(this);
    m_euroEdited = QStringLiteral("N");
    m_loaded = true;
}

void DocumentEditor::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    if (IBase *b = base()) {
        b->notifyFormClosed();
        b->setOpenFormsCount(b->openFormsCount() - 1);
    }
}

bool DocumentEditor::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        firstActivation();
    return QWidget::event(event);
}

void DocumentEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    firstActivation();
}

void DocumentEditor::firstActivation()
{
    if (m_activated || !m_usable || !base())
        return;
    m_activated = true;
    try {
        showPageButtons(true);
        clearLocalDocument();
        setupPanels();
        base()->setupPanel(child<QWidget>(QStringLiteral("FRMDati")));
        const QDate today = Clock::today();
        child<QLineEdit>(QStringLiteral("RicDT1"))->setText(DocumentSearch::defaultFrom(today));
        child<QLineEdit>(QStringLiteral("RicDT2"))->setText(DocumentSearch::defaultTo(today));
        m_movementWanted = false;
        m_state = Browse;
        runSearch(true);
    } catch (const DbError &error) {
        message(error.message(), ui::Icon::Critical);
    }
    if (!base()->values().warehousePresent && m_profile.hideWarehouseAtActivation) {
        if (auto *frame = child<QWidget>(QStringLiteral("FRMMag")))
            frame->setVisible(false);
        if (QAction *ddt = m_rowActions.value(QStringLiteral("BDDT")))
            ddt->setVisible(false);
    }
}

void DocumentEditor::closeEvent(QCloseEvent *event)
{
    if (m_state != Browse && base() && !ProgramState::isEnding()) {
        const QString first = m_state == Edit ? QStringLiteral("I Dati Sono Stati Modificati.")
                                              : QStringLiteral("E' Stato Inserito un Nuovo Documento");
        if (!ask(first + QStringLiteral("\n\nSi Desidera Uscire Perdendo le Modifiche?"))) {
            event->ignore();
            return;
        }
        m_workingCopy->cancelHeader();
        m_workingCopy->cancelRow();
        if (m_state == Edit && m_lockedKey) {
            base()->lockRecord(lockRequest(LockMode::Release, *m_lockedKey));
            m_lockedKey.reset();
        }
        try {
            m_workingCopy->clear();
        } catch (const DbError &error) {
            message(error.message(), ui::Icon::Critical);
        }
        changeEditingCount(-1);
        m_state = Browse;
    }
    event->accept();
    unload();
}

// --- pages and buttons -------------------------------------------------------------------

void DocumentEditor::setPage(int page)
{
    if (page < 0 || page >= m_tabs->count())
        return;
    if (m_tabs->currentIndex() == page)
        onPageChanged(page);
    else
        m_tabs->setCurrentIndex(page);
}

void DocumentEditor::onPageChanged(int index)
{
    if (m_pageGuard)
        return;
    if (index == 0 && m_state != Browse) {
        // The search page cannot be reached while a document is in edit or new.
        m_pageGuard = true;
        m_tabs->setCurrentIndex(m_page);
        m_pageGuard = false;
        return;
    }
    m_page = index;
    showPageButtons(index == 0);
    for (int i = 0; i < m_profile.pages.size(); ++i) {
        if (QWidget *pagePanel = panel(m_profile.pages.at(i).panel))
            pagePanel->setVisible(i == index);
    }
}

void DocumentEditor::showPageButtons(bool searchPage)
{
    for (const char *key : {"BOk", "BPrimo", "BPrec", "BSucc", "BUltimo", "BRicerca"})
        m_actions.value(QString::fromLatin1(key))->setVisible(searchPage);
    for (const char *key : {"BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        m_actions.value(QString::fromLatin1(key))->setVisible(!searchPage);
}

void DocumentEditor::updateToolbarState(bool editing, bool keepCounter)
{
    if (!keepCounter)
        changeEditingCount(editing ? 1 : -1);
    auto set = [this](const char *key, bool enabled) {
        if (QAction *action = m_actions.value(QString::fromLatin1(key)))
            action->setEnabled(enabled);
    };
    auto setRow = [this](const char *key, bool enabled) {
        if (QAction *action = m_rowActions.value(QString::fromLatin1(key)))
            action->setEnabled(enabled);
    };
    for (const char *key : {"BNuovo", "BRicerca", "BModifica", "BStampa", "BElimina"})
        set(key, !editing);
    set("BAnnulla", editing);
    set("BSalva", editing);
    if (!m_workingCopy->hasHeader() && !editing) {
        set("BModifica", false);
        set("BStampa", false);
        set("BElimina", false);
    }
    setRow("BNuovo", editing);
    setRow("BDDT", editing);
    for (const char *key : {"BElimina", "BModifica", "BAnnulla", "BSalva"})
        setRow(key, !editing);
    if (editing && m_workingCopy->rowCount() > 0) {
        setRow("BElimina", true);
        setRow("BModifica", true);
    }
    const bool found = m_searchModel->rowCount() > 0;
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk"})
        set(key, found);
    set("BCopia", found && !editing);
}

void DocumentEditor::setupPanels()
{
    IBase *b = base();
    for (const QString &name : m_profile.setupPanels) {
        if (QWidget *setupPanel = panel(name))
            b->setupPanel(setupPanel);
    }
}

void DocumentEditor::setMovementFrame(bool enabled, bool visible)
{
    if (auto *frame = child<QWidget>(QStringLiteral("FRMMag"))) {
        frame->setEnabled(enabled);
        if (!visible)
            frame->setVisible(false);
    }
}

QString DocumentEditor::errorText(const QString &bar) const
{
    auto *line = child<QStatusBar>(bar);
    return line ? line->currentMessage() : QString();
}

void DocumentEditor::showError(const QString &bar, const QString &text, QWidget *control)
{
    if (auto *line = child<QStatusBar>(bar))
        line->showMessage(text);
    if (control && base())
        base()->selectControl(control);
}

void DocumentEditor::clearErrors()
{
    for (const char *bar : {"ErrBarTes", "ErrBarRig", "ErrBarTras"}) {
        if (auto *line = child<QStatusBar>(QString::fromLatin1(bar)))
            line->clearMessage();
    }
}

// --- the main toolbar ----------------------------------------------------------------------

void DocumentEditor::runCommand(const QString &key)
{
    if (!m_usable || !base())
        return;
    clearErrors();
    try {
        if (key == QLatin1String("BOk"))
            openSelected();
        else if (key == QLatin1String("BCopia"))
            copyDocument();
        else if (key == QLatin1String("BPrimo"))
            moveSearch(0);
        else if (key == QLatin1String("BPrec"))
            moveSearch(m_searchRow - 1);
        else if (key == QLatin1String("BSucc"))
            moveSearch(m_searchRow + 1);
        else if (key == QLatin1String("BUltimo"))
            moveSearch(m_searchModel->rowCount() - 1);
        else if (key == QLatin1String("BEsci"))
            close();
        else if (key == QLatin1String("BRicerca"))
            runSearch(false);
        else if (key == QLatin1String("BNuovo"))
            newCommand();
        else if (key == QLatin1String("BModifica"))
            beginEdit();
        else if (key == QLatin1String("BAnnulla"))
            cancelCommand();
        else if (key == QLatin1String("BElimina"))
            deleteCommand();
        else if (key == QLatin1String("BSalva"))
            saveCommand();
        else if (key == QLatin1String("BStampa"))
            printCommand();
    } catch (const DbError &error) {
        message(error.message(), ui::Icon::Critical);
    }
}

void DocumentEditor::openSelected()
{
    if (!searchKey())
        return;
    {
        ui::WaitCursor wait;
        loadDocument();
        setPage(m_profile.pageOf(kPanHeader));
    }
    headerRecordToControls();
    showRowType();
    updateToolbarState(false, true);
}

bool DocumentEditor::loadDocument()
{
    const std::optional<DocumentKey> key = searchKey();
    if (!key)
        return false;
    const DocumentStore::LoadResult result = m_store->load(*key);
    showWorkingCopy();
    if (!result.headerAdded)
        message(QStringLiteral("Errore in Riempimento Dati (Testata)"), ui::Icon::Information);
    if (!result.rowsAdded)
        message(QStringLiteral("Errore in Riempimento Dati (Righe)"), ui::Icon::Information);

    // The warehouse movement the document names, if any, decides whether the
    // next save may write one.
    const bool warehouse = base()->values().warehousePresent;
    const QSqlRecord &header = m_workingCopy->header();
    if (!m_profile.features.warehouseMovement) {
        m_movementWanted = false;
    } else if (!DocumentStore::hasMovementLink(header)) {
        m_movementWanted = warehouse;
        setMovementFrame(warehouse, warehouse);
    } else if (warehouse && !m_store->movementExists(header)) {
        m_movementWanted = true;
        setMovementFrame(true, true);
    } else {
        m_movementWanted = false;
        setMovementFrame(false, true);
    }
    return result.headerAdded;
}

void DocumentEditor::newCommand()
{
    clearLocalDocument();
    beginNewDocument();
    child<QLineEdit>(QStringLiteral("TDataReg"))->setText(Dates::toDisplay(Clock::today()));
}

void DocumentEditor::cancelCommand()
{
    endEditing();
    rowToolbarIdle();
    clearLocalDocument();
    setupPanels();
    updateToolbarState(false, false);
}

void DocumentEditor::printCommand()
{
    if (!m_workingCopy->hasHeader() || m_workingCopy->headerMode() != WorkingCopy::EditMode::None)
        return;
    if (!ask(m_profile.previewConfirmation))
        return;
    m_reportProject = m_profile.reportProjects.value(0);
    if (m_steps.printDocument)
        m_steps.printDocument(512, false);
    m_workingCopy->setCurrentRow(0);
    showWorkingCopy();
    showRowType();
}

// --- states -------------------------------------------------------------------------------

void DocumentEditor::clearLocalDocument()
{
    m_workingCopy->clear();
    showWorkingCopy();
}

void DocumentEditor::beginEdit()
{
    if (!m_workingCopy->hasHeader())
        return;
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    if (!base()->lockRecord(lockRequest(LockMode::Edit, key)))
        return;
    m_lockedKey = key;
    updateToolbarState(true, false);
    m_state = Edit;
    for (const QString &name : m_profile.documentPanels())
        panel(name)->setEnabled(true);
    child<QWidget>(QStringLiteral("FRMDati"))->setEnabled(false);
    m_rowCounter = m_workingCopy->rowCount();
    m_workingCopy->setCurrentRow(0);
    m_workingCopy->editHeader();
    setPage(m_profile.pageOf(kPanHeader));
    child<QLineEdit>(QStringLiteral("TDataReg"))->setEnabled(false);
    m_stockRowsChanged = false;
}

void DocumentEditor::beginNewDocument()
{
    updateToolbarState(true, false);
    m_state = New;
    setPage(m_profile.pageOf(kPanHeader));
    for (const QString &name : m_profile.documentPanels())
        panel(name)->setEnabled(true);
    m_workingCopy->addHeader();
    m_headerBinder.show(m_workingCopy->header());
    setupPanels();
    auto *number = child<QLineEdit>(QStringLiteral("tNumInt"));
    number->setText(QString::number(m_store->nextNumber(false)));
    child<QLineEdit>(QStringLiteral("TNumReg"))->setText(number->text());
    m_rowCounter = 0;
    const bool warehouse = base()->values().warehousePresent;
    m_movementWanted = m_profile.features.warehouseMovement && warehouse;
    if (!warehouse)
        setMovementFrame(false, false);
    else
        setMovementFrame(true, true); // a new document may always be given a causal
    auto *date = child<QLineEdit>(QStringLiteral("TDataReg"));
    date->setEnabled(true);
    date->setFocus();
    m_stockRowsChanged = false;
}

void DocumentEditor::endEditing()
{
    if (m_workingCopy->hasPendingEdit()) {
        m_workingCopy->cancelHeader();
        m_workingCopy->cancelRow();
        showWorkingCopy();
    }
    for (const QString &name : m_profile.documentPanels())
        panel(name)->setEnabled(false);
    for (const char *key : {"BNuovo", "BRicerca"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(true);
    for (const char *key : {"BAnnulla", "BSalva", "BCopia", "BModifica", "BStampa", "BElimina"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(false);
    child<QLineEdit>(QStringLiteral("TDataReg"))->setEnabled(true);
    if (m_state == Edit && m_lockedKey)
        base()->lockRecord(lockRequest(LockMode::Release, *m_lockedKey));
    m_lockedKey.reset();
    m_state = Browse;
    setPage(0);
    m_stockRowsChanged = false;
    m_movementWanted = false;
}

// --- copy, delete, save ------------------------------------------------------------------

void DocumentEditor::copyDocument()
{
    const bool onSearch = m_page == 0;
    if (!(m_searchModel->rowCount() > 0 || !onSearch) || !(m_workingCopy->hasHeader() || onSearch) || m_state != Browse)
        return;

    DocumentKey key;
    QString description;
    if (onSearch) {
        const QSqlRecord row = m_searchModel->record(m_searchRow);
        if (row.isEmpty())
            return;
        key = DocumentKey::of(row);
        description = m_profile.copyText + Dates::toDisplay(key.dataReg) + QStringLiteral(" Numero ")
                      + row.value(QStringLiteral("Numero")).toString();
    } else {
        const QString dateText = child<QLineEdit>(QStringLiteral("TDataReg"))->text();
        key = {Dates::fromDisplay(dateText), child<QLineEdit>(QStringLiteral("tNumInt"))->text().toInt()};
        description = m_profile.copyText + dateText + QStringLiteral(" Numero ")
                      + child<QLineEdit>(QStringLiteral("TNumReg"))->text();
    }
    if (!ask(QStringLiteral("Si vuole Eseguire una Copia del Documento : \n") + description))
        return;

    const DocumentStore::CopyResult result = m_store->copy(key);
    showWorkingCopy();
    if (result == DocumentStore::CopyResult::NoHeader) {
        message(QStringLiteral("Errore in Riempimento Dati (Testata)"), ui::Icon::Information);
        return;
    }
    if (result == DocumentStore::CopyResult::NoRows) {
        message(QStringLiteral("Errore in Riempimento Dati (Dettaglio)"), ui::Icon::Information);
        return;
    }

    updateToolbarState(true, false);
    m_state = New;
    setPage(m_profile.pageOf(kPanHeader));
    for (const QString &name : m_profile.documentPanels())
        panel(name)->setEnabled(true);

    // The copy is a new document: no movement linked yet, a new number, dated today.
    m_workingCopy->editHeader();
    m_workingCopy->setHeaderValue(QStringLiteral("MMDataReg"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMidCausaleDoc"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMNumInt"), 0);
    m_headerBinder.show(m_workingCopy->header());
    headerRecordToControls();
    if (auto *movementDate = child<QLineEdit>(QStringLiteral("tDtMag")))
        movementDate->setText(QString::fromLatin1(Dates::kEmptyMask));
    if (auto *causal = child<QLineEdit>(QStringLiteral("tCauMag")))
        causal->clear();
    auto *number = child<QLineEdit>(QStringLiteral("tNumInt"));
    number->setText(QString::number(m_store->nextNumber(false)));
    child<QLineEdit>(QStringLiteral("TNumReg"))->setText(number->text());
    m_rowCounter = m_workingCopy->rowCount();
    m_movementWanted = m_profile.features.warehouseMovement;
    if (m_movementWanted && base()->values().warehousePresent)
        setMovementFrame(true, true);
    auto *date = child<QLineEdit>(QStringLiteral("TDataReg"));
    date->setEnabled(true);
    date->setText(Dates::toDisplay(Clock::today()));
    date->setFocus();
    m_stockRowsChanged = false;
}

void DocumentEditor::deleteCommand()
{
    if (!m_workingCopy->hasHeader())
        return;
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    IBase *b = base();
    if (!b->lockRecord(lockRequest(LockMode::Delete, key)))
        return;
    const LockRequest release = lockRequest(LockMode::Release, key);
    if (!ask(QStringLiteral("Si Desidera Eliminare il Documento ?"))) {
        b->lockRecord(release);
        return;
    }
    bool withMovement = false;
    if (b->values().warehousePresent && !m_movementWanted && m_profile.features.warehouseMovement)
        withMovement = ask(QStringLiteral("Eliminare i Movimenti di Magazzino Collegati ?"));
    try {
        m_store->deleteDocument(key, withMovement ? m_steps.deleteMovement : std::function<void()>());
    } catch (const DbError &error) {
        b->lockRecord(release);
        message(error.message(), ui::Icon::Critical);
        return;
    }
    b->lockRecord(release);
    endEditing();
    rowToolbarIdle();
    setupPanels();
}

void DocumentEditor::saveCommand()
{
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        showError(QStringLiteral("ErrBarRig"), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        setPage(m_profile.pageOf(kPanRows));
        return;
    }
    if (m_steps.validateHeader && !m_steps.validateHeader(0))
        return;
    if (m_profile.features.transportPage && m_steps.validateTransport && !m_steps.validateTransport())
        return;
    if (m_profile.features.expensesPage && m_steps.validateExpenses && !m_steps.validateExpenses())
        return;
    IBase *b = base();
    auto *causal = child<QLineEdit>(QStringLiteral("tCauMag"));
    if (causal && !causal->text().isEmpty() && b->values().warehousePresent && m_movementWanted && m_steps.checkRowsToMove
        && !m_steps.checkRowsToMove()) {
        message(QStringLiteral("Attenzione : non ci sono Righe Documento da Movimentare in Magazzino\n"
                               "secondo i parametri di Movimentazione Magazzino Inseriti."),
                ui::Icon::Information);
        return;
    }
    if (m_steps.computeTotals)
        m_steps.computeTotals();

    QSqlRecord header = m_workingCopy->header();
    headerControlsToRecord(header);
    if (QLineEdit *wrong = m_headerBinder.collect(header)) {
        QString line = QStringLiteral("ErrBarTes");
        for (const PageSpec &page : m_profile.pages) {
            QWidget *holder = panel(page.panel);
            if (holder && holder->isAncestorOf(wrong)) {
                line = errorLineOf(page.panel);
                setPage(m_profile.pageOf(page.panel));
            }
        }
        showError(line, QStringLiteral("Errore : Valore Numerico Errato"), wrong);
        return;
    }

    ui::WaitCursor wait;
    DocumentStore::SaveRequest request;
    request.isNew = m_state == New;
    if (m_lockedKey)
        request.storedKey = *m_lockedKey;
    request.header = header;
    request.writeMovement = m_steps.writeMovement;
    const DocumentStore::SaveResult result = m_store->save(request);
    if (!result.ok) {
        // Nothing was written: the document stays in edit as it was.
        wait.release();
        message(result.message, ui::Icon::Information);
        return;
    }
    if (m_stockRowsChanged && !m_movementWanted && b->values().warehousePresent) {
        message(QStringLiteral("Attenzione : Ci sono Movimenti di Magazzino Collegati a questo documento.\n"
                               "Per una corretta Gestione delle Giacenze, eliminare il Movimento e Salvare\n"
                               "nuovamente la Fattura"),
                ui::Icon::Information);
    }
    endEditing();
    rowToolbarIdle();
    updateToolbarState(false, false);
    clearLocalDocument();
    wait.release();
    setupPanels();
    runSearch(true);
}

// --- header and rows ----------------------------------------------------------------------

void DocumentEditor::showWorkingCopy()
{
    // A header being added or changed lives in its boxes until it is stored.
    if (m_workingCopy->headerMode() == WorkingCopy::EditMode::None)
        m_headerBinder.show(m_workingCopy->header());
    m_showingRows = true;
    m_rowsModel->setRecords(m_workingCopy->rows());
    if (m_workingCopy->currentRow() >= 0)
        m_rowsGrid->setCurrentIndex(m_rowsModel->index(m_workingCopy->currentRow(), 0));
    m_showingRows = false;
    m_rowBinder.show(m_workingCopy->row());
}

void DocumentEditor::onRowChanged(int row)
{
    if (m_showingRows)
        return;
    m_workingCopy->setCurrentRow(row);
    m_rowBinder.show(m_workingCopy->row());
    if (m_workingCopy->rowCount() > 0)
        showRowType();
}

void DocumentEditor::headerRecordToControls()
{
    const QSqlRecord &header = m_workingCopy->header();
    for (const CopiedField &field : copiedFields()) {
        QWidget *control = child<QWidget>(field.control);
        if (!control || header.indexOf(field.column) < 0)
            continue;
        const QVariant value = header.value(field.column);
        if (auto *box = qobject_cast<QLineEdit *>(control))
            box->setText(Dates::toMasked(Dates::fromDb(value)));
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            check->setChecked(value.toBool());
    }
}

void DocumentEditor::headerControlsToRecord(QSqlRecord &header) const
{
    for (const CopiedField &field : copiedFields()) {
        QWidget *control = child<QWidget>(field.control);
        if (!control || header.indexOf(field.column) < 0)
            continue;
        if (auto *box = qobject_cast<QLineEdit *>(control)) {
            // An empty or impossible date is stored as Null.
            bool ok = false;
            const QDate date = Dates::fromMasked(box->text(), &ok);
            header.setValue(field.column, Dates::toDb(ok ? date : QDate()));
        } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
            header.setValue(field.column, check->checkState() != Qt::Unchecked ? 1 : 0);
        }
    }
}

QLineEdit *DocumentEditor::rowControlsToRecord()
{
    QSqlRecord row = m_workingCopy->row();
    if (QLineEdit *wrong = m_rowBinder.collect(row))
        return wrong;
    for (int i = 0; i < row.count(); ++i)
        m_workingCopy->setRowValue(row.fieldName(i), row.value(i));
    return nullptr;
}

void DocumentEditor::showRowType()
{
    const QSqlRecord row = m_workingCopy->row();
    auto *types = child<QComboBox>(QStringLiteral("CBTipoRiga"));
    const QString letter = row.value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
    const int index = letter.isEmpty() ? -1 : types->findData(letter);
    if (index >= 0)
        types->setCurrentIndex(index);
    if (m_workingCopy->rowMode() == WorkingCopy::EditMode::None && m_steps.showRowItem)
        m_steps.showRowItem();
}

void DocumentEditor::runRowCommand(const QString &key)
{
    if (!m_usable || !base())
        return;
    clearErrors();
    try {
        if (key == QLatin1String("BNuovo")) {
            if (m_steps.validateHeader && !m_steps.validateHeader(1))
                return;
            rowToolbarEditing(1);
            child<QComboBox>(QStringLiteral("CBTipoRiga"))->setCurrentIndex(0);
            child<QLineEdit>(QStringLiteral("tArt"))->clear();
        } else if (key == QLatin1String("BModifica")) {
            rowToolbarEditing(0);
        } else if (key == QLatin1String("BAnnulla")) {
            rowToolbarIdle();
            if (m_workingCopy->rowCount() > 0)
                showRowType();
        } else if (key == QLatin1String("BSalva") && m_steps.saveRow) {
            m_steps.saveRow();
        } else if (key == QLatin1String("BElimina") && m_steps.deleteRow) {
            m_steps.deleteRow();
        } else if (m_steps.rowCommand) {
            m_steps.rowCommand(key);
        }
    } catch (const DbError &error) {
        message(error.message(), ui::Icon::Critical);
    }
}

void DocumentEditor::rowToolbarEditing(int mode)
{
    auto setRow = [this](const char *key, bool enabled) {
        if (QAction *action = m_rowActions.value(QString::fromLatin1(key)))
            action->setEnabled(enabled);
    };
    for (const char *key : {"BNuovo", "BModifica", "BDDT", "BElimina"})
        setRow(key, false);
    setRow("BAnnulla", true);
    setRow("BSalva", true);
    if (mode != 0) {
        if (m_workingCopy->rowMode() == WorkingCopy::EditMode::None) {
            ++m_rowCounter;
            m_workingCopy->addRow(m_rowCounter);
        }
    } else {
        m_workingCopy->editRow();
    }
    m_rowBinder.show(m_workingCopy->row());
    child<QWidget>(QStringLiteral("FRMDati"))->setEnabled(true);
    m_rowsGrid->setEnabled(false);
}

void DocumentEditor::rowToolbarIdle()
{
    child<QLineEdit>(QStringLiteral("tArt"))->clear();
    child<QComboBox>(QStringLiteral("CBTipoRiga"))->setCurrentIndex(-1);
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        m_workingCopy->cancelRow();
        m_rowBinder.show(m_workingCopy->row());
    }
    child<QWidget>(QStringLiteral("FRMDati"))->setEnabled(false);
    m_rowsGrid->setEnabled(true);
    const bool rows = m_workingCopy->rowCount() > 0;
    auto setRow = [this](const char *key, bool enabled) {
        if (QAction *action = m_rowActions.value(QString::fromLatin1(key)))
            action->setEnabled(enabled);
    };
    setRow("BNuovo", true);
    setRow("BModifica", rows);
    setRow("BAnnulla", false);
    setRow("BSalva", false);
    setRow("BDDT", true);
    setRow("BElimina", rows);
}

// --- search ---------------------------------------------------------------------------------

bool DocumentEditor::validateSearch()
{
    if (auto *line = child<QStatusBar>(QStringLiteral("ErrBarRic")))
        line->clearMessage();
    const SearchCheck check = DocumentSearch::validate(criteriaOf(*this, m_profile), m_profile);
    if (check.ok())
        return true;
    QString control;
    switch (check.field) {
    case SearchCheck::Field::From:
        control = QStringLiteral("RicDT1");
        break;
    case SearchCheck::Field::To:
        control = QStringLiteral("RicDT2");
        break;
    default:
        control = m_profile.searchParty.code;
        break;
    }
    showError(QStringLiteral("ErrBarRic"), check.message, child<QWidget>(control));
    return false;
}

void DocumentEditor::runSearch(bool silent)
{
    if (!validateSearch())
        return;
    const QList<QSqlRecord> found = m_search->run(criteriaOf(*this, m_profile));
    m_searchModel->setRecords(found);
    m_searchRow = found.isEmpty() ? -1 : 0;
    if (m_searchRow >= 0)
        m_searchGrid->setCurrentIndex(m_searchModel->index(0, 0));
    repositionSearch();
    if (!silent && found.isEmpty())
        message(QStringLiteral("Nessun Documento Trovato"), ui::Icon::Information);
}

void DocumentEditor::moveSearch(int row)
{
    const int count = m_searchModel->rowCount();
    if (count == 0) {
        repositionSearch();
        return;
    }
    m_searchRow = qBound(0, row, count - 1);
    m_searchGrid->setCurrentIndex(m_searchModel->index(m_searchRow, 0));
    repositionSearch();
}

void DocumentEditor::repositionSearch()
{
    const int count = m_searchModel->rowCount();
    const bool found = count > 0;
    if (found)
        m_searchRow = qBound(0, m_searchRow, count - 1);
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk", "BCopia"})
        m_actions.value(QString::fromLatin1(key))->setEnabled(found);
}

std::optional<DocumentKey> DocumentEditor::searchKey() const
{
    const QSqlRecord row = m_searchModel->record(m_searchRow);
    if (row.isEmpty())
        return std::nullopt;
    return DocumentKey::of(row);
}

void DocumentEditor::onSearchCodeChanged()
{
    auto *code = child<QLineEdit>(m_profile.searchParty.code);
    auto *name = child<QLineEdit>(m_profile.searchParty.name);
    auto *id = child<QLineEdit>(m_profile.searchParty.id);
    if (!m_search)
        return;
    try {
        const auto party = m_search->partyByCode(code->text());
        if (!party) {
            name->clear();
            return;
        }
        name->setText(party->name);
        id->setText(QString::number(party->id));
    } catch (const DbError &) {
        // A code that cannot be looked up matches nothing.
    }
}

void DocumentEditor::onSearchIdChanged()
{
    if (m_searchDecoding || !base())
        return;
    m_searchDecoding = true;
    try {
        const QString code = base()->decodeCode(QStringLiteral("id"), child<QLineEdit>(m_profile.searchParty.id)->text(),
                                                m_profile.partyRegistry, QStringLiteral("Codice"), false);
        child<QLineEdit>(m_profile.searchParty.code)->setText(code);
    } catch (const DbError &) {
    }
    m_searchDecoding = false;
}

void DocumentEditor::searchLookup()
{
    IBase *b = base();
    if (!b)
        return;
    if (m_profile.partyLookup == PartyLookup::Customer)
        b->openCustomerLookup();
    else
        b->openSupplierLookup();
    const QString chosen = b->lookupResult(1);
    if (chosen.isEmpty())
        return;
    child<QLineEdit>(m_profile.searchParty.id)->setText(chosen);
    onSearchIdChanged();
}

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched->objectName() == m_profile.searchParty.code || watched->objectName() == m_profile.searchParty.name)) {
        searchLookup();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- helpers -------------------------------------------------------------------------------

LockRequest DocumentEditor::lockRequest(LockMode mode, const DocumentKey &key) const
{
    LockRequest request;
    request.mode = mode;
    request.module = m_profile.lockModule;
    request.description = m_profile.lockDescription;
    request.table = m_profile.headerTable;
    request.keys[0] = {Dates::toDisplay(key.dataReg), QStringLiteral("DataReg"), KeyType::Date};
    request.keys[1] = {QString::number(key.numInt), QStringLiteral("NumInt"), KeyType::Number};
    return request;
}

void DocumentEditor::changeEditingCount(int delta)
{
    if (IBase *b = base())
        b->setEditingFormsCount(b->editingFormsCount() + delta);
}

QString DocumentEditor::title() const
{
    IBase *b = base();
    return b ? b->values().appTitle : QString();
}

void DocumentEditor::message(const QString &text, ui::Icon icon)
{
    ui::showMessage(text, title(), icon, ui::Button::Ok, ui::Button::NoButton, this);
}

bool DocumentEditor::ask(const QString &text)
{
    return ui::askYesNo(text, title(), ui::Icon::None, ui::Button::Yes, this);
}

} // namespace amb::invoicing
