#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace amb {
class FormHandle;
}

namespace amb::settings {
class SettingsWindows;
}

namespace amb::shell {

struct Generale;

// RunMenuCommand: every menu key of the main window, compared exactly
// (letter case and accents), to the window it opens; the fiscal-year rule,
// the administrators' keys, and every failure turned into a message.
class MenuDispatcher
{
public:
    struct CodeTable
    {
        const char *key;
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
    bool openModuleWindow(const QString &key);
    bool openRegistryWindow(const QString &key);
    bool openSettingsWindow(const QString &key);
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
