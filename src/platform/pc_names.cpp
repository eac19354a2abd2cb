// Names as the PC shows them: the test whether a name fits the entry, the
// alias of one that does not, the aliases of a whole directory, and the
// lookup of a file by what it is shown as.
#include "platform/pc_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "platform/code_page_437.h"
#include "platform/dos_services.h"

namespace dovrin {

namespace {

// One character of a name: its code and its length in bytes. A byte that
// does not begin a valid UTF-8 sequence is a character of its own, code -1.
struct NameCharacter {
  long code;
  std::size_t length;
};

NameCharacter NextCharacter(std::string_view s, std::size_t at, bool utf8) {
  const auto lead = static_cast<unsigned char>(s[at]);
  if (!utf8 || lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  long code = 0;
  long least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {-1, 1};
  }
  if (at + length > s.size()) return {-1, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return {-1, 1};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {-1, 1};
  return {code, length};
}

bool IsControl(long code) { return code < 0x20 || code == 0x7F; }

// The characters a PC short name holds besides letters and digits.
constexpr std::string_view kShortNameMarks = "$%'-_@~`!(){}^#&";

// A character of the name as the alias writes it: a capital, a digit, a
// mark a short name may hold, or "_"; 0 for a blank or a dot, left out.
char AliasCharacter(long code) {
  if (code == ' ' || code == '.') return 0;
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return static_cast<char>(code);
  if (code > 0 && code < 0x80 && kShortNameMarks.find(static_cast<char>(code)) != std::string_view::npos)
    return static_cast<char>(code);
  return '_';
}

// Up to `most` alias characters of part.
std::string AliasLetters(std::string_view part, bool utf8, std::size_t most) {
  std::string letters;
  for (std::size_t at = 0; at < part.size() && letters.size() < most;) {
    const NameCharacter ch = NextCharacter(part, at, utf8);
    at += ch.length;
    if (const char c = AliasCharacter(ch.code)) letters.push_back(c);
  }
  return letters;
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Folded(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) c = FoldAscii(c);
  return folded;
}

}  // namespace

bool ShowAsItIs(std::string_view name, bool utf8Screen, ShownName& shown) {
  char bytes[kShownNameLength];
  std::size_t count = 0;
  for (std::size_t at = 0; at < name.size();) {
    if (count == kShownNameLength) return false;
    const NameCharacter ch = NextCharacter(name, at, utf8Screen);
    at += ch.length;
    if (ch.code < 0 || ch.code == ' ' || IsControl(ch.code)) return false;
    int byte = static_cast<int>(ch.code);
    if (utf8Screen && ch.code >= 0x80) byte = UnicodeToCp437(static_cast<char32_t>(ch.code));
    if (byte < 0) return false;
    bytes[count++] = static_cast<char>(byte);
  }
  if (count == 0) return false;
  shown.Assign(std::string_view(bytes, count));
  return true;
}

ShownName AliasOf(std::string_view name, bool utf8Screen, int number) {
  // The extension follows the last dot; a name that only begins with a dot
  // has none.
  std::size_t dot = name.rfind('.');
  if (dot == 0) dot = std::string_view::npos;
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);

  char digits[16];
  const int n = std::max(number, 1);
  const std::size_t digitCount = static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%d", n));
  const std::size_t room = digitCount >= 7 ? 0 : 7 - digitCount;
  std::string stem = AliasLetters(base, utf8Screen, std::min<std::size_t>(room, 6));
  if (stem.empty() && room > 0) stem = "_";
  std::string alias = stem + "~" + std::string(digits, digitCount);
  const std::string letters = AliasLetters(extension, utf8Screen, 3);
  if (!letters.empty()) alias += "." + letters;
  ShownName shown;
  shown.Assign(alias);
  return shown;
}

ShownNames ShowNames(const std::vector<std::string>& names, bool utf8Screen) {
  ShownNames result;
  result.shown.resize(names.size());
  result.alias.assign(names.size(), false);
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });

  // Names shown as they are come first: an alias makes way for them.
  std::unordered_set<std::string> exact;  // shown names, byte for byte
  std::unordered_set<std::string> taken;  // every shown name, ignoring case
  for (std::size_t i : order) {
    ShownName shown;
    if (!ShowAsItIs(names[i], utf8Screen, shown)) {
      result.alias[i] = true;
      continue;
    }
    // Two names the code page shows alike: the later one gets an alias.
    if (!exact.insert(std::string(shown.Trimmed())).second) {
      result.alias[i] = true;
      continue;
    }
    taken.insert(Folded(shown.Trimmed()));
    result.shown[i] = shown;
  }
  // Each alias takes the lowest number its letters still have free; the
  // number to try next is kept per first alias, so a thousand names of one
  // beginning cost no more than a thousand tries.
  std::unordered_map<std::string, int> nextNumber;
  for (std::size_t i : order) {
    if (!result.alias[i]) continue;
    const std::string first(AliasOf(names[i], utf8Screen, 1).Trimmed());
    int& number = nextNumber.try_emplace(first, 1).first->second;
    for (;; ++number) {
      const ShownName alias = AliasOf(names[i], utf8Screen, number);
      if (taken.insert(std::string(alias.Trimmed())).second) {
        result.shown[i] = alias;
        ++number;
        break;
      }
    }
  }
  return result;
}

int16_t ReadOrdinaryFiles(const char* directory, std::vector<ListedFile>& files) {
  files.clear();
  DIR* dir = ::opendir(directory);
  if (dir == nullptr) return DirectoryErrorOf(errno);
  int16_t code = kServiceOk;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) code = DirectoryErrorOf(errno);
      break;
    }
    // Names beginning with "." are hidden, as on the PC ("." and ".." too).
    if (entry->d_name[0] == '.' || entry->d_name[0] == '\0') continue;
    struct stat st;
    // A link counts as what it points to; a dangling one is passed over.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({entry->d_name, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
  }
  ::closedir(dir);
  return code;
}

bool FindByShownName(const char* directory, std::string_view typed, bool utf8Screen, std::string& real) {
  if (typed.empty() || typed.size() > kShownNameLength) return false;
  std::vector<ListedFile> files;
  if (ReadOrdinaryFiles(directory, files) != kServiceOk) return false;
  std::vector<std::string> names;
  names.reserve(files.size());
  for (ListedFile& f : files) names.push_back(std::move(f.name));
  const ShownNames shown = ShowNames(names, utf8Screen);
  const std::string wanted = Folded(typed);
  int matches = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view s = shown.shown[i].Trimmed();
    if (s == typed) {
      real = names[i];
      return true;
    }
    if (Folded(s) == wanted && ++matches == 1) real = names[i];
  }
  return matches == 1;
}

}  // namespace dovrin
