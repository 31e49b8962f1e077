#include "BaseClass.h"

#include "Amounts.h"
#include "Database.h"
#include "Dialogs.h"
#include "FormFields.h"
#include "KeyFilters.h"
#include "LockRegistry.h"
#include "ModuleLoader.h"
#include "Numbering.h"
#include "ReportJob.h"
#include "StockBook.h"

#include <QApplication>
#include <QAtomicInt>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace amb::base {

namespace {
QAtomicInt connectionCounter;
const QString kNotAvailable = QStringLiteral("Funzione non disponibile in questa versione del Modulo Base");
} // namespace

BaseClass::BaseClass()
    : m_connectionName(QStringLiteral("ambrivo-base-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

BaseClass::~BaseClass()
{
    closeDatabase();
}

QString BaseClass::lookupResult(int which) const
{
    return which >= 1 && which <= 3 ? m_lookup[which - 1] : QString();
}

void BaseClass::setLookupResult(int which, const QString &value)
{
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
    if (window && !m_forms.contains(window))
        m_forms.append(window);
}

void BaseClass::registerWindowHandle(qintptr handle)
{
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
    m_mainForm = window;
}

void BaseClass::prepareWindow(QWidget *window)
{
    if (!window)
        return;
    if (!QApplication::windowIcon().isNull())
        window->setWindowIcon(QApplication::windowIcon());
    const QWidget *owner = m_mainForm;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        const QSize size = window->frameSize().isValid() ? window->frameSize() : window->sizeHint();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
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
    FormFields::save(database(), window, table, key);
}

void BaseClass::editLongText(QWidget *)
{
}

void BaseClass::showPicture(QLabel *, QLineEdit *, const QString &)
{
}

void BaseClass::browseFolder(QWidget *window, QLineEdit *target)
{
    if (!target)
        return;
    const QString folder = ui::Dialogs::current().folder(window, {QStringLiteral("Scegliere la Cartella"), target->text(), {}});
    if (!folder.isEmpty())
        target->setText(folder);
}

// --- key filters and currency --------------------------------------------------

int BaseClass::filterDigitKey(int key)
{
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
    const double value = Amounts::parse(amount).value_or(0.0);
    const double converted = euroToLire
                                 ? Amounts::euroToLire(value, m_values.euroRate, m_values.baseDecimals)
                                 : Amounts::lireToEuro(value, m_values.euroRate, m_values.euroDecimals);
    return Amounts::plainText(converted);
}

// --- lock registry ---------------------------------------------------------------

bool BaseClass::lockRecord(const LockRequest &request)
{
    try {
        LockRegistry registry(database(), {m_values.userCode, m_values.workstation});
        if (request.mode == LockMode::Release) {
            registry.release(request);
            return true;
        }
        if (registry.acquire(request))
            return true;
        if (request.mode == LockMode::Edit || request.mode == LockMode::Delete) {
            if (const auto holder = registry.otherHolder(request)) {
                ui::showMessage(QStringLiteral("Dato in Modifica da Altro Utente.\nUtente : %1\nPostazione : %2")
                                    .arg(holder->user, holder->workstation),
                                m_values.appTitle, ui::Icon::Information);
            }
        }
        return false;
    } catch (const DbError &error) {
        ui::showMessage(error.message(), m_values.appTitle, ui::Icon::Critical);
        return false;
    }
}

std::optional<LockHolder> BaseClass::lockHolder(const LockRequest &request)
{
    return LockRegistry(database(), {m_values.userCode, m_values.workstation}).otherHolder(request);
}

bool BaseClass::registerSession(const QString &module, const QString &user, const QString &workstation)
{
    try {
        LockRegistry(database(), {m_values.userCode, m_values.workstation}).registerSession(module, user, workstation);
        return true;
    } catch (const DbError &error) {
        ui::showMessage(error.message(), m_values.appTitle, ui::Icon::Critical);
        return false;
    }
}

// --- numbering and stock -----------------------------------------------------------

qint32 BaseClass::nextNumber(const NumberRequest &request)
{
    return Numbering(database()).next(request);
}

void BaseClass::updateStock(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear)
{
    StockBook(database()).update(lines, sign, fiscalYear);
}

StockCheck BaseClass::stockAvailable(int, double quantity, qint64 itemId)
{
    const double available = StockBook(database()).available(itemId, m_values.fiscalYearCode);
    return {available, available >= quantity};
}

qint32 BaseClass::writeStockMovement(const StockMovementRequest &request)
{
    return StockBook(database()).writeMovement(request, m_values.fiscalYearCode);
}

// --- look-ups and decoding -------------------------------------------------------------

QString BaseClass::openLookup(int, const LookupFilter &)
{
    clearLookupResults();
    return kNotAvailable;
}

void BaseClass::openCustomerLookup() { clearLookupResults(); }
void BaseClass::openSupplierLookup() { clearLookupResults(); }
void BaseClass::openArticleLookup() { clearLookupResults(); }
void BaseClass::openAgentLookup() { clearLookupResults(); }
void BaseClass::openPriceListLookup() { clearLookupResults(); }
void BaseClass::openImageLookup() { clearLookupResults(); }
void BaseClass::openMaterialLookup() { clearLookupResults(); }
void BaseClass::openServiceLookup() { clearLookupResults(); }
void BaseClass::openCarrierLookup() { clearLookupResults(); }
void BaseClass::openBillOfMaterialsLookup() { clearLookupResults(); }

QString BaseClass::decodeCode(const QString &keyField, const QString &source, const QString &table,
                              const QString &fieldShown, bool textKey)
{
    QVariant key;
    if (textKey) {
        if (source.isEmpty())
            return {};
        key = source;
    } else {
        bool ok = false;
        const qlonglong id = source.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        key = id;
    }
    const QVariant value = Sql::value(database(),
                                      QStringLiteral("SELECT %1 FROM data.%2 WHERE %3 = ? LIMIT 1")
                                          .arg(Sql::identifier(fieldShown), Sql::identifier(table),
                                               Sql::identifier(keyField)),
                                      {key});
    return FormFields::displayText(value);
}

// --- printing ----------------------------------------------------------------------------

PrintCurrency BaseClass::choosePrintCurrency()
{
    clearLookupResults();
    m_lookup[0] = QStringLiteral("Annulla");
    return {QStringLiteral("Annulla"), 1.0, 2};
}

void BaseClass::declareRecord(const QString &prefix, const QSqlRecord &record, ReportJob &job, bool asFields)
{
    for (int i = 0; i < record.count(); ++i) {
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
    return print ? job.printTableLine() : 0;
}

int BaseClass::declarePartyVariables(const QString &partyKind, qint64 partyId, ReportJob &job)
{
    const QString table = partyKind.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Fornitori")
                                                                                          : QStringLiteral("Clienti");
    const auto rows = Sql::records(database(), QStringLiteral("SELECT * FROM data.%1 WHERE id = ?").arg(table), {partyId});
    if (rows.isEmpty())
        return 0;
    declareRecord(QStringLiteral("Anagrafica"), rows.first(), job, false);
    return 0;
}

int BaseClass::declareDueDateVariables(const QString &, const QString &, qint64, ReportJob &)
{
    return 0;
}

// --- menu ------------------------------------------------------------------------------------

QObject *BaseClass::registryForm(const QString &)
{
    return nullptr;
}

QObject *BaseClass::tableEditorForm()
{
    return nullptr;
}

void BaseClass::setTableId(int tableId)
{
    m_tableId = tableId;
    clearLookupResults();
    m_lookup[0] = QStringLiteral("Annulla Apertura");
}

} // namespace amb::base

AMB_MODULE("base.baseclass", amb::base::BaseClass)
