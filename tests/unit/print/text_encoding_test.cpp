// Text in the user's own encoding, through the whole engine: names in the
// page heading (the heading font's symbol set) and in the printed-files
// list (the screen's code page), and text contents read as UTF-8 printed
// in the detail font's symbol set.
#include <iconv.h>

#include "platform/utf8_text.h"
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
    std::string name;  // as it ends the heading
  } kCases[] = {
      {"\x1b(10U\x1b(s0p10h12v0s0b3T", "caf\x82.txt"},  // PC-8
      {"\x1b(8U\x1b(s0p10h12v0s0b3T", "caf\xC5.txt"},   // Roman-8
      {"\x1b(s0p10h12v0s0b3T", "caf\xC5.txt"},          // none named: Roman-8
      {"\x1b(0N", "caf\xE9.txt"},                       // ISO 8859-1
      {"\x1b(0U", "caf?.txt"},                          // ASCII lacks it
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
  const std::string name =
      "\xC3\xA9t\xC3\xA9\n\xC3\xA9t\xC3\xA9\x1b\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9\xC3\xA9t\xC3\xA9.txt";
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

// Text contents: the rows a one-column page gets from a file, with the
// detail font's selection string given.
class TextContentsTest : public TextEncodingTest {
 protected:
  Lines PrintRows(const std::string& bytes, const std::string& detail = "\x1b(10U") {
    UsePlainProfile();
    SetRows("130", "130");
    DetailFont(detail);
    WriteFile("IN.TXT", bytes);
    const Lines lines = DiskLines(RunToDisk({"IN.TXT"}));
    std::filesystem::remove("DOVRIN.PRT");
    // Less the set-up line and the closing reset.
    if (lines.size() < 2) return {};
    return Lines(lines.begin() + 1, lines.end() - 1);
  }
};

// Each character of the sample by iconv into the code page the set
// follows, "?" where the code page has none.
std::string ByIconv(const char* code, const std::string& utf8) {
  iconv_t cd = iconv_open(code, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const int n = DecodeUtf8(p + i, utf8.size() - i, c);
    char in[4], got[8];
    std::memcpy(in, p + i, static_cast<std::size_t>(n));
    char* ip = in;
    char* op = got;
    std::size_t il = static_cast<std::size_t>(n), ol = sizeof got;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool one = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && sizeof got - ol == 1;
    out += one ? std::string(got, 1) : "?";
    i += static_cast<std::size_t>(n);
  }
  iconv_close(cd);
  return out;
}

TEST_F(TextContentsTest, LettersInTheDetailFontsSetAsIconvHasThem) {
  const std::string sample =
      "Caf\u00e9 cr\u00e8me, d\u00e9j\u00e0 vu; Stra\u00dfe \u00c6r\u00f8 \u00d1and\u00fa \u00a35 \u20ac3 \u00bd "
      "\u2013 \u201cok\u201d \u0151 \u0416";
  const struct {
    const char* selection;
    const char* code;
  } kSets[] = {
      {"\x1b(8U", "HP-ROMAN8"},
      {"\x1b(10U", "CP437"},
      {"\x1b(11U", "CP865"},
      {"\x1b(12U", "CP850"},
      {"\x1b(0N", "ISO-8859-1"},
      {"\x1b(9N", "ISO-8859-15"},
      {"\x1b(19U", "CP1252"},
      {"\x1b(0U", "ASCII"},
      {"\x1b(s0p10h12v0s0b3T", "HP-ROMAN8"},  // no set named: the printer's default
  };
  for (const auto& c : kSets) {
    SCOPED_TRACE(c.code);
    const std::string expected = ByIconv(c.code, sample);
    std::size_t characters = 0;
    for (const char ch : sample) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    ASSERT_EQ(expected.size(), characters);  // one byte a character
    EXPECT_EQ(PrintRows(sample + "\n", c.selection), (Lines{expected, ""}));
  }
}

// Tabs, the record length and the continuation count characters; control
// bytes keep their meaning.
TEST_F(TextContentsTest, CharactersNotBytesMakeTheLayout) {
  const std::string e = "\u00e9";
  std::string e250;
  for (int i = 0; i < 250; ++i) e250 += e;
  const struct {
    const char* what;
    std::string text;
    Lines rows;
  } kCases[] = {
      {"tab after letters", e + e + "\tx\n", {"\x82\x82      x", ""}},
      {"a line of 250 letters", e250 + "\n", {std::string(200, '\x82'), std::string(50, '\x82')}},
      {"200 letters and the line end", e250.substr(0, 400) + "\r\nnext\n", {std::string(200, '\x82'), "next"}},
      {"form feed and Ctrl-Z",
       e + "\f" + e +
           "\x1b"
           "E\n" +
           e + "\x1a" + e + "\n",
       {"\x82^\x82\x1b"
        "E",
        "\x82"}},
      {"byte order mark and CR LF", "\xef\xbb\xbf" + e + "\r\nx\r\n", {"\x82", "x"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PrintRows(c.text), c.rows);
  }
}

// The auto mode looks at the first 64 KiB: a multi-byte character in
// them, all of them valid, makes the file UTF-8; else it is read as bytes.
TEST_F(TextContentsTest, TheAutoModeLooksAtTheFirst64KiB) {
  const std::string e = "\u00e9";
  const std::string line(63, 'a');
  std::string look;  // exactly 64 KiB of ASCII lines
  for (int i = 0; i < 1024; ++i) look += line + "\n";
  ASSERT_EQ(look.size(), kTextLookLength);
  const std::string edge = look.substr(0, 1023 * 64) + std::string(63, 'b');  // 65535 bytes
  const struct {
    const char* what;
    std::string text;
    TextMode mode;
    std::string lastRow;  // of the file, with the rows counted
    std::size_t rows;
  } kCases[] = {
      {"a letter only after the look: bytes", look + e + "\n", TextMode::kAuto, "\xc3\xa9", 1025},
      {"a letter cut by the look's end: UTF-8", edge + e + "\n", TextMode::kAuto, std::string(63, 'b') + "\x82", 1024},
      {"invalid after the look passes", e + "\n" + look + "caf\xe9\n", TextMode::kAuto, "caf\xe9", 1026},
      {"invalid in the look: bytes", e + "\xe9\n", TextMode::kAuto, "\xc3\xa9\xe9", 1},
      {"a code page file: bytes", "caf\x82\n", TextMode::kAuto, "caf\x82", 1},
      {"ascii only: bytes", "plain\n", TextMode::kAuto, "plain", 1},
      {"bytes asked for", e + "\n", TextMode::kBytes, "\xc3\xa9", 1},
      {"utf-8 asked for", "\xe9 " + e + "\n", TextMode::kUtf8, "\xe9 \x82", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    run.textMode = c.mode;
    const Lines rows = PrintRows(c.text);
    // The rows of each page, less the set-up lines between pages.
    Lines text;
    for (const std::string& r : rows)
      if (r.find("<R>") == std::string::npos && r.find('\f') == std::string::npos) text.push_back(r);
    while (!text.empty() && text.back().empty() && text.size() > c.rows) text.pop_back();
    ASSERT_EQ(text.size(), c.rows);
    EXPECT_EQ(text.back(), c.lastRow);
  }
}

// A character whose bytes a buffer's end cuts in two (the reader's buffer
// holds 256 KiB) is read whole: at each of its inner places.
TEST_F(TextContentsTest, ACharacterAcrossTheReadBuffersEnd) {
  const std::size_t kBuffer = LineInput::kBufferSize;
  const std::string box = "\u2500";  // three bytes; PC-8 0xC4
  for (std::size_t before = 1; before <= 2; ++before) {
    SCOPED_TRACE(before);
    std::string text = "\u00e9\n";
    while (text.size() + 100 < kBuffer - before) text += std::string(99, 'x') + "\n";
    const std::size_t fill = kBuffer - before - text.size();
    text += std::string(fill, 'y') + box + "z\n";
    ASSERT_EQ(text.substr(kBuffer - before, 3), box);
    const Lines rows = PrintRows(text);
    ASSERT_FALSE(rows.empty());
    std::string last;
    for (const std::string& r : rows)
      if (r.find('z') != std::string::npos) last = r;
    // The line of y's, the box and z is cut into rows of 200 characters.
    const std::size_t length = (fill + 2) % 200 == 0 ? 200 : (fill + 2) % 200;
    ASSERT_GE(length, 2u);
    EXPECT_EQ(last, std::string(length - 2, 'y') + "\xc4z");
  }
}

}  // namespace
}  // namespace dovrin::testing
