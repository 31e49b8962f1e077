#pragma once

#include "AmbrivoCore.h"

#include <QFile>
#include <QString>

#include <cerrno>

namespace amb {

// A folder that the members of its group share: a folder with the
// set-group-ID bit, whose new entries take the folder's group. What the
// programs create there is the group's to read and write as it is its
// owner's, so that every member of the group opens the same archives,
// settings and lock files. Nothing is ever given to users outside the group.
// Only the owner of a file can change it; for anybody else these steps do
// nothing.
namespace GroupShare {

// Whether the folder `folder` is shared by its group.
AMB_CORE_EXPORT bool isShared(const QString &folder);

// `own` with the group's read and write beside it when `folder` is shared.
AMB_CORE_EXPORT QFile::Permissions permissionsIn(const QString &folder, QFile::Permissions own);

// Gives the file or folder open as `fd`, which lies in `folder`, to the
// folder's group with read and write (and search, for a folder, which also
// keeps the set-group-ID bit) when `folder` is shared.
AMB_CORE_EXPORT void shareOpen(int fd, const QString &folder) noexcept;

// The same for the entry at `path`, in the folder that holds it.
AMB_CORE_EXPORT void share(const QString &path) noexcept;

// What came of making a folder with makeFolders.
struct MadeFolders
{
    int error = 0;      // errno of the step that failed; 0 when all was made
    QString refusedIn;  // the folder in which that step could not make one
    bool made() const { return error == 0; }
    // The folder may not be written (or the drive is read-only).
    bool permissionDenied() const { return error == EACCES || error == EPERM || error == EROFS; }
};

// Makes the folder `folder` and every folder missing above it, outermost
// first, each shared as `share` does. When one cannot be made, those made
// are removed again and the result names the folder that refused.
AMB_CORE_EXPORT MadeFolders makeFolders(const QString &folder);

} // namespace GroupShare

} // namespace amb
