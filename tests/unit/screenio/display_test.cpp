// The handler's display path on the fake console: clear, display, fill
// characters, fields over line ends, attributes, the changed range, end,
// full repaint and the windowId rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_console.h"
#include "screenio/screen_handler.h"
#include "scripted_keyboard.h"
#include "test_map.h"

namespace dovrin {
namespace {

using testing::FakeConsole;
using testing::ScriptedKeyboard;
using testing::TestMap;
using Show = FakeConsole::ShowRequest;

constexpr uint16_t kClearAndDisplay = kFunctionClear | kFunctionDisplay;
constexpr char kFill = static_cast<char>(0xFE);

// Byte offset in the screen image of a 1-based row and column.
int Offset(int row, int column) { return ((row - 1) * 80 + column - 1) * 2; }

// A handler on a fake console with a map of its own.
struct Rig {
  explicit Rig(DisplayKind kind = DisplayKind::Colour, int rows = 25) : console(kind, rows) {}
  int16_t Call(uint16_t functions) { return map.Call(handler, functions); }

  FakeConsole console;
  ScriptedKeyboard keyboard;
  ScreenHandler handler{console, keyboard};
  TestMap map;
};

class DisplayTest : public ::testing::Test {
 protected:
  // The text the fake screen shows on a 1-based row, from a 1-based column.
  std::string Shown(int row, int column, int length) const {
    return console.Line(row - 1).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }
  uint8_t AttributeAt(int row, int column) const { return console.AttributeAt(row - 1, column - 1); }

  FakeConsole console;
  ScriptedKeyboard keyboard;
  ScreenHandler handler{console, keyboard};
  TestMap map;
};

TEST_F(DisplayTest, FirstDisplayClearsTheMapAreaAndLeavesLine25Alone) {
  map.Add(1, 1, 6, kProtected, "DOVRIN");
  map.palette.entries[9 - 1] = 0x0070;
  map.Add(3, 10, 5, kShowFill | kHighlight, "", 9);
  ASSERT_EQ(map.Call(handler, kClearAndDisplay), 0);

  EXPECT_EQ(console.shows, (std::vector<Show>{{0, 3840}}));
  EXPECT_EQ(Shown(1, 1, 6), "DOVRIN");
  EXPECT_EQ(Shown(3, 10, 5), std::string(5, kFill));
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inInput = row == 3 && column >= 10 && column < 15;
      EXPECT_EQ(AttributeAt(row, column), inInput ? 0x0F : 0x1F) << row << "," << column;
      if (!inInput && !(row == 1 && column <= 6)) { ASSERT_EQ(Shown(row, column, 1), " ") << row << "," << column; }
    }
  }
  EXPECT_EQ(console.Line(24), std::string(80, FakeConsole::kUntouched)) << "line 25 not touched";
}

TEST_F(DisplayTest, SecondDisplayShowsOnlyTheChangedSpan) {
  const int first = map.Add(5, 10, 4, kShowFill, "AB");
  const int second = map.Add(7, 3, 4, kShowFill, "CD");
  map.Add(20, 1, 10, kProtected, "label");
  map.Call(handler, kClearAndDisplay);
  console.ForgetCalls();

  map.SetText(first, "AX");
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.shows, (std::vector<Show>{{Offset(5, 11), 2}}));
  EXPECT_EQ(console.changedCells, 1);
  EXPECT_EQ(Shown(5, 10, 4), std::string("AX") + kFill + kFill);

  // Two changes far apart: one request from the first to the last.
  console.ForgetCalls();
  map.SetText(first, "AXY");
  map.SetText(second, "CDE");
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.shows, (std::vector<Show>{{Offset(5, 12), Offset(7, 5) - Offset(5, 12) + 2}}));
  EXPECT_EQ(console.changedCells, 2);

  console.ForgetCalls();
  map.Call(handler, kFunctionDisplay);
  EXPECT_TRUE(console.shows.empty()) << "nothing changed, nothing shown";
}

