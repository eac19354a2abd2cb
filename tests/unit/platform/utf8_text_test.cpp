// Text in UTF-8: the mode's names, the look that tells UTF-8 from bytes,
// turning UTF-8 into a set's bytes buffer by buffer (split at every place),
// and names between the screen and the file system.
#include "platform/utf8_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/code_page_437.h"

namespace dovrin {
namespace {

// A small set: é at 0x82, € at 0xD5, the rest of Latin-1 missing.
CharacterToByte SmallSet() {
  // The entry for a Latin-1 character is found at its code less 0x80, so é, 0xE9, sits at index
  // 0x69.
  CharacterToByte t;
  t.latin[0xE9 - 0x80] = 0x82;
  // Characters beyond Latin-1 are held as pairs: wide[k] is the character and wideByte[k] its
  // byte. wideCount has to match the number of pairs filled in.
  t.wide[0] = 0x20AC;
  t.wideByte[0] = 0xD5;
  t.wideCount = 1;
  return t;
}

// Feeds the input to one converter in pieces and joins the results. The cuts are ascending offsets
// where a piece ends; with none, the input goes in whole.
std::string Convert(const std::string& input, const std::vector<std::size_t>& cuts) {
  const CharacterToByte set = SmallSet();
  Utf8ToSetBytes converter;
  converter.Start(set);
  std::string out;
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  // The end of the input closes the last piece. A cut at that same place leaves an empty last
  // piece, which is still converted so that bytes kept back come out.
  ends.push_back(input.size());
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const bool last = k + 1 == ends.size();
    // As the reader does: what was kept back goes first, then the new data.
    std::string buffer(reinterpret_cast<const char*>(converter.Carry()), converter.CarryLength());
    buffer += input.substr(from, ends[k] - from);
    from = ends[k];
    std::vector<unsigned char> data(buffer.begin(), buffer.end());
    // Gives the conversion 16 bytes of room behind the text. The length passed below is still that
    // of the text alone.
    data.resize(data.size() + 16);
    // Converts in place and returns the new length. The last argument says whether more will
    // follow: if so, a character cut at the end is kept in Carry for the next piece, and if not,
    // its bytes are passed as they are.
    const std::size_t n = converter.Convert(data.data(), buffer.size(), !last);
    out.append(reinterpret_cast<const char*>(data.data()), n);
  }
  return out;
}

struct ConvertCase {
  const char* what;
  std::string input;
  std::string expected;
};
const ConvertCase kConvertCases[] = {
    {"ascii stays", "plain text\tand\r\n\f\x1b(8U\x1a\x00 more", "plain text\tand\r\n\f\x1b(8U\x1a\x00 more"},
    {"letters to set bytes", "caf\xc3\xa9 \xe2\x82\xac", "caf\x82 \xd5"},
    {"lacking ones become ?", "\xc3\xbc\xf0\x9f\x98\x80|\xe4\xb8\xad", "??|?"},
    {"byte order mark dropped at the start", "\xef\xbb\xbfok\xc3\xa9", "ok\x82"},
    {"byte order mark kept later", "a\xef\xbb\xbf", "a?"},
    {"invalid bytes pass", "\xe9t\xe9 \xc3(\x80\xff", "\xe9t\xe9 \xc3(\x80\xff"},
    {"overlong and surrogate pass", "\xc0\xaf\xed\xa0\x80", "\xc0\xaf\xed\xa0\x80"},
    {"cut at the end passes", "ab\xe2\x82", "ab\xe2\x82"},
    {"after the gap has grown: every kind in the words",
     std::string(40, ' ') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" +
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(70, 'w') +
         "ab\xe2\x82\xac"
         "cd\xc3\xa9\xe9"
         "fgh\xf0\x9f\x98\x80ij\xc3\xa9"
         "1234567\xc3\xa9"
         "123456\xc3\xa9\xc3(" +
         "\xc3\xa9xxxxxxxxxxxxxxxxxxxxxx\xc3\xbc\xc3\xa9" + std::string(130, 'v') + "\xc3\xa9",
     std::string(40, ' ') + std::string(20, '\x82') + std::string(70, 'w') +
         "ab\xd5"
         "cd\x82\xe9"
         "fgh?ij\x82"
         "1234567\x82"
         "123456\x82\xc3(" +
         "\x82xxxxxxxxxxxxxxxxxxxxxx?\x82" + std::string(130, 'v') + "\x82"},
    {"long runs either side",
     std::string(40, 'x') + "\xc3\xa9" + std::string(13, 'y') + "\xc3\xa9\xc3\xa9" + std::string(30, 'z'),
     std::string(40, 'x') + "\x82" + std::string(13, 'y') + "\x82\x82" + std::string(30, 'z')},
};

TEST(Utf8ToSetBytes, WholeAndSplitAtEveryPlace) {
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Convert(c.input, {}), c.expected);
    // Cuts at 0 and at the full length are included, giving an empty first or last buffer.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut)
      EXPECT_EQ(Convert(c.input, {cut}), c.expected) << "cut at " << cut;
    // Every byte a buffer of its own.
    std::vector<std::size_t> each;
    // Stops before the full length, because Convert adds that end itself.
    for (std::size_t k = 1; k < c.input.size(); ++k) each.push_back(k);
    EXPECT_EQ(Convert(c.input, each), c.expected) << "byte by byte";
  }
}

