#include "platform/line_input.h"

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
#include "../support/scan_kernels.h"
#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::TempDirectory;

std::string Status(FileStatus s) { return std::string(s.code, 2); }
std::string ErrorStatus(int error) { return std::string{'9', static_cast<char>(error)}; }

// Reads every record until the status is no longer success.
std::vector<std::string> ReadAll(LineInput& file, FileStatus& last) {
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
  std::vector<std::string> records;  // before padding
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class LineFileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineFileReading, RecordsThenEndOfFile) {
  const ReadCase& c = GetParam();
  TempDirectory dir;
  LineInput file("XELRCD", c.recordLength);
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
        ReadCase{"CrLf", "ab\r\ncd\r\n", 10, {"ab", "cd"}}, ReadCase{"BareLf", "ab\ncd\n", 10, {"ab", "cd"}},
        ReadCase{"CrInsideLineDropped", "a\rb\r\r\n", 10, {"ab"}}, ReadCase{"EmptyLines", "\n\n\r\n", 10, {"", "", ""}},
        ReadCase{"TabToNextMultipleOf8",
                 "a\tb\n\tc\n1234567\td\n12345678\te\n",
                 20,
                 {"a       b", "        c", "1234567 d", "12345678        e"}},
        ReadCase{"TabAcrossRecordEnd", "123456789\tX\n", 10, {"123456789 ", "X"}},
        ReadCase{"CtrlZEndsFile",
                 "ab\ncd\x1A"
                 "ef\ngh\n",
                 10,
                 {"ab", "cd"}},
        ReadCase{"CtrlZFirst",
                 "\x1A"
                 "ab\n",
                 10,
                 {}},
        ReadCase{"LongLineContinues", "0123456789ABC\nZ\n", 10, {"0123456789", "ABC", "Z"}},
        ReadCase{"ExactlyRecordLength", "0123456789\nZ\n", 10, {"0123456789", "Z"}},
        ReadCase{"ExactlyRecordLengthCrLf", "0123456789\r\nZ\n", 10, {"0123456789", "Z"}},
        ReadCase{"TwiceRecordLength", "0123456789abcdefghij\nZ\n", 10, {"0123456789", "abcdefghij", "Z"}},
        ReadCase{"Exactly200", k200 + "\n" + "next\n", 200, {k200, "next"}},
        ReadCase{"201Of200", k200 + "y\n", 200, {k200, "y"}}, ReadCase{"EmptyFile", "", 10, {}},
        ReadCase{"NulByteKept", std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
        ReadCase{"NoFinalLineEnd", "ab\ncd", 10, {"ab", "cd"}}, ReadCase{"OnlyCrAtEnd", "ab\r", 10, {"ab"}},
        // Carriage returns are dropped: after the last line end they start no line.
        ReadCase{"CrAfterLastLineEnd", "ab\n\r\r", 10, {"ab"}}, ReadCase{"CrOnly", "\r", 10, {}},
        ReadCase{"CrBeforeCtrlZ",
                 "ab\n\r\x1A"
                 "cd\n",
                 10,
                 {"ab"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

TEST(LineInput, LinesAcrossTheReadBuffer) {
  // More than one buffer of 99-character lines, so some line is split
  // between two refills.
  std::string content;
  std::vector<std::string> lines;
  for (int i = 0; content.size() < LineInput::kBufferSize * 2 + 500; ++i) {
    std::string line = std::to_string(i);
    line.resize(99, static_cast<char>('a' + i % 26));
    lines.push_back(line);
    content += line + (i % 2 ? "\r\n" : "\n");
  }
  TempDirectory dir;
  LineInput file("XELRCD", 200);
  file.nameField.Assign(dir.Write("BIG.TXT", content));
  ASSERT_TRUE(file.OpenInput().Ok());
  FileStatus last;
  const std::vector<std::string> records = ReadAll(file, last);
  ASSERT_EQ(records.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(records[i], Padded(lines[i], 200)) << i;
  EXPECT_TRUE(last.AtEnd());
}

class LineInputUnderKernel : public ::testing::TestWithParam<ScanKernel> {};

// A last line without a line end, behind a full buffer of empty lines:
// the line ends left in the buffer by the read before are no part of it,
// whatever its length against the blocks reading looks at.
TEST_P(LineInputUnderKernel, LastLineWithoutLineEndIgnoresWhatTheBufferHeldBefore) {
  const ScanKernel kernel = GetParam();
  DOVRIN_SKIP_UNLESS_THE_PROCESSOR_HAS(kernel);
  TempDirectory dir;
  const std::string full(LineInput::kBufferSize, '\n');
  for (const std::size_t length : {1, 2, 15, 16, 17, 62, 63, 64, 65, 100, 126, 127, 128, 129, 150}) {
    SCOPED_TRACE("last line of " + std::to_string(length));
    const std::string last(length, 'z');
    LineInput file("XELRCD", 200);
    file.UseScanKernel(kernel);
    // "x" is read as the buffer is filled again; the last line then starts
    // inside the new data.
    file.nameField.Assign(dir.Write("TAIL.TXT", full + "x\n" + last));
    ASSERT_TRUE(file.OpenInput().Ok());
    std::string record(200 + LineInput::kLooseSpill, '?');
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
      case 2:
      case 3: text += '\n'; break;
      case 4: text += "\r\n"; break;
      case 5: text += static_cast<char>(pick(32)); break;  // 0x1A only as below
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

TEST_P(LineInputUnderKernel, RandomTextReadsAsTheByteRulesSay) {
  const ScanKernel kernel = GetParam();
  DOVRIN_SKIP_UNLESS_THE_PROCESSOR_HAS(kernel);
  TempDirectory dir;
  std::mt19937 random(1213);
  for (int round = 0; round < 24; ++round) {
    const std::size_t size = LineInput::kBufferSize * 2 + 700;
    const std::string content = round % 2 == 1 ? RandomProgramText(random, size, round % 4 == 1 ? 200 : 1720)
                                               : RandomText(random, size, round % 4 == 2);
    const std::string path = dir.Write("RANDOM.TXT", content);
    for (const std::size_t width : {std::size_t{200}, std::size_t{1720}}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", record length " + std::to_string(width));
      const std::vector<testing::ModelRecord> expected = testing::ModelRecords(content, width);
      LineInput file("XELRCD", width);
      file.UseScanKernel(kernel);
      ASSERT_EQ(file.Kernel(), kernel);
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
        const std::size_t size = width + LineInput::kLooseSpill + 8;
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
          const std::size_t untouched = loose ? keep + LineInput::kLooseSpill : stored;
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
        const std::size_t stride = width + LineInput::kLooseSpill + 8;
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
          const std::size_t untouched = keep + LineInput::kLooseSpill;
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
        // The generic kernel leaves every line to the general reader.
        if (kernel == ScanKernel::kGeneric) EXPECT_EQ(batched, 0u);
        else EXPECT_GT(batched, 0u);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LineInputUnderKernel, testing::EveryScanKernel(), testing::ScanKernelTestName);

// Whether a full record's line goes on: only when more of it follows
// before its line end.
TEST(LineInput, AFullRecordSaysWhetherItsLineContinues) {
  TempDirectory dir;
  LineInput file("XELCTL", 4);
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

TEST(LineInput, OpenAndUseFailuresLeaveSystemErrorStatus) {
  TempDirectory dir;
  LineInput file("XELCNF", 1720);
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

  // Reading an output or writing an input does not compile: the two are
  // of different types. A file read to its end and closed reads no more.
  file.nameField.Assign(dir.Write("IN.TXT", "x\n"));
  ASSERT_TRUE(file.OpenInput().Ok());
  ASSERT_TRUE(file.ReadRecord(record).Ok());
  ASSERT_TRUE(file.Close().Ok());
  EXPECT_EQ(Status(file.ReadRecord(record)), ErrorStatus(EBADF)) << "read of a file closed";
}

TEST(LineInput, NameIsTakenWithoutTrailingSpaces) {
  TempDirectory dir;
  dir.Write("A.TXT", "hello\n");
  LineInput file("XELRCD", 200);
  file.nameField.Assign(dir.Path("A.TXT") + "     ");
  EXPECT_TRUE(file.OpenInput().Ok());
}

TEST(LineInput, FifoWithoutWriterReadsAsEmpty) {
  TempDirectory dir;
  const std::string fifo = dir.Path("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);  // a regression would otherwise wait for a writer for ever
  LineInput file("XELRCD", 200);
  file.nameField.Assign(fifo);
  ASSERT_TRUE(file.OpenInput().Ok());
  char record[200];
  EXPECT_EQ(Status(file.ReadRecord(record)), "10");
  ::alarm(0);
}

// Where only an ordinary file will do, nothing else is opened, a FIFO
// included: neither one nobody writes to nor one whose writer is there.
TEST(LineInput, OrdinaryInputRefusesAllButOrdinaryFiles) {
  TempDirectory dir;
  const std::string fifo = dir.Path("PIPE");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);  // a regression would otherwise wait for a writer for ever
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
  LineInput file("XELCNF", 1720);
  for (const Case& c : cases) {
    file.nameField.Assign(c.name);
    EXPECT_EQ(Status(file.OpenOrdinaryInput()), c.status) << c.name;
    EXPECT_EQ(file.IsOpen(), c.status == "00") << c.name;
  }
  ::close(holder);
  ::close(writer);
  ::alarm(0);
}

}  // namespace
}  // namespace dovrin
