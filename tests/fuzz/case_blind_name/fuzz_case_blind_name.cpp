// File names found whatever their case, on any name typed, in a small tree
// of names that differ only in case (made once, in a scratch directory of
// the target's own): a name is either left as typed (not found) or becomes
// the name of an entry that exists and equals it ignoring ASCII case; a
// name that exists as typed stays as typed; one name of one component is
// found exactly when one entry of the directory equals it ignoring case.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/case_blind_name.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "case-blind name: check failed: %s\n", what);
    std::abort();
  }
}

char scratch[] = "/tmp/dovrin-fuzz-names-XXXXXX";

void EnterTree() {
  static const bool entered = [] {
    if (::mkdtemp(scratch) == nullptr || ::chdir(scratch) != 0) std::abort();
    for (const char* dir : {"Docs", "Docs/Deep", "DOCS2", "sub"}) ::mkdir(dir, 0700);
    for (const char* file : {"a.txt", "A.TXT", "Letter.Txt", "MiXeD", "Docs/Readme.md", "Docs/readme.MD",
                             "Docs/Notes.TXT", "Docs/Deep/File.x",
                             "\xc3\x84"
                             "bc.txt",
                             "\xc3\xa4"
                             "bc.txt"}) {
      std::FILE* f = std::fopen(file, "wb");
      if (f == nullptr) std::abort();
      std::fclose(f);
    }
    if (::symlink("Docs", "Link") != 0 || ::symlink("nowhere", "Gone") != 0) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return true;
  }();
  (void)entered;
}

bool Exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Entries of the current directory equal to the name ignoring case.
int EntriesLike(std::string_view name) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) std::abort();
  int n = 0;
  while (const dirent* entry = ::readdir(dir)) n += SameIgnoringCase(entry->d_name, name);
  ::closedir(dir);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EnterTree();
  if (size > 200) return 0;
  const std::string typed(reinterpret_cast<const char*>(data), size);
  std::string name = typed;
  const bool found = dovrin::MatchNameIgnoringCase(name.data(), name.size());
  Check(name.size() == typed.size(), "the length changed");
  if (!found) {
    Check(name == typed, "a name not found was changed");
    Check(!Exists(typed) || typed.find('\0') != std::string::npos, "a name that exists as typed was not found");
  } else {
    Check(SameIgnoringCase(name, typed), "found a name that differs in more than case");
    // Slashes at the end name no entry of their own.
    std::string entry = name;
    while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
    Check(Exists(entry), "found a name that does not exist");
    if (Exists(typed)) Check(name == typed, "a name that exists as typed was changed");
  }
  // One component, not there as typed: found when exactly one entry is like it.
  if (!typed.empty() && typed.find('/') == std::string::npos && typed.find('\0') == std::string::npos &&
      !Exists(typed)) {
    Check(found == (EntriesLike(typed) == 1), "one component: found against the directory's entries");
  }
  return 0;
}
