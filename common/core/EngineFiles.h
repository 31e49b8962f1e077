#pragma once

#include "AmbrivoCore.h"
#include "DatabaseErrors.h"

#include <optional>

namespace amb {

// A layer between the database engine and the system's files, so that a
// failure of the engine can say which file the system refused: an archive
// (or its journal), or one of the engine's temporary files, in which it
// sorts long lists and keeps what a statement gathers. The engine's own
// codes tell only that a write failed ("database or disk is full").
//
// The engine's temporary files are made in the program's temporary folder
// (temporaryFolder(): TMPDIR, otherwise /tmp), the folder the pages of a
// long print are kept in too, and lose their name at once.
class AMB_CORE_EXPORT EngineFiles
{
public:
    // Makes the layer the engine's default, under every connection opened
    // from now on; once a process, however often it is called. Each of
    // Session's connections calls it before it opens (openConnection in
    // Database.cpp); the edition's reading opens its own on the system's
    // files, without it (ArchiveEdition::examine says why).
    static void watch();

    // The last step of the engine on this thread that the system refused (a
    // write, a read, a temporary file it could not make), when the engine's
    // failure `code` is the one that step gave; taken, so that a later
    // failure is never put down to it.
    static std::optional<EngineFileFailure> takeFailure(int code);
};

} // namespace amb
