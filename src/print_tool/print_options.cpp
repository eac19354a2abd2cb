// dovrin-print's command line: a table of options, each with its short and
// long names and whether it takes a value, and a table of the settings
// options with the main screen's field form and the values each takes.
#include "print_tool/print_options.h"

#include "settings/settings_checks.h"

namespace dovrin::print_tool {

const char* const kUsageLine =
    "Usage: dovrin-print [OPTION]... FILE...\n"
    "       dovrin-print [OPTION]... --control [CTLFILE]\n";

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

enum class Takes { kNothing, kValue, kOptionalValue };

enum class OptionKind {
  kConfig,
  kOutput,
  kPort,
  kSetting,
  kControl,
  kQuiet,
  kHelp,
  kVersion,
};

struct OptionSpec {
  std::string_view longName;   // without the leading "--"
  char shortName;              // 0: none
  Takes takes;
  OptionKind kind;
};

constexpr OptionSpec kOptions[] = {
    {"config", 'c', Takes::kValue, OptionKind::kConfig},
    {"output", 'o', Takes::kValue, OptionKind::kOutput},
    {"port", 'P', Takes::kValue, OptionKind::kPort},
    {"columns", 0, Takes::kValue, OptionKind::kSetting},
    {"lpi", 0, Takes::kValue, OptionKind::kSetting},
    {"cpi", 0, Takes::kValue, OptionKind::kSetting},
    {"heading", 0, Takes::kValue, OptionKind::kSetting},
    {"duplex", 0, Takes::kValue, OptionKind::kSetting},
    {"orientation", 0, Takes::kValue, OptionKind::kSetting},
    {"heading-font", 0, Takes::kValue, OptionKind::kSetting},
    {"detail-font", 0, Takes::kValue, OptionKind::kSetting},
    {"control", 0, Takes::kOptionalValue, OptionKind::kControl},
    {"quiet", 'q', Takes::kNothing, OptionKind::kQuiet},
    {"help", 0, Takes::kNothing, OptionKind::kHelp},
    {"version", 0, Takes::kNothing, OptionKind::kVersion},
};

const OptionSpec* LongOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions)
    if (spec.longName == name) return &spec;
  return nullptr;
}

const OptionSpec* ShortOption(char name) {
  for (const OptionSpec& spec : kOptions)
    if (spec.shortName != 0 && spec.shortName == name) return &spec;
  return nullptr;
}

void Take(const OptionSpec& spec, const std::string& value, PrintOptions& options) {
  switch (spec.kind) {
    case OptionKind::kConfig: options.configFile = value; break;
    case OptionKind::kOutput: options.outputFile = value; break;
    case OptionKind::kPort: options.portName = value; break;
    case OptionKind::kSetting: options.settings.push_back({"--" + std::string(spec.longName), value}); break;
    case OptionKind::kControl:
      options.control = true;
      options.controlFile = value;
      break;
    case OptionKind::kQuiet: options.quiet = true; break;
    case OptionKind::kHelp: options.help = true; break;
    case OptionKind::kVersion: options.version = true; break;
  }
}

// ---- The settings options ------------------------------------------------

enum class Form { kNumber, kLetter };

struct SettingRule {
  std::string_view option;
  Form form;
  int digits;            // a number: the field's digits
  int lowest, highest;   // a number: the values the option takes
  std::string_view letters;   // a letter: the letters it takes
  // A value the screen takes but the option does not: what it takes.
  std::string_view takes;
  SettingItem screenItem;   // the screen's range check of the setting
  bool screenChecks;        // whether the screen checks its range at all
  char* (*field)(PrintSettings&);
};

