/*
 * Declares the base object, which implements IBase and exposes its session values, look-up results
 * and table-editor settings as Qt properties so they can be set and read by name. Most properties
 * map onto one field of m_values through a getter/setter macro. The look-up slots and table
 * settings have their own accessors. The Q_INVOKABLE form methods let the menu reach registry
 * windows by name. The private helpers share the three look-up slots, the main form and the
 * registry handle map with the public calls.
 */
#pragma once

#include "FormHandle.h"
#include "IBase.h"
#include "LookupCatalog.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace amb::base {

// The base object ("base.baseclass"): the shared service object of the suite.
// Its values are also properties, so that programs and modules can set and
// read them by name.
class BaseClass : public QObject, public IBase
{
    Q_OBJECT
    Q_INTERFACES(amb::IBase)

    Q_PROPERTY(QString AppTitle READ getAppTitle WRITE setAppTitle)
    Q_PROPERTY(QString ProgramFolder READ getProgramFolder WRITE setProgramFolder)
    Q_PROPERTY(QString DataFolder READ getDataFolder WRITE setDataFolder)
    Q_PROPERTY(QString DataDbPath READ getDataDbPath WRITE setDataDbPath)
    Q_PROPERTY(QString LocalDbPath READ getLocalDbPath WRITE setLocalDbPath)
    Q_PROPERTY(QString UserDbPath READ getUserDbPath WRITE setUserDbPath)
    Q_PROPERTY(QString DbConnect READ getDbConnect WRITE setDbConnect)
    Q_PROPERTY(int InstallType READ getInstallType WRITE setInstallType)
    Q_PROPERTY(QString Workstation READ getWorkstation WRITE setWorkstation)
    Q_PROPERTY(QString UserCode READ getUserCode WRITE setUserCode)
    Q_PROPERTY(QString FiscalYearCode READ getFiscalYearCode WRITE setFiscalYearCode)
    Q_PROPERTY(bool IsAdministrator READ getIsAdministrator WRITE setIsAdministrator)
    Q_PROPERTY(QString BaseCurrency READ getBaseCurrency WRITE setBaseCurrency)
    Q_PROPERTY(int BaseDecimals READ getBaseDecimals WRITE setBaseDecimals)
    Q_PROPERTY(double EuroRate READ getEuroRate WRITE setEuroRate)
    Q_PROPERTY(int EuroDecimals READ getEuroDecimals WRITE setEuroDecimals)
    Q_PROPERTY(bool WarehousePresent READ getWarehousePresent WRITE setWarehousePresent)
    Q_PROPERTY(bool InvoicingPresent READ getInvoicingPresent WRITE setInvoicingPresent)
    Q_PROPERTY(bool PaymentsPresent READ getPaymentsPresent WRITE setPaymentsPresent)
    Q_PROPERTY(QString LookupResult READ getLookupResult WRITE setLookupResult1)
    Q_PROPERTY(QString LookupResult2 READ getLookupResult2 WRITE setLookupResult2)
    Q_PROPERTY(QString LookupResult3 READ getLookupResult3 WRITE setLookupResult3)
    Q_PROPERTY(int OpenFormsCount READ openFormsCount WRITE setOpenFormsCount)
    Q_PROPERTY(int EditingFormsCount READ editingFormsCount WRITE setEditingFormsCount)
    Q_PROPERTY(QString TableName READ tableName WRITE setTableName)
    Q_PROPERTY(int TableLayoutIndex READ tableLayoutIndex WRITE setTableLayoutIndex)
    Q_PROPERTY(int TableEditorFlag READ tableEditorFlag WRITE setTableEditorFlag)
    Q_PROPERTY(int TableId READ tableId WRITE setTableId)

public:
    // Gives each instance its own database connection name.
    BaseClass();
    // Deletes the registry form handles and the table editor before closing the connection.
    ~BaseClass() override;

// Each use defines getName and setName over one field of m_values, matching the READ and WRITE
// names in the properties above. For example, (double, EuroRate, euroRate) gives getEuroRate() and
// setEuroRate() on m_values.euroRate. The setters store values without any check.
#define AMB_BASE_VALUE(Type, Name, field)                                                                              \
    Type get##Name() const { return m_values.field; }                                                                  \
    void set##Name(Type value) { m_values.field = value; }
    // The paths and connect string are read only when database() opens a connection, so changing
    // them has no effect on one that is already open.
    AMB_BASE_VALUE(QString, AppTitle, appTitle)
    AMB_BASE_VALUE(QString, ProgramFolder, programFolder)
    AMB_BASE_VALUE(QString, DataFolder, dataFolder)
    AMB_BASE_VALUE(QString, DataDbPath, dataDbPath)
    AMB_BASE_VALUE(QString, LocalDbPath, localDbPath)
    AMB_BASE_VALUE(QString, UserDbPath, userDbPath)
    AMB_BASE_VALUE(QString, DbConnect, dbConnect)
    AMB_BASE_VALUE(int, InstallType, installType)
    AMB_BASE_VALUE(QString, Workstation, workstation)
    AMB_BASE_VALUE(QString, UserCode, userCode)
    AMB_BASE_VALUE(QString, FiscalYearCode, fiscalYearCode)
    AMB_BASE_VALUE(bool, IsAdministrator, isAdministrator)
    AMB_BASE_VALUE(QString, BaseCurrency, baseCurrency)
    AMB_BASE_VALUE(int, BaseDecimals, baseDecimals)
    AMB_BASE_VALUE(double, EuroRate, euroRate)
    AMB_BASE_VALUE(int, EuroDecimals, euroDecimals)
    AMB_BASE_VALUE(bool, WarehousePresent, warehousePresent)
    AMB_BASE_VALUE(bool, InvoicingPresent, invoicingPresent)
    AMB_BASE_VALUE(bool, PaymentsPresent, paymentsPresent)
#undef AMB_BASE_VALUE
    QString getLookupResult() const { return m_lookup[0]; }
    // LookupResult2 and LookupResult3 are slots 1 and 2; LookupResult is slot 0, the same as
    // lookupResult(1).
    QString getLookupResult2() const { return m_lookup[1]; }
    QString getLookupResult3() const { return m_lookup[2]; }
    // A property's WRITE accessor takes one argument, so each slot has its own setter next to
    // setLookupResult(which, value).
    void setLookupResult1(const QString &value) { m_lookup[0] = value; }
    void setLookupResult2(const QString &value) { m_lookup[1] = value; }
    void setLookupResult3(const QString &value) { m_lookup[2] = value; }
    // The table name and layout index are read by setTableId() when it sets up the editor.
    QString tableName() const { return m_tableName; }
    int tableLayoutIndex() const { return m_tableLayoutIndex; }
    int tableEditorFlag() const { return m_tableEditorFlag; }
    // Holds the last value passed to setTableId(), even one it refused; -1 before any call.
    int tableId() const { return m_tableId; }

