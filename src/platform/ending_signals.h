// The signals that end a run (SIGTERM, SIGHUP, SIGINT, SIGQUIT): a handler
// for them that ends the printer stream first, and the way on to the
// signal's own end afterwards. Shared by dovrin and dovrin-print.
#pragma once
#include <csignal>

namespace dovrin {

// The ending signals as a set, for a handler's mask and for holding them
// while the output writes.
sigset_t EndingSignals();

// Sets handler for each ending signal, but for one ignored by whoever
// started the program, which stays ignored. The ending signals are blocked
// while it runs: one way out at a time.
void CatchEndingSignals(void (*handler)(int));

// From inside the handler, once the stream has ended: the signal's default
// action, raised again, so the program ends as that signal ends it.
void EndAsTheSignalDoes(int signal);

}  // namespace dovrin
