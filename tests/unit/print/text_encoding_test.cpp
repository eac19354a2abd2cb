// Text in the user's own encoding, through the whole engine: names in the
// page heading (the heading font's symbol set) and in the printed-files
// list (the screen's code page), and text contents read as UTF-8 printed
// in the detail font's symbol set.
#include "print_fixture.h"

namespace dovrin::testing {
namespace {

using Lines = std::vector<std::string>;

class TextEncodingTest : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    config.settings.columns.Assign("1");
    config.settings.duplex.Assign("N");
  }
  void HeadingFont(const std::string& selection) { config.fonts.entries[0].selection.Assign(selection); }
  void DetailFont(const std::string& selection) { config.fonts.entries[1].selection.Assign(selection); }
  // The first line of the stream: the set-up and the heading.
  std::string HeadingOf(const std::string& name) {
    WriteFile(name, "x\n");
    const Lines lines = DiskLines(RunToDisk({name}));
    EXPECT_GE(lines.size(), 1u);
    return lines.empty() ? "" : lines[0];
  }
  std::string NewestListEntry() const { return engine.printedFiles.entries[0].Str(); }
};

TEST_F(TextEncodingTest, HeadingNameInTheHeadingFontsSet) {
  const struct {
    const char* selection;
    std::string name;   // as it ends the heading
  } kCases[] = {
      {"\x1b(10U\x1b(s0p10h12v0s0b3T", "caf\x82.txt"},   // PC-8
      {"\x1b(8U\x1b(s0p10h12v0s0b3T", "caf\xC5.txt"},    // Roman-8
      {"\x1b(s0p10h12v0s0b3T", "caf\xC5.txt"},           // none named: Roman-8
      {"\x1b(0N", "caf\xE9.txt"},                        // ISO 8859-1
      {"\x1b(0U", "caf?.txt"},                           // ASCII lacks it
  };
  run.utf8Names = true;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selection + 1);
    HeadingFont(c.selection);
    const std::string heading = HeadingOf("caf\xC3\xA9.txt");
    EXPECT_TRUE(heading.ends_with("PAGE" + std::string(9, ' ') + "1" + c.name)) << heading;
    EXPECT_EQ(NewestListEntry(), "caf\x82.txt" + std::string(12, ' '));
    std::filesystem::remove("DOVRIN.PRT");
  }
}

// Sixteen characters reach the heading and twenty the list, counted as
// characters; a control character in a name shows as "?", so a line feed
// cannot split the heading line.
TEST_F(TextEncodingTest, NamesCountCharactersAndHideControls) {
  run.utf8Names = true;
  HeadingFont("\x1b(10U");
  const std::string name = "\xC3\xA9t\xC3\xA9\n\xC3\xA9t\xC3\xA9\x1b\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9.txt";
  const std::string heading = HeadingOf(name);
  const std::string shown = "\x82t\x82?\x82t\x82?\x82t\x82\x82t\x82\x82t\x82.txt";
  EXPECT_TRUE(heading.ends_with("1" + shown.substr(0, 16))) << heading;
  EXPECT_EQ(NewestListEntry(), shown.substr(0, 20));
}

TEST_F(TextEncodingTest, NamesInTheCLocaleAreBytes) {
  run.utf8Names = false;
  HeadingFont("\x1b(0N");
  const std::string heading = HeadingOf("caf\x82\x0d.txt");
  EXPECT_TRUE(heading.ends_with("1caf\x82?.txt")) << heading;
  EXPECT_EQ(NewestListEntry(), "caf\x82?.txt" + std::string(11, ' '));
}

TEST_F(TextEncodingTest, ANameNotFoundIsListedInScreenCharacters) {
  run.utf8Names = true;
  run.fileName.Assign("r\xC3\xA9sum\xC3\xA9.txt");
  PrintOneFile(ctx);
  EXPECT_EQ(NewestListEntry(), "r\x82sum\x82.txt*NOT FND* ");
  EXPECT_EQ(Message(), "File not found - Please re-enter");
}

// A file found by its alias is headed with its real name, in the heading
// font's set like any other.
TEST_F(TextEncodingTest, AnAliasIsHeadedWithTheRealNameInTheSet) {
  run.utf8Names = true;
  HeadingFont("\x1b(10U");
  WriteFile("quarterly-r\xC3\xA9port.txt", "x\n");
  run.fileName.Assign("QUARTE~1.TXT");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintOneFile(ctx);
  CloseOutput(ctx);
  const Lines lines = DiskLines(ReadFile("DOVRIN.PRT"));
  ASSERT_GE(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("1quarterly-r\x82port")) << lines[0];
  EXPECT_EQ(NewestListEntry(), "QUARTE~1.TXT" + std::string(8, ' '));
}

}  // namespace
}  // namespace dovrin::testing
