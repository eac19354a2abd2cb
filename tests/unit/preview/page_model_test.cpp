// Page geometry: where the cursor stands after control codes and
// positioning commands, the margins, and where a page ends.
#include "preview/page_model.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace dovrin::preview {
namespace {

using testing::kInch;
using testing::Printer;

// Letter portrait after a reset: 10 characters and 6 lines per inch, top
// margin 1/2 inch, so the first baseline is 0.5 + 0.75/6 inch down.
constexpr double kColumn = kInch / 10;
constexpr double kLine = kInch / 6;
constexpr double kFirstLine = kInch / 2 + 0.75 * kLine;
constexpr double kLogicalWidth = 8 * kInch;
constexpr double kLogicalLength = 11 * kInch;

struct CursorCase {
  const char* name;
  std::string bytes;
  double x;
  double y;
};

const CursorCase kCursorCases[] = {
    {"after reset", "", 0, kFirstLine},
    {"characters advance by the HMI", "AB", 2 * kColumn, kFirstLine},
    {"carriage return to the left margin", "AB\r", 0, kFirstLine},
    {"line feed keeps the column", "AB\n", 2 * kColumn, kFirstLine + kLine},
    {"backspace", "AB\b", kColumn, kFirstLine},
    {"backspace stops at the left margin", "\b\b", 0, kFirstLine},
    {"tab to the next stop of 8 columns", "A\t", 8 * kColumn, kFirstLine},
    {"tab from a stop to the next", "\t\t", 16 * kColumn, kFirstLine},
    {"space", "  ", 2 * kColumn, kFirstLine},
    {"half line feed", "\x1b=", 0, kFirstLine + kLine / 2},
    {"form feed keeps the column", "AB\f", 2 * kColumn, kFirstLine},
    {"line termination 1: CR is CR LF", "\x1b&k1GA\r", 0, kFirstLine + kLine},
    {"line termination 2: LF is CR LF", "\x1b&k2GA\n", 0, kFirstLine + kLine},
    {"line termination 0 after 2", "\x1b&k2G\x1b&k0GA\n", kColumn, kFirstLine + kLine},
    {"left margin in columns", "\x1b&a10L\r", 10 * kColumn, kFirstLine},
    {"left margin moves a cursor left of it", "\x1b&a10L", 10 * kColumn, kFirstLine},
    {"tab stops count from the left margin", "\x1b&a3L\t", 11 * kColumn, kFirstLine},
    {"column position ignores the margin", "\x1b&a10L\x1b&a2C", 2 * kColumn, kFirstLine},
    {"relative column", "AB\x1b&a+3C", 5 * kColumn, kFirstLine},
    {"relative column backwards", "AB\x1b&a-1C", kColumn, kFirstLine},
    {"column clamped to the logical page", "\x1b&a9999C", kLogicalWidth, kFirstLine},
    {"column clamped at the left edge", "\x1b&a-5C", 0, kFirstLine},
    {"row 0 is the first line", "\n\n\x1b&a0R", 0, kFirstLine},
    {"absolute row", "\x1b&a5R", 0, kFirstLine + 5 * kLine},
    {"relative row", "\x1b&a5R\x1b&a-2R", 0, kFirstLine + 3 * kLine},
    {"row clamped to the logical page", "\x1b&a999R", 0, kLogicalLength},
    {"decipoints across", "\x1b&a720H", kInch, kFirstLine},
    {"decipoints down from the top margin", "\x1b&a720V", 0, kInch / 2 + kInch},
    {"dots across", "\x1b*p300X", kInch, kFirstLine},
    {"dots down, relative", "\x1b*p+150Y", 0, kFirstLine + kInch / 2},
    {"unit of measure", "\x1b&u600D\x1b*p300X", kInch / 2, kFirstLine},
    {"line spacing before the first line moves it and the next line feed", "\x1b&l12D\n", 0,
     kInch / 2 + 0.75 * kInch / 12 + kInch / 12},
    {"VMI in 1/48 inch", "\x1b&l4C\n", 0, kInch / 2 + 0.75 * kInch / 12 + kInch / 12},
    {"line spacing after the first character keeps its line", "A\x1b&l12D\n", kColumn, kFirstLine + kInch / 12},
    {"HMI in 1/120 inch", "\x1b&k7HAB", 2 * 7 * kInch / 120, kFirstLine},
    {"font pitch overrides the HMI", "\x1b&k7H\x1b(s16.67HA", kInch / 16.67, kFirstLine},
    {"pitch mode 4 is 12 pitch", "\x1b&k4SA", kInch / 12, kFirstLine},
    {"top margin moves the first line of the next page", "\x1b&l2E\f", 0, 2 * kLine + 0.75 * kLine},
    {"reset after moves",
     "\x1b&a10L\x1b&l12DAB\x1b"
     "E",
     0, kFirstLine},
};

TEST(PageModelTest, CursorAfterControlCodesAndPositioning) {
  for (const CursorCase& c : kCursorCases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes);
    EXPECT_NEAR(printer.model.X(), c.x, 0.01);
    EXPECT_NEAR(printer.model.Y(), c.y, 0.01);
  }
}

