/*
 * Checks four services through their own entry points: the bitwise combination of byte fields, the
 * directory search, the wildcard matcher and the environment lookup. A search lives in a
 * DirectoryRecord owned by the caller: the attribute word goes in first, a first search fills the
 * record with an entry, and DOS_FIND_NEXT moves it on until kNoMoreEntries. The DirectorySearch
 * tests run this against a scratch folder holding one entry for each kind that is listed, hidden
 * or left out. The remaining tests pass raw buffers filled with marker bytes, so that a write too
 * many or too few shows.
 */
#include "platform/dos_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "../support/temp_directory.h"
#include "platform/big_endian.h"

namespace dovrin {
namespace {

using testing::EnvironmentGuard;
using testing::TempDirectory;

// ---- BITOP ---------------------------------------------------------------

int16_t CallBitop(uint16_t operation, int16_t length, unsigned char* a, unsigned char* b, unsigned char* result) {
  // BITOP takes its operation and length as pointers to big-endian 16-bit fields. The length is
  // set as a signed number so that a negative one can be passed too.
  BigEndian16 op, len;
  op.set(operation);
  len.setSigned(length);
  return BITOP(&op, &len, a, b, result);
}

TEST(Bitop, OperationIsTheTruthTable) {
  // With a = 1100 and b = 1010 in each nibble, the four bit places hold the
  // four input pairs, so the result nibble spells the operation itself.
  for (uint16_t op = 0; op < 16; ++op) {
    // The result starts as 0x5A, whose two nibbles differ. Every expected value has equal nibbles,
    // so a byte left unwritten can never pass.
    unsigned char a[3] = {0xCC, 0xCC, 0xCC}, b[3] = {0xAA, 0xAA, 0xAA}, r[3] = {0x5A, 0x5A, 0x5A};
    ASSERT_EQ(CallBitop(op, 3, a, b, r), 0);
    // The nibble is repeated: operation 8 is 1000, true only where both bits are 1, and 0xCC &
    // 0xAA is indeed 0x88.
    const unsigned char expected = static_cast<unsigned char>(op | (op << 4));
    EXPECT_EQ(r[0], expected) << "operation " << op;
    EXPECT_EQ(r[2], expected) << "operation " << op;
  }
}

TEST(Bitop, NamedOperationsOnArbitraryBytes) {
  struct Case {
    uint16_t op;
    std::function<unsigned(unsigned, unsigned)> f;
  };
  // All sixteen operations, each with the C expression it must equal. Reading the number as bits
  // for the pairs 11, 10, 01 and 00 gives the row: 4 is 0100, true only for a = 1 and b = 0, hence
  // a & ~b.
  const Case cases[] = {
      {8, [](unsigned a, unsigned b) { return a & b; }},    {14, [](unsigned a, unsigned b) { return a | b; }},
      {6, [](unsigned a, unsigned b) { return a ^ b; }},    {1, [](unsigned a, unsigned b) { return ~(a | b); }},
      {7, [](unsigned a, unsigned b) { return ~(a & b); }}, {9, [](unsigned a, unsigned b) { return ~(a ^ b); }},
      {12, [](unsigned a, unsigned) { return a; }},         {10, [](unsigned, unsigned b) { return b; }},
      {3, [](unsigned a, unsigned) { return ~a; }},         {5, [](unsigned, unsigned b) { return ~b; }},
      {2, [](unsigned a, unsigned b) { return ~a & b; }},   {4, [](unsigned a, unsigned b) { return a & ~b; }},
      {11, [](unsigned a, unsigned b) { return ~a | b; }},  {13, [](unsigned a, unsigned b) { return a | ~b; }},
      {0, [](unsigned, unsigned) { return 0u; }},           {15, [](unsigned, unsigned) { return 0xFFu; }},
  };
  unsigned char a[64], b[64];
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  unsigned seed = 12345;
  for (int i = 0; i < 64; ++i) {
    seed = seed * 1103515245 + 12345;
    a[i] = static_cast<unsigned char>(seed >> 16);
    b[i] = static_cast<unsigned char>(seed >> 24);
  }
  for (const Case& c : cases) {
    unsigned char r[64];
    ASSERT_EQ(CallBitop(c.op, 64, a, b, r), 0);
    // The complement sets the upper bits of an unsigned value, so the expected result is cut to
    // its low byte before comparing.
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(r[i], static_cast<unsigned char>(c.f(a[i], b[i]) & 0xFF)) << "op " << c.op << " byte " << i;
  }
}

// Operation 14 is OR, with the result written over the second input: 0x04 | 0x02 gives 0x06, and
// 0x00 | 0x08 stays 0x08. Doing it again changes nothing, so a field may be marked twice.
TEST(Bitop, MarkingAFieldInError) {
  unsigned char a[2] = {0x00, 0x04};
  unsigned char flags[2] = {0x08, 0x02};
  ASSERT_EQ(CallBitop(14, 2, a, flags, flags), 0);
  EXPECT_EQ(flags[0], 0x08);
  EXPECT_EQ(flags[1], 0x06);
  ASSERT_EQ(CallBitop(14, 2, a, flags, flags), 0);
  EXPECT_EQ(flags[0], 0x08);
  EXPECT_EQ(flags[1], 0x06);
}

TEST(Bitop, LengthAndOperationAreBigEndianAndBounded) {
  unsigned char a[300], b[300], r[300];
  std::memset(a, 0xF0, sizeof a);
  std::memset(b, 0x0F, sizeof b);
  // Length 256 is the bytes 0x01 0x00: read little-endian it would be 1.
  std::memset(r, 0, sizeof r);
  ASSERT_EQ(CallBitop(14, 256, a, b, r), 0);
  // 0xF0 | 0x0F is 0xFF in the last of the 256 bytes, and the byte after it keeps its zero.
  EXPECT_EQ(r[255], 0xFF);
  EXPECT_EQ(r[256], 0x00);
  // Only the low four bits of the operation count.
  ASSERT_EQ(CallBitop(0xFF08, 1, a, b, r), 0);
  // 0xFF08 acts as operation 8, AND, and 0xF0 & 0x0F is 0. The byte was 0xFF before, so the zero
  // proves the call wrote it.
  EXPECT_EQ(r[0], 0x00);
  // Zero or negative lengths do nothing.
  std::memset(r, 0x77, sizeof r);
  ASSERT_EQ(CallBitop(15, 0, a, b, r), 0);
  ASSERT_EQ(CallBitop(15, -5, a, b, r), 0);
  // Operation 15 would store 0xFF, so the marker 0x77 shows that nothing was written.
  EXPECT_EQ(r[0], 0x77);
  // The result may be a.
  ASSERT_EQ(CallBitop(6, 4, a, b, a), 0);
  EXPECT_EQ(a[0], 0xFF);
  EXPECT_EQ(a[3], 0xFF);
  // The length was 4, so the fifth byte of the field that is both input and result keeps its old
  // value.
  EXPECT_EQ(a[4], 0xF0);
}

// ---- Directory search ------------------------------------------------------

DirectoryRecord FreshRecord(uint16_t include) {
  // Zeroing clears the search state as well. The attribute word is input and output in one: it
  // says what to include, and afterwards holds the attributes of the entry found. A new search
  // therefore needs it set again.
  DirectoryRecord r;
  std::memset(&r, 0, sizeof r);
  r.attributes.set(include);
  return r;
}

std::string NameOf(const DirectoryRecord& r) {
  // The length is bounded by the field, so a name without a NUL is not read past its end.
  return std::string(r.fileName, ::strnlen(r.fileName, sizeof r.fileName));
}

// Every name a full search lists.
std::set<std::string> ListAll(const std::string& pattern, uint16_t include, int16_t* firstResult = nullptr) {
  DirectoryRecord r = FreshRecord(include);
  std::set<std::string> names;
  int16_t rc = DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &r);
  if (firstResult) *firstResult = rc;
  // The count ends the loop after 1000 further entries, should a search never report its end.
  for (int guard = 0; rc == 0 && guard < 1000; ++guard) {
    EXPECT_TRUE(names.insert(NameOf(r)).second) << "listed twice: " << NameOf(r);
    rc = DOS_FIND_NEXT(&r);
  }
  EXPECT_TRUE(rc == 0 || rc == kNoMoreEntries) << rc;
  return names;
}

class DirectorySearch : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so every test starts from these same entries.
  // The names probe the limits of the search: twelve.chars just fits the name field and
  // averylongname.txt does not, while the pipe and the two links test which kinds count as files.
  void SetUp() override {
    dir.Write("a.txt", "hello");
    dir.Write("b.dat", std::string(1000, 'b'));
    dir.Write("README", "");
    dir.Write(".hidden", "h");
    dir.Write("averylongname.txt", "too long for the name field");
    dir.Write("twelve.chars", "exactly 12");
    dir.MakeDirectory("sub");
    dir.MakeDirectory(".hdir");
    ::mkfifo(dir.Path("pipe").c_str(), 0600);
    EXPECT_EQ(::symlink("a.txt", dir.Path("link.txt").c_str()), 0);
    EXPECT_EQ(::symlink("nowhere", dir.Path("dangling").c_str()), 0);
  }
  std::string Pattern(const std::string& name) const { return dir.Path(name); }
  TempDirectory dir;
};