    // IBase
    Values &values() override { return m_values; }
    // which counts from 1; values outside 1-3 read as an empty string.
    QString lookupResult(int which = 1) const override;
    void setLookupResult(int which, const QString &value) override;
    // Returns the open connection under this object's name, opening it first if needed.
    QSqlDatabase database() override;
    void closeDatabase() override;

    // Both counts are stored as callers set them; nothing in the base object changes them.
    int openFormsCount() const override { return m_openForms; }
    void setOpenFormsCount(int count) override { m_openForms = count; }
    int editingFormsCount() const override { return m_editingForms; }
    void setEditingFormsCount(int count) override { m_editingForms = count; }
    // Null and duplicate windows are ignored.
    void registerForm(QWidget *window) override;
    void registerWindowHandle(qintptr handle) override;
    // Drops deleted or hidden windows, whichever window makes the call.
    void notifyFormClosed() override;
    void setMainForm(QWidget *window) override;
    // Null once the main window has been deleted.
    QWidget *mainForm() const override { return m_mainForm; }
    // Centres the window over the main form, or over the screen, and gives it the program icon.
    void prepareWindow(QWidget *window) override;
    void selectControl(QWidget *control) override;
    void setupPanel(QWidget *panel) override;
    void loadFormFields(QWidget *window, const QSqlRecord &record) override;
    void saveFormFields(QWidget *window, const QString &table, const QVariantMap &key) override;
    void editLongText(QWidget *textBox) override;
    void showPicture(QLabel *picture, QLineEdit *pathBox, const QString &path) override;
    void browseFolder(QWidget *window, QLineEdit *target) override;

    int filterDigitKey(int key) override;
    // fromKeypad defaults to false; both values are passed on to KeyFilters.
    int filterNumberKey(int key, bool fromKeypad = false) override;
    int filterTextKey(int key) override;
    // Unparsable amounts count as 0.
    QString convertCurrency(const QString &amount, bool euroToLire) override;

    // True when the lock is acquired or a release goes through. On failure an edit or delete
    // request shows who holds the record.
    bool lockRecord(const LockRequest &request) override;
    std::optional<LockHolder> lockHolder(const LockRequest &request) override;
    bool registerSession(const QString &module, const QString &user, const QString &workstation) override;

    qint32 nextNumber(const NumberRequest &request) override;
    void updateStock(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear) override;
    // The check uses the current fiscal year; rowNumber does not enter the result.
    StockCheck stockAvailable(int rowNumber, double quantity, qint64 itemId) override;
    qint32 writeStockMovement(const StockMovementRequest &request) override;

    // Returns "" once the look-up was shown, chosen or cancelled, and otherwise the reason it was
    // not.
    QString openLookup(int number, const LookupFilter &filter = {}) override;
    void openCustomerLookup() override;
    void openSupplierLookup() override;
    void openArticleLookup() override;
    void openAgentLookup() override;
    void openPriceListLookup() override;
    // Puts the full path of the chosen picture in LookupResult.
    void openImageLookup() override;
    void openMaterialLookup() override;
    void openServiceLookup() override;
    void openCarrierLookup() override;
    void openBillOfMaterialsLookup() override;
    // Returns "" for an empty text key or a number that does not parse, without querying.
    QString decodeCode(const QString &keyField, const QString &source, const QString &table,
                       const QString &fieldShown, bool textKey) override;

