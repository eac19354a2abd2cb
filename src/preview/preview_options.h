// The command line of dovrin-preview and the names of the files it writes.
#pragma once
#include <string>
#include <vector>

#include "preview/page_model.h"

namespace dovrin::preview {

// A stream of nothing but form feeds must not fill a disk.
constexpr int kDefaultMaxPages = 10000;

struct PreviewOptions {
  std::string input;   // a path, or "-" for standard input
  std::string output;  // a path, or "-" for standard output (PDF only)
  bool png = false;    // one PNG per page, named by `output` as a pattern
  Paper paper = Paper::kLetter;
  double dpi = 100;                 // PNG resolution
  int maxPages = kDefaultMaxPages;  // pages written at most
  bool help = false;
  bool version = false;
};

// False, with a message for the user, for a command line that cannot run.
bool ParseArguments(const std::vector<std::string>& arguments, PreviewOptions& options, std::string& error);

// The file name of PNG page `page` from a pattern holding one "%d", "%3d"
// or "%03d" ("%%" stands for "%").
std::string PageFileName(const std::string& pattern, int page);

// The usage line (shown with a usage error too) and the rest of --help.
extern const char* const kUsageLine;
extern const char* const kHelpText;

}  // namespace dovrin::preview