// Many letters in a row shorten the data at every step: the moves must
// never overwrite what is still to be read.
TEST(Utf8ToSetBytes, DenseLettersBetweenAsciiRuns) {
  std::string input, expected;
  for (int i = 0; i < 300; ++i) {
    // Runs of 0 to 16 letters put the é at changing distances from the one before. Each é takes a
    // byte off the result, so the gap between reading and writing grows to 300 bytes.
    const int run = i % 17;
    input += std::string(run, static_cast<char>('a' + i % 26)) + "\xc3\xa9";
    expected += std::string(run, static_cast<char>('a' + i % 26)) + "\x82";
  }
  EXPECT_EQ(Convert(input, {}), expected);
  // The input is 2967 bytes long, so all three cuts fall inside it, and the middle piece from 1001
  // to 1002 is a single byte.
  EXPECT_EQ(Convert(input, {1001, 1002, 2500}), expected);
}

struct LookCase {
  const char* what;
  std::string data;
  // Says that the text continues beyond the bytes looked at. An unfinished character at the end is
  // then no evidence against UTF-8; without it, the same bytes count as invalid.
  bool goesOn;
  bool utf8;
};

TEST(LooksLikeUtf8, Cases) {
  // One byte short of a full look, so the lead byte added below is the last one seen and its
  // continuation falls outside.
  const std::string body(kTextLookLength - 1, 'a');
  const LookCase kCases[] = {
      {"ascii only", "plain\r\ntext\n", false, false},
      {"empty", "", false, false},
      {"one letter", "caf\xc3\xa9\n", false, true},
      {"byte order mark alone", "\xef\xbb\xbf", false, true},
      {"byte order mark and ascii", "\xef\xbb\xbfhello\r\n", false, true},
      {"a code page byte", "caf\x82\n", false, false},
      {"letter then invalid", "\xc3\xa9 \xe9", false, false},
      {"cut off by the look", body + "\xc3", true, true},
      {"cut off by the end", "\xc3\xa9" + std::string("\xe2\x82"), false, false},
      {"cut off by the look, ascii before", std::string(100, 'a') + "\xe2\x82", true, true},
      {"a control byte is valid", "\x1b(10U\xc3\xa9\x1a", false, true},
  };
  for (const LookCase& c : kCases) {
    EXPECT_EQ(LooksLikeUtf8(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size(), c.goesOn), c.utf8)
        << c.what;
  }
}

TEST(DecodeUtf8, AgainstIconvForEveryCharacter) {
  // iconv serves as the independent reference. The characters are handed over as they lie in
  // memory, so UTF-32LE presumes a little-endian machine.
  iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Goes through the characters below 0x20000 one by one, which takes in all those of one to three
  // bytes. Above that it steps by 61 to keep the run short.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 61)) {
    // Surrogates are not characters and have no UTF-8 form, so the reference could not encode
    // them.
    if (c >= 0xD800 && c < 0xE000) continue;
    char in[4];
    std::memcpy(in, &c, 4);
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = 4, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<std::size_t>(-1));
    // iconv counts ol down as it writes, so what is missing from the full size is the length
    // written.
    const std::string expected(out, sizeof out - ol);
    char mine[4];
    ASSERT_EQ(std::string(mine, EncodeUtf8(c, mine)), expected) << std::hex << static_cast<uint32_t>(c);
    char32_t back = 0;
    ASSERT_EQ(DecodeUtf8(reinterpret_cast<const unsigned char*>(expected.data()), expected.size(), back),
              static_cast<int>(expected.size()));
    ASSERT_EQ(static_cast<uint32_t>(back), static_cast<uint32_t>(c));
    if (expected.size() > 1) {
      // With its last byte missing, a character of two or more bytes must be refused with -1, not
      // decoded in part.
      ASSERT_EQ(DecodeUtf8(reinterpret_cast<const unsigned char*>(expected.data()), expected.size() - 1, back), -1);
    }
  }
  iconv_close(cd);
}

