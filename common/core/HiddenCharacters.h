#pragma once

// Characters that a name shows as nothing, or as a blank: a folder's name
// holding one looks like another folder's name, and the folder it names is
// another. Every folder the suite reads from a file written by hand (the
// site settings, the data-source file) goes through lookAlikeProblem().

#include "AmbrivoCore.h"

#include <QString>
#include <QStringView>

namespace amb::text {

// Whether `code` is a character that no name shows as itself: a control
// character (a tab, 0x01), one that only steers the text or joins its
// neighbours (a zero-width space, a left-to-right mark, a byte order mark, a
// combining grapheme joiner, a variation selector, a tag), one drawn as a
// blank (a space other than the plain one, a Hangul filler, the Braille
// blank), a separator of lines or paragraphs, or one with no meaning of its
// own (private, not assigned, half of a pair). Every character that Unicode
// says a text may leave undrawn (Default_Ignorable_Code_Point) is one.
AMB_CORE_EXPORT bool isInvisible(char32_t code);

// The first such character of `text`; 0 when there is none.
AMB_CORE_EXPORT char32_t firstInvisible(QStringView text);

// "U+200B".
AMB_CORE_EXPORT QString codeOf(char32_t code);

// `code`, an invisible character, as the user is told of it: what it is, its
// code, and that it does not show.
AMB_CORE_EXPORT QString invisibleNamed(char32_t code);

// `text` with each invisible character written as its code ("ditta<U+200B>"),
// so that the user sees where it is.
AMB_CORE_EXPORT QString withCodesShown(const QString &text);

// Why the folder `value`, as a file writes it, would name another folder than
// the one the user reads there: an invisible character in it ("contiene ..."),
// a blank at its start or its end. Empty when there is no such reason.
AMB_CORE_EXPORT QString lookAlikeProblem(const QString &value);

} // namespace amb::text
