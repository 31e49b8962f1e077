#pragma once

#include "AmbrivoCore.h"
#include "Error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace amb {

// Replaces the file at `path` with `data` as a whole: the data go to a new
// file beside it, which takes the old one's place only once every byte is
// written. A short write (a full disk, a file-size limit) leaves the old file
// as it was. On failure `error`, when given, says why.
AMB_CORE_EXPORT bool writeWholeFile(const QString &path, const QByteArray &data, QString *error = nullptr);

// A file step that failed: a file that cannot be written, renamed, removed
// or synced. The text names the file and the system's reason.
class AMB_CORE_EXPORT FileError : public Error
{
public:
    using Error::Error;
    // A step on `file` that failed for the system's `reason`: the text is
    // "file: reason", and reason() gives the reason alone.
    FileError(const QString &file, const QString &reason, std::source_location where = std::source_location::current());

    // The system's reason alone; "" when the text was given whole.
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

// File steps that keep a file whole whatever happens: a replacement is
// written beside the file, synced, and renamed over it in one step. Each
// throws FileError.
namespace FileSteps {

// Writes the file's data through to the disk, with what it takes to read
// it back.
AMB_CORE_EXPORT void syncFile(const QString &path);
// Writes the folder's entries (names, renames, removals) through to the disk.
AMB_CORE_EXPORT void syncFolder(const QString &folder);
// Gives `from` the name `to` in one step, replacing any file of that name
// (whose permissions `from` takes first).
AMB_CORE_EXPORT void renameOver(const QString &from, const QString &to);
// renameOver, then syncs the folder.
AMB_CORE_EXPORT void replace(const QString &from, const QString &to);
// Removes a file if it is there; throws when it is there and stays.
AMB_CORE_EXPORT void removeIfPresent(const QString &path);

} // namespace FileSteps

// A file written bit by bit through a device (a PDF as its pages are drawn)
// that replaces the file at `path` only once it is whole. Where the file
// system allows it the new file has no name while it is written, and a
// program killed meanwhile leaves nothing; commit() gives it a name beside
// the target and at once the target's. Elsewhere it is written under a name
// beside the target from the start. That name is one only this class makes
// (the target's name, a dot, eight random letters and four that check them;
// the target's name cut short where the folder takes no name that long),
// and the file is held with a lock of its own while this object lives: the
// next ReplacingFile for the same target removes such a file that nobody
// holds any more, and nothing else. The new file is made as any new file is:
// read and write for everyone less what the process's file mode creation
// mask takes away, and in a folder its group shares the group's to read and
// write from the start (so that any member's next print can remove it). Before
// it has any name in the unnamed case, and before it takes the target's in
// both, commit() gives it what it is to have there: the permissions of the
// file it replaces, the group's share again, and its bytes synced to the
// disk. A program killed on the way leaves the older file or the new one,
// whole and as the group reaches it. Not committed, the new file goes when
// this object does. The folder is not synced: what is written this way is
// written again at will.
class AMB_CORE_EXPORT ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // The new file, open to be written; throws FileError when it cannot be made.
    QIODevice &open();
    // Throws FileError when a byte did not reach the file or it cannot take
    // the target's place; the target is then as it was. The error's reason()
    // is the system's.
    void commit();

    // For tests: `hook` runs before a file without a name is made and may set
    // the system's error (an errno) with which the file system refuses one.
    static void setUnnamedRefusalHook(std::function<void(int &refusal)> hook);
    // For tests: `hook` runs before the new file is given a name beside the
    // target (its path) and may set the system's error (an errno) with which
    // the folder refuses that name.
    static void setNameRefusalHook(std::function<void(const QString &name, int &refusal)> hook);
    // For tests: `hook` runs once the new file has its name beside the target,
    // just before it takes the target's.
    static void setBeforeRenameHook(std::function<void(const QString &temporary)> hook);

private:
    class NewFile;

    QString m_path;
    QString m_temporary; // the new file's name beside the target, once it has one
    std::unique_ptr<NewFile> m_file;
    bool m_committed = false;
};

} // namespace amb
