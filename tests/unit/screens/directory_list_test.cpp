// The directory browser's list: what the listing takes from a reading of
// the directory (aliases, the thousand-file limit, marks and order kept
// when it is read again), the extension of a name, and both sort orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_directory.h"
#include "platform/line_output.h"
#include "platform/dos_services.h"
#include "screens/directory_list.h"

namespace dovrin {
namespace {

// A reading of a directory: the names in the order the file system gave
// them, each with an identity of its own.
std::vector<ListedFile> Files(const std::vector<std::string>& names) {
  std::vector<ListedFile> files;
  uint64_t inode = 100;
  for (const std::string& n : names) files.push_back({n, 1, inode++});
  return files;
}

class ListingTest : public ::testing::Test {
 protected:
  ListingTest() { list->Clear(); }
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const DirectoryEntry& e : list->entries)
      if (!e.IsEmpty()) names.emplace_back(e.name.Trimmed());
    return names;
  }
  std::vector<std::string> RealNames() const {
    std::vector<std::string> names;
    for (int i = 1; i <= DirectoryList::kCapacity; ++i)
      if (!list->Entry(i).IsEmpty()) names.emplace_back(list->RealName(i));
    return names;
  }
  std::vector<std::string> Marked() const {
    std::vector<std::string> names;
    for (int i = 1; i <= DirectoryList::kCapacity; ++i)
      if (list->Entry(i).IsMarked()) names.emplace_back(list->RealName(i));
    return names;
  }
  int Fill(int16_t code, const std::vector<ListedFile>& files, const FileIdentity* leftOut = nullptr) {
    return FillDirectoryList(*list, run, code, files, true, leftOut);
  }

  RunState run;
  std::unique_ptr<DirectoryList> list = std::make_unique<DirectoryList>();
};

TEST_F(ListingTest, TakesTheFilesInTheOrderReadUntilTheReadingEnds) {
  struct Case {
    const char* what;
    int16_t code;
    std::vector<std::string> files;
    std::vector<std::string> listed;
    bool invalidPath;
  };
  const Case cases[] = {
      {"names in the order read", kServiceOk, {"B.TXT", "A", "LONGNAME.TXT"}, {"B.TXT", "A", "LONGNAME.TXT"}, false},
      {"13 characters shown as they are, longer ones and blanks as aliases",
       kServiceOk,
       {"ABCDEFGHIJKLM", "quarterly-report-2026.txt", "my file.txt", "   "},
       {"ABCDEFGHIJKLM", "QUARTE~1.TXT", "MYFILE~1.TXT", "_~1"},
       false},
      {"no ordinary files at all", kServiceOk, {}, {}, false},
      {"the end of the directory said as the search says it", kNoMoreEntries, {"ONE"}, {"ONE"}, false},
      {"a failure after two names keeps them", kAccessDenied, {"ONE", "TWO"}, {"ONE", "TWO"}, true},
      {"a failure at once lists nothing", kPathNotFound, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list->Entry(7).SetName("STALE");  // what an earlier listing left goes
    run.messageLine.Blank();
    EXPECT_EQ(Fill(c.code, Files(c.files)), static_cast<int>(c.listed.size()));
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(RealNames(), c.files);
    EXPECT_EQ(run.messageLine.Trimmed(), c.invalidPath ? "INVALID PATH" : "");
    EXPECT_FALSE(list->moreThanListed);
    // Entries 1 to n, in order, then empty ones.
    for (std::size_t i = 0; i < c.listed.size(); ++i) {
      const DirectoryEntry& e = list->Entry(static_cast<int>(i + 1));
      EXPECT_EQ(e.name.Trimmed(), c.listed[i]);
      EXPECT_EQ(e.mark.Str(), " ");
      EXPECT_EQ(e.tail.Str(), "  ");
    }
    EXPECT_TRUE(list->Entry(static_cast<int>(c.listed.size()) + 1).IsEmpty());
  }
}

TEST_F(ListingTest, KeepsTheFirstThousandFilesAndSaysThatThereAreMore) {
  std::vector<std::string> names;
  for (int i = 1; i <= 1005; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "a long name of file %04d.txt", i);
    names.emplace_back(name);
  }
  EXPECT_EQ(Fill(kServiceOk, Files(names)), 1000);
  EXPECT_TRUE(list->moreThanListed);
  EXPECT_EQ(list->RealName(1), names[0]);
  EXPECT_EQ(list->RealName(1000), names[999]);
  EXPECT_TRUE(run.messageLine.IsBlank());
  // Every alias differs from every other.
  const std::vector<std::string> shown = ListedNames();
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 1000u);
  EXPECT_EQ(list->Entry(1).name.Trimmed(), "ALONGN~1.TXT");

  // Exactly 1000 fit without a word.
  names.resize(1000);
  EXPECT_EQ(Fill(kServiceOk, Files(names)), 1000);
  EXPECT_FALSE(list->moreThanListed);
}

