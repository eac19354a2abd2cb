// The command interpreter's process: fork, then execve of the program in
// the child, waitpid in the parent. See command_shell.h.
#include "platform/command_shell.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dovrin {
namespace {

// The keyboard's interrupt and quit go to the whole foreground process
// group, this process included: while the interpreter runs they are
// ignored here, as system() does, and put back afterwards.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};

}  // namespace

bool RunProgramAndWait(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction previous[2];
  for (int i = 0; i < 2; ++i) sigaction(kKeyboardSignals[i], &ignore, &previous[i]);

  const pid_t child = fork();
  if (child == 0) {
    // Caught signals go back to their defaults at the exec by themselves;
    // the two ignored just above, and any signal blocked now, are set
    // right here.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : kKeyboardSignals) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    execve(path, argv, environ);
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int i = 0; i < 2; ++i) sigaction(kKeyboardSignals[i], &previous[i], nullptr);
  return child > 0;
}

bool MoreMemoryFreeThan(std::size_t bytes) {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return true;   // unknown: not in the way
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) > bytes;
}

}  // namespace dovrin
