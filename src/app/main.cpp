// dovrin: prints plain text files on a PCL printer or into a disk file. The
// screen handler and the platform services come from libvivoraru.so beside
// the program (or in the installation's library folder), bound by name at
// start. Command-line arguments are ignored, but for --help and --version.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/library_binding.h"
#include "app/program_control.h"
#include "app/terminal_check.h"

int main(int argc, char** argv) {
  if (int status; dovrin::AnswerInformationRequest(argc, argv, "dovrin", status)) return status;
  if (!dovrin::HaveTerminal()) {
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
