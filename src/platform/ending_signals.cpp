// The ending signals' handler set-up and the way on to the signal's own end.
#include "platform/ending_signals.h"

#include <cstring>

namespace dovrin {

namespace {
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
}  // namespace

sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : kEndingSignals) sigaddset(&ending, s);
  return ending;
}

void CatchEndingSignals(void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // One way out at a time: a second ending signal (a hang-up after a TERM)
  // would otherwise end the run inside the first one's, after it has taken
  // the closing line on but before it is sent.
  action.sa_mask = EndingSignals();
  for (int s : kEndingSignals) {
    struct sigaction previous;
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void EndAsTheSignalDoes(int signal) {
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

}  // namespace dovrin
