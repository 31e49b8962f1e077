/*
 * Implements the base object that the suite's programs and modules share. It holds the session
 * values and three look-up result slots, and it opens one named database connection per instance
 * on first use. Lock, numbering and stock calls build a short-lived helper over database(), and
 * most of them turn a DbError into a message box. Look-ups clear the result slots, show a dialog
 * over the caller's window and copy the chosen row's columns into the slots. Print helpers declare
 * prefixed variables into a ReportJob. The menu gets registry form handles created on demand, and
 * one table editor at a time.
 */
#include "BaseClass.h"

#include "Amounts.h"
#include "Database.h"
#include "Dates.h"
#include "DocumentKinds.h"
#include "DueDates.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "KeyFilters.h"
#include "LockRegistry.h"
#include "ModuleLoader.h"
#include "Numbering.h"
#include "ReportJob.h"
#include "StockBook.h"
#include "ImagesForm.h"
#include "LookupDialog.h"
#include "PrintCurrencies.h"
#include "RegistryForms.h"
#include "SmallDialogs.h"
#include "TableEditorForm.h"

#include <QApplication>
#include <QAtomicInt>
#include <QDialog>
#include <QGuiApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScreen>
#include <QWidget>

namespace amb::base {

namespace {
// Shared by every instance, so each constructor draws a different number for its connection name.
QAtomicInt connectionCounter;

// Shows a choice or look-up over its owner; when it closes, the owner is the
// active window again, whichever window a window manager would pick.
int execOver(QDialog &dialog)
{
    // exec() blocks until the dialog closes. Only after that is the owner raised; a dialog with no
    // parent leaves the focus where the window manager put it.
    const int result = dialog.exec();
    if (QWidget *owner = dialog.parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
    return result;
}
} // namespace

// fetchAndAddRelaxed returns the value before the increment, so the first instance gets
// "ambrivo-base-0" and the second "ambrivo-base-1". Two base objects therefore do not share one
// connection.
BaseClass::BaseClass()
    : m_connectionName(QStringLiteral("ambrivo-base-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

BaseClass::~BaseClass()
{
    // The windows call the base object as they close: they go first.
    qDeleteAll(m_registryForms);
    // Clearing after deleting leaves no dangling handles in the map for the rest of the
    // destructor.
    m_registryForms.clear();
    // The QPointer is already null when the editor closed itself (it deletes on close), and
    // deleting null does nothing.
    delete m_tableEditor.data();
    // The connection closes last, after the windows that could still use it are gone.
    closeDatabase();
}

QString BaseClass::lookupResult(int which) const
{
    // Slots are numbered from 1: which = 2 reads m_lookup[1], while 0 or 4 give an empty string.
    return which >= 1 && which <= 3 ? m_lookup[which - 1] : QString();
}

void BaseClass::setLookupResult(int which, const QString &value)
{
    // A number outside 1-3 is ignored without error.
    if (which >= 1 && which <= 3)
        m_lookup[which - 1] = value;
}

void BaseClass::clearLookupResults()
{
    for (QString &result : m_lookup)
        result.clear();
}

QSqlDatabase BaseClass::database()
{
    // A connection is reused only while it is still open. A closed or never-made one is opened
    // again from the current paths and connect string, so changed paths take effect only after
    // closeDatabase().
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase existing = QSqlDatabase::database(m_connectionName, false);
        if (existing.isOpen())
            return existing;
    }
    return Session::openWorkstation(m_connectionName, m_values.userDbPath, m_values.dataDbPath,
                                    m_values.localDbPath, ConnectString::password(m_values.dbConnect));
}

void BaseClass::closeDatabase()
{
    Session::close(m_connectionName);
}

// --- windows ----------------------------------------------------------------

void BaseClass::registerForm(QWidget *window)
{
    // Null and already-registered windows are skipped. The QPointer entries turn null on their own
    // when a window is deleted.
    if (window && !m_forms.contains(window))
        m_forms.append(window);
}

void BaseClass::registerWindowHandle(qintptr handle)
{
    // Each handle is kept once.
    if (!m_handles.contains(handle))
        m_handles.append(handle);
}

void BaseClass::notifyFormClosed()
{
    // Windows that never registered may call this too: only forget the
    // windows that are gone.
    m_forms.removeIf([](const QPointer<QWidget> &form) { return form.isNull() || !form->isVisible(); });
}

void BaseClass::setMainForm(QWidget *window)
{
    // Held in a QPointer: if the main window is deleted this becomes null, and dialogOwner() and
    // prepareWindow() fall back to the active window or the screen.
    m_mainForm = window;
}

QWidget *BaseClass::dialogOwner(QWidget *owner) const
{
    // The window the user works in (an editor, a registry) owns the dialog,
    // so that it comes back to the front when the dialog closes. Right after
    // a message box has closed no window may be active yet: the caller then
    // names its window.
    if (owner)
        return owner->window();
    // activeWindow() can be null. The main form is then used, and it may itself be null, which
    // gives a dialog with no parent.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_mainForm;
}

void BaseClass::prepareWindow(QWidget *window)
{
    // Every prepared window is centred over the main form, or over the screen when that is hidden
    // or gone.
    placeOver(window, m_mainForm);
}

void BaseClass::placeOver(QWidget *window, const QWidget *owner) const
{
    if (!window)
        return;
    // The icon is copied only when the application has one.
    if (!QApplication::windowIcon().isNull())
        window->setWindowIcon(QApplication::windowIcon());
    QRect area;
    // A hidden owner's geometry is not used; the primary screen's free area is used instead.
    if (owner && owner->isVisible())
        area = owner->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        // Before a window is first shown its frame size can be invalid, so the size hint is used.
        const QSize size = window->frameSize().isValid() ? window->frameSize() : window->sizeHint();
        // Example: owner centre (500, 400) and window 200x100 give the top-left corner (400, 350).
        QPoint place = area.center() - QPoint(size.width() / 2, size.height() / 2);
        // A window larger than its owner still opens whole on the screen.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // Example: screen left 0, right 1919, window 2000 wide: the upper bound is qMax(0,
            // -81) = 0, so x is forced to 0. The left edge stays on screen even when the right
            // edge cannot.
            place.setX(qBound(available.left(), place.x(), qMax(available.left(), available.right() - size.width())));
            place.setY(qBound(available.top(), place.y(), qMax(available.top(), available.bottom() - size.height())));
        }
        window->move(place);
    }
}

void BaseClass::selectControl(QWidget *control)
{
    FormFields::select(control);
}

void BaseClass::setupPanel(QWidget *panel)
{
    FormFields::clear(panel);
}

void BaseClass::loadFormFields(QWidget *window, const QSqlRecord &record)
{
    FormFields::load(window, record);
}

void BaseClass::saveFormFields(QWidget *window, const QString &table, const QVariantMap &key)
{
    // Saves through this object's connection, which database() opens if needed.
    FormFields::save(database(), window, table, key);
}

void BaseClass::editLongText(QWidget *textBox)
{
    QString text;
    // At most one of the three casts succeeds; any other widget type returns below without showing
    // the editor.
    auto *line = qobject_cast<QLineEdit *>(textBox);
    auto *plain = qobject_cast<QPlainTextEdit *>(textBox);
    auto *rich = qobject_cast<QTextEdit *>(textBox);
    if (line)
        text = line->text();
    else if (plain)
        text = plain->toPlainText();
    else if (rich)
        text = rich->toPlainText();
    else
        return;
    // A line box holds no more than its maximum length: the editor takes no more.
    LongTextDialog dialog(m_values.appTitle, text, line ? line->maxLength() : 0, textBox->window());
    // Cancelling leaves the box unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The text goes back into the same kind of box it came from. A rich text box gets plain text,
    // so its formatting is replaced.
    if (line)
        line->setText(dialog.text());
    else if (plain)
        plain->setPlainText(dialog.text());
    else
        rich->setPlainText(dialog.text());
}

void BaseClass::showPicture(QLabel *picture, QLineEdit *pathBox, const QString &path)
{
    // "::" shows the picture the box names; any other path goes into the box.
    QString file = path;
    // Example: with "::" and a box holding "c:/img/a.png", that file is shown. Any other path is
    // shown and also written into the box.
    if (path == QLatin1String("::"))
        file = pathBox ? pathBox->text() : QString();
    else if (pathBox)
        pathBox->setText(path);
    if (!picture)
        return;
    // A blank path or "0" clears the picture, and so does a file that fails to load, since that
    // gives a null pixmap.
    const QPixmap image = (file.trimmed().isEmpty() || file == QLatin1String("0")) ? QPixmap() : QPixmap(file);
    // The image is scaled to the label's size with its aspect ratio kept, but never to less than
    // 16x16.
    if (image.isNull())
        picture->clear();
    else
        picture->setPixmap(image.scaled(picture->size().expandedTo(QSize(16, 16)), Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
}

void BaseClass::browseFolder(QWidget *window, QLineEdit *target)
{
    if (!target)
        return;
    // The dialog starts at the box's current text. An empty answer (cancelled) leaves the box as
    // it was.
    const QString folder = ui::Dialogs::current().folder(window, {QStringLiteral("Scegliere la Cartella"), target->text(), {}});
    if (!folder.isEmpty())
        target->setText(folder);
}

// --- key filters and currency --------------------------------------------------

int BaseClass::filterDigitKey(int key)
{
    // The key filters pass each key code through KeyFilters and return what it gives back.
    return KeyFilters::digit(key);
}

int BaseClass::filterNumberKey(int key, bool fromKeypad)
{
    return KeyFilters::number(key, fromKeypad);
}

int BaseClass::filterTextKey(int key)
{
    return KeyFilters::text(key);
}

QString BaseClass::convertCurrency(const QString &amount, bool euroToLire)
{
    // An amount that cannot be parsed counts as 0, so the result is zero rather than an error.
    const double value = Amounts::parse(amount).value_or(0.0);
    // Euro to lire rounds to BaseDecimals, and lire to euro rounds to EuroDecimals, both with the
    // current EuroRate.
    const double converted = euroToLire
                                 ? Amounts::euroToLire(value, m_values.euroRate, m_values.baseDecimals)
                                 : Amounts::lireToEuro(value, m_values.euroRate, m_values.euroDecimals);
    return Amounts::plainText(converted);
}

// --- lock registry ---------------------------------------------------------------

bool BaseClass::lockRecord(const LockRequest &request)
{
    try {
        // The registry is built anew on each call with the current user code and workstation.
        LockRegistry registry(database(), {m_values.userCode, m_values.workstation});
        // A release is reported as done whenever the registry raises no DbError.
        if (request.mode == LockMode::Release) {
            registry.release(request);
            return true;
        }
        if (registry.acquire(request))
            return true;
        // Only failed edit and delete requests name the other holder. Other modes fail silently,
        // and so does a failure with no holder found.
        if (request.mode == LockMode::Edit || request.mode == LockMode::Delete) {
            if (const auto holder = registry.otherHolder(request)) {
                ui::showMessage(QStringLiteral("Dato in Modifica da Altro Utente.\nUtente : %1\nPostazione : %2")
                                    .arg(holder->user, holder->workstation),
                                m_values.appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton,
                                dialogOwner());
            }
        }
        return false;
    } catch (const DbError &error) {
        // Any DbError becomes a critical message and false.
        ui::showMessage(error.shown(), m_values.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        dialogOwner());
        return false;
    }
}

std::optional<LockHolder> BaseClass::lockHolder(const LockRequest &request)
{
    // There is no try block here, so a DbError reaches the caller.
    return LockRegistry(database(), {m_values.userCode, m_values.workstation}).otherHolder(request);
}

bool BaseClass::registerSession(const QString &module, const QString &user, const QString &workstation)
{
    try {
        LockRegistry(database(), {m_values.userCode, m_values.workstation}).registerSession(module, user, workstation);
        return true;
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), m_values.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        dialogOwner());
        return false;
    }
}

// --- numbering and stock -----------------------------------------------------------

qint32 BaseClass::nextNumber(const NumberRequest &request)
{
    // A new Numbering is built over the connection on each call; its result is returned as is.
    return Numbering(database()).next(request);
}

void BaseClass::updateStock(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear)
{
    StockBook(database()).update(lines, sign, fiscalYear);
}

StockCheck BaseClass::stockAvailable(int, double quantity, qint64 itemId)
{
    // Reads stock for the current FiscalYearCode. Example: available 5, quantity 7 gives {5,
    // false}; a quantity equal to the stock counts as available.
    const double available = StockBook(database()).available(itemId, m_values.fiscalYearCode);
    return {available, available >= quantity};
}

qint32 BaseClass::writeStockMovement(const StockMovementRequest &request)
{
    // The movement is written for the current fiscal year, with the current euro rate and base
    // decimals.
    return StockBook(database()).writeMovement(request, m_values.fiscalYearCode, m_values.euroRate,
                                               m_values.baseDecimals);
}

// --- look-ups and decoding -------------------------------------------------------------

QString BaseClass::runLookup(const std::optional<LookupSource> &source, const LookupFilter &filter)
{
    // Clearing first means a missing source, a database error or a cancel leaves all three results
    // blank.
    clearLookupResults();
    if (!source)
        return QStringLiteral("Tabella di Ricerca Non Prevista");
    QList<QStringList> rows;
    try {
        // On a DbError its text is returned and no dialog is shown.
        rows = LookupCatalog::rows(database(), *source, filter);
    } catch (const DbError &error) {
        return error.shown();
    }
    // Over the window it was opened from (an editor), not the main window.
    LookupDialog dialog(*source, rows, m_values.appTitle, dialogOwner());
    placeOver(&dialog, dialog.parentWidget());
    // A cancel also returns "": an empty return means the look-up was shown, not that something
    // was chosen.
    if (execOver(dialog) != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.chosen();
    // Example: results {0, 2, -1} and the chosen row {"C01", "Rossi", "Milano"} give LookupResult
    // "C01", LookupResult2 "Milano" and an empty LookupResult3. Negative or out-of-range columns
    // leave their slot blank.
    for (int i = 0; i < 3; ++i) {
        const int column = source->results[i];
        if (column >= 0 && column < chosen.size())
            m_lookup[i] = chosen[column];
    }
    return {};
}

void BaseClass::runRegistryLookup(const QString &kind)
{
    // Failures are shown as a critical message; a cancel is silent.
    const QString error = runLookup(LookupCatalog::registry(kind), {});
    if (!error.isEmpty())
        ui::showMessage(error, m_values.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        dialogOwner());
}

QString BaseClass::openLookup(int number, const LookupFilter &filter)
{
    // An unknown number gives no source, and so the text "Tabella di Ricerca Non Prevista".
    return runLookup(LookupCatalog::numbered(number), filter);
}

// Each registry look-up passes its kind string to LookupCatalog::registry() unchanged.
void BaseClass::openCustomerLookup() { runRegistryLookup(QStringLiteral("clienti")); }
void BaseClass::openSupplierLookup() { runRegistryLookup(QStringLiteral("fornitori")); }
void BaseClass::openArticleLookup() { runRegistryLookup(QStringLiteral("articoli")); }
void BaseClass::openAgentLookup() { runRegistryLookup(QStringLiteral("agenti")); }
void BaseClass::openPriceListLookup() { runRegistryLookup(QStringLiteral("listini")); }
void BaseClass::openMaterialLookup() { runRegistryLookup(QStringLiteral("materiali")); }
void BaseClass::openServiceLookup() { runRegistryLookup(QStringLiteral("servizi")); }
void BaseClass::openCarrierLookup() { runRegistryLookup(QStringLiteral("vettori")); }
void BaseClass::openBillOfMaterialsLookup() { runRegistryLookup(QStringLiteral("distinta")); }

void BaseClass::openImageLookup()
{
    clearLookupResults();
    const QStringList pictures = ImagesForm::pictures(*this);
    QStringList names;
    for (const QString &path : pictures)
        names << QFileInfo(path).fileName();
    ListChoiceDialog dialog(m_values.appTitle, QStringLiteral("Scegliere l'Immagine:"), names, dialogOwner());
    // Only LookupResult is filled, with the full path and not the shown file name.
    if (execOver(dialog) == QDialog::Accepted && dialog.chosenRow() >= 0)
        m_lookup[0] = pictures.at(dialog.chosenRow());
}

QString BaseClass::decodeCode(const QString &keyField, const QString &source, const QString &table,
                              const QString &fieldShown, bool textKey)
{
    QVariant key;
    if (textKey) {
        // An empty text key returns "" without querying.
        if (source.isEmpty())
            return {};
        key = source;
    } else {
        bool ok = false;
        // A numeric key is trimmed and must parse whole: " 12 " works, while "12a" returns ""
        // without querying.
        const qlonglong id = source.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        key = id;
    }
    // At most one row is read. The column and table names go through Sql::identifier, and the key
    // is bound as a parameter.
    const QVariant value = Sql::value(database(),
                                      QStringLiteral("SELECT %1 FROM data.%2 WHERE %3 = ? LIMIT 1")
                                          .arg(Sql::identifier(fieldShown), Sql::identifier(table),
                                               Sql::identifier(keyField)),
                                      {key});
    return FormFields::displayText(value);
}

// --- printing ----------------------------------------------------------------------------

std::optional<PrintCurrency> BaseClass::choosePrintCurrency(QWidget *owner)
{
    clearLookupResults();
    QList<CurrencyChoice> choices;
    try {
        // After a DbError the message is shown and the method goes on with no choices, so it ends
        // as cancelled below.
        choices = PrintCurrencies::list(database(), m_values);
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), m_values.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        dialogOwner(owner));
    }
    QStringList items;
    for (const CurrencyChoice &choice : choices)
        items << QStringLiteral("%1 - %2").arg(choice.name, choice.description);
    // The dialog is built even when the list is empty. The short-circuit below then keeps it from
    // being shown.
    ListChoiceDialog dialog(m_values.appTitle, QStringLiteral("Scegliere la Valuta di Stampa:"), items,
                            dialogOwner(owner));
    if (choices.isEmpty() || execOver(dialog) != QDialog::Accepted || dialog.chosenRow() < 0) {
        // The cancelled code is left in LookupResult for prints that read the choice back from
        // there.
        m_lookup[0] = PrintCurrency::cancelledCode();
        return std::nullopt;
    }
    // chosenRow() indexes choices because items were built in the same order.
    const PrintCurrency chosen = choices.at(dialog.chosenRow()).currency();
    m_lookup[0] = chosen.name;
    m_lookup[1] = chosen.lookupText();
    // The prints that read the currency back from the look-up results must
    // find the one chosen: a rate that cannot be written readably (one too
    // large for a number) is refused here, for every print alike.
    chosen.checkHandedOn();
    return chosen;
}

