// The directory browser's list: the listing of the directory and the sort.
#include "screens/directory_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

#include "platform/code_page_437.h"
#include "platform/dos_services.h"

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

int FillDirectoryList(DirectoryList& list, RunState& run, int16_t code, const std::vector<ListedFile>& files,
                      bool utf8Screen, const FileIdentity* leftOut) {
  // The marks of the files listed before, by their real names.
  std::unordered_map<std::string, char> marks;
  for (int i = 1; i <= DirectoryList::kCapacity; ++i)
    if (!list.Entry(i).IsEmpty()) marks.emplace(list.RealName(i), list.Entry(i).mark[0]);

  // Aliases are given over every file, the one left out too, so that they
  // are the ones a typed name finds.
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const ListedFile& f : files) names.push_back(f.name);
  const ShownNames shown = ShowNames(names, utf8Screen);

  list.Clear();
  int n = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (leftOut != nullptr && files[f].device == leftOut->device && files[f].inode == leftOut->inode) continue;
    if (files[f].name.size() > DirectoryList::kLongestName) continue;
    if (n == DirectoryList::kCapacity) {
      list.moreThanListed = true;
      break;
    }
    ++n;
    list.Entry(n).SetName(shown.shown[f].Trimmed());
    std::memcpy(list.realNames[list.slots[n - 1]], files[f].name.c_str(), files[f].name.size() + 1);
    if (const auto mark = marks.find(files[f].name); mark != marks.end()) list.Entry(n).mark[0] = mark->second;
  }
  if (list.sorted) SortEntries(list, list.lastOrder);
  run.lastReturnCode = code;
  if (code != kServiceOk && code != kNoMoreEntries) run.messageLine.Assign(kInvalidPath);
  return n;
}

int ListCurrentDirectory(DirectoryList& list, RunState& run, int outputFd, DirectoryReader read) {
  std::vector<ListedFile> files;
  const int16_t code = read(".", files);
  FileIdentity output;
  struct stat st;
  const bool leaveOut = outputFd >= 0 && ::fstat(outputFd, &st) == 0 && S_ISREG(st.st_mode);
  if (leaveOut) output = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return FillDirectoryList(list, run, code, files, LocaleUsesUtf8(), leaveOut ? &output : nullptr);
}

void SortEntries(DirectoryList& list, SortOrder order) {
  // Name & Ext: the name and the two spaces (characters 4 to 18);
  // Ext & Name: the extension, the name and the two spaces (1 to 18).
  const std::size_t from = order == SortOrder::kNameAndExtension ? 4 : 1;
  const std::size_t length = sizeof(DirectoryEntry) - from;
  // The entries are put in order through their places, so that each
  // entry's slot goes where the entry goes.
  int16_t places[DirectoryList::kCapacity];
  std::iota(std::begin(places), std::end(places), int16_t{0});
  const DirectoryEntry* entries = list.entries;
  std::sort(std::begin(places), std::end(places), [entries, from, length](int16_t a, int16_t b) {
    const bool aEmpty = entries[a].IsEmpty(), bEmpty = entries[b].IsEmpty();
    if (aEmpty || bEmpty) return !aEmpty && bEmpty;
    // memcmp compares as unsigned char: bytes above 0x7F sort last.
    return std::memcmp(entries[a].Bytes() + from, entries[b].Bytes() + from, length) < 0;
  });
  DirectoryEntry sortedEntries[DirectoryList::kCapacity];
  int16_t sortedSlots[DirectoryList::kCapacity];
  for (int i = 0; i < DirectoryList::kCapacity; ++i) {
    sortedEntries[i] = list.entries[places[i]];
    sortedSlots[i] = list.slots[places[i]];
  }
  std::memcpy(list.entries, sortedEntries, sizeof sortedEntries);
  std::memcpy(list.slots, sortedSlots, sizeof sortedSlots);
  list.sorted = true;
  list.lastOrder = order;
}

}  // namespace dovrin
