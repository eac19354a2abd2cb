// How text and names are read: the reading mode from DOVRIN_TEXT and the
// spelling of names from the locale, taken once at start-up.
#pragma once

#include "run/run_state.h"

namespace dovrin {

// run.textMode from DOVRIN_TEXT (auto, utf-8 or bytes, in any case); any
// other value is named in one line on errorFd (none when negative) and
// auto is used. run.utf8Names from the locale, as the screens decide it.
void TakeTextEncoding(RunState& run, int errorFd);

}  // namespace dovrin