void BaseClass::declareRecord(const QString &prefix, const QSqlRecord &record, ReportJob &job, bool asFields)
{
    for (int i = 0; i < record.count(); ++i) {
        // Example: prefix "Azienda" and field "Nome" are declared as "Azienda.Nome".
        const QString name = prefix + QLatin1Char('.') + record.fieldName(i);
        if (asFields)
            job.defineField(name, record.value(i));
        else
            job.defineVariable(name, record.value(i));
    }
}

void BaseClass::prepareReport(ReportJob &job)
{
    // The company's data are on every report.
    const auto rows = Sql::records(database(), QStringLiteral("SELECT * FROM usr.Azienda ORDER BY id LIMIT 1"));
    // Only the row with the lowest id is used. With no company row, no Azienda values are
    // declared.
    if (!rows.isEmpty())
        declareRecord(QStringLiteral("Azienda"), rows.first(), job, false);
}

void BaseClass::declareReportVariables(const QString &table, const QSqlRecord &record, ReportJob &job)
{
    declareRecord(table, record, job, false);
}

int BaseClass::declareReportFields(const QString &table, const QSqlRecord &record, ReportJob &job, bool print)
{
    declareRecord(table, record, job, true);
    // With print set, the status from printTableLine() is returned; otherwise the fields are only
    // declared and 0 is returned.
    return print ? job.printTableLine() : 0;
}

