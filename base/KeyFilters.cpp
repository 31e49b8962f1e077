/*
 * Maps each typed character code to the code a data box keeps, or to 0 to swallow it. Codes 0 to
 * 31 pass every filter; negative codes pass none.
 */
#include "KeyFilters.h"

namespace amb::base {

namespace {
bool isControl(int key)
{
    return key >= 0 && key < 32;
}
bool isDigit(int key)
{
    return key >= '0' && key <= '9';
}
} // namespace

int KeyFilters::digit(int key)
{
    return isControl(key) || isDigit(key) ? key : 0;
}

int KeyFilters::number(int key, bool fromKeypad)
{
    if (isControl(key) || isDigit(key) || key == ',' || key == '-')
        return key;
    if (key == '.' && fromKeypad)
        return ',';
    return 0;
}

int KeyFilters::text(int key)
{
    return key < 0 ? 0 : key;
}

} // namespace amb::base
