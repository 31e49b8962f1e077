#pragma once

namespace amb::base {

// The three key filters every data box uses. Each takes the typed character
// and gives the one to use instead, 0 to swallow it. Control characters
// (backspace, Enter, Tab, Esc, clipboard shortcuts) always pass.
struct KeyFilters
{
    // Whole numbers and date masks: digits only.
    static int digit(int key);
    // Decimal numbers in the Italian format: digits, the decimal comma and the
    // minus sign; the point of the numeric keypad becomes a comma, any other
    // point is swallowed (it would read as a thousands separator).
    static int number(int key, bool fromKeypad);
    // Texts and codes: every printable character passes.
    static int text(int key);
};

} // namespace amb::base