TEST(PageModelTest, RightMarginDropsWhatPassesItWithoutWrapping) {
  Printer printer;
  printer.Feed("\x1b&a2MABCDE\rF");
  ASSERT_EQ(printer.sink.pages.size(), 1u);
  EXPECT_EQ(printer.sink.pages[0].Text(), "ABCF");
  EXPECT_NEAR(printer.sink.pages[0].characters[3].y, kFirstLine, 0.01);
  EXPECT_NEAR(printer.model.RightMargin(), 3 * kColumn, 0.01);
}

TEST(PageModelTest, MarginsAreDistancesAndRefuseToCross) {
  Printer printer;
  printer.Feed("\x1b&a4L\x1b&k7H\r");  // set at 10 pitch, kept at another HMI
  EXPECT_NEAR(printer.model.LeftMargin(), 4 * kColumn, 0.01);
  EXPECT_NEAR(printer.model.X(), 4 * kColumn, 0.01);
  printer.Feed("\x1b&k12H\x1b&a5M\x1b&a10L");  // left beyond the right margin: refused
  EXPECT_NEAR(printer.model.LeftMargin(), 4 * kColumn, 0.01);
  printer.Feed("\x1b&a2M");  // right margin left of the left one: refused
  EXPECT_NEAR(printer.model.RightMargin(), 6 * kColumn, 0.01);
  printer.Feed(
      "\x1b"
      "9");
  EXPECT_EQ(printer.model.LeftMargin(), 0);
  EXPECT_NEAR(printer.model.RightMargin(), kLogicalWidth, 0.01);
}

struct PageEndCase {
  const char* name;
  void (*setup)(PageModel&);
  int linesOnFirstPage;      // one more line starts a second page
  double nextFirstLine = 0;  // where it starts; 0: the first line below the top margin
};

// The printable area ends 1/6 inch (50 dots) from the sheet's edges.
constexpr double kPrintableInset = kInch / 6;

// The model on its own, without the reader: the default text area is the
// logical page less the top margin and 1/2 inch, 10 inches, 60 lines at 6
// per inch.
const PageEndCase kPageEndCases[] = {
    {"default text length", [](PageModel&) {}, 60},
    {"text length in lines", [](PageModel& m) { m.SetTextLength(30); }, 30},
    {"text length kept as a distance when the spacing changes",
     [](PageModel& m) {
       m.SetLineSpacing(12);
       m.MoveToRow(0, false);
     },
     120},
    // 0.625 inch + 61 lines of 1/6 is the last baseline above 11 - 1/6
    // inch; the next page goes on at the top of its printable area.
    {"perforation skip off: down to the printable area's bottom", [](PageModel& m) { m.SetPerforationSkip(0); }, 62,
     kPrintableInset + 0.75 * kLine},
    {"top margin shortens the default text area",
     [](PageModel& m) {
       m.SetTopMargin(12);
       m.MoveToRow(0, false);
     },
     51},
    {"landscape", [](PageModel& m) { m.SetOrientation(1); }, 45},
    {"A4 landscape: 8.27 inches less 1 inch",
     [](PageModel& m) {
       m.SetPageSize(26);
       m.SetOrientation(1);
     },
     43},
};

