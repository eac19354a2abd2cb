// Symbol set tables. Each set is its upper half (0x80 to 0xFF) over ASCII,
// with the few ASCII places that the national and legal sets give other
// characters. The upper halves follow the code pages the printer's sets
// are made after: Roman-8; code page 437 (PC-8: the screen handler's own
// table); 865 (PC-8 Danish/Norwegian: 437 but for three characters); 850;
// ISO 8859-1 (each byte the Unicode character of its number); ISO 8859-15
// (8859-1 but for eight); Windows 1252 (8859-1 with 0x80 to 0x9F filled).
// 0 marks a byte the set prints nothing for.
//
// The tables from character to byte are built once, on first use, from the
// same data, so the two directions cannot disagree.
#include "print/symbol_sets.h"

#include <algorithm>

#include "platform/code_page_437.h"

namespace dovrin {

namespace {

constexpr char16_t kRoman8High[128] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 80
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 88
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 90
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,  // 98
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,  // A0
    0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,  // A8
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,  // B0
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,  // B8
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,  // C0
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,  // C8
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,  // D0
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,  // D8
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,  // E0
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,  // E8
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,  // F0
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0x0000,  // F8
};

constexpr char16_t kPc850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Windows 1252 at 0x80 to 0x9F; above, it is ISO 8859-1.
constexpr char16_t kWindows1252Low[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
};

// A byte and the character a set prints there instead of what its base
// (code page 437, ISO 8859-1 or ASCII) has.
struct Replacement {
  uint8_t byte;
  char16_t character;
};
constexpr Replacement kDanishNorwegian[] = {{0x9B, 0x00F8}, {0x9D, 0x00D8}, {0xAF, 0x00A4}};
constexpr Replacement kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                   {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
constexpr Replacement kLegal[] = {{0x22, 0x2033}, {0x27, 0x2032}, {0x5C, 0x00AE}, {0x5E, 0x00A2}, {0x60, 0x00B0},
                                  {0x7B, 0x00A7}, {0x7C, 0x00B6}, {0x7D, 0x2020}, {0x7E, 0x2122}};
constexpr Replacement kIsoNorwegian[] = {{0x5B, 0x00C6}, {0x5C, 0x00D8}, {0x5D, 0x00C5}, {0x7B, 0x00E6},
                                         {0x7C, 0x00F8}, {0x7D, 0x00E5}, {0x7E, 0x203E}};

template <std::size_t N>
char32_t Replaced(const Replacement (&table)[N], uint8_t byte, char32_t base) {
  for (const Replacement& r : table)
    if (r.byte == byte) return r.character;
  return base;
}

struct SetEntry {
  double value;
  char letter;
  SymbolSet set;
  std::string_view id;
  std::string_view name;
};
constexpr SetEntry kSets[kSymbolSetCount] = {
    {8, 'U', SymbolSet::kRoman8, "8U", "Roman-8"},
    {10, 'U', SymbolSet::kPc8, "10U", "PC-8"},
    {11, 'U', SymbolSet::kPc8DanishNorwegian, "11U", "PC-8 Danish/Norwegian"},
    {12, 'U', SymbolSet::kPc850, "12U", "PC-850"},
    {0, 'N', SymbolSet::kLatin1, "0N", "ISO 8859-1"},
    {9, 'N', SymbolSet::kLatin9, "9N", "ISO 8859-15"},
    {19, 'U', SymbolSet::kWindowsLatin1, "19U", "Windows Latin 1"},
    {0, 'U', SymbolSet::kAscii, "0U", "ASCII"},
    {1, 'U', SymbolSet::kLegal, "1U", "Legal"},
    {0, 'D', SymbolSet::kIsoNorwegian, "0D", "ISO Norwegian"},
};

const SetEntry& EntryOf(SymbolSet set) {
  for (const SetEntry& e : kSets)
    if (e.set == set) return e;
  return kSets[0];
}

CharacterToByte BuildCharacterBytes(SymbolSet set) {
  CharacterToByte t;
  struct Pair {
    char16_t character;
    uint8_t byte;
  };
  Pair wide[256];
  unsigned n = 0;
  for (unsigned b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    const char32_t c = CharacterOf(set, static_cast<uint8_t>(b));
    // ASCII characters stay themselves; an ASCII place holding another
    // character gives that character its byte.
    if (c == 0 || c < 0x80) continue;
    if (c < 0x100) {
      if (t.latin[c - 0x80] == 0) t.latin[c - 0x80] = static_cast<uint8_t>(b);
    } else if (n < 256) {
      wide[n++] = Pair{static_cast<char16_t>(c), static_cast<uint8_t>(b)};
    }
  }
  // The lowest byte wins where a character stands twice.
  std::sort(wide, wide + n, [](const Pair& a, const Pair& b) {
    return a.character != b.character ? a.character < b.character : a.byte < b.byte;
  });
  for (unsigned i = 0; i < n; ++i) {
    if (t.wideCount > 0 && t.wide[t.wideCount - 1] == wide[i].character) continue;
    t.wide[t.wideCount] = wide[i].character;
    t.wideByte[t.wideCount] = wide[i].byte;
    ++t.wideCount;
  }
  return t;
}

struct AllCharacterBytes {
  CharacterToByte sets[kSymbolSetCount];
  AllCharacterBytes() {
    for (int i = 0; i < kSymbolSetCount; ++i) sets[i] = BuildCharacterBytes(static_cast<SymbolSet>(i));
  }
};

}  // namespace

bool SymbolSetById(double value, char letter, SymbolSet& set) {
  for (const SetEntry& e : kSets) {
    if (e.value == value && e.letter == letter) {
      set = e.set;
      return true;
    }
  }
  return false;
}

SymbolSet SymbolSetOfSelection(std::string_view selection) {
  const std::size_t space = selection.find(' ');
  if (space != std::string_view::npos) selection = selection.substr(0, space);
  SymbolSet found = SymbolSet::kRoman8;
  // ESC "(" digits letter; "(s..." sets the font's attributes, "(#X" picks
  // a font by number and "(3@" the default font: none of them is a set.
  for (std::size_t i = 0; i + 2 < selection.size(); ++i) {
    if (selection[i] != '\x1b' || selection[i + 1] != '(') continue;
    std::size_t k = i + 2;
    int value = 0;
    while (k < selection.size() && selection[k] >= '0' && selection[k] <= '9' && value < 100000)
      value = value * 10 + (selection[k++] - '0');
    if (k == i + 2 || k >= selection.size()) continue;
    SymbolSet set;
    if (SymbolSetById(value, selection[k], set)) found = set;
  }
  return found;
}

std::string_view SymbolSetId(SymbolSet set) { return EntryOf(set).id; }
std::string_view SymbolSetName(SymbolSet set) { return EntryOf(set).name; }

char32_t CharacterOf(SymbolSet set, uint8_t byte) {
  if (byte < 0x20) return 0;
  if (byte < 0x7F) {
    switch (set) {
      case SymbolSet::kLegal: return Replaced(kLegal, byte, byte);
      case SymbolSet::kIsoNorwegian: return Replaced(kIsoNorwegian, byte, byte);
      default: return byte;
    }
  }
  switch (set) {
    case SymbolSet::kPc8: return Cp437ToUnicode(byte);
    case SymbolSet::kPc8DanishNorwegian: return Replaced(kDanishNorwegian, byte, Cp437ToUnicode(byte));
    case SymbolSet::kPc850: return byte == 0x7F ? U'\u2302' : kPc850High[byte - 0x80];
    case SymbolSet::kRoman8: return byte == 0x7F ? 0 : kRoman8High[byte - 0x80];
    case SymbolSet::kLatin1: return byte >= 0xA0 ? byte : 0;
    case SymbolSet::kLatin9: return byte >= 0xA0 ? Replaced(kLatin9, byte, byte) : 0;
    case SymbolSet::kWindowsLatin1:
      if (byte == 0x7F) return 0;
      return byte >= 0xA0 ? byte : kWindows1252Low[byte - 0x80];
    case SymbolSet::kAscii:
    case SymbolSet::kLegal:
    case SymbolSet::kIsoNorwegian: return 0;
  }
  return 0;
}

const CharacterToByte& CharacterBytesOf(SymbolSet set) {
  // Built once, read only from then on.
  static const AllCharacterBytes all;
  const int i = static_cast<int>(set);
  return all.sets[i >= 0 && i < kSymbolSetCount ? i : 0];
}

}  // namespace dovrin
