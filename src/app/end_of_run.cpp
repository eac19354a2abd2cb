// Signal and exit handlers take no arguments, so the run they act for is
// kept here, in the program's only globals: the program while the run
// lasts, and the descriptor that collects the output's reports.
#include "app/end_of_run.h"

#include "app/program_control.h"
#include "platform/ending_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dovrin {

namespace {

Program* volatile runningProgram = nullptr;
int reportFd = -1;

void ShowReports();

// Never waits for the output longer than a moment: the stream ends on its
// last whole line and the printer reset, as far as the output takes them.
void FlushThenEnd(int signal) {
  if (Program* program = runningProgram) EndStreamOnSignal(program->print);
  // The reports so far (the files not printed among them): the signal's
  // default action ends the process without the exit handlers. The
  // terminal has been given back before this handler runs.
  ShowReports();
  EndAsTheSignalDoes(signal);
}

// Runs after the screen handler has given the terminal back: its own exit
// handler was registered later, at its first call, so it runs first.
void ShowReports() {
  if (reportFd < 0) return;
  char chunk[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = ::pread(reportFd, chunk, sizeof chunk, at)) > 0) {
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(2, chunk + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return;
      done += w;
    }
    at += n;
  }
}

// The run can end inside a screen, with exit() called by the screen
// handler: the keyboard's input ended, or the handler ends the run on its
// own. This runs at that exit, after the handler has given the terminal
// back (its exit handler was registered later, at its first call), and
// completes what the exit path would have done: the printer reset, the
// output closed (a printer command waited for, its reports shown by
// ShowReports, registered before and so run after), the other files
// closed. The exit code given to exit() stays. A run that went through
// the exit path finds nothing left to do.
void FinishRunAtExit() {
  Program* program = runningProgram;
  if (program == nullptr) return;
  WriteClosingLine(program->print);
  CloseRunFiles(*program);
  runningProgram = nullptr;
}

int MakeReportFile() {
  int fd = ::memfd_create("dovrin-reports", MFD_CLOEXEC);
  if (fd < 0) {
    const char* dir = std::getenv("TMPDIR");
    fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  return fd;
}

}  // namespace

void ReportFileNotPrinted(int reportFd, std::string_view name) {
  constexpr std::string_view kBefore = "DOVRIN: ";
  constexpr std::string_view kAfter = " could not be printed: not found\n";
  char line[128];
  std::size_t n = 0;
  for (char c : kBefore) line[n++] = c;
  for (std::size_t i = 0; i < name.size() && n < sizeof line - kAfter.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    line[n++] = c < 0x20 || c == 0x7F ? '?' : name[i];
  }
  for (char c : kAfter) line[n++] = c;
  for (std::size_t done = 0; done < n;) {
    const ssize_t w = ::write(reportFd, line + done, n - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

EndOfRunGuard::EndOfRunGuard(Program& program) {
  if (reportFd < 0) {
    reportFd = MakeReportFile();
    if (reportFd >= 0) std::atexit(ShowReports);
  }
  // Without a report file the reports go to stderr as they are made.
  if (reportFd >= 0) program.engine.output.reportFd = reportFd;
  static bool finishRegistered = false;
  if (!finishRegistered) finishRegistered = std::atexit(FinishRunAtExit) == 0;
  runningProgram = &program;
  program.engine.output.file.HoldDuringWrites(EndingSignals());
  CatchEndingSignals(FlushThenEnd);
}

EndOfRunGuard::~EndOfRunGuard() { runningProgram = nullptr; }

}  // namespace dovrin
