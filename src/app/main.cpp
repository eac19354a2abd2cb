// dovrin: prints plain text files on a PCL printer or into a disk file. The
// screen handler and the platform services come from libvivoraru.so beside
// the program (or in the installation's library folder), bound by name at
// start. Command-line arguments are ignored, but for --help and --version.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>

#include "app/command_line.h"
#include "app/library_binding.h"
#include "app/program_control.h"

namespace {

// The screens need a terminal: the controlling one, or standard input and
// output when both are one.
bool HaveTerminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    const bool tty = ::isatty(fd) != 0;
    ::close(fd);
    if (tty) return true;
  }
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  if (dovrin::AnswerInformationRequest(argc, argv, "dovrin")) return 0;
  if (!HaveTerminal()) {
    std::fprintf(stderr, "dovrin: cannot start: it needs a terminal of at least 80 columns and 25 lines\n");
    return 1;
  }
  dovrin::VivoraruBinding binding;
  std::string error;
  if (!dovrin::BindLibrary(binding, error)) {
    std::fprintf(stderr, "dovrin: cannot start: %s\n", error.c_str());
    return 1;
  }
  return dovrin::RunProgram(binding);
}
