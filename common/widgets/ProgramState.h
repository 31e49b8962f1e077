#pragma once

#include "AmbrivoWidgets.h"

namespace amb {

// Whether the program is ending at once: every window then closes without
// its own closing handling (no questions, no notices).
class AMB_WIDGETS_EXPORT ProgramState
{
public:
    static bool isEnding();
    static void setEnding(bool ending);
};

} // namespace amb
