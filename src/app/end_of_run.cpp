// Signal and exit handlers take no arguments, so the run they act for is
// kept here, in the program's only globals: the print context while the
// run lasts, and the descriptor that collects the output's reports.
#include "app/end_of_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dovrin {

namespace {

PrintContext* volatile runningPrint = nullptr;
int reportFd = -1;

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

void FlushThenEnd(int signal) {
  if (PrintContext* print = runningPrint) FlushOutput(*print);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  ::sigaction(signal, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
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

int MakeReportFile() {
  int fd = ::memfd_create("dovrin-reports", MFD_CLOEXEC);
  if (fd < 0) {
    const char* dir = std::getenv("TMPDIR");
    fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  return fd;
}

}  // namespace

EndOfRunGuard::EndOfRunGuard(Program& program) {
  if (reportFd < 0) {
    reportFd = MakeReportFile();
    if (reportFd >= 0) std::atexit(ShowReports);
  }
  // Without a report file the reports go to stderr as they are made.
  if (reportFd >= 0) program.engine.reportFd = reportFd;
  runningPrint = &program.print;
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : kEndingSignals) sigaddset(&ending, s);
  program.run.outputFile.HoldDuringFlush(ending);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = FlushThenEnd;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) {
    struct sigaction previous;
    // A signal ignored by whoever started the program stays ignored.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

EndOfRunGuard::~EndOfRunGuard() { runningPrint = nullptr; }

}  // namespace dovrin
