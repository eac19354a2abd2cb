// Raster rows in each compression method against the dots they encode, and
// raster graphics placed by the page model: where the rows go, the seed
// row, offsets, the width and height asked for.
#include "preview/raster_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"

namespace dovrin::preview {
namespace {

using testing::kInch;
using testing::Printer;

using Bytes = std::vector<std::uint8_t>;

struct RowCase {
  const char* name;
  RasterCompression method;
  Bytes seed;  // the row before (only delta row reads it); its size is the row's
  Bytes data;
  Bytes row;
};

const RowCase kRowCases[] = {
    {"unencoded", RasterCompression::kUnencoded, Bytes(4, 0xEE), {0x81, 0x42}, {0x81, 0x42, 0, 0}},
    {"unencoded, cut at the row's end", RasterCompression::kUnencoded, Bytes(2), {1, 2, 3}, {1, 2}},
    {"unencoded, empty: a blank row", RasterCompression::kUnencoded, Bytes(3, 0xFF), {}, {0, 0, 0}},
    {"run-length pairs",
     RasterCompression::kRunLength,
     Bytes(6),
     {2, 0xAA, 0, 0x0F, 1, 0x00},
     {0xAA, 0xAA, 0xAA, 0x0F, 0, 0}},
    {"run-length, odd byte left over", RasterCompression::kRunLength, Bytes(3), {1, 0xFF, 7}, {0xFF, 0xFF, 0}},
    {"run-length, run past the row", RasterCompression::kRunLength, Bytes(3), {255, 0x55}, {0x55, 0x55, 0x55}},
    {"TIFF literal and repeat",
     RasterCompression::kTiff,
     Bytes(6),
     {1, 0x12, 0x34, 0xFE, 0x77},
     {0x12, 0x34, 0x77, 0x77, 0x77, 0}},
    {"TIFF -128 does nothing", RasterCompression::kTiff, Bytes(2), {0x80, 0, 0x99}, {0x99, 0}},
    {"TIFF literal cut by the data's end", RasterCompression::kTiff, Bytes(4), {5, 0x01, 0x02}, {0x01, 0x02, 0, 0}},
    {"TIFF repeat of 128",
     RasterCompression::kTiff,
     Bytes(130),
     {0x81, 0x3C},
     [] {
       Bytes b(130, 0x3C);
       b[128] = b[129] = 0;
       return b;
     }()},
    {"delta row replaces bytes after an offset",
     RasterCompression::kDeltaRow,
     {1, 2, 3, 4, 5},
     {0x21, 0xA0, 0xB0},
     {1, 0xA0, 0xB0, 4, 5}},
    {"delta row offsets count from the last byte replaced",
     RasterCompression::kDeltaRow,
     {0, 0, 0, 0, 0, 0},
     {0x00, 0x11, 0x01, 0x22},
     {0x11, 0, 0x22, 0, 0, 0}},
    {"delta row, empty: the seed row again", RasterCompression::kDeltaRow, {9, 8, 7}, {}, {9, 8, 7}},
    {"delta row, offset 31 and more bytes",
     RasterCompression::kDeltaRow,
     Bytes(40),
     {0x1F, 2, 0xCC},
     [] {
       Bytes b(40);
       b[33] = 0xCC;
       return b;
     }()},
    {"delta row, offset bytes of 255 add up",
     RasterCompression::kDeltaRow,
     Bytes(300),
     {0x1F, 255, 1, 0xDD},
     [] {
       Bytes b(300);
       b[287] = 0xDD;
       return b;
     }()},
    {"delta row, replacement past the row's end",
     RasterCompression::kDeltaRow,
     {1, 2},
     {0xE1, 9, 9, 9, 9, 9, 9, 9, 9},
     {1, 9}},
};

TEST(RasterRowsTest, EachCompressionMethodGivesTheRowItEncodes) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.name);
    Bytes row = c.seed;
    DecodeRasterRow(c.method, c.data, row);
    EXPECT_EQ(row, c.row);
  }
}

std::string Row(const std::string& data) { return "\x1b*b" + std::to_string(data.size()) + "W" + data; }

// One image, 100 dots per inch, from the cursor (mode 1): three rows of 16
// dots in three methods, the last two depending on the seed row.
TEST(RasterRowsTest, RowsArePlacedDownFromTheCursorAtTheResolution) {
  Printer printer;
  printer.Feed("\x1b*p300x600Y\x1b*t100R\x1b*r16S\x1b*r1A" + Row("\xF0\x0F") + "\x1b*b1M" +
               Row(std::string("\x00\x00\x00\xFF", 4)) + "\x1b*b3M" + Row(std::string("\x01\x80", 2)) + "\x1b*b2Y" +
               Row("") + "\x1b*rC");
  printer.model.EndOfStream();
  ASSERT_EQ(printer.sink.pages.size(), 1u);
  const auto& strips = printer.sink.pages[0].strips;
  // The offset ends one strip; the row after it (a seed row of zeros
  // repeated) holds no ink and is not handed on.
  ASSERT_EQ(strips.size(), 1u);
  const auto& s = strips[0];
  EXPECT_NEAR(s.strip.x, kInch, 0.01);
  EXPECT_NEAR(s.strip.y, kInch / 2 + 2 * kInch, 0.01);  // 600 dots below the top margin
  EXPECT_NEAR(s.strip.dotSize, kInch / 100, 0.01);
  EXPECT_EQ(s.strip.width, 16);
  ASSERT_EQ(s.strip.rows, 3);
  const char* want[] = {"1111000000001111", "0000000011111111", "0000000010000000"};
  for (int row = 0; row < 3; ++row) {
    std::string got;
    for (int col = 0; col < 16; ++col) got += s.Dot(row, col) ? '1' : '0';
    EXPECT_EQ(got, want[row]) << "row " << row;
  }
  // The cursor stands below the last row: 3 rows, an offset of 2, 1 row.
  EXPECT_NEAR(printer.model.Y(), kInch / 2 + 2 * kInch + 6 * kInch / 100, 0.01);
  EXPECT_NEAR(printer.model.X(), kInch, 0.01);
}