TEST_F(DirectorySearch, AttributeWordSelectsWhatIsListed) {
  // Listed whatever the attribute word says. A link to a file counts as that file, while the pipe,
  // the dangling link and the name too long for the field appear in no listing.
  const std::set<std::string> ordinary = {"a.txt", "b.dat", "README", "twelve.chars", "link.txt"};
  struct Case {
    uint16_t include;
    std::set<std::string> extra;
  };
  // Read-only and archive add nothing to the ordinary files. The hidden and directory bits each
  // admit their own kind, and .hdir, being both, needs both bits.
  const Case cases[] = {
      {0, {}},
      {kAttributeReadOnly | kAttributeArchive, {}},
      {kAttributeHidden, {".hidden"}},
      {kAttributeDirectory, {"sub"}},
      {kAttributeHidden | kAttributeDirectory, {".hidden", "sub", ".hdir"}},
  };
  for (const Case& c : cases) {
    std::set<std::string> expected = ordinary;
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(ListAll(Pattern("*.*"), c.include), expected) << "include " << c.include;
  }
}

TEST_F(DirectorySearch, EntryFieldsDescribeTheFile) {
  const std::string path = dir.Path("b.dat");
  // UTIME_OMIT leaves the access time alone; only the second element, the modification time, is
  // set.
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  struct tm when = {};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 6;  // July
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 41;
  when.tm_sec = 37;
  // With -1, mktime itself works out whether daylight saving applies, so the record must give back
  // this same local time in any time zone.
  when.tm_isdst = -1;
  times[1].tv_sec = ::mktime(&when);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  DirectoryRecord r = FreshRecord(0);
  // Filled with a letter first, so that the check of all 13 bytes below proves the rest of the
  // field is cleared and not merely ended by one NUL.
  std::memset(r.fileName, 'Q', sizeof r.fileName);
  ASSERT_EQ(DOSFF(const_cast<char*>(path.c_str()), &r), 0);
  EXPECT_EQ(std::string(r.fileName, 13), std::string("b.dat\0\0\0\0\0\0\0\0", 13));
  EXPECT_EQ(r.fileSize.get(), 1000u);
  EXPECT_EQ(r.year.get(), 2021);
  EXPECT_EQ(r.month.get(), 7);
  EXPECT_EQ(r.day.get(), 14);
  EXPECT_EQ(r.hour.get(), 9);
  EXPECT_EQ(r.minute.get(), 41);
  // Seconds are kept in units of two: 37 becomes 18, and the odd second is lost.
  EXPECT_EQ(r.twoSeconds.get(), 18);
  // The expected read-only bit follows what the running user may do with the file.
  const uint16_t readOnly = ::access(path.c_str(), W_OK) == 0 ? 0 : kAttributeReadOnly;
  EXPECT_EQ(r.attributes.get(), kAttributeArchive | readOnly);
  // The record's numbers are little-endian bytes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  // 1000 is 0x03E8, so byte 26 holds 0xE8 and byte 27 holds 0x03. The year at byte 43 is 0x07E5,
  // stored as 0xE5 and 0x07.
  EXPECT_EQ(bytes[26], 1000 & 0xFF);
  EXPECT_EQ(bytes[27], 1000 >> 8);
  EXPECT_EQ(bytes[43], 2021 & 0xFF);
  EXPECT_EQ(bytes[44], 2021 >> 8);

  DirectoryRecord d = FreshRecord(kAttributeDirectory | kAttributeHidden);
  ASSERT_EQ(DOSFF(const_cast<char*>(dir.Path(".hdir").c_str()), &d), 0);
  // A directory gets no archive bit, unlike the file above.
  EXPECT_EQ(d.attributes.get(), kAttributeDirectory | kAttributeHidden);
}

