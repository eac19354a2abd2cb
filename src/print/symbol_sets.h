// The printer's symbol sets: which one a font's selection string puts in
// force, the character each byte of a set prints, and the byte a set has
// for a character. One table per set serves the print engine (text read as
// UTF-8 becomes the bytes of the detail font's set, the heading's name
// those of the heading font's) and the preview (the bytes of a stream
// become the characters drawn).
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/character_bytes.h"

namespace dovrin {

enum class SymbolSet : uint8_t {
  kRoman8,              // (8U, the printer's default
  kPc8,                 // (10U, code page 437
  kPc8DanishNorwegian,  // (11U, code page 865
  kPc850,               // (12U, code page 850
  kLatin1,              // (0N, ISO 8859-1
  kLatin9,              // (9N, ISO 8859-15
  kWindowsLatin1,       // (19U, Windows code page 1252
  kAscii,               // (0U
  kLegal,               // (1U, ASCII with legal signs in place of a few
  kIsoNorwegian,        // (0D, ISO 646 Norwegian
};
constexpr int kSymbolSetCount = 10;

// The set that "ESC (" value letter selects (8 and 'U' for "(8U"), or false
// for one not in this table.
bool SymbolSetById(double value, char letter, SymbolSet& set);

// The set a font's selection string leaves in force: the last symbol-set
// selection in its used part (up to the first space). Roman-8, the
// printer's default, when it names none or only sets not in this table.
SymbolSet SymbolSetOfSelection(std::string_view selection);

// The set's identifier as a selection names it ("8U") and its name
// ("Roman-8").
std::string_view SymbolSetId(SymbolSet set);
std::string_view SymbolSetName(SymbolSet set);

// The character `byte` prints in `set`; 0 when it prints none there (the
// control codes below 0x20, and bytes the set leaves empty).
char32_t CharacterOf(SymbolSet set, uint8_t byte);

// The set's byte for each character, for turning text into it. Only bytes
// that print (0x20 and above, 0x7F left out) are given; ASCII characters
// stay themselves.
const CharacterToByte& CharacterBytesOf(SymbolSet set);

}  // namespace dovrin
