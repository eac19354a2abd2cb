// The command line: the program takes no arguments and ignores any it is
// given, except the two a user asks every command for (--help and
// --version, as the command-line convention of platform/command_line.h
// answers them). Shared by dovrin and the build that links the handler in.
#pragma once

namespace dovrin {

// With --help or --version among the arguments (before a "--"), prints the
// usage or the version to standard output and returns true with the exit
// status in status: 0, or 1 when standard output could not be written
// (said on standard error). The caller ends before the terminal is
// touched. Any other argument is ignored.
bool AnswerInformationRequest(int argc, char** argv, const char* programName, int& status);

}  // namespace dovrin
