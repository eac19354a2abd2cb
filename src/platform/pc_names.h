// File names as the PC shows them. A Linux name may be long, hold blanks,
// or have characters the screen's code page lacks; the browser's entry
// holds 13 characters of that code page. A name that fits is shown as it
// is; any other gets a short alias in the PC's own style: up to six letters
// of the name, "~" and a number, "." and up to three letters of the
// extension ("quarterly-report-2026.txt" is QUARTE~1.TXT).
//
// Aliases are given over the whole set of a directory's names, in byte
// order of the names, so the same directory always gives the same aliases
// whatever order the file system lists it in: the browser shows them and a
// name typed or written in the control file finds its file by them. An alias
// never equals (ignoring case) a name shown as it is, nor another alias.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fixed_text.h"

namespace dovrin {

constexpr std::size_t kShownNameLength = 13;
using ShownName = Text<kShownNameLength>;

// The name as the screen shows it when it fits: 1 to 13 characters, no
// blank, no control character, every character one of the code page. With
// a UTF-8 screen the name must be UTF-8 and is shown in code page 437
// bytes; otherwise its bytes are the code page's. False when it does not fit.
bool ShowAsItIs(std::string_view name, bool utf8Screen, ShownName& shown);

// The alias of number n (1 and up) for a name, in capitals and ASCII only,
// so it is spelt the same in every locale: the first letters of the part
// before the last ".", cut so that they, "~" and the number make at most 8
// characters; then "." and the first three letters after the last ".".
// A character a PC short name may not hold becomes "_"; blanks and dots
// are left out.
ShownName AliasOf(std::string_view name, bool utf8Screen, int number);

// What each of a set of names is shown as: shown[i] for names[i], alias[i]
// when it is an alias. A name that fits is shown as it is unless an
// earlier one (in byte order) is shown the same.
struct ShownNames {
  std::vector<ShownName> shown;
  std::vector<bool> alias;
};
ShownNames ShowNames(const std::vector<std::string>& names, bool utf8Screen);

// The ordinary files of a directory as the PC lists them, in the order the
// file system gives them: regular files and links to them, without names
// beginning with "."; each with its device and inode.
struct ListedFile {
  std::string name;
  uint64_t device = 0;
  uint64_t inode = 0;
};
// 0 when the whole directory was read; otherwise the service code of the
// failure (3 no such directory, 5 access denied, ...), with what was read
// before it in files.
int16_t ReadOrdinaryFiles(const char* directory, std::vector<ListedFile>& files);

// The one file of the directory shown as typed (exactly, or else ignoring
// the case of A to Z), written into real; false when there is none or the
// directory cannot be read.
bool FindByShownName(const char* directory, std::string_view typed, bool utf8Screen, std::string& real);

}  // namespace dovrin
