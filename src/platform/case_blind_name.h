// File names as a PC user types them. On the PC a name is found whatever
// its case; here "letter.txt" and "LETTER.TXT" are two names. A name that
// does not exist as typed is matched, level by level, against the entries of
// the directory it names: a component that exists as typed is kept, one that
// does not is replaced by the single entry equal to it ignoring ASCII case.
// Letters outside ASCII must match exactly.
#pragma once
#include <cstddef>

namespace dovrin {

// Rewrites name[0..length) in place (ASCII case folding keeps the length)
// to the name of an existing entry and returns true; returns false, with
// the name untouched, when some component has no entry equal to it or more than
// one. A component that exists as typed is preferred to others that differ only
// in case. Only a name that is not found as typed costs a directory scan.
bool MatchNameIgnoringCase(char* name, std::size_t length);

}  // namespace dovrin
