#pragma once

#include "Dialogs.h"
#include "IBase.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace amb {
class FolderLock;
}

namespace amb::shell {

class ServerSettingsForm;

// The main program's own state for the whole run: the title, the database
// paths, the installation type, the base object and the three modules.
struct Generale
{
    QString appTitle;
    QString programFolder;
    // The module libraries and their registry: the program folder, or the
    // installation's library folder.
    QString moduleFolder;
    QString dataDbPath;
    QString localDbPath;
    // The data folder ending in "/"; once the modules are created, the full
    // path of user.mdb.
    QString dataFolder;
    int installType = 0;
    QString connect;
    QString lookupErrorText;

    std::unique_ptr<QObject> objBase;
    std::unique_ptr<QObject> objZelbo;
    std::unique_ptr<QObject> objVelto;
    std::unique_ptr<QObject> objKrenna;

    IBase *base() const { return qobject_cast<IBase *>(objBase.get()); }
};

// The company's currency settings as start-up reads them.
struct CurrencySettings
{
    QString baseCurrency;
    double euroRate = 0.0;
    int euroDecimals = 0;
    int baseDecimals = 0;
};

// The start-up of AmbrivoV: data-source file, archive checks, base object
// and modules. Every fatal condition shows its message and answers false:
// the program then ends.
class Shell
{
public:
    // An empty module folder is the program folder.
    explicit Shell(const QString &programFolder, const QString &moduleFolder = QString());
    ~Shell();

    Generale &state() { return m_state; }

    // Runs the start-up up to the splash (not shown here). The first step
    // holds the program folder for this run: a second AmbrivoV on the same
    // folder would share its working copy (locdata.mdb), so it stops there.
    bool start();

    // The running AmbrivoV of a program folder holds the folder itself; this
    // lock file only where the folder's file system locks no folders.
    static QString programLockFile(const QString &programFolder);
    // The message of a second AmbrivoV on a program folder already in use.
    static QString alreadyRunningText(const QString &programFolder);

    bool readConfigFile(const QString &path);
    bool checkArchives(CurrencySettings *settings);
    bool createModules(const CurrencySettings &settings);

    // The settings window, modal; tests replace how it is run.
    std::function<void(ServerSettingsForm &)> runSettingsWindow;

    // Releases the modules and the base object, modules first.
    void release();

    static QString workstationName();
    // The message of an archive that cannot be opened, by installation type.
    // `detail`: what went wrong, in Italian, shown under the message.
    static void showOpenError(int installType, const QString &title, const QString &detail = {});
    // The message of an archive or a data folder that is not there, by
    // installation type. `detail`: what is missing or stands in its place,
    // where, and what to do.
    static void showMissingSourceError(int installType, const QString &title, const QString &detail);
    // Whether a folder lies on a local file system (not a network share).
    static bool isLocalFolder(const QString &folder);

    // A new installation starts with the fiscal year that includes its first
    // day: the shipped data copy carries none, so that it is the same
    // whatever the day it was built. The year goes into the copy before the
    // copy takes the archive's name, and only when no year of the copy has its
    // code or includes today, so that a start cut short in between adds it
    // once.
    static void addTodaysFiscalYear(const QString &dataPath, const QString &password);

private:
    bool fail(const QString &text, ui::Icon icon);
    bool holdProgramFolder();
    bool failOnWrongPassword();
    void showSettings(const QString &openedFrom);

    Generale m_state;
    std::unique_ptr<FolderLock> m_programLock;
};

} // namespace amb::shell
