// The command-line convention's scanner: both forms of a value, "--" and
// "-", and a message that names the word for each way a line breaks it.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace dovrin {
namespace {

// Each row gives the long name, the letter, whether a value is needed, and the id. A letter of 0
// means the option has a long form only, as with dpi.
constexpr OptionSpec kOptions[] = {
    {"help", 'h', false, 1},
    {"output", 'o', true, 2},
    {"dpi", 0, true, 3},
};

// Each scanned word as "id=value" for an option, "value" for an operand.
std::string Scanned(const std::vector<CommandWord>& words) {
  // Words are joined by one space, so an empty operand shows only as a trailing space: "-"
  // followed by "" gives "- ".
  std::string out;
  for (const CommandWord& w : words)
    out += (out.empty() ? "" : " ") + (w.option ? std::to_string(w.option->id) + "=" : std::string()) + w.value;
  return out;
}

// An option that needs a value takes the next word whatever it looks like, so "--output --help"
// gives the value "--help". A value is split off at the first "=", which keeps "x=y" whole. After
// "--" each word is an operand, and a shortened name such as "--he" is unknown.
TEST(ScanCommandLine, TakesEachFormOfTheConventionAndNamesTheWordThatBreaksIt) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
    std::string result;  // the words scanned, or the message
  } cases[] = {
      {{"--dpi=100", "in.prt"}, true, "3=100 in.prt"},
      {{"--dpi", "100", "in.prt"}, true, "3=100 in.prt"},
      {{"-o", "out.pdf", "-oother.pdf", "--output=x=y"}, true, "2=out.pdf 2=other.pdf 2=x=y"},
      {{"--output="}, true, "2="},
      {{"--output", "--help"}, true, "2=--help"},
      {{"a", "--help", "b"}, true, "a 1= b"},
      {{"-h"}, true, "1="},
      {{"-", ""}, true, "- "},
      {{"--", "--help", "-o"}, true, "--help -o"},
      {{"--colour"}, false, "unknown option --colour"},
      {{"--colour=red"}, false, "unknown option --colour"},
      {{"-x", "a"}, false, "unknown option -x"},
      {{"--he"}, false, "unknown option --he"},
      {{"--dpi"}, false, "option --dpi needs a value"},
      {{"in.prt", "-o"}, false, "option -o needs a value"},
      {{"--help=yes"}, false, "option --help takes no value: --help=yes"},
      {{"-hv"}, false, "option -h takes no value: -hv"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep the borders between words visible in a failure message, also for empty
    // words.
    for (const auto& w : c.words) joined += "[" + w + "]";
    std::vector<CommandWord> words;
    std::string error;
    ASSERT_EQ(ScanCommandLine(c.words, kOptions, words, error), c.ok) << joined << ": " << error;
    EXPECT_EQ(c.ok ? Scanned(words) : error, c.result) << joined;
  }
}

TEST(ScanCommandLine, KeepsTheOptionAsWrittenForMessages) {
  std::vector<CommandWord> words;
  std::string error;
  ASSERT_TRUE(ScanCommandLine({"-o", "a", "--output=b", "--dpi", "7"}, kOptions, words, error)) << error;
  ASSERT_EQ(words.size(), 3u);
  // The written form leaves out an attached value: "--output=b" is kept as "--output".
  EXPECT_EQ(words[0].written, "-o");
  EXPECT_EQ(words[1].written, "--output");
  EXPECT_EQ(words[2].written, "--dpi");
}

}  // namespace
}  // namespace dovrin