TEST(Display, FillCharacters) {
  const struct Case {
    const char* name;
    uint16_t flags;
    std::string text;
    uint8_t fillByte;  // offset 25 of the control block
    std::string shown;
  } cases[] = {
      {"empty input field", kShowFill | kHighlight, "", 0, std::string(4, kFill)},
      {"NUL bytes", kShowFill, std::string("A\0B ", 4), 0, std::string("A") + kFill + "B" + kFill},
      {"protected keeps spaces", kShowFill | kProtected, "A  B", 0, "A  B"},
      {"hidden wins over fill", kShowFill | kHidden, "AB", 0, "    "},
      {"hidden without fill", kHidden, "secret", 0, "    "},
      {"fill from the control block", kShowFill, "A", '.', "A..."},
      {"no fill without showFill", kHighlight, "A", 0, "A   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    FakeConsole& console = rig.console;
    TestMap& map = rig.map;
    map.control.fillCharacter = c.fillByte;
    map.Add(2, 5, 4, c.flags, c.text);
    rig.Call(kClearAndDisplay);
    EXPECT_EQ(console.Line(1).substr(4, 4), c.shown);
  }
}

TEST_F(DisplayTest, FieldRunsOverTheLineEndIntoRow24) {
  map.Add(23, 80, 81, kProtected, std::string(81, 'x'));
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(Shown(23, 79, 2), " x");
  EXPECT_EQ(Shown(24, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(console.Line(24), std::string(80, FakeConsole::kUntouched));
}

TEST_F(DisplayTest, FieldsOutsideTheMapAreaAreCut) {
  map.AddAt(1915, 20, kProtected, "ABCDEFGHIJKLMNOPQRST");  // runs past position 1920
  map.AddAt(1921, 5, kProtected, "row25");                  // starts below the map
  map.AddAt(0, 5, kProtected, "zero!");                     // position below 1
  map.Add(3, 1, 0, kProtected);                             // length 0
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(Shown(24, 75, 6), "ABCDEF");
  EXPECT_EQ(console.Line(24), std::string(80, FakeConsole::kUntouched));
  EXPECT_EQ(console.shows, (std::vector<Show>{{0, 3840}}));
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(Shown(row, 1, 80), std::string(80, ' ')) << row;
}

TEST_F(DisplayTest, OriginIsSubtractedFromTheStart) {
  map.control.origin = 100;
  map.AddAt(100 + 81, 3, kProtected, "abc");  // row 2, column 1
  map.AddAt(100, 3, kProtected, "xyz");       // position 0: not drawn
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(Shown(2, 1, 3), "abc");
  EXPECT_EQ(Shown(1, 1, 80), std::string(80, ' '));
}

TEST_F(DisplayTest, DisplayClearsTheClearOnDisplayBits) {
  const int input = map.Add(2, 1, 4, kModified | kShowFill | kHighlight);
  const int label = map.Add(3, 1, 4, kModified | kProtected | kBlink);
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(map.Flags(input), kShowFill | kHighlight);
  EXPECT_EQ(map.Flags(label), kProtected | kBlink);

  map.control.clearOnDisplay = 0;
  map.SetFlags(input, kModified);
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(map.Flags(input), kModified);
}

TEST_F(DisplayTest, FieldsBeforeFirstFieldAreSkippedWithTheirData) {
  map.control.firstField = 0;
  map.Add(1, 1, 4, kProtected, "AAAA");
  map.Add(2, 1, 2, kProtected, "BB");
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(map.control.firstField, 1) << "0 is written back as 1";
  EXPECT_EQ(Shown(1, 1, 4), "AAAA");

  TestMap second;
  second.control.firstField = 2;
  second.Add(1, 1, 4, kProtected, "AAAA");
  second.Add(2, 1, 2, kProtected, "BB");
  second.Call(handler, kClearAndDisplay);
  EXPECT_EQ(Shown(1, 1, 4), "    ");
  EXPECT_EQ(Shown(2, 1, 2), "BB");
}

TEST_F(DisplayTest, LastFieldAbove1000CountsAs1000) {
  for (int position = 1; position <= 1001; ++position) map.AddAt(position, 1, kProtected, "#");
  map.control.lastField = 1500;
  map.Call(handler, kClearAndDisplay);
  EXPECT_EQ(Shown(13, 40, 1), "#") << "field 1000";
  EXPECT_EQ(Shown(13, 41, 1), " ") << "field 1001";
}

TEST(Display, JustifyMovesTheTextInTheFieldData) {
  const struct Case {
    uint16_t flags;
    std::string before, after;
  } cases[] = {
      {kJustify | kProtected, "AB  ", "  AB"},
      {kJustify | kProtected, " A B ", "  A B"},
      {kJustify | kNumeric, "  12", "12  "},
      {kJustify | kNumeric, " 1 2", "1 2 "},
      {kJustify, "    ", "    "},
      {kJustify | kNumeric, "1234", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Rig rig;
    FakeConsole& console = rig.console;
    TestMap& map = rig.map;
    const int field = map.Add(4, 1, static_cast<int>(c.before.size()), c.flags, c.before);
    rig.Call(kClearAndDisplay);
    EXPECT_EQ(map.Text(field), c.after);
    EXPECT_EQ(console.Line(3).substr(0, c.after.size()), c.after);
  }
}

TEST(Display, ColourAttributes) {
  const struct Case {
    const char* name;
    uint16_t options;
    uint16_t backgroundColour;
    uint16_t colourIndex;
    uint16_t paletteWord;  // at the field's index
    uint16_t flags;
    uint8_t attribute;
  } cases[] = {
      {"palette 0x0070", 0x0127, 8, 3, 0x0070, kProtected, 0x0F},
      {"palette 0x0071", 0x0127, 8, 3, 0x0071, kProtected, 0x1F},
      {"palette 0x0007", 0x0127, 8, 3, 0x0007, kProtected, 0x78},
      {"palette 0x0007 reversed", 0x0127, 8, 3, 0x0007, kProtected | kReverse, 0x0F},
      {"low intensity", 0x0127, 8, 3, 0x0070, kLowIntensity, 0x07},
      {"blink", 0x0127, 8, 3, 0x0070, kBlink, 0x8F},
      {"highlight on a coloured field", 0x0127, 8, 3, 0x0070, kShowFill | kHighlight, 0x0F},
      {"background colour", 0x0127, 8, 0, 0, kProtected, 0x1F},
      {"index beyond the palette", 0x0127, 8, 40, 0, kProtected, 0x1F},
      {"highlight without colour", 0x0127, 8, 0, 0, kHighlight, 0x4F},
      {"highlight, low intensity", 0x0127, 8, 0, 0, kHighlight | kLowIntensity, 0x47},
      {"no background colour", 0x0127, 0, 0, 0, kProtected, 0x0F},
      {"per-field colours off", 0x0001, 8, 3, 0x0070, kProtected, 0x0F},
      {"per-field colours off, reverse", 0x0001, 8, 3, 0x0070, kReverse, 0x78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    FakeConsole& console = rig.console;
    TestMap& map = rig.map;
    map.control.options = c.options;
    map.control.backgroundColour = c.backgroundColour;
    if (c.colourIndex >= 1 && c.colourIndex <= 32) map.palette.entries[c.colourIndex - 1] = c.paletteWord;
    map.Add(2, 1, 3, c.flags, "abc", c.colourIndex);
    rig.Call(kClearAndDisplay);
    EXPECT_EQ(console.AttributeAt(1, 0), c.attribute);
  }
}

TEST(Display, MonochromeAttributes) {
  const struct Case {
    uint16_t flags;
    char level;
    uint8_t attribute;
  } cases[] = {
      {kProtected, 'A', 0x0F},
      {kProtected | kReverse, 'A', 0x78},
      {kShowFill | kHighlight, 'A', 0x09},
      {kHighlight | kLowIntensity, 'A', 0x01},
      {kHighlight | kReverse, 'A', 0x78},
      {kBlink, 'A', 0x8F},
      {kReverse, 'C', 0x7F},
      {kReverse | kLowIntensity, 'C', 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " level " << c.level);
    Rig rig(DisplayKind::Monochrome);
    FakeConsole& console = rig.console;
    TestMap& map = rig.map;
    map.control.level = c.level;
    map.palette.entries[4] = 0x0042;  // never read on a monochrome display
    map.Add(2, 1, 3, c.flags, "abc", 5);
    rig.Call(kClearAndDisplay);
    EXPECT_EQ(console.AttributeAt(1, 0), c.attribute);
    EXPECT_EQ(console.AttributeAt(0, 0), 0x0F) << "background";
  }
}

TEST_F(DisplayTest, EndPutsTheCursorOnTheLastLineOnlyAfterADrawing) {
  map.Add(2, 1, 4, kShowFill);
  map.Call(handler, kFunctionEnd);
  EXPECT_EQ(console.cursorMoves, 0) << "nothing drawn yet";

  map.Call(handler, kClearAndDisplay);
  map.Call(handler, kFunctionEnd);
  EXPECT_EQ(console.cursorRow, 24);
  EXPECT_EQ(console.cursorColumn, 0);
  EXPECT_EQ(console.shape, CursorShape::Normal);

  console.ForgetCalls();
  map.Call(handler, kFunctionEnd);
  EXPECT_EQ(console.cursorMoves, 0) << "a second end does not move it";
  EXPECT_EQ(console.shapes, (std::vector<CursorShape>{CursorShape::Normal}));
}

TEST_F(DisplayTest, EndAfterAnEntryPutsTheCursorOnLine25) {
  map.Add(2, 1, 4, kShowFill);
  map.Call(handler, kClearAndDisplay);
  map.Call(handler, kFunctionEnd);
  keyboard.AddCharacter(0x0D, 0x1C);  // Enter
  map.Call(handler, kFunctionEntry);
  console.ForgetCalls();
  map.Call(handler, kFunctionEnd);
  EXPECT_EQ(console.cursorRow, 24);
  EXPECT_EQ(console.cursorColumn, 0);
  EXPECT_FALSE(keyboard.exhausted);
}

TEST(Display, EndOnATallerScreenUsesItsLastLine) {
  Rig rig(DisplayKind::Colour, 43);
  rig.Call(kClearAndDisplay);
  rig.Call(kFunctionEnd);
  EXPECT_EQ(rig.console.cursorRow, 42);
  EXPECT_EQ(rig.console.cursorColumn, 0);
}

TEST_F(DisplayTest, NonzeroWindowIdDoesNothingAndIsTheResult) {
  const int field = map.Add(2, 1, 4, kModified | kShowFill);
  map.control.windowId = 5;
  EXPECT_EQ(map.Call(handler, kClearAndDisplay | kFunctionBeep), 5);
  EXPECT_TRUE(console.shows.empty());
  EXPECT_EQ(console.beeps, 0);
  EXPECT_EQ(map.Flags(field), kModified | kShowFill);

  // The end function alone needs no window.
  map.control.windowId = 0;
  map.Call(handler, kClearAndDisplay);
  map.control.windowId = 5;
  EXPECT_EQ(map.Call(handler, kFunctionEnd), 0);
  EXPECT_EQ(console.cursorRow, 24);
}

TEST_F(DisplayTest, LevelCForcesWritingForOneCall) {
  map.Add(2, 1, 4, kShowFill, "ab");
  map.Call(handler, kClearAndDisplay);
  console.ForgetCalls();

  map.control.level = 'C';
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.shows, (std::vector<Show>{{0, 3840}}));
  EXPECT_EQ(console.changedCells, 0);

  console.ForgetCalls();
  map.control.level = 'A';
  map.Call(handler, kFunctionDisplay);
  EXPECT_TRUE(console.shows.empty()) << "forced writing ended with the call";
}

TEST_F(DisplayTest, ClearAloneRefreshesTheMapArea) {
  map.Add(2, 1, 4, kProtected, "text");
  map.Call(handler, kClearAndDisplay);
  console.ForgetCalls();
  map.Call(handler, kFunctionClear);
  EXPECT_EQ(console.shows, (std::vector<Show>{{0, 3840}}));
  EXPECT_EQ(Shown(2, 1, 4), "    ");
}

TEST_F(DisplayTest, DisplayAloneKeepsCellsNoFieldCovers) {
  const int field = map.Add(2, 1, 4, kProtected, "text");
  map.Call(handler, kClearAndDisplay);
  map.fields[field - 1].start = 3 * 80 + 1;  // the field moves to row 4
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(Shown(2, 1, 4), "text") << "left from the earlier drawing";
  EXPECT_EQ(Shown(4, 1, 4), "text");
}

TEST_F(DisplayTest, FunctionsRunInTheirFixedOrder) {
  map.Add(2, 1, 4, kProtected, "text");
  map.Call(handler, kFunctionEnd | kFunctionBeep | kFunctionDisplay | kFunctionClear);
  EXPECT_EQ(console.events, (std::vector<std::string>{"start", "shape", "show", "beep", "shape", "cursor"}));
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.starts, 1) << "the first-call initialisation runs once";
}

TEST_F(DisplayTest, RepaintRequestRedrawsEverything) {
  map.Add(2, 1, 4, kProtected, "text");
  map.Call(handler, kClearAndDisplay);
  console.ForgetCalls();
  console.repaintPending = true;
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.clears, 1);
  EXPECT_EQ(console.shows, (std::vector<Show>{{0, 4000}}));
  EXPECT_EQ(Shown(2, 1, 4), "text");
  EXPECT_EQ(console.Line(24), std::string(80, ' '));
  EXPECT_EQ(console.AttributeAt(24, 0), 0x07);
  EXPECT_EQ(console.AttributeAt(0, 0), 0x1F);
}

TEST_F(DisplayTest, RepaintAfterAResizeUsesTheNewLastLine) {
  map.Add(2, 1, 4, kProtected, "text");
  map.Call(handler, kClearAndDisplay);
  map.Call(handler, kFunctionEnd);
  ASSERT_EQ(console.cursorRow, 24);
  console.SetRows(30);
  console.repaintPending = true;
  map.Call(handler, kFunctionDisplay);
  EXPECT_EQ(console.cursorRow, 29) << "the cursor stays on the last line";
  map.Call(handler, kClearAndDisplay);
  map.Call(handler, kFunctionEnd);
  EXPECT_EQ(console.cursorRow, 29);
}

TEST(Display, MissingBlocksAndZeroColumnsDoNotCrash) {
  Rig rig;
  FakeConsole& console = rig.console;
  TestMap& map = rig.map;
  ScreenHandler& handler = rig.handler;
  map.control.mapColumns = 0;
  map.Add(2, 3, 3, kProtected, "abc", 3);
  map.control.functions = kClearAndDisplay;
  EXPECT_EQ(handler.Call(&map.control, map.fields.data(), map.data.data(), nullptr, nullptr), 0);
  EXPECT_EQ(console.Line(1).substr(2, 3), "abc");
  EXPECT_EQ(console.AttributeAt(1, 2), 0x0F) << "no palette: the default attribute";
  EXPECT_EQ(handler.Call(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace dovrin
