// --help and --version; every other argument is ignored.
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

namespace dovrin {

bool AnswerInformationRequest(int argc, char** argv, const char* programName) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s (%s)\n", programName, DOVRIN_VERSION_TEXT, DOVRIN_BUILD_DATE);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "Usage: %s [--help | --version]\n"
          "Prints plain text files on a PCL printer or into a disk file, from\n"
          "full-screen forms in a terminal of at least 80 x 25. Start it in the\n"
          "directory of the files to print; other arguments are ignored.\n"
          "\n"
          "  --help       show this text and end\n"
          "  --version    show the version and end\n"
          "\n"
          "Environment: XELCFG (the configuration file, default XELCFG.CFG),\n"
          "XELPORT_<NAME> (where printer port NAME goes), WSOPT, ESCDELAY, NO_COLOR.\n"
          "See %s(1).\n",
          programName, programName);
      return true;
    }
  }
  return false;
}

}  // namespace dovrin
