#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/line_reading_model.h"
#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::TempDirectory;

std::string Status(FileStatus s) { return std::string(s.code, 2); }
std::string ErrorStatus(int error) { return std::string{'9', static_cast<char>(error)}; }

// Reads every record until the status is no longer success.
std::vector<std::string> ReadAll(LineSequentialFile& file, FileStatus& last) {
  std::vector<std::string> records;
  std::string record(file.RecordLength(), '?');
  for (int guard = 0; guard < 10000; ++guard) {
    last = file.ReadRecord(record.data());
    if (!last.Ok()) break;
    records.push_back(record);
  }
  return records;
}

std::string Padded(std::string s, std::size_t length) {
  s.resize(length, ' ');
  return s;
}

struct ReadCase {
  const char* what;
  std::string content;
  std::size_t recordLength;
  std::vector<std::string> records;   // before padding
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class LineFileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineFileReading, RecordsThenEndOfFile) {
  const ReadCase& c = GetParam();
  TempDirectory dir;
  LineSequentialFile file("XELRCD", c.recordLength);
  file.nameField.Assign(dir.Write("IN.TXT", c.content));
  ASSERT_EQ(Status(file.OpenInput()), "00");
  FileStatus last;
  const std::vector<std::string> records = ReadAll(file, last);
  std::vector<std::string> expected;
  for (const std::string& r : c.records) expected.push_back(Padded(r, c.recordLength));
  EXPECT_EQ(records, expected);
  EXPECT_EQ(Status(last), "10");
  char again[8];
  EXPECT_EQ(Status(file.ReadRecord(again)), "10") << "end of file stays end of file";
  EXPECT_EQ(Status(file.Close()), "00");
  EXPECT_FALSE(file.IsOpen());
}

