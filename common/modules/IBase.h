#pragma once

#include "AmbrivoModules.h"
#include "PrintCurrency.h"
#include "StockMovement.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class QLineEdit;
class QLabel;
class QWidget;

namespace amb {

class ReportJob;

// ---------------------------------------------------------------------------
// Values the members below take and give.

enum class LockMode { Test = 0, Edit = 1, Delete = 2, Release = 3 };
enum class KeyType { Number = 0, Text = 1, Date = 2 };

// One slot of a lock key; ":_:" marks a slot that is not used.
struct LockKey
{
    QString value = QStringLiteral(":_:");
    QString field = QStringLiteral(":_:");
    KeyType type = KeyType::Number;
};

struct LockRequest
{
    LockMode mode = LockMode::Test;
    QString module;      // "MODULO FATTURE", "AMBRIVO V", ...
    QString description; // what is held, as the lock registry shows it
    QString table;
    std::array<LockKey, 3> keys;
    QString databasePath = QStringLiteral(":_:"); // ":_:" means data.mdb
};

// Who holds a lock another user asked for.
struct LockHolder
{
    QString user;
    QString workstation;
    QString module;
    QString description;
    QString since;
};

// Numbering: register type "*" (documents) or "M" (warehouse movements).
struct NumberRequest
{
    QString registerType = QStringLiteral("*");
    QString code;          // the kind's stem ("FATVE") or the causal's code
    QString fiscalYear;
    int typeNumber = 0;    // 0 DDT, 1 movement, 2 RESO, 3 PREV, 4 FATAC, 5 FATVE, 6 FATPRO, 7 FATSE, 8 FATNC, 9 FATND, 10 ORDAC, 11 ORDVE
    QString causalTable;   // "" or "CauMag"
    QString documentsTable; // the table whose NumInt the register hands out
    bool commit = false;   // false: only read the next number
};

struct StockCheck
{
    double available = 0.0;
    bool enough = true;
};

// The movement the wizard asks for: the rows of a source document moved
// under a warehouse causal.
struct StockMovementRequest
{
    QString sourceKindName;  // "D.D.T.", "Ordine Cliente", ...
    QString sourceDataReg;   // the source's registration date, ISO or dd/MM/yyyy
    QString sourceNumero;
    qint64 sourceNumInt = 0;
    QString sourceRowsTable; // "DDTRig", "ORDVERig", ...
    QString movementDate;    // dd/MM/yyyy as typed
    QString causalCode;
    QString causalType;      // "T" or one row type
};

// Look-up numbers of OpenLookup.
namespace lookup {
inline constexpr int Zones = 0;
inline constexpr int Units = 1;
inline constexpr int PaymentTypes = 2;
inline constexpr int VatCodes = 5;
inline constexpr int DocumentCausals = 7;
inline constexpr int FiscalYears = 9;
inline constexpr int Depots = 12;
inline constexpr int PaymentMethods = 16;
inline constexpr int States = 21;
inline constexpr int Provinces = 22;
inline constexpr int PostalCodes = 23;
inline constexpr int WarehouseCausals = 24;
inline constexpr int ArticlePrices = 25;
inline constexpr int MaterialPrices = 26;
inline constexpr int ServicePrices = 27;
} // namespace lookup

// A look-up's filter as values: column = value pairs, all of which must
// hold. An empty filter shows the whole table.
struct LookupFilter
{
    QList<QPair<QString, QVariant>> equals;
    bool isEmpty() const { return equals.isEmpty(); }
};

// ---------------------------------------------------------------------------
// The base object: the one service object of the suite, made by the shell
// and handed to every module as its ObjBase. Programs and modules reach the
// base module only through this interface.

class AMB_MODULES_EXPORT IBase
{
public:
    virtual ~IBase();

    // --- values fixed at start-up and login -------------------------------
    struct Values
    {
        QString appTitle;
        QString programFolder;
        QString dataFolder;
        QString dataDbPath;
        QString localDbPath;
        QString userDbPath;
        QString dbConnect;
        int installType = 0;
        QString workstation;
        QString userCode;
        QString fiscalYearCode;
        bool isAdministrator = false;
        QString baseCurrency;
        int baseDecimals = 0;
        double euroRate = 0.0;
        int euroDecimals = 2;
        bool warehousePresent = false;
        bool invoicingPresent = false;
        bool paymentsPresent = false;
    };
    virtual Values &values() = 0;
    const Values &values() const { return const_cast<IBase *>(this)->values(); }

    // Results of the last look-up or choice ("" when nothing was chosen).
    virtual QString lookupResult(int which = 1) const = 0;
    virtual void setLookupResult(int which, const QString &value) = 0;

    // The workstation's connection on user.mdb ("usr"), data.mdb ("data") and
    // locdata.mdb ("main"), opened on first use from the paths and the connect
    // string above. Throws DbError when it cannot be opened.
    virtual QSqlDatabase database() = 0;
    // Forgets the connection (the next call of database() opens it again).
    virtual void closeDatabase() = 0;