void PrintLines(PageModel& model, int count) {
  for (int i = 0; i < count; ++i) {
    model.PrintCharacter(U'X');
    model.CarriageReturn();
    model.LineFeed();
  }
  model.EndOfStream();
}

TEST(PageModelTest, TextAreaEndsThePage) {
  for (const PageEndCase& c : kPageEndCases) {
    SCOPED_TRACE(c.name);
    testing::RecordingSink full;
    PageModel fullModel(full, Paper::kLetter);
    c.setup(fullModel);
    PrintLines(fullModel, c.linesOnFirstPage);
    EXPECT_EQ(full.pages.size(), 1u);

    testing::RecordingSink over;
    PageModel overModel(over, Paper::kLetter);
    c.setup(overModel);
    PrintLines(overModel, c.linesOnFirstPage + 1);
    ASSERT_EQ(over.pages.size(), 2u);
    EXPECT_EQ(over.pages[1].characters.size(), 1u);
    // The line that did not fit starts the next page at its first line.
    EXPECT_NEAR(over.pages[1].characters[0].y, c.nextFirstLine ? c.nextFirstLine : overModel.FirstLine(), 0.01);
  }
}

TEST(PageModelTest, WhatEjectsAPage) {
  struct Case {
    const char* name;
    std::string bytes;
    int pages;
  } cases[] = {
      {"nothing printed", "\r\n  \x1b&l1S", 0},
      {"marked page at the end", "A", 1},
      {"form feed ejects even a blank page", "\f\f", 2},
      {"reset ejects only a marked page",
       "\x1b"
       "E\x1b"
       "EA\x1b"
       "E\x1b"
       "E",
       1},
      {"orientation change ejects a marked page", "A\x1b&l1OB", 2},
      {"page size change ejects a marked page", "A\x1b&l26AB", 2},
      {"a character cut by the margin marks nothing", "\x1b&a0M\x1b&a5CA", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes);
    printer.model.EndOfStream();
    EXPECT_EQ(printer.sink.pages.size(), static_cast<std::size_t>(c.pages));
    for (const auto& page : printer.sink.pages) EXPECT_TRUE(page.ended);
  }
}

TEST(PageModelTest, FramesFollowPaperOrientationAndDuplexSides) {
  Printer printer(Paper::kA4);
  printer.Feed(
      "A\f\x1b&l1SB\fC\fD\x1b&l1OE\x1b"
      "E\x1b&l2AF");
  printer.model.EndOfStream();
  const auto& p = printer.sink.pages;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].frame.paper, Paper::kA4);
  EXPECT_EQ(p[0].frame.side, Side::kSimplex);
  EXPECT_NEAR(p[0].frame.physicalWidth, 2480 * 24, 0.01);
  EXPECT_NEAR(p[0].frame.logicalLeft, 71 * 24, 0.01);
  EXPECT_EQ(p[1].frame.side, Side::kFront);
  EXPECT_EQ(p[2].frame.side, Side::kBack);
  EXPECT_EQ(p[3].frame.side, Side::kFront);
  // An orientation change ejects, and its page turns the sheet over.
  EXPECT_TRUE(p[4].frame.landscape);
  EXPECT_EQ(p[4].frame.side, Side::kBack);
  EXPECT_NEAR(p[4].frame.physicalWidth, 3507 * 24, 0.01);
  EXPECT_NEAR(p[4].frame.logicalWidth, 3389 * 24, 0.01);
  EXPECT_FALSE(p[4].frame.reversed);
  // A reset goes back to the default paper, simplex and portrait; then
  // the stream asks for letter.
  EXPECT_EQ(p[5].frame.paper, Paper::kLetter);
  EXPECT_EQ(p[5].frame.side, Side::kSimplex);
  EXPECT_FALSE(p[5].frame.landscape);
  EXPECT_NEAR(p[5].frame.logicalLeft, 75 * 24, 0.01);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i].frame.pageNumber, i + 1);

  Printer reverse;
  reverse.Feed("\x1b&l3OA");
  ASSERT_EQ(reverse.sink.pages.size(), 1u);
  EXPECT_TRUE(reverse.sink.pages[0].frame.landscape);
  EXPECT_TRUE(reverse.sink.pages[0].frame.reversed);
}