    // nullopt when cancelled, when there are no currencies or after a database error; LookupResult
    // then holds the cancelled code.
    std::optional<PrintCurrency> choosePrintCurrency(QWidget *owner = nullptr) override;
    void prepareReport(ReportJob &job) override;
    void declareReportVariables(const QString &table, const QSqlRecord &record, ReportJob &job) override;
    int declareReportFields(const QString &table, const QSqlRecord &record, ReportJob &job, bool print) override;
    // Declares the party under the "Anagrafica." prefix and returns 0.
    int declarePartyVariables(const QString &partyKind, qint64 partyId, ReportJob &job) override;
    int declareDueDateVariables(const QString &printKind, const QString &dataReg, qint64 numInt,
                                const PrintCurrency &currency, ReportJob &job) override;

    // nullptr for unknown names; otherwise the same handle on every call for a name.
    QObject *registryForm(const QString &member) override;
    QObject *tableEditorForm() override;
    void setTableName(const QString &table) override { m_tableName = table; }
    void setTableLayoutIndex(int index) override { m_tableLayoutIndex = index; }
    void setTableEditorFlag(int flag) override { m_tableEditorFlag = flag; }
    // Opens the table editor on a table, or refuses and writes "Annulla Apertura" into
    // LookupResult. TableName and TableLayoutIndex must be set first.
    void setTableId(int tableId) override;

    // Registry windows by name, as the menu reads them.
    Q_INVOKABLE QObject *CustomersForm() { return registryForm(QStringLiteral("CustomersForm")); }
    // Q_INVOKABLE makes these callable through the meta-object by name. Each returns the handle
    // that registryForm() keeps for that name.
    Q_INVOKABLE QObject *SuppliersForm() { return registryForm(QStringLiteral("SuppliersForm")); }
    Q_INVOKABLE QObject *ArticlesForm() { return registryForm(QStringLiteral("ArticlesForm")); }
    Q_INVOKABLE QObject *AgentsForm() { return registryForm(QStringLiteral("AgentsForm")); }
    Q_INVOKABLE QObject *MaterialsForm() { return registryForm(QStringLiteral("MaterialsForm")); }
    Q_INVOKABLE QObject *ServicesForm() { return registryForm(QStringLiteral("ServicesForm")); }
    Q_INVOKABLE QObject *CarriersForm() { return registryForm(QStringLiteral("CarriersForm")); }
    Q_INVOKABLE QObject *PriceListsForm() { return registryForm(QStringLiteral("PriceListsForm")); }
    Q_INVOKABLE QObject *ImagesForm() { return registryForm(QStringLiteral("ImagesForm")); }
    // Returns the current editor, or null; setTableId() is what creates it.
    Q_INVOKABLE QObject *TableEditorForm() { return tableEditorForm(); }

private:
    // Blanks all three look-up slots.
    void clearLookupResults();
    // Shows a look-up and puts the chosen row's results in LookupResult 1-3;
    // "" when it was shown, else why not.
    QString runLookup(const std::optional<LookupSource> &source, const LookupFilter &filter);
    // Runs a registry look-up and shows any reason it could not as a critical message.
    void runRegistryLookup(const QString &kind);
    // Declares each column as "prefix.column", as report fields when asFields is set and as
    // variables otherwise.
    void declareRecord(const QString &prefix, const QSqlRecord &record, ReportJob &job, bool asFields);

    // The session values behind the macro properties.
    Values m_values;
    // The three look-up results, read as LookupResult, LookupResult2 and LookupResult3.
    QString m_lookup[3];
    int m_openForms = 0;
    int m_editingForms = 0;
    // Guarded pointers, pruned by notifyFormClosed().
    QList<QPointer<QWidget>> m_forms;
    // Window handles, each stored once.
    QList<qintptr> m_handles;
    // The parent of the base object's own dialogs: the window of `owner`
    // when the caller names it, else the active window, else the main window.
    QWidget *dialogOwner(QWidget *owner = nullptr) const;
    // Centres `window` over `owner` when it is shown, else over the screen,
    // whole within the screen, with the program's icon.
    void placeOver(QWidget *window, const QWidget *owner) const;

    // Fallback owner and centring reference for the base object's windows.
    QPointer<QWidget> m_mainForm;
    // Unique per instance; the key for QSqlDatabase and Session.
    QString m_connectionName;
    QString m_tableName;
    int m_tableLayoutIndex = 0;
    int m_tableEditorFlag = 0;
    int m_tableId = -1;
    // Handles by canonical name, parented to this object, created on first request.
    QMap<QString, FormHandle *> m_registryForms;
    // The one table editor, which deletes itself on close and so turns this null.
    QPointer<QWidget> m_tableEditor;
};

} // namespace amb::base
