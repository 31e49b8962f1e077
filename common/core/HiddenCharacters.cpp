/*
 * Recognises Unicode code points that a name would not show as themselves, and turns them into
 * Italian explanations for the user. isInvisible combines a fixed table of ignorable ranges, the
 * Braille blank and Qt's general categories. firstInvisible and withCodesShown walk a text's code
 * points with isInvisible, while invisibleNamed and codeOf describe a single one. lookAlikeProblem
 * adds leading and trailing plain spaces and gives one reason.
 */
#include "HiddenCharacters.h"

#include <QChar>
#include <QList>

namespace amb::text {

namespace {

// An inclusive span of code points; a single character has first equal to last.
struct Range
{
    char32_t first;
    char32_t last;
};

// Unicode's Default_Ignorable_Code_Point: what a text may leave undrawn.
constexpr Range kIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Checks every range in a linear scan, so the order of the table does not matter.
bool isIgnorable(char32_t code)
{
    for (const Range &range : kIgnorable) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

constexpr char32_t kBrailleBlank = 0x2800;

bool within(char32_t code, char32_t first, char32_t last)
{
    return code >= first && code <= last;
}

} // namespace

bool isInvisible(char32_t code)
{
    // The plain space is ruled out before the category test, which would count it as
    // Separator_Space. A space at either end is left to lookAlikeProblem.
    if (code == U' ')
        return false;
    if (isIgnorable(code) || code == kBrailleBlank)
        return true;
    // Beyond the table, any control, format, surrogate, private-use or unassigned code point is
    // invisible, and so is any space or line or paragraph separator. For example, a tab is
    // Other_Control and a no-break space is Separator_Space.
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

char32_t firstInvisible(QStringView text)
{
    // toUcs4 joins surrogate pairs, so a character outside the Basic Multilingual Plane is tested
    // as one code point.
    for (const char32_t code : text.toUcs4()) {
        if (isInvisible(code))
            return code;
    }
    return 0;
}

QString codeOf(char32_t code)
{
    // Pads to at least four hex digits and upper-cases only the digits. So 0x200B gives "U+200B",
    // and 0xE0001 keeps all five digits as "U+E0001".
    return QStringLiteral("U+%1").arg(QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
}

QString invisibleNamed(char32_t code)
{
    QString name;
    // Characters with a well-known role get their own Italian name. The default branch first
    // groups ranges, then falls back on the general category.
    switch (code) {
    case 0x09: name = QStringLiteral("una tabulazione"); break;
    case 0xa0: name = QStringLiteral("uno spazio non separabile"); break;
    case 0xad: name = QStringLiteral("un trattino facoltativo"); break;
    case 0x034f: name = QStringLiteral("un segno di unione di grafemi"); break;
    case 0x115f:
    case 0x1160:
    case 0x3164: name = QStringLiteral("un riempitivo hangul"); break;
    case 0xffa0: name = QStringLiteral("un riempitivo hangul a mezza larghezza"); break;
    case 0x180e: name = QStringLiteral("un separatore di vocali mongolo"); break;
    case 0x200b: name = QStringLiteral("uno spazio a larghezza zero"); break;
    case 0x200c: name = QStringLiteral("una non-unione a larghezza zero"); break;
    case 0x200d: name = QStringLiteral("un'unione a larghezza zero"); break;
    case 0x200e: name = QStringLiteral("un segno da sinistra a destra"); break;
    case 0x200f: name = QStringLiteral("un segno da destra a sinistra"); break;
    case 0x2028: name = QStringLiteral("un separatore di riga"); break;
    case 0x2029: name = QStringLiteral("un separatore di paragrafo"); break;
    case 0x2060: name = QStringLiteral("un'unione di parola"); break;
    case kBrailleBlank: name = QStringLiteral("una cella braille vuota"); break;
    case 0xfeff: name = QStringLiteral("un segno di ordine dei byte, BOM"); break;
    default:
        // Variation selectors are tested before tags, so 0xE0100 is named a variant selector.
        // 0x180E already matched its own case above, so this range names only the other codes in
        // it.
        if (within(code, 0xfe00, 0xfe0f) || within(code, 0xe0100, 0xe01ef) || within(code, 0x180b, 0x180f))
            name = QStringLiteral("un selettore di variante");
        else if (code == 0xe0001 || within(code, 0xe0020, 0xe007f))
            name = QStringLiteral("un carattere di etichetta (tag)");
        else if (code == 0x061c || within(code, 0x202a, 0x202e) || within(code, 0x2066, 0x2069))
            name = QStringLiteral("un segno di direzione del testo");
        else if (within(code, 0x2061, 0x2064))
            name = QStringLiteral("un operatore invisibile");
        else {
            switch (QChar::category(code)) {
            case QChar::Other_Control: name = QStringLiteral("un carattere di controllo"); break;
            case QChar::Separator_Space: name = QStringLiteral("uno spazio diverso da quello comune"); break;
            case QChar::Other_Format: name = QStringLiteral("un carattere di formato"); break;
            default:
                // A code point from the ignorable table that is assigned and not a control, space
                // or format character is described as one the text may leave undrawn. Any other
                // code point reaching this branch gets the last wording.
                name = isIgnorable(code) && QChar::category(code) != QChar::Other_NotAssigned
                           ? QStringLiteral("un carattere che il testo può non disegnare")
                           : QStringLiteral("un carattere senza significato proprio");
                break;
            }
        }
    }
    // For example, 0x200B yields "uno spazio a larghezza zero (U+200B), un carattere che non si
    // vede".
    return QStringLiteral("%1 (%2), un carattere che non si vede").arg(name, codeOf(code));
}

QString withCodesShown(const QString &text)
{
    QString shown;
    for (const char32_t code : text.toUcs4()) {
        // An invisible code point becomes its code in angle brackets. Any other is rebuilt with
        // fromUcs4, which keeps a supplementary character whole.
        if (isInvisible(code))
            shown += u'<' + codeOf(code) + u'>';
        else
            shown += QString::fromUcs4(&code, 1);
    }
    return shown;
}

QString lookAlikeProblem(const QString &value)
{
    // An invisible character is reported before any blank, so a value with both gets only this
    // reason.
    if (const char32_t invisible = firstInvisible(value))
        return QStringLiteral("contiene ") + invisibleNamed(invisible);
    // Only the plain space is tested here, because every other blank was already caught as
    // invisible. The end is checked first, so a value padded on both sides is reported as ending
    // with a space.
    if (value.endsWith(u' '))
        return QStringLiteral("termina con uno spazio, che non si vede");
    if (value.startsWith(u' '))
        return QStringLiteral("comincia con uno spazio, che non si vede");
    return {};
}

} // namespace amb::text
