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
  std::string text;   // the characters before the padding: LastRecordLength() of them
};

inline std::vector<ModelRecord> ModelRecords(std::string_view data, std::size_t width) {
  data = data.substr(0, data.find('\x1a'));   // nothing after 0x1A is read
  std::vector<ModelRecord> records;
  std::size_t i = 0;
  for (;;) {
    std::string record;
    bool ended = false;
    while (i < data.size()) {
      const char b = data[i];
      if (b == '\n') {
        ++i;
        ended = true;
        break;
      }
      if (record.size() == width) break;   // the rest of the line is the next record
      ++i;
      if (b == '\r') continue;
      if (b == '\t') {
        const std::size_t stop = std::min((record.size() / 8 + 1) * 8, width);
        record.resize(stop, ' ');
        continue;
      }
      record.push_back(b);
    }
    if (!ended) {
      if (record.size() == width) {
        // A full record takes the line end that follows it.
        while (i < data.size() && data[i] == '\r') ++i;
        if (i < data.size() && data[i] == '\n') ++i;
      } else if (record.empty()) {
        return records;   // end of file
      }
    }
    records.push_back({record});
  }
}

}  // namespace dovrin::testing