TEST_F(DirectorySearch, NoOrdinaryFilesGives18AtOnce) {
  TempDirectory empty;
  empty.MakeDirectory("only");
  empty.Write(".profile", "x");
  DirectoryRecord r = FreshRecord(0);
  const DirectoryRecord before = r;
  const std::string pattern = empty.Path("*.*");
  EXPECT_EQ(DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &r), kNoMoreEntries);
  // The 31 bytes from the file size at offset 26 on must be as they were: a search that finds
  // nothing hands over no entry. The bytes before them are left out of the comparison.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&r) + 26, reinterpret_cast<const char*>(&before) + 26, 31), 0);
  // The failed first search still counts as a search that has ended, so the next call reports the
  // end and not an invalid state.
  EXPECT_EQ(DOS_FIND_NEXT(&r), kNoMoreEntries);
}

TEST_F(DirectorySearch, AfterTheLastEntryFieldsAreKept) {
  DirectoryRecord r = FreshRecord(0);
  const std::string pattern = Pattern("*.dat");
  ASSERT_EQ(DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &r), 0);
  EXPECT_EQ(NameOf(r), "b.dat");
  const DirectoryRecord last = r;
  EXPECT_EQ(DOS_FIND_NEXT(&r), kNoMoreEntries);
  // The whole record is compared, its search state included, so the last entry stays readable and
  // asking again is harmless to it.
  EXPECT_EQ(std::memcmp(&r, &last, sizeof r), 0);
  EXPECT_EQ(DOS_FIND_NEXT(&r), kNoMoreEntries);
  EXPECT_EQ(std::memcmp(&r, &last, sizeof r), 0);
}

