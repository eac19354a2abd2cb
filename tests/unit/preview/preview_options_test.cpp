// The command line and the names of the files written.
#include "preview/preview_options.h"

#include <gtest/gtest.h>

namespace dovrin::preview {
namespace {

struct Case {
  std::vector<std::string> arguments;
  bool ok;
  std::string output;  // or a piece of the error
  bool png;
  Paper paper;
  double dpi;
};

const Case kCases[] = {
    {{"DOVRIN.PRT"}, true, "DOVRIN.pdf", false, Paper::kLetter, 100},
    {{"dir.v2/stream"}, true, "dir.v2/stream.pdf", false, Paper::kLetter, 100},
    {{".hidden"}, true, ".hidden.pdf", false, Paper::kLetter, 100},
    {{"-o", "job.pdf", "-"}, true, "job.pdf", false, Paper::kLetter, 100},
    {{"-o", "-", "s.prt"}, true, "-", false, Paper::kLetter, 100},
    {{"--paper", "A4", "--dpi", "75", "-o", "page%02d.PNG", "s"}, true, "page%02d.PNG", true, Paper::kA4, 75},
    {{"-o", "page.png", "s"}, false, "page number", false, Paper::kLetter, 100},
    {{"-o", "p%d%d.png", "s"}, false, "page number", false, Paper::kLetter, 100},
    {{"-o", "p%s.png", "s"}, false, "page number", false, Paper::kLetter, 100},
    {{}, false, "standard input needs -o", false, Paper::kLetter, 100},
    {{"--paper", "legal", "s"}, false, "letter or a4", false, Paper::kLetter, 100},
    {{"--dpi", "5", "s"}, false, "10 to 1200", false, Paper::kLetter, 100},
    {{"--dpi", "7x", "s"}, false, "10 to 1200", false, Paper::kLetter, 100},
    {{"s", "-o"}, false, "needs a value", false, Paper::kLetter, 100},
    {{"a", "b"}, false, "one stream at a time", false, Paper::kLetter, 100},
    {{"--colour", "s"}, false, "unknown option", false, Paper::kLetter, 100},
};

TEST(PreviewOptionsTest, ArgumentsFromTable) {
  for (const Case& c : kCases) {
    std::string joined;
    for (const auto& a : c.arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    PreviewOptions options;
    std::string error;
    ASSERT_EQ(ParseArguments(c.arguments, options, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.output), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.png, c.png);
    EXPECT_EQ(options.paper, c.paper);
    EXPECT_EQ(options.dpi, c.dpi);
  }
}

TEST(PreviewOptionsTest, PageFileNames) {
  EXPECT_EQ(PageFileName("page%02d.png", 3), "page03.png");
  EXPECT_EQ(PageFileName("p%d.png", 120), "p120.png");
  EXPECT_EQ(PageFileName("100%%/%3d.png", 7), "100%/  7.png");
}

}  // namespace
}  // namespace dovrin::preview
