#pragma once

#include <QString>

namespace amb::liveupdate {

// The live-update library: "libQuorbelLU.so" with its entry
// "QuorbelLiveUpdate", looked for in the program folder only and loaded by
// its full path, so that no other folder of the system can stand in for it.
//
//   extern "C" int QuorbelLiveUpdate(const char *productCode,
//                                    const char *productName,
//                                    const char *programPath);
//
// Each argument is zero-terminated text in the system's encoding.
class LiveUpdate
{
public:
    static constexpr const char *kLibraryFile = "libQuorbelLU.so";
    static constexpr const char *kEntry = "QuorbelLiveUpdate";

    enum class Outcome { Called, LibraryMissing, EntryMissing };

    explicit LiveUpdate(const QString &programFolder);

    QString libraryPath() const;

    // Calls the entry with the three arguments and returns once the library
    // has finished; what the entry answers is not used. `error` receives
    // the loader's text when the library or its entry cannot be had.
    Outcome run(const QString &productCode, const QString &productName, const QString &programPath,
                QString *error = nullptr) const;

private:
    QString m_folder;
};

} // namespace amb::liveupdate
