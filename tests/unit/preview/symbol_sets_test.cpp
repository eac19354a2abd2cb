// Symbol sets: selection by identifier, and a few bytes that tell the sets
// apart.
#include "print/symbol_sets.h"

#include <gtest/gtest.h>

#include "recording_sink.h"

namespace dovrin::preview {
namespace {

struct Case {
  const char* select;  // the selection command's value and letter
  std::uint8_t byte;
  char32_t character;  // 0: nothing printed
};

const Case kCases[] = {
    {"8U", 'A', U'A'},
    {"8U", 0xC5, U'é'},
    {"8U", 0xDE, U'ß'},
    {"8U", 0xBB, U'£'},
    {"8U", 0xFC, U'■'},
    {"8U", 0x82, 0},
    {"10U", 0x82, U'é'},
    {"10U", 0xE1, U'ß'},
    {"10U", 0x9B, U'¢'},
    {"10U", 0xC4, U'─'},
    {"10U", 0xDB, U'█'},
    {"11U", 0x9B, U'ø'},
    {"11U", 0x9D, U'Ø'},
    {"11U", 0x82, U'é'},
    {"12U", 0x9B, U'ø'},
    {"12U", 0xD0, U'ð'},
    {"12U", 0xB5, U'Á'},
    {"0N", 0xE9, U'é'},
    {"0N", 0xA3, U'£'},
    {"0N", 0x85, 0},
    {"0U", 0xE9, 0},
    {"0U", '~', U'~'},
    // Windows Latin 1, ISO 8859-15, Legal and ISO Norwegian: their own
    // letters, not those of the set before them.
    {"19U", 0x80, U'€'},
    {"19U", 0x93, U'“'},
    {"19U", 0xE9, U'é'},
    {"19U", 0x81, 0},
    {"9N", 0xA4, U'€'},
    {"9N", 0xBD, U'œ'},
    {"9N", 0xE9, U'é'},
    {"9N", 0x85, 0},
    {"1U", 0x5C, U'®'},
    {"1U", '~', U'™'},
    {"1U", 'A', U'A'},
    {"1U", 0xC5, 0},
    {"0D", 0x5B, U'Æ'},
    {"0D", 0x7C, U'ø'},
    {"0D", '}', U'å'},
    {"0D", 0xE9, 0},
};

TEST(SymbolSetsTest, TellingBytesOfEachSet) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.select) + " byte " + std::to_string(c.byte));
    testing::Printer printer;
    printer.Feed(std::string("\x1b(") + c.select + static_cast<char>(c.byte));
    if (c.character == 0) {
      EXPECT_TRUE(printer.sink.pages.empty());
      continue;
    }
    ASSERT_EQ(printer.sink.pages.size(), 1u);
    ASSERT_EQ(printer.sink.pages[0].characters.size(), 1u);
    EXPECT_EQ(printer.sink.pages[0].characters[0].code, c.character);
  }
}

TEST(SymbolSetsTest, UnknownSetIsReportedAndTheSetStays) {
  testing::Printer printer;
  printer.Feed("\x1b(10U\x1b(7J\x1b(7J\x82");
  EXPECT_EQ(printer.interpreter.CurrentSymbolSet(), SymbolSet::kPc8);
  EXPECT_EQ(printer.interpreter.Skipped().at("ESC(7J"), 2);
  EXPECT_EQ(printer.sink.pages.at(0).characters.at(0).code, U'é');
  // A reset brings Roman-8 back.
  printer.Feed(
      "\x1b"
      "E");
  EXPECT_EQ(printer.interpreter.CurrentSymbolSet(), SymbolSet::kRoman8);
}

}  // namespace
}  // namespace dovrin::preview
