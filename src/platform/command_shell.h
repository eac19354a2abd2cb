// Running the user's command interpreter from inside the screens: the
// program named by COMSPEC, with no arguments and this process's
// environment, started directly (no shell in between) and waited for.
#pragma once
#include <cstddef>

namespace dovrin {

// Runs the program at `path` and waits until it ends; its exit status is
// not examined. While it runs, Ctrl+C and Ctrl+\ typed for it do not end
// this process; the program itself gets the default actions for them, and
// for every signal this process handles, and for SIGPIPE. False when the
// program could not be started (no process, or execve refused the path).
bool RunProgramAndWait(const char* path);

// In a child between fork and exec: every signal this process handles,
// and SIGPIPE (ignored while an output is written), back to its default
// action. One that whoever started the process ignored stays ignored.
void DefaultSignalsForExec();

// True when the system has more than `bytes` of memory free.
bool MoreMemoryFreeThan(std::size_t bytes);

}  // namespace dovrin
