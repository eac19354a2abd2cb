// --help and --version; every other argument is ignored.
#include "app/command_line.h"

#include <string>

#include "platform/command_line.h"

namespace dovrin {

namespace {

// What ends the program when standard output cannot take the answer: the
// status of a program that cannot start.
constexpr int kAnswerNotWritten = 1;

std::string HelpText(const std::string& program) {
  return "Usage: " + program +
         " [--help | --version]\n"
         "Prints plain text files on a PCL printer or into a disk file, from\n"
         "full-screen forms in a terminal of at least 80 x 25. Start it in the\n"
         "directory of the files to print; other arguments are ignored.\n"
         "\n"
         "      --help       show this text and end\n"
         "      --version    show the version and end\n"
         "\n"
         "Environment: XELCFG (the configuration file, default XELCFG.CFG),\n"
         "XELPORT_<NAME> (where printer port NAME goes), WSOPT, ESCDELAY, NO_COLOR.\n"
         "See " +
         program + "(1).\n";
}

}  // namespace

bool AnswerInformationRequest(int argc, char** argv, const char* programName, int& status) {
  for (const std::string& word : CommandWords(argc, argv)) {
    if (word == "--") break;
    if (word == "--version") {
      status = Answer(programName, VersionText(programName), kAnswerNotWritten);
      return true;
    }
    if (word == "--help") {
      status = Answer(programName, HelpText(programName), kAnswerNotWritten);
      return true;
    }
  }
  return false;
}

}  // namespace dovrin
