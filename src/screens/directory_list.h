// The directory browser's file list: 1000 entries of 19 characters, filled
// once at start-up from the directory search of the library and reordered
// as a whole by the browser's sort.
//
// An entry is the mark ("*" selected), the extension taken from the name,
// the name as the search returned it and two spaces; an entry whose
// characters after the mark are all spaces is empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "run/run_state.h"
#include "run/vivoraru_services.h"

namespace dovrin {

struct DirectoryEntry {
  Text<1> mark;        // "*" = selected
  Text<3> extension;   // after the name's first ".", up to a space, at most 3
  Text<13> name;
  Text<2> tail;        // two spaces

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

struct DirectoryList {
  static constexpr int kCapacity = 1000;
  DirectoryEntry entries[kCapacity];

  // Entry i is 1-based.
  DirectoryEntry& Entry(int i) { return entries[i - 1]; }
  const DirectoryEntry& Entry(int i) const { return entries[i - 1]; }
  void Clear() {
    for (DirectoryEntry& e : entries) e.Blank();
  }
};
static_assert(sizeof(DirectoryList) == 19 * 1000);

constexpr std::string_view kInvalidPath = "INVALID PATH";

// Fills the list from a search of "*.*" in the current directory: entries
// 1 to n in the order the search returns them, at most 1000. A search that
// fails puts "INVALID PATH" in messageLine; what was listed before stays.
// Returns the number of files listed.
int ListCurrentDirectory(DirectoryList& list, RunState& run, const VivoraruBinding& binding);

// The two orders of the sort.
enum class SortOrder : uint8_t {
  kNameAndExtension,   // by the name (with its extension) and the two spaces
  kExtensionAndName,   // by the extension, then the name
};

// Sorts all 1000 entries ascending by the order's key, compared byte by
// byte as unsigned values; empty entries go after every file. Each entry
// moves whole, its mark with it.
void SortEntries(DirectoryList& list, SortOrder order);

}  // namespace dovrin
