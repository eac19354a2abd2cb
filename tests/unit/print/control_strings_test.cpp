// Which control strings go in front of a page, in which order, and how the
// set-up is reduced after the first page.
#include "print_fixture.h"

namespace dovrin::testing {
namespace {

class ControlStringsTest : public PrintFixture {
 protected:
  std::vector<std::string> Compose() {
    OutputLine lines[2];
    const int n = ComposeSetupLines(ctx, engine.headingLine, lines);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(lines[i].View());
    return out;
  }
  static std::string Padded(const std::string& s) { return s + std::string(200 - s.size(), ' '); }

  // Control string n is "<n>", so the set-up lines show which were chosen.
  void UseNumberedProfile() {
    for (int i = 0; i < 16; ++i) config.profile.controlStrings[i].Assign("<" + std::to_string(i + 1) + ">");
    config.fonts.Entry(1).selection.Assign("{F1}");
    config.fonts.Entry(2).selection.Assign("{F2}");
    config.fonts.Entry(20).selection.Assign("{F20}");
  }
};

// The built-in profile, fonts and settings: pages 1 and 2.
TEST_F(ControlStringsTest, BuiltInSetUpForFirstAndLaterPages) {
  engine.headingLine.Assign("DATE Mar 07 25");
  BuildPageSetup(ctx);
  EXPECT_EQ(engine.setup.rowsPerPage, 115);

  const std::string heading = "DATE Mar 07 25" + std::string(65, ' ');
  const std::string line2 = Esc("&l12D") + Esc("&k7H") + Esc("(8U") + Esc("(s0p16.67h8.5v0s0b0T");
  EXPECT_EQ(Compose(),
            (std::vector<std::string>{Padded(Esc("E") + Esc("&l1S") + Esc("&l0O") + Esc("&l6D") + Esc("&k12H") +
                                             Esc("&a4L") + Esc("(8U") + Esc("(s0p10.00h12.0v1s0b3T") + heading),
                                      Padded(line2)}));
  EXPECT_EQ(Compose(), (std::vector<std::string>{Padded("\f" + Esc("&l6D") + Esc("&k12H") + Esc("(8U") +
                                                        Esc("(s0p10.00h12.0v1s0b3T") + heading),
                                                 Padded(line2)}));
  // The next file gets the full set-up again.
  BuildPageSetup(ctx);
  EXPECT_EQ(Compose()[0].substr(0, 2), Esc("E"));
}

TEST_F(ControlStringsTest, StringsChosenBySettings) {
  struct Case {
    const char* columns;
    const char* orientation;
    const char* duplex;
    const char* heading;
    const char* lpi;
    const char* cpi;
    std::vector<std::string> page1;
    std::vector<std::string> page2;
    uint16_t rows;
  };
  const std::string h = std::string(79, ' ');
  const Case cases[] = {
      {"1", "P", "Y", "N", "1", "2", {"<1><3><5><11><15><7>{F2}"}, {"\f<11><15>{F2}"}, 57},
      {"2", "L", "Y", "N", "2", "1", {"<1><4><6><12><14><10>{F2}"}, {"\f<12><14>{F2}"}, 57},
      {"2", "P", "N", "N", "3", "3", {"<1><2><5><13><16><8>{F2}"}, {"\f<13><16>{F2}"}, 115},
      {"1", "l", "N", "N", "1", "3", {"<1><2><6><11><16><9>{F2}"}, {"\f<11><16>{F2}"}, 42},
      // Heading on: the heading is always at 6 lines and 10 characters per inch.
      {"1",
       "P",
       "N",
       "Y",
       "2",
       "2",
       {"<1><2><5><11><14><7>{F1}" + h, "<12><15>{F2}"},
       {"\f<11><14>{F1}" + h, "<12><15>{F2}"},
       77},
      // Any value but "1", "P", "Y" takes the other branch.
      {"3", "X", "y", "y", "3", "1", {"<1><2><6><13><14><10>{F2}"}, {"\f<13><14>{F2}"}, 85},
  };
  UseNumberedProfile();
  engine.headingLine.Blank();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + c.orientation + c.duplex + c.heading + c.lpi + c.cpi);
    PrintSettings& s = config.settings;
    s.columns.Assign(c.columns);
    s.orientation.Assign(c.orientation);
    s.duplex.Assign(c.duplex);
    s.printHeading.Assign(c.heading);
    s.lpiCode.Assign(c.lpi);
    s.cpiCode.Assign(c.cpi);
    BuildPageSetup(ctx);
    EXPECT_EQ(engine.setup.rowsPerPage, c.rows);
    std::vector<std::string> page1, page2;
    for (const std::string& l : c.page1) page1.push_back(Padded(l));
    for (const std::string& l : c.page2) page2.push_back(Padded(l));
    EXPECT_EQ(Compose(), page1);
    EXPECT_EQ(Compose(), page2);
  }
}