TEST_F(ListingTest, ReadingAgainKeepsTheMarksAndTheSortOfTheFilesStillThere) {
  Fill(kServiceOk, Files({"C.TXT", "quarterly-report-2026.txt", "A.TXT", "B.TXT"}));
  list->Entry(2).mark.Assign("*");  // the long name
  list->Entry(4).mark.Assign("*");  // B.TXT
  SortEntries(*list, SortOrder::kNameAndExtension);
  ASSERT_EQ(ListedNames(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "QUARTE~1.TXT"}));

  // B.TXT is gone, two files are new; one of them takes the alias ~1.
  std::vector<ListedFile> files = Files({"D.TXT", "quarterly-report-2026.txt", "C.TXT", "A.TXT", "quarterly-a.txt"});
  EXPECT_EQ(Fill(kServiceOk, files), 5);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A.TXT", "C.TXT", "D.TXT", "QUARTE~1.TXT", "QUARTE~2.TXT"}));
  EXPECT_EQ(list->RealName(5), "quarterly-report-2026.txt");
  EXPECT_EQ(Marked(), (std::vector<std::string>{"quarterly-report-2026.txt"}));

  // The file left out (the run's output) is not listed, but keeps its
  // alias from the others.
  const FileIdentity output{files[4].device, files[4].inode};
  EXPECT_EQ(Fill(kServiceOk, files, &output), 4);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A.TXT", "C.TXT", "D.TXT", "QUARTE~2.TXT"}));

  // Without a sort the order is the one read.
  list->sorted = false;
  Fill(kServiceOk, files);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"D.TXT", "QUARTE~2.TXT", "C.TXT", "A.TXT", "QUARTE~1.TXT"}));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"quarterly-report-2026.txt"}));
}

// The current directory, read as the browser reads it, without the run's
// own output file.
TEST_F(ListingTest, TheCurrentDirectoryIsListedWithoutTheRunsOutput) {
  testing::TempDirectory tmp;
  testing::WorkingDirectoryGuard inside(tmp.Path());
  tmp.Write("LETTER.TXT", "x");
  tmp.Write("a rather long name.txt", "x");
  tmp.MakeDirectory("SUB");
  LineOutput output("XELOUT");
  output.nameField.Assign("OUT.PRT");
  ASSERT_TRUE(output.OpenOutput().Ok());
  EXPECT_EQ(ListCurrentDirectory(*list, run, output.Descriptor()), 2);
  std::vector<std::string> names = ListedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ARATHE~1.TXT", "LETTER.TXT"}));
  output.Close();
  // Closed, it is a file like the others.
  EXPECT_EQ(ListCurrentDirectory(*list, run, output.Descriptor()), 3);
}

TEST(DirectoryEntry, TakesTheExtensionFromTheName) {
  struct Case {
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"LETTER.TXT", "TXT"}, {"README", "   "}, {"A.C", "C  "},        {"ARCHIVE.TAR.GZ", "TAR"},
      {"DATA.JSON", "JSO"},  {"DOT.", "   "},   {"x.\xE9z", "\xE9z "},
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
    list->Entry(1).mark.Assign("*");  // B.TXT
    list->Entry(3).mark.Assign("*");  // an empty entry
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
      {SortOrder::kNameAndExtension, {"A", "A.B", "A.C", "A.TXT", "AB", "B.TXT", "C", "Z.TXT", "a.txt", "\xE9T.TXT"}},
      {SortOrder::kExtensionAndName, {"A", "AB", "C", "A.B", "A.C", "A.TXT", "B.TXT", "Z.TXT", "\xE9T.TXT", "a.txt"}},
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