TEST(RasterRowsTest, WidthHeightAndImplicitStart) {
  struct Case {
    const char* name;
    std::string bytes;
    double x;   // left edge of the strip
    int width;  // dots a row
    int rows;
    double dotSize;
  } cases[] = {
      // A row with no start begins at the logical page's left edge, at 75
      // per inch, as wide as the page: 8 inches of 75 dots.
      {"implicit start", "\x1b*p150X" + Row("\xFF"), 0, 600, 1, kInch / 75},
      {"start at the left edge", "\x1b*p150X\x1b*r0A" + Row("\xFF"), 0, 600, 1, kInch / 75},
      {"a resolution between is the next one up", "\x1b*t250R\x1b*r1A" + Row("\xFF"), 0, 2400, 1, kInch / 300},
      {"source width cuts the row", "\x1b*r5S\x1b*r1A" + Row("\xFF\xFF"), 0, 5, 1, kInch / 75},
      {"source height drops rows past it", "\x1b*r2T\x1b*r1A" + Row("\x80") + Row("\x80") + Row("\x80"), 0, 600, 2,
       kInch / 75},
      {"resolution is fixed while graphics go on", "\x1b*r1A\x1b*t300R" + Row("\x80"), 0, 600, 1, kInch / 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes + "\x1b*rB");
    printer.model.EndOfStream();
    ASSERT_EQ(printer.sink.pages.size(), 1u);
    ASSERT_EQ(printer.sink.pages[0].strips.size(), 1u);
    const auto& s = printer.sink.pages[0].strips[0].strip;
    EXPECT_NEAR(s.x, c.x, 0.01);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_NEAR(s.dotSize, c.dotSize, 0.01);
  }
  // Dots past the source width in the last byte are not printed.
  Printer cut;
  cut.Feed("\x1b*r5S\x1b*r1A" + Row("\xFF") + "\x1b*rB");
  cut.model.EndOfStream();
  EXPECT_EQ(cut.sink.pages.at(0).strips.at(0).bits[0], 0xF8);
}

TEST(RasterRowsTest, TextEndsGraphicsAndCompressionResetsOnlyWithC) {
  Printer printer;
  printer.Feed("\x1b*b2M\x1b*r1A" + Row(std::string("\x01\xFF", 2)) + "X" + Row(std::string("\x01\xFF", 2)) +
               "\x1b*rB" + Row(std::string("\x01\xFF", 2)) + "\x1b*rC" + Row(std::string("\x01\xFF", 2)));
  printer.model.EndOfStream();
  const auto& strips = printer.sink.pages.at(0).strips;
  ASSERT_EQ(strips.size(), 4u);
  // TIFF: a literal of two bytes; unencoded: the bytes themselves.
  EXPECT_EQ(strips[0].bits[0], 0xFF);
  EXPECT_EQ(strips[1].bits[0], 0xFF);
  EXPECT_EQ(strips[2].bits[0], 0xFF);
  EXPECT_EQ(strips[3].bits[0], 0x01);
  EXPECT_EQ(printer.sink.pages[0].Text(), "X");
  // Each image started where the last one ended, the text line between.
  EXPECT_NEAR(strips[1].strip.y, strips[0].strip.y + kInch / 75, 0.01);
}

// A row in a method this preview does not decode keeps its place, blank,
// and is not drawn as the bytes of the method before it.
TEST(RasterRowsTest, RowsOfAnUnknownMethodStayBlank) {
  Printer printer;
  printer.Feed("\x1b*t300R\x1b*r1A\x1b*b2M" + Row(std::string("\x00\xF0", 2)) + "\x1b*b5M" +
               Row(std::string("\x00\xFF", 2)) + "\x1b*b0M" + Row("\x0F") + "\x1b*rB");
  printer.model.EndOfStream();
  const auto& strips = printer.sink.pages.at(0).strips;
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_EQ(strips[0].bits[0], 0xF0);
  EXPECT_EQ(strips[1].bits[0], 0x0F);
  EXPECT_NEAR(strips[1].strip.y - strips[0].strip.y, 2 * kInch / 300, 0.01);
  EXPECT_EQ(printer.interpreter.Skipped().at("ESC*b5M"), 1);
}

}  // namespace
}  // namespace dovrin::preview