const std::string k200(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Rules, LineFileReading,
    ::testing::Values(
        ReadCase{"CrLf", "ab\r\ncd\r\n", 10, {"ab", "cd"}},
        ReadCase{"BareLf", "ab\ncd\n", 10, {"ab", "cd"}},
        ReadCase{"CrInsideLineDropped", "a\rb\r\r\n", 10, {"ab"}},
        ReadCase{"EmptyLines", "\n\n\r\n", 10, {"", "", ""}},
        ReadCase{"TabToNextMultipleOf8", "a\tb\n\tc\n1234567\td\n12345678\te\n", 20,
                 {"a       b", "        c", "1234567 d", "12345678        e"}},
        ReadCase{"TabAcrossRecordEnd", "123456789\tX\n", 10, {"123456789 ", "X"}},
        ReadCase{"CtrlZEndsFile", "ab\ncd\x1A" "ef\ngh\n", 10, {"ab", "cd"}},
        ReadCase{"CtrlZFirst", "\x1A" "ab\n", 10, {}},
        ReadCase{"LongLineContinues", "0123456789ABC\nZ\n", 10, {"0123456789", "ABC", "Z"}},
        ReadCase{"ExactlyRecordLength", "0123456789\nZ\n", 10, {"0123456789", "Z"}},
        ReadCase{"ExactlyRecordLengthCrLf", "0123456789\r\nZ\n", 10, {"0123456789", "Z"}},
        ReadCase{"TwiceRecordLength", "0123456789abcdefghij\nZ\n", 10, {"0123456789", "abcdefghij", "Z"}},
        ReadCase{"Exactly200", k200 + "\n" + "next\n", 200, {k200, "next"}},
        ReadCase{"201Of200", k200 + "y\n", 200, {k200, "y"}},
        ReadCase{"EmptyFile", "", 10, {}},
        ReadCase{"NulByteKept", std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
        ReadCase{"NoFinalLineEnd", "ab\ncd", 10, {"ab", "cd"}},
        ReadCase{"OnlyCrAtEnd", "ab\r", 10, {"ab"}},
        // Carriage returns are dropped: after the last line end they start no line.
        ReadCase{"CrAfterLastLineEnd", "ab\n\r\r", 10, {"ab"}},
        ReadCase{"CrOnly", "\r", 10, {}},
        ReadCase{"CrBeforeCtrlZ", "ab\n\r\x1A" "cd\n", 10, {"ab"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

TEST(LineFile, LinesAcrossTheReadBuffer) {
  // More than one buffer of 99-character lines, so some line is split
  // between two refills.
  std::string content;
  std::vector<std::string> lines;
  for (int i = 0; content.size() < LineSequentialFile::kBufferSize * 2 + 500; ++i) {
    std::string line = std::to_string(i);
    line.resize(99, static_cast<char>('a' + i % 26));
    lines.push_back(line);
    content += line + (i % 2 ? "\r\n" : "\n");
  }
  TempDirectory dir;
  LineSequentialFile file("XELRCD", 200);
  file.nameField.Assign(dir.Write("BIG.TXT", content));
  ASSERT_TRUE(file.OpenInput().Ok());
  FileStatus last;
  const std::vector<std::string> records = ReadAll(file, last);
  ASSERT_EQ(records.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(records[i], Padded(lines[i], 200)) << i;
  EXPECT_TRUE(last.AtEnd());
}

// A last line without a line end, behind a full buffer of empty lines:
// the line ends left in the buffer by the read before are no part of it,
// whatever its length against the blocks reading looks at.
TEST(LineFile, LastLineWithoutLineEndIgnoresWhatTheBufferHeldBefore) {
  TempDirectory dir;
  const std::string full(LineSequentialFile::kBufferSize, '\n');
  for (const std::size_t length : {1, 2, 15, 16, 17, 62, 63, 64, 65, 100, 126, 127, 128, 129, 150}) {
    SCOPED_TRACE("last line of " + std::to_string(length));
    const std::string last(length, 'z');
    LineSequentialFile file("XELRCD", 200);
    // "x" is read as the buffer is filled again; the last line then starts
    // inside the new data.
    file.nameField.Assign(dir.Write("TAIL.TXT", full + "x\n" + last));
    ASSERT_TRUE(file.OpenInput().Ok());
    std::string record(200 + LineSequentialFile::kLooseSpill, '?');
    std::size_t lines = 0;
    FileStatus status;
    std::string lastText;
    while ((status = file.ReadRecordLoose(record.data(), 200)).Ok() && lines <= full.size() + 2) {
      ++lines;
      lastText = record.substr(0, file.LastRecordLength());
    }
    EXPECT_TRUE(status.AtEnd());
    EXPECT_EQ(lines, full.size() + 2);
    EXPECT_EQ(lastText, last);
  }
}

// Random text of the pieces that reading treats specially (tab runs, CR,
// LF, CR LF, form feeds and other controls, bytes above 0x7F, lines near
// and past both record lengths), read with the buffered reader at both
// record lengths: the records are the ones the plain byte rules give.
std::string RandomText(std::mt19937& random, std::size_t size, bool endMark) {
  std::string text;
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  while (text.size() < size) {
    switch (pick(12)) {
      case 0: text.append(static_cast<std::size_t>(pick(30)), '\t'); break;
      case 1: text += '\r'; break;
      case 2: case 3: text += '\n'; break;
      case 4: text += "\r\n"; break;
      case 5: text += static_cast<char>(pick(32)); break;   // 0x1A only as below
      case 6: text += static_cast<char>(0x80 + pick(128)); break;
      case 7: text.append(static_cast<std::size_t>(196 + pick(8)), 'w'); break;
      case 8: text.append(static_cast<std::size_t>(1716 + pick(8)), 'W'); break;
      default: {
        const std::size_t n = static_cast<std::size_t>(pick(90));
        for (std::size_t k = 0; k < n; ++k) text += static_cast<char>('!' + pick(94));
      }
    }
  }
  for (char& c : text)
    if (c == '\x1a') c = '\x1b';
  if (endMark) text.insert(text.size() - static_cast<std::size_t>(pick(100)), 1, '\x1a');
  return text;
}

// Text as programs are written, which reading takes in its quickest way:
// lines indented by tabs, ending in LF or CR LF, their lengths around the
// 64 and 128 bytes read at once and the record's end, now and then a tab,
// a CR or a form feed inside a line.
std::string RandomProgramText(std::mt19937& random, std::size_t size, std::size_t width) {
  std::string text;
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int lengths[] = {0, 1, 15, 16, 17, 47, 63, 64, 65, 72, 80, 127, 128, 129, 191, 192, 193};
  while (text.size() < size) {
    text.append(static_cast<std::size_t>(pick(4) == 0 ? pick(12) : 0), '\t');
    int n = pick(3) == 0 ? std::max(lengths[pick(17)] + pick(3) - 1, 0) : pick(90);
    if (pick(20) == 0) n = static_cast<int>(width) - pick(3);
    for (int k = 0; k < n; ++k) text += static_cast<char>('!' + pick(94));
    if (pick(30) == 0) text.insert(text.size() - static_cast<std::size_t>(pick(n + 1)), 1, "\t\r\f"[pick(3)]);
    text += pick(4) == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(LineFile, RandomTextReadsAsTheByteRulesSay) {
  TempDirectory dir;
  std::mt19937 random(1213);
  for (int round = 0; round < 24; ++round) {
    const std::size_t size = LineSequentialFile::kBufferSize * 2 + 700;
    const std::string content =
        round % 2 == 1 ? RandomProgramText(random, size, round % 4 == 1 ? 200 : 1720)
                       : RandomText(random, size, round % 4 == 2);
    const std::string path = dir.Write("RANDOM.TXT", content);
    for (const std::size_t width : {std::size_t{200}, std::size_t{1720}}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", record length " + std::to_string(width));
      const std::vector<testing::ModelRecord> expected = testing::ModelRecords(content, width);
      LineSequentialFile file("XELRCD", width);
      file.nameField.Assign(path);
      ASSERT_TRUE(file.OpenInput().Ok());
      std::string record(width, '?');
      std::size_t n = 0;
      for (FileStatus status; (status = file.ReadRecord(record.data())).Ok(); ++n) {
        ASSERT_LT(n, expected.size());
        ASSERT_EQ(file.LastRecordLength(), expected[n].text.size()) << "record " << n;
        ASSERT_EQ(record, Padded(expected[n].text, width)) << "record " << n;
        if (file.LastRecordPlain()) {
          for (const char c : record) ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "record " << n;
        }
      }
      EXPECT_TRUE(file.Status().AtEnd());
      EXPECT_EQ(n, expected.size());

      // Clipped to a column: the same records, only their first `keep`
      // characters stored, nothing after them touched (no padding). Loose:
      // the same text, nothing touched from keep + kLooseSpill on.
      const std::size_t keep = std::vector<std::size_t>{0, 1, 72, 80, width - 1, width}[round % 6];
      for (const bool loose : {false, true}) {
        const char* const how = loose ? "loose record " : "clipped record ";
        const std::size_t size = width + LineSequentialFile::kLooseSpill + 8;
        std::string shown(size, '?');
        auto read = [&] {
          return loose ? file.ReadRecordLoose(shown.data(), keep) : file.ReadRecordClipped(shown.data(), keep);
        };
        ASSERT_TRUE(file.OpenInput().Ok());
        n = 0;
        for (FileStatus status; (status = read()).Ok(); ++n) {
          ASSERT_LT(n, expected.size());
          const std::string& text = expected[n].text;
          ASSERT_EQ(file.LastRecordLength(), text.size()) << how << n;
          const std::size_t stored = std::min(keep, text.size());
          ASSERT_EQ(shown.substr(0, stored), text.substr(0, stored)) << how << n;
          const std::size_t untouched = loose ? keep + LineSequentialFile::kLooseSpill : stored;
          ASSERT_EQ(shown.substr(untouched), std::string(size - untouched, '?')) << how << n;
          if (file.LastRecordPlain()) {
            for (std::size_t k = 0; k < stored; ++k) ASSERT_GE(static_cast<unsigned char>(shown[k]), 0x20) << how << n;
          }
          shown.assign(size, '?');
        }
        EXPECT_TRUE(file.Status().AtEnd());
        EXPECT_EQ(n, expected.size());
      }

      // Several at a time while they are plain, each in its own place at a
      // stride: the same text, nothing past the spill; a batch cut short
      // leaves the next record to ReadRecordLoose.
      {
        const std::size_t stride = width + LineSequentialFile::kLooseSpill + 8;
        constexpr std::size_t kMost = 5;
        std::string places(stride * kMost, '?');
        uint16_t lengths[kMost];
        auto check = [&](std::size_t slot, std::size_t length) {
          ASSERT_LT(n, expected.size());
          const std::string& text = expected[n].text;
          ASSERT_EQ(length, text.size()) << "batch record " << n;
          const std::string place = places.substr(slot * stride, stride);
          const std::size_t stored = std::min(keep, text.size());
          ASSERT_EQ(place.substr(0, stored), text.substr(0, stored)) << "batch record " << n;
          const std::size_t untouched = keep + LineSequentialFile::kLooseSpill;
          ASSERT_EQ(place.substr(untouched), std::string(stride - untouched, '?')) << "batch record " << n;
          ++n;
        };
        ASSERT_TRUE(file.OpenInput().Ok());
        n = 0;
        std::size_t batched = 0;
        for (;;) {
          const std::size_t want = 1 + random() % kMost;
          const std::size_t got = file.ReadPlainRecords(places.data(), stride, want, keep, lengths);
          ASSERT_LE(got, want);
          for (std::size_t i = 0; i < got; ++i) check(i, lengths[i]);
          batched += got;
          places.assign(stride * kMost, '?');
          if (got == want) continue;
          if (!file.ReadRecordLoose(places.data(), keep).Ok()) break;
          check(0, file.LastRecordLength());
          places.assign(stride * kMost, '?');
        }
        EXPECT_TRUE(file.Status().AtEnd());
        EXPECT_EQ(n, expected.size());
        EXPECT_GT(batched, 0u);
      }
    }
  }
}

// Whether a full record's line goes on: only when more of it follows
// before its line end.
TEST(LineFile, AFullRecordSaysWhetherItsLineContinues) {
  TempDirectory dir;
  LineSequentialFile file("XELCTL", 4);
  file.nameField.Assign(dir.Write("IN.TXT", "abcd\nabcdef\nab\nabcd\r\r\nabcde"));
  ASSERT_TRUE(file.OpenInput().Ok());
  char record[4];
  const bool expected[] = {false, true, false, false, false, true, false};
  for (bool continues : expected) {
    ASSERT_TRUE(file.ReadRecord(record).Ok());
    EXPECT_EQ(file.LastRecordContinues(), continues) << std::string(record, 4);
  }
  EXPECT_TRUE(file.ReadRecord(record).AtEnd());
  EXPECT_FALSE(file.LastRecordContinues());
}

TEST(LineFile, OpenAndUseFailuresLeaveSystemErrorStatus) {
  TempDirectory dir;
  LineSequentialFile file("XELCNF", 1720);
  char record[1720];

  file.nameField.Assign(dir.Path("MISSING.CFG"));
  EXPECT_EQ(Status(file.OpenInput()), ErrorStatus(ENOENT));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Status(file.ReadRecord(record)), ErrorStatus(EBADF)) << "read of a file not open";

  file.nameField.Assign(dir.MakeDirectory("ADIR"));
  EXPECT_EQ(Status(file.OpenInput()), ErrorStatus(EISDIR));
  EXPECT_FALSE(file.IsOpen());

  // Devices and sockets are no text: one would be read for ever. They are
  // not found.
  const std::string socketPath = dir.Path("SOCK");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const std::string& name : {std::string("/dev/zero"), std::string("/dev/null"), socketPath}) {
    file.nameField.Assign(name);
    EXPECT_EQ(Status(file.OpenInput()), ErrorStatus(ENOENT)) << name;
    EXPECT_FALSE(file.IsOpen()) << name;
  }
  ::close(listening);

  file.nameField.Assign(dir.Path("NODIR/OUT.PRT"));
  EXPECT_EQ(Status(file.OpenOutput()), ErrorStatus(ENOENT));

  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  EXPECT_EQ(Status(file.ReadRecord(record)), ErrorStatus(EBADF)) << "read of an output file";
  ASSERT_TRUE(file.Close().Ok());
  file.nameField.Assign(dir.Write("IN.TXT", "x\n"));
  ASSERT_TRUE(file.OpenInput().Ok());
  EXPECT_EQ(Status(file.Write("y", 1)), ErrorStatus(EBADF)) << "write to an input file";
}

TEST(LineFile, NameIsTakenWithoutTrailingSpaces) {
  TempDirectory dir;
  dir.Write("A.TXT", "hello\n");
  LineSequentialFile file("XELRCD", 200);
  file.nameField.Assign(dir.Path("A.TXT") + "     ");
  EXPECT_TRUE(file.OpenInput().Ok());
}

TEST(LineFile, FifoWithoutWriterReadsAsEmpty) {
  TempDirectory dir;
  const std::string fifo = dir.Path("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);   // a regression would otherwise wait for a writer for ever
  LineSequentialFile file("XELRCD", 200);
  file.nameField.Assign(fifo);
  ASSERT_TRUE(file.OpenInput().Ok());
  char record[200];
  EXPECT_EQ(Status(file.ReadRecord(record)), "10");
  ::alarm(0);
}

// Where only an ordinary file will do, nothing else is opened, a FIFO
// included: neither one nobody writes to nor one whose writer is there.
TEST(LineFile, OrdinaryInputRefusesAllButOrdinaryFiles) {
  TempDirectory dir;
  const std::string fifo = dir.Path("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);   // a regression would otherwise wait for a writer for ever
  const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  struct Case {
    std::string name;
    std::string status;
  } cases[] = {
      {fifo, ErrorStatus(ESPIPE)},
      {dir.MakeDirectory("ADIR"), ErrorStatus(EISDIR)},
      {"/dev/zero", ErrorStatus(ENOENT)},
      {dir.Path("MISSING.CFG"), ErrorStatus(ENOENT)},
      {dir.Write("A.CFG", "record\n"), "00"},
  };
  LineSequentialFile file("XELCNF", 1720);
  for (const Case& c : cases) {
    file.nameField.Assign(c.name);
    EXPECT_EQ(Status(file.OpenOrdinaryInput()), c.status) << c.name;
    EXPECT_EQ(file.IsOpen(), c.status == "00") << c.name;
  }
  ::close(holder);
  ::close(writer);
  ::alarm(0);
}

TEST(LineFile, FifoWithoutReaderIsRefusedAsOutput) {
  TempDirectory dir;
  const std::string fifo = dir.Path("DOVRIN.PRT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);   // a regression would otherwise wait for a reader for ever
  LineSequentialFile file("XELOUT", 200);
  file.nameField.Assign(fifo);
  EXPECT_EQ(Status(file.OpenOutput()), ErrorStatus(ENXIO));
  EXPECT_FALSE(file.IsOpen());

  // With a reader the FIFO is an ordinary output whose writes wait as usual.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(file.OpenOutput().Ok());
  ASSERT_TRUE(file.Write("ab", 2).Ok());
  ASSERT_TRUE(file.Close().Ok());
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_STREQ(got, "ab");
  ::close(reader);
  ::alarm(0);
}

TEST(LineFile, WritingReachesTheFileIntactAcrossBuffers) {
  TempDirectory dir;
  std::string expected;
  for (int i = 0; expected.size() < LineSequentialFile::kBufferSize * 3; ++i)
    expected += "line " + std::to_string(i) + "\r\n";
  LineSequentialFile file("XELOUT", 200);
  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  // In pieces of varying size, one larger than the buffer.
  std::size_t pos = 0;
  for (std::size_t piece : {std::size_t{7}, LineSequentialFile::kBufferSize + 3, std::size_t{1}}) {
    ASSERT_TRUE(file.Write(expected.data() + pos, piece).Ok());
    pos += piece;
  }
  ASSERT_TRUE(file.Write(expected.data() + pos, expected.size() - pos).Ok());
  ASSERT_TRUE(file.Close().Ok());
  EXPECT_EQ(testing::ReadWholeFile(dir.Path("OUT.PRT")), expected);

  // Opening for output again empties the file.
  ASSERT_TRUE(file.OpenOutput().Ok());
  ASSERT_TRUE(file.Write("X", 1).Ok());
  ASSERT_TRUE(file.Close().Ok());
  EXPECT_EQ(testing::ReadWholeFile(dir.Path("OUT.PRT")), "X");
}

// An output that has stalled past its limit once is not waited for
// again: every later buffer would hold the run up for the whole limit.
// What it still takes at once it gets, so one that wakes up goes on.
// Lines framed in the buffer (Reserve, Commit, MarkLineEnd) to an
// ordinary file: each time the buffer makes room the file grows by whole
// pages, also after a Flush left it at an odd size, and nothing is lost
// or doubled at the cuts.
TEST(LineFile, OrdinaryFileOutputGrowsByWholePages) {
  TempDirectory dir;
  LineSequentialFile file("XELOUT", 200);
  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  std::mt19937 random(77);
  std::string expected;
  int growths = 0;
  off_t size = 0;
  auto line = [&](int i) {
    std::string text = "line " + std::to_string(i) + " " + std::string(random() % 190, 'x') + "\r\n";
    char* room = file.Reserve(text.size());
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(file.Status().Ok());
    std::memcpy(room, text.data(), text.size());
    file.Commit(text.size());
    file.MarkLineEnd();
    expected += text;
    struct stat st;
    ASSERT_EQ(::fstat(file.Descriptor(), &st), 0);
    if (st.st_size != size) {
      ++growths;
      EXPECT_EQ(st.st_size % 4096, 0) << "after line " << i;
      size = st.st_size;
    }
  };
  int i = 0;
  for (; expected.size() < LineSequentialFile::kBufferSize * 3; ++i) line(i);
  ASSERT_TRUE(file.Flush().Ok());
  struct stat st;
  ASSERT_EQ(::fstat(file.Descriptor(), &st), 0);
  ASSERT_NE(st.st_size % 4096, 0) << "the test wants a Flush that leaves an odd size";
  size = st.st_size;
  for (; expected.size() < LineSequentialFile::kBufferSize * 6; ++i) line(i);
  ASSERT_TRUE(file.Close().Ok());
  EXPECT_GE(growths, 4);
  EXPECT_EQ(testing::ReadWholeFile(dir.Path("OUT.PRT")), expected);
}

// Whether a long output to a file in dir has disk space set aside ahead.
bool SpaceCanBeSetAsideIn(const TempDirectory& dir) {
  const int probe = ::open(dir.Path("PROBE").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (probe < 0) return false;
  const bool reserving = GivesBackSpaceSetAside(probe) && ::fallocate(probe, FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
  ::close(probe);
  return reserving;
}

// Lines of varied length, written as the print engine writes them, until
// the output holds at least `bytes`; what was written is added to `expected`.
void WriteLinesUpTo(LineSequentialFile& file, std::size_t bytes, std::string& expected) {
  for (int i = 0; expected.size() < bytes; ++i) {
    const std::string text = "line " + std::to_string(i) + std::string(i % 150, 'x') + "\r\n";
    char* room = file.Reserve(text.size());
    ASSERT_NE(room, nullptr);
    std::memcpy(room, text.data(), text.size());
    file.Commit(text.size());
    file.MarkLineEnd();
    expected += text;
  }
}

// A long output to an ordinary file has disk space set aside ahead of
// what it wrote (where the file system offers that), and none of it is
// left past the end once the file is closed or the stream ended on a
// signal; the file holds exactly what was written either way.
TEST(LineFile, LongOrdinaryFileOutputGivesBackTheSpaceSetAside) {
  TempDirectory dir;
  const bool reserving = SpaceCanBeSetAsideIn(dir);
  auto diskBytes = [](int fd, off_t& size) {
    struct stat st;
    EXPECT_EQ(::fstat(fd, &st), 0);
    size = st.st_size;
    return static_cast<long long>(st.st_blocks) * 512;
  };
  for (const bool onSignal : {false, true}) {
    SCOPED_TRACE(onSignal ? "ended as on a signal" : "closed");
    LineSequentialFile file("XELOUT", 200);
    file.nameField.Assign(dir.Path("OUT.PRT"));
    ASSERT_TRUE(file.OpenOutput().Ok());
    std::string expected;
    WriteLinesUpTo(file, LineSequentialFile::kBufferSize * 3, expected);
    off_t size = 0;
    const long long held = diskBytes(file.Descriptor(), size);
    ASSERT_GT(size, 0);
    if (reserving) {
      EXPECT_GT(held, size + (4 << 20)) << "no space set aside ahead";
    }
    if (onSignal) {
      EXPECT_TRUE(file.EndWithin("RESET\r\n", 7, 2000, 400));
      expected += "RESET\r\n";
      EXPECT_LT(diskBytes(file.Descriptor(), size), size + (1 << 20)) << "space left past the end";
      file.Close();
    } else {
      ASSERT_TRUE(file.Close().Ok());
    }
    const int fd = ::open(dir.Path("OUT.PRT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_LT(diskBytes(fd, size), size + (1 << 20)) << "space left past the end";
    ::close(fd);
    EXPECT_EQ(static_cast<std::size_t>(size), expected.size());
    EXPECT_TRUE(testing::ReadWholeFile(dir.Path("OUT.PRT")) == expected) << "the file differs from what was written";
  }
}

// A file-size limit ends the program at the write that meets it
// (SIGXFSZ) with no close to give back what was set aside: the space set
// aside never reaches past the limit, so none is left past the end.
TEST(LineFile, OutputEndedByTheFileSizeLimitHoldsNoSpacePastItsEnd) {
  TempDirectory dir;
  if (!SpaceCanBeSetAsideIn(dir)) GTEST_SKIP() << "no disk space set aside on this file system";
  const rlim_t limit = (3 << 20) + 1000;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0}, fileSize{limit, limit};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    LineSequentialFile file("XELOUT", 200);
    file.nameField.Assign(dir.Path("OUT.PRT"));
    if (!file.OpenOutput().Ok()) ::_exit(2);
    std::string expected;
    WriteLinesUpTo(file, 2 * limit, expected);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "wait status " << status;
  struct stat st;
  ASSERT_EQ(::stat(dir.Path("OUT.PRT").c_str(), &st), 0);
  EXPECT_EQ(static_cast<rlim_t>(st.st_size), limit);
  EXPECT_LT(static_cast<long long>(st.st_blocks) * 512, st.st_size + (1 << 20)) << "space left past the end";
}

TEST(LineFile, AnOutputThatStalledIsNotWaitedForAgain) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  LineSequentialFile file("XELOUT", 200);
  ASSERT_TRUE(file.AttachOutput(fds[1]).Ok());
  constexpr int kLimitMs = 1500;
  file.SetStallLimit(kLimitMs);
  const std::string big(LineSequentialFile::kBufferSize, 'z');
  auto flushMs = [&](FileStatus& status) {
    timespec start, end;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    status = file.Write(big.data(), big.size());
    if (status.Ok()) status = file.Flush();
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    return (end.tv_sec - start.tv_sec) * 1000L + (end.tv_nsec - start.tv_nsec) / 1000000L;
  };
  FileStatus status;
  // The peer reads nothing: the socket fills, the first flush waits the limit.
  EXPECT_GE(flushMs(status), kLimitMs - 100);
  EXPECT_EQ(Status(status), ErrorStatus(ETIMEDOUT));
  EXPECT_LT(flushMs(status), kLimitMs / 2) << "waited again";
  EXPECT_EQ(Status(status), ErrorStatus(ETIMEDOUT));
  // The peer reads again: what it takes at once goes out.
  char chunk[65536];
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (::read(fds[0], chunk, sizeof chunk) > 0) {
  }
  ASSERT_TRUE(file.Write("abc", 3).Ok());
  EXPECT_TRUE(file.Flush().Ok());
  EXPECT_EQ(::read(fds[0], chunk, sizeof chunk), 3);
  file.Close();
  ::close(fds[0]);
}

TEST(LineFile, FullDeviceGivesNoSpaceStatus) {
  LineSequentialFile file("XELOUT", 200);
  file.nameField.Assign("/dev/full");
  ASSERT_TRUE(file.OpenOutput().Ok());
  EXPECT_TRUE(file.Write("abc\r\n", 5).Ok()) << "still in the buffer";
  EXPECT_EQ(Status(file.Close()), ErrorStatus(ENOSPC));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.OpenOutput().Ok());
  const std::string big(LineSequentialFile::kBufferSize * 2, 'z');
  EXPECT_EQ(Status(file.Write(big.data(), big.size())), ErrorStatus(ENOSPC));
  file.Close();

  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(file.AttachOutput(fd).Ok());
  ASSERT_TRUE(file.Write("x", 1).Ok());
  EXPECT_EQ(Status(file.Flush()), ErrorStatus(ENOSPC));
  EXPECT_TRUE(file.Close().Ok()) << "the failed bytes were dropped at the flush";
}

TEST(FileErrorMessage, StatusShownAsTheSystemShowsIt) {
  struct Case {
    const char* name;
    FileStatus status;
    const char* text;
  };
  const Case cases[] = {
      {"XELCNF", FileStatus::FromErrno(13), "Error on file XELCNF, file status 9/013"},
      {"XELOUT", FileStatus::FromErrno(ENOSPC), "Error on file XELOUT, file status 9/028"},
      {"XELRCD", FileStatus::FromErrno(2), "Error on file XELRCD, file status 9/002"},
      {"XELRCD", FileStatus::FromErrno(4000), "Error on file XELRCD, file status 9/255"},
      {"XELRCD", FileStatus::FromErrno(0), "Error on file XELRCD, file status 9/255"},
      {"XELCNF", FileStatus::EndOfFile(), "Error on file XELCNF, file status 10"},
      {"XELCNF", FileStatus{{'4', '7'}}, "Error on file XELCNF, file status 47"},
  };
  for (const Case& c : cases) {
    const Text<80> message = FileErrorMessage(c.name, c.status);
    EXPECT_EQ(message.View(), Padded(c.text, 80));
  }
}

}  // namespace
}  // namespace dovrin

namespace dovrin {
namespace {

// The way out on a signal (EndWithin from the handler) while a flush
// waits for a slow reader: every byte reaches the reader exactly once, the
// flush goes on afterwards with what is left, and a partly buffered line
// never goes out. Each case: how long the reader waits before it drains
// the pipe, and what the handler adds as the last line.
LineSequentialFile* endedBySignal = nullptr;
const char* lastLineOnSignal = "";
bool endedWhole = false;
void EndOnSignal(int) {
  endedWhole = endedBySignal->EndWithin(lastLineOnSignal, std::strlen(lastLineOnSignal), 2000, 400);
}

struct SignalCase {
  const char* name;
  int drainAfterMs;         // the reader starts reading this long after the signal
  const char* lastLine;     // added by the handler
  bool partialLine;         // a line is being written when the signal comes
  bool whole;               // EndWithin sent everything
};

class LineFileSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LineFileSignal, SignalDuringFlushWritesNothingTwice) {
  const SignalCase& c = GetParam();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
  static LineSequentialFile file("XELOUT", 200);
  endedBySignal = &file;
  lastLineOnSignal = c.lastLine;
  endedWhole = false;
  ASSERT_TRUE(file.AttachOutput(pipeFds[1]).Ok());
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  file.HoldDuringWrites(usr1);
  struct sigaction action {}, previous{};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  std::string sent;
  for (int i = 0; sent.size() < 60000; ++i) sent += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(file.Write(sent.data(), sent.size()).Ok());
  file.MarkLineEnd();
  if (c.partialLine) {
    ASSERT_TRUE(file.Write("half a li", 9).Ok());
  }

  // The reader signals the writer once the flush has filled the pipe, then
  // drains it to the end.
  const pthread_t writer = ::pthread_self();
  std::string received;
  std::thread reader([&] {
    ::usleep(100 * 1000);
    ::pthread_kill(writer, SIGUSR1);
    ::usleep(static_cast<useconds_t>(c.drainAfterMs) * 1000);
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(n));
  });
  file.Flush();
  file.Close();
  reader.join();
  ::close(pipeFds[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(endedWhole, c.whole);
  // Whatever the handler could not send, the flush it interrupted sends
  // after it: the lines once each, in order, then the handler's last line
  // if it got out, then the rest of the buffer when the handler ended early.
  ASSERT_GE(received.size(), sent.size());
  EXPECT_TRUE(received.compare(0, sent.size(), sent) == 0);
  const std::string tail = received.substr(sent.size());
  if (c.whole) {
    EXPECT_EQ(tail, c.lastLine);
  }
  if (!c.partialLine) {
    EXPECT_EQ(tail.find("half"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineFileSignal,
    ::testing::Values(SignalCase{"ReaderDrainsSoon", 100, "", false, true},
                      SignalCase{"ClosingLineAfterTheLastWholeLine", 100, "RESET\r\n", true, true},
                      SignalCase{"ReaderStalledPastTheLimit", 1500, "RESET\r\n", true, false}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The way out on a signal that comes just after a flush to an ordinary
// file sent its whole pages, and gives up after sending part of what
// follows (here the file may grow by only 100 bytes more): the flush goes
// on with what is still unsent, and no byte reaches the file twice. The
// signal is raised by the flush's own write (a directory watch), so it is
// taken the moment that write is done.
int pagesWatchCalls = 0;
void EndAfterPagesSent(int) {
  struct stat st;
  ::fstat(endedBySignal->Descriptor(), &st);
  // Setting disk space aside before the pages go is a change to the
  // directory too: only the write that made the file grow counts.
  if (st.st_size == 0) return;
  if (pagesWatchCalls++ != 0) return;
  const rlimit lower{static_cast<rlim_t>(st.st_size) + 100, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &lower);
  endedWhole = endedBySignal->EndWithin("RESET\r\n", 7, 2000, 400);
  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &none);
}

TEST(LineFile, SignalThatGivesUpAfterTheFlushedPagesWritesNothingTwice) {
  TempDirectory dir;
  static LineSequentialFile file("XELOUT", 200);
  endedBySignal = &file;
  endedWhole = true;
  pagesWatchCalls = 0;
  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  std::string sent;
  for (int i = 0; sent.size() < LineSequentialFile::kBufferSize - 300; ++i) sent += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(file.Write(sent.data(), sent.size()).Ok());
  file.MarkLineEnd();

  const int watch = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(watch, 0);
  if (::fcntl(watch, F_SETSIG, SIGUSR1) != 0 || ::fcntl(watch, F_NOTIFY, DN_MODIFY | DN_MULTISHOT) != 0) {
    ::close(watch);
    GTEST_SKIP() << "no directory watch on this system";
  }
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  file.HoldDuringWrites(usr1);
  struct sigaction action {}, previous{}, previousXfsz{};
  action.sa_handler = EndAfterPagesSent;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousXfsz), 0);   // a write past the limit fails instead

  file.MakeRoom(400);
  ::close(watch);
  const std::string rest = "last\r\n";
  ASSERT_TRUE(file.Write(rest.data(), rest.size()).Ok());
  file.Close();
  ::sigaction(SIGUSR1, &previous, nullptr);
  ::sigaction(SIGXFSZ, &previousXfsz, nullptr);
  ASSERT_GE(pagesWatchCalls, 1);
  EXPECT_FALSE(endedWhole);
  const std::string written = testing::ReadWholeFile(dir.Path("OUT.PRT"));
  EXPECT_EQ(written.size(), sent.size() + rest.size());
  EXPECT_TRUE(written == sent + rest) << "the file differs from what was written";
}

}  // namespace
}  // namespace dovrin
