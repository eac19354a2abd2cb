// dovrin-print: prints text files as dovrin prints them, from a command
// line, without the screens. The platform services (file lookup and the
// environment) are the library's own routines, linked in.
#include <unistd.h>

#include <string>

#include "platform/command_line.h"
#include "print_tool/print_options.h"
#include "print_tool/print_run.h"
#include "run/vivoraru_services.h"

int main(int argc, char** argv) {
  using namespace dovrin::print_tool;
  constexpr const char* kProgram = "dovrin-print";
  PrintOptions options;
  std::string error;
  if (!ParsePrintOptions(dovrin::CommandWords(argc, argv), options, error))
    return dovrin::UsageError(kProgram, kUsageLine, error);
  // A failed write of the answer is the output's failure.
  if (options.help) return dovrin::Answer(kProgram, std::string(kUsageLine) + kHelpText, kOutputFailed);
  if (options.version) return dovrin::Answer(kProgram, dovrin::VersionText(kProgram), kOutputFailed);

  dovrin::VivoraruBinding services;
  dovrin::BindLinkedServices(services);
  Reporting reporting;
  reporting.progress = !options.quiet && ::isatty(STDERR_FILENO);
  return RunPrintTool(options, services, reporting);
}
