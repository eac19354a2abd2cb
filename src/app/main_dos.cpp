// dovrin-dos: the DOS build of dovrin. The screen handler and the platform
// services are linked into the program itself instead of being loaded from
// libvivoraru.so, and the handler behaves as that build's: three short
// tones for a beep, copy and paste kept inside the program, Ctrl+PrtSc for
// the screen capture, and a second Ctrl+C in a row ending the run with exit
// code 3. Command-line arguments are ignored, but for --help and --version.
#include <cstdio>

#include "app/command_line.h"
#include "app/library_binding.h"
#include "app/program_control.h"
#include "app/terminal_check.h"
#include "screenio/wsio.h"

int main(int argc, char** argv) {
  if (int status; dovrin::AnswerInformationRequest(argc, argv, "dovrin-dos", status)) return status;
  if (!dovrin::HaveTerminal()) {
    std::fprintf(stderr, "dovrin-dos: cannot start: it needs a terminal of at least 80 columns and 25 lines\n");
    return 1;
  }
  dovrin::SelectHandlerBuild(dovrin::HandlerBuild::Dos);
  dovrin::VivoraruBinding binding;
  binding.wsio = &WSIO;
  dovrin::BindLinkedServices(binding);
  binding.dosGetEnvString = &DOS_GET_ENV_STRING_DOS_BUILD;
  return dovrin::RunProgram(binding);
}
