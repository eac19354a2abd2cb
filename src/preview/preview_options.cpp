// Command line parsing for dovrin-preview (see preview_options.h).
#include "preview/preview_options.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace dovrin::preview {

const char* const kUsage =
    "usage: dovrin-preview [-o OUT] [--paper letter|a4] [--dpi N] [--max-pages N] [STREAM|-]\n"
    "Renders a printer stream as the pages the printer would print: a PDF\n"
    "(OUT, default the stream's name with .pdf; \"-\" for standard output), or\n"
    "one PNG per page when OUT ends in .png and holds a page number such as\n"
    "page%02d.png. At most --max-pages pages are written (default 10000).\n";

namespace {

constexpr double kLowestDpi = 10;
constexpr double kHighestDpi = 1200;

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
  bool haveInput = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string a = arguments[i];
    // "--max-pages=N" is "--max-pages N".
    std::string attached;
    bool hasAttached = false;
    if (const std::size_t eq = a.find('='); a.rfind("--max-pages=", 0) == 0 && eq != std::string::npos) {
      attached = a.substr(eq + 1);
      a = a.substr(0, eq);
      hasAttached = true;
    }
    auto value = [&](std::string& into) {
      if (hasAttached) {
        into = attached;
        return true;
      }
      if (i + 1 >= arguments.size()) {
        error = a + " needs a value";
        return false;
      }
      into = arguments[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      options.help = true;
      return true;
    }
    if (a == "-o" || a == "--output") {
      if (!value(options.output)) return false;
      if (options.output.empty()) {
        error = "the output name is empty";
        return false;
      }
    } else if (a == "--paper") {
      std::string paper;
      if (!value(paper)) return false;
      if (strcasecmp(paper.c_str(), "letter") == 0) {
        options.paper = Paper::kLetter;
      } else if (strcasecmp(paper.c_str(), "a4") == 0) {
        options.paper = Paper::kA4;
      } else {
        error = "--paper takes letter or a4, not \"" + paper + "\"";
        return false;
      }
    } else if (a == "--dpi") {
      std::string dpi;
      if (!value(dpi)) return false;
      char* end = nullptr;
      const double n = std::strtod(dpi.c_str(), &end);
      if (dpi.empty() || *end != '\0' || !(n >= kLowestDpi && n <= kHighestDpi)) {
        error = "--dpi takes a number from 10 to 1200, not \"" + dpi + "\"";
        return false;
      }
      options.dpi = n;
    } else if (a == "--max-pages") {
      std::string pages;
      if (!value(pages)) return false;
      char* end = nullptr;
      const long n = std::strtol(pages.c_str(), &end, 10);
      if (pages.empty() || *end != '\0' || n < 1 || n > 1000000) {
        error = "--max-pages takes a number from 1 to 1000000, not \"" + pages + "\"";
        return false;
      }
      options.maxPages = static_cast<int>(n);
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return false;
    } else {
      if (haveInput) {
        error = "one stream at a time (" + options.input + " and " + a + ")";
        return false;
      }
      options.input = a;
      haveInput = true;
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