int BaseClass::declarePartyVariables(const QString &partyKind, qint64 partyId, ReportJob &job)
{
    // "F" or "f" selects Fornitori. Anything else, an empty string included, selects Clienti.
    const QString table = partyKind.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Fornitori")
                                                                                          : QStringLiteral("Clienti");
    const auto rows = Sql::records(database(), QStringLiteral("SELECT * FROM data.%1 WHERE id = ?").arg(table), {partyId});
    // A missing party declares nothing.
    if (rows.isEmpty())
        return 0;
    declareRecord(QStringLiteral("Anagrafica"), rows.first(), job, false);
    // The result is 0 whether or not the party was found.
    return 0;
}

int BaseClass::declareDueDateVariables(const QString &printKind, const QString &dataReg, qint64 numInt,
                                       const PrintCurrency &currency, ReportJob &job)
{
    QList<Instalment> instalments;
    // Only print kinds that DocumentKinds maps to a due-date code get instalments; others go on
    // with an empty list.
    if (const DocumentKind *kind = DocumentKinds::byDueDateCode(printKind)) {
        // The display format is tried first, then ISO; the query always binds the ISO form.
        QDate date = Dates::fromDisplay(dataReg);
        if (!date.isValid())
            date = Dates::fromIso(dataReg);
        // The header row is matched by registration date and internal number, and the total comes
        // from the kind's euro column.
        const auto rows = Sql::records(database(),
                                       QStringLiteral("SELECT idModPag, %1 FROM data.%2 WHERE DataReg = ? AND NumInt = ?")
                                           .arg(kind->euroColumn(QStringLiteral("Tot")), kind->headerTable()),
                                       {Dates::toIso(date), numInt});
        if (!rows.isEmpty()) {
            // The first column, idModPag, is the payment method code read by DueDates.
            if (const auto method = DueDates::readMethod(database(), rows.first().value(0).toString()))
                instalments = DueDates::instalments(date, rows.first().value(1).toDouble(), *method);
        }
    }
    // Variables are declared even with no instalments, so the report's slots are blanked. The
    // status returned is that of the last definition.
    int status = 0;
    for (const auto &variable : DueDates::reportVariables(instalments, currency))
        status = job.defineVariable(variable.first, variable.second);
    return status;
}

