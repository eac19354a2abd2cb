// The $WSOPT value: one table of strings and the options each gives, then
// what the handler does with them at its first call, and where the value
// comes from.
#include <gtest/gtest.h>

#include <string>

#include "../support/temp_directory.h"
#include "fake_console.h"
#include "screenio/handler_options.h"
#include "screenio/screen_handler.h"
#include "scripted_keyboard.h"
#include "test_map.h"
#include "test_pickup.h"

namespace dovrin {
namespace {

using Display = HandlerOptions::Display;

struct OptionsCase {
  const char* value;
  HandlerOptions expected;
};

HandlerOptions With(void (*set)(HandlerOptions&)) {
  HandlerOptions o;
  set(o);
  return o;
}

TEST(HandlerOptions, ParsedFromTheValue) {
  const HandlerOptions monoInsert = With([](HandlerOptions& o) {
    o.display = Display::Monochrome25;
    o.insertMode = true;
  });
  const OptionsCase cases[] = {
      {"", {}},
      {"MD0,I", monoInsert},
      {"md0 i", monoInsert},
      {" ,, MDA ,,, I,", monoInsert},
      {", , ,,", {}},
      {"CGA", With([](HandlerOptions& o) { o.display = Display::Colour25; })},
      {"EGA", With([](HandlerOptions& o) { o.display = Display::ColourModeRows; })},
      {"vga", With([](HandlerOptions& o) { o.display = Display::ColourModeRows; })},
      {"MD", {}},                                                                       // length 2: no option
      {"MDAX", {}},                                                                     // length 4 names only "32"
      {"CGA MDA", With([](HandlerOptions& o) { o.display = Display::Monochrome25; })},  // the last wins
      {"U N S W", With([](HandlerOptions& o) { o.noShell = o.keypadTyping = o.spaceWord = o.wordStop = true; })},
      {"X,Y,Z", {}},
      {"32AB", With([](HandlerOptions& o) { o.tabScreenOrder = o.homeScreenOrder = true; })},
      {"T3ABC", With([](HandlerOptions& o) { o.tabScreenOrder = true; })},
      {"h3abc", With([](HandlerOptions& o) { o.homeScreenOrder = true; })},
      {"NASKP", With([](HandlerOptions& o) { o.noAutoSkip = true; })},
      {"NOSHF", With([](HandlerOptions& o) { o.shortKeyTable = true; })},
      {"T3", {}},
      // Hexadecimal: characters 6 and 7 (8 and 9 for the fill), upper or
      // lower case; a bad digit leaves the default.
      {"DCATR1Fx", With([](HandlerOptions& o) { o.defaultAttribute = 0x1F; })},
      {"dcatr1fx", With([](HandlerOptions& o) { o.defaultAttribute = 0x1F; })},
      {"DCATR1Gx", {}},
      {"DCATRG1x", {}},
      {"UCOLR70.", With([](HandlerOptions& o) { o.highlightAttribute = 0x70; })},
      {"UCOLR7:.", {}},
      {"FILLCHRB0x", With([](HandlerOptions& o) { o.defaultFill = 0xB0; })},
      {"FILLCHR2e.", With([](HandlerOptions& o) { o.defaultFill = 0x2E; })},
      {"FILLCHR ZZ", {}},  // a space cuts it into two tokens that mean nothing
      {"FILLCHRZ0x", {}},
      {"DCATR1F", {}},  // length 7
      // Over-long tokens (more than 16 characters) are passed over whole.
      {"IIIIIIIIIIIIIIIII", {}},
      {"MDAAAAAAAAAAAAAAAAAAAAAAAAA,I", With([](HandlerOptions& o) { o.insertMode = true; })},
      {"0123456789ABCDEF0123456789", {}},
  };
  for (const OptionsCase& c : cases) { EXPECT_EQ(ParseHandlerOptions(c.value), c.expected) << '"' << c.value << '"'; }
}

TEST(HandlerOptions, TakenFromDollarWsoptThenWsopt) {
  {
    testing::EnvironmentGuard dollar("$WSOPT", "I");
    testing::EnvironmentGuard plain("WSOPT", "MDA");
    EXPECT_EQ(HandlerOptionsFromEnvironment(), With([](HandlerOptions& o) { o.insertMode = true; }));
  }
  {
    testing::EnvironmentGuard dollar("$WSOPT", "");  // set, even empty: WSOPT is not read
    testing::EnvironmentGuard plain("WSOPT", "MDA");
    EXPECT_EQ(HandlerOptionsFromEnvironment(), HandlerOptions{});
  }
  {
    testing::EnvironmentGuard dollar("$WSOPT", std::nullopt);
    testing::EnvironmentGuard plain("WSOPT", "MDA");
    EXPECT_EQ(HandlerOptionsFromEnvironment().display, Display::Monochrome25);
  }
  {
    testing::EnvironmentGuard dollar("$WSOPT", std::nullopt);
    testing::EnvironmentGuard plain("WSOPT", std::nullopt);
    EXPECT_EQ(HandlerOptionsFromEnvironment(), HandlerOptions{});
  }
}

// At the first call: monochrome attributes and insert mode at once, and the
// console is told to draw without colours.
TEST(HandlerOptions, MonochromeAndInsertModeFromTheFirstCall) {
  testing::TestPickupName pickup;
  testing::FakeConsole console(DisplayKind::Colour);
  testing::ScriptedKeyboard keyboard;
  ScreenHandler handler(console, keyboard, ParseHandlerOptions("MD0,I"), HandlerBuild::Library, pickup.c_str());
  testing::TestMap map;
  map.Add(3, 1, 4, kReverse, "abcd");
  map.Add(4, 1, 4, kHighlight, "efgh");
  map.Call(handler, kFunctionClear | kFunctionDisplay);
  EXPECT_TRUE(handler.InsertMode());
  EXPECT_EQ(console.shape, CursorShape::Insert);
  EXPECT_EQ(console.usedKind, DisplayKind::Monochrome);
  EXPECT_EQ(console.AttributeAt(2, 0), 0x78);  // reverse, monochrome
  EXPECT_EQ(console.AttributeAt(3, 0), 0x09);  // highlight: underline
}

TEST(HandlerOptions, AttributesAndFillCharacterFromTheOptions) {
  testing::TestPickupName pickup;
  testing::FakeConsole console;
  testing::ScriptedKeyboard keyboard;
  ScreenHandler handler(console, keyboard, ParseHandlerOptions("DCATR1Ex UCOLR30. FILLCHR2Ax"), HandlerBuild::Library,
                        pickup.c_str());
  testing::TestMap map;
  map.control.options = 0;  // no per-field colours: the default attribute
  map.Add(3, 1, 2, kShowFill, "");
  map.Add(4, 1, 2, kHighlight, "hi");
  map.Call(handler, kFunctionClear | kFunctionDisplay);
  EXPECT_EQ(console.CharacterAt(2, 0), '*');
  EXPECT_EQ(console.AttributeAt(2, 0), 0x1E);
  EXPECT_EQ(console.AttributeAt(3, 0), 0x38);  // (0x1E AND 0x88) OR 0x30
}

}  // namespace
}  // namespace dovrin