// Only the used part of a string is sent: up to its first space; a field
// without a space is used whole.
TEST_F(ControlStringsTest, UsedPartEndsAtFirstSpace) {
  UseNumberedProfile();
  config.profile.controlStrings[4].Assign("<5> MORE");    // portrait
  config.profile.controlStrings[0].Assign("ABCDEFGHIJ");  // reset, 10 characters
  config.profile.controlStrings[1].Assign(" <2>");        // simplex, leading space
  config.fonts.Entry(2).selection.Assign(std::string(36, 'f'));
  config.settings.printHeading.Assign("N");
  config.settings.duplex.Assign("N");
  BuildPageSetup(ctx);
  EXPECT_EQ(Compose()[0], Padded("ABCDEFGHIJ<5><13><16><8>" + std::string(36, 'f')));
}

// A density code outside 1 to 3 keeps the previous file's spacing, pitch and
// rows; before any file the strings and page length of code 1 serve.
TEST_F(ControlStringsTest, DensityCodeOutsideRange) {
  UseNumberedProfile();
  config.settings.printHeading.Assign("N");
  config.settings.lpiCode.Assign("4");
  config.settings.cpiCode.Assign(" ");
  BuildPageSetup(ctx);
  EXPECT_EQ(engine.setup.rowsPerPage, 57);
  EXPECT_EQ(Compose()[0], Padded("<1><3><5><11><14><8>{F2}"));

  config.settings.lpiCode.Assign("2");
  config.settings.cpiCode.Assign("3");
  BuildPageSetup(ctx);
  config.settings.lpiCode.Assign("4");
  config.settings.cpiCode.Assign("0");
  config.settings.orientation.Assign("L");  // would pick another length if looked up
  BuildPageSetup(ctx);
  EXPECT_EQ(engine.setup.rowsPerPage, 77);
  EXPECT_EQ(Compose()[0], Padded("<1><4><6><12><16><10>{F2}"));

  // A new run starts again from code 1.
  ResetPagePosition(engine);
  BuildPageSetup(ctx);
  EXPECT_EQ(engine.setup.rowsPerPage, 42);
}

TEST_F(ControlStringsTest, PageLengthClampedToPageBuffer) {
  struct Case {
    const char* length;
    uint16_t rows;
  };
  const Case cases[] = {{"000", 2},   {"001", 2},  {"002", 2},  {"130", 130}, {"131", 130},
                        {"999", 130}, {"057", 57}, {" 57", 57}, {"5X7", 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SetRows(c.length, "085");
    BuildPageSetup(ctx);
    EXPECT_EQ(engine.setup.rowsPerPage, c.rows);
  }
}

TEST_F(ControlStringsTest, FontNumberOutsideTableSendsNoFont) {
  struct Case {
    const char* number;
    const char* sent;
  };
  const Case cases[] = {{"01", "{F1}"}, {"20", "{F20}"}, {"00", ""}, {"21", ""},
                        {"99", ""},     {"AB", ""},      {"  ", ""}, {" 1", "{F1}"}};
  UseNumberedProfile();
  config.settings.printHeading.Assign("N");
  config.settings.duplex.Assign("N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    config.settings.detailFont.Assign(c.number);
    BuildPageSetup(ctx);
    EXPECT_EQ(Compose()[0], Padded(std::string("<1><2><5><13><16><8>") + c.sent));
  }
}

TEST_F(ControlStringsTest, ClosingLineIsTheResetField) {
  EXPECT_EQ(ClosingLine(config).View(), Esc("E") + std::string(198, ' '));
  config.profile.controlStrings[0].Assign("AB CD");
  EXPECT_EQ(ClosingLine(config).View(), "AB CD" + std::string(195, ' '));
}

}  // namespace
}  // namespace dovrin::testing