// --- menu ------------------------------------------------------------------------------------

QObject *BaseClass::registryForm(const QString &member)
{
    QString name;
    // The match ignores case, but the handle is keyed by the canonical spelling, so
    // "customersform" and "CustomersForm" share one handle.
    for (const QString &known : RegistryForms::members()) {
        if (known.compare(member, Qt::CaseInsensitive) == 0)
            name = known;
    }
    // Unknown names return nullptr.
    if (name.isEmpty())
        return nullptr;
    // operator[] inserts a null entry for a new name, which is filled just below.
    FormHandle *&handle = m_registryForms[name];
    if (!handle) {
        // One handle per name is created, parented to the base object and holding a factory that
        // builds the window through RegistryForms.
        handle = new FormHandle([this, name] { return RegistryForms::create(this, name); }, this);
        handle->setObjectName(name);
    }
    return handle;
}

QObject *BaseClass::tableEditorForm()
{
    return m_tableEditor.data();
}

void BaseClass::setTableId(int tableId)
{
    // Stored before any check, so TableId reads back even a value that was refused.
    m_tableId = tableId;
    clearLookupResults();
    // A refusal puts "Annulla Apertura" in LookupResult for the caller to test. A message is shown
    // only when there is a reason to give.
    auto decline = [this](const QString &why) {
        if (!why.isEmpty())
            ui::showMessage(why, m_values.appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton,
                            dialogOwner());
        m_lookup[0] = QStringLiteral("Annulla Apertura");
    };
    // An out-of-range id is refused without a message.
    if (tableId < 0 || tableId >= amb::base::TableEditorForm::kTableCount)
        return decline(QString());
    // Null when no editor exists or the last one closed and deleted itself.
    auto *editor = qobject_cast<amb::base::TableEditorForm *>(m_tableEditor.data());
    // Tags are compared as decimal strings, so table 3 matches the tag "3".
    const QString tag = QString::number(tableId);
    // One table at a time: another table waits until the one in edit is saved or abandoned.
    if (editor && editor->tag() != tag && editor->editor().isEditing())
        return decline(QStringLiteral("Attenzione: la Tabella %1 è in Modifica.\nSalvare o Annullare le Modifiche prima "
                                      "di Aprire un'Altra Tabella.")
                           .arg(editor->windowTitle()));
    // The same table again does nothing more; only the look-up results were cleared.
    if (editor && editor->tag() == tag)
        return;
    const bool created = !editor;
    if (created) {
        editor = new amb::base::TableEditorForm(this);
        // Deleted when closed, which nulls m_tableEditor, so the next call builds a new editor.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        m_tableEditor = editor;
    }
    try {
        // setupFor reads TableName and TableLayoutIndex, so callers set those before TableId.
        editor->setupFor(tableId, m_tableName, m_tableLayoutIndex);
    } catch (const DbError &error) {
        // Only an editor made by this call is deleted; an existing one keeps the table it already
        // had.
        if (created)
            delete editor;
        return decline(error.shown());
    }
}

} // namespace amb::base

// Ties BaseClass to the module name "base.baseclass", the name the class comment gives the base
// object.
AMB_MODULE("base.baseclass", amb::base::BaseClass)
