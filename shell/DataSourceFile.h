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

class DataSourceFile
{
public:
    static constexpr const char *kFileName = "ambrivov.dat";

    // The file's content; `partial` receives what could be read (line 1) when
    // the file is there but broken. No value when missing, unreadable or broken.
    // A data folder that is not a full path (empty, or relative to whatever
    // folder the program was started from) makes the file broken: `partial`
    // does not receive it, `refusedFolder` does. Something that is not a file
    // in its place (a pipe, a folder, a link that leads nowhere) is never
    // opened: `unusable` then receives why, in Italian, and `exists` false.
    // A file the system does not let the user read: `unreadable` receives the
    // system's reason.
    static std::optional<DataSource> read(const QString &path, DataSource *partial = nullptr, bool *exists = nullptr,
                                          std::optional<QString> *refusedFolder = nullptr,
                                          QString *unusable = nullptr, QString *unreadable = nullptr);
    // Replaces the file; false with why, in Italian, when it cannot.
    static bool write(const QString &path, const DataSource &source, QString *error = nullptr);
};

} // namespace amb::shell
