#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <string_view>

class QWidget;

namespace amb {
class FormHandle;
}

namespace amb::ui {
class WaitCursor;
}

namespace amb::settings {
class SettingsWindows;
}

namespace amb::shell {

struct Generale;

// RunMenuCommand: every menu key of the main window, compared exactly
// (letter case and accents), to the window it opens; the fiscal-year rule,
// the administrators' keys, and every failure turned into a message. The
// keys are those of the main window's tools (common/core/MainWindowTools.h) and
// of the document kinds (common/core/DocumentKinds.h), written there alone.
class MenuDispatcher
{
public:
    // What a menu key opens.
    enum class Command {
        Nothing,        // a key no tool runs
        CodeTable,      // a code table in the base module's table editor
        SettingsWindow, // a company settings window
        RegistryWindow, // a registry window of the base object
        ModuleWindow,   // a window of the warehouse, invoicing or payments module, a kind's editor among them
        LockViewer,
        ServerSettings,
        About,
        Wizard,
        FiscalYear,
        Help,
        WebSite,
    };
    // What `key` opens, compared exactly; Nothing for a key no tool runs.
    static Command commandOf(const QString &key);

    struct CodeTable
    {
        std::string_view key;
        const char *table;
        int tableId;
        int layoutIndex;
        const char *caption;
        bool userDatabase;
    };
    static const QList<CodeTable> &codeTables();

    MenuDispatcher(Generale &state, QWidget *mainWindow);
    ~MenuDispatcher();

    void run(const QString &key);
    // "" on success or when the editor declined; else what went wrong.
    QString openSimpleTable(int tableId, const QString &caption, const QString &table, int layoutIndex, int flag,
                            const QString &databasePath);

    // Where the chosen fiscal year is shown (panel 2 of the status bar).
    std::function<void(const QString &text)> showYear;
    // Opens a help page or a web address; tests replace it.
    std::function<void(const QUrl &url)> openUrl;

    static constexpr int kHelpContext = 260;

private:
    void chooseYear(const QString &trailingBlanks);
    // An administrator's key asked by another user: says so, true.
    bool refusedToUsers(ui::WaitCursor &wait);
    void openCodeTable(const CodeTable &table, ui::WaitCursor &wait);
    void openModuleWindow(const QString &key);
    void openRegistryWindow(const QString &key);
    void openSettingsWindow(const QString &key);
    void showError(const QString &text);
    // Shows a window member, or says that the object is missing.
    void showForm(QObject *form, const QVariantList &arguments = {});

    Generale &m_state;
    QWidget *m_main;
    // The document wizard: loaded at its first Show, forgotten when closed.
    std::unique_ptr<FormHandle> m_wizard;
    // The company settings windows, by their menu keys.
    std::unique_ptr<settings::SettingsWindows> m_settings;
};

} // namespace amb::shell