    // --- windows ------------------------------------------------------------
    virtual int openFormsCount() const = 0;
    virtual void setOpenFormsCount(int count) = 0;
    virtual int editingFormsCount() const = 0;
    virtual void setEditingFormsCount(int count) = 0;
    virtual void registerForm(QWidget *window) = 0;
    virtual void registerWindowHandle(qintptr handle) = 0;
    virtual void notifyFormClosed() = 0;
    virtual void setMainForm(QWidget *window) = 0;
    virtual QWidget *mainForm() const = 0;
    virtual void prepareWindow(QWidget *window) = 0;
    virtual void selectControl(QWidget *control) = 0;
    // Empties the input controls of a panel.
    virtual void setupPanel(QWidget *panel) = 0;
    // The record's columns into the window's controls of the same names
    // (letter case ignored), and back into the row of `table` that `key` names.
    virtual void loadFormFields(QWidget *window, const QSqlRecord &record) = 0;
    virtual void saveFormFields(QWidget *window, const QString &table, const QVariantMap &key) = 0;
    virtual void editLongText(QWidget *textBox) = 0;
    virtual void showPicture(QLabel *picture, QLineEdit *pathBox, const QString &path) = 0;
    virtual void browseFolder(QWidget *window, QLineEdit *target) = 0;

    // --- key filters: the result replaces the typed character, 0 swallows it -
    virtual int filterDigitKey(int key) = 0;
    virtual int filterNumberKey(int key, bool fromKeypad = false) = 0;
    virtual int filterTextKey(int key) = 0;

    // --- currency -------------------------------------------------------------
    // Converts a typed amount (euro to lire when `euroToLire`, else lire to
    // euro) and gives it as plain number text; "0" for empty or bad text.
    virtual QString convertCurrency(const QString &amount, bool euroToLire) = 0;

    // --- lock registry --------------------------------------------------------
    // True when granted. A refused edit or delete tells the user who holds the record.
    virtual bool lockRecord(const LockRequest &request) = 0;
    // Who holds what `request` names, when another user does.
    virtual std::optional<LockHolder> lockHolder(const LockRequest &request) = 0;
    virtual bool registerSession(const QString &module, const QString &user, const QString &workstation) = 0;

    // --- numbering and stock ----------------------------------------------------
    // Throws DbError on failure. With commit, the number is taken inside the
    // caller's transaction when there is one, so a rollback gives it back.
    virtual qint32 nextNumber(const NumberRequest &request) = 0;
    virtual void updateStock(const QList<StockLine> &lines, QChar sign, const QString &fiscalYear) = 0;
    virtual StockCheck stockAvailable(int rowNumber, double quantity, qint64 itemId) = 0;
    // Writes the movement of a source document's rows; its number, 0 when none was written.
    virtual qint32 writeStockMovement(const StockMovementRequest &request) = 0;

    // --- look-ups and decoding ------------------------------------------------
    // Shows the numbered look-up; "" when it was shown, otherwise why not.
    virtual QString openLookup(int number, const LookupFilter &filter = {}) = 0;
    virtual void openCustomerLookup() = 0;
    virtual void openSupplierLookup() = 0;
    virtual void openArticleLookup() = 0;
    virtual void openAgentLookup() = 0;
    virtual void openPriceListLookup() = 0;
    virtual void openImageLookup() = 0;
    virtual void openMaterialLookup() = 0;
    virtual void openServiceLookup() = 0;
    virtual void openCarrierLookup() = 0;
    virtual void openBillOfMaterialsLookup() = 0;
    // The `fieldShown` column of the data.mdb row of `table` whose key
    // (`Codice` when textKey, else `id`) equals `source`; "" when none.
    virtual QString decodeCode(const QString &keyField, const QString &source, const QString &table,
                               const QString &fieldShown, bool textKey) = 0;

    // --- printing ---------------------------------------------------------------
    // The print-currency list, over `owner` (the window the user prints
    // from; without one the active window, else the main window). None when
    // the user gives up the choice. Throws Error when the currency chosen
    // cannot be handed on readably in the look-up results.
    virtual std::optional<PrintCurrency> choosePrintCurrency(QWidget *owner = nullptr) = 0;
    virtual void prepareReport(ReportJob &job) = 0;
    virtual void declareReportVariables(const QString &table, const QSqlRecord &record, ReportJob &job) = 0;
    // Declares the row's columns as fields; with `print` also prints it as a table line.
    virtual int declareReportFields(const QString &table, const QSqlRecord &record, ReportJob &job, bool print) = 0;
    virtual int declarePartyVariables(const QString &partyKind, qint64 partyId, ReportJob &job) = 0;
    // The due dates of the stored document, their amounts in euro and in
    // the print currency (base/DueDates.h).
    virtual int declareDueDateVariables(const QString &printKind, const QString &dataReg, qint64 numInt,
                                        const PrintCurrency &currency, ReportJob &job) = 0;

    // --- menu ---------------------------------------------------------------------
    // The registry windows ("CustomersForm" ... "ImagesForm") and the code-table
    // editor, as objects with a Show member; null when not available.
    virtual QObject *registryForm(const QString &member) = 0;
    virtual QObject *tableEditorForm() = 0;
    virtual void setTableName(const QString &table) = 0;
    virtual void setTableLayoutIndex(int index) = 0;
    virtual void setTableEditorFlag(int flag) = 0;
    // Decides whether the editor opens; "Annulla Apertura" in LookupResult when it declines.
    virtual void setTableId(int tableId) = 0;
};

} // namespace amb

#define AMB_IBASE_IID "ambrivo.IBase/1.0"
Q_DECLARE_INTERFACE(amb::IBase, AMB_IBASE_IID)
