// Case-blind name matching: each component of the name that does not exist as
// typed is looked up in the directory before it.
#include "platform/case_blind_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/code_page_437.h"
#include "platform/pc_names.h"

namespace dovrin {

namespace {

constexpr std::size_t kLongestName = 4096;

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The one entry of directory equal to the component ignoring case, copied over
// it; false when there is none, more than one, or the directory cannot
// be read. Entry names are at most 255 bytes, so a longer component has none.
bool ReplaceByTheOneMatch(const char* directory, char* component, std::size_t length) {
  char match[256];
  if (length >= sizeof match) return false;
  DIR* dir = ::opendir(directory);
  if (dir == nullptr) return false;
  const std::string_view wanted(component, length);
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!EqualIgnoringAsciiCase(name, wanted)) continue;
    if (++matches > 1) break;
    std::memcpy(match, name.data(), name.size());
  }
  ::closedir(dir);
  if (matches != 1) return false;
  std::memcpy(component, match, length);
  return true;
}

}  // namespace

bool MatchNameIgnoringCase(char* name, std::size_t length) {
  if (length == 0 || length >= kLongestName) return false;
  if (std::memchr(name, '\0', length) != nullptr) return false;
  char path[kLongestName];
  std::memcpy(path, name, length);
  path[length] = '\0';

  std::size_t start = 0;
  while (start < length) {
    while (start < length && path[start] == '/') ++start;
    if (start == length) break;
    std::size_t end = start;
    while (end < length && path[end] != '/') ++end;
    const char kept = path[end];
    path[end] = '\0';
    struct stat st;
    const bool exists = ::lstat(path, &st) == 0;
    path[end] = kept;
    if (!exists) {
      // The directory before the component: the name up to it, or the current one.
      char directory[kLongestName];
      std::memcpy(directory, path, start);
      directory[start] = '\0';
      if (!ReplaceByTheOneMatch(start == 0 ? "." : directory, path + start, end - start)) return false;
    }
    start = end;
  }
  std::memcpy(name, path, length);
  return true;
}

bool FindNameShownAs(std::string_view name, char* found, std::size_t capacity) {
  if (name.empty() || name.size() >= kLongestName || name.find('\0') != std::string_view::npos) return false;
  const std::size_t slash = name.rfind('/');
  const std::string_view component = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // The directory as typed, or as found ignoring case; "/" and "." as such.
  char directory[kLongestName];
  std::size_t directoryLength = 0;
  if (slash == std::string_view::npos) {
    directory[directoryLength++] = '.';
  } else if (slash == 0) {
    directory[directoryLength++] = '/';
  } else {
    directoryLength = slash;
    std::memcpy(directory, name.data(), directoryLength);
    struct stat st;
    directory[directoryLength] = '\0';
    if (::stat(directory, &st) != 0 && !MatchNameIgnoringCase(directory, directoryLength)) return false;
  }
  directory[directoryLength] = '\0';
  std::string real;
  if (!FindByShownName(directory, component, LocaleUsesUtf8(), real)) return false;
  // The directory part as it was found, then the file's own name.
  const std::size_t prefix = slash == std::string_view::npos ? 0 : (slash == 0 ? 1 : directoryLength + 1);
  if (prefix + real.size() + 1 > capacity) return false;
  if (prefix > 0) {
    std::memcpy(found, directory, prefix - 1);
    found[prefix - 1] = '/';
  }
  std::memcpy(found + prefix, real.data(), real.size());
  found[prefix + real.size()] = '\0';
  return true;
}

}  // namespace dovrin
