#pragma once

#include "AmbrivoWidgets.h"

namespace amb::ui {

// The hourglass for as long as the guard lives; every way out restores the pointer.
class AMB_WIDGETS_EXPORT WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Gives the normal pointer back early (the destructor then does nothing).
    void release();

private:
    bool m_active = false;
};

} // namespace amb::ui
