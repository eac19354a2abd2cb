// How text and names are read: the reading mode from DOVRIN_TEXT and the
// spelling of names from the locale, taken once at start-up.
#pragma once
#include <string>

#include "run/run_state.h"

namespace dovrin {

// run.textMode from DOVRIN_TEXT (auto, utf-8 or bytes, in any case) and
// run.utf8Names from the locale, as the screens decide it. For any other
// value of DOVRIN_TEXT auto is used, and false returned with the line to
// tell the user (without the program's name) in complaint.
bool TakeTextEncoding(RunState& run, std::string& complaint);

}  // namespace dovrin
