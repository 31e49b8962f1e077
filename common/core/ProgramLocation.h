#pragma once

#include "AmbrivoCore.h"

#include <QString>
#include <functional>

namespace amb {

// Where a program of the suite finds its files.
//
// Run from a build, or from a program folder copied as a whole, everything
// lies in the folder of the executable: the module libraries and their
// registry, the settings file, the archives, the report projects, the
// layouts, the pictures and the help pages.
//
// Run from an installed prefix, a file "installation.ini" beside the
// executable says so. The module libraries and their registry stay beside
// the executable, read-only; the shipped files lie read-only in the shared
// data folder it names. The program folder the suite writes (settings file,
// data-source file, archives, report and grid layouts) is set by the
// administrator in the site settings file the marker names (in /etc for a
// package, where upgrades keep it): the folder it names or, when it names
// none, "ambrivo-v" in the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share). The first start prepares that folder from the shipped
// files, which the marker's list names (made by the build).
class AMB_CORE_EXPORT ProgramLocation
{
public:
    static constexpr const char *kMarkerFile = "installation.ini";
    // The marker's keys: the shared data folder and the site settings file,
    // each relative to the executable's folder or absolute.
    static constexpr const char *kSharedKey = "Installazione/DatiCondivisi";
    static constexpr const char *kSiteSettingsKey = "Installazione/ImpostazioniSito";
    // The marker's key naming the list of the shipped files, one a line,
    // relative to the shared data folder; without it the shipped files are
    // those the shared folder holds.
    static constexpr const char *kShippedListKey = "Installazione/ElencoForniti";
    // The site settings file's key: the program folder of every user.
    static constexpr const char *kProgramFolderKey = "Installazione/CartellaProgramma";

    // The location of the programs whose executable lies in `executableFolder`.
    static ProgramLocation of(const QString &executableFolder);

    bool isInstalled() const { return !m_sharedFolder.isEmpty(); }
    // The folder the suite writes.
    QString programFolder() const { return m_programFolder; }
    // The module libraries and their registry.
    QString moduleFolder() const { return m_moduleFolder; }
    // The shipped files of an installation; empty for a build folder.
    QString sharedFolder() const { return m_sharedFolder; }
    // The site settings file of an installation; empty for a build folder.
    QString siteSettingsFile() const { return m_siteSettingsFile; }

    // Installed: brings the program folder up to the shipped files
    // (ShippedFiles): at the first start every shipped file is copied, the
    // settings file last and readable by its owner only, since it holds the
    // database password; after an upgrade every copy the user has not
    // changed is replaced and the new editions of the shipped databases are
    // put beside the archives for their update. Two programs started
    // together prepare the folder one after the other. Nothing to do for a
    // build folder. On failure `error` says why, in Italian; a site settings
    // file that is there but cannot be read, or cannot even be reached (a
    // link that leads nowhere, a file where its folder belongs, a folder on
    // its way the user may not search), that names no program folder (no
    // key CartellaProgramma in its section Installazione) or names it in a
    // way that may not be what was meant (SiteSettings.h: a line besides
    // comments, its section and its key, the key twice with different
    // values, not a whole path, not in UTF-8), is such a failure,
    // made before any folder is, since the folder it names would silently
    // become another one. Only a site folder that is not there, or that
    // holds no such entry, means there is no site settings file; the key
    // present and empty, or a file of no bytes, means each user's own
    // folder. A folder that cannot be made is a failure that gives the
    // system's reason and, when the site settings name it, where. A shipped
    // file that is listed or there but cannot be used (ShippedFiles), or a
    // shipped database whose edition does not read, is left out: `notice`
    // then says which and why, in Italian, for the start to tell the user,
    // and the start goes on with what the program folder holds; where a
    // first start needs it (to become an archive, the settings file, the
    // list of the shipped files) that is a failure. So is something that is
    // not a file where the settings file goes (ShippedFiles). A start that
    // fails takes away the folders it made, and what it put in them.
    bool prepare(QString *error = nullptr, QString *notice = nullptr) const;

    // Tests only: runs each time a start waits for another one that is
    // preparing the same program folder.
    static void setWaitHook(std::function<void()> hook);

private:
    QString m_programFolder;
    QString m_moduleFolder;
    QString m_sharedFolder;
    QString m_siteSettingsFile;
    QString m_shippedList;
    QString m_siteProblem;
    // Whether the site settings name the program folder.
    bool m_namedBySite = false;
};

} // namespace amb
