// The symbol sets the printer is told to use, by their PCL identifier
// ("8U" Roman-8, "10U" PC-8 ...), and the Unicode character each byte of a
// set stands for.
#pragma once
#include <cstdint>

namespace dovrin::preview {

enum class SymbolSet { kRoman8, kPc8, kPc8DanishNorwegian, kPc850, kLatin1, kAscii };

// The set that "(" value letter selects (value 8 and 'U' for "(8U"), or
// false for one this preview has no table of.
bool SymbolSetById(double value, char letter, SymbolSet& set);

// The character `byte` prints in `set`; 0 when the set has none there.
char32_t CharacterOf(SymbolSet set, std::uint8_t byte);

}  // namespace dovrin::preview
