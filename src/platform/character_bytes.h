// The one byte a printer's symbol set prints a character with, as a table
// the reader can use while it turns UTF-8 text into those bytes. The sets'
// own data live with the print engine (print/symbol_sets); the reader only
// looks characters up here, so it needs nothing above this folder.
#pragma once
#include <cstdint>

namespace dovrin {

struct CharacterToByte {
  // U+0080 to U+00FF, where most letters of the Latin sets lie: the byte, or
  // 0 when the set has no such character.
  uint8_t latin[128] = {};
  // Every other character the set has above ASCII, sorted by character.
  uint16_t wideCount = 0;
  char16_t wide[256] = {};
  uint8_t wideByte[256] = {};

  // The set's byte for a character, or 0 when the set lacks it. ASCII
  // characters are always themselves: control bytes keep their meaning and
  // a file's ASCII part prints as it does read as bytes.
  uint8_t ByteOf(char32_t c) const {
    if (c < 0x80) return static_cast<uint8_t>(c);
    if (c < 0x100) return latin[c - 0x80];
    if (c > 0xFFFF) return 0;
    unsigned lo = 0, hi = wideCount;
    while (lo < hi) {
      const unsigned mid = (lo + hi) / 2;
      if (wide[mid] < c) lo = mid + 1;
      else hi = mid;
    }
    return lo < wideCount && wide[lo] == c ? wideByte[lo] : 0;
  }
};

}  // namespace dovrin
