// dovrin-print's command line: a table of options, each with its short and
// long names and whether it takes a value, and a table of the settings
// options with the main screen's field form and the values each takes.
#include "print_tool/print_options.h"

#include "platform/command_line.h"
#include "settings/settings_checks.h"

namespace dovrin::print_tool {

// Printed by main both ahead of the help text and with a usage error, so it ends in a line feed
// and the help text can follow it directly.
const char* const kUsageLine =
    "Usage: dovrin-print [OPTION]... FILE...\n"
    "       dovrin-print [OPTION]... --control [CTLFILE]\n";

// The ranges quoted here are plain text, not taken from the settings table: a change to a rule's
// lowest, highest or letters has to be repeated here by hand.
const char* const kHelpText =
    "Prints text files as dovrin prints them, without the screens: the same\n"
    "configuration, the same settings and the same printer stream.\n"
    "\n"
    "  -c, --config FILE       the configuration file (default: $XELCFG, then\n"
    "                          XELCFG.CFG, else the built-in settings)\n"
    "  -o, --output FILE       write the stream into FILE, framed for a disk file\n"
    "                          (\"-\": standard output)\n"
    "  -P, --port NAME         send it to printer port NAME (LPT1, PRN, ...)\n"
    "      --columns 1|2       number of columns\n"
    "      --lpi 1|2|3         lines per inch: 6, 8 or 12\n"
    "      --cpi 1|2|3         characters per inch: 10, 12 or 16\n"
    "      --heading y|n       a heading on every page\n"
    "      --duplex y|n        print on both sides\n"
    "      --orientation p|l   portrait or landscape\n"
    "      --heading-font N    font number 1 to 20 of the heading\n"
    "      --detail-font N     font number 1 to 20 of the text\n"
    "      --control [CTLFILE] print what the control file names (default\n"
    "                          DOVRIN.CTL), checked whole first\n"
    "  -q, --quiet             no progress on standard error\n"
    "      --help              show this text and end\n"
    "      --version           show the version and end\n"
    "\n"
    "A FILE of \"-\" is standard input. Without -o or -P the stream goes where\n"
    "the configuration sends it. Exit status: 0 all printed, 1 a file could not\n"
    "be printed, 2 a usage error or a refused setting or control file (nothing\n"
    "printed), 3 the output could not be opened or written, or the printer\n"
    "command or spooler failed. See dovrin-print(1).\n";

namespace {

// Ids that link a row of the options table to its case in ParsePrintOptions. The settings options
// share kSetting, since they are told apart later by the option's written name.
enum Option : int {
  kConfig,
  kOutput,
  kPort,
  kSetting,
  kControl,
  kQuiet,
  kHelp,
  kVersion,
};

// --control takes its CTLFILE as the word after it, or after "=": the
// scanner sees the option alone and the file as an operand.
constexpr OptionSpec kOptions[] = {
    {"config", 'c', true, kConfig},      {"output", 'o', true, kOutput},     {"port", 'P', true, kPort},
    {"columns", 0, true, kSetting},      {"lpi", 0, true, kSetting},         {"cpi", 0, true, kSetting},
    {"heading", 0, true, kSetting},      {"duplex", 0, true, kSetting},      {"orientation", 0, true, kSetting},
    {"heading-font", 0, true, kSetting}, {"detail-font", 0, true, kSetting}, {"control", 0, false, kControl},
    {"quiet", 'q', false, kQuiet},       {"help", 0, false, kHelp},          {"version", 0, false, kVersion},
};
// The "=" belongs to the prefix, so a plain "--control" does not match and reaches the scanner
// unchanged.
constexpr std::string_view kControlWithFile = "--control=";

// ---- The settings options ------------------------------------------------

enum class Form { kNumber, kLetter };

// One settings option: how its value is stored in the settings and which values it accepts. A rule
// uses either the number members or the letters, according to form.
struct SettingRule {
  std::string_view option;
  Form form;
  int digits;                // a number: the field's digits
  int lowest, highest;       // a number: the values the option takes
  std::string_view letters;  // a letter: the letters it takes
  // A value the screen takes but the option does not: what it takes.
  std::string_view takes;
  // Read only when screenChecks is true; the rules without a screen check carry kOutput here
  // merely to fill the place.
  SettingItem screenItem;  // the screen's range check of the setting
  bool screenChecks;       // whether the screen checks its range at all
  // Gives the field's characters inside the settings passed in, so a write through the pointer
  // changes those settings directly. The lambdas capture nothing, which lets them convert to this
  // plain function pointer in a constexpr table.
  char* (*field)(PrintSettings&);
};

constexpr SettingRule kSettingRules[] = {
    {"--columns",
     Form::kNumber,
     1,
     1,
     2,
     {},
     "1 or 2",
     SettingItem::kColumns,
     true,
     [](PrintSettings& s) { return s.columns.c; }},
    {"--lpi",
     Form::kNumber,
     1,
     1,
     3,
     {},
     "1, 2 or 3 (6, 8 or 12 lines per inch)",
     SettingItem::kLpi,
     true,
     [](PrintSettings& s) { return s.lpiCode.c; }},
    {"--cpi",
     Form::kNumber,
     1,
     1,
     3,
     {},
     "1, 2 or 3 (10, 12 or 16 characters per inch)",
     SettingItem::kCpi,
     true,
     [](PrintSettings& s) { return s.cpiCode.c; }},
    {"--heading", Form::kLetter, 1, 0, 0, "YN", "y or n", SettingItem::kPrintHeading, true,
     [](PrintSettings& s) { return s.printHeading.c; }},
    {"--duplex", Form::kLetter, 1, 0, 0, "YN", "y or n", SettingItem::kDuplex, true,
     [](PrintSettings& s) { return s.duplex.c; }},
    {"--orientation", Form::kLetter, 1, 0, 0, "PL", "p or l (portrait or landscape)", SettingItem::kOutput, false,
     [](PrintSettings& s) { return s.orientation.c; }},
    {"--heading-font",
     Form::kNumber,
     2,
     1,
     20,
     {},
     "a font number from 1 to 20",
     SettingItem::kOutput,
     false,
     [](PrintSettings& s) { return s.headingFont.c; }},
    {"--detail-font",
     Form::kNumber,
     2,
     1,
     20,
     {},
     "a font number from 1 to 20",
     SettingItem::kOutput,
     false,
     [](PrintSettings& s) { return s.detailFont.c; }},
};

// Compares the whole name with its leading dashes, as the table holds it. Null when no rule has
// that name, so the caller must test the result.
const SettingRule* RuleOf(std::string_view option) {
  for (const SettingRule& rule : kSettingRules)
    if (rule.option == option) return &rule;
  return nullptr;
}

// Changes ASCII a to z only, whatever the locale; other characters come back as they are.
char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The screen's message for the setting, when it refuses the value stored.
std::string_view ScreenRefusal(const SettingRule& rule, const PrintSettings& settings) {
  // Empty means no objection, which covers settings the screen does not check; for those the
  // option's own range is the only test.
  if (!rule.screenChecks) return {};
  SettingRefusal refused[kCheckedSettings];
  // The check covers the settings as a whole, so it may also report fields this option did not
  // touch. Only a refusal of the rule's own item is returned, and a bad value from elsewhere is
  // not blamed on this option.
  const int count = CheckSettings(settings, refused);
  for (int k = 0; k < count; ++k)
    if (refused[k].item == rule.screenItem) return refused[k].message;
  return {};
}

}  // namespace

// Works in three passes: it takes the file out of "--control=FILE", has the scanner match the
// words to the table, then sorts the results into options and checks that they fit together.
// Settings values are only collected here; ApplySettingOptions judges them.
bool ParsePrintOptions(const std::vector<std::string>& arguments, PrintOptions& options, std::string& error) {
  options = PrintOptions{};
  std::vector<std::string> words;
  bool controlFileGiven = false;
  for (const std::string& word : arguments) {
    // Only the first such word is split; a second one goes to the scanner as it stands.
    // "--control=" with nothing after it still counts as given, with an empty name.
    if (word.compare(0, kControlWithFile.size(), kControlWithFile) == 0 && !controlFileGiven) {
      words.emplace_back("--control");
      options.controlFile = word.substr(kControlWithFile.size());
      controlFileGiven = true;
    } else {
      words.push_back(word);
    }
  }
  std::vector<CommandWord> scanned;
  if (!ScanCommandLine(words, kOptions, scanned, error)) return false;
  for (const CommandWord& w : scanned) {
    // A word without an option is an operand, kept in the order typed.
    if (w.option == nullptr) {
      options.files.push_back(w.value);
      continue;
    }
    switch (w.option->id) {
      // For this option, the output and the port, a repeated option overwrites the earlier value,
      // so the last one wins.
      case kConfig: options.configFile = w.value; break;
      case kOutput: options.outputFile = w.value; break;
      case kPort: options.portName = w.value; break;
      // Kept as a list in command line order, so when an option is repeated the later value is
      // stored over the earlier one.
      case kSetting: options.settings.push_back({w.written, w.value}); break;
      case kControl: options.control = true; break;
      case kQuiet: options.quiet = true; break;
      case kHelp: options.help = true; break;
      case kVersion: options.version = true; break;
      default: break;
    }
  }
  // Comes before the checks below so that "--help" alone is not refused for lacking a file.
  if (options.help || options.version) return true;
  if (!options.outputFile.empty() && !options.portName.empty()) {
    error = "-o and -P name two destinations: give one";
    return false;
  }
  if (options.control) {
    // The one word given besides the options is the control file.
    if (!controlFileGiven && options.files.size() == 1) {
      // "--control JOBS.CTL" arrives as the option plus one operand, which moves here and leaves
      // files empty. With two operands nothing moves, and the test below refuses the line, naming
      // the last.
      options.controlFile = options.files.front();
      options.files.clear();
    }
    if (!options.files.empty()) {
      error = "--control prints the files its control file names, not also " + options.files.back();
      return false;
    }
    return true;
  }
  if (options.files.empty()) {
    error = "no file to print";
    return false;
  }
  return true;
}

// Stores each value in its field first and checks it afterwards, because the screen's check reads
// whole settings. On false the refused value and those before it may remain in settings, so the
// caller must not print with them.
bool ApplySettingOptions(const std::vector<SettingOption>& given, PrintSettings& settings, std::string& error) {
  for (const SettingOption& option : given) {
    const SettingRule* rule = RuleOf(option.option);
    if (rule == nullptr) continue;
    const std::string written = option.option + " " + option.value;
    char* field = rule->field(settings);
    std::string_view refusal;
    bool taken = false;
    if (rule->form == Form::kNumber) {
      // As typed into the screen's numeric field of that many digits.
      if (!ConvertNumber(option.value, field, rule->digits)) {
        // A failed conversion sets the message at once, so the screen's check is skipped and taken
        // stays false.
        refusal = main_message::kConversionFailed;
      } else {
        // Handles fields of one or two digits only: "12" gives 1 * 10 + 2 = 12. A rule with more
        // digits would need this line extended.
        const int number = rule->digits == 1 ? field[0] - '0' : (field[0] - '0') * 10 + (field[1] - '0');
        taken = number >= rule->lowest && number <= rule->highest;
      }
    } else {
      // As typed into the screen's one-letter field, which takes capitals.
      field[0] = option.value.size() == 1 ? Capital(option.value[0]) : ' ';
      // "y" is stored as Y and found in "YN"; "yes" or an empty value was stored as a blank, which
      // is not accepted.
      taken = rule->letters.find(field[0]) != std::string_view::npos && field[0] != ' ';
    }
    // The screen's own wording comes before the option's, so a value both would refuse gets the
    // screen's message.
    if (refusal.empty()) refusal = ScreenRefusal(*rule, settings);
    if (!refusal.empty()) {
      error = written + ": " + std::string(refusal);
      return false;
    }
    // Reached when the screen has no objection but the option does: "--heading-font 21" converts
    // to 21, above 20, and the error ends in "takes a font number from 1 to 20".
    if (!taken) {
      error = written + ": " + std::string(option.option) + " takes " + std::string(rule->takes);
      return false;
    }
  }
  return true;
}

}  // namespace dovrin::print_tool
