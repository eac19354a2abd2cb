// The directory browser's list: what the listing takes from a scripted
// directory search, the extension of a name, and both sort orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/directory_list.h"

namespace dovrin {
namespace {

// A directory search that hands out a script of results: a code and, for
// code 0, the name put into the record. After the script it answers 18.
struct ScriptedSearch {
  static inline std::vector<std::pair<int16_t, std::string>> results;
  static inline std::size_t next = 0;
  static inline std::string pattern;
  static inline uint16_t attributes = 0xFFFF;
  static inline int calls = 0;

  static int16_t First(void* p, void* r) {
    pattern.assign(static_cast<const char*>(p));
    attributes = static_cast<DirectoryRecord*>(r)->attributes.get();
    next = 0;
    calls = 0;
    return Step(r);
  }
  static int16_t Next(void* r) { return Step(r); }
  static int16_t Step(void* r) {
    ++calls;
    if (next >= results.size()) return kNoMoreEntries;
    const auto& [code, name] = results[next++];
    if (code == kServiceOk) {
      auto* record = static_cast<DirectoryRecord*>(r);
      std::memset(record->fileName, 0, sizeof record->fileName);
      std::memcpy(record->fileName, name.data(), std::min(name.size(), sizeof record->fileName));
    }
    return code;
  }
};

class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    binding.dosFindFirst = &ScriptedSearch::First;
    binding.dosFindNext = &ScriptedSearch::Next;
    ScriptedSearch::results.clear();
  }
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const DirectoryEntry& e : list->entries)
      if (!e.IsEmpty()) names.emplace_back(e.name.Trimmed());
    return names;
  }

  VivoraruBinding binding;
  RunState run;
  std::unique_ptr<DirectoryList> list = std::make_unique<DirectoryList>();
};

TEST_F(ListingTest, TakesTheNamesInSearchOrderUntilTheSearchEnds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int16_t, std::string>> results;
    std::vector<std::string> listed;
    bool invalidPath;
  };
  const Case cases[] = {
      {"names in the order returned, a blank one passed over",
       {{0, "B.TXT"}, {0, ""}, {0, "A"}, {0, "   "}, {0, "LONGNAME.TXT"}},
       {"B.TXT", "A", "LONGNAME.TXT"}, false},
      {"a name filling all 13 bytes without a NUL", {{0, "ABCDEFGHIJKLM"}}, {"ABCDEFGHIJKLM"}, false},
      {"no ordinary files at all", {}, {}, false},
      {"a failure after two names keeps them", {{0, "ONE"}, {0, "TWO"}, {5, ""}, {0, "THREE"}}, {"ONE", "TWO"}, true},
      {"a failure at once lists nothing", {{3, ""}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->Entry(7).SetName("STALE");   // what an earlier listing left goes
    run.messageLine.Blank();
    ScriptedSearch::results = c.results;
    EXPECT_EQ(ListCurrentDirectory(*list, run, binding), static_cast<int>(c.listed.size()));
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(run.messageLine.Trimmed(), c.invalidPath ? "INVALID PATH" : "");
    // Entries 1 to n, in order, then empty ones.
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      const DirectoryEntry& e = list->Entry(static_cast<int>(i + 1));
      EXPECT_EQ(e.name.Trimmed(), c.listed[i]);
      EXPECT_EQ(e.mark.Str(), " ");
      EXPECT_EQ(e.tail.Str(), "  ");
    }
  }
  EXPECT_EQ(ScriptedSearch::pattern, "*.*");
  EXPECT_EQ(ScriptedSearch::attributes, 0);
}

TEST_F(ListingTest, KeepsTheFirstThousandFilesAndStopsWithoutAMessage) {
  for (int i = 1; i <= 1005; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    ScriptedSearch::results.emplace_back(kServiceOk, name);
  }
  EXPECT_EQ(ListCurrentDirectory(*list, run, binding), 1000);
  EXPECT_EQ(list->Entry(1).name.Trimmed(), "F0001.TXT");
  EXPECT_EQ(list->Entry(1000).name.Trimmed(), "F1000.TXT");
  EXPECT_TRUE(run.messageLine.IsBlank());
  // The search is not asked again once the table is full.
  EXPECT_EQ(ScriptedSearch::calls, 1001);
}

TEST(DirectoryEntry, TakesTheExtensionFromTheName) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"LETTER.TXT", "TXT"}, {"README", "   "},  {"A.C", "C  "},        {"ARCHIVE.TAR.GZ", "TAR"},
      {"DATA.JSON", "JSO"},  {"DOT.", "   "},    {"x.\xE9z", "\xE9z "},
  };
  for (const Case& c : cases) {
    DirectoryEntry e;
    e.SetName(c.name);
    EXPECT_EQ(e.extension.Str(), c.extension) << c.name;
    EXPECT_EQ(e.name.Trimmed(), std::string(c.name).substr(0, 13)) << c.name;
    EXPECT_FALSE(e.IsEmpty());
  }
}

class SortTest : public ::testing::Test {
 protected:
  // The files, scattered over the table with empty entries between them.
  SortTest() {
    list->Clear();
    const char* names[] = {"B.TXT", "A", "\xE9T.TXT", "Z.TXT", "A.TXT", "a.txt", "AB", "A.C", "C", "A.B"};
    const int places[] = {1, 2, 5, 6, 90, 91, 500, 501, 999, 1000};
    for (int i = 0; i < 10; ++i) list->Entry(places[i]).SetName(names[i]);
    list->Entry(1).mark.Assign("*");   // B.TXT
    list->Entry(3).mark.Assign("*");   // an empty entry
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.emplace_back(list->Entry(i).name.Trimmed());
    return names;
  }
  std::unique_ptr<DirectoryList> list = std::make_unique<DirectoryList>();
};

TEST_F(SortTest, BothOrdersCompareUnsignedBytesAndPutEmptyEntriesLast) {
  struct Case {
    SortOrder order;
    std::vector<std::string> expected;
  };
  // A space sorts before ".", "." before letters, capitals before small
  // letters, and a byte above 0x7F after all of them.
  const Case cases[] = {
      {SortOrder::kNameAndExtension,
       {"A", "A.B", "A.C", "A.TXT", "AB", "B.TXT", "C", "Z.TXT", "a.txt", "\xE9T.TXT"}},
      {SortOrder::kExtensionAndName,
       {"A", "AB", "C", "A.B", "A.C", "A.TXT", "B.TXT", "Z.TXT", "\xE9T.TXT", "a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order == SortOrder::kNameAndExtension ? "name" : "extension");
    SortEntries(*list, c.order);
    EXPECT_EQ(Order(), c.expected);
    int markedEmpty = 0;
    for (int i = 11; i <= 1000; ++i) {
      EXPECT_TRUE(list->Entry(i).IsEmpty()) << i;
      markedEmpty += list->Entry(i).IsMarked();
    }
    // Marks move with their entries.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(list->Entry(i).IsMarked(), list->Entry(i).name.Is("B.TXT")) << i;
    EXPECT_EQ(markedEmpty, 1);
  }
}

}  // namespace
}  // namespace dovrin
