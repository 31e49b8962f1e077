#pragma once

// The site settings of an installation: the administrator's file that names
// the program folder of every user. Part of the common library's interface,
// as each header of its folder; ProgramLocation reads the file at each start.
//
// The file says one thing: which folder. It is read as its administrator
// wrote it, in one way only: UTF-8 (with or without a byte order mark),
// lines ended by CR LF, LF or CR, and besides blank lines and comments (lines
// that start with ";" or "#", and the rest of a line from a ";" on) only the
// line of the section [Installazione] and, below it, lines of the key
// CartellaProgramma. A value may be quoted ("\"" and "\\" inside quotes
// stand for themselves); unquoted, a comma would make a list and a "#"
// would be a comment the value swallows. Wherever a reading could send the
// users to another folder than the one the administrator meant, the file is
// refused with the line that makes it so: any other line (another section
// or key, the key or section in other letters, the key above its section),
// the key given more than once with different values, a folder that is not
// a whole path or has "." or ".." steps (which the system resolves through
// the links on the way, not by name), bytes that are not UTF-8, a NUL byte,
// a file larger than 1 MiB. The reason names at most two lines, whatever
// the file holds.

#include "AmbrivoCore.h"

#include <QString>

namespace amb::site {

// What the start finds at the site settings file's path.
struct SiteSettings
{
    enum class State { Absent, Readable, Unreachable };
    State state = State::Absent;
    // Readable: the program folder it names, a whole path (empty: each
    // user's own).
    QString programFolder;
    // Unreachable: why, in Italian.
    QString reason;
};

// Looks at the site settings file `file`, each folder on its way from the
// root down, and reads it. Only an entry its folder does not hold means
// there is no file: no site folder at all, or that folder without the file.
// Anything else there (a link that leads nowhere, a file where a folder
// belongs, a folder the user may not search, a file that names no program
// folder or names it in a way that may not be what was meant) is
// Unreachable, with its reason: taken as absent, it would send every user
// to a private, empty program folder. The key present and empty, or a file
// of no bytes at all, means each user's own folder.
AMB_CORE_EXPORT SiteSettings siteSettingsAt(const QString &file);

// The key that names the program folder, as the user is told of it.
AMB_CORE_EXPORT QString programFolderKeyShown();

} // namespace amb::site