TEST_F(DirectorySearch, FailuresAndLookups) {
  struct Case {
    std::string pattern;
    uint16_t include;
    int16_t result;
    const char* name;  // the entry found, when result is 0
  };
  // A plain name is compared exactly, so A.TXT does not find a.txt, and the attribute word applies
  // to it as it does to a pattern. A missing folder, or a file used as one, is a path error; a
  // missing entry in a folder that exists is only the end of the list. The long name is found when
  // asked for outright, yet "*long*" passes over it.
  const Case cases[] = {
      {dir.Path("nope/*.*"), 0, kPathNotFound, nullptr},
      {dir.Path("nope/a.txt"), 0, kPathNotFound, nullptr},
      {dir.Path("a.txt/*.*"), 0, kPathNotFound, nullptr},
      {dir.Path("a.txt"), 0, 0, "a.txt"},
      {dir.Path("A.TXT"), 0, kNoMoreEntries, nullptr},
      {dir.Path("missing.cfg"), 0, kNoMoreEntries, nullptr},
      {dir.Path("sub"), 0, kNoMoreEntries, nullptr},
      {dir.Path("sub"), kAttributeDirectory, 0, "sub"},
      {dir.Path(".hidden"), 0, kNoMoreEntries, nullptr},
      {dir.Path(".hidden"), kAttributeHidden, 0, ".hidden"},
      {dir.Path("pipe"), 0xFF, kNoMoreEntries, nullptr},
      {dir.Path("dangling"), 0, kNoMoreEntries, nullptr},
      {dir.Path("link.txt"), 0, 0, "link.txt"},
      // Found, but too long to hand over: the name field stays empty.
      {dir.Path("averylongname.txt"), 0, 0, ""},
      {dir.Path("twelve.chars"), 0, 0, "twelve.chars"},
      {dir.Path("*long*"), 0, kNoMoreEntries, nullptr},
      {dir.Path(""), 0, kNoMoreEntries, nullptr},
      {dir.Path(std::string(300, 'n')), 0, kNameTooLong, nullptr},
  };
  for (const Case& c : cases) {
    DirectoryRecord r = FreshRecord(c.include);
    EXPECT_EQ(DOSFF(const_cast<char*>(c.pattern.c_str()), &r), c.result) << c.pattern;
    if (c.name) { EXPECT_EQ(NameOf(r), c.name) << c.pattern; }
    // Whatever the first search gave, the next one ends it cleanly.
    EXPECT_EQ(DOS_FIND_NEXT(&r), kNoMoreEntries) << c.pattern;
  }
}

