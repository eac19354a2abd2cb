// Symbol sets: every byte of each set against the C library's iconv for the
// code page it follows, the way back from character to byte, and the set a
// selection string puts in force.
#include "print/symbol_sets.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace dovrin {
namespace {

// The character iconv gives for one byte of `code`, 0 for none.
char32_t IconvCharacter(iconv_t cd, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 1, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || ol != 4) return 0;
  uint32_t c;
  std::memcpy(&c, out, 4);
  return c;
}

// The one byte iconv gives for a character in `code`, -1 for none.
int IconvByte(iconv_t cd, char32_t c) {
  char in[4];
  std::memcpy(in, &c, 4);
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 4, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || sizeof out - ol != 1) return -1;
  return static_cast<uint8_t>(out[0]);
}

struct IconvSet {
  SymbolSet set;
  const char* code;  // glibc's name of the code page the set follows
};
const IconvSet kIconvSets[] = {
    {SymbolSet::kRoman8, "HP-ROMAN8"},         {SymbolSet::kPc8, "CP437"},
    {SymbolSet::kPc8DanishNorwegian, "CP865"}, {SymbolSet::kPc850, "CP850"},
    {SymbolSet::kLatin1, "ISO-8859-1"},        {SymbolSet::kLatin9, "ISO-8859-15"},
    {SymbolSet::kWindowsLatin1, "CP1252"},     {SymbolSet::kAscii, "ASCII"},
    {SymbolSet::kIsoNorwegian, "ISO646-NO"},
};

// The printable bytes: 0x20 to 0xFF without DEL, and without the C1
// controls where the code page has control characters there.
bool Printable(char32_t fromIconv, uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) return false;
  return !(fromIconv >= 0x80 && fromIconv < 0xA0);
}

TEST(SymbolSets, EveryByteAsIconvHasIt) {
  for (const IconvSet& s : kIconvSets) {
    SCOPED_TRACE(s.code);
    iconv_t cd = iconv_open("UTF-32LE", s.code);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      ADD_FAILURE() << "iconv has no " << s.code;
      continue;
    }
    int differing = 0;
    for (unsigned b = 0x20; b <= 0xFF; ++b) {
      const char32_t expected = IconvCharacter(cd, static_cast<uint8_t>(b));
      if (!Printable(expected, static_cast<uint8_t>(b))) continue;
      const char32_t got = CharacterOf(s.set, static_cast<uint8_t>(b));
      if (got != expected && ++differing <= 8)
        ADD_FAILURE() << std::hex << "byte 0x" << b << ": 0x" << static_cast<uint32_t>(got) << ", iconv 0x"
                      << static_cast<uint32_t>(expected);
    }
    EXPECT_EQ(differing, 0);
    iconv_close(cd);
  }
}

// Every character of the Basic Multilingual Plane: the set has a byte for
// it exactly when iconv has one that prints, and that byte prints it.
TEST(SymbolSets, EveryCharacterToTheByteIconvGives) {
  for (const IconvSet& s : kIconvSets) {
    SCOPED_TRACE(s.code);
    iconv_t cd = iconv_open(s.code, "UTF-32LE");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    const CharacterToByte& bytes = CharacterBytesOf(s.set);
    int differing = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      const int b = IconvByte(cd, c);
      const bool prints = b >= 0x20 && b != 0x7F && !(c >= 0x80 && c < 0xA0);
      const uint8_t got = bytes.ByteOf(c);
      const bool agrees = prints ? got != 0 && CharacterOf(s.set, got) == c : got == 0;
      if (!agrees && ++differing <= 8)
        ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << ": byte 0x" << int{got} << ", iconv 0x" << b;
    }
    EXPECT_EQ(differing, 0);
    iconv_close(cd);
  }
}

TEST(SymbolSets, AsciiCharactersStayThemselves) {
  for (int i = 0; i < kSymbolSetCount; ++i) {
    const CharacterToByte& bytes = CharacterBytesOf(static_cast<SymbolSet>(i));
    for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(bytes.ByteOf(c), c) << SymbolSetName(static_cast<SymbolSet>(i));
    EXPECT_EQ(bytes.ByteOf(U'\U0001F600'), 0);  // beyond every set
  }
}

// The legal set has no code page in iconv: its signs by hand.
TEST(SymbolSets, LegalSigns) {
  const struct {
    uint8_t byte;
    char32_t character;
  } kLegal[] = {{'"', U'″'}, {'\'', U'′'}, {'\\', U'®'}, {'^', U'¢'}, {'`', U'°'}, {'{', U'§'},
                {'|', U'¶'}, {'}', U'†'},  {'~', U'™'},  {'A', U'A'}, {0xE9, 0}};
  const CharacterToByte& bytes = CharacterBytesOf(SymbolSet::kLegal);
  for (const auto& c : kLegal) {
    EXPECT_EQ(CharacterOf(SymbolSet::kLegal, c.byte), c.character) << int{c.byte};
    if (c.character >= 0x80) { EXPECT_EQ(bytes.ByteOf(c.character), c.byte); }
  }
}

TEST(SymbolSets, SetOfASelectionString) {
  const struct {
    const char* selection;
    SymbolSet set;
  } kCases[] = {
      {"\x1b(8U\x1b(s0p16.67h8.5v0s0b0T", SymbolSet::kRoman8},
      {"\x1b(10U\x1b(s0p12h10v0s0b3T", SymbolSet::kPc8},
      {"\x1b(s0p12h10v0s0b3T\x1b(11U", SymbolSet::kPc8DanishNorwegian},
      {"\x1b(12U", SymbolSet::kPc850},
      {"\x1b(0N", SymbolSet::kLatin1},
      {"\x1b(9N", SymbolSet::kLatin9},
      {"\x1b(19U", SymbolSet::kWindowsLatin1},
      {"\x1b(0U", SymbolSet::kAscii},
      {"\x1b(1U", SymbolSet::kLegal},
      {"\x1b(0D", SymbolSet::kIsoNorwegian},
      {"\x1b(10U\x1b(0N", SymbolSet::kLatin1},       // the last one is in force
      {"\x1b(10U \x1b(0N", SymbolSet::kPc8},         // only the used part counts
      {"\x1b(s0p10h12v0s0b3T", SymbolSet::kRoman8},  // names none
      {"\x1b(7J", SymbolSet::kRoman8},               // one not known
      {"\x1b(10U\x1b(7J", SymbolSet::kPc8},          // an unknown one leaves the last
      {"\x1b(3@\x1b(12X", SymbolSet::kRoman8},       // a font by number, the default font
      {"(10U", SymbolSet::kRoman8},                  // no ESC
      {"\x1b(", SymbolSet::kRoman8},                 // cut short
      {"\x1b(10", SymbolSet::kRoman8},
      {"", SymbolSet::kRoman8},
      {"\x1b(99999999999U", SymbolSet::kRoman8},
  };
  for (const auto& c : kCases) { EXPECT_EQ(SymbolSetOfSelection(c.selection), c.set) << c.selection + 1; }
}

TEST(SymbolSets, IdentifiersGoBothWays) {
  for (int i = 0; i < kSymbolSetCount; ++i) {
    const SymbolSet set = static_cast<SymbolSet>(i);
    const std::string selection = "\x1b(" + std::string(SymbolSetId(set));
    EXPECT_EQ(SymbolSetOfSelection(selection), set) << SymbolSetName(set);
  }
}

}  // namespace
}  // namespace dovrin
