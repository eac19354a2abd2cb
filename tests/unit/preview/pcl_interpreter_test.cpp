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
  printer.Feed(kEsc + "*c5a6b4P" + kEsc + "*c4P" + kEsc + "z" + kEsc + "&l5H" + kEsc + "(s2Wxx" + kEsc + "*b5M" + "A" +
               kEsc + "&l3X");
  const auto& skipped = printer.interpreter.Skipped();
  EXPECT_EQ(skipped.at("ESC*c4P"), 2);
  EXPECT_EQ(skipped.at("ESCz"), 1);
  EXPECT_EQ(skipped.at("ESC&l#H"), 1);
  EXPECT_EQ(skipped.at("ESC(s#W"), 1);
  EXPECT_EQ(skipped.at("ESC*b5M"), 1);
  EXPECT_EQ(skipped.size(), 5u);
  EXPECT_STREQ(printer.interpreter.SkipReason("ESCz"), "not rendered");
  // The font data is not printed as text; copies are noted.
  EXPECT_EQ(printer.sink.pages.at(0).Text(), "A");
  printer.model.EndOfStream();
  EXPECT_EQ(printer.model.Copies(), 3);
}

// What a stream holds beside PCL is read past: the text printed and the
// names reported are those of the PCL parts only.
TEST(PclInterpreterTest, PjlAndHpglAreReadPast) {
  const std::string uel = kEsc + "%-12345X";
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    int pages;
    std::vector<std::string> skipped;  // names reported
  } cases[] = {
      {"a PJL job wrapper",
       uel + "@PJL JOB NAME=\"x\"\r\n@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE = PCL\r\n" + kEsc + "EHello\f" +
           kEsc + "E" + uel + "@PJL EOJ\r\n" + uel,
       "Hello",
       1,
       {"PJL job control (@PJL lines)"}},
      {"lower-case pjl and no line end before PCL",
       uel + "@pjl enter language=pcl\n" + "Hi",
       "Hi",
       1,
       {"PJL job control (@PJL lines)"}},
      {"the exit with text straight after it", uel + "Plain\r\n", "Plain", 1, {}},
      {"a partial @PJ is text", uel + "@PJX", "@PJX", 1, {}},
      {"a job in another language up to the next exit",
       uel + "@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n(hello) show showpage\n" + uel + kEsc + "EBack",
       "Back",
       1,
       {"PJL job control (@PJL lines)", "a job in POSTSCRIPT"}},
      {"HP-GL/2 between ESC%0B and ESC%0A",
       "A" + kEsc + "%0BIN;SP1;PU100,100;PD200,200;LBlabel\x03;" + kEsc + "%0AB",
       "AB",
       1,
       {"HP-GL/2 graphics (ESC%#B to ESC%#A)"}},
      {"HP-GL/2 ended by a reset",
       "A" + kEsc + "%1BPA0,0;" + kEsc + "EB",
       "AB",
       2,
       {"HP-GL/2 graphics (ESC%#B to ESC%#A)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(c.bytes);
    printer.model.EndOfStream();
    std::string text;
    for (const auto& page : printer.sink.pages) text += page.Text();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(printer.sink.pages.size(), static_cast<std::size_t>(c.pages));
    std::vector<std::string> names;
    for (const auto& [name, count] : printer.interpreter.Skipped()) names.push_back(name);
    EXPECT_EQ(names, c.skipped);
  }
}

// A macro's body is stored, not printed where it is defined; executing or
// calling it runs it; a call puts the settings back afterwards.
TEST(PclInterpreterTest, MacrosRunWhereTheStreamRunsThem) {
  const std::string define =
      kEsc + "&f7y0X" + kEsc + "(s3B" + kEsc + "&l12DM\r\n" + kEsc + "*c30a30b0P" + kEsc + "&f1X";
  struct Case {
    const char* name;
    std::string run;
    const char* text;
    int rectangles;
    bool boldAfter;  // the character after the run
  } cases[] = {
      {"defined only", "", "X", 0, false},
      {"executed: its settings stay", kEsc + "&f2X", "MX", 1, true},
      {"called: its settings are put back", kEsc + "&f3X", "MX", 1, false},
      {"executed twice", kEsc + "&f2X" + kEsc + "&f2X", "MMX", 2, true},
      {"another id", kEsc + "&f8y2X", "X", 0, false},
      {"deleted first", kEsc + "&f8X" + kEsc + "&f2X", "X", 0, false},
      {"a reset deletes it", kEsc + "E" + kEsc + "&f7y2X", "X", 0, false},
      {"made permanent, a reset keeps it", kEsc + "&f10X" + kEsc + "E" + kEsc + "&f7y2X", "MX", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.Feed(define + c.run + "X");
    printer.model.EndOfStream();
    ASSERT_EQ(printer.sink.pages.size(), 1u);
    const auto& page = printer.sink.pages[0];
    EXPECT_EQ(page.Text(), c.text);
    EXPECT_EQ(page.rectangles.size(), static_cast<std::size_t>(c.rectangles));
    EXPECT_EQ(page.characters.back().font.Bold(), c.boldAfter);
    EXPECT_EQ(printer.interpreter.Skipped().at("macro definitions (ESC&f0X to ESC&f1X)"), 1);
  }
  // A macro running itself stops two levels down; one never defined is named.
  Printer printer;
  printer.Feed(kEsc + "&f1y0XR" + kEsc + "&f2X" + kEsc + "&f1X" + kEsc + "&f2X" + kEsc + "&f9y3X");
  printer.model.EndOfStream();
  EXPECT_EQ(printer.sink.pages.at(0).Text(), "RRR");
  EXPECT_EQ(printer.interpreter.Skipped().at("ESC&f#X nested too deep"), 1);
  EXPECT_EQ(printer.interpreter.Skipped().at("ESC&f#X of a macro never defined"), 1);
}

TEST(PclInterpreterTest, TransparentDataPrintsEveryByte) {
  Printer printer;
  printer.Feed(kEsc +
               "&p3X\x1b"
               "A\r" +
               "B");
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
