#pragma once

#include <QString>
#include <optional>

namespace amb::shell {

// ambrivov.dat in the program folder: line 1 the data folder (ending in "/"),
// line 2 the installation type (0 Server, 1 Client), each line ended by CR LF.
struct DataSource
{
    QString dataFolder;
    int installType = 0;
};

// What the start finds in the data-source file.
struct DataSourceReading
{
    enum class State {
        // No file at the path.
        Absent,
        // Both lines read: `source`.
        Read,
        // Something that is not a file in its place (a pipe, a folder, a link
        // that leads nowhere): never opened. `reason` says why.
        Unusable,
        // A file the system does not let the user read: `reason` is the
        // system's.
        Unreadable,
        // Line 1 names no folder the program may use: not a full path, not
        // UTF-8, or with a character that does not show or a blank at an
        // end, so that it would name a look-alike of the folder one reads.
        // `folderText` is the line as the user is shown it, `reason` why.
        FolderRefused,
        // Line 1 is sound (`source.dataFolder`) but the file says no more, or
        // line 2 is not a number; an empty file. `reason` says which.
        Incomplete,
    };
    State state = State::Absent;
    DataSource source;
    QString folderText;
    QString reason;
};

class DataSourceFile
{
public:
    static constexpr const char *kFileName = "ambrivov.dat";

    // Looks at the file and reads it, without ever opening what is not a
    // file. Line 1 is read as UTF-8 and taken as written.
    static DataSourceReading examine(const QString &path);
    // The file's content; no value unless both lines are read.
    static std::optional<DataSource> read(const QString &path);
    // Replaces the file; false with why, in Italian, when it cannot.
    static bool write(const QString &path, const DataSource &source, QString *error = nullptr);
};

} // namespace amb::shell
