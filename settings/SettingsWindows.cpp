/*
 * Gives each settings window a menu key and builds the window only when it is first asked for.
 * form() makes one FormHandle per key on its first call and keeps it in m_forms; the handle builds
 * the window through create(), which picks the class from the key. create() shows a database error
 * as a message box and returns null. Otherwise it sizes the window and passes it to the base
 * object. The destructor deletes every handle it made.
 */
#include "SettingsWindows.h"

#include "DatiAzienda.h"
#include "Database.h"
#include "Dialogs.h"
#include "FormHandle.h"
#include "Importazione.h"
#include "Localita.h"
#include "MainWindowTools.h"
#include "ModPaga.h"
#include "Numeratori.h"

namespace amb::settings {

namespace {
// The keys are the main window tools' own, written once in their table.
QString keyOf(std::string_view key)
{
    // A string_view need not end in a NUL, so its length is passed explicitly.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Built once, when the program starts, from the main window tools' own keys.
const QString kCompany = keyOf(mainWindowKey("BAzienda"));
const QString kPayments = keyOf(mainWindowKey("BModPag"));
const QString kNumbering = keyOf(mainWindowKey("BNumeratori"));
const QString kPlaces = keyOf(mainWindowKey("BLoc"));
const QString kImport = keyOf(mainWindowKey("BImporta"));
} // namespace

SettingsWindows::SettingsWindows(IBase *base, QString programTitle, QObject *parent)
    : QObject(parent)
    , m_base(base)
    , m_programTitle(std::move(programTitle))
{
}

SettingsWindows::~SettingsWindows()
{
    // The windows call the base object as they close: they go now.
    qDeleteAll(m_forms);
}

QStringList SettingsWindows::keys()
{
    return {kCompany, kPayments, kNumbering, kPlaces, kImport};
}

FormHandle *SettingsWindows::form(const QString &key)
{
    // A key outside the list gets null and adds no entry to m_forms.
    if (!keys().contains(key))
        return nullptr;
    // operator[] adds a null entry on first use; the reference lets the new handle be stored in
    // that same entry.
    FormHandle *&handle = m_forms[key];
    if (!handle)
        handle = new FormHandle([this, key] { return create(key); });
    return handle;
}

QWidget *SettingsWindows::create(const QString &key)
{
    QWidget *window = nullptr;
    try {
        if (key == kCompany)
            window = new DatiAzienda(m_base);
        else if (key == kPayments)
            window = new ModPaga(m_base);
        else if (key == kNumbering)
            window = new Numeratori(m_base);
        else if (key == kPlaces)
            window = new Localita(m_base, m_programTitle);
        else if (key == kImport)
            window = new Importazione(m_base, m_programTitle);
    } catch (const DbError &error) {
        // A window whose constructor throws DbError is never shown; the user sees the error over
        // the main form instead.
        ui::showMessage(error.shown(), m_base->values().appTitle, ui::Icon::Critical, ui::Button::Ok,
                        ui::Button::NoButton, m_base->mainForm());
        return nullptr;
    }
    if (!window)
        return nullptr;
    // A RecordForm sizes itself to its contents; any other window takes its size hint.
    if (auto *form = qobject_cast<RecordForm *>(window))
        form->fitToContents();
    else
        window->resize(window->sizeHint());
    m_base->prepareWindow(window);
    return window;
}

} // namespace amb::settings
