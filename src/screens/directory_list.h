// The directory browser's file list: 1000 entries of 19 characters, filled
// from the ordinary files of the current directory at start-up and each
// time the browser opens, and reordered as a whole by the browser's sort.
//
// An entry is the mark ("*" selected), the extension taken from the name
// shown, the name as shown (the file's own, or its PC alias) and two
// spaces; an entry whose characters after the mark are all spaces is
// empty. Each entry's real name is kept beside it and moves with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <vector>

#include "platform/fixed_text.h"
#include "platform/pc_names.h"
#include "run/run_state.h"

namespace dovrin {

struct DirectoryEntry {
  Text<1> mark;       // "*" = selected
  Text<3> extension;  // after the name's first ".", up to a space, at most 3
  Text<13> name;
  Text<2> tail;  // two spaces

  bool IsMarked() const { return mark[0] == '*'; }
  bool IsEmpty() const;
  void Blank() {
    mark.Blank();
    extension.Blank();
    name.Blank();
    tail.Blank();
  }
  // The entry of a listed name: unmarked, its extension, two spaces.
  void SetName(std::string_view listedName);
  // The 19 characters of the record.
  const char* Bytes() const { return reinterpret_cast<const char*>(this); }
};
static_assert(sizeof(DirectoryEntry) == 19);
static_assert(offsetof(DirectoryEntry, extension) == 1);
static_assert(offsetof(DirectoryEntry, name) == 4);
static_assert(offsetof(DirectoryEntry, tail) == 17);

// The two orders of the sort.
enum class SortOrder : uint8_t {
  kNameAndExtension,  // by the name (with its extension) and the two spaces
  kExtensionAndName,  // by the extension, then the name
};

struct DirectoryList {
  static constexpr int kCapacity = 1000;
  static constexpr std::size_t kLongestName = 255;  // a Linux name, in bytes
  DirectoryEntry entries[kCapacity];
  // Entry i's real name is realNames[slots[i - 1]]: the slots move with the
  // entries when they are sorted, the names stay where they are.
  int16_t slots[kCapacity];
  char realNames[kCapacity][kLongestName + 1];
  // The order of the last sort, kept when the directory is read again.
  bool sorted = false;
  SortOrder lastOrder = SortOrder::kNameAndExtension;
  // The directory held more files than the list: only the first are listed.
  bool moreThanListed = false;

  // Entry i is 1-based.
  DirectoryEntry& Entry(int i) { return entries[i - 1]; }
  const DirectoryEntry& Entry(int i) const { return entries[i - 1]; }
  // The name of the file that entry i stands for; empty for an empty entry.
  std::string_view RealName(int i) const { return realNames[slots[i - 1]]; }
  // Every entry empty; the order of the last sort stays.
  void Clear() {
    for (int i = 0; i < kCapacity; ++i) {
      entries[i].Blank();
      slots[i] = static_cast<int16_t>(i);
      realNames[i][0] = '\0';
    }
    moreThanListed = false;
  }
};
static_assert(sizeof(DirectoryList::entries) == 19 * 1000);

constexpr std::string_view kInvalidPath = "INVALID PATH";
constexpr std::string_view kOnlyFirstListed = "More files than the list holds: only the first 1000 are listed";

// Fills the list from a reading of the directory (files in the order the
// file system gave them, code the reading's result): each file under the
// name it is shown as, the one that is leftOut (the run's own output) left
// out, at most 1000. A file listed before keeps its mark; after a sort the
// list is sorted again in that order. A failed reading (any code but 0 and
// 18) puts "INVALID PATH" in messageLine; what was read before it stays.
// Returns the number of files listed.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};
int FillDirectoryList(DirectoryList& list, RunState& run, int16_t code, const std::vector<ListedFile>& files,
                      bool utf8Screen, const FileIdentity* leftOut);

// How the directory is read: ReadOrdinaryFiles, or a stand-in in tests.
using DirectoryReader = int16_t (*)(const char* directory, std::vector<ListedFile>& files);

// Reads the current directory into the list as FillDirectoryList does,
// leaving out the run's output file when it is open (outputFd, -1 when it
// is not).
int ListCurrentDirectory(DirectoryList& list, RunState& run, int outputFd, DirectoryReader read = &ReadOrdinaryFiles);

// Sorts all 1000 entries ascending by the order's key, compared byte by
// byte as unsigned values; empty entries go after every file. Each entry
// moves whole, its mark and its real name with it.
void SortEntries(DirectoryList& list, SortOrder order);

}  // namespace dovrin