TEST_F(DirectorySearch, PatternWithoutDirectorySearchesTheCurrentOne) {
  testing::WorkingDirectoryGuard here(dir.Path());
  EXPECT_EQ(ListAll("*.txt", 0), (std::set<std::string>{"a.txt", "link.txt"}));
  // A pattern ending in a dot takes names without an extension. Of those here, only README is an
  // ordinary file; sub would need the directory bit.
  EXPECT_EQ(ListAll("*.", 0), (std::set<std::string>{"README"}));
}

// The state in a record is checked before it is used: neither zeros nor a filler pattern may pass
// for a search in progress.
TEST_F(DirectorySearch, ForeignOrStaleStateIsRefused) {
  DirectoryRecord garbage = FreshRecord(0);
  EXPECT_EQ(DOS_FIND_NEXT(&garbage), kInvalidSearchState);
  std::memset(garbage.searchState, 0xA5, sizeof garbage.searchState);
  EXPECT_EQ(DOS_FIND_NEXT(&garbage), kInvalidSearchState);

  DirectoryRecord old = FreshRecord(0);
  const std::string pattern = Pattern("*.*");
  ASSERT_EQ(DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &old), 0);
  // Each of these starts another search and abandons it. After a hundred of them the first one is
  // no longer remembered, and its record must be refused rather than continue with entries of
  // another search.
  for (int i = 0; i < 100; ++i) {
    DirectoryRecord other = FreshRecord(0);
    DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &other);
  }
  const DirectoryRecord before = old;
  EXPECT_EQ(DOS_FIND_NEXT(&old), kInvalidSearchState);
  // A refused call leaves the caller's record untouched.
  EXPECT_EQ(std::memcmp(&old, &before, sizeof old), 0);
}

TEST_F(DirectorySearch, InterleavedSearchesEachListEverything) {
  const std::string pattern = Pattern("*.*");
  const std::set<std::string> expected = ListAll(pattern, 0);
  ASSERT_EQ(expected.size(), 5u);
  DirectoryRecord a = FreshRecord(0), b = FreshRecord(0);
  std::set<std::string> seenA, seenB;
  ASSERT_EQ(DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &a), 0);
  seenA.insert(NameOf(a));
  // The second first search takes the directory handle from the first.
  ASSERT_EQ(DOS_FIND_FIRST(const_cast<char*>(pattern.c_str()), &b), 0);
  seenB.insert(NameOf(b));
  int16_t ra = 0, rb = 0;
  // Each search is stepped in turn until its own end. The short-circuit keeps a finished one from
  // being called again, and a failed insert would mean that a search lost its place and listed a
  // name twice.
  while (ra == 0 || rb == 0) {
    if (ra == 0 && (ra = DOS_FIND_NEXT(&a)) == 0) { EXPECT_TRUE(seenA.insert(NameOf(a)).second); }
    if (rb == 0 && (rb = DOS_FIND_NEXT(&b)) == 0) { EXPECT_TRUE(seenB.insert(NameOf(b)).second); }
  }
  EXPECT_EQ(ra, kNoMoreEntries);
  EXPECT_EQ(rb, kNoMoreEntries);
  EXPECT_EQ(seenA, expected);
  EXPECT_EQ(seenB, expected);
}

