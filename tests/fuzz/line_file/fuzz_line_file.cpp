// Line-sequential files at both record lengths the program uses (200 for
// the text, 1720 for the configuration): the records read from any content,
// whole, clipped, loosely and in batches, are the ones the byte-at-a-time
// reading rules give, and the same content written in pieces of any size
// comes back unchanged.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../../unit/support/line_reading_model.h"
#include "platform/line_file.h"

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
  std::string Content() const {
    std::string bytes;
    char buf[65536];
    ssize_t n;
    off_t at = 0;
    while ((n = ::pread(fd, buf, sizeof buf, at)) > 0) {
      bytes.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return bytes;
  }
};

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "line file: %s\n", what);
    std::abort();
  }
}

const std::string kSpaces(1720, ' ');

void ReadAll(LineSequentialFile& reader, const MemoryFile& file, const std::string& content, std::size_t keep) {
  const std::size_t width = reader.RecordLength();
  const std::vector<testing::ModelRecord> expected = testing::ModelRecords(content, width);
  reader.nameField.Assign(file.name);
  Check(reader.OpenInput().Ok(), "open");
  // Exactly the record length, so a store past it is an overflow.
  const std::unique_ptr<char[]> record(new char[width]);
  std::size_t n = 0;
  for (;;) {
    const FileStatus status = reader.ReadRecord(record.get());
    if (status.AtEnd()) break;
    Check(status.Ok(), "read status");
    Check(n < expected.size(), "more records than the content holds");
    const std::string& text = expected[n].text;
    Check(reader.LastRecordLength() == text.size(), "record length");
    Check(std::memcmp(record.get(), text.data(), text.size()) == 0, "record text");
    Check(std::memcmp(record.get() + text.size(), kSpaces.data(), width - text.size()) == 0, "record padding");
    ++n;
  }
  Check(n == expected.size(), "fewer records than the content holds");
  Check(reader.ReadRecord(record.get()).AtEnd(), "reading past the end");

  // Clipped to `keep` characters, into exactly that much room: the same
  // records, their first characters only.
  Check(reader.OpenInput().Ok(), "open again");
  const std::unique_ptr<char[]> shown(new char[keep == 0 ? 1 : keep]);
  n = 0;
  for (FileStatus status; !(status = reader.ReadRecordClipped(shown.get(), keep)).AtEnd(); ++n) {
    Check(status.Ok(), "clipped read status");
    Check(n < expected.size(), "more clipped records than the content holds");
    const std::string& text = expected[n].text;
    Check(reader.LastRecordLength() == text.size(), "clipped record length");
    Check(std::memcmp(shown.get(), text.data(), std::min(keep, text.size())) == 0, "clipped record text");
  }
  Check(n == expected.size(), "fewer clipped records than the content holds");

  // Loosely, in batches of up to four at a stride of exactly what each
  // may write, then one at a time where a batch stops short: the same
  // records, and a store past the last place's spill is an overflow.
  Check(reader.OpenInput().Ok(), "open for loose reading");
  const std::size_t stride = keep + LineSequentialFile::kLooseSpill;
  constexpr std::size_t kBatch = 4;
  const std::unique_ptr<char[]> places(new char[kBatch * stride]);
  uint16_t lengths[kBatch];
  auto checkLoose = [&](const char* place, std::size_t length) {
    Check(n < expected.size(), "more loose records than the content holds");
    const std::string& text = expected[n].text;
    Check(length == text.size(), "loose record length");
    Check(std::memcmp(place, text.data(), std::min(keep, text.size())) == 0, "loose record text");
    ++n;
  };
  n = 0;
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
  reader.Close();
}

void WriteInPieces(LineSequentialFile& writer, const MemoryFile& file, const std::string& content,
                   FuzzedDataProvider& pieces) {
  writer.nameField.Assign(file.name);
  Check(writer.OpenOutput().Ok(), "open for writing");
  std::size_t done = 0;
  while (done < content.size()) {
    // Once the cuts run out, the rest goes in one piece.
    std::size_t take = pieces.remaining_bytes() == 0
                           ? content.size() - done
                           : pieces.ConsumeIntegralInRange<std::size_t>(0, 3 * LineSequentialFile::kBufferSize / 2);
    if (take > content.size() - done) take = content.size() - done;
    Check(writer.Write(content.data() + done, take).Ok(), "write");
    done += take;
    if (pieces.ConsumeBool()) Check(writer.Flush().Ok(), "flush");
  }
  Check(writer.Close().Ok(), "close");
  Check(file.Content() == content, "written content");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The files live for the whole run: each holds its buffer.
  static const MemoryFile file;
  static LineSequentialFile text("FUZZ", 200);
  static LineSequentialFile configuration("FUZZ", 1720);
  FuzzedDataProvider provider(data, size);
  // The first bytes say how the content is cut when written; the rest is
  // the content. Now and then a short content is repeated so that lines
  // cross the reader's buffer.
  const uint8_t repeat = provider.ConsumeIntegral<uint8_t>();
  std::string cuts = provider.ConsumeBytesAsString(8);
  std::string content = provider.ConsumeRemainingBytesAsString();
  if ((repeat & 0xE0) == 0xE0 && !content.empty()) {
    const std::string once = content;
    while (content.size() < LineSequentialFile::kBufferSize + 300) content += once;
  }
  file.Replace(content);
  // A column's width, at most the record length.
  const std::size_t keep = static_cast<std::size_t>(repeat & 0x1F) * 8;
  ReadAll(text, file, content, std::min<std::size_t>(keep, 200));
  ReadAll(configuration, file, content, keep);
  FuzzedDataProvider pieces(reinterpret_cast<const uint8_t*>(cuts.data()), cuts.size());
  WriteInPieces(text, file, content, pieces);
  return 0;
}
