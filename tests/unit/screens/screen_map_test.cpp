// Screen maps built from the forms' descriptions: field numbering, the
// common control block, and the literal layer kept whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "screens/font_screen.h"
#include "screens/main_screen.h"

namespace dovrin {
namespace {

// Every cell the fields of a map put on the screen, drawn in table order.
void Render(const ScreenMap& m, unsigned char cells[kMapCells], bool covered[kMapCells]) {
  // Only cells is reset here. Entries of covered change just where a field draws, so the caller
  // has to pass that array zeroed.
  std::memset(cells, ' ', kMapCells);
  for (int k = 1; k <= m.fieldCount; ++k) {
    const std::string_view text = m.FieldText(k);
    for (int i = 0; i < m.Length(k); ++i) {
      // Start counts from 1 and cells from 0, so a field with Start 81 draws its first character
      // into cell 80. Characters that fall outside the map are skipped, which keeps both arrays
      // within bounds.
      const int p = m.Start(k) + i - 1;
      if (p < 0 || p >= kMapCells) continue;
      cells[p] = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
      // Variable fields have the lowest numbers and are drawn first. Where a literal field
      // overlaps one, it overwrites the character and sets covered back to false.
      covered[p] = k <= m.variableFieldCount;
    }
  }
}

TEST(ScreenMap, TheMainScreenHasItsFieldsInTableOrder) {
  auto screen = std::make_unique<MainScreen>();
  InitMainScreen(*screen);
  const ScreenMap& m = screen->state.map;
  EXPECT_EQ(m.fieldCount, 106);
  EXPECT_EQ(m.variableFieldCount, 53);
  EXPECT_EQ(m.control.lastField.get(), 106);
  EXPECT_EQ(m.control.firstField.get(), 1);
  EXPECT_EQ(m.control.keyCode.signedValue(), -4);
  EXPECT_EQ(m.control.cursor.get(), 0);
  EXPECT_EQ(m.control.clearOnDisplay.get(), 0x1000);
  EXPECT_EQ(m.control.setOnEdit.get(), 0x1000);
  EXPECT_EQ(m.control.clearAfterEntry.get(), 0x0004);
  EXPECT_EQ(m.control.options.get(), 0x0127);
  EXPECT_EQ(m.control.backgroundFlags.get(), 0x2000);
  EXPECT_EQ(m.control.backgroundColour.get(), 8);
  EXPECT_EQ(m.control.level, 'A');
  EXPECT_EQ(m.palette.entries[0].get(), 0x70);
  EXPECT_EQ(m.palette.entries[31].get(), 0x34);

  const struct {
    int field, row, column, width;
    uint16_t flags, colour;
  } expected[] = {
      {1, 2, 3, 14, 0x2100, 11},   {4, 22, 3, 55, 0x2100, 11}, {9, 23, 47, 10, 0x2100, 13}, {10, 5, 20, 31, 0x0802, 9},
      {13, 7, 22, 1, 0x0a02, 9},   {16, 9, 41, 1, 0x0902, 9},  {19, 12, 41, 1, 0x0802, 9},  {21, 13, 55, 2, 0x0a02, 9},
      {24, 17, 3, 52, 0x0802, 9},  {26, 18, 11, 1, 0x0902, 9}, {31, 20, 29, 4, 0x0902, 9},  {32, 2, 60, 20, 0x2100, 8},
      {53, 23, 60, 20, 0x2100, 8},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.field);
    EXPECT_EQ(m.Start(e.field), MapPosition(e.row, e.column));
    EXPECT_EQ(m.Length(e.field), e.width);
    EXPECT_EQ(m.Flags(e.field), e.flags);
    // Fields are numbered from 1 but colours is indexed from 0: the colour of field 32 is in
    // colours[31].
    EXPECT_EQ(m.colours[e.field - 1].get(), e.colour);
  }
  // The field data is the fields' texts one after the other.
  EXPECT_EQ(m.dataOffset[9], 14 + 6 + 10 + 55 + 5 * 10);
  // The text comes back at full width: eight characters and two padding spaces make 10.
  EXPECT_EQ(m.FieldText(main_field::kLegendF2), "(F2) CFG  ");
}

TEST(ScreenMap, TheLiteralFieldsCarryTheWholeFrameAndEveryText) {
  auto mainScreen = std::make_unique<MainScreen>();
  InitMainScreen(*mainScreen);
  auto fontScreen = std::make_unique<FontScreen>();
  InitFontScreen(*fontScreen);
  for (const ScreenMap* m : {&mainScreen->state.map, &fontScreen->state.map}) {
    unsigned char cells[kMapCells];
    bool covered[kMapCells] = {};
    Render(*m, cells, covered);
    // Literal fields follow the variable ones in the table, so on the main screen this runs from
    // field 54 to field 106.
    for (int k = m->variableFieldCount + 1; k <= m->fieldCount; ++k) {
      EXPECT_EQ(m->Flags(k), 0x2000);
      // A field of length 0 draws nothing, so its colour is not checked.
      if (m->Length(k) > 0) { EXPECT_EQ(m->colours[k - 1].get(), 8); }
    }
    // Frame corners and lines wherever no variable field lies.
    EXPECT_EQ(cells[MapPosition(1, 1) - 1], 0xC9);
    EXPECT_EQ(cells[MapPosition(1, 80) - 1], 0xBB);
    EXPECT_EQ(cells[MapPosition(24, 1) - 1], 0xC8);
    EXPECT_EQ(cells[MapPosition(24, 80) - 1], 0xBC);
    // Columns 1 and 80 hold the corners checked above. Between them either value is accepted,
    // because the top line can have a junction, as the font screen does at column 42.
    for (int c = 2; c < 80; ++c) {
      const unsigned char top = cells[MapPosition(1, c) - 1];
      EXPECT_TRUE(top == 0xCD || top == 0xCB) << "column " << c;
    }
  }
  unsigned char cells[kMapCells];
  bool covered[kMapCells] = {};
  Render(fontScreen->state.map, cells, covered);
  EXPECT_EQ(fontScreen->state.map.fieldCount, 90);
  EXPECT_EQ(fontScreen->state.map.variableFieldCount, 43);
  EXPECT_EQ(cells[MapPosition(1, 42) - 1], 0xCB);
  EXPECT_EQ(cells[MapPosition(24, 42) - 1], 0xCA);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(cells) + MapPosition(12, 2) - 1, 3), "10.");
  // Selection turns a font entry's number into the number of its field, which Start then looks up.
  EXPECT_EQ(fontScreen->state.map.Start(font_field::Selection(20)), MapPosition(22, 44));
}

}  // namespace
}  // namespace dovrin
