// Command line parsing for dovrin-preview (see preview_options.h).
#include "preview/preview_options.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "platform/command_line.h"

namespace dovrin::preview {

const char* const kUsageLine = "Usage: dovrin-preview [OPTION]... [STREAM|-]\n";

const char* const kHelpText =
    "Renders a printer stream as the pages the printer would print: a PDF, or\n"
    "one PNG per page. STREAM is a file, or \"-\" (the default) for standard\n"
    "input.\n"
    "\n"
    "  -o, --output=OUT     the PDF (default: the stream's name with .pdf; \"-\" for\n"
    "                       standard output), or PNG pages when OUT ends in .png\n"
    "                       and holds one page number, such as page%02d.png\n"
    "      --paper=letter|a4  the paper until the stream asks for one (letter)\n"
    "      --dpi=N          the PNG resolution, 10 to 1200 (100)\n"
    "      --max-pages=N    pages written at most, 1 to 1000000 (10000)\n"
    "      --help           show this text and end\n"
    "      --version        show the version and end\n"
    "\n"
    "Exit status: 0 the pages written, 1 a stream that cannot be read or an\n"
    "output that cannot be written, 2 a wrong command line. See dovrin-preview(1).\n";

namespace {

constexpr double kLowestDpi = 10;
constexpr double kHighestDpi = 1200;

enum class Option { kHelp, kVersion, kOutput, kPaper, kDpi, kMaxPages };

constexpr OptionSpec kOptions[] = {
    {"help", 'h', false, static_cast<int>(Option::kHelp)},
    {"version", 0, false, static_cast<int>(Option::kVersion)},
    {"output", 'o', true, static_cast<int>(Option::kOutput)},
    {"paper", 0, true, static_cast<int>(Option::kPaper)},
    {"dpi", 0, true, static_cast<int>(Option::kDpi)},
    {"max-pages", 0, true, static_cast<int>(Option::kMaxPages)},
};

bool EndsWithPng(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

// The one page-number conversion of a pattern: where it starts and ends,
// its width and whether it pads with zeros. False unless there is exactly
// one and every other "%" is "%%".
struct Conversion {
  std::size_t begin = 0, end = 0;
  int width = 0;
  bool zeros = false;
};

bool FindConversion(const std::string& pattern, Conversion& found) {
  int count = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    Conversion c;
    c.begin = i++;
    if (i < pattern.size() && pattern[i] == '0') {
      c.zeros = true;
      ++i;
    }
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && c.width < 100)
      c.width = c.width * 10 + (pattern[i++] - '0');
    if (i >= pattern.size() || pattern[i] != 'd' || c.width >= 100) return false;
    c.end = i + 1;
    found = c;
    ++count;
  }
  return count == 1;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// The stream's name with its extension (if any) replaced by ".pdf".
std::string DefaultOutput(const std::string& input) {
  const std::size_t slash = input.rfind('/');
  const std::size_t dot = input.rfind('.');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (dot != std::string::npos && dot > base) return input.substr(0, dot) + ".pdf";
  return input + ".pdf";
}

}  // namespace

std::string PageFileName(const std::string& pattern, int page) {
  Conversion c;
  if (!FindConversion(pattern, c)) return Unescape(pattern);
  char number[128];
  std::snprintf(number, sizeof number, c.zeros ? "%0*d" : "%*d", c.width, page);
  return Unescape(pattern.substr(0, c.begin)) + number + Unescape(pattern.substr(c.end));
}

bool ParseArguments(const std::vector<std::string>& arguments, PreviewOptions& options, std::string& error) {
  options = PreviewOptions{};
  std::vector<CommandWord> words;
  if (!ScanCommandLine(arguments, kOptions, words, error)) return false;
  bool haveInput = false;
  for (const CommandWord& w : words) {
    const std::string& a = w.written;
    if (w.option == nullptr) {
      if (haveInput) {
        error = "one stream at a time (" + options.input + " and " + w.value + ")";
        return false;
      }
      options.input = w.value;
      haveInput = true;
      continue;
    }
    switch (static_cast<Option>(w.option->id)) {
      case Option::kHelp: options.help = true; return true;
      case Option::kVersion: options.version = true; return true;
      case Option::kOutput:
        options.output = w.value;
        if (options.output.empty()) {
          error = "the output name is empty";
          return false;
        }
        break;
      case Option::kPaper:
        if (strcasecmp(w.value.c_str(), "letter") == 0) {
          options.paper = Paper::kLetter;
        } else if (strcasecmp(w.value.c_str(), "a4") == 0) {
          options.paper = Paper::kA4;
        } else {
          error = a + " takes letter or a4, not \"" + w.value + "\"";
          return false;
        }
        break;
      case Option::kDpi: {
        char* end = nullptr;
        const double n = std::strtod(w.value.c_str(), &end);
        if (w.value.empty() || *end != '\0' || !(n >= kLowestDpi && n <= kHighestDpi)) {
          error = a + " takes a number from 10 to 1200, not \"" + w.value + "\"";
          return false;
        }
        options.dpi = n;
        break;
      }
      case Option::kMaxPages: {
        char* end = nullptr;
        const long n = std::strtol(w.value.c_str(), &end, 10);
        if (w.value.empty() || *end != '\0' || n < 1 || n > 1000000) {
          error = a + " takes a number from 1 to 1000000, not \"" + w.value + "\"";
          return false;
        }
        options.maxPages = static_cast<int>(n);
        break;
      }
    }
  }
  if (!haveInput) options.input = "-";
  if (options.output.empty()) {
    if (options.input == "-") {
      error = "reading standard input needs -o OUT";
      return false;
    }
    options.output = DefaultOutput(options.input);
  }
  if (EndsWithPng(options.output)) {
    Conversion c;
    if (!FindConversion(options.output, c)) {
      error = "a PNG output needs one page number in its name, such as page%02d.png";
      return false;
    }
    options.png = true;
  }
  return true;
}

}  // namespace dovrin::preview
