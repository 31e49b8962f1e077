#pragma once

#include "AmbrivoCommon.h"

namespace amb {

// Whether the program is ending at once: every window then closes without
// its own closing handling (no questions, no notices).
class AMB_COMMON_EXPORT ProgramState
{
public:
    static bool isEnding();
    static void setEnding(bool ending);
};

} // namespace amb
