// Names as the PC shows them: which names fit, the aliases of the others
// (unique over a directory, the same whatever order it is listed in), the
// reading of a directory's ordinary files and the lookup by shown name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_directory.h"
#include "platform/dos_services.h"
#include "platform/pc_names.h"

namespace dovrin {
namespace {

using testing::TempDirectory;

// What each name is shown as, in the order given.
std::vector<std::string> Shown(const std::vector<std::string>& names, bool utf8) {
  // Results keep the position of their names, so a caller can hold element i against the name it
  // put at i.
  const ShownNames shown = ShowNames(names, utf8);
  std::vector<std::string> result;
  for (const ShownName& s : shown.shown) result.emplace_back(s.Trimmed());
  return result;
}

// The limit is 13 characters as shown, not bytes of the file name: with utf8 set,
// "caf\xc3\xa9-1234.txt" is 14 bytes but 13 characters and fits. Without utf8 each byte stands for
// itself, so "caf\xe9.txt" passes there, while as UTF-8 it is malformed and refused.
TEST(PcNames, ANameIsShownAsItIsOnlyWhenItFitsTheEntryAndTheCodePage) {
  struct Case {
    const char* what;
    std::string name;
    bool utf8;
    std::string shown;  // empty: it does not fit
  };
  const Case cases[] = {
      {"a PC name", "LETTER.TXT", false, "LETTER.TXT"},
      {"small letters stay small", "prices.txt", true, "prices.txt"},
      {"13 characters fill the entry", "ABCDEFGHI.TXT", false, "ABCDEFGHI.TXT"},
      {"14 characters do not", "ABCDEFGHIJ.TXT", false, ""},
      {"a blank", "my file.txt", false, ""},
      {"a tab", "a\tb", false, ""},
      {"a newline", "a\nb", true, ""},
      {"DEL", "a\x7f", false, ""},
      {"UTF-8 shown in the code page", "caf\xc3\xa9.txt", true, "caf\x82.txt"},
      {"13 characters of 14 bytes", "caf\xc3\xa9-1234.txt", true, "caf\x82-1234.txt"},
      {"the same bytes on a code-page screen", "caf\xc3\xa9.txt", false, "caf\xc3\xa9.txt"},
      {"a letter the code page lacks",
       "\xc5\x81\xc3\xb3"
       "dz.txt",
       true, ""},
      {"invalid UTF-8", "caf\xe9.txt", true, ""},
      {"a byte of the code page", "caf\xe9.txt", false, "caf\xe9.txt"},
      {"nothing", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShownName shown;
    // The entry starts out blank, so the trimmed text compared below is what ShowAsItIs put there.
    shown.Blank();
    // An empty expected text means refusal, which also covers the empty name itself.
    EXPECT_EQ(ShowAsItIs(c.name, c.utf8, shown), !c.shown.empty());
    if (!c.shown.empty()) { EXPECT_EQ(shown.Trimmed(), c.shown); }
  }
}

// AliasOf is given the number, so this pins only the spelling; choosing a free number is tested
// through ShowNames below.
TEST(PcNames, AnAliasTakesTheFirstLettersAndTheExtensionInTheStyleOfThePc) {
  struct Case {
    std::string name;
    bool utf8;
    int number;
    const char* alias;
  };
  // The part before the dot holds at most eight characters including "~" and the number, so a
  // longer number takes letters away: QUARTE~1 keeps six, QUART~10 five and QUA~1000 three. The
  // extension is cut to three, json5 to JSO. When blanks are all there is before the dot, a single
  // "_" stands in for the letters.
  const Case cases[] = {
      {"quarterly-report-2026.txt", true, 1, "QUARTE~1.TXT"},
      {"quarterly-report-2026.txt", true, 10, "QUART~10.TXT"},
      {"quarterly-report-2026.txt", true, 1000, "QUA~1000.TXT"},
      {"my long file.html", true, 2, "MYLONG~2.HTM"},  // blanks left out
      {"archive.tar.gz", false, 1, "ARCHIV~1.GZ"},     // the last dot
      {"a+b=c[1].txt", false, 1, "A_B_C_~1.TXT"},      // not in a short name
      {"no extension at all", false, 3, "NOEXTE~3"},
      {"caf\xc3\xa9 cr\xc3\xa8me.txt", true, 1, "CAF_CR~1.TXT"},   // one "_" a character
      {"caf\xc3\xa9 cr\xc3\xa8me.txt", false, 1, "CAF__C~1.TXT"},  // one a byte
      {"   .txt", false, 1, "_~1.TXT"},
      {"(draft)~$notes!.md", false, 1, "(DRAFT~1.MD"},
      {"data.json5", false, 4, "DATA~4.JSO"},
  };
  for (const Case& c : cases) EXPECT_EQ(AliasOf(c.name, c.utf8, c.number).Trimmed(), c.alias) << c.name;
}

// Names that fit claim their text first, and aliases then take the lowest numbers still free,
// compared without regard to case. With quarte~1.txt and QUARTE~2.TXT present, the report
// therefore gets ~3 and the summary ~4.
TEST(PcNames, AliasesAreUniqueIgnoringCaseAndMakeWayForNamesShownAsTheyAre) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> shown;
  };
  // Numbering follows byte order, not list order: "quarterly-report" sorts before
  // "quarterly-summary" and gets ~1 although it is listed later. In the last case both first
  // letters show as \xe1; \xc3\x9f sorts before \xce\xb2 and keeps the plain form, so the name
  // listed first is the one given an alias.
  const Case cases[] = {
      {"numbered in byte order of the names",
       {"quarterly-summary.txt", "LETTER.TXT", "quarterly-report-2026.txt", "my file.txt"},
       {"QUARTE~2.TXT", "LETTER.TXT", "QUARTE~1.TXT", "MYFILE~1.TXT"}},
      {"a file named like an alias keeps its name, in any case",
       {"quarterly-report-2026.txt", "quarte~1.txt", "QUARTE~2.TXT", "quarterly-summary.txt"},
       {"QUARTE~3.TXT", "quarte~1.txt", "QUARTE~2.TXT", "QUARTE~4.TXT"}},
      {"the code page shows two names alike: the later one gets an alias",
       {"\xce\xb2x.txt", "\xc3\x9fx.txt"},
       {"_X~1.TXT", "\xe1x.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(c.names, true), c.shown);
    // The order a directory is listed in changes nothing.
    std::vector<std::string> reversed(c.names.rbegin(), c.names.rend());
    // Reversed in step with the names, so each name must keep the very text it had before.
    std::vector<std::string> expected(c.shown.rbegin(), c.shown.rend());
    EXPECT_EQ(Shown(reversed, true), expected);
  }
}

TEST(PcNames, ThousandsOfNamesOfOneBeginningEachGetTheirOwnAlias) {
  // Two beginnings that share five letters meet at ~10 and four at ~100.
  std::vector<std::string> names;
  // The two beginnings alternate, so even positions hold reports and odd ones samples. Every name
  // has a blank and is too long, so all 2400 need an alias. Numbers 10 to 999 offer only 990
  // aliases for both together, which forces four digits.
  for (int i = 0; i < 1200; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "quarterly report %04d.txt", i);
    names.emplace_back(name);
    std::snprintf(name, sizeof name, "quartz sample %04d.txt", i);
    names.emplace_back(name);
  }
  const std::vector<std::string> shown = Shown(names, true);
  std::set<std::string> distinct(shown.begin(), shown.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& s : shown) {
    // Eight characters, the dot and three of extension make 12, one less than the entry holds.
    EXPECT_LE(s.size(), 12u) << s;
    EXPECT_EQ(s.substr(s.size() - 4), ".TXT") << s;
  }
  EXPECT_EQ(shown[0], "QUARTE~1.TXT");  // quarterly report 0000
  EXPECT_EQ(shown[1], "QUARTZ~1.TXT");  // quartz sample 0000
  // Position 16 is report 0008, the ninth of its beginning; the zero-padded numbers make byte
  // order the same as counting order.
  EXPECT_EQ(shown[2 * 8], "QUARTE~9.TXT");
  EXPECT_TRUE(distinct.count("QUA~1000.TXT"));
}

class DirectoryNamesTest : public ::testing::Test {
 protected:
  std::vector<std::string> ReadNames() {
    std::vector<ListedFile> files;
    EXPECT_EQ(ReadOrdinaryFiles(dir.Path().c_str(), files), kServiceOk);
    std::vector<std::string> names;
    for (const ListedFile& f : files) {
      struct stat st;
      EXPECT_EQ(::stat(dir.Path(f.name).c_str(), &st), 0) << f.name;
      // stat follows links, so a listed link must carry the device and inode of the file it points
      // to, not its own.
      EXPECT_EQ(f.device, static_cast<uint64_t>(st.st_dev)) << f.name;
      EXPECT_EQ(f.inode, static_cast<uint64_t>(st.st_ino)) << f.name;
      names.push_back(f.name);
    }
    // A directory is listed in no fixed order; sorting lets the tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDirectory dir;
};

// A link to an ordinary file counts as one. The dangling link, the FIFO, the subdirectory and the
// name starting with a dot are left out.
TEST_F(DirectoryNamesTest, ReadsEveryOrdinaryFileAndNothingElse) {
  const std::string longName(255, 'x');
  dir.Write("LETTER.TXT", "a");
  dir.Write("quarterly-report-2026.txt", "b");
  dir.Write(longName, "c");
  dir.Write(".hidden", "d");
  dir.MakeDirectory("SUBDIR");
  ASSERT_EQ(::mkfifo(dir.Path("PIPE").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("LETTER.TXT", dir.Path("LINK.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir.Path("DANGLING").c_str()), 0);
  EXPECT_EQ(ReadNames(), (std::vector<std::string>{"LETTER.TXT", "LINK.TXT", "quarterly-report-2026.txt", longName}));

  // A missing path and a path that is a file give the same status, and neither adds an entry.
  std::vector<ListedFile> files;
  EXPECT_EQ(ReadOrdinaryFiles(dir.Path("missing").c_str(), files), kPathNotFound);
  EXPECT_EQ(ReadOrdinaryFiles(dir.Path("LETTER.TXT").c_str(), files), kPathNotFound);
  EXPECT_TRUE(files.empty());
}

// An exact match with the shown text wins; otherwise a match ignoring case counts only if a single
// file has it. "TWO.TXT" thus finds its file although Two.txt is there too, while "two.txt" finds
// none.
TEST_F(DirectoryNamesTest, FindsAFileByWhatItIsShownAs) {
  dir.Write("quarterly-report-2026.txt", "");
  dir.Write("quarterly-summary.txt", "");
  dir.Write("caf\xc3\xa9.txt", "");
  dir.Write("Two.txt", "");
  dir.Write("TWO.TXT", "");
  struct Case {
    const char* typed;
    bool utf8;
    const char* found;  // nullptr: none
  };
  // A file shown by an alias is found only by that alias, so its long name typed in full gives
  // nothing. Matching without case also works beside a code-page letter: CAF\x82.TXT finds the
  // file shown as caf\x82.txt.
  const Case cases[] = {
      {"QUARTE~1.TXT", true, "quarterly-report-2026.txt"},
      {"quarte~2.txt", true, "quarterly-summary.txt"},
      {"QUARTE~3.TXT", true, nullptr},
      {"caf\x82.txt", true, "caf\xc3\xa9.txt"},
      {"CAF\x82.TXT", true, "caf\xc3\xa9.txt"},
      {"caf\x82.txt", false, nullptr},  // a code-page screen shows the bytes
      {"TWO.TXT", true, "TWO.TXT"},     // exactly as shown comes first
      {"two.txt", true, nullptr},       // two files shown so, ignoring case
      {"", true, nullptr},
      {"QUARTERLY-REPORT-2026.TXT", true, nullptr},
  };
  for (const Case& c : cases) {
    // The preset text matches no file here, so a hit passes only if the lookup stored the real
    // name.
    std::string real = "unchanged";
    EXPECT_EQ(FindByShownName(dir.Path().c_str(), c.typed, c.utf8, real), c.found != nullptr) << c.typed;
    if (c.found) { EXPECT_EQ(real, c.found) << c.typed; }
  }
}

}  // namespace
}  // namespace dovrin
