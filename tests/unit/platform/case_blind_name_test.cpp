// Names as a PC user types them: the one entry equal ignoring ASCII case
// stands in for a name that does not exist as typed.
#include "platform/case_blind_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "../support/temp_directory.h"
#include "platform/line_input.h"

namespace dovrin {
namespace {

using testing::TempDirectory;

// One row of the table: the files to make, the name typed and the name that must come back. A
// directory has to stand before the entries inside it, because they are created in list order.
struct LookupCase {
  const char* what;
  std::vector<std::string> entries;  // files, or directories when ending in "/"
  std::string typed;                 // relative to the scratch directory
  std::string found;                 // empty: not found, the name left as typed
};
// googletest finds this by argument-dependent lookup, so a failing case prints its label rather
// than the raw bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.what; }

class CaseBlindLookup : public ::testing::TestWithParam<LookupCase> {};

// Runs once per table row, each in a scratch directory of its own, so entries of one row cannot
// match in another.
TEST_P(CaseBlindLookup, FindsTheOneEntryEqualIgnoringCase) {
  const LookupCase& c = GetParam();
  TempDirectory dir;
  for (const std::string& e : c.entries) {
    if (e.back() == '/') dir.MakeDirectory(e);
    else dir.Write(e, "x");
  }
  // The name is rewritten in place through a pointer and a length. That works because a match
  // differs from the typed name only in ASCII case and so has the same length.
  std::string name = dir.Path(c.typed);
  const bool found = MatchNameIgnoringCase(name.data(), name.size());
  EXPECT_EQ(found, !c.found.empty());
  // A name not found must come back exactly as typed, with no part half converted: "a.txt/b"
  // beside a file A.TXT stays "a.txt/b", not "A.TXT/b".
  EXPECT_EQ(name, dir.Path(c.found.empty() ? c.typed : c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseBlindLookup,
    ::testing::Values(
        LookupCase{"OneMatch", {"LETTER.TXT", "OTHER.TXT"}, "letter.txt", "LETTER.TXT"},
        LookupCase{"MixedCase", {"Letter.Txt"}, "lETTER.tXT", "Letter.Txt"},
        LookupCase{"ExactNameExists", {"letter.txt"}, "letter.txt", "letter.txt"},
        LookupCase{"ExactPreferredOverOtherCase", {"LETTER.TXT", "letter.txt"}, "letter.txt", "letter.txt"},
        LookupCase{"TwoMatchesIsNotFound", {"LETTER.TXT", "Letter.txt"}, "letter.txt", ""},
        LookupCase{"NoMatch", {"LETTERS.TXT", "LETTER.TX"}, "letter.txt", ""},
        LookupCase{"DirectoryPartsToo", {"DOCS/", "DOCS/SUB/", "DOCS/SUB/A.TXT"}, "docs/sub/a.txt", "DOCS/SUB/A.TXT"},
        LookupCase{"ExactDirectoryKeptThenFileMatched", {"docs/", "DOCS/", "docs/A.TXT"}, "docs/a.txt", "docs/A.TXT"},
        LookupCase{"AmbiguousDirectory", {"Docs/", "DOCS/", "DOCS/A.TXT"}, "docs/A.TXT", ""},
        LookupCase{"FileUsedAsDirectory", {"A.TXT"}, "a.txt/b", ""},
        LookupCase{"DoubledSlashes", {"DOCS/", "DOCS/A.TXT"}, "docs//a.txt", "DOCS//A.TXT"},
        // Only ASCII letters fold: the bytes of an accented letter must match.
        LookupCase{"NonAsciiExact", {"\xC3\x89T\xC3\x89.TXT"}, "\xC3\x89t\xC3\x89.txt", "\xC3\x89T\xC3\x89.TXT"},
        LookupCase{"NonAsciiDiffers", {"\xC3\x89T\xC3\x89.TXT"}, "\xC3\xA9t\xC3\xA9.txt", ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.what); });

// The array is writable because a match is stored over it, and sizeof less one leaves the
// terminating NUL out of the length.
TEST(CaseBlindLookup, NameInTheCurrentDirectoryAndNamesThatCannotMatch) {
  TempDirectory dir;
  dir.Write("PRICES.TXT", "x");
  testing::WorkingDirectoryGuard inside(dir.Path());
  char name[] = "prices.txt";
  ASSERT_TRUE(MatchNameIgnoringCase(name, sizeof name - 1));
  EXPECT_STREQ(name, "PRICES.TXT");
  char empty[] = "";
  EXPECT_FALSE(MatchNameIgnoringCase(empty, 0));
  // A NUL inside would name another file than the one typed.
  char withNul[] = "prices.txt\0x";
  // The length is 12: ten characters, the NUL and the "x". Cut at the NUL, the name would be
  // "prices.txt" and would match PRICES.TXT.
  EXPECT_FALSE(MatchNameIgnoringCase(withNul, sizeof withNul - 1));
  // 300 bytes is more than the 255 that common Linux file systems allow for one name, so no entry
  // can equal it.
  std::string tooLong(300, 'a');
  EXPECT_FALSE(MatchNameIgnoringCase(tooLong.data(), tooLong.size()));
}

// After a match that differs only in case, the name field itself holds the name on disk, so later
// messages and reads of the field show the real file.
TEST(LineFile, OpenInputIgnoringCaseOpensTheMatchUnderItsOwnName) {
  TempDirectory dir;
  dir.Write("LETTER.TXT", "Dear reader\n");
  LineInput file("XELRCD", 20);
  file.nameField.Assign(dir.Path("letter.txt"));
  ASSERT_TRUE(file.OpenInputIgnoringCase().Ok());
  EXPECT_EQ(file.nameField.Trimmed(), dir.Path("LETTER.TXT"));
  char record[20];
  ASSERT_TRUE(file.ReadRecord(record).Ok());
  EXPECT_EQ(std::string(record, 11), "Dear reader");
  file.Close();

  // Not found in any case: the status of the name as typed.
  file.nameField.Assign(dir.Path("missing.txt"));
  // The second byte of the status code carries the errno value, here that of a missing file.
  EXPECT_EQ(file.OpenInputIgnoringCase().code[1], static_cast<char>(ENOENT));
  EXPECT_EQ(file.nameField.Trimmed(), dir.Path("missing.txt"));
  EXPECT_FALSE(file.IsOpen());
}

TEST(ShownNameLookup, FindsTheFileAnAliasOrACodePageNameStandsFor) {
  TempDirectory dir;
  dir.MakeDirectory("DOCS");
  dir.Write("DOCS/quarterly-report-2026.txt", "x");
  dir.Write("DOCS/quarterly-summary.txt", "x");
  dir.Write("my file.txt", "x");
  dir.Write("caf\xc3\xa9.txt", "x");
  testing::WorkingDirectoryGuard inside(dir.Path());
  // The accented file name is stored as UTF-8, so the locale is fixed here rather than taken from
  // the machine that runs the test.
  testing::EnvironmentGuard all("LC_ALL", "C.UTF-8");
  struct Case {
    std::string typed;
    std::size_t capacity;
    std::string found;  // empty: none
  };
  // Both files in DOCS shorten to QUARTE, so the number alone tells them apart, and ~3 stands for
  // none. The alias of "my file.txt" drops the space. Byte 0x82 is the PC code page's e acute, two
  // bytes in UTF-8. The real name in the capacity case, "DOCS/quarterly-report-2026.txt", is 30
  // characters long, so 30 bytes leave no place for its NUL.
  const Case cases[] = {
      {"docs/quarte~1.txt", 64, "DOCS/quarterly-report-2026.txt"},  // the directory ignoring case
      {"DOCS/QUARTE~2.TXT", 64, "DOCS/quarterly-summary.txt"},
      {dir.Path("docs/QUARTE~2.TXT"), 128, dir.Path("DOCS/quarterly-summary.txt")},  // a whole path
      {"MYFILE~1.TXT", 64, "my file.txt"},
      {"caf\x82.txt", 64, "caf\xc3\xa9.txt"},
      {"DOCS/QUARTE~3.TXT", 64, ""},
      {"NODIR/QUARTE~1.TXT", 64, ""},
      {"DOCS/QUARTE~1.TXT", 30, ""},  // no room for the real name
      {"", 64, ""},
  };
  for (const Case& c : cases) {
    // The buffer is as large as the greatest capacity in the table. Its contents are compared only
    // when a name is found.
    char found[128] = "unchanged";
    EXPECT_EQ(FindNameShownAs(c.typed, found, c.capacity), !c.found.empty()) << c.typed;
    if (!c.found.empty()) { EXPECT_EQ(std::string(found), c.found) << c.typed; }
  }
}

// Unlike a match by case, a match by alias leaves the name field as typed, and the long name is to
// be had from RealNameOpened instead.
TEST(LineFile, AFileOpenedByItsAliasKeepsTheNameTypedAndGivesItsRealName) {
  TempDirectory dir;
  const std::string longName = std::string(120, 'a') + ".txt";
  dir.Write(longName, "Dear reader\n");
  dir.Write("LETTER.TXT", "x\n");
  LineInput file("XELRCD", 20);
  file.nameField.Assign(dir.Path("aaaaaa~1.txt"));
  ASSERT_TRUE(file.OpenInputIgnoringCase().Ok());
  EXPECT_EQ(file.nameField.Trimmed(), dir.Path("aaaaaa~1.txt"));
  EXPECT_EQ(file.RealNameOpened(), dir.Path(longName));
  char record[20];
  ASSERT_TRUE(file.ReadRecord(record).Ok());
  EXPECT_EQ(std::string(record, 11), "Dear reader");
  file.Close();

  // Opened any other way, the file has no real name of its own.
  file.nameField.Assign(dir.Path("letter.txt"));
  ASSERT_TRUE(file.OpenInputIgnoringCase().Ok());
  EXPECT_TRUE(file.RealNameOpened().empty());
  file.nameField.Assign(dir.Path("AAAAAA~2.TXT"));
  // Only one file shortens to AAAAAA, so ~2 stands for nothing, and the failed open must not bring
  // back the real name of the first one.
  EXPECT_EQ(file.OpenInputIgnoringCase().code[1], static_cast<char>(ENOENT));
  EXPECT_TRUE(file.RealNameOpened().empty());
}

}  // namespace
}  // namespace dovrin
