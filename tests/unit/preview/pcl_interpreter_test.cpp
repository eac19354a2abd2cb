// A page as DOVRIN prints it, in both framings, placed by reader,
// interpreter and model together; and the commands left out of the page.
#include "preview/pcl_interpreter.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace dovrin::preview {
namespace {

using testing::kInch;
using testing::Printer;

const std::string kEsc = "\x1b";
// Set-up line 1 with the heading, set-up line 2, two text rows: the
// built-in profile, two columns, portrait, 12 lines and 16.67 characters
// per inch, heading font 1, detail font 2.
const std::string kSetup1 = kEsc + "E" + kEsc + "&l1S" + kEsc + "&l0O" + kEsc + "&l6D" + kEsc + "&k12H" + kEsc +
                            "&a4L" + kEsc + "(8U" + kEsc + "(s0p10.00h12.0v1s0b3T" + "DATE Dec 24 26";
const std::string kSetup2 = kEsc + "&l12D" + kEsc + "&k7H" + kEsc + "(8U" + kEsc + "(s0p16.67h8.5v0s0b0T";

std::string Framed(bool printer, std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += printer ? "\n" + line + "\r" : line + "\r\n";
  return out;
}

TEST(PclInterpreterTest, DovrinPageInDiskAndPrinterFraming) {
  for (bool printerFraming : {false, true}) {
    SCOPED_TRACE(printerFraming ? "printer framing" : "disk framing");
    Printer printer;
    printer.Feed(Framed(printerFraming, {kSetup1, kSetup2, "Row1", "Row2", kEsc + "E"}));
    printer.model.EndOfStream();
    ASSERT_EQ(printer.sink.pages.size(), 1u);
    const auto& page = printer.sink.pages[0];
    EXPECT_EQ(page.Text(), "DATEDec2426Row1Row2");
    EXPECT_EQ(page.frame.side, Side::kFront);
    const double margin = 4 * kInch / 10;  // 4 columns at 10 per inch
    const double heading = kInch / 2 + 0.75 * kInch / 6;
    const auto& first = page.characters[0];
    EXPECT_NEAR(first.x, margin, 0.01);
    EXPECT_NEAR(first.y, heading, 0.01);
    EXPECT_TRUE(first.font.Italic());
    EXPECT_EQ(first.font.height, 12.0);
    // The heading's line feed is at 6 per inch, the second set-up line's
    // at 12 per inch.
    const auto& row1 = page.characters[11];
    EXPECT_NEAR(row1.x, margin, 0.01);
    EXPECT_NEAR(row1.y, heading + kInch / 6 + kInch / 12, 0.01);
    EXPECT_NEAR(row1.hmi, kInch / 16.67, 0.01);
    EXPECT_EQ(row1.font.height, 8.5);
    EXPECT_FALSE(row1.font.Italic());
    EXPECT_NEAR(page.characters[15].y, row1.y + kInch / 12, 0.01);
  }
}

TEST(PclInterpreterTest, SkippedCommandsAreCountedByName) {
  Printer printer;
  printer.Feed(kEsc + "*c5a6B" + kEsc + "*c7A" + kEsc + "z" + kEsc + "&l5H" + kEsc + "*b2Wxx" + "A" + kEsc + "&l3X");
  const auto& skipped = printer.interpreter.Skipped();
  EXPECT_EQ(skipped.at("ESC*c#A"), 2);
  EXPECT_EQ(skipped.at("ESC*c#B"), 1);
  EXPECT_EQ(skipped.at("ESCz"), 1);
  EXPECT_EQ(skipped.at("ESC&l#H"), 1);
  EXPECT_EQ(skipped.at("ESC*b#W"), 1);
  EXPECT_EQ(skipped.size(), 5u);
  // The raster data is not printed as text; copies are noted.
  EXPECT_EQ(printer.sink.pages.at(0).Text(), "A");
  printer.model.EndOfStream();
  EXPECT_EQ(printer.model.Copies(), 3);
}

TEST(PclInterpreterTest, TransparentDataPrintsEveryByte) {
  Printer printer;
  printer.Feed(kEsc + "&p3X\x1b" "A\r" + "B");
  const auto& chars = printer.sink.pages.at(0).characters;
  // ESC and CR inside the data are neither a command nor a movement: they
  // have no character, so only A and B print.
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].code, U'A');
  EXPECT_EQ(chars[1].code, U'B');
  EXPECT_EQ(printer.interpreter.Skipped().size(), 0u);
  EXPECT_EQ(printer.interpreter.MalformedCount(), 0);
}

}  // namespace
}  // namespace dovrin::preview
