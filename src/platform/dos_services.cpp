// The library's platform services: BITOP, the directory search behind
// DOS_FIND_FIRST / DOSFF / DOS_FIND_NEXT, and DOS_GET_ENV_STRING.
//
// A directory search lives in one of a few search slots inside the library;
// the first 26 bytes of the caller's record only name the slot (a mark, the
// slot number and the search's generation), so a stale or foreign record is
// recognised instead of being trusted. At most one directory handle is open
// at any time: every first search releases the handle still held by an
// earlier one, and a search that runs out closes its own. An earlier search
// whose handle was taken away goes on where it stopped by opening its
// directory again and passing over the entries it had read. A name without
// wildcards is looked up directly and holds no handle at all.
//
// Listing rules, as on a PC file system: ordinary files are always listed;
// directories (0x10) and hidden entries (0x02, names beginning with ".")
// only when the caller's attribute word asks for them; devices, FIFOs and
// sockets never; "." and ".." are not entries. Symbolic links count as what
// they point to; a dangling one is passed over. Names that do not fit the
// 13-byte name field with a NUL (longer than 12) are passed over by a
// listing, since a cut name would not open; a lookup of one such named file
// finds it, with an empty name field. Dates and times are local time.
#include "platform/dos_services.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/big_endian.h"

namespace dovrin {

bool MatchesFilePattern(const char* pattern, std::size_t patternLength, const char* name, std::size_t nameLength) {
  const std::string_view p(pattern, patternLength);
  const std::string_view s(name, nameLength);
  if (!p.empty() && p.back() == '.') {
    // A final dot asks for names without any dot: "*." finds README only.
    return s.find('.') == std::string_view::npos && MatchesFilePattern(pattern, patternLength - 1, name, nameLength);
  }
  const bool nameHasDot = s.find('.') != std::string_view::npos;
  // matches[i * (sn + 1) + j]: pattern from i matches name from j.
  const std::size_t pn = p.size(), sn = s.size();
  std::vector<unsigned char> matches((pn + 1) * (sn + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> unsigned char& { return matches[i * (sn + 1) + j]; };
  at(pn, sn) = 1;
  for (std::size_t i = pn; i-- > 0;) {
    for (std::size_t j = sn + 1; j-- > 0;) {
      const char c = p[i];
      bool ok = false;
      if (c == '*') {
        ok = at(i + 1, j) || (j < sn && at(i, j + 1));
      } else if (c == '?') {
        ok = j < sn && at(i + 1, j + 1);
        if (!ok && (j == sn || s[j] == '.')) {
          // A run of "?" at the end of the pattern or before one of its dots
          // may also stand for fewer characters: "FILE?.TXT" finds FILE.TXT.
          std::size_t k = i;
          while (k < pn && p[k] == '?') ++k;
          if (k == pn || p[k] == '.') ok = at(k, j);
        }
      } else if (c == '.') {
        // A dot of the pattern also stands for the end of a name without
        // one, so "*.*" and "X.*" find names that have no extension (but
        // "*.?" does not find "A.BC" by letting "*" take the dot).
        ok = (j < sn && s[j] == '.' && at(i + 1, j + 1)) || (j == sn && !nameHasDot && at(i + 1, j));
      } else {
        ok = j < sn && s[j] == c && at(i + 1, j + 1);
      }
      at(i, j) = ok ? 1 : 0;
    }
  }
  return at(0, 0) != 0;
}

namespace {

constexpr int kSlotCount = 8;
constexpr unsigned char kStateMark[4] = {'V', 'S', 'R', 'C'};
constexpr std::size_t kLongestName = sizeof(DirectoryRecord::fileName) - 1;  // 12
constexpr std::size_t kPatternLimit = PATH_MAX - 1;

struct SearchSlot {
  uint32_t generation = 0;
  bool live = false;      // may still find entries
  std::string directory;  // as given in the pattern, "." when none was
  std::string namePattern;
  uint16_t include = 0;  // attribute bits asked for besides ordinary files
  DIR* handle = nullptr;
  uint64_t entriesRead = 0;  // directory entries passed so far, to resume
};

struct SearchTable {
  std::mutex lock;
  SearchSlot slots[kSlotCount];
  int nextSlot = 0;
  int openSlot = -1;  // the only slot that may hold a handle
  uint32_t lastGeneration = 0;

  ~SearchTable() { ReleaseHandle(); }

  void ReleaseHandle() {
    if (openSlot < 0) return;
    SearchSlot& slot = slots[openSlot];
    if (slot.handle) ::closedir(slot.handle);
    slot.handle = nullptr;
    openSlot = -1;
  }
  void EndSearch(int index) {
    if (openSlot == index) ReleaseHandle();
    slots[index].live = false;
  }
};

SearchTable& Searches() {
  static SearchTable table;
  return table;
}

void WriteState(DirectoryRecord& record, int index, uint32_t generation) {
  std::memset(record.searchState, 0, sizeof record.searchState);
  std::memcpy(record.searchState, kStateMark, sizeof kStateMark);
  record.searchState[4] = static_cast<unsigned char>(index);
  LittleEndian32 g;
  g.set(generation);
  std::memcpy(record.searchState + 5, g.b, sizeof g.b);
}

// The slot a record's state names, or -1 when it names no search of ours.
int SlotOfState(const SearchTable& table, const DirectoryRecord& record) {
  if (std::memcmp(record.searchState, kStateMark, sizeof kStateMark) != 0) return -1;
  const int index = record.searchState[4];
  if (index >= kSlotCount) return -1;
  LittleEndian32 g;
  std::memcpy(g.b, record.searchState + 5, sizeof g.b);
  if (g.get() == 0 || g.get() != table.slots[index].generation) return -1;
  return index;
}

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Fills the record's entry fields from one directory entry when the entry
// is to be listed for these include bits; leaves the record alone otherwise.
bool DescribeEntry(int directoryFd, const char* name, uint16_t include, DirectoryRecord& record) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || IsDotEntry(name)) return false;
  struct stat st;
  if (::fstatat(directoryFd, name, &st, 0) != 0) return false;
  uint16_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes = kAttributeDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attributes = kAttributeArchive;
    if (::faccessat(directoryFd, name, W_OK, AT_EACCESS) != 0) attributes |= kAttributeReadOnly;
  } else {
    return false;
  }
  if (name[0] == '.') attributes |= kAttributeHidden;
  const uint16_t special = attributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory);
  if ((special & ~include) != 0) return false;

