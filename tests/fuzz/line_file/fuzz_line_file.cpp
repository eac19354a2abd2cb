// Line-sequential files at both record lengths the program uses (200 for
// the text, 1720 for the configuration): the records read from any content,
// whole, clipped, loosely and in batches, are the ones the byte-at-a-time
// reading rules give, under each quick-reading kernel, and the same content
// written in pieces of any size comes back unchanged.
//
// Now and then the content is put behind a filler of plain lines that ends
// just short of the reader's buffer, so that the content's lines cross the
// buffer's end at a place the content chooses. The filler is read at the
// readers' full speed and its records are known without the model, which
// keeps the target at thousands of runs a second (repeating the content
// itself up to the buffer's size made it about 90).
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "../../unit/support/line_reading_model.h"
#include "platform/line_input.h"
#include "platform/line_output.h"

namespace {

using namespace dovrin;

// One memory file for the whole run, opened by the reader through its
// /proc name like any other file.
struct MemoryFile {
  int fd = ::memfd_create("fuzz-line-file", 0);
  char name[40];
  MemoryFile() {
    if (fd < 0) std::abort();
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
  }
  void Replace(const std::string& bytes) const {
    // Written over the old content, then cut: the pages stay.
    if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) std::abort();
  }
  // Whether the file holds exactly these bytes; compared a piece at a time.
  bool Holds(std::string_view bytes) const {
    static char piece[65536];
    std::size_t at = 0;
    ssize_t n;
    while ((n = ::pread(fd, piece, sizeof piece, static_cast<off_t>(at))) > 0) {
      const std::size_t got = static_cast<std::size_t>(n);
      if (got > bytes.size() - at || std::memcmp(piece, bytes.data() + at, got) != 0) return false;
      at += got;
    }
    return n == 0 && at == bytes.size();
  }
};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "line file: %s\n", what);
    std::abort();
  }
}

const std::string kSpaces(1720, ' ');

// The filler: plain lines of 199 characters and a line feed, made once,
// then one or two shorter lines that bring it to the size asked for (88 to
// 344 bytes short of the reader's buffer); each line is one record at both
// widths. Its records are known without the model.
constexpr std::size_t kFillerLine = 200;
constexpr std::size_t kFillerBase = 1309 * kFillerLine;
static_assert(kFillerBase + 400 >= LineInput::kBufferSize && kFillerBase + 257 <= LineInput::kBufferSize);

const std::string& FillerLines() {
  static const std::string lines = [] {
    std::string made;
    while (made.size() < kFillerBase) made.append(kFillerLine - 1, 'f').push_back('\n');
    return made;
  }();
  return lines;
}

// The records to expect: the filler's (its last lines `tails` characters
// long), then those the model gives for the content. The filler ends with a
// line feed, so the content's records start afresh.
struct ExpectedRecords {
  std::size_t fillerLines = 0;  // 0: no filler
  std::size_t tails[2] = {0, 0};
  std::size_t tailCount = 0;
  std::vector<testing::ModelRecord> content;

  std::size_t FillerRecords() const { return fillerLines + tailCount; }
  std::size_t size() const { return FillerRecords() + content.size(); }
  std::string_view operator[](std::size_t n) const {
    static const std::string kF(kFillerLine - 1, 'f');
    if (n < fillerLines) return kF;
    if (n < FillerRecords()) return std::string_view(kF).substr(0, tails[n - fillerLines]);
    return content[n - FillerRecords()].text;
  }

  // Appends the filler that makes `size` bytes to `bytes`.
  void MakeFiller(std::size_t size, std::string& bytes) {
    bytes = FillerLines();
    fillerLines = kFillerBase / kFillerLine;
    std::size_t rest = size - kFillerBase;
    tailCount = 0;
    while (rest > 0) {
      const std::size_t line = std::min(rest, kFillerLine);
      tails[tailCount++] = line - 1;
      bytes.append(line - 1, 'f').push_back('\n');
      rest -= line;
    }
  }
};

// The ways of reading: whole records, clipped, loose and in batches.
enum ReadWay : unsigned { kWhole = 1, kClipped = 2, kLoose = 4, kEveryWay = 7 };

// Whole records, each padded to the record length.
void ReadWhole(LineInput& reader, const ExpectedRecords& expected) {
  const std::size_t width = reader.RecordLength();
  std::size_t n = 0;
  Check(reader.OpenInput().Ok(), "open");
  // Exactly the record length, so a store past it is an overflow.
  const std::unique_ptr<char[]> record(new char[width]);
  for (;;) {
    const FileStatus status = reader.ReadRecord(record.get());
    if (status.AtEnd()) break;
    Check(status.Ok(), "read status");
    Check(n < expected.size(), "more records than the content holds");
    const std::string_view text = expected[n];
    Check(reader.LastRecordLength() == text.size(), "record length");
    Check(std::memcmp(record.get(), text.data(), text.size()) == 0, "record text");
    Check(std::memcmp(record.get() + text.size(), kSpaces.data(), width - text.size()) == 0, "record padding");
    ++n;
  }
  Check(n == expected.size(), "fewer records than the content holds");
  Check(reader.ReadRecord(record.get()).AtEnd(), "reading past the end");
}

// Clipped to `keep` characters, into exactly that much room: the same
// records, their first characters only.
void ReadClipped(LineInput& reader, const ExpectedRecords& expected, std::size_t keep) {
  std::size_t n = 0;
  Check(reader.OpenInput().Ok(), "open for clipped reading");
  const std::unique_ptr<char[]> shown(new char[keep == 0 ? 1 : keep]);
  for (FileStatus status; !(status = reader.ReadRecordClipped(shown.get(), keep)).AtEnd(); ++n) {
    Check(status.Ok(), "clipped read status");
    Check(n < expected.size(), "more clipped records than the content holds");
    const std::string_view text = expected[n];
    Check(reader.LastRecordLength() == text.size(), "clipped record length");
    Check(std::memcmp(shown.get(), text.data(), std::min(keep, text.size())) == 0, "clipped record text");
  }
  Check(n == expected.size(), "fewer clipped records than the content holds");
}

