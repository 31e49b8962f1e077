#include "DocumentController.h"

#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "EditorLayout.h"
#include "KindBehaviour.h"
#include "ProgramState.h"
#include "RecordModel.h"
#include "ReportEngine.h"
#include "WaitCursor.h"

#include <limits>

namespace amb::invoicing {

namespace {

const QString kPanHeader = QStringLiteral("PanTestata");

// The key of a document as the archive holds it (the search list's key).
QVariantList storedKey(const QSqlRecord &header)
{
    return {header.value(QStringLiteral("DataReg")), header.value(QStringLiteral("NumInt"))};
}
const QString kPanRows = QStringLiteral("PanDettaglio");

const QStringList kMainKeys = {QStringLiteral("BOk"),     QStringLiteral("BPrimo"),    QStringLiteral("BPrec"),
                               QStringLiteral("BSucc"),   QStringLiteral("BUltimo"),   QStringLiteral("BRicerca"),
                               QStringLiteral("BNuovo"),  QStringLiteral("BCopia"),    QStringLiteral("BModifica"),
                               QStringLiteral("BAnnulla"), QStringLiteral("BSalva"),   QStringLiteral("BElimina"),
                               QStringLiteral("BStampa"), QStringLiteral("BEsci")};

} // namespace

// --- lock and editing count ---------------------------------------------------------------

DocumentLock::DocumentLock(IBase &base, LockRequest request)
    : m_base(base)
    , m_request(std::move(request))
{
    m_held = m_base.lockRecord(m_request);
}

DocumentLock::~DocumentLock()
{
    if (!m_held)
        return;
    LockRequest release = m_request;
    release.mode = LockMode::Release;
    m_base.lockRecord(release);
}

EditingCount::EditingCount(IBase &base)
    : m_base(base)
{
    m_base.setEditingFormsCount(m_base.editingFormsCount() + 1);
}

EditingCount::~EditingCount()
{
    m_base.setEditingFormsCount(m_base.editingFormsCount() - 1);
}

// --- the controller -------------------------------------------------------------------------

DocumentController::DocumentController(IBase *base, const KindProfile &profile, BehaviourFactory factory,
                                       QObject *parent)
    : QObject(parent)
    , m_base(base)
    , m_profile(profile)
{
    if (auto *object = dynamic_cast<QObject *>(base)) {
        m_baseObject = object;
        m_baseIsObject = true;
    }
    for (const QString &key : kMainKeys)
        m_buttons.insert(key, Button{});
    // As the window opens: nothing to copy, change, print or save yet.
    for (const char *key : {"BCopia", "BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        m_buttons[QString::fromLatin1(key)].enabled = false;

    m_searchModel = new PagedRecordModel(this);
    // A page the grid asked for while it was drawn: told once the drawing is over.
    connect(
        m_searchModel, &PagedRecordModel::readFailed, this,
        [this](const QString &text) { report(Outcome::box(text, ui::Icon::Critical)); }, Qt::QueuedConnection);
    const auto date = [](const QVariant &value) { return RecordModel::dateText(value); };
    const auto amount = [](const QVariant &value) { return RecordModel::amountText(value); };
    m_searchModel->setColumns({{m_profile.searchDateCaption, QStringLiteral("DataReg"), date},
                               {QStringLiteral("Numero"), QStringLiteral("Numero")},
                               {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                               {QStringLiteral("Causale"), QStringLiteral("idCausaleDoc")},
                               {m_profile.partyCaption, QStringLiteral("Codice")},
                               {QStringLiteral("Denominazione"), QStringLiteral("Denominazione")},
                               {m_profile.searchTotalCaption, m_profile.searchEuroTotal, amount, true}});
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
    if (m_profile.has(KindPart::Discount))
        rowColumns.append({QStringLiteral("% Sconto"), QStringLiteral("Sconto"), amount, true});
    rowColumns.append({QStringLiteral("Imponibile"), QStringLiteral("ValoreEuro"), amount, true});
    rowColumns.append({QStringLiteral("Imposta"), QStringLiteral("ImpostaEuro"), amount, true});
    rowColumns.append({QStringLiteral("Totale Riga"), QStringLiteral("TotRigaEuro"), amount, true});
    m_rowsModel->setColumns(rowColumns);

    if (!base) {
        m_usableError = QStringLiteral("Oggetto Base non impostato");
        return;
    }
    try {
        const QSqlDatabase database = base->database();
        m_workingCopy = std::make_unique<WorkingCopy>(database, profile);
        m_store = std::make_unique<DocumentStore>(*base, *m_workingCopy);
        m_search = std::make_unique<DocumentSearch>(database, profile);
        m_archive = std::make_unique<ArchiveReader>(database);
        m_workingCopy->refresh();
    } catch (const DbError &error) {
        m_usableError = error.message();
        return;
    }
    m_model = new DocumentModel(*m_workingCopy, this);
    m_behaviour = factory ? factory(*this) : KindBehaviour::make(profile.kind, *this);
    if (!m_behaviour) {
        m_usableError = QStringLiteral("Documento non disponibile");
        return;
    }
    m_layout = std::make_unique<EditorLayout>(profile);
    describeSearchPage(*m_layout);
    m_behaviour->describe(*m_layout);
    for (const DocumentModel::Field &field : m_layout->modelFields())
        m_model->define(field);
    // The search's counterparty: its code gives the name and id, its id the code.
    connect(m_model, &DocumentModel::changed, this, [this](const QString &name) {
        if (name == m_profile.searchParty.code)
            onSearchCodeChanged();
        else if (name == m_profile.searchParty.id)
            onSearchIdChanged();
    });
    onField(m_profile.searchParty.code, FieldEvent::DoubleClick, [this] { searchLookup(); });
    onField(m_profile.searchParty.name, FieldEvent::DoubleClick, [this] { searchLookup(); });
    m_behaviour->attach();
    m_usable = true;
    for (const PageLayout &page : m_layout->pages()) {
        for (const PageLayout::RowButton &button : page.rowButtons)
            m_rowButtons.insert(button.key, Button{true, false});
    }
    m_rowEntryEnabled = false;
}

DocumentController::~DocumentController()
{
    // A lock or a count still held goes with the editor, while the base object lives.
    if (!base()) {
        m_lock.release();
        m_editing.release();
    }
}

IBase *DocumentController::base() const
{
    return m_baseIsObject && !m_baseObject ? nullptr : m_base;
}

QString DocumentController::title() const
{
    IBase *b = base();
    return b ? b->values().appTitle : QString();
}

const EditorLayout &DocumentController::layout() const
{
    return *m_layout;
}

void DocumentController::describeSearchPage(EditorLayout &layout) const
{
    const QString panel = QStringLiteral("PanRicerca");
    layout.addLine(panel, {QStringLiteral("Documenti"), {BoxSpec::date(QStringLiteral("RicDT1"), QString())}});
    layout.addLine(panel, {QStringLiteral("Al"), {BoxSpec::date(QStringLiteral("RicDT2"), QString())}});
    layout.addLine(panel, {m_profile.partyCaption,
                           {BoxSpec::text(m_profile.searchParty.code, QString(), 10),
                            BoxSpec::description(m_profile.searchParty.name),
                            BoxSpec::hidden(m_profile.searchParty.id, QString())}});
    for (PageLayout &page : const_cast<EditorLayout &>(layout).pages()) {
        if (page.panel != panel)
            continue;
        for (LineSpec &line : page.lines) {
            for (BoxSpec &box : line.boxes)
                box.scope = DocumentModel::Scope::Search;
        }
    }
}

void DocumentController::setWarehouseCausal(const QString &sign, const QString &type)
{
    m_warehouseCausalSign = sign;
    m_warehouseCausalType = type;
}

void DocumentController::stateChanged()
{
    Q_EMIT viewChanged();
}

void DocumentController::report(const Outcome &outcome)
{
    Q_EMIT outcomeReported(outcome);
}

void DocumentController::setButton(const QString &key, bool enabled)
{
    if (m_buttons.contains(key))
        m_buttons[key].enabled = enabled;
}

void DocumentController::setRowButton(const QString &key, bool enabled)
{
    if (m_rowButtons.contains(key))
        m_rowButtons[key].enabled = enabled;
}

// --- activation, pages, closing ------------------------------------------------------------

void DocumentController::activate()
{
    if (m_activated || !m_usable || !base())
        return;
    m_activated = true;
    try {
        showPageButtons(true);
        clearLocalDocument();
        const QDate today = Clock::today();
        m_model->setText(QStringLiteral("RicDT1"), DocumentSearch::defaultFrom(today));
        m_model->setText(QStringLiteral("RicDT2"), DocumentSearch::defaultTo(today));
        m_movementWanted = false;
        m_state = Browse;
        const Outcome searched = search(true);
        if (!searched.message.isEmpty())
            report(searched);
    } catch (const DbError &error) {
        report(failure(error));
    }
    if (!base()->values().warehousePresent && m_profile.hideWarehouseAtActivation) {
        m_movementFrameVisible = false;
        if (m_rowButtons.contains(QStringLiteral("BDDT")))
            m_rowButtons[QStringLiteral("BDDT")].visible = false;
    }
    stateChanged();
}

void DocumentController::setPage(int page)
{
    if (page < 0 || page >= m_profile.pages.size())
        return;
    m_page = page;
    showPageButtons(page == 0);
    stateChanged();
}

bool DocumentController::choosePage(int page)
{
    // The search page cannot be reached while a document is in edit or new.
    if (page == 0 && m_state != Browse) {
        stateChanged();
        return false;
    }
    setPage(page);
    return true;
}

bool DocumentController::requestClose()
{
    if (m_state == Browse || !base() || ProgramState::isEnding())
        return true;
    const QString first = m_state == Edit ? QStringLiteral("I Dati Sono Stati Modificati.")
                                          : QStringLiteral("E' Stato Inserito un Nuovo Documento");
    if (!ask(first + QStringLiteral("\n\nSi Desidera Uscire Perdendo le Modifiche?")))
        return false;
    m_workingCopy->cancelHeader();
    m_workingCopy->cancelRow();
    m_lock.reset();
    try {
        m_workingCopy->clear();
    } catch (const DbError &error) {
        message(error.message(), ui::Icon::Critical);
    }
    m_editing.reset();
    m_state = Browse;
    return true;
}

void DocumentController::showPageButtons(bool searchPage)
{
    for (const char *key : {"BOk", "BPrimo", "BPrec", "BSucc", "BUltimo", "BRicerca"})
        m_buttons[QString::fromLatin1(key)].visible = searchPage;
    for (const char *key : {"BModifica", "BAnnulla", "BSalva", "BElimina", "BStampa"})
        m_buttons[QString::fromLatin1(key)].visible = !searchPage;
}

void DocumentController::updateToolbarState(bool editing)
{
    for (const char *key : {"BNuovo", "BRicerca", "BModifica", "BStampa", "BElimina"})
        setButton(QString::fromLatin1(key), !editing);
    setButton(QStringLiteral("BAnnulla"), editing);
    setButton(QStringLiteral("BSalva"), editing);
    if (!m_workingCopy->hasHeader() && !editing) {
        setButton(QStringLiteral("BModifica"), false);
        setButton(QStringLiteral("BStampa"), false);
        setButton(QStringLiteral("BElimina"), false);
    }
    setRowButton(QStringLiteral("BNuovo"), editing);
    setRowButton(QStringLiteral("BDDT"), editing);
    for (const char *key : {"BElimina", "BModifica", "BAnnulla", "BSalva"})
        setRowButton(QString::fromLatin1(key), !editing);
    if (editing && m_workingCopy->rowCount() > 0) {
        setRowButton(QStringLiteral("BElimina"), true);
        setRowButton(QStringLiteral("BModifica"), true);
    }
    const bool found = m_searchModel->rowCount() > 0;
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk"})
        setButton(QString::fromLatin1(key), found);
    setButton(QStringLiteral("BCopia"), found && !editing);
    stateChanged();
}

void DocumentController::setupPanels()
{
    // The base object's panel set-up works on the window's panels; the window
    // does it when it shows the state.
    Q_EMIT panelsSetUp();
}

void DocumentController::setMovementFrame(bool enabled, bool visible)
{
    m_movementFrameEnabled = enabled;
    if (!visible)
        m_movementFrameVisible = false;
    else if (enabled)
        m_movementFrameVisible = true;
}

void DocumentController::showError(const QString &errorLine, const QString &text, const QString &field)
{
    m_errors.insert(errorLine, text);
    Q_EMIT errorChanged(errorLine);
    if (!field.isEmpty())
        selectField(field);
}

Outcome DocumentController::failOnPage(const QString &panel, const QString &text, const QString &field)
{
    const int page = m_profile.pageOf(panel);
    const QString line = EditorLayout::errorLineOf(panel);
    setPage(page);
    showError(line, text, field);
    return Outcome::onPage(line, text, page, field);
}

void DocumentController::clearError(const QString &errorLine)
{
    if (m_errors.value(errorLine).isEmpty())
        return;
    m_errors.remove(errorLine);
    Q_EMIT errorChanged(errorLine);
}

void DocumentController::clearErrors()
{
    for (const char *bar : {"ErrBarTes", "ErrBarRig", "ErrBarTras"})
        clearError(QString::fromLatin1(bar));
}

void DocumentController::editLongText(const QString &name)
{
    Q_EMIT longTextRequested(name);
}

void DocumentController::selectField(const QString &name)
{
    const QString panel = m_layout ? m_layout->panelOf(name) : QString();
    if (!panel.isEmpty() && m_page != m_profile.pageOf(panel) && m_profile.pageOf(panel) > 0)
        setPage(m_profile.pageOf(panel));
    Q_EMIT fieldSelected(name);
}

// --- field events ----------------------------------------------------------------------------

void DocumentController::onField(const QString &name, FieldEvent event, FieldHandler handler)
{
    if (name.isEmpty() || !handler)
        return;
    const QString key = name + QLatin1Char('#') + QString::number(int(event));
    if (FieldHandler previous = m_fieldHandlers.value(key)) {
        m_fieldHandlers.insert(key, [previous, handler] {
            previous();
            handler();
        });
        return;
    }
    m_fieldHandlers.insert(key, std::move(handler));
}

bool DocumentController::handles(const QString &name, FieldEvent event) const
{
    return m_fieldHandlers.contains(name + QLatin1Char('#') + QString::number(int(event)));
}

void DocumentController::fieldEvent(const QString &name, FieldEvent event)
{
    const FieldHandler handler = m_fieldHandlers.value(name + QLatin1Char('#') + QString::number(int(event)));
    if (!handler || !base())
        return;
    try {
        handler();
    } catch (const DbError &error) {
        report(failure(error));
    }
}

// --- the main toolbar ---------------------------------------------------------------------------

Outcome DocumentController::runCommand(const QString &key)
{
    if (!m_usable || !base())
        return Outcome::stopped();
    // A toolbar button that is disabled or hidden does nothing, whoever presses it.
    if (const auto button = m_buttons.constFind(key);
        button != m_buttons.constEnd() && (!button->enabled || !button->visible))
        return Outcome::stopped();
    clearErrors();
    try {
        if (key == QLatin1String("BOk"))
            return open();
        if (key == QLatin1String("BCopia"))
            return copy();
        if (key == QLatin1String("BPrimo"))
            moveSearch(0);
        else if (key == QLatin1String("BPrec"))
            moveSearch(m_searchRow - 1);
        else if (key == QLatin1String("BSucc"))
            moveSearch(m_searchRow + 1);
        else if (key == QLatin1String("BUltimo")) {
            // The last document of the search: the pages not read yet first.
            m_searchModel->readThrough(std::numeric_limits<int>::max());
            moveSearch(m_searchModel->rowCount() - 1);
        }
        else if (key == QLatin1String("BEsci"))
            Q_EMIT closeRequested();
        else if (key == QLatin1String("BRicerca"))
            return search(false);
        else if (key == QLatin1String("BNuovo"))
            return newDocument();
        else if (key == QLatin1String("BModifica"))
            return modify();
        else if (key == QLatin1String("BAnnulla"))
            return cancel();
        else if (key == QLatin1String("BElimina"))
            return remove();
        else if (key == QLatin1String("BSalva"))
            return save();
        else if (key == QLatin1String("BStampa"))
            return print();
    } catch (const DbError &error) {
        stateChanged();
        return failure(error);
    }
    return Outcome::ok();
}

Outcome DocumentController::open()
{
    const std::optional<DocumentKey> key = searchKey();
    if (!key)
        return Outcome::stopped();
    QStringList messages;
    bool loaded = false;
    {
        ui::WaitCursor wait;
        loaded = loadDocument(*key, &messages);
        if (loaded)
            setPage(m_profile.pageOf(kPanHeader));
    }
    for (const QString &text : std::as_const(messages))
        message(text, ui::Icon::Information);
    if (!loaded) {
        // Nothing to show without its header: back to the search, without
        // the document that is no more in the archive.
        clearLocalDocument();
        refreshSearchRows({m_searchModel->keyOf(m_searchModel->record(m_searchRow))}, false);
        setPage(0);
        updateToolbarState(false);
        return Outcome::stopped();
    }
    m_model->showHeader();
    showRowType();
    updateToolbarState(false);
    return Outcome::ok();
}

bool DocumentController::loadDocument(const DocumentKey &key, QStringList *messages)
{
    const DocumentStore::LoadResult result = m_store->load(key);
    showWorkingCopy();
    if (!result.headerAdded) {
        messages->append(QStringLiteral("Errore in Riempimento Dati (Testata)"));
        return false;
    }
    if (!result.rowsAdded)
        messages->append(QStringLiteral("Errore in Riempimento Dati (Righe)"));

    // The warehouse movement the document names, if any, decides whether the
    // next save may write one.
    const bool warehouse = base()->values().warehousePresent;
    const QSqlRecord &header = m_workingCopy->header();
    if (!m_behaviour->warehouse()) {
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

Outcome DocumentController::newDocument()
{
    clearLocalDocument();
    beginNewDocument();
    m_model->setText(QStringLiteral("TDataReg"), Dates::toDisplay(Clock::today()));
    return Outcome::ok();
}

Outcome DocumentController::cancel()
{
    endEditing();
    rowToolbarIdle();
    clearLocalDocument();
    setupPanels();
    updateToolbarState(false);
    return Outcome::ok();
}

Outcome DocumentController::print()
{
    if (!m_workingCopy->hasHeader() || m_workingCopy->headerMode() != WorkingCopy::EditMode::None)
        return Outcome::stopped();
    if (!ask(m_profile.previewConfirmation))
        return Outcome::stopped();
    m_reportProject = m_profile.reportProjects.value(0);
    m_behaviour->print().printDocument(report::ReportEngine::ToPreview, false);
    m_workingCopy->setCurrentRow(0);
    showWorkingCopy();
    showRowType();
    return Outcome::ok();
}

Outcome DocumentController::printMenu(const PrintMenuEntry &entry)
{
    if (!m_usable || !base())
        return Outcome::stopped();
    try {
        m_behaviour->print().printMenu(entry);
    } catch (const DbError &error) {
        return failure(error);
    }
    return Outcome::ok();
}

// --- states -------------------------------------------------------------------------------------

void DocumentController::clearLocalDocument()
{
    m_workingCopy->clear();
    showWorkingCopy();
}

Outcome DocumentController::modify()
{
    beginEdit();
    return Outcome::ok();
}

void DocumentController::beginEdit()
{
    if (!m_workingCopy->hasHeader())
        return;
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    const QVariantList listed = storedKey(m_workingCopy->header());
    auto lock = std::make_unique<DocumentLock>(*base(), lockRequest(LockMode::Edit, key));
    if (!lock->held())
        return;
    // The document as it is stored now, which another workstation may have
    // changed or deleted since it was shown here.
    QStringList messages;
    if (!loadDocument(key, &messages)) {
        lock.reset();
        clearLocalDocument();
        setPage(0);
        updateToolbarState(false);
        message(QStringLiteral("Il Documento non è più in Archivio: è stato Eliminato da un altro Utente."),
                ui::Icon::Information);
        refreshSearchRows({listed}, true);
        return;
    }
    for (const QString &text : std::as_const(messages))
        message(text, ui::Icon::Information);
    m_model->showHeader();
    m_lock = std::move(lock);
    m_editing = std::make_unique<EditingCount>(*base());
    m_state = Edit;
    m_panelsEnabled = true;
    m_rowEntryEnabled = false;
    updateToolbarState(true);
    m_rowCounter = m_workingCopy->rowCount();
    m_workingCopy->setCurrentRow(0);
    m_workingCopy->editHeader();
    setPage(m_profile.pageOf(kPanHeader));
    m_dateEnabled = false;
    m_stockRowsChanged = false;
    stateChanged();
}

void DocumentController::beginNewDocument()
{
    m_editing = std::make_unique<EditingCount>(*base());
    m_state = New;
    updateToolbarState(true);
    setPage(m_profile.pageOf(kPanHeader));
    m_panelsEnabled = true;
    m_workingCopy->addHeader();
    m_model->showHeader();
    setupPanels();
    const QString number = QString::number(m_store->nextNumber(false));
    m_model->setText(QStringLiteral("tNumInt"), number);
    m_model->setText(QStringLiteral("TNumReg"), number);
    m_rowCounter = 0;
    const bool warehouse = base()->values().warehousePresent;
    m_movementWanted = m_behaviour->warehouse() && warehouse;
    if (!warehouse)
        setMovementFrame(false, false);
    else
        setMovementFrame(true, true); // a new document may always be given a causal
    m_dateEnabled = true;
    m_stockRowsChanged = false;
    stateChanged();
    selectField(QStringLiteral("TDataReg"));
}

void DocumentController::endEditing()
{
    if (m_workingCopy->hasPendingEdit()) {
        m_workingCopy->cancelHeader();
        m_workingCopy->cancelRow();
        showWorkingCopy();
    }
    m_panelsEnabled = false;
    for (const char *key : {"BNuovo", "BRicerca"})
        setButton(QString::fromLatin1(key), true);
    for (const char *key : {"BAnnulla", "BSalva", "BCopia", "BModifica", "BStampa", "BElimina"})
        setButton(QString::fromLatin1(key), false);
    m_dateEnabled = true;
    m_lock.reset();
    m_editing.reset();
    m_state = Browse;
    setPage(0);
    m_stockRowsChanged = false;
    m_movementWanted = false;
    stateChanged();
}

// --- copy, delete, save --------------------------------------------------------------------------

Outcome DocumentController::copy()
{
    const bool onSearch = m_page == 0;
    if (!(m_searchModel->rowCount() > 0 || !onSearch) || !(m_workingCopy->hasHeader() || onSearch) || m_state != Browse)
        return Outcome::stopped();

    DocumentKey key;
    QString description;
    if (onSearch) {
        const QSqlRecord row = m_searchModel->record(m_searchRow);
        if (row.isEmpty())
            return Outcome::stopped();
        key = DocumentKey::of(row);
        description = m_profile.copyText + Dates::toDisplay(key.dataReg) + QStringLiteral(" Numero ")
                      + row.value(QStringLiteral("Numero")).toString();
    } else {
        const QString dateText = m_model->text(QStringLiteral("TDataReg"));
        key = {Dates::fromDisplay(dateText), m_model->text(QStringLiteral("tNumInt")).toInt()};
        description = m_profile.copyText + dateText + QStringLiteral(" Numero ") + m_model->text(QStringLiteral("TNumReg"));
    }
    if (!ask(QStringLiteral("Si vuole Eseguire una Copia del Documento : \n") + description))
        return Outcome::stopped();

    const DocumentStore::CopyResult result = m_store->copy(key);
    showWorkingCopy();
    if (result == DocumentStore::CopyResult::NoHeader)
        return Outcome::box(QStringLiteral("Errore in Riempimento Dati (Testata)"));
    if (result == DocumentStore::CopyResult::NoRows)
        return Outcome::box(QStringLiteral("Errore in Riempimento Dati (Dettaglio)"));

    m_editing = std::make_unique<EditingCount>(*base());
    m_state = New;
    updateToolbarState(true);
    setPage(m_profile.pageOf(kPanHeader));
    m_panelsEnabled = true;

    // The copy is a new document: no movement linked yet, a new number, dated today.
    m_workingCopy->editHeader();
    m_workingCopy->setHeaderValue(QStringLiteral("MMDataReg"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMidCausaleDoc"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMNumInt"), 0);
    m_model->showHeader();
    m_model->setText(QStringLiteral("tDtMag"), QString::fromLatin1(Dates::kEmptyMask));
    m_model->setText(QStringLiteral("tCauMag"), QString());
    const QString number = QString::number(m_store->nextNumber(false));
    m_model->setText(QStringLiteral("tNumInt"), number);
    m_model->setText(QStringLiteral("TNumReg"), number);
    m_rowCounter = m_workingCopy->rowCount();
    m_movementWanted = m_behaviour->warehouse() != nullptr;
    if (m_movementWanted && base()->values().warehousePresent)
        setMovementFrame(true, true);
    m_dateEnabled = true;
    m_model->setText(QStringLiteral("TDataReg"), Dates::toDisplay(Clock::today()));
    m_stockRowsChanged = false;
    stateChanged();
    selectField(QStringLiteral("TDataReg"));
    return Outcome::ok();
}

Outcome DocumentController::remove()
{
    if (!m_workingCopy->hasHeader())
        return Outcome::stopped();
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    const QVariantList listed = storedKey(m_workingCopy->header());
    IBase *b = base();
    // Held for the deletion only: given back on every way out.
    const DocumentLock lock(*b, lockRequest(LockMode::Delete, key));
    if (!lock.held())
        return Outcome::stopped();
    if (!ask(QStringLiteral("Si Desidera Eliminare il Documento ?")))
        return Outcome::stopped();
    WarehousePart *warehouse = m_behaviour->warehouse();
    bool withMovement = false;
    if (b->values().warehousePresent && !m_movementWanted && warehouse)
        withMovement = ask(QStringLiteral("Eliminare i Movimenti di Magazzino Collegati ?"));
    try {
        m_store->deleteDocument(key, withMovement ? std::function<void()>([warehouse] { warehouse->deleteMovement(); })
                                                  : std::function<void()>());
    } catch (const DbError &error) {
        return failure(error);
    }
    // The deleted document leaves the search list; a kind that keeps it
    // shown keeps it in the working copy.
    if (!m_profile.features.keepDeletedDocument)
        clearLocalDocument();
    refreshSearchRows({listed}, !m_profile.features.keepDeletedDocument);
    endEditing();
    rowToolbarIdle();
    setupPanels();
    return Outcome::ok();
}

Outcome DocumentController::save()
{
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        const int rowsPage = m_profile.pageOf(kPanRows);
        setPage(rowsPage);
        showError(QStringLiteral("ErrBarRig"), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        return Outcome::stopped();
    }
    // Before the checks and the totals read the working copy: when another
    // program emptied it, the window keeps showing the document as it is.
    try {
        m_workingCopy->checkUnchanged();
    } catch (const DbError &error) {
        return Outcome::box(error.message(), ui::Icon::Warning);
    }
    if (const Outcome checked = m_behaviour->header().validateHeader(0); checked.failed())
        return checked;
    if (const auto stop = m_behaviour->checkBeforeSave())
        return *stop;
    IBase *b = base();
    if (WarehousePart *warehouse = m_behaviour->warehouse()) {
        if (!m_model->text(QStringLiteral("tCauMag")).isEmpty() && b->values().warehousePresent && m_movementWanted) {
            if (const auto stop = warehouse->checkRowsToMove())
                return *stop;
        }
    }
    m_behaviour->totals().computeTotals();

    QSqlRecord header = m_workingCopy->header();
    if (const QString wrong = m_model->collect(DocumentModel::Scope::Header, header); !wrong.isEmpty()) {
        const QString panel = m_layout->panelOf(wrong);
        const int page = m_profile.pageOf(panel.isEmpty() ? kPanHeader : panel);
        setPage(page);
        showError(EditorLayout::errorLineOf(panel.isEmpty() ? kPanHeader : panel),
                  QStringLiteral("Errore : Valore Numerico Errato"), wrong);
        return Outcome::stopped();
    }

    ui::WaitCursor wait;
    DocumentStore::SaveRequest request;
    request.isNew = m_state == New;
    QVariantList before;
    if (m_lock) {
        request.storedKey = DocumentKey::of(m_workingCopy->header());
        before = storedKey(m_workingCopy->header());
    }
    request.header = header;
    if (WarehousePart *warehouse = m_behaviour->warehouse())
        request.writeMovement = [warehouse](const DocumentStore::SaveContext &context) {
            return warehouse->writeMovement(context);
        };
    const DocumentStore::SaveResult result = m_store->save(request);
    if (!result.ok) {
        // Nothing was written: the document stays in edit as it was.
        wait.release();
        return Outcome::box(result.message);
    }
    Outcome outcome = Outcome::ok();
    // Changed goods rows of a document whose movement was written before:
    // only a kind that moves stock warns about it.
    if (m_behaviour->warehouse() && m_stockRowsChanged && !m_movementWanted && b->values().warehousePresent) {
        outcome = Outcome::box(QStringLiteral("Attenzione : Ci sono Movimenti di Magazzino Collegati a questo documento.\n"
                                              "Per una corretta Gestione delle Giacenze, eliminare il Movimento e Salvare\n"
                                              "nuovamente la Fattura"),
                               ui::Icon::Information, true);
    }
    // The search list reads again what the save changed: the document under
    // the key it had before and under its stored key.
    const QVariantList saved{header.value(QStringLiteral("DataReg")), result.number};
    endEditing();
    rowToolbarIdle();
    updateToolbarState(false);
    clearLocalDocument();
    wait.release();
    setupPanels();
    refreshSearchRows({before, saved}, true);
    return outcome;
}

// --- header and rows ------------------------------------------------------------------------------

void DocumentController::showWorkingCopy()
{
    // A header being added or changed lives in its fields until it is stored.
    if (m_workingCopy->headerMode() == WorkingCopy::EditMode::None)
        m_model->showHeader();
    m_rowsModel->setRecords(m_workingCopy->rows());
    Q_EMIT rowsChanged();
    m_model->showRow();
}

void DocumentController::chooseRow(int row)
{
    if (row == m_workingCopy->currentRow() && m_workingCopy->rowMode() == WorkingCopy::EditMode::None)
        return;
    m_workingCopy->setCurrentRow(row);
    m_model->showRow();
    if (m_workingCopy->rowCount() > 0)
        showRowType();
}

QString DocumentController::rowFieldsToRecord()
{
    QSqlRecord row = m_workingCopy->row();
    if (const QString wrong = m_model->collect(DocumentModel::Scope::Row, row); !wrong.isEmpty())
        return wrong;
    for (int i = 0; i < row.count(); ++i)
        m_workingCopy->setRowValue(row.fieldName(i), row.value(i));
    return {};
}

void DocumentController::showRowType()
{
    const QString letter =
        m_workingCopy->row().value(QStringLiteral("TipoRiga")).toString().trimmed().toUpper();
    // A type the kind does not offer (a row the wizard wrote) leaves the list
    // without a choice, so that nothing rewrites the row's own type.
    m_model->setText(QStringLiteral("CBTipoRiga"),
                     !letter.isEmpty() && !m_profile.rowTypeText(letter.at(0)).isEmpty() ? letter : QString());
    if (m_workingCopy->rowMode() == WorkingCopy::EditMode::None)
        m_behaviour->rows().showRowItem();
}

Outcome DocumentController::runRowCommand(const QString &key)
{
    if (!m_usable || !base())
        return Outcome::stopped();
    if (const auto button = m_rowButtons.constFind(key); button != m_rowButtons.constEnd() && !button->enabled)
        return Outcome::stopped();
    clearErrors();
    try {
        if (key == QLatin1String("BNuovo")) {
            if (const Outcome checked = m_behaviour->header().validateHeader(1); checked.failed())
                return checked;
            rowToolbarEditing(1);
            m_model->setText(QStringLiteral("CBTipoRiga"), m_profile.rowTypes.isEmpty()
                                                               ? QString()
                                                               : QString(m_profile.rowTypes.first().letter));
            m_model->setText(QStringLiteral("tArt"), QString());
        } else if (key == QLatin1String("BModifica")) {
            rowToolbarEditing(0);
        } else if (key == QLatin1String("BAnnulla")) {
            rowToolbarIdle();
            if (m_workingCopy->rowCount() > 0)
                showRowType();
        } else if (key == QLatin1String("BSalva")) {
            return m_behaviour->rows().saveRow();
        } else if (key == QLatin1String("BElimina")) {
            return m_behaviour->rows().deleteRow();
        } else {
            Outcome outcome;
            if (m_behaviour->rowCommand(key, &outcome))
                return outcome;
        }
    } catch (const DbError &error) {
        stateChanged();
        return failure(error);
    }
    return Outcome::ok();
}

void DocumentController::rowToolbarEditing(int mode)
{
    for (const char *key : {"BNuovo", "BModifica", "BDDT", "BElimina"})
        setRowButton(QString::fromLatin1(key), false);
    setRowButton(QStringLiteral("BAnnulla"), true);
    setRowButton(QStringLiteral("BSalva"), true);
    if (mode != 0) {
        if (m_workingCopy->rowMode() == WorkingCopy::EditMode::None) {
            ++m_rowCounter;
            m_workingCopy->addRow(m_rowCounter);
        }
    } else {
        m_workingCopy->editRow();
    }
    m_model->showRow();
    m_rowEntryEnabled = true;
    stateChanged();
}

void DocumentController::rowToolbarIdle()
{
    m_model->setText(QStringLiteral("tArt"), QString());
    m_model->setText(QStringLiteral("CBTipoRiga"), QString());
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        m_workingCopy->cancelRow();
        m_model->showRow();
    }
    m_rowEntryEnabled = false;
    const bool rows = m_workingCopy->rowCount() > 0;
    setRowButton(QStringLiteral("BNuovo"), true);
    setRowButton(QStringLiteral("BModifica"), rows);
    setRowButton(QStringLiteral("BAnnulla"), false);
    setRowButton(QStringLiteral("BSalva"), false);
    setRowButton(QStringLiteral("BDDT"), true);
    setRowButton(QStringLiteral("BElimina"), rows);
    stateChanged();
}

// --- search ---------------------------------------------------------------------------------------

SearchCriteria DocumentController::criteria() const
{
    return {m_model->text(QStringLiteral("RicDT1")), m_model->text(QStringLiteral("RicDT2")),
            m_model->text(m_profile.searchParty.code), m_model->text(m_profile.searchParty.name)};
}

std::optional<Outcome> DocumentController::validateSearch()
{
    clearError(QStringLiteral("ErrBarRic"));
    const SearchCheck check = DocumentSearch::validate(criteria(), m_profile);
    if (check.ok())
        return std::nullopt;
    QString field;
    switch (check.field) {
    case SearchCheck::Field::From:
        field = QStringLiteral("RicDT1");
        break;
    case SearchCheck::Field::To:
        field = QStringLiteral("RicDT2");
        break;
    default:
        field = m_profile.searchParty.code;
        break;
    }
    showError(QStringLiteral("ErrBarRic"), check.message, field);
    return Outcome::stopped();
}

Outcome DocumentController::search(bool silent)
{
    if (const auto stop = validateSearch())
        return *stop;
    m_searchModel->setQuery(base()->database(), m_search->query(criteria()));
    const bool found = m_searchModel->rowCount() > 0;
    m_searchRow = found ? 0 : -1;
    repositionSearch();
    if (!silent && !found)
        return Outcome::box(QStringLiteral("Nessun Documento Trovato"), ui::Icon::Information, true);
    return Outcome::ok();
}

void DocumentController::refreshSearchRows(const QList<QVariantList> &keys, bool toFirstRow)
{
    for (const QVariantList &key : keys) {
        if (!key.isEmpty() && !key.first().isNull())
            m_searchModel->refreshRow(key);
    }
    if (toFirstRow)
        m_searchRow = m_searchModel->rowCount() > 0 ? 0 : -1;
    repositionSearch();
}

void DocumentController::chooseSearchRow(int row)
{
    if (row < 0 || row == m_searchRow)
        return;
    m_searchRow = row;
    repositionSearch();
}

void DocumentController::moveSearch(int row)
{
    m_searchModel->readThrough(row);
    const int count = m_searchModel->rowCount();
    if (count > 0)
        m_searchRow = qBound(0, row, count - 1);
    repositionSearch();
}

void DocumentController::repositionSearch()
{
    const int count = m_searchModel->rowCount();
    const bool found = count > 0;
    if (found)
        m_searchRow = qBound(0, m_searchRow, count - 1);
    for (const char *key : {"BPrimo", "BPrec", "BSucc", "BUltimo", "BOk", "BCopia"})
        setButton(QString::fromLatin1(key), found);
    Q_EMIT searchChanged();
    stateChanged();
}

std::optional<DocumentKey> DocumentController::searchKey() const
{
    const QSqlRecord row = m_searchModel->record(m_searchRow);
    if (row.isEmpty())
        return std::nullopt;
    return DocumentKey::of(row);
}

void DocumentController::onSearchCodeChanged()
{
    if (!m_search)
        return;
    try {
        const auto party = m_search->partyByCode(m_model->text(m_profile.searchParty.code));
        if (!party) {
            m_model->setText(m_profile.searchParty.name, QString());
            return;
        }
        m_model->setText(m_profile.searchParty.name, party->name);
        m_model->setText(m_profile.searchParty.id, QString::number(party->id));
    } catch (const DbError &error) {
        // Not a wrong code: the archive could not be read. Say so, and keep
        // no party a failed look-up could not confirm.
        m_model->setText(m_profile.searchParty.name, QString());
        report(failure(error));
    }
}

void DocumentController::onSearchIdChanged()
{
    if (m_searchDecoding || !base())
        return;
    m_searchDecoding = true;
    try {
        const QString code = base()->decodeCode(QStringLiteral("id"), m_model->text(m_profile.searchParty.id),
                                                m_profile.partyRegistry, QStringLiteral("Codice"), false);
        m_model->setText(m_profile.searchParty.code, code);
    } catch (const DbError &error) {
        report(failure(error));
    }
    m_searchDecoding = false;
}

void DocumentController::searchLookup()
{
    IBase *b = base();
    if (!b)
        return;
    openPartyLookup();
    const QString chosen = b->lookupResult(1);
    if (chosen.isEmpty())
        return;
    m_model->setText(m_profile.searchParty.id, chosen);
    onSearchIdChanged();
}

void DocumentController::openPartyLookup() const
{
    IBase *b = base();
    if (!b)
        return;
    if (m_profile.partyLookup == PartyLookup::Customer)
        b->openCustomerLookup();
    else
        b->openSupplierLookup();
}

// --- helpers ----------------------------------------------------------------------------------------

LockRequest DocumentController::lockRequest(LockMode mode, const DocumentKey &key) const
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

void DocumentController::message(const QString &text, ui::Icon icon) const
{
    ui::showMessage(text, title(), icon, ui::Button::Ok, ui::Button::NoButton, m_dialogParent);
}

bool DocumentController::ask(const QString &text) const
{
    return ui::askYesNo(text, title(), ui::Icon::None, ui::Button::Yes, m_dialogParent);
}

Outcome DocumentController::failure(const DbError &error) const
{
    return Outcome::box(error.message(), ui::Icon::Critical);
}

} // namespace amb::invoicing