  record.fileSize.set(st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size));
  // A name too long for the field is never handed over cut (it would not
  // open): a listing passes such names over before they get here, and a
  // lookup of one named file finds it with an empty name field.
  std::memset(record.fileName, 0, sizeof record.fileName);
  if (length <= kLongestName) std::memcpy(record.fileName, name, length);
  struct tm local;
  const time_t written = st.st_mtime;
  if (::localtime_r(&written, &local) == nullptr) std::memset(&local, 0, sizeof local);
  record.year.set(static_cast<uint16_t>(local.tm_year + 1900));
  record.month.set(static_cast<uint16_t>(local.tm_mon + 1));
  record.day.set(static_cast<uint16_t>(local.tm_mday));
  record.hour.set(static_cast<uint16_t>(local.tm_hour));
  record.minute.set(static_cast<uint16_t>(local.tm_min));
  record.twoSeconds.set(static_cast<uint16_t>(local.tm_sec > 59 ? 29 : local.tm_sec / 2));
  record.attributes.set(attributes);
  return true;
}

// Reads on from the slot's handle to the next entry to list.
int16_t ContinueSearch(SearchTable& table, int index, DirectoryRecord& record) {
  SearchSlot& slot = table.slots[index];
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(slot.handle);
    if (entry == nullptr) {
      const int error = errno;
      table.EndSearch(index);
      return error == 0 ? kNoMoreEntries : DirectoryErrorOf(error);
    }
    ++slot.entriesRead;
    const char* name = entry->d_name;
    const std::size_t length = std::strlen(name);
    if (length > kLongestName) continue;
    if (!MatchesFilePattern(slot.namePattern.data(), slot.namePattern.size(), name, length)) continue;
    if (DescribeEntry(::dirfd(slot.handle), name, slot.include, record)) return kServiceOk;
  }
}

int16_t OpenSlotHandle(SearchTable& table, int index) {
  SearchSlot& slot = table.slots[index];
  table.ReleaseHandle();
  slot.handle = ::opendir(slot.directory.c_str());
  if (slot.handle == nullptr) return DirectoryErrorOf(errno);
  table.openSlot = index;
  return kServiceOk;
}