// Loosely, in batches of up to four at a stride of exactly what each
// may write, then one at a time where a batch stops short: the same
// records, and a store past the last place's spill is an overflow.
void ReadLoose(LineInput& reader, const ExpectedRecords& expected, std::size_t keep) {
  std::size_t n = 0;
  Check(reader.OpenInput().Ok(), "open for loose reading");
  const std::size_t stride = keep + LineInput::kLooseSpill;
  constexpr std::size_t kBatch = 4;
  const std::unique_ptr<char[]> places(new char[kBatch * stride]);
  uint16_t lengths[kBatch];
  auto checkLoose = [&](const char* place, std::size_t length) {
    Check(n < expected.size(), "more loose records than the content holds");
    const std::string_view text = expected[n];
    Check(length == text.size(), "loose record length");
    Check(std::memcmp(place, text.data(), std::min(keep, text.size())) == 0, "loose record text");
    ++n;
  };
  for (std::size_t want = 1;; want = want % kBatch + 1) {
    const std::size_t got = reader.ReadPlainRecords(places.get(), stride, want, keep, lengths);
    Check(got <= want, "batch longer than asked");
    for (std::size_t i = 0; i < got; ++i) checkLoose(places.get() + i * stride, lengths[i]);
    if (got == want) continue;
    const FileStatus status = reader.ReadRecordLoose(places.get(), keep);
    if (status.AtEnd()) break;
    Check(status.Ok(), "loose read status");
    checkLoose(places.get(), reader.LastRecordLength());
  }
  Check(n == expected.size(), "fewer loose records than the content holds");
}

void ReadAll(LineInput& reader, const MemoryFile& file, const ExpectedRecords& expected, std::size_t keep,
             unsigned ways) {
  reader.nameField.Assign(file.name);
  if (ways & kWhole) ReadWhole(reader, expected);
  if (ways & kClipped) ReadClipped(reader, expected, keep);
  if (ways & kLoose) ReadLoose(reader, expected, keep);
  reader.Close();
}

void WriteInPieces(LineOutput& writer, const MemoryFile& file, const std::string& content, FuzzedDataProvider& pieces) {
  writer.nameField.Assign(file.name);
  Check(writer.OpenOutput().Ok(), "open for writing");
  std::size_t done = 0;
  while (done < content.size()) {
    // Once the cuts run out, the rest goes in one piece.
    std::size_t take = pieces.remaining_bytes() == 0
                           ? content.size() - done
                           : pieces.ConsumeIntegralInRange<std::size_t>(0, 3 * LineOutput::kBufferSize / 2);
    if (take > content.size() - done) take = content.size() - done;
    Check(writer.Write(content.data() + done, take).Ok(), "write");
    done += take;
    if (pieces.ConsumeBool()) Check(writer.Flush().Ok(), "flush");
  }
  Check(writer.Close().Ok(), "close");
  Check(file.Holds(content), "written content");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The files live for the whole run: each holds its buffer.
  static const MemoryFile file;
  static LineInput text("FUZZ", 200);
  static LineInput configuration("FUZZ", 1720);
  static LineOutput output("FUZZ");
  FuzzedDataProvider provider(data, size);
  // The first bytes say how the content is cut when written; the rest is
  // the content. One input in eight puts the content behind the filler,
  // its first bytes (up to 256) before the buffer's end.
  const uint8_t repeat = provider.ConsumeIntegral<uint8_t>();
  std::string cuts = provider.ConsumeBytesAsString(8);
  const std::string content = provider.ConsumeRemainingBytesAsString();
  const bool behindFiller = (repeat & 0xE0) == 0xE0 && !content.empty();
  static std::string whole;  // kept: a fresh quarter megabyte each run costs more than the reading
  whole.clear();
  ExpectedRecords text200, text1720;
  if (behindFiller) {
    text200.MakeFiller(LineInput::kBufferSize - content.size() % 257, whole);
    text1720 = text200;
  }
  whole += content;
  file.Replace(whole);
  // A column's width, at most the record length.
  const std::size_t keep = static_cast<std::size_t>(repeat & 0x1F) * 8;
  // Behind the filler, one way of reading at one record length, as the
  // input chooses; otherwise every way at both.
  unsigned textWays = kEveryWay;
  unsigned configurationWays = kEveryWay;
  if (behindFiller) {
    const unsigned way = 1u << (cuts.empty() ? 0 : static_cast<uint8_t>(cuts[0]) % 3);
    const bool atText = (content.size() / 257) % 2 == 0;
    textWays = atText ? way : 0;
    configurationWays = atText ? 0 : way;
  }
  // Each quick-reading kernel in turn, as the content's size picks it (one
  // the processor lacks reads as the best it has); taken at the opening.
  const ScanKernel kernel = static_cast<ScanKernel>(content.size() % 3);
  text.UseScanKernel(kernel);
  configuration.UseScanKernel(kernel);
  if (textWays != 0) {
    text200.content = testing::ModelRecords(content, 200);
    ReadAll(text, file, text200, std::min<std::size_t>(keep, 200), textWays);
  }
  if (configurationWays != 0) {
    text1720.content = testing::ModelRecords(content, 1720);
    ReadAll(configuration, file, text1720, keep, configurationWays);
  }
  FuzzedDataProvider pieces(reinterpret_cast<const uint8_t*>(cuts.data()), cuts.size());
  WriteInPieces(output, file, whole, pieces);
  return 0;
}
