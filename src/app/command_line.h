// The command line: the program takes no arguments and ignores any it is
// given, except the two a user asks every program for. Shared by dovrin and
// the build that links the handler in.
#pragma once

namespace dovrin {

// With --help or --version among the arguments, prints the usage or the
// version to standard output and returns true: the caller ends with 0,
// before the terminal is touched. Any other argument is ignored.
bool AnswerInformationRequest(int argc, char** argv, const char* programName);

}  // namespace dovrin
