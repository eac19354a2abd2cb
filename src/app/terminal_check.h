// Whether the program has a terminal to draw its screens on, asked before
// anything else is done.
#pragma once

namespace dovrin {

// The controlling terminal, or standard input and output when both are one.
bool HaveTerminal();

}  // namespace dovrin
