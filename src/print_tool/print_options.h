// The command line of dovrin-print: what to print, where, and the settings
// that override the configuration's. Parsing is pure (no file, no
// environment); a word it cannot take is named in the error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "run/configuration_record.h"

namespace dovrin::print_tool {

// A setting given on the command line: the option as written and its value.
struct SettingOption {
  std::string option;
  std::string value;
};

struct PrintOptions {
  std::string configFile;               // -c, --config; empty: as dovrin finds it
  std::string outputFile;               // -o, --output; "-" is standard output
  std::string portName;                 // -P, --port
  std::vector<SettingOption> settings;  // in the order given; the last of each wins
  bool control = false;                 // --control
  std::string controlFile;              // its CTLFILE; empty: DOVRIN.CTL
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;  // "-" is standard input
};

// False, with a one-line message naming the offending word, for a command
// line that cannot run.
bool ParsePrintOptions(const std::vector<std::string>& arguments, PrintOptions& options, std::string& error);

// The setting options over the configuration's settings, each checked as
// the main screen checks what is typed into its field and then against
// the values the option takes. False with the message for the first value
// refused; the settings are then partly changed.
bool ApplySettingOptions(const std::vector<SettingOption>& given, PrintSettings& settings, std::string& error);

extern const char* const kUsageLine;
extern const char* const kHelpText;

}  // namespace dovrin::print_tool
