// dovrin-print's command line: which words it takes and how, and the
// settings options checked as the main screen checks its fields.
#include "print_tool/print_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_checks.h"

namespace dovrin::print_tool {
namespace {

struct ParseCase {
  const char* what;
  std::vector<std::string> words;
  bool ok;
  std::string error;  // a word the message must name
};

TEST(PrintOptionsParsing, TakesEachFormAndNamesTheWordItRefuses) {
  const ParseCase cases[] = {
      {"files alone", {"a.txt", "b.txt"}, true, ""},
      {"dash is standard input", {"-"}, true, ""},
      {"after -- every word is a file", {"--", "-q", "--lpi"}, true, ""},
      {"unknown long option", {"--colums", "1", "a"}, false, "--colums"},
      {"unknown with a value", {"--bogus=3", "a"}, false, "--bogus"},
      {"unknown short option", {"-x", "a"}, false, "-x"},
      {"missing value at the end", {"a", "--lpi"}, false, "--lpi"},
      {"missing value of -o", {"a", "-o"}, false, "-o"},
      {"a value for a flag", {"--quiet=yes", "a"}, false, "--quiet"},
      {"two destinations", {"-o", "x", "-P", "LPT1", "a"}, false, "-P"},
      {"files and --control", {"--control", "jobs.ctl", "a"}, false, "--control"},
      {"a file besides --control=", {"--control=jobs.ctl", "a"}, false, "not also a"},
      {"a short flag with more", {"-qx", "a"}, false, "-qx"},
      {"nothing to print", {"-q"}, false, "no file"},
      {"--help needs no file", {"--help"}, true, ""},
      {"--version needs no file", {"--version"}, true, ""},
  };
  for (const ParseCase& c : cases) {
    PrintOptions options;
    std::string error;
    EXPECT_EQ(ParsePrintOptions(c.words, options, error), c.ok) << c.what << ": " << error;
    if (!c.ok) { EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error; }
  }
}

TEST(PrintOptionsParsing, ValuesInlineOrAsTheNextWordAndShortOptionsJoined) {
  PrintOptions o;
  std::string error;
  ASSERT_TRUE(
      ParsePrintOptions({"-cmy.cfg", "--output=out.prn", "--lpi", "2", "--cpi=3", "-q", "a", "-", "b"}, o, error))
      << error;
  EXPECT_EQ(o.configFile, "my.cfg");
  EXPECT_EQ(o.outputFile, "out.prn");
  EXPECT_TRUE(o.quiet);
  ASSERT_EQ(o.settings.size(), 2u);
  EXPECT_EQ(o.settings[0].option, "--lpi");
  EXPECT_EQ(o.settings[0].value, "2");
  EXPECT_EQ(o.settings[1].option, "--cpi");
  EXPECT_EQ(o.settings[1].value, "3");
  EXPECT_EQ(o.files, (std::vector<std::string>{"a", "-", "b"}));

  // A value that looks like an option is still the value it asks for.
  ASSERT_TRUE(ParsePrintOptions({"-o", "-", "x"}, o, error)) << error;
  EXPECT_EQ(o.outputFile, "-");
}

TEST(PrintOptionsParsing, ControlTakesTheNextWordOnlyWhenItIsNoOption) {
  PrintOptions o;
  std::string error;
  ASSERT_TRUE(ParsePrintOptions({"--control"}, o, error)) << error;
  EXPECT_TRUE(o.control);
  EXPECT_EQ(o.controlFile, "");
  ASSERT_TRUE(ParsePrintOptions({"--control", "-q"}, o, error)) << error;
  EXPECT_EQ(o.controlFile, "");
  EXPECT_TRUE(o.quiet);
  ASSERT_TRUE(ParsePrintOptions({"--control", "jobs.ctl", "-o", "x"}, o, error)) << error;
  EXPECT_EQ(o.controlFile, "jobs.ctl");
  ASSERT_TRUE(ParsePrintOptions({"--control=other.ctl"}, o, error)) << error;
  EXPECT_EQ(o.controlFile, "other.ctl");
}

struct SettingCase {
  const char* option;
  const char* value;
  std::string stored;  // the setting's text afterwards, when taken
  std::string error;   // empty: taken
};

PrintSettings BuiltInSettings() { return BuiltInConfigurationRecord().settings; }

std::string Stored(const PrintSettings& s, const std::string& option) {
  if (option == "--columns") return s.columns.Str();
  if (option == "--lpi") return s.lpiCode.Str();
  if (option == "--cpi") return s.cpiCode.Str();
  if (option == "--heading") return s.printHeading.Str();
  if (option == "--duplex") return s.duplex.Str();
  if (option == "--orientation") return s.orientation.Str();
  if (option == "--heading-font") return s.headingFont.Str();
  return s.detailFont.Str();
}

TEST(SettingOptions, StoreAsTheScreenStoresAndRefuseWithItsMessage) {
  const std::string columns(main_message::kColumns), lpi(main_message::kLpi), cpi(main_message::kCpi);
  const std::string conversion(main_message::kConversionFailed), yesNo(main_message::kYesNo);
  const std::string yesCommaNo(main_message::kYesCommaNo);
  const SettingCase cases[] = {
      {"--columns", "1", "1", ""},
      {"--columns", "3", "", columns},
      {"--columns", "", "", columns},  // a blank field is 0
      {"--columns", "12", "", conversion},
      {"--columns", "x", "", conversion},
      {"--lpi", "3", "3", ""},
      {"--lpi", "7", "", lpi},
      {"--lpi", "4", "", "takes 1, 2 or 3"},  // the screen takes 4, the option does not
      {"--lpi", "-1", "", conversion},
      {"--cpi", "2", "2", ""},
      {"--cpi", "0", "", cpi},
      {"--heading", "y", "Y", ""},
      {"--heading", "N", "N", ""},
      {"--heading", "yes", "", yesNo},
      {"--heading", "q", "", yesNo},
      {"--duplex", "n", "N", ""},
      {"--duplex", "x", "", yesCommaNo},
      {"--orientation", "l", "L", ""},
      {"--orientation", "p", "P", ""},
      {"--orientation", "z", "", "takes p or l"},
      {"--heading-font", "7", "07", ""},
      {"--heading-font", "20", "20", ""},
      {"--heading-font", "21", "", "from 1 to 20"},
      {"--heading-font", "0", "", "from 1 to 20"},
      {"--heading-font", "1.5", "", conversion},
      {"--detail-font", "05", "05", ""},
      {"--detail-font", "100", "", conversion},
  };
  for (const SettingCase& c : cases) {
    PrintSettings settings = BuiltInSettings();
    std::string error;
    const bool taken = ApplySettingOptions({{c.option, c.value}}, settings, error);
    const std::string what = std::string(c.option) + " '" + c.value + "'";
    if (c.error.empty()) {
      EXPECT_TRUE(taken) << what << ": " << error;
      EXPECT_EQ(Stored(settings, c.option), c.stored) << what;
    } else {
      EXPECT_FALSE(taken) << what;
      EXPECT_NE(error.find(c.error), std::string::npos) << what << ": " << error;
      EXPECT_EQ(error.find(std::string(c.option) + " " + c.value), 0u) << what << ": " << error;
    }
  }
}

TEST(SettingOptions, TheLastOfEachWinsAndTheOthersStay) {
  PrintSettings settings = BuiltInSettings();
  const PrintSettings before = settings;
  std::string error;
  ASSERT_TRUE(ApplySettingOptions({{"--lpi", "1"}, {"--lpi", "2"}}, settings, error)) << error;
  EXPECT_EQ(settings.lpiCode.Str(), "2");
  EXPECT_EQ(settings.cpiCode.Str(), before.cpiCode.Str());
  EXPECT_EQ(settings.columns.Str(), before.columns.Str());
  EXPECT_EQ(settings.headingFont.Str(), before.headingFont.Str());
}

}  // namespace
}  // namespace dovrin::print_tool
