// Names as the PC shows them, on any set of names: the input is split at
// NUL bytes into names (as a directory could hold them, any bytes but "/").
// Every name gets a shown name of 1 to 13 characters; an alias is ASCII in
// capitals without blanks, has its "~" and number, and fits eight plus
// three; no two shown names are equal ignoring case unless both names fit
// as they are; the same set in another order gives the same shown names;
// a name that fits is shown as it is unless another fits the same way.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_names.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "pc names: check failed: %s\n", what);
    std::abort();
  }
}

std::string Folded(std::string_view s) {
  std::string f(s);
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return f;
}

void CheckAlias(std::string_view alias) {
  // Letters (a "~" among them, maybe), "~", the number; then the extension.
  const std::size_t dot = alias.rfind('.');
  const std::string_view base = alias.substr(0, dot);
  const std::size_t tilde = base.rfind('~');
  Check(tilde != std::string_view::npos, "an alias without its ~");
  Check(base.size() <= 8 && base.size() > tilde + 1,
        "the part before the extension is not eight at most with a number");
  for (std::size_t i = tilde + 1; i < base.size(); ++i) Check(base[i] >= '0' && base[i] <= '9', "no number after ~");
  Check(dot == std::string_view::npos || alias.size() - dot - 1 <= 3, "an extension of more than three");
  for (char c : alias) {
    const auto u = static_cast<unsigned char>(c);
    Check(u > 0x20 && u < 0x7F && !(c >= 'a' && c <= 'z'), "an alias character that is no short-name character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  std::string current;
  for (std::size_t i = 0; i < size && names.size() < 200; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else if (c != '/' && current.size() < 255) {
      current.push_back(c);
    }
  }
  if (!current.empty()) names.push_back(current);
  // A directory holds each name once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());

  for (const bool utf8 : {true, false}) {
    const dovrin::ShownNames shown = dovrin::ShowNames(names, utf8);
    Check(shown.shown.size() == names.size() && shown.alias.size() == names.size(), "not one shown name a name");
    std::map<std::string, std::vector<std::size_t>> byFolded;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view s = shown.shown[i].Trimmed();
      Check(!s.empty() && s.size() <= dovrin::kShownNameLength, "a shown name empty or too long");
      dovrin::ShownName asItIs;
      const bool fits = dovrin::ShowAsItIs(names[i], utf8, asItIs);
      if (shown.alias[i]) {
        CheckAlias(s);
      } else {
        Check(fits && asItIs.Trimmed() == s, "a name not shown as it is, yet no alias");
      }
      byFolded[Folded(s)].push_back(i);
    }
    for (const auto& [folded, holders] : byFolded) {
      if (holders.size() < 2) continue;
      for (std::size_t i : holders) Check(!shown.alias[i], "an alias equal to another shown name ignoring case");
    }
    // The order of the listing changes nothing.
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    const dovrin::ShownNames again = dovrin::ShowNames(reversed, utf8);
    for (std::size_t i = 0; i < names.size(); ++i)
      Check(again.shown[names.size() - 1 - i] == shown.shown[i], "the order of the names changed a shown name");
  }
  return 0;
}