int16_t FindFirst(const char* pattern, DirectoryRecord& record) {
  SearchTable& table = Searches();
  std::lock_guard<std::mutex> guard(table.lock);
  table.ReleaseHandle();
  const int index = table.nextSlot;
  table.nextSlot = (table.nextSlot + 1) % kSlotCount;
  SearchSlot& slot = table.slots[index];
  slot.generation = ++table.lastGeneration;
  if (slot.generation == 0) slot.generation = ++table.lastGeneration;
  slot.live = false;
  slot.entriesRead = 0;
  // Until the search is made, the state names a search that is over, so a
  // DOS_FIND_NEXT after a failed first search gives 18.
  WriteState(record, index, slot.generation);

  const std::size_t length = ::strnlen(pattern, kPatternLimit + 1);
  if (length > kPatternLimit) return kNameTooLong;
  const std::string_view whole(pattern, length);
  const std::size_t slash = whole.rfind('/');
  if (slash == std::string_view::npos) {
    slot.directory = ".";
    slot.namePattern.assign(whole);
  } else {
    slot.directory.assign(whole.substr(0, slash == 0 ? 1 : slash));
    slot.namePattern.assign(whole.substr(slash + 1));
  }
  if (slot.namePattern.size() > NAME_MAX) return kNameTooLong;
  slot.include = record.attributes.get();

  if (slot.namePattern.find_first_of("*?") == std::string::npos) {
    // One named entry: looked up directly, no handle is kept.
    const int directoryFd = ::open(slot.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return DirectoryErrorOf(errno);
    const bool listed = DescribeEntry(directoryFd, slot.namePattern.c_str(), slot.include, record);
    ::close(directoryFd);
    return listed ? kServiceOk : kNoMoreEntries;
  }
  const int16_t opened = OpenSlotHandle(table, index);
  if (opened != kServiceOk) return opened;
  slot.live = true;
  return ContinueSearch(table, index, record);
}

int16_t FindNext(DirectoryRecord& record) {
  SearchTable& table = Searches();
  std::lock_guard<std::mutex> guard(table.lock);
  const int index = SlotOfState(table, record);
  if (index < 0) return kInvalidSearchState;
  SearchSlot& slot = table.slots[index];
  if (!slot.live) return kNoMoreEntries;
  if (slot.handle == nullptr) {
    // A later first search took the handle: open the directory again and
    // pass over what this search has read already.
    const int16_t opened = OpenSlotHandle(table, index);
    if (opened != kServiceOk) {
      slot.live = false;
      return opened;
    }
    for (uint64_t i = 0; i < slot.entriesRead; ++i) {
      if (::readdir(slot.handle) == nullptr) {
        table.EndSearch(index);
        return kNoMoreEntries;
      }
    }
  }
  return ContinueSearch(table, index, record);
}

int16_t GetEnvString(const char* name, char* value) {
  const std::size_t length = ::strnlen(name, kPatternLimit + 1);
  if (length == 0 || length > kPatternLimit || std::memchr(name, '=', length) != nullptr) return kVariableNotSet;
  const char* found = std::getenv(name);
  if (found == nullptr) return kVariableNotSet;
  const std::size_t valueLength = std::strlen(found);
  if (valueLength <= kEnvValueLimit) {
    std::memcpy(value, found, valueLength + 1);
    return kServiceOk;
  }
  std::memcpy(value, found, kEnvBufferSize);
  return kValueTooLong;
}

}  // namespace
}  // namespace dovrin

using dovrin::DirectoryRecord;

extern "C" DOVRIN_EXPORT int16_t BITOP(void* operation, void* length, void* a, void* b, void* result) {
  if (!operation || !length || !a || !b || !result) return dovrin::kInvalidArgument;
  const auto* op = static_cast<const dovrin::BigEndian16*>(operation);
  const auto* count = static_cast<const dovrin::BigEndian16*>(length);
  const unsigned table = op->get() & 0x0F;
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  auto* out = static_cast<unsigned char*>(result);
  // Bit (2x + y) of the operation is the result for input bits x and y:
  // bit 0 for 0/0, bit 1 for 0/1, bit 2 for 1/0, bit 3 for 1/1.
  for (int i = 0; i < count->signedValue(); ++i) {
    const unsigned xa = x[i], yb = y[i];
    unsigned r = 0;
    if (table & 1) r |= ~xa & ~yb;
    if (table & 2) r |= ~xa & yb;
    if (table & 4) r |= xa & ~yb;
    if (table & 8) r |= xa & yb;
    out[i] = static_cast<unsigned char>(r & 0xFF);
  }
  return dovrin::kServiceOk;
}

extern "C" DOVRIN_EXPORT int16_t DOS_FIND_FIRST(void* pattern, void* record) {
  if (!pattern || !record) return dovrin::kInvalidArgument;
  try {
    return dovrin::FindFirst(static_cast<const char*>(pattern), *static_cast<DirectoryRecord*>(record));
  } catch (const std::bad_alloc&) { return dovrin::kOutOfMemory; } catch (...) {
    return dovrin::kSystemFailure;
  }
}

extern "C" DOVRIN_EXPORT int16_t DOSFF(void* pattern, void* record) { return DOS_FIND_FIRST(pattern, record); }

extern "C" DOVRIN_EXPORT int16_t DOS_FIND_NEXT(void* record) {
  if (!record) return dovrin::kInvalidArgument;
  try {
    return dovrin::FindNext(*static_cast<DirectoryRecord*>(record));
  } catch (...) { return dovrin::kSystemFailure; }
}

extern "C" DOVRIN_EXPORT int16_t DOS_GET_ENV_STRING(void* name, void* value) {
  if (!name || !value) return dovrin::kInvalidArgument;
  return dovrin::GetEnvString(static_cast<const char*>(name), static_cast<char*>(value));
}

extern "C" int16_t DOS_GET_ENV_STRING_DOS_BUILD(void* name, void* value) {
  const int16_t result = DOS_GET_ENV_STRING(name, value);
  return result == dovrin::kVariableNotSet ? dovrin::kValueTooLong : result;
}
