// The command interpreter's process: fork, then execve of the program in
// the child, waitpid in the parent. See command_shell.h.
#include "platform/command_shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dovrin {
namespace {

// The keyboard's interrupt and quit go to the whole foreground process
// group, this process included: while the interpreter runs they are
// ignored here, as system() does, and put back afterwards.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool Ignored(const struct sigaction& action) { return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN; }

}  // namespace

void DefaultSignalsForExec() {
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction current;
    if (s == SIGKILL || s == SIGSTOP || sigaction(s, nullptr, &current) != 0) continue;
    const bool handled =
        (current.sa_flags & SA_SIGINFO) != 0 || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
    if (handled || s == SIGPIPE) SetDisposition(s, SIG_DFL);
  }
}

bool RunProgramAndWait(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous[2];
  for (int i = 0; i < 2; ++i) sigaction(kKeyboardSignals[i], &ignore, &previous[i]);

  // The child reports a failed execve through a pipe that the exec
  // closes: end of file means the program runs.
  int report[2] = {-1, -1};
  if (pipe(report) == 0) {
    for (int fd : report) fcntl(fd, F_SETFD, FD_CLOEXEC);
  } else {
    report[0] = report[1] = -1;
  }

  // No signal reaches the child before its dispositions are its own: the
  // program's handlers would end the printer stream or give back the
  // terminal from the child.
  sigset_t all;
  sigset_t mask;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &mask);
  const pid_t child = fork();
  if (child == 0) {
    DefaultSignalsForExec();
    // The two ignored just above get what they had before, which is the
    // default unless whoever started the program ignored them.
    for (int i = 0; i < 2; ++i) SetDisposition(kKeyboardSignals[i], Ignored(previous[i]) ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    execve(path, argv, environ);
    const int error = errno;
    if (report[1] >= 0) { [[maybe_unused]] const ssize_t n = write(report[1], &error, sizeof error); }
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  bool started = child > 0;
  if (report[1] >= 0) close(report[1]);
  if (report[0] >= 0) {
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    if (n > 0) started = false;
    close(report[0]);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  }
  for (int i = 0; i < 2; ++i) sigaction(kKeyboardSignals[i], &previous[i], nullptr);
  return started;
}

bool MoreMemoryFreeThan(std::size_t bytes) {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return true;  // unknown: not in the way
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) > bytes;
}

}  // namespace dovrin
