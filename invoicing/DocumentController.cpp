/*
 * Drives the editor window of one document kind. The constructor builds the working copy, store,
 * search list, archive reader, model, layout and kind behaviour from the profile, and marks the
 * controller usable only when every step succeeds; otherwise m_usableError keeps the reason.
 * Toolbar keys reach runCommand and runRowCommand, which dispatch to open, new, modify, copy,
 * remove, save and the row commands. These move m_state between Browse, Edit and New, take and
 * give back a DocumentLock and an EditingCount on the base object, and show the working copy
 * through the models. Field handlers are stored per field and event, and the window learns of
 * every change through the controller's signals.
 */
#include "DocumentController.h"

#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "EditorLayout.h"
#include "InvoiceFields.h"
#include "KindBehaviour.h"
#include "Logging.h"
#include "ProgramState.h"
#include "RecordModel.h"
#include "ReportEngine.h"
#include "SearchList.h"
#include "WaitCursor.h"

namespace amb::invoicing {

namespace {

// Object names of the header and rows panels, used to find their pages in the profile.
const QString kPanHeader = QStringLiteral("PanTestata");
const QString kPanRows = QStringLiteral("PanDettaglio");

} // namespace

// --- lock and editing count ---------------------------------------------------------------

DocumentLock::DocumentLock(IBase &base, LockRequest request)
    : m_base(base)
    , m_request(std::move(request))
{
    // The lock is tried on construction. m_held records whether it was granted, so the destructor
    // gives back only a lock it took.
    m_held = m_base.lockRecord(m_request);
}

DocumentLock::~DocumentLock()
{
    if (!m_held)
        return;
    // The release repeats the same request with mode Release, so it names the same module, table
    // and keys.
    LockRequest release = m_request;
    release.mode = LockMode::Release;
    m_base.lockRecord(release);
}

EditingCount::EditingCount(IBase &base)
    : m_base(base)
{
    // Each live EditingCount adds one to the base object's count and takes it off when destroyed.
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
    // base() uses this afterwards: when the base is a QObject and m_baseObject now tests null,
    // base() returns null.
    if (auto *object = dynamic_cast<QObject *>(base)) {
        m_baseObject = object;
        m_baseIsObject = true;
    }

    // The search list and the rows model are built before the base check, so they exist even in an
    // unusable controller.
    m_searchList = std::make_unique<SearchList>(*this);
    connect(m_searchList.get(), &SearchList::changed, this, &DocumentController::showSearchFound);
    m_rowsModel = new RecordModel(this);
    m_rowsModel->setColumns(EditorViewState::rowsGridColumns(m_profile));

    if (!base) {
        m_usableError = QStringLiteral("Oggetto Base non impostato");
        return;
    }
    // A database error in any of these steps leaves the controller unusable with the error's shown
    // text, and the later members stay null.
    try {
        const QSqlDatabase database = base->database();
        m_workingCopy = std::make_unique<WorkingCopy>(database, profile);
        m_store = std::make_unique<DocumentStore>(*base, *m_workingCopy);
        m_searchList->open(database);
        m_archive = std::make_unique<ArchiveReader>(database);
        m_workingCopy->refresh();
    } catch (const DbError &error) {
        m_usableError = error.shown();
        return;
    }
    m_model = new DocumentModel(*m_workingCopy, this);
    // A caller's factory wins over KindBehaviour::make. No behaviour at all leaves the controller
    // unusable.
    m_behaviour = factory ? factory(*this) : KindBehaviour::make(profile, *this);
    if (!m_behaviour) {
        m_usableError = QStringLiteral("Documento non disponibile");
        return;
    }
    // The search list describes the layout first and the behaviour second. The model's fields come
    // from the finished layout before either part attaches.
    m_layout = std::make_unique<EditorLayout>(profile);
    SearchList::describe(*m_layout, m_profile);
    m_behaviour->describe(*m_layout);
    for (const DocumentModel::Field &field : m_layout->modelFields())
        m_model->define(field);
    m_searchList->attach();
    m_behaviour->attach();
    // Fields the behaviour names but the model lacks are logged and leave the controller unusable.
    if (const QStringList missing = m_behaviour->missingFields(*m_model); !missing.isEmpty()) {
        qCCritical(lcInvoicing, "The parts of %s name fields its model lacks: %s", qPrintable(profile.stem),
                   qPrintable(missing.join(QStringLiteral(", "))));
        m_usableError = QStringLiteral("Documento non disponibile: campi mancanti (%1)").arg(missing.join(QStringLiteral(", ")));
        return;
    }
    // Row buttons are added only to a usable controller.
    m_usable = true;
    m_view.addRowButtons(*m_layout);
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
    // A base that is not a QObject is returned as it was given.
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

void DocumentController::stateChanged()
{
    Q_EMIT viewChanged();
}

void DocumentController::report(const Outcome &outcome)
{
    Q_EMIT outcomeReported(outcome);
}

void DocumentController::announceTotals()
{
    Q_EMIT totalsComputed();
}

// --- activation, pages, closing ------------------------------------------------------------

void DocumentController::activate()
{
    // Activation runs once, and only for a usable controller with a base object.
    if (m_activated || !m_usable || !base())
        return;
    m_activated = true;
    try {
        m_view.showPageButtons(true);
        clearLocalDocument();
        m_searchList->setDefaultPeriod(Clock::today());
        m_movementWanted = false;
        m_state = Browse;
        // The first search is silent. Its outcome is reported only when it carries a message.
        const Outcome searched = search(true);
        if (!searched.message.isEmpty())
            report(searched);
    } catch (const DbError &error) {
        report(failure(error));
    }
    // The base was checked on entry, so values() can be read here.
    if (!base()->values().warehousePresent && m_profile.hideWarehouseAtActivation)
        m_view.hideWarehouse();
    stateChanged();
}

void DocumentController::setPage(int page)
{
    // A page outside the profile's pages is ignored.
    if (page < 0 || page >= m_profile.pages.size())
        return;
    m_view.showPage(page);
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
    // Browse, a missing base or an ending program close without asking.
    if (m_state == Browse || !base() || ProgramState::isEnding())
        return true;
    const QString first = m_state == Edit ? QStringLiteral("I Dati Sono Stati Modificati.")
                                          : QStringLiteral("E' Stato Inserito un Nuovo Documento");
    if (!ask(first + QStringLiteral("\n\nSi Desidera Uscire Perdendo le Modifiche?")))
        return false;
    // Once the user agrees, the header and row edits are dropped and the lock is freed before the
    // working copy is emptied. A failure to empty is shown, but the window still closes.
    m_workingCopy->cancelHeader();
    m_workingCopy->cancelRow();
    m_lock.reset();
    try {
        m_workingCopy->clear();
    } catch (const DbError &error) {
        message(error.shown(), ui::Icon::Critical);
    }
    m_editing.reset();
    m_state = Browse;
    return true;
}

void DocumentController::updateToolbarState(bool editing)
{
    // Toolbars follow the editing flag, whether a header is loaded, whether there are rows and
    // whether the search found anything.
    m_view.showToolbars(editing, m_workingCopy->hasHeader(), m_workingCopy->rowCount() > 0, m_searchList->found());
    stateChanged();
}

void DocumentController::setupPanels()
{
    // The base object's panel set-up works on the window's panels; the window
    // does it when it shows the state.
    Q_EMIT panelsSetUp();
}

void DocumentController::showError(const QString &errorLine, const QString &text, const QString &field)
{
    m_view.setError(errorLine, text);
    Q_EMIT errorChanged(errorLine);
    if (!field.isEmpty())
        selectField(field);
}

Outcome DocumentController::failOnPage(const QString &panel, const QString &text, const QString &field)
{
    // The page comes from the panel, and the error line's name is derived from the panel by
    // EditorLayout.
    const int page = m_profile.pageOf(panel);
    const QString line = EditorLayout::errorLineOf(panel);
    setPage(page);
    showError(line, text, field);
    return Outcome::onPage(line, text, page, field);
}

void DocumentController::clearError(const QString &errorLine)
{
    // errorChanged is emitted only when the view reports it had something to clear.
    if (!m_view.clearError(errorLine))
        return;
    Q_EMIT errorChanged(errorLine);
}

void DocumentController::clearErrors()
{
    // The header, rows and transport error bars.
    for (const char *bar : {"ErrBarTes", "ErrBarRig", "ErrBarTras"})
        clearError(QString::fromLatin1(bar));
}

void DocumentController::editLongText(const QString &name)
{
    Q_EMIT longTextRequested(name);
}

void DocumentController::selectField(const QString &name)
{
    // The page changes only for a field on a panel whose page is not the search page (0) and is
    // not already shown.
    const QString panel = m_layout ? m_layout->panelOf(name) : QString();
    if (!panel.isEmpty() && m_view.page() != m_profile.pageOf(panel) && m_profile.pageOf(panel) > 0)
        setPage(m_profile.pageOf(panel));
    Q_EMIT fieldSelected(name);
}

// --- field events ----------------------------------------------------------------------------

void DocumentController::onField(const QString &name, FieldEvent event, FieldHandler handler)
{
    if (name.isEmpty() || !handler)
        return;
    // Handlers are keyed "name#event number". A second handler for the same key is chained after
    // the earlier one, so both run in the order they were registered.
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
    // A database error in a handler is reported as an outcome instead of being thrown on.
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
    if (const EditorViewState::Button button = m_view.button(key); !button.enabled || !button.visible)
        return Outcome::stopped();
    // Errors are cleared before every command runs.
    clearErrors();
    try {
        if (key == QLatin1String("BOk"))
            return open();
        if (key == QLatin1String("BCopia"))
            return copy();
        // The navigation keys and BEsci fall through to an ok outcome; an unknown key does the
        // same.
        if (key == QLatin1String("BPrimo"))
            m_searchList->moveToFirst();
        else if (key == QLatin1String("BPrec"))
            m_searchList->moveTo(m_searchList->currentRow() - 1);
        else if (key == QLatin1String("BSucc"))
            m_searchList->moveTo(m_searchList->currentRow() + 1);
        else if (key == QLatin1String("BUltimo"))
            m_searchList->moveToLast();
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
    // Without a current search-list entry, nothing is opened.
    const std::optional<DocumentKey> key = m_searchList->currentKey();
    if (!key)
        return Outcome::stopped();
    QStringList messages;
    bool loaded = false;
    {
        // The wait cursor covers only the load and the page switch, so it is gone before any
        // message box appears.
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
        m_searchList->refreshCurrent();
        setPage(0);
        updateToolbarState(false);
        return Outcome::stopped();
    }
    m_model->showHeader();
    m_behaviour->rows().showRowType();
    updateToolbarState(false);
    return Outcome::ok();
}

bool DocumentController::loadDocument(const DocumentKey &key, QStringList *messages)
{
    // Whatever the working copy holds is shown, even after a failed load.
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
    // With no warehouse part, no movement is wanted. A document without a movement link wants one
    // exactly when the warehouse is present. A linked movement missing from a present warehouse is
    // wanted again. Every other case wants none.
    const QSqlRecord &header = m_workingCopy->header();
    if (!m_behaviour->warehouse()) {
        m_movementWanted = false;
    } else if (!DocumentStore::hasMovementLink(header)) {
        m_movementWanted = warehouse;
        m_view.setMovementFrame(warehouse, warehouse);
    } else if (warehouse && !m_store->movementExists(header)) {
        m_movementWanted = true;
        m_view.setMovementFrame(true, true);
    } else {
        m_movementWanted = false;
        m_view.setMovementFrame(false, true);
    }
    // Only a loaded header reaches this point, so the result here is always true.
    return result.headerAdded;
}

Outcome DocumentController::newDocument()
{
    clearLocalDocument();
    beginNewDocument();
    m_model->setText(invoicefield::Date, Dates::toDisplay(Clock::today()));
    return Outcome::ok();
}

Outcome DocumentController::cancel()
{
    // Ending the edit drops pending edits, the lock and the count. The row toolbar goes idle
    // before the document is emptied.
    endEditing();
    rowToolbarIdle();
    clearLocalDocument();
    setupPanels();
    updateToolbarState(false);
    return Outcome::ok();
}

Outcome DocumentController::print()
{
    // Only a stored header that is not in edit can be printed, and only to preview. value(0) gives
    // an empty project when the profile lists none.
    if (!m_workingCopy->hasHeader() || m_workingCopy->headerMode() != WorkingCopy::EditMode::None)
        return Outcome::stopped();
    if (!ask(m_profile.previewConfirmation))
        return Outcome::stopped();
    m_behaviour->print().setReportProject(m_profile.reportProjects.value(0));
    m_behaviour->print().printDocument(report::ReportEngine::ToPreview, false);
    // After printing, the first row is made current again and the window redrawn.
    m_workingCopy->setCurrentRow(0);
    showWorkingCopy();
    m_behaviour->rows().showRowType();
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

QString DocumentController::tidyAfterStoring(const QString &done, const std::function<void()> &tidy)
{
    // An empty text means the tidy-up worked. Otherwise the done text is followed by the error and
    // a hint to search again.
    try {
        tidy();
        return {};
    } catch (const DbError &error) {
        return done + QStringLiteral(", ma la finestra non è stata aggiornata del tutto:\n") + error.shown()
               + QStringLiteral("\nPremere Ricerca per aggiornare l'elenco dei documenti.");
    }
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
    // The key and the search-list key are read before the reload, which may change or drop the
    // header. The lock is asked first; when refused, nothing happens.
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    const QVariantList listed = m_searchList->keyOf(m_workingCopy->header());
    auto lock = std::make_unique<DocumentLock>(*base(), lockRequest(LockMode::Edit, key));
    if (!lock->held())
        return;
    // The document as it is stored now, which another workstation may have
    // changed or deleted since it was shown here.
    QStringList messages;
    // A failed reload gives back the lock, empties the window and refreshes the search list for
    // the old key.
    if (!loadDocument(key, &messages)) {
        lock.reset();
        clearLocalDocument();
        setPage(0);
        updateToolbarState(false);
        message(QStringLiteral("Il Documento non è più in Archivio: è stato Eliminato da un altro Utente."),
                ui::Icon::Information);
        m_searchList->refresh({listed}, true);
        return;
    }
    for (const QString &text : std::as_const(messages))
        message(text, ui::Icon::Information);
    m_model->showHeader();
    // The lock moves into the controller only after a successful reload, together with a new
    // editing count.
    m_lock = std::move(lock);
    m_editing = std::make_unique<EditingCount>(*base());
    m_state = Edit;
    m_view.setDocumentPanelsEnabled(true);
    m_view.setRowEntryEnabled(false);
    updateToolbarState(true);
    m_workingCopy->setRowCounter(m_workingCopy->rowCount());
    m_workingCopy->setCurrentRow(0);
    m_workingCopy->editHeader();
    setPage(m_profile.pageOf(kPanHeader));
    m_view.setDateEnabled(false);
    m_behaviour->rows().setStockRowsChanged(false);
    stateChanged();
}

void DocumentController::beginNewDocument()
{
    // A new document takes an editing count but no lock, since nothing stored is being changed.
    m_editing = std::make_unique<EditingCount>(*base());
    m_state = New;
    updateToolbarState(true);
    setPage(m_profile.pageOf(kPanHeader));
    m_view.setDocumentPanelsEnabled(true);
    m_workingCopy->addHeader();
    m_model->showHeader();
    setupPanels();
    // nextNumber(false) fills both the internal and the printed number.
    const QString number = QString::number(m_store->nextNumber(false));
    m_model->setText(invoicefield::InternalNumber, number);
    m_model->setText(invoicefield::Number, number);
    m_workingCopy->setRowCounter(0);
    const bool warehouse = base()->values().warehousePresent;
    // A movement is wanted only when the kind has a warehouse part and the warehouse is present.
    m_movementWanted = m_behaviour->warehouse() && warehouse;
    if (!warehouse)
        m_view.setMovementFrame(false, false);
    else
        m_view.setMovementFrame(true, true); // a new document may always be given a causal
    m_view.setDateEnabled(true);
    m_behaviour->rows().setStockRowsChanged(false);
    stateChanged();
    selectField(invoicefield::Date);
}

void DocumentController::endEditing()
{
    // Pending edits are cancelled and shown again only when there are any.
    if (m_workingCopy->hasPendingEdit()) {
        m_workingCopy->cancelHeader();
        m_workingCopy->cancelRow();
        showWorkingCopy();
    }
    m_view.showBrowsing();
    m_lock.reset();
    m_editing.reset();
    m_state = Browse;
    setPage(0);
    m_behaviour->rows().setStockRowsChanged(false);
    m_movementWanted = false;
    stateChanged();
}

// --- copy, delete, save --------------------------------------------------------------------------

Outcome DocumentController::copy()
{
    const bool onSearch = m_view.page() == 0;
    // On the search page, a found document is needed; on any other page, a loaded header is
    // needed; and the controller must be in browse. On page 2 without a header, the copy stops.
    if (!(m_searchList->found() || !onSearch) || !(m_workingCopy->hasHeader() || onSearch) || m_state != Browse)
        return Outcome::stopped();

    DocumentKey key;
    QString description;
    // On the search page, the key and the number come from the current search record; elsewhere
    // they come from the header fields.
    if (onSearch) {
        const QSqlRecord row = m_searchList->currentRecord();
        if (row.isEmpty())
            return Outcome::stopped();
        key = DocumentKey::of(row);
        description = m_profile.copyText + Dates::toDisplay(key.dataReg) + QStringLiteral(" Numero ")
                      + row.value(QStringLiteral("Numero")).toString();
    } else {
        const QString dateText = m_model->text(invoicefield::Date);
        key = {Dates::fromDisplay(dateText), m_model->text(invoicefield::InternalNumber).toInt()};
        description = m_profile.copyText + dateText + QStringLiteral(" Numero ") + m_model->text(invoicefield::Number);
    }
    if (!ask(QStringLiteral("Si vuole Eseguire una Copia del Documento : \n") + description))
        return Outcome::stopped();

    // The copied document is shown, whatever the copy's result.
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
    m_view.setDocumentPanelsEnabled(true);

    // The copy is a new document: no movement linked yet, a new number, dated today.
    m_workingCopy->editHeader();
    // The movement link fields are emptied so the copy points at no movement.
    m_workingCopy->setHeaderValue(QStringLiteral("MMDataReg"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMidCausaleDoc"), QVariant());
    m_workingCopy->setHeaderValue(QStringLiteral("MMNumInt"), 0);
    m_model->showHeader();
    // A kind that moves no stock has no movement fields.
    m_model->setTextIfAny(invoicefield::MovementDate, QString::fromLatin1(Dates::kEmptyMask));
    m_model->setTextIfAny(invoicefield::MovementCausal, QString());
    const QString number = QString::number(m_store->nextNumber(false));
    m_model->setText(invoicefield::InternalNumber, number);
    m_model->setText(invoicefield::Number, number);
    m_workingCopy->setRowCounter(m_workingCopy->rowCount());
    // Here a movement is wanted whenever the kind has a warehouse part. The frame is shown only
    // when the warehouse is present.
    m_movementWanted = m_behaviour->warehouse() != nullptr;
    if (m_movementWanted && base()->values().warehousePresent)
        m_view.setMovementFrame(true, true);
    m_view.setDateEnabled(true);
    m_model->setText(invoicefield::Date, Dates::toDisplay(Clock::today()));
    m_behaviour->rows().setStockRowsChanged(false);
    stateChanged();
    selectField(invoicefield::Date);
    return Outcome::ok();
}

Outcome DocumentController::remove()
{
    if (!m_workingCopy->hasHeader())
        return Outcome::stopped();
    // The key is read before the lock. The lock is a local object, so its destructor gives it back
    // on every return below.
    const DocumentKey key = DocumentKey::of(m_workingCopy->header());
    const QVariantList listed = m_searchList->keyOf(m_workingCopy->header());
    IBase *b = base();
    // Held for the deletion only: given back on every way out.
    const DocumentLock lock(*b, lockRequest(LockMode::Delete, key));
    if (!lock.held())
        return Outcome::stopped();
    if (!ask(QStringLiteral("Si Desidera Eliminare il Documento ?")))
        return Outcome::stopped();
    WarehousePart *warehouse = m_behaviour->warehouse();
    bool withMovement = false;
    // The linked movement's deletion is offered only when the warehouse is present, the kind has a
    // warehouse part and no movement is wanted (one is already linked). It runs as a callback
    // inside deleteDocument.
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
    const QString note = tidyAfterStoring(QStringLiteral("Il Documento è stato Eliminato"), [&] {
        if (!m_profile.features.keepDeletedDocument)
            clearLocalDocument();
        m_searchList->refresh({listed}, !m_profile.features.keepDeletedDocument);
    });
    // In browse the member lock is not held; endEditing sets the state to browse and returns to
    // page 0.
    endEditing();
    rowToolbarIdle();
    setupPanels();
    return note.isEmpty() ? Outcome::ok() : Outcome::box(note, ui::Icon::Warning, true);
}

Outcome DocumentController::save()
{
    // A row still in edit blocks the save, with the error shown on the rows page.
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        const int rowsPage = m_profile.pageOf(kPanRows);
        setPage(rowsPage);
        showError(QStringLiteral("ErrBarRig"), QStringLiteral("Riga in Modifica ; Salvare Riga od Annullare"));
        return Outcome::stopped();
    }
    // Before the checks and the totals read the working copy: when another
    // program emptied it, the window keeps showing the document as it is.
    try {
        // A working copy changed from outside stops the save with a warning, and nothing is
        // written.
        m_workingCopy->checkUnchanged();
    } catch (const DbError &error) {
        return Outcome::box(error.shown(), ui::Icon::Warning);
    }
    if (const Outcome checked = m_behaviour->header().validateHeader(0); checked.failed())
        return checked;
    IBase *b = base();
    {
        // The rows' sums are read once: the checks and the totals stored
        // and shown come from the same figures.
        const SalesTotals::Hold sums = m_behaviour->totals().holdRowSums();
        if (const auto stop = m_behaviour->checkBeforeSave())
            return *stop;
        if (WarehousePart *warehouse = m_behaviour->warehouse()) {
            // The rows are checked for movement only when a causal is filled in, the warehouse is
            // present and a movement is wanted.
            if (!m_model->textIfAny(invoicefield::MovementCausal).isEmpty() && b->values().warehousePresent
                && m_movementWanted) {
                if (const auto stop = warehouse->checkRowsToMove())
                    return *stop;
            }
        }
        m_behaviour->totals().refreshTotals();
    }

    QSqlRecord header = m_workingCopy->header();
    // collect returns the name of the first field with a wrong number. The error is shown on that
    // field's panel, or on the header panel when the field has none.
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
    // A lock exists only after beginEdit, so only an edited stored document gets a storedKey and a
    // list key from before.
    if (m_lock) {
        request.storedKey = DocumentKey::of(m_workingCopy->header());
        before = m_searchList->keyOf(m_workingCopy->header());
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
    if (m_behaviour->warehouse() && m_behaviour->rows().stockRowsChanged() && !m_movementWanted && b->values().warehousePresent) {
        outcome = Outcome::box(QStringLiteral("Attenzione : Ci sono Movimenti di Magazzino Collegati a questo documento.\n"
                                              "Per una corretta Gestione delle Giacenze, eliminare il Movimento e Salvare\n"
                                              "nuovamente la Fattura"),
                               ui::Icon::Information, true);
    }
    // The search list reads again what the save changed: the document under
    // the key it had before and under its stored key.
    QSqlRecord stored = header;
    // The saved key uses the number the store returned, which may differ from the one shown. Both
    // the old key and the saved key are refreshed.
    stored.setValue(QStringLiteral("NumInt"), result.number);
    const QVariantList saved = m_searchList->keyOf(stored);
    // The working copy is emptied before the editing ends, which then has
    // no pending edit to give up and show: the stored document is neither
    // shown again nor read back only to be emptied. Where emptying fails,
    // the editing ends as always and the window shows what the working
    // copy holds.
    const QString emptied =
        tidyAfterStoring(QStringLiteral("Il Documento è stato Salvato"), [&] { m_workingCopy->clear(); });
    // When emptying failed, the editing still ends, and the window keeps what the working copy
    // holds.
    endEditing();
    rowToolbarIdle();
    updateToolbarState(false);
    if (emptied.isEmpty())
        showWorkingCopy();
    wait.release();
    setupPanels();
    // The search list is refreshed only when emptying worked. A failure note joins any earlier
    // message after a blank line and turns the outcome into a warning.
    const QString note = !emptied.isEmpty() ? emptied
                                            : tidyAfterStoring(QStringLiteral("Il Documento è stato Salvato"),
                                                               [&] { m_searchList->refresh({before, saved}, true); });
    if (!note.isEmpty()) {
        outcome.message = outcome.message.isEmpty() ? note : outcome.message + QStringLiteral("\n\n") + note;
        outcome.icon = ui::Icon::Warning;
        outcome.done = true;
    }
    return outcome;
}

// --- header and rows ------------------------------------------------------------------------------

void DocumentController::showWorkingCopy()
{
    // A header being added or changed lives in its fields until it is stored.
    if (m_workingCopy->headerMode() == WorkingCopy::EditMode::None)
        m_model->showHeader();
    // A row added alone to the rows shown joins them; any other change
    // shows them all again (and the grid fits its columns to them).
    const auto added = m_workingCopy->rowsAddedSince(m_rowsShown);
    m_rowsShown = m_workingCopy->rowsRevision();
    // The single-row insert needs exactly one added row, a place for it, a non-empty grid, and a
    // grid one row short of the working copy. With 3 rows shown and 4 held after one add, the row
    // is inserted; anything else reloads the whole grid.
    const int place = added && added->size() == 1 ? m_workingCopy->placeOf(added->first()) : -1;
    if (place >= 0 && m_rowsModel->rowCount() > 0 && m_rowsModel->rowCount() + 1 == m_workingCopy->rowCount())
        m_rowsModel->insertRecord(place, added->first());
    else
        m_rowsModel->setRecords(m_workingCopy->rows());
    Q_EMIT rowsChanged();
    m_model->showRow();
}

void DocumentController::chooseRow(int row)
{
    // Choosing the current row again while no row is in edit does nothing.
    if (row == m_workingCopy->currentRow() && m_workingCopy->rowMode() == WorkingCopy::EditMode::None)
        return;
    m_workingCopy->setCurrentRow(row);
    m_model->showRow();
    if (m_workingCopy->rowCount() > 0)
        m_behaviour->rows().showRowType();
}

Outcome DocumentController::runRowCommand(const QString &key)
{
    if (!m_usable || !base())
        return Outcome::stopped();
    if (!m_view.rowButton(key).enabled)
        return Outcome::stopped();
    clearErrors();
    try {
        if (key == QLatin1String("BNuovo")) {
            // The header must pass its check with mode 1 before a new row starts. The new row's
            // type defaults to the profile's first row type.
            if (const Outcome checked = m_behaviour->header().validateHeader(1); checked.failed())
                return checked;
            rowToolbarEditing(1);
            m_model->setText(invoicefield::RowType, m_profile.rowTypes.isEmpty()
                                                               ? QString()
                                                               : QString(m_profile.rowTypes.first().letter));
            m_model->setText(invoicefield::ItemCode, QString());
        } else if (key == QLatin1String("BModifica")) {
            rowToolbarEditing(0);
        } else if (key == QLatin1String("BAnnulla")) {
            rowToolbarIdle();
            if (m_workingCopy->rowCount() > 0)
                m_behaviour->rows().showRowType();
        } else if (key == QLatin1String("BSalva")) {
            return m_behaviour->rows().saveRow();
        } else if (key == QLatin1String("BElimina")) {
            return m_behaviour->rows().deleteRow();
        } else {
            Outcome outcome;
            // Any other key goes to the behaviour. A key the behaviour does not handle ends as ok.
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
    m_view.showRowEditing();
    // A non-zero mode adds a row, but only when the row buffer is free, so pressing again adds no
    // second row. Mode 0 edits the current row.
    if (mode != 0) {
        if (m_workingCopy->rowMode() == WorkingCopy::EditMode::None) {
            m_workingCopy->setRowCounter(m_workingCopy->rowCounter() + 1);
            m_workingCopy->addRow(m_workingCopy->rowCounter());
        }
    } else {
        m_workingCopy->editRow();
    }
    m_model->showRow();
    m_view.setRowEntryEnabled(true);
    stateChanged();
}

void DocumentController::rowToolbarIdle()
{
    // The item code and row type are emptied before any row edit is cancelled.
    m_model->setText(invoicefield::ItemCode, QString());
    m_model->setText(invoicefield::RowType, QString());
    if (m_workingCopy->rowMode() != WorkingCopy::EditMode::None) {
        m_workingCopy->cancelRow();
        m_model->showRow();
    }
    m_view.showRowsIdle(m_workingCopy->rowCount() > 0);
    stateChanged();
}

// --- search ---------------------------------------------------------------------------------------

Outcome DocumentController::search(bool silent)
{
    // A search that does not run stops. A silent search skips the "nothing found" box.
    if (!m_searchList->run())
        return Outcome::stopped();
    if (!silent && !m_searchList->found())
        return Outcome::box(QStringLiteral("Nessun Documento Trovato"), ui::Icon::Information, true);
    return Outcome::ok();
}

void DocumentController::showSearchFound()
{
    m_view.showFound(m_searchList->found());
    Q_EMIT searchChanged();
    stateChanged();
}

void DocumentController::openPartyLookup() const
{
    IBase *b = base();
    if (!b)
        return;
    // Every party lookup other than Customer opens the supplier look-up.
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
    // The lock keys are the date as display text and the internal number as text.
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
    // The question has no icon, and Yes is passed as its button argument.
    return ui::askYesNo(text, title(), ui::Icon::None, ui::Button::Yes, m_dialogParent);
}

Outcome DocumentController::failure(const DbError &error) const
{
    return Outcome::box(error.shown(), ui::Icon::Critical);
}

} // namespace amb::invoicing