TEST(PageModelTest, FontAttributesTravelWithEachCharacter) {
  Printer printer;
  printer.Feed("\x1b(s1s3b8.5VA\x1b&d0DB C\x1b&d@D");
  const auto& chars = printer.sink.pages.at(0).characters;
  ASSERT_EQ(chars.size(), 5u);  // the underlined space is placed too
  EXPECT_TRUE(chars[0].font.Italic());
  EXPECT_TRUE(chars[0].font.Bold());
  EXPECT_EQ(chars[0].font.height, 8.5);
  EXPECT_FALSE(chars[0].underline);
  EXPECT_TRUE(chars[1].underline);
  EXPECT_EQ(chars[2].code, U' ');
  EXPECT_TRUE(chars[3].underline);
  EXPECT_FALSE(chars[4].underline);
}

}  // namespace
}  // namespace dovrin::preview

namespace dovrin::preview {
namespace {

using testing::kInch;
using testing::Printer;

// Small streams, each with the baseline (and where it matters the left
// edge) of the characters the printer inks, worked out from the rules:
// the first line lies 3/4 of the VMI in force when it is first used below
// the top margin (1/2 inch), and a top margin set on an empty page moves
// the cursor with it.
struct InkCase {
  const char* name;
  std::string bytes;
  std::vector<double> baselines;  // of the characters placed, in inches
  std::vector<double> lefts;      // of the same characters; empty: not checked
};

const InkCase kInkCases[] = {
    {"12 lpi before the first character",
     "\x1b"
     "E\x1b&l12DX",
     {0.5 + 0.75 / 12},
     {0}},
    {"8 lpi before the first character",
     "\x1b"
     "E\x1b&l8DX",
     {0.5 + 0.75 / 8},
     {0}},
    {"spacing changed after the first line is used",
     "\x1b"
     "EA\x1b&l12DB\r\nC",
     {0.625, 0.625, 0.625 + 1.0 / 12},
     {}},
    {"a later page takes the spacing in force there",
     "\x1b"
     "E\x1b&l12DA\f\x1b&l6DB",
     {0.5 + 0.75 / 12, 0.625},
     {}},
    {"top margin of 12 lines on an empty page",
     "\x1b"
     "E\x1b&l12EX",
     {2.125},
     {}},
    {"top margin after a line feed on an empty page",
     "\x1b"
     "E\r\n\x1b&l3EX",
     {0.5 + 0.125},
     {}},
    {"top margin on a page with ink waits for the next page",
     "\x1b"
     "EA\x1b&l12EB\fC",
     {0.625, 0.625, 2.125},
     {}},
    {"push and pop the cursor",
     "\x1b"
     "E\x1b*p300x300Y\x1b&f0SA\x1b*p0x0YB\x1b&f1SC",
     {1.5, 0.5, 1.5},
     {1, 0, 1}},
    {"pop with nothing pushed leaves the cursor",
     "\x1b"
     "EAB\x1b&f1SC",
     {0.625, 0.625, 0.625},
     {0, 0.1, 0.2}},
    {"pops in reverse order of pushes",
     "\x1b"
     "E\x1b*p100x0Y\x1b&f0S\x1b*p200x0Y\x1b&f0S\x1b*p900x0Y\x1b&f1SA\x1b&f1SB",
     {0.5, 0.5},
     {200.0 / 300, 100.0 / 300}},
    {"duplex goes back to the left margin and the first line",
     "\x1b"
     "E\x1b&a5L\x1b&a40C\n\n\x1b&l1SX",
     {0.625},
     {0.5}},
    {"wrap at the right margin",
     "\x1b"
     "E\x1b&s0C\x1b&a2MABCD",
     {0.625, 0.625, 0.625, 0.625 + 1.0 / 6},
     {0, 0.1, 0.2, 0}},
    {"wrap off again drops what passes the margin",
     "\x1b"
     "E\x1b&s0C\x1b&s1C\x1b&a1MABC",
     {0.625, 0.625},
     {0, 0.1}},
    {"row 0 at the spacing in force",
     "\x1b"
     "E\x1b&l8D\x1b&a0RX",
     {0.5 + 0.75 / 8},
     {}},
    // The first line lies 3/4 of a line below the top margin, but no lower
    // than the logical page's bottom edge.
    {"top margin of a whole page keeps the first line on the page",
     "\x1b"
     "E\x1b&l66EX",
     {11},
     {0}},
    {"spacing set for portrait taller than the landscape page",
     "\x1b"
     "E\x1b&l528C\x1b&l1OX",
     {8.5},
     {0}},
    {"perforation skip off onto a page shorter than the spacing",
     "\x1b"
     "E\x1b&l3A\x1b&l672C\x1b&l2A\x1b&l1O\x1b&l0L\nX",
     {8.5},
     {0}},
};

TEST(PageModelInkTest, WhereThePrinterPutsEachCharacter) {
  for (const InkCase& c : kInkCases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes);
    printer.model.EndOfStream();
    std::vector<PlacedCharacter> placed;
    for (const auto& page : printer.sink.pages)
      placed.insert(placed.end(), page.characters.begin(), page.characters.end());
    ASSERT_EQ(placed.size(), c.baselines.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_NEAR(placed[i].y / kInch, c.baselines[i], 1e-6) << "character " << i;
      if (!c.lefts.empty()) { EXPECT_NEAR(placed[i].x / kInch, c.lefts[i], 1e-6) << "character " << i; }
    }
  }
}

// DOVRIN's pages, as its built-in profile writes them: the first page after
// a reset, a later one after a form feed; with the heading the heading line
// is at 6 lines per inch and the text follows at the chosen spacing, without
// it the set-up line holds no character and its line end is the first line
// feed at the chosen spacing.
TEST(PageModelInkTest, DovrinFirstLineOnFirstAndLaterPages) {
  const std::string esc = "\x1b";
  for (int lpi : {6, 8, 12}) {
    for (bool portrait : {true, false}) {
      for (bool heading : {true, false}) {
        SCOPED_TRACE(std::to_string(lpi) + " lpi, " + (portrait ? "portrait" : "landscape") +
                     (heading ? ", heading" : ", no heading"));
        const std::string spacing = esc + "&l" + std::to_string(lpi) + "D";
        const std::string pitch = esc + "&k7H";
        const std::string detail = esc + "(8U" + esc + "(s0p16.67h8.5v0s0b0T";
        const std::string headingFont = esc + "(8U" + esc + "(s0p10.00h12.0v1s0b3T";
        const std::string orientation = esc + (portrait ? "&l0O" : "&l1O");
        const std::string margin = esc + "&a4L";
        std::string stream;
        for (int page = 1; page <= 2; ++page) {
          const std::string start = page == 1 ? esc + "E" + esc + "&l1S" : "\f";
          const std::string keep = page == 1 ? orientation : "";
          if (heading) {
            stream += start + keep + esc + "&l6D" + esc + "&k12H" + (page == 1 ? margin : "") + headingFont + "H\r\n";
            stream += spacing + pitch + detail + "\r\n";
          } else {
            stream += start + keep + spacing + pitch + (page == 1 ? margin : "") + detail + "\r\n";
          }
          stream += "T\r\nU\r\n";
        }
        Printer printer;
        printer.Feed(stream + esc + "E");
        ASSERT_EQ(printer.sink.pages.size(), 2u);
        const double line = 1.0 / lpi;
        const double headingLine = 0.5 + 0.75 / 6;
        const double firstRow = heading ? headingLine + 1.0 / 6 + line : 0.5 + 0.75 * line + line;
        for (const auto& page : printer.sink.pages) {
          const auto& chars = page.characters;
          ASSERT_EQ(chars.size(), heading ? 3u : 2u);
          if (heading) { EXPECT_NEAR(chars[0].y / kInch, headingLine, 1e-6); }
          EXPECT_NEAR(chars[heading ? 1 : 0].y / kInch, firstRow, 1e-6);
          EXPECT_NEAR(chars[heading ? 2 : 1].y / kInch, firstRow + line, 1e-6);
          // The left margin is 4 columns of the HMI in force where it is
          // set: 12/120 inch with the heading, 7/120 without.
          EXPECT_NEAR(chars[0].x / kInch, heading ? 0.4 : 4 * 7 / 120.0, 1e-6);
        }
      }
    }
  }
}

// Rectangles: the top left corner at the cursor, sizes in dots (units of
// measure) or decipoints, cut at the logical page; fills black, white,
// shaded and patterned.
TEST(PageModelInkTest, RectanglesCornersAndFills) {
  struct Case {
    const char* name;
    std::string bytes;
    double left, top, right, bottom;  // inches on the logical page
    double ink;
  } cases[] = {
      {"solid, in dots", "\x1b*p300x150Y\x1b*c600a30b0P", 1, 1, 3, 1.1, 1},
      {"height in decipoints, width kept", "\x1b*p0x0Y\x1b*c300a\x1b*c720V\x1b*c0P", 0, 0.5, 1, 1.5, 1},
      {"width in decipoints", "\x1b*p0x0Y\x1b*c360h30B\x1b*c0P", 0, 0.5, 0.5, 0.6, 1},
      {"units of measure", "\x1b&u600D\x1b*p600x0Y\x1b*c600a600B\x1b*c0P", 1, 0.5, 2, 1.5, 1},
      {"at the cursor's line", "\x1b*c30a30b0P", 0, 0.625, 0.1, 0.725, 1},
      {"cut at the logical page's right edge", "\x1b*p2250x0Y\x1b*c600a30b0P", 7.5, 0.5, 8, 0.6, 1},
      {"white, on a page with ink", "A\x1b*c30a30b1P", 0.1, 0.625, 0.2, 0.725, 0},
      {"shading 25% prints at 30%", "\x1b*c30a30b25g2P", 0, 0.625, 0.1, 0.725, 0.3},
      {"shading 100%", "\x1b*c30a30b100g2P", 0, 0.625, 0.1, 0.725, 1},
      {"cross-hatch pattern as grey", "\x1b*c30a30b5g3P", 0, 0.625, 0.1, 0.725, 0.3},
      {"current pattern: solid", "\x1b*c30a30b5P", 0, 0.625, 0.1, 0.725, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes);
    const double x0 = printer.model.X();
    printer.model.EndOfStream();
    ASSERT_EQ(printer.sink.pages.size(), 1u);
    ASSERT_EQ(printer.sink.pages[0].rectangles.size(), 1u);
    EXPECT_TRUE(printer.sink.pages[0].ended);
    const PlacedRectangle& r = printer.sink.pages[0].rectangles[0];
    EXPECT_NEAR(r.x / kInch, c.left, 1e-6);
    EXPECT_NEAR(r.y / kInch, c.top, 1e-6);
    EXPECT_NEAR((r.x + r.width) / kInch, c.right, 1e-6);
    EXPECT_NEAR((r.y + r.height) / kInch, c.bottom, 1e-6);
    EXPECT_NEAR(r.ink, c.ink, 1e-9);
    // The cursor does not move.
    EXPECT_NEAR(x0, c.left * kInch, 0.01);
  }
  // No size, shading 0, a user-defined pattern or white on an empty page:
  // nothing drawn, and no page started that nothing would end.
  for (const char* nothing : {"\x1b*c0P", "\x1b*c30a30b0g2P", "\x1b*c30a30b4P", "\x1b*c30a30b1P"}) {
    Printer printer;
    printer.Feed(nothing);
    printer.model.EndOfStream();
    EXPECT_TRUE(printer.sink.pages.empty()) << nothing + 1;
  }
}

}  // namespace
}  // namespace dovrin::preview