constexpr SettingRule kSettingRules[] = {
    {"--columns", Form::kNumber, 1, 1, 2, {}, "1 or 2", SettingItem::kColumns, true,
     [](PrintSettings& s) { return s.columns.c; }},
    {"--lpi", Form::kNumber, 1, 1, 3, {}, "1, 2 or 3 (6, 8 or 12 lines per inch)", SettingItem::kLpi, true,
     [](PrintSettings& s) { return s.lpiCode.c; }},
    {"--cpi", Form::kNumber, 1, 1, 3, {}, "1, 2 or 3 (10, 12 or 16 characters per inch)", SettingItem::kCpi, true,
     [](PrintSettings& s) { return s.cpiCode.c; }},
    {"--heading", Form::kLetter, 1, 0, 0, "YN", "y or n", SettingItem::kPrintHeading, true,
     [](PrintSettings& s) { return s.printHeading.c; }},
    {"--duplex", Form::kLetter, 1, 0, 0, "YN", "y or n", SettingItem::kDuplex, true,
     [](PrintSettings& s) { return s.duplex.c; }},
    {"--orientation", Form::kLetter, 1, 0, 0, "PL", "p or l (portrait or landscape)", SettingItem::kOutput, false,
     [](PrintSettings& s) { return s.orientation.c; }},
    {"--heading-font", Form::kNumber, 2, 1, 20, {}, "a font number from 1 to 20", SettingItem::kOutput, false,
     [](PrintSettings& s) { return s.headingFont.c; }},
    {"--detail-font", Form::kNumber, 2, 1, 20, {}, "a font number from 1 to 20", SettingItem::kOutput, false,
     [](PrintSettings& s) { return s.detailFont.c; }},
};

const SettingRule* RuleOf(std::string_view option) {
  for (const SettingRule& rule : kSettingRules)
    if (rule.option == option) return &rule;
  return nullptr;
}

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The screen's message for the setting, when it refuses the value stored.
std::string_view ScreenRefusal(const SettingRule& rule, const PrintSettings& settings) {
  if (!rule.screenChecks) return {};
  SettingRefusal refused[kCheckedSettings];
  const int count = CheckSettings(settings, refused);
  for (int k = 0; k < count; ++k)
    if (refused[k].item == rule.screenItem) return refused[k].message;
  return {};
}

}  // namespace

bool ParsePrintOptions(const std::vector<std::string>& arguments, PrintOptions& options, std::string& error) {
  options = PrintOptions{};
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
      options.files.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string value;
    bool haveValue = false;
    if (word.compare(0, 2, "--") == 0) {
      const std::size_t equals = word.find('=');
      spec = LongOption(std::string_view(word).substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
      if (spec == nullptr) {
        error = "unknown option " + word.substr(0, equals);
        return false;
      }
      if (equals != std::string::npos) {
        if (spec->takes == Takes::kNothing) {
          error = "option --" + std::string(spec->longName) + " takes no value: " + word;
          return false;
        }
        value = word.substr(equals + 1);
        haveValue = true;
      }
    } else {
      spec = ShortOption(word[1]);
      if (spec == nullptr) {
        error = "unknown option " + word.substr(0, 2);
        return false;
      }
      if (word.size() > 2) {
        if (spec->takes == Takes::kNothing) {
          error = "unknown option " + word;
          return false;
        }
        value = word.substr(2);   // -cFILE
        haveValue = true;
      }
    }
    if (!haveValue && spec->takes == Takes::kValue) {
      if (i + 1 >= arguments.size()) {
        error = "option " + word + " needs a value";
        return false;
      }
      value = arguments[++i];
    }
    // --control takes the next word as its file only when it is no option.
    if (!haveValue && spec->takes == Takes::kOptionalValue && i + 1 < arguments.size() &&
        (arguments[i + 1] == "-" || arguments[i + 1].empty() || arguments[i + 1][0] != '-'))
      value = arguments[++i];
    Take(*spec, value, options);
  }
  if (options.help || options.version) return true;
  if (!options.outputFile.empty() && !options.portName.empty()) {
    error = "-o and -P name two destinations: give one";
    return false;
  }
  if (options.control && !options.files.empty()) {
    error = "--control and the file " + options.files.front() + " cannot be given together";
    return false;
  }
  if (!options.control && options.files.empty()) {
    error = "no file to print";
    return false;
  }
  return true;
}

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
        refusal = main_message::kConversionFailed;
      } else {
        const int number = rule->digits == 1 ? field[0] - '0' : (field[0] - '0') * 10 + (field[1] - '0');
        taken = number >= rule->lowest && number <= rule->highest;
      }
    } else {
      // As typed into the screen's one-letter field, which takes capitals.
      field[0] = option.value.size() == 1 ? Capital(option.value[0]) : ' ';
      taken = rule->letters.find(field[0]) != std::string_view::npos && field[0] != ' ';
    }
    if (refusal.empty()) refusal = ScreenRefusal(*rule, settings);
    if (!refusal.empty()) {
      error = written + ": " + std::string(refusal);
      return false;
    }
    if (!taken) {
      error = written + ": " + std::string(option.option) + " takes " + std::string(rule->takes);
      return false;
    }
  }
  return true;
}

}  // namespace dovrin::print_tool
