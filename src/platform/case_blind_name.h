// File names as a PC user types them. On the PC a name is found whatever
// its case; here "letter.txt" and "LETTER.TXT" are two names. A name that
// does not exist as typed is matched, level by level, against the entries of
// the directory it names: a component that exists as typed is kept, one that
// does not is replaced by the single entry equal to it ignoring ASCII case.
// Letters outside ASCII must match exactly.
//
// A name not found either way may be what the directory browser shows for a
// file: its PC alias, or its name in the screen's code page. The last
// component is then looked up among the shown names of its directory.
#pragma once
#include <cstddef>
#include <string_view>

namespace dovrin {

// Rewrites name[0..length) in place (ASCII case folding keeps the length)
// to the name of an existing entry and returns true; returns false, with
// the name untouched, when some component has no entry equal to it or more than
// one. A component that exists as typed is preferred to others that differ only
// in case. Only a name that is not found as typed costs a directory scan.
bool MatchNameIgnoringCase(char* name, std::size_t length);

// The path of the file whose shown name (see platform/pc_names.h) the last
// component of name is, exactly or ignoring case, in the directory the
// rest names (found as typed or ignoring case); written NUL-terminated to
// found. False when there is no such file or it does not fit capacity.
bool FindNameShownAs(std::string_view name, char* found, std::size_t capacity);

}  // namespace dovrin
