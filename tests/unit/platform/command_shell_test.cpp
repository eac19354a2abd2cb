// The command interpreter started from the screens gets the signal
// dispositions of a freshly started program, not this process's: its
// handlers, SIGPIPE ignored for an output, the keyboard signals ignored
// while it waits, or a blocked mask would all reach the user's shell.
#include "platform/command_shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::ReadWholeFile;
using testing::TempDirectory;

void Handler(int) {}

// The interpreter: copies what the kernel says of its signals into a file.
struct SignalReport {
  explicit SignalReport(const TempDirectory& directory)
      : out(directory.Path("status")),
        script(directory.Write("shell.sh", "#!/bin/sh\nexec grep '^Sig' /proc/self/status >'" + out + "'\n")) {
    ::chmod(script.c_str(), 0700);
  }
  // The mask of one line ("SigIgn", "SigBlk") of the child's status.
  uint64_t Mask(const std::string& field) const {
    std::istringstream lines(ReadWholeFile(out));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
    ADD_FAILURE() << field << " not reported";
    return 0;
  }
  std::string out;
  std::string script;
};

bool Has(uint64_t mask, int signal) { return (mask >> (signal - 1)) & 1; }

// Sets a disposition for the test and puts the old one back.
class Disposition {
 public:
  Disposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &old_);
  }
  ~Disposition() { sigaction(signal_, &old_, nullptr); }

 private:
  int signal_;
  struct sigaction old_;
};

TEST(CommandShell, ChildStartsWithFreshSignalDispositions) {
  struct Case {
    const char* what;
    int signal;
    void (*parent)(int);
    bool ignoredInChild;
  } cases[] = {
      {"SIGPIPE ignored for an output", SIGPIPE, SIG_IGN, false},
      {"Ctrl+C handled by the program", SIGINT, Handler, false},
      {"Ctrl+\\ at its default", SIGQUIT, SIG_DFL, false},
      {"Ctrl+C ignored by whoever started the program", SIGINT, SIG_IGN, true},
      {"another signal ignored by the starter", SIGUSR1, SIG_IGN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    SignalReport report(directory);
    const Disposition disposition(c.signal, c.parent);
    ASSERT_TRUE(RunProgramAndWait(report.script.c_str()));
    EXPECT_EQ(Has(report.Mask("SigIgn"), c.signal), c.ignoredInChild);
    // The waiting program has its own disposition back.
    struct sigaction now;
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, c.parent);
  }
}

TEST(CommandShell, ChildStartsWithNothingBlocked) {
  TempDirectory directory;
  SignalReport report(directory);
  sigset_t set;
  sigset_t old;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR2);
  sigaddset(&set, SIGTERM);
  sigprocmask(SIG_BLOCK, &set, &old);
  const bool ran = RunProgramAndWait(report.script.c_str());
  sigset_t after;
  sigprocmask(SIG_SETMASK, &old, &after);
  ASSERT_TRUE(ran);
  EXPECT_EQ(report.Mask("SigBlk"), 0u);
  EXPECT_TRUE(sigismember(&after, SIGUSR2)) << "the waiting program's mask is its own again";
}

TEST(CommandShell, APathThatRunsNoProgramIsReported) {
  TempDirectory directory;
  const std::string plain = directory.Write("plain.txt", "not a program\n");
  const std::string ran = directory.Path("ran");
  const std::string runs = directory.Write("runs.sh", "#!/bin/sh\n: >'" + ran + "'\nexit 3\n");
  ::chmod(runs.c_str(), 0700);
  struct Case {
    std::string path;
    bool started;
  } cases[] = {
      {directory.Path("missing"), false},
      {plain, false},               // not executable
      {directory.Path(""), false},  // a directory
      {"", false},
      {runs, true},  // its own exit status is not looked at
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgramAndWait(c.path.c_str()), c.started) << c.path;
  struct stat st;
  EXPECT_EQ(::stat(ran.c_str(), &st), 0) << "the program that could start ran";
}

}  // namespace
}  // namespace dovrin