// The count includes "." and ".." and the handle opened for counting. They are the same in each
// call, so only the difference between two counts means something.
int OpenDescriptorCount() {
  int count = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++count;
    ::closedir(d);
  }
  return count;
}

TEST_F(DirectorySearch, ManyUnfinishedSearchesHoldAtMostOneHandle) {
  const std::string listing = Pattern("*.*");
  const std::string lookup = Pattern("a.txt");
  const int before = OpenDescriptorCount();
  for (int i = 0; i < 2000; ++i) {
    DirectoryRecord r = FreshRecord(0);
    ASSERT_EQ(DOS_FIND_FIRST(const_cast<char*>(listing.c_str()), &r), 0);
    // Every third search goes one entry further, so searches are abandoned both right after the
    // first entry and later on.
    if (i % 3 == 0) DOS_FIND_NEXT(&r);
    DirectoryRecord l = FreshRecord(0);
    ASSERT_EQ(DOSFF(const_cast<char*>(lookup.c_str()), &l), 0);
  }
  // One handle may stay open for the latest search. One left per abandoned search would add up to
  // 2000.
  EXPECT_LE(OpenDescriptorCount(), before + 1);
}

// ---- Wildcards -------------------------------------------------------------

TEST(FilePattern, PcWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A final ".*" or ".?" also accepts a name with no extension, and "?" may stand for nothing at
  // the end of a part: FILE?.TXT takes FILE.TXT, while ?.txt refuses ab.txt. "*" crosses dots, so
  // "*.?" takes a.b.c. Letters must agree in case.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.txt", true},
      {"*.*", ".profile", true},
      {"*.*", "x.tar.gz", true},
      {"*", "a.txt", true},
      {"*", "README", true},
      {"*.txt", "a.txt", true},
      {"*.txt", "a.TXT", false},
      {"*.txt", "atxt", false},
      {"*.txt", "a.txt.bak", false},
      {"a*.c", "abc.c", true},
      {"*a*", "banana", true},
      {"*.c", "x.c.c", true},
      {"x.*", "x", true},
      {"x.*", "x.y", true},
      {"x.*", "xy", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"FILE?.TXT", "FILE.TXT", true},
      {"FILE?.TXT", "FILE1.TXT", true},
      {"FILE?.TXT", "FILE12.TXT", false},
      {"A??", "A", true},
      {"A??", "ABC", true},
      {"A??", "ABCD", false},
      {"*.?", "a.b", true},
      {"*.?", "a.bc", false},
      {"*.?", "a", true},
      {"*.?", "a.b.c", true},
      {"*.?", "a.b.cd", false},
      {"a.b", "a", false},
      {"*.", "README", true},
      {"*.", "a.txt", false},
      {"a.", "a", true},
      {"XELCFG.CFG", "XELCFG.CFG", true},
      {"XELCFG.CFG", "XELCFG.CF", false},
      {"XELCFG.CFG", "XELCFGXCFG", false},
      {"", "", true},
      {"", "a", false},
      {"***.*", "abc", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesFilePattern(c.pattern, std::strlen(c.pattern), c.name, std::strlen(c.name)), c.matches)
        << '"' << c.pattern << "\" against \"" << c.name << '"';
  }
}

// ---- Environment -----------------------------------------------------------

