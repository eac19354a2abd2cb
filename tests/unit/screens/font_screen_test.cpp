// The font selection screen over the real handler: the table shown in the
// file's backslash notation, taken over with Enter, restored with F3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "forms_fixture.h"

namespace dovrin {
namespace {

using testing::FormsTest;

class FontScreenTest : public FormsTest {
 protected:
  void RunFonts() { RunFontScreen(d, *fontScreen, config.fonts); }
  bool TableIs(const FontTable& expected) const { return std::memcmp(&config.fonts, &expected, sizeof expected) == 0; }
};

TEST_F(FontScreenTest, ShowsTheTableWithBackslashesInItsFrame) {
  h.F(3);
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(static_cast<uint8_t>(h.Row(1)[41]), 0xCB);
  EXPECT_EQ(static_cast<uint8_t>(h.Row(24)[41]), 0xCA);
  EXPECT_EQ(static_cast<uint8_t>(h.Row(12)[41]), 0xBA);
  EXPECT_EQ(static_cast<uint8_t>(h.Row(12)[0]), 0xBA);
  EXPECT_EQ(h.Row(2).substr(14, 16), "Font Description");
  EXPECT_EQ(h.Row(2).substr(55, 9), "Font Code");
  EXPECT_EQ(h.Row(3).substr(2, 2), "1.");
  EXPECT_EQ(h.Row(22).substr(1, 3), "20.");
  // Spaces of an input field are shown as the fill character.
  std::string description = "F 10.00CPI 12.0PT    Courier ROMAN-8";
  std::replace(description.begin(), description.end(), ' ', '\xFE');
  EXPECT_EQ(h.Row(3).substr(5, 36), description);
  EXPECT_EQ(h.Row(3).substr(43, 26), "\\(8U\\(s0p10.00h12.0v1s0b3T");
  EXPECT_EQ(h.Row(23).substr(2, 9), "En Return");
  EXPECT_EQ(h.Row(23).substr(22, 9), "F3 Cancel");
}

TEST_F(FontScreenTest, EnterWithoutChangesLeavesTheTableByteForByte) {
  const FontTable before = config.fonts;
  ASSERT_NE(std::memchr(&before, '\x1b', sizeof before), nullptr);
  h.Enter();
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  EXPECT_TRUE(TableIs(before));
}

TEST_F(FontScreenTest, F3AfterEditsRestoresTheTable) {
  const FontTable before = config.fonts;
  h.Type("edited");
  h.Tab();
  h.Type("\\(0N");
  h.Tab(5);
  h.Type("more");
  h.F(3);
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  EXPECT_TRUE(TableIs(before));
}

TEST_F(FontScreenTest, ATypedBackslashIsStoredAsEscAndShownAsBackslashAgain) {
  h.Type("\\x");
  h.Enter();
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(config.fonts.Entry(1).description.Str().substr(0, 3), "\x1bx1");
  // Lower case stays lower case.
  EXPECT_EQ(config.fonts.Entry(1).description[1], 'x');

  h.F(3);
  RunFonts();
  EXPECT_EQ(h.Row(3).substr(5, 3), "\\x1");
  EXPECT_EQ(config.fonts.Entry(1).description[0], '\x1b');
}

TEST_F(FontScreenTest, EnteredEditsAreTakenOver) {
  h.Tab();  // to entry 1's selection
  h.Type("ABC");
  h.keyboard.AddExtended(kScanCtrlEnd, kCtrlHeld);  // erase the rest
  h.Enter();
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(config.fonts.Entry(1).selection.Str(), std::string("ABC").append(33, ' '));
  EXPECT_EQ(config.fonts.Entry(2).selection.UsedPart(), "\x1b(8U\x1b(s0p16.67h8.5v0s0b0T");
}

TEST_F(FontScreenTest, F1AndF2AreInvalidHereAndTheEditsStay) {
  h.Type("kept");
  h.F(1);
  h.F(2);
  h.Enter();
  RunFonts();
  ASSERT_FALSE(h.ranOut);
  const auto entries = h.Entries();
  ASSERT_EQ(entries.size(), 3u);
  const ScreenMap& map = fontScreen->state.map;
  EXPECT_EQ(FieldAt(*entries[1], map, font_field::kMessage), Padded("PFkey F1 is invalid.", 36));
  EXPECT_EQ(FieldAt(*entries[2], map, font_field::kMessage), Padded("PFkey F2 is invalid.", 36));
  EXPECT_EQ(config.fonts.Entry(1).description.Str().substr(0, 4), "kept");
}

TEST_F(FontScreenTest, ABlankTableShowsBlankFields) {
  for (FontEntry& e : config.fonts.entries) {
    e.description.Blank();
    e.selection.Blank();
  }
  const FontTable before = config.fonts;
  h.Enter();
  RunFonts();
  EXPECT_TRUE(TableIs(before));
  // An empty input field shows the fill character throughout.
  EXPECT_EQ(h.Row(3).substr(5, 36), std::string(36, '\xFE'));
}

}  // namespace
}  // namespace dovrin
