// dovrin-print: prints text files as dovrin prints them, from a command
// line, without the screens. The platform services (file lookup and the
// environment) are the library's own routines, linked in.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "print_tool/print_options.h"
#include "print_tool/print_run.h"
#include "run/vivoraru_services.h"

namespace {

// --help and --version: a failed write to standard output is reported.
int Answer(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "dovrin-print: cannot write to standard output: %s\n", std::strerror(errno));
    return dovrin::print_tool::kOutputFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dovrin::print_tool;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  PrintOptions options;
  std::string error;
  if (!ParsePrintOptions(arguments, options, error)) {
    std::fprintf(stderr, "dovrin-print: %s\n%sTry 'dovrin-print --help' for more.\n", error.c_str(), kUsageLine);
    return kRefused;
  }
  if (options.help) return Answer((std::string(kUsageLine) + kHelpText).c_str());
  if (options.version) return Answer("dovrin-print " DOVRIN_VERSION_TEXT " (" DOVRIN_BUILD_DATE ")\n");

  dovrin::VivoraruBinding services;
  dovrin::BindLinkedServices(services);
  Reporting reporting;
  reporting.progress = !options.quiet && ::isatty(STDERR_FILENO);
  return RunPrintTool(options, services, reporting);
}
