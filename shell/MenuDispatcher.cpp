#include "MenuDispatcher.h"

#include "AboutForm.h"
#include "AutoComp.h"
#include "Dialogs.h"
#include "DocumentKinds.h"
#include "FormHandle.h"
#include "LockViewer.h"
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

namespace amb::shell {

namespace {

const QString kObjectNotSet = QStringLiteral("Variabile oggetto o variabile del blocco With non impostata");

struct ModuleWindow
{
    const char *key;
    int module; // 0 warehouse, 1 invoicing, 2 payments
    const char *member;
    bool modal;
};

const ModuleWindow kModuleWindows[] = {
    {"ddt", 0, "objddt", false},         {"movmaga", 0, "objmovmaga", false},
    {"reso", 0, "objreso", false},       {"caumag", 0, "objcaumag", false},
    {"apergiac", 0, "objapergiac", true}, {"distinta", 0, "objdistinta", false},
    {"giacenzeart", 0, "objgiacenze", false}, {"inventario", 0, "objinventario", false},
    {"gestionegiacenze", 0, "objgestgiac", false}, {"STAT", 1, "objgraf", false},
    {"riepage", 1, "objriepage", false}, {"ORDAC", 2, "objORDAC", false},
    {"ORDVE", 2, "objORDVE", false},     {"SCAD", 2, "objSCAD", false},
};

struct RegistryWindow
{
    const char *key;
    const char *member;
};

const RegistryWindow kRegistryWindows[] = {
    {"clienti", "CustomersForm"}, {"fornitori", "SuppliersForm"}, {"articoli", "ArticlesForm"},
    {"agenti", "AgentsForm"},     {"materiali", "MaterialsForm"}, {"servizi", "ServicesForm"},
    {"vettori", "CarriersForm"},  {"listini", "PriceListsForm"},  {"gestimm", "ImagesForm"},
};

bool keyIs(const QString &key, const char *name)
{
    return key == QString::fromUtf8(name);
}

} // namespace

const QList<MenuDispatcher::CodeTable> &MenuDispatcher::codeTables()
{
    static const QList<CodeTable> tables = {
        {"zone", "zone", 0, 0, "Tabella Zone", false},
        {"unità", "um", 1, 0, "Tabella Unità di Misura", false},
        {"tipopag", "tipopag", 2, 2, "Tabella Tipi di Pagamento", false},
        {"attività", "attivita", 3, 0, "Tabella Attività", false},
        {"settmerc", "settmerc", 4, 0, "Tabella Settori Merceologici", false},
        {"aliva", "iva", 5, 5, "Tabella Codici ed Aliquote I.V.A.", false},
        {"password", "password", 6, 6, "Gestione Accessi", true},
        {"caudocumenti", "causalidoc", 7, 0, "Causali Documenti", false},
        {"catclienti", "catcli", 8, 0, "Categoria Clienti", false},
        {"esercizio", "esercizio", 9, 9, "Esercizi Azienda", false},
        {"valute", "Valute", 10, 10, "Tabella Valute", false},
        {"banche", "banche", 11, 11, "Coordinate Bancarie", false},
        {"depositi", "depositi", 12, 12, "Depositi", false},
        {"catarticoli", "catart", 13, 0, "Categoria Articoli", false},
        {"catfornitori", "catfor", 14, 0, "Categoria Fornitori", false},
        {"catagenti", "catage", 15, 0, "Categoria Agenti", false},
        {"catmateriali", "catmat", 16, 0, "Categoria Materiali", false},
        {"catservizi", "catser", 17, 0, "Categoria Servizi", false},
    };
    return tables;
}

MenuDispatcher::MenuDispatcher(Generale &state, QWidget *mainWindow)
    : m_state(state)
    , m_main(mainWindow)
{
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_wizard = std::make_unique<FormHandle>([this]() -> QWidget * {
        IBase *base = m_state.base();
        return base ? new wizard::AutoComp(*base) : nullptr;
    });
}

MenuDispatcher::~MenuDispatcher() = default;

void MenuDispatcher::showError(const QString &text)
{
    ui::showMessage(text, m_state.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, m_main);
}

void MenuDispatcher::chooseYear(const QString &trailingBlanks)
{
    IBase *base = m_state.base();
    m_state.lookupErrorText = base->openLookup(9);
    if (!m_state.lookupErrorText.isEmpty())
        showError(m_state.lookupErrorText);
    const QString year = base->lookupResult(1);
    if (year.isEmpty())
        return;
    base->values().fiscalYearCode = year;
    if (showYear)
        showYear(QStringLiteral("Esercizio Azienda : ") + year + trailingBlanks);
}

QString MenuDispatcher::openSimpleTable(int tableId, const QString &caption, const QString &table, int layoutIndex,
                                        int flag, const QString &databasePath)
{
    Q_UNUSED(databasePath); // the editor reaches each table through the base object's own connection
    IBase *base = m_state.base();
    base->setTableName(table);
    base->setTableLayoutIndex(layoutIndex);
    base->setTableEditorFlag(flag);
    base->setTableId(tableId);
    if (base->lookupResult(1) == QLatin1String("Annulla Apertura"))
        return {};
    QObject *editor = base->tableEditorForm();
    auto *window = qobject_cast<QWidget *>(editor);
    if (!window)
        return QStringLiteral("Impossibile Aprire la Tabella");
    window->setWindowTitle(m_state.appTitle + QStringLiteral(" : ") + caption);
    Meta::setProperty(editor, QStringLiteral("HelpContextID"), 2000 + tableId);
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

bool MenuDispatcher::openRegistryWindow(const QString &key)
{
    for (const RegistryWindow &registry : kRegistryWindows) {
        if (!keyIs(key, registry.key))
            continue;
        showForm(m_state.base()->registryForm(QString::fromLatin1(registry.member)));
        return true;
    }
    return false;
}

bool MenuDispatcher::openSettingsWindow(const QString &key)
{
    if (!settings::SettingsWindows::keys().contains(key))
        return false;
    if (!m_settings)
        m_settings = std::make_unique<settings::SettingsWindows>(m_state.base(), m_state.appTitle);
    showForm(m_settings->form(key));
    return true;
}

bool MenuDispatcher::openModuleWindow(const QString &key)
{
    IBase *base = m_state.base();
    for (const ModuleWindow &window : kModuleWindows) {
        if (!keyIs(key, window.key))
            continue;
        QObject *module = window.module == 0   ? m_state.objZelbo.get()
                          : window.module == 1 ? m_state.objVelto.get()
                                               : m_state.objKrenna.get();
        showForm(module ? Meta::property(module, QString::fromLatin1(window.member)).value<QObject *>() : nullptr,
                 window.modal ? QVariantList{1} : QVariantList{});
        return true;
    }
    // The document kinds' editors, members of the invoicing module.
    if (const DocumentKind *kind = DocumentKinds::byKey(key)) {
        QObject *module = m_state.objVelto.get();
        showForm(module ? Meta::property(module, kind->member()).value<QObject *>() : nullptr);
        return true;
    }
    if (key == QLatin1String("prev")) {
        const bool both = base->values().warehousePresent && base->values().paymentsPresent;
        QObject *module = both ? m_state.objZelbo.get() : m_state.objKrenna.get();
        showForm(module ? Meta::property(module, both ? QStringLiteral("objprev") : QStringLiteral("objordprev"))
                              .value<QObject *>()
                        : nullptr);
        return true;
    }
    return false;
}

void MenuDispatcher::run(const QString &key)
{
    IBase *base = m_state.base();
    if (!base)
        return;
    if (base->values().fiscalYearCode.isEmpty() && key != QLatin1String("ricesercizio")) {
        ui::showMessage(QStringLiteral("Esercizio Azienda Non Definito \n\nImpostare l'Esercizio dell' Azienda"),
                        m_state.appTitle, ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, m_main);
        chooseYear(QStringLiteral("    "));
        return;
    }

    ui::WaitCursor wait;
    for (const CodeTable &table : codeTables()) {
        if (!keyIs(key, table.key))
            continue;
        if (table.userDatabase && !base->values().isAdministrator) {
            wait.release();
            ui::showMessage(QStringLiteral("Accesso non autorizzato agli Utenti"), m_state.appTitle, ui::Icon::Information,
                            ui::Button::Ok, ui::Button::NoButton, m_main);
            return;
        }
        m_state.lookupErrorText = openSimpleTable(table.tableId, QString::fromUtf8(table.caption),
                                                  QString::fromUtf8(table.table), table.layoutIndex, 1,
                                                  table.userDatabase ? m_state.dataFolder : base->values().dataDbPath);
        wait.release();
        if (!m_state.lookupErrorText.isEmpty())
            showError(m_state.lookupErrorText);
        return;
    }
    if (key == QLatin1String("gestioneloc")) {
        if (!base->values().isAdministrator) {
            wait.release();
            ui::showMessage(QStringLiteral("Accesso non autorizzato agli Utenti"), m_state.appTitle, ui::Icon::Information,
                            ui::Button::Ok, ui::Button::NoButton, m_main);
            return;
        }
        auto *viewer = new LockViewer(*base);
        keepAboveMainWindow(viewer);
        viewer->show();
        return;
    }
    if (key == QLatin1String("server")) {
        wait.release();
        if (base->editingFormsCount() != 0) {
            ui::showMessage(QStringLiteral("Attenzione: Impossibile Accedere a questa Funzione.\n"
                                           "Alcune Maschere sono in Modifica.\nChiudere le Maschere e Ritentare."),
                            m_state.appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, m_main);
            return;
        }
        ServerSettingsForm form(m_state, m_main, QStringLiteral("Nel Prog"));
        form.exec();
        return;
    }
    if (key == QLatin1String("info")) {
        wait.release();
        AboutForm about(*base, m_main);
        about.exec();
        return;
    }
    if (key == QLatin1String("AUTOCOMP")) {
        wait.release();
        showForm(m_wizard.get());
        return;
    }
    if (key == QLatin1String("ricesercizio")) {
        wait.release();
        chooseYear(QStringLiteral("   "));
        return;
    }
    if (key == QLatin1String("aiuto")) {
        const QString page = QDir(m_state.programFolder).filePath(QStringLiteral("help/%1.html").arg(kHelpContext));
        if (QFileInfo::exists(page) && openUrl)
            openUrl(QUrl::fromLocalFile(page));
        return;
    }
    if (key == QLatin1String("quorbel")) {
        const QString address = ProgramSettings(m_state.programFolder).value(QStringLiteral("Web/Indirizzo"));
        if (!address.isEmpty() && openUrl)
            openUrl(QUrl(address));
        return;
    }
    wait.release();
    if (openSettingsWindow(key) || openRegistryWindow(key))
        return;
    openModuleWindow(key);
    // Any other key opens nothing.
}

} // namespace amb::shell
