#pragma once

#include <functional>

namespace amb::shell {

// The one way the program ends at once: every window closes without its own
// closing handling (no questions, no notices), the modules and the base
// object are released, and the event loop ends. Tests install their own
// handler to see the request instead.
class ProgramExit
{
public:
    using Handler = std::function<void(int code)>;

    static void now(int code = 0);
    // After the event loop has returned: deletes the windows, then releases
    // the modules and the base object.
    static void finish();
    // True once the program is ending: windows close without questions.
    static bool isEnding();

    static void setHandler(Handler handler);
    // Releases what the program holds (set by the shell at start-up).
    static void setRelease(std::function<void()> release);
    static void reset();
};

} // namespace amb::shell
