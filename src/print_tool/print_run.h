// One run of dovrin-print: the configuration found as dovrin finds it, the
// command line's settings over it, checked as the main screen checks them,
// then the output opened and every file (or every file the control file
// names) printed through the same engine dovrin prints with, and the
// printer reset at the end. Each failure is one line on standard error.
#pragma once
#include <memory>

#include "batch/control_file.h"
#include "print/print_engine.h"
#include "print_tool/print_options.h"
#include "run/configuration_record.h"
#include "run/run_state.h"
#include "run/vivoraru_services.h"

namespace dovrin::print_tool {

// The exit statuses.
constexpr int kAllPrinted = 0;
constexpr int kFileNotPrinted = 1;
constexpr int kRefused = 2;       // usage, a setting or the control file: nothing printed
constexpr int kOutputFailed = 3;  // the output could not be opened or written, or its command failed

// Where progress and failures go, and whether progress is shown.
struct Reporting {
  int errorFd = 2;
  bool progress = false;  // standard error is a terminal and -q was not given
};

// The whole run; returns the exit status.
int RunPrintTool(const PrintOptions& options, const VivoraruBinding& services, const Reporting& reporting);

}  // namespace dovrin::print_tool
