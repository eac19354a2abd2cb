// Code page 437, the PC's character set, against Unicode: the handler's
// cells hold CP437 bytes, a Linux terminal speaks UTF-8. The keyboard maps
// typed characters to bytes; the screen maps bytes back to characters.
#pragma once
#include <cstdint>

namespace dovrin {

// The Unicode character shown for a CP437 byte. Bytes 0x20 to 0x7E are
// ASCII; the control range 0x00 to 0x1F and 0x7F have the PC's glyphs.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a Unicode character, or -1 when the code page has no
// such character. ASCII 0x20 to 0x7E maps to itself; the glyph characters
// of the control range are not typed characters and give -1.
int UnicodeToCp437(char32_t character);

// Whether the locale (the first of LC_ALL, LC_CTYPE, LANG that is set)
// says the terminal speaks UTF-8. Otherwise CP437 bytes travel as they are,
// to the screen and from the keyboard.
bool LocaleUsesUtf8();

}  // namespace dovrin
