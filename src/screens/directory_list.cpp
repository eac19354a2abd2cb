// The directory browser's list: the listing at start-up and the sort.
#include "screens/directory_list.h"

#include <algorithm>
#include <cstring>

namespace dovrin {

bool DirectoryEntry::IsEmpty() const {
  const char* p = Bytes() + 1;
  for (std::size_t i = 0; i < sizeof(DirectoryEntry) - 1; ++i)
    if (p[i] != ' ') return false;
  return true;
}

void DirectoryEntry::SetName(std::string_view listedName) {
  mark.Blank();
  name.Assign(listedName);
  tail.Blank();
  // The characters after the first ".", up to the first space, at most 3.
  extension.Blank();
  const std::string_view padded = name.View();
  const std::size_t dot = padded.find('.');
  if (dot == std::string_view::npos) return;
  std::string_view after = padded.substr(dot + 1);
  after = after.substr(0, std::min(after.find(' '), std::size_t{3}));
  extension.Assign(after);
}

int ListCurrentDirectory(DirectoryList& list, RunState& run, const VivoraruBinding& binding) {
  list.Clear();
  char pattern[] = "*.*";   // with its NUL
  DirectoryRecord record;
  std::memset(&record, 0, sizeof record);
  record.attributes.set(0);   // ordinary files only
  int n = 0;
  int16_t code = binding.dosFindFirst(pattern, &record);
  for (;;) {
    run.lastReturnCode = code;
    if (code == kNoMoreEntries) break;
    if (code != kServiceOk) {
      run.messageLine.Assign(kInvalidPath);
      break;
    }
    Text<13> name;
    AssignFromArea(name, record.fileName, sizeof record.fileName);
    if (!name.IsBlank()) {
      // More than the table holds: the first ones returned are kept.
      if (++n > DirectoryList::kCapacity) {
        n = DirectoryList::kCapacity;
        break;
      }
      list.Entry(n).SetName(name.View());
    }
    code = binding.dosFindNext(&record);
  }
  return n;
}

void SortEntries(DirectoryList& list, SortOrder order) {
  // Name & Ext: the name and the two spaces (characters 4 to 18);
  // Ext & Name: the extension, the name and the two spaces (1 to 18).
  const std::size_t from = order == SortOrder::kNameAndExtension ? 4 : 1;
  const std::size_t length = sizeof(DirectoryEntry) - from;
  std::sort(std::begin(list.entries), std::end(list.entries),
            [from, length](const DirectoryEntry& a, const DirectoryEntry& b) {
              const bool aEmpty = a.IsEmpty(), bEmpty = b.IsEmpty();
              if (aEmpty || bEmpty) return !aEmpty && bEmpty;
              // memcmp compares as unsigned char: bytes above 0x7F sort last.
              return std::memcmp(a.Bytes() + from, b.Bytes() + from, length) < 0;
            });
}

}  // namespace dovrin
