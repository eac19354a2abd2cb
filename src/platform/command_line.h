// The command-line convention every DOVRIN command keeps (README, "Command
// lines"): long options as --name=value or --name value, short ones as
// -x value or -xvalue, "--" ends the options and "-" is an operand;
// --help and --version answer on standard output with 0, and a failed
// write there is reported and fails; a usage error names the word, shows
// the usage line and ends with 2. The scanner is pure (words in, options
// and operands out); the answers write to the standard streams.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovrin {

// The exit status of a command line the command cannot run.
constexpr int kUsageErrorStatus = 2;

struct OptionSpec {
  std::string_view longName;  // without the leading "--"; empty: none
  char shortName;             // 0: none
  bool takesValue;
  int id;  // the caller's name for the option
};

// One word, or two (an option and its value), of the command line.
struct CommandWord {
  const OptionSpec* option = nullptr;  // nullptr: an operand
  std::string value;                   // the option's value, or the operand
  std::string written;                 // the option as written ("--dpi", "-o")
};

// Splits words (argv without the program's name) into options and
// operands, in their order. False, with error naming the word ("unknown
// option --colour", "option --dpi needs a value", "option --help takes no
// value: --help=x"), at the first word that breaks the convention.
bool ScanCommandLine(const std::vector<std::string>& words, std::span<const OptionSpec> options,
                     std::vector<CommandWord>& scanned, std::string& error);

// argv[1..argc) as words.
std::vector<std::string> CommandWords(int argc, char** argv);

// "NAME VERSION (BUILD DATE)" and a line end, what --version prints.
std::string VersionText(std::string_view program);

// Writes text to standard output and flushes it: 0, or, when the write
// fails (a full disk, a closed pipe), "NAME: cannot write to standard
// output: REASON" on standard error and failureStatus.
int Answer(std::string_view program, std::string_view text, int failureStatus);

// The end of a command whose output went to standard output: status when
// all of it was written, else the message above and failureStatus.
int FinishStandardOutput(std::string_view program, int status, int failureStatus);

// "NAME: MESSAGE", the usage line(s) and "Try 'NAME --help' for more." on
// standard error; returns kUsageErrorStatus.
int UsageError(std::string_view program, std::string_view usage, std::string_view message);

}  // namespace dovrin
