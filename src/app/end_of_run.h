// How the run ends when the screen is not the program's own: a signal that
// ends it still ends the printer stream on a whole line and the printer
// reset, an exit() from inside a screen still closes the output, and what
// the output reports when it is closed (a printer command's errors, a
// failed last write) reaches the user once the terminal is back, not the
// screen being left.
#pragma once

#include <string_view>

#include "app/program.h"

namespace dovrin {

// Set up before the first screen is shown (the screen handler passes the
// ending signals it takes on to these handlers after giving the terminal
// back, and its exit handler runs before the one set up here). Lasts until
// the guard goes; the reports are shown at process exit.
// One line for the reports: "DOVRIN: NAME could not be printed: not found",
// a control character of the name shown as "?". Written where the output's
// reports go, so every such file is named when the run ends, however it ends.
void ReportFileNotPrinted(int reportFd, std::string_view name);

class EndOfRunGuard {
 public:
  explicit EndOfRunGuard(Program& program);
  ~EndOfRunGuard();
  EndOfRunGuard(const EndOfRunGuard&) = delete;
  EndOfRunGuard& operator=(const EndOfRunGuard&) = delete;
};

}  // namespace dovrin
