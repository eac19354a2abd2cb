// The reading rules of line-sequential files, one byte at a time and over
// the whole content at once: the plain statement the buffered reader is
// checked against (by the randomized reading test and the fuzz target).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dovrin::testing {

struct ModelRecord {
  std::string text;  // the characters before the padding: LastRecordLength() of them
};

// Under a fuzzer the model itself is not explored for coverage.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
inline std::vector<ModelRecord>
ModelRecords(std::string_view data, std::size_t width) {
  data = data.substr(0, data.find('\x1a'));  // nothing after 0x1A is read
  std::vector<ModelRecord> records;
  std::string record(width, ' ');  // its first `col` characters are the record's
  std::size_t i = 0;
  for (;;) {
    std::size_t col = 0;
    bool ended = false;
    while (i < data.size()) {
      const char b = data[i];
      if (b == '\n') {
        ++i;
        ended = true;
        break;
      }
      if (col == width) break;  // the rest of the line is the next record
      ++i;
      if (b == '\r') continue;
      if (b == '\t') {
        const std::size_t stop = std::min((col / 8 + 1) * 8, width);
        while (col < stop) record[col++] = ' ';
        continue;
      }
      record[col++] = b;
    }
    if (!ended) {
      if (col == width) {
        // A full record takes the line end that follows it.
        while (i < data.size() && data[i] == '\r') ++i;
        if (i < data.size() && data[i] == '\n') ++i;
      } else if (col == 0) {
        return records;  // end of file
      }
    }
    records.push_back({record.substr(0, col)});
  }
}

}  // namespace dovrin::testing