TEST(TextMode, Names) {
  const struct {
    const char* value;
    bool known;
    TextMode mode;
  } kCases[] = {
      {nullptr, true, TextMode::kAuto},
      {"", true, TextMode::kAuto},
      {"auto", true, TextMode::kAuto},
      {"AUTO", true, TextMode::kAuto},
      {"utf-8", true, TextMode::kUtf8},
      {"UTF-8", true, TextMode::kUtf8},
      {"Bytes", true, TextMode::kBytes},
      {"utf8", false, TextMode::kAuto},
      {"latin1", false, TextMode::kAuto},
      {"bytes ", false, TextMode::kAuto},
      {"a-very-long-value", false, TextMode::kAuto},
  };
  for (const auto& c : kCases) {
    // Starts as a mode other than kAuto, so the cases that end in kAuto show that ParseTextMode
    // sets it, even when it reports the name as unknown.
    TextMode mode = TextMode::kBytes;
    EXPECT_EQ(ParseTextMode(c.value, mode), c.known) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(mode, c.mode) << (c.value ? c.value : "(unset)");
  }
}

TEST(NameSpelling, ScreenToFilesAndBack) {
  const struct {
    const char* what;
    std::string screen;  // code page 437, as the field holds it
    bool utf8;
    std::string files;
  } kCases[] = {
      {"ascii", "letter.txt", true, "letter.txt"},
      {"utf-8 locale", "caf\x82.txt", true, "caf\xc3\xa9.txt"},
      {"c locale", "caf\x82.txt", false, "caf\x82.txt"},
      {"box and greek", "\xc4\xe0", true, "\xe2\x94\x80\xce\xb1"},
  };
  for (const auto& c : kCases) {
    char spelt[128];
    const std::size_t n = SpellNameForFiles(c.screen, c.utf8, spelt, sizeof spelt);
    EXPECT_EQ(std::string(spelt, n), c.files) << c.what;
    char shown[30];
    // The result counts characters, not bytes: "caf\xc3\xa9.txt" has nine bytes and gives 8.
    EXPECT_EQ(ShowNameOnScreen(c.files, c.utf8, shown, sizeof shown), c.screen.size()) << c.what;
    // The whole field is compared, as the room after the name has to be filled with blanks.
    EXPECT_EQ(std::string(shown, sizeof shown), c.screen + std::string(30 - c.screen.size(), ' ')) << c.what;
  }
  // Cut where the room ends, never inside a character.
  char spelt[5];
  // The two letters and the first é take four of the five bytes. The second é needs two more, so
  // it is left out whole and the fifth byte goes unused.
  EXPECT_EQ(std::string(spelt, SpellNameForFiles("ab\x82\x82", true, spelt, sizeof spelt)), "ab\xc3\xa9");
}

TEST(NameSpelling, ShownNamesNeverCarryRawBytesOrControls) {
  const CharacterToByte set = SmallSet();
  const struct {
    const char* what;
    std::string name;
    bool utf8;
    // The same name by two routes: screen for code page 437, inSet for the small set. They differ
    // for the euro sign, which only the small set has, at 0xD5.
    std::string screen, inSet;
    std::size_t characters;
  } kCases[] = {
      {"letter", "caf\xc3\xa9", true, "caf\x82", "caf\x82", 4},
      {"outside the code page", "\xc5\x91\xe2\x82\xac", true, "??", "?\xd5", 2},
      {"invalid byte", "a\xe9z", true, "a?z", "a?z", 3},
      {"newline and tab", "a\nb\tc", true, "a?b?c", "a?b?c", 5},
      {"c locale keeps bytes", "caf\x82\x1b", false, "caf\x82?", "caf\x82?", 5},
      {"c1 control", "x\xc2\x85", true, "x?", "x?", 2},
  };
  for (const auto& c : kCases) {
    char shown[8];
    EXPECT_EQ(ShowNameOnScreen(c.name, c.utf8, shown, sizeof shown), c.characters) << c.what;
    EXPECT_EQ(std::string(shown, sizeof shown), c.screen + std::string(8 - c.screen.size(), ' ')) << c.what;
    // Writes into the same buffer as the call before, so the blanks have to be written again up to
    // the end.
    EXPECT_EQ(ShowNameInSet(c.name, c.utf8, set, shown, sizeof shown), c.characters) << c.what;
    EXPECT_EQ(std::string(shown, sizeof shown), c.inSet + std::string(8 - c.inSet.size(), ' ')) << c.what;
  }
  // Only the first characters are shown, counted as characters.
  char two[2];
  // Returns 3 though there is room for two, which lets a caller see that the name was cut.
  EXPECT_EQ(ShowNameOnScreen("\xc3\xa9\xc3\xa9\xc3\xa9", true, two, 2), 3u);
  EXPECT_EQ(std::string(two, 2), "\x82\x82");
}

}  // namespace
}  // namespace dovrin
