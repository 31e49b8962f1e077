/*
 * Turns a main-window menu key into a Command and carries it out. commandOf checks the key against
 * fixed tables in a set order: code tables, the program's own commands, settings windows, registry
 * windows, then module windows and document kinds. A key found in two tables therefore gets the
 * first match. run first insists on a fiscal year, then holds a wait cursor and hands the Command
 * to helpers that reach the base object, the three module objects and the settings windows held in
 * the shared Generale state. Failures become message boxes over the main window, except in
 * openSimpleTable, which returns its error text to the caller.
 */
#include "MenuDispatcher.h"

#include "AboutForm.h"
#include "AutoComp.h"
#include "Dialogs.h"
#include "DocumentKinds.h"
#include "FormHandle.h"
#include "LockViewer.h"
#include "MainWindowTools.h"
#include "ModuleLoader.h"
#include "ProgramSettings.h"
#include "ServerSettingsForm.h"
#include "SettingsWindows.h"
#include "Shell.h"
#include "WaitCursor.h"
#include "WindowFitting.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <iterator>

namespace amb::shell {

namespace {

// Shown by showForm whenever the window object to show is null, whether the module object, its
// member or the wizard handle was missing.
const QString kObjectNotSet = QStringLiteral("Variabile oggetto o variabile del blocco With non impostata");

using Command = MenuDispatcher::Command;

// One module window: its menu key, which of the three module objects in Generale holds it, the
// property name that yields the window object, and whether Show gets an argument.
struct ModuleWindow
{
    std::string_view key;
    // openModuleWindow picks objZelbo for 0, objVelto for 1 and objKrenna for any other value.
    int module; // 0 warehouse, 1 invoicing, 2 payments
    const char *member;
    // True only for the BAperGiac row; openModuleWindow then passes QVariantList{1} to Show, and
    // an empty list otherwise.
    bool modal;
};

// Searched linearly by entryOf, so if a key were listed twice the first row would win.
const ModuleWindow kModuleWindows[] = {
    {mainWindowKey("BDDT"), 0, "objddt", false},
    {mainWindowKey("BMovMaga"), 0, "objmovmaga", false},
    {mainWindowKey("BRESO"), 0, "objreso", false},
    {mainWindowKey("BCauMag"), 0, "objcaumag", false},
    {mainWindowKey("BAperGiac"), 0, "objapergiac", true},
    {mainWindowKey("BDistinta"), 0, "objdistinta", false},
    {mainWindowKey("BGiacArt"), 0, "objgiacenze", false},
    {mainWindowKey("BInventa"), 0, "objinventario", false},
    {mainWindowKey("BGestGiac"), 0, "objgestgiac", false},
    {mainWindowKey("BStat"), 1, "objgraf", false},
    {mainWindowKey("BAgRiep"), 1, "objriepage", false},
    {mainWindowKey("BORDAC"), 2, "objORDAC", false},
    {mainWindowKey("BORDVE"), 2, "objORDVE", false},
    {mainWindowKey("BSCAD"), 2, "objSCAD", false},
};

// The quotes: the warehouse module's where both it and the payments module
// are there, the payments module's otherwise.
constexpr std::string_view kQuotesKey = mainWindowKey("BPREV");

// Maps a menu key to the name passed to the base object's registryForm.
struct RegistryWindow
{
    std::string_view key;
    const char *member;
};

const RegistryWindow kRegistryWindows[] = {
    {mainWindowKey("BClienti"), "CustomersForm"}, {mainWindowKey("BFornitori"), "SuppliersForm"},
    {mainWindowKey("BArticoli"), "ArticlesForm"}, {mainWindowKey("BAgenti"), "AgentsForm"},
    {mainWindowKey("BMateriali"), "MaterialsForm"}, {mainWindowKey("BServizi"), "ServicesForm"},
    {mainWindowKey("BVettori"), "CarriersForm"}, {mainWindowKey("BListini"), "PriceListsForm"},
    {mainWindowKey("BGestImm"), "ImagesForm"},
};

// The keys of the program's own windows and steps.
struct ProgramCommand
{
    std::string_view key;
    Command command;
};

// commandOf checks this table second, after the code tables, and returns the Command listed here
// directly.
const ProgramCommand kProgramCommands[] = {
    {mainWindowKey("BGestLoc"), Command::LockViewer}, {mainWindowKey("BCS"), Command::ServerSettings},
    {mainWindowKey("BInfo"), Command::About},         {mainWindowKey("BAUTOCOMP"), Command::Wizard},
    {mainWindowKey("BRicEsercizio"), Command::FiscalYear}, {mainWindowKey("BHELP"), Command::Help},
    {mainWindowKey("BQuorbel"), Command::WebSite},
};

// QString's operator== is case-sensitive and does not fold accents, so keys that differ only in
// letter case or accents do not match.
bool keyIs(const QString &key, std::string_view name)
{
    return key == QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The entry of `entries` whose key is `key`; null for none.
template <class Entries>
auto entryOf(const Entries &entries, const QString &key) -> decltype(&*std::begin(entries))
{
    // The first matching entry wins. The pointer returned points into a static or namespace-scope
    // table, so it stays valid after the call.
    for (const auto &entry : entries) {
        if (keyIs(key, entry.key))
            return &entry;
    }
    // Callers treat null as "not in this table" and move on to the next test.
    return nullptr;
}

} // namespace

const QList<MenuDispatcher::CodeTable> &MenuDispatcher::codeTables()
{
    // Built on the first call and shared afterwards. Each row gives the key, table name, tableId,
    // layoutIndex, caption and userDatabase; only the Gestione Accessi row has userDatabase set.
    static const QList<CodeTable> tables = {
        {mainWindowKey("BZone"), "zone", 0, 0, "Tabella Zone", false},
        {mainWindowKey("BUM"), "um", 1, 0, "Tabella Unità di Misura", false},
        {mainWindowKey("BTipiPag"), "tipopag", 2, 2, "Tabella Tipi di Pagamento", false},
        {mainWindowKey("BAttivita"), "attivita", 3, 0, "Tabella Attività", false},
        {mainWindowKey("BSettMerc"), "settmerc", 4, 0, "Tabella Settori Merceologici", false},
        {mainWindowKey("BIVA"), "iva", 5, 5, "Tabella Codici ed Aliquote I.V.A.", false},
        {mainWindowKey("BAccessi"), "password", 6, 6, "Gestione Accessi", true},
        {mainWindowKey("BCauDoc"), "causalidoc", 7, 0, "Causali Documenti", false},
        {mainWindowKey("BCatCli"), "catcli", 8, 0, "Categoria Clienti", false},
        {mainWindowKey("BEsercizio"), "esercizio", 9, 9, "Esercizi Azienda", false},
        {mainWindowKey("BValute"), "Valute", 10, 10, "Tabella Valute", false},
        {mainWindowKey("BBanche"), "banche", 11, 11, "Coordinate Bancarie", false},
        {mainWindowKey("BDepositi"), "depositi", 12, 12, "Depositi", false},
        {mainWindowKey("BCatArt"), "catart", 13, 0, "Categoria Articoli", false},
        {mainWindowKey("BCatFor"), "catfor", 14, 0, "Categoria Fornitori", false},
        {mainWindowKey("BCatAge"), "catage", 15, 0, "Categoria Agenti", false},
        {mainWindowKey("BCatMat"), "catmat", 16, 0, "Categoria Materiali", false},
        {mainWindowKey("BCatSer"), "catser", 17, 0, "Categoria Servizi", false},
    };
    return tables;
}

MenuDispatcher::Command MenuDispatcher::commandOf(const QString &key)
{
    // Order matters: a key found by an earlier test never reaches a later one, and a key found by
    // none returns Nothing.
    if (entryOf(codeTables(), key))
        return Command::CodeTable;
    if (const ProgramCommand *own = entryOf(kProgramCommands, key))
        return own->command;
    if (settings::SettingsWindows::keys().contains(key))
        return Command::SettingsWindow;
    if (entryOf(kRegistryWindows, key))
        return Command::RegistryWindow;
    // The quotes key and every key DocumentKinds::byKey knows are module windows too;
    // openModuleWindow separates them again in the same order.
    if (entryOf(kModuleWindows, key) || keyIs(key, kQuotesKey) || DocumentKinds::byKey(key))
        return Command::ModuleWindow;
    return Command::Nothing;
}

MenuDispatcher::MenuDispatcher(Generale &state, QWidget *mainWindow)
    : m_state(state)
    , m_main(mainWindow)
{
    // The default opener uses the desktop's URL handler; run checks openUrl for null before each
    // call, so it can be cleared or replaced.
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // The wizard is built lazily by this factory. With no base object the factory yields null.
    m_wizard = std::make_unique<FormHandle>([this]() -> QWidget * {
        IBase *base = m_state.base();
        return base ? new wizard::AutoComp(*base) : nullptr;
    });
}

MenuDispatcher::~MenuDispatcher() = default;

// A critical box with a single OK button, titled with the program title and parented to the main
// window.
void MenuDispatcher::showError(const QString &text)
{
    ui::showMessage(text, m_state.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, m_main);
}

// Any error text from openLookup is stored in m_state.lookupErrorText and shown, but the result is
// still read afterwards. An empty result leaves the stored fiscal year untouched.
void MenuDispatcher::chooseYear(const QString &trailingBlanks)
{
    IBase *base = m_state.base();
    m_state.lookupErrorText = base->openLookup(9);
    if (!m_state.lookupErrorText.isEmpty())
        showError(m_state.lookupErrorText);
    const QString year = base->lookupResult(1);
    if (year.isEmpty())
        return;
    // Only a non-empty choice replaces the fiscal-year code, which run checks before every command
    // except FiscalYear.
    base->values().fiscalYearCode = year;
    // showYear is optional. The year is followed by the caller's blanks: three from the menu, four
    // after the missing-year warning.
    if (showYear)
        showYear(QStringLiteral("Esercizio Azienda : ") + year + trailingBlanks);
}

QString MenuDispatcher::openSimpleTable(int tableId, const QString &caption, const QString &table, int layoutIndex,
                                        int flag, const QString &databasePath)
{
    Q_UNUSED(databasePath); // the editor reaches each table through the base object's own connection
    IBase *base = m_state.base();
    // These four values are set before the cancellation check and the editor request below, so
    // both see this table's parameters.
    base->setTableName(table);
    base->setTableLayoutIndex(layoutIndex);
    base->setTableEditorFlag(flag);
    base->setTableId(tableId);
    // If lookup column 1 holds the cancellation marker, an empty string is returned, which the
    // caller treats as success and reports nothing.
    if (base->lookupResult(1) == QLatin1String("Annulla Apertura"))
        return {};
    QObject *editor = base->tableEditorForm();
    auto *window = qobject_cast<QWidget *>(editor);
    // A null editor, or one that is not a QWidget, becomes the error text returned to
    // openCodeTable.
    if (!window)
        return QStringLiteral("Impossibile Aprire la Tabella");
    window->setWindowTitle(m_state.appTitle + QStringLiteral(" : ") + caption);
    // The help context is 2000 plus the table id: for example, the IVA table (tableId 5) gets
    // 2005.
    Meta::setProperty(editor, QStringLiteral("HelpContextID"), 2000 + tableId);
    // keepAboveMainWindow is applied only to an editor not yet shown; one already open is just
    // raised and activated.
    if (!window->isVisible())
        keepAboveMainWindow(window);
    window->show();
    window->raise();
    window->activateWindow();
    return {};
}

void MenuDispatcher::showForm(QObject *form, const QVariantList &arguments)
{
    if (!form) {
        showError(kObjectNotSet);
        return;
    }
    // A window that unloads itself while it loads is no failure.
    Meta::invoke(form, QStringLiteral("Show"), arguments);
}

void MenuDispatcher::openRegistryWindow(const QString &key)
{
    // Keys not in kRegistryWindows do nothing here; run calls this only for keys commandOf found
    // in that table.
    if (const RegistryWindow *registry = entryOf(kRegistryWindows, key))
        showForm(m_state.base()->registryForm(QString::fromLatin1(registry->member)));
}

void MenuDispatcher::openSettingsWindow(const QString &key)
{
    // Created on first use with the current base object and title, then reused for every later
    // settings key.
    if (!m_settings)
        m_settings = std::make_unique<settings::SettingsWindows>(m_state.base(), m_state.appTitle);
    showForm(m_settings->form(key));
}

void MenuDispatcher::openModuleWindow(const QString &key)
{
    // Three cases, in commandOf's order: a listed module window, then a document kind's editor,
    // then the quotes key.
    if (const ModuleWindow *window = entryOf(kModuleWindows, key)) {
        // A missing module object gives null, which showForm reports with kObjectNotSet.
        QObject *module = window->module == 0   ? m_state.objZelbo.get()
                          : window->module == 1 ? m_state.objVelto.get()
                                                : m_state.objKrenna.get();
        showForm(module ? Meta::property(module, QString::fromLatin1(window->member)).value<QObject *>() : nullptr,
                 window->modal ? QVariantList{1} : QVariantList{});
        return;
    }
    // The document kinds' editors, members of the invoicing module.
    if (const DocumentKind *kind = DocumentKinds::byKey(key)) {
        QObject *module = m_state.objVelto.get();
        showForm(module ? Meta::property(module, kind->member()).value<QObject *>() : nullptr);
        return;
    }
    // Reached only for the quotes key. With warehousePresent and paymentsPresent both set, the
    // form is objZelbo's objprev; otherwise it is objKrenna's objordprev.
    const auto &values = m_state.base()->values();
    const bool both = values.warehousePresent && values.paymentsPresent;
    QObject *module = both ? m_state.objZelbo.get() : m_state.objKrenna.get();
    showForm(module ? Meta::property(module, both ? QStringLiteral("objprev") : QStringLiteral("objordprev"))
                          .value<QObject *>()
                    : nullptr);
}

// Administrators pass at once. For other users the wait cursor is released before the notice
// appears.
bool MenuDispatcher::refusedToUsers(ui::WaitCursor &wait)
{
    if (m_state.base()->values().isAdministrator)
        return false;
    wait.release();
    ui::showMessage(QStringLiteral("Accesso non autorizzato agli Utenti"), m_state.appTitle, ui::Icon::Information,
                    ui::Button::Ok, ui::Button::NoButton, m_main);
    return true;
}

void MenuDispatcher::openCodeTable(const CodeTable &table, ui::WaitCursor &wait)
{
    IBase *base = m_state.base();
    // Only userDatabase tables are refused to non-administrators; all others open for everyone.
    if (table.userDatabase && refusedToUsers(wait))
        return;
    // The error text is kept in m_state.lookupErrorText. userDatabase tables get the data folder
    // as path, and the others get the base's data database path.
    m_state.lookupErrorText = openSimpleTable(table.tableId, QString::fromUtf8(table.caption),
                                              QString::fromUtf8(table.table), table.layoutIndex, 1,
                                              table.userDatabase ? m_state.dataFolder : base->values().dataDbPath);
    // Released before any error box, and also on success.
    wait.release();
    if (!m_state.lookupErrorText.isEmpty())
        showError(m_state.lookupErrorText);
}

void MenuDispatcher::run(const QString &key)
{
    IBase *base = m_state.base();
    // With no base object nothing runs, not even the fiscal-year check.
    if (!base)
        return;
    const Command command = commandOf(key);
    // Every command except FiscalYear needs a fiscal year. Without one the user is warned and sent
    // to chooseYear, and the requested command is not run afterwards, even if a year is then
    // chosen.
    if (base->values().fiscalYearCode.isEmpty() && command != Command::FiscalYear) {
        ui::showMessage(QStringLiteral("Esercizio Azienda Non Definito \n\nImpostare l'Esercizio dell' Azienda"),
                        m_state.appTitle, ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, m_main);
        chooseYear(QStringLiteral("    "));
        return;
    }

    // Branches that show boxes or dialogs release the cursor first. LockViewer (when allowed),
    // Help and WebSite keep it until it goes out of scope when run returns.
    ui::WaitCursor wait;
    switch (command) {
    case Command::CodeTable:
        // entryOf cannot return null here, because commandOf returned CodeTable only after finding
        // the key in this same table.
        openCodeTable(*entryOf(codeTables(), key), wait);
        return;
    case Command::LockViewer: {
        if (refusedToUsers(wait))
            return;
        // Non-modal: run returns while the viewer stays open above the main window.
        auto *viewer = new LockViewer(*base);
        keepAboveMainWindow(viewer);
        viewer->show();
        return;
    }
    case Command::ServerSettings: {
        wait.release();
        // Refused while the base object reports any form in editing.
        if (base->editingFormsCount() != 0) {
            ui::showMessage(QStringLiteral("Attenzione: Impossibile Accedere a questa Funzione.\n"
                                           "Alcune Maschere sono in Modifica.\nChiudere le Maschere e Ritentare."),
                            m_state.appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, m_main);
            return;
        }
        // Passing "Nel Prog" marks the form as opened from the menu. That changes its title and
        // starting folder, and a successful OK then ends the program.
        ServerSettingsForm form(m_state, m_main, QStringLiteral("Nel Prog"));
        form.exec();
        return;
    }
    case Command::About: {
        wait.release();
        AboutForm about(*base, m_main);
        about.exec();
        return;
    }
    case Command::Wizard:
        wait.release();
        showForm(m_wizard.get());
        return;
    case Command::FiscalYear:
        wait.release();
        chooseYear(QStringLiteral("   "));
        return;
    case Command::Help: {
        // The page is help/260.html under the program folder; if the file does not exist, nothing
        // happens.
        const QString page = QDir(m_state.programFolder).filePath(QStringLiteral("help/%1.html").arg(kHelpContext));
        if (QFileInfo::exists(page) && openUrl)
            openUrl(QUrl::fromLocalFile(page));
        return;
    }
    case Command::WebSite: {
        // The address comes from Web/Indirizzo in the program folder's settings; an empty value
        // does nothing.
        const QString address = ProgramSettings(m_state.programFolder).value(QStringLiteral("Web/Indirizzo"));
        if (!address.isEmpty() && openUrl)
            openUrl(QUrl(address));
        return;
    }
    case Command::SettingsWindow:
        wait.release();
        openSettingsWindow(key);
        return;
    case Command::RegistryWindow:
        wait.release();
        openRegistryWindow(key);
        return;
    case Command::ModuleWindow:
        wait.release();
        openModuleWindow(key);
        return;
    case Command::Nothing:
        return;
    }
}

} // namespace amb::shell
