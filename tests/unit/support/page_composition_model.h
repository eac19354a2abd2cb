// Page composition's plain statement: the rows a text file prints in the
// plain profile (its only control string the reset "<R>", no heading, no
// fonts), page by page, from the records the reading rules give. Checked
// against the engine by the randomized composition test and the fuzz
// target.
#pragma once
#include <string>
#include <vector>

#include "line_reading_model.h"

namespace dovrin::testing {

// The printed rows of a file in the plain profile, page by page, from the
// records the reading rules give and the layout's plain statement: a row
// is column 1 (the first `width` characters of its line), and, where
// column 2 has a line, spaces to the divider, the divider, spaces to column
// 2 and that line's first `width` characters; trailing spaces dropped; a
// form feed shows as "^"; trailing blank rows dropped from row 3 on.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))  // under a fuzzer the model is not explored
#endif
inline std::vector<std::vector<std::string>>
ModelPages(const std::string& text, bool twoColumns, bool landscape, std::size_t rows, char divider) {
  std::vector<std::string> lines;
  for (const ModelRecord& r : ModelRecords(text, 200)) {
    std::string line = r.text;
    for (char& c : line)
      if (c == '\f') c = '^';
    lines.push_back(line);
  }
  const std::size_t width = !twoColumns ? 200 : landscape ? 80 : 72;
  const std::size_t second = landscape ? 83 : 73;
  const std::size_t dividerAt = landscape ? 81 : 72;
  const std::size_t perPage = twoColumns ? 2 * rows : rows;
  std::vector<std::vector<std::string>> pages;
  for (std::size_t first = 0; first < lines.size(); first += perPage) {
    std::vector<std::string> page;
    for (std::size_t r = 0; r < rows; ++r) {
      std::string row = first + r < lines.size() ? lines[first + r].substr(0, width) : "";
      if (twoColumns && first + rows + r < lines.size()) {
        row.resize(second, ' ');
        row[dividerAt] = divider;
        row += lines[first + rows + r].substr(0, width);
      }
      while (!row.empty() && row.back() == ' ') row.pop_back();
      page.push_back(row);
    }
    while (page.size() > 2 && page.back().empty()) page.pop_back();
    pages.push_back(page);
  }
  return pages;
}

// The whole stream's lines for those pages: "<R>" before the first page,
// a form feed before each other, and the closing "<R>".
inline std::vector<std::string> ModelStreamLines(const std::vector<std::vector<std::string>>& pages) {
  std::vector<std::string> lines;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    lines.push_back(p == 0 ? "<R>" : "\f");
    lines.insert(lines.end(), pages[p].begin(), pages[p].end());
  }
  lines.push_back("<R>");
  return lines;
}

}  // namespace dovrin::testing
