// The text file is read word-wise for speed; this holds the records it
// yields against a plain byte-at-a-time reading of the same rules, over
// random text full of line ends, tabs, carriage returns and other control
// bytes, long enough to cross the read buffer's boundaries.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/line_input.h"
#include "../support/scan_kernels.h"

namespace dovrin::testing {
namespace {

// The reading rules, one byte at a time.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string data) : data_(std::move(data)) {
    const std::size_t mark = data_.find('\x1A');
    if (mark != std::string::npos) data_.resize(mark);  // nothing after 0x1A is read
  }
  // The next record before padding, or nothing at the end of the file.
  std::optional<std::string> Next(std::size_t length) {
    std::string record;
    while (pos_ < data_.size()) {
      const char b = data_[pos_];
      if (b == '\n') {
        ++pos_;
        return record;
      }
      if (record.size() == length) break;
      ++pos_;
      if (b == '\r') continue;
      if (b == '\t') {
        record.resize(std::min((record.size() / 8 + 1) * 8, length), ' ');
        continue;
      }
      record.push_back(b);
    }
    if (record.size() == length) {
      while (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
      return record;
    }
    // Nothing but carriage returns before the end makes no line.
    if (record.empty()) return std::nullopt;
    return record;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

// A scratch directory, removed however the test ends.
struct ScratchDirectory {
  ScratchDirectory() {
    char pattern[] = "/tmp/dovrin-read-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

std::string RandomText(uint32_t seed, std::size_t size, bool withEndMark) {
  // Mostly letters and spaces; the rest the bytes reading treats specially
  // and control bytes it must keep.
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz      ABC0123\t\t\r\n\n\n\x1b\f";
  std::string text;
  uint32_t x = seed;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    const uint32_t r = x >> 8;
    // Long runs without a line end too, so records fill and continue.
    if ((r & 0xfff) == 7) text.append(300 + r % 200, 'L');
    else if ((r & 0x3ff) == 3) text.push_back('\0');
    else text.push_back(kAlphabet[r % (sizeof kAlphabet - 1)]);
  }
  if (withEndMark) text.insert(text.size() - 100, 1, '\x1A');
  return text;
}

class TextReading : public ::testing::TestWithParam<ScanKernel> {};

TEST_P(TextReading, SameRecordsAsByteAtATime) {
  const ScanKernel kernel = GetParam();
  DOVRIN_SKIP_UNLESS_THE_PROCESSOR_HAS(kernel);
  ScratchDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = (dir.path / "IN.TXT").string();

  struct Case {
    uint32_t seed;
    std::size_t size;
    std::size_t recordLength;
    bool endMark;
  };
  const Case cases[] = {{1, 300000, 200, false}, {2, 200000, 200, true},  {3, 100000, 10, false},
                        {4, 100000, 8, true},    {5, 70000, 1720, false}, {6, 150000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", record length " + std::to_string(c.recordLength));
    const std::string text = RandomText(c.seed, c.size, c.endMark);
    std::ofstream(path, std::ios::binary) << text;
    ReferenceReader reference(text);
    LineInput file("XELRCD", c.recordLength);
    file.UseScanKernel(kernel);
    file.nameField.Assign(path);
    ASSERT_TRUE(file.OpenInput().Ok());
    std::string record(c.recordLength, '?');
    for (int n = 0;; ++n) {
      const std::optional<std::string> expected = reference.Next(c.recordLength);
      const FileStatus status = file.ReadRecord(record.data());
      if (!expected) {
        EXPECT_TRUE(status.AtEnd()) << "record " << n;
        break;
      }
      ASSERT_TRUE(status.Ok()) << "record " << n;
      ASSERT_EQ(record, *expected + std::string(c.recordLength - expected->size(), ' ')) << "record " << n;
      ASSERT_EQ(file.LastRecordLength(), expected->size()) << "record " << n;
    }
    file.Close();
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, TextReading, EveryScanKernel(), ScanKernelTestName);

// A file that holds nothing more to read leaves the record as it was.
TEST(TextReadingAtTheEnd, EndOfFileLeavesRecordAlone) {
  ScratchDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = (dir.path / "IN.TXT").string();
  for (const std::string& text : {std::string("one\n\x1A"
                                              "abcdefghijklmnop\n"),
                                  std::string("one\n")}) {
    std::ofstream(path, std::ios::binary) << text;
    LineInput file("XELRCD", 20);
    file.nameField.Assign(path);
    ASSERT_TRUE(file.OpenInput().Ok());
    std::string record(20, '?');
    ASSERT_TRUE(file.ReadRecord(record.data()).Ok());
    record.assign(20, '?');
    EXPECT_TRUE(file.ReadRecord(record.data()).AtEnd());
    EXPECT_EQ(record, std::string(20, '?'));
  }
}

}  // namespace
}  // namespace dovrin::testing