TEST(GetEnvString, ValuesUpTo121FitWithTheirNul) {
  struct Case {
    std::size_t length;
    int16_t result;
  };
  // The buffer takes 122 bytes: 121 characters and the NUL just fit, and 122 characters leave no
  // room for it.
  const Case cases[] = {{0, 0}, {5, 0}, {121, 0}, {122, kValueTooLong}, {300, kValueTooLong}};
  for (const Case& c : cases) {
    std::string value;
    for (std::size_t i = 0; i < c.length; ++i) value += static_cast<char>('A' + i % 26);
    EnvironmentGuard env("DOVRIN_TEST_VALUE", value);
    unsigned char buffer[128];
    std::memset(buffer, 0xEE, sizeof buffer);
    char name[] = "DOVRIN_TEST_VALUE";
    EXPECT_EQ(DOS_GET_ENV_STRING(name, buffer), c.result) << c.length;
    // A value that is too long is still copied as far as the buffer goes: for 300 characters the
    // first 122 are compared.
    const std::size_t copied = std::min<std::size_t>(c.length, kEnvBufferSize);
    EXPECT_EQ(std::memcmp(buffer, value.data(), copied), 0) << c.length;
    if (c.result == 0) { EXPECT_EQ(buffer[c.length], 0) << c.length; }
    EXPECT_EQ(buffer[kEnvBufferSize], 0xEE) << "nothing beyond 122 bytes, length " << c.length;
    // A cut value fills the whole buffer with no NUL in it, so a caller must look at the result
    // before treating the buffer as a string.
    if (c.result == kValueTooLong) { EXPECT_EQ(std::memchr(buffer, 0, kEnvBufferSize), nullptr); }
  }
}

TEST(GetEnvString, UnsetVariableLeavesBufferAlone) {
  EnvironmentGuard env("DOVRIN_TEST_VALUE", std::nullopt);
  unsigned char buffer[128];
  std::memset(buffer, 0, sizeof buffer);
  buffer[0] = 0;
  char name[] = "DOVRIN_TEST_VALUE";
  EXPECT_NE(DOS_GET_ENV_STRING(name, buffer), 0);
  for (unsigned char byte : buffer) ASSERT_EQ(byte, 0);
  // An environment name cannot contain "=", so this one, like the empty name, can never be found.
  char odd[] = "DOVRIN=TEST";
  EXPECT_NE(DOS_GET_ENV_STRING(odd, buffer), 0);
  char empty[] = "";
  EXPECT_NE(DOS_GET_ENV_STRING(empty, buffer), 0);
}

// This variant answers an unset variable with the same code as a value that is too long, so the
// code alone does not tell a caller which of the two happened.
TEST(GetEnvString, TheDosBuildGives16ForAnUnsetVariable) {
  unsigned char buffer[128];
  std::memset(buffer, 0, sizeof buffer);
  char name[] = "DOVRIN_TEST_VALUE";
  {
    // The inner block ends this guard before the next one sets the same variable, so the two do
    // not overlap.
    EnvironmentGuard env("DOVRIN_TEST_VALUE", std::nullopt);
    EXPECT_EQ(DOS_GET_ENV_STRING_DOS_BUILD(name, buffer), kValueTooLong);
    EXPECT_EQ(buffer[0], 0);
  }
  EnvironmentGuard env("DOVRIN_TEST_VALUE", "set");
  EXPECT_EQ(DOS_GET_ENV_STRING_DOS_BUILD(name, buffer), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "set");
}

// Each call passes one null among otherwise usable pointers, so the refusal can only come from
// that argument.
TEST(Services, NullArgumentsAreRefused) {
  unsigned char bytes[64] = {};
  EXPECT_EQ(BITOP(nullptr, bytes, bytes, bytes, bytes), kInvalidArgument);
  EXPECT_EQ(DOS_FIND_FIRST(nullptr, bytes), kInvalidArgument);
  EXPECT_EQ(DOSFF(bytes, nullptr), kInvalidArgument);
  EXPECT_EQ(DOS_FIND_NEXT(nullptr), kInvalidArgument);
  EXPECT_EQ(DOS_GET_ENV_STRING(bytes, nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace dovrin
