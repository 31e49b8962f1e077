/*
 * Keeps the ending flag in one file-level variable, read and set statically.
 */
#include "ProgramState.h"

namespace amb {

namespace {
bool ending = false;
}

bool ProgramState::isEnding()
{
    return ending;
}

void ProgramState::setEnding(bool value)
{
    ending = value;
}

} // namespace amb
