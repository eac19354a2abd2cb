#include "platform/line_output.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::TempDirectory;

std::string Status(FileStatus s) { return std::string(s.code, 2); }
std::string ErrorStatus(int error) { return std::string{'9', static_cast<char>(error)}; }

TEST(LineOutput, OpenAndUseFailuresLeaveSystemErrorStatus) {
  TempDirectory dir;
  LineOutput file("XELOUT");
  file.nameField.Assign(dir.Path("NODIR/OUT.PRT"));
  EXPECT_EQ(Status(file.OpenOutput()), ErrorStatus(ENOENT));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Status(file.Write("y", 1)), ErrorStatus(EBADF)) << "write to a file not open";
}

TEST(LineOutput, FifoWithoutReaderIsRefusedAsOutput) {
  TempDirectory dir;
  const std::string fifo = dir.Path("DOVRIN.PRT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);  // a regression would otherwise wait for a reader for ever
  LineOutput file("XELOUT");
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

TEST(LineOutput, WritingReachesTheFileIntactAcrossBuffers) {
  TempDirectory dir;
  std::string expected;
  for (int i = 0; expected.size() < LineOutput::kBufferSize * 3; ++i) expected += "line " + std::to_string(i) + "\r\n";
  LineOutput file("XELOUT");
  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  // In pieces of varying size, one larger than the buffer.
  std::size_t pos = 0;
  for (std::size_t piece : {std::size_t{7}, LineOutput::kBufferSize + 3, std::size_t{1}}) {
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
TEST(LineOutput, OrdinaryFileOutputGrowsByWholePages) {
  TempDirectory dir;
  LineOutput file("XELOUT");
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
  for (; expected.size() < LineOutput::kBufferSize * 3; ++i) line(i);
  ASSERT_TRUE(file.Flush().Ok());
  struct stat st;
  ASSERT_EQ(::fstat(file.Descriptor(), &st), 0);
  ASSERT_NE(st.st_size % 4096, 0) << "the test wants a Flush that leaves an odd size";
  size = st.st_size;
  for (; expected.size() < LineOutput::kBufferSize * 6; ++i) line(i);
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
void WriteLinesUpTo(LineOutput& file, std::size_t bytes, std::string& expected) {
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
TEST(LineOutput, LongOrdinaryFileOutputGivesBackTheSpaceSetAside) {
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
    LineOutput file("XELOUT");
    file.nameField.Assign(dir.Path("OUT.PRT"));
    ASSERT_TRUE(file.OpenOutput().Ok());
    std::string expected;
    WriteLinesUpTo(file, LineOutput::kBufferSize * 3, expected);
    off_t size = 0;
    const long long held = diskBytes(file.Descriptor(), size);
    ASSERT_GT(size, 0);
    if (reserving) { EXPECT_GT(held, size + (4 << 20)) << "no space set aside ahead"; }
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
TEST(LineOutput, OutputEndedByTheFileSizeLimitHoldsNoSpacePastItsEnd) {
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
    LineOutput file("XELOUT");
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

TEST(LineOutput, AnOutputThatStalledIsNotWaitedForAgain) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  LineOutput file("XELOUT");
  ASSERT_TRUE(file.AttachOutput(fds[1]).Ok());
  constexpr int kLimitMs = 1500;
  file.SetStallLimit(kLimitMs);
  const std::string big(LineOutput::kBufferSize, 'z');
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
  while (::read(fds[0], chunk, sizeof chunk) > 0) {}
  ASSERT_TRUE(file.Write("abc", 3).Ok());
  EXPECT_TRUE(file.Flush().Ok());
  EXPECT_EQ(::read(fds[0], chunk, sizeof chunk), 3);
  file.Close();
  ::close(fds[0]);
}

TEST(LineOutput, FullDeviceGivesNoSpaceStatus) {
  LineOutput file("XELOUT");
  file.nameField.Assign("/dev/full");
  ASSERT_TRUE(file.OpenOutput().Ok());
  EXPECT_TRUE(file.Write("abc\r\n", 5).Ok()) << "still in the buffer";
  EXPECT_EQ(Status(file.Close()), ErrorStatus(ENOSPC));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.OpenOutput().Ok());
  const std::string big(LineOutput::kBufferSize * 2, 'z');
  EXPECT_EQ(Status(file.Write(big.data(), big.size())), ErrorStatus(ENOSPC));
  file.Close();

  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(file.AttachOutput(fd).Ok());
  ASSERT_TRUE(file.Write("x", 1).Ok());
  EXPECT_EQ(Status(file.Flush()), ErrorStatus(ENOSPC));
  EXPECT_TRUE(file.Close().Ok()) << "the failed bytes were dropped at the flush";
}

// ---- a failed write never leaves the stream to go on mid-line ----

// Lines framed as the print engine frames them (Reserve, Commit,
// MarkLineEnd), "line N xxx...\r\n" of varied lengths, until a write fails
// or `upTo` bytes; what was written.
std::string WriteLines(LineOutput& out, const std::string& prefix, std::size_t upTo, int seed) {
  std::mt19937 random(static_cast<unsigned>(seed));
  std::string written;
  for (int i = 0; written.size() < upTo; ++i) {
    const std::string text = prefix + std::to_string(i) + " " + std::string(random() % 150, 'x') + "\r\n";
    char* room = out.Reserve(text.size());
    if (!out.Status().Ok() || room == nullptr) break;
    std::memcpy(room, text.data(), text.size());
    out.Commit(text.size());
    out.MarkLineEnd();
    written += text;
  }
  return written;
}

// Whole lines only: the text ends with a line end, or is empty.
bool WholeLines(const std::string& s) {
  return s.empty() || (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0);
}

// A small file system of the test's own (tmpfs), unmounted at the end.
struct SmallFileSystem {
  explicit SmallFileSystem(const std::string& at, const char* size) : path(at) {
    mounted =
        ::system(("mount -t tmpfs -o size=" + std::string(size) + " dovrin-test " + at + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallFileSystem() {
    // A file system left mounted only costs a directory that cannot go.
    if (mounted && ::system(("umount " + path).c_str()) != 0) mounted = false;
  }
  std::string path;
  bool mounted = false;
};

TEST(LineOutput, AFullDiskFreedAgainGoesOnAtTheStartOfAWholeLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  TempDirectory dir;
  SmallFileSystem disk(dir.MakeDirectory("disk"), "512k");
  if (!disk.mounted) GTEST_SKIP() << "tmpfs cannot be mounted here";
  // Another file takes most of the disk; the output fills the rest.
  const std::string filler = disk.path + "/FILLER";
  {
    const std::string block(64 * 1024, 'f');
    FILE* f = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 6; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  LineOutput out("XELOUT");
  out.nameField.Assign(disk.path + "/OUT.PRT");
  ASSERT_TRUE(out.OpenOutput().Ok());
  out.SetLineEnd("\r\n");
  const std::string first = WriteLines(out, "first file line ", 4 * LineOutput::kBufferSize, 1);
  ASSERT_EQ(Status(out.Status()), ErrorStatus(ENOSPC)) << "the disk did not fill";
  // The disk has room again; the stream goes on with the next file.
  ASSERT_EQ(::unlink(filler.c_str()), 0);
  ASSERT_TRUE(out.ResumeOnWholeLine().Ok());
  const std::string next =
      "\x1b"
      "E next file\r\nits second line\r\n";
  ASSERT_TRUE(out.Write(next.data(), next.size()).Ok());
  out.MarkLineEnd();
  ASSERT_TRUE(out.Close().Ok());

  const std::string stream = testing::ReadWholeFile(disk.path + "/OUT.PRT");
  ASSERT_GE(stream.size(), next.size());
  EXPECT_EQ(stream.substr(stream.size() - next.size()), next) << "the next file is not all there at the end";
  const std::string before = stream.substr(0, stream.size() - next.size());
  EXPECT_TRUE(WholeLines(before)) << "the next file is glued to a cut line: ..."
                                  << before.substr(before.size() > 40 ? before.size() - 40 : 0);
  EXPECT_EQ(first.compare(0, before.size(), before), 0) << "what is kept of the first file is not its start";
  EXPECT_GT(before.size(), 0u) << "the whole lines that went out before the disk filled were taken back";
}

TEST(LineOutput, AStreamCutInALineGoesOnAfterTheLineEndItLacked) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  LineOutput out("XELOUT");
  ASSERT_TRUE(out.AttachOutput(fds[1]).Ok());
  out.SetStallLimit(300);
  out.SetLineEnd("\r\n");
  // The peer reads nothing: the flush stalls with part of a line sent.
  const std::string first = WriteLines(out, "first file line ", 2 * LineOutput::kBufferSize, 2);
  FileStatus status = out.Status();
  if (status.Ok()) status = out.Flush();
  ASSERT_EQ(Status(status), ErrorStatus(ETIMEDOUT));
  ASSERT_LT(out.WholeLinesSent(), out.BytesSent()) << "the test wants a line cut at the stall";
  // The peer takes data again: the next file starts on a line of its own.
  std::string received;
  char chunk[65536];
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<std::size_t>(n));
  ASSERT_TRUE(out.ResumeOnWholeLine().Ok());
  const std::string next =
      "\x1b"
      "E next file\r\n";
  ASSERT_TRUE(out.Write(next.data(), next.size()).Ok());
  out.MarkLineEnd();
  ASSERT_TRUE(out.Flush().Ok());
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<std::size_t>(n));
  out.Close();
  ::close(fds[0]);

  ASSERT_GE(received.size(), next.size() + 2);
  EXPECT_EQ(received.substr(received.size() - next.size()), next);
  const std::string cut = received.substr(0, received.size() - next.size() - 2);
  EXPECT_EQ(received.substr(cut.size(), 2), "\r\n") << "no line end closes the cut line";
  EXPECT_FALSE(WholeLines(cut)) << "a line end was added after a whole line";
  EXPECT_EQ(first.compare(0, cut.size(), cut), 0);

  // Nothing cut: nothing added.
  LineOutput whole("XELOUT");
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_TRUE(whole.AttachOutput(pair[1]).Ok());
  whole.SetLineEnd("\r\n");
  ASSERT_TRUE(whole.Write("a\r\n", 3).Ok());
  whole.MarkLineEnd();
  ASSERT_TRUE(whole.Flush().Ok());
  ASSERT_TRUE(whole.ResumeOnWholeLine().Ok());
  ASSERT_TRUE(whole.Close().Ok());
  EXPECT_EQ(::read(pair[0], chunk, sizeof chunk), 3);
  ::close(pair[0]);
}

// A flush waiting for an output that takes nothing ends when the wait
// check says so (the user pressed Esc), long before any stall limit: the
// line that began to go out is kept to be finished when the output takes
// data again, the lines after it are dropped, and the stream goes on on a
// whole line.
TEST(LineOutput, AWaitGivenUpKeepsOnlyTheLineInProgress) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  LineOutput out("XELOUT");
  ASSERT_TRUE(out.AttachOutput(fds[1]).Ok());
  out.SetLineEnd("\r\n");  // no stall limit: without the check it would wait for ever
  struct Check {
    int asked = 0;
    int giveUpAt = 3;
  } check;
  out.SetWaitCheck([](void* c) { return ++static_cast<Check*>(c)->asked >= static_cast<Check*>(c)->giveUpAt; }, &check);
  timespec start, end;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const std::string first = WriteLines(out, "stopped file line ", 3 * LineOutput::kBufferSize, 5);
  FileStatus status = out.Status();
  if (status.Ok()) status = out.Flush();
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  EXPECT_TRUE(status.Ok()) << Status(status);
  EXPECT_GE(check.asked, check.giveUpAt);
  EXPECT_LT((end.tv_sec - start.tv_sec) * 1000L + (end.tv_nsec - start.tv_nsec) / 1000000L, 3000L);

  // The output takes data again; the check says go on.
  check.giveUpAt = 1 << 30;
  std::string received;
  char chunk[65536];
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  const std::string next =
      "\x1b"
      "E next file\r\n";
  ASSERT_TRUE(out.Write(next.data(), next.size()).Ok());
  out.MarkLineEnd();
  std::thread reader([&] {
    for (int idle = 0; idle < 50;) {
      const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
      if (n > 0) {
        received.append(chunk, static_cast<std::size_t>(n));
        idle = 0;
      } else {
        ++idle;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  });
  ASSERT_TRUE(out.Flush().Ok());
  reader.join();
  out.Close();
  ::close(fds[0]);

  ASSERT_GE(received.size(), next.size());
  EXPECT_EQ(received.substr(received.size() - next.size()), next);
  const std::string stopped = received.substr(0, received.size() - next.size());
  EXPECT_TRUE(WholeLines(stopped)) << "the line in progress was not finished";
  EXPECT_EQ(first.compare(0, stopped.size(), stopped), 0) << "not the lines written, in order";
  EXPECT_LT(stopped.size(), first.size()) << "nothing was dropped";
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
LineOutput* endedBySignal = nullptr;
const char* lastLineOnSignal = "";
bool endedWhole = false;
void EndOnSignal(int) {
  endedWhole = endedBySignal->EndWithin(lastLineOnSignal, std::strlen(lastLineOnSignal), 2000, 400);
}

struct SignalCase {
  const char* name;
  int drainAfterMs;      // the reader starts reading this long after the signal
  const char* lastLine;  // added by the handler
  bool partialLine;      // a line is being written when the signal comes
  bool whole;            // EndWithin sent everything
};

class LineFileSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LineFileSignal, SignalDuringFlushWritesNothingTwice) {
  const SignalCase& c = GetParam();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096);
  static LineOutput file("XELOUT");
  endedBySignal = &file;
  lastLineOnSignal = c.lastLine;
  endedWhole = false;
  ASSERT_TRUE(file.AttachOutput(pipeFds[1]).Ok());
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  file.HoldDuringWrites(usr1);
  struct sigaction action {
  }, previous{};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  std::string sent;
  for (int i = 0; sent.size() < 60000; ++i) sent += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(file.Write(sent.data(), sent.size()).Ok());
  file.MarkLineEnd();
  if (c.partialLine) { ASSERT_TRUE(file.Write("half a li", 9).Ok()); }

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
  if (c.whole) { EXPECT_EQ(tail, c.lastLine); }
  if (!c.partialLine) { EXPECT_EQ(tail.find("half"), std::string::npos); }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineFileSignal,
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

TEST(LineOutput, SignalThatGivesUpAfterTheFlushedPagesWritesNothingTwice) {
  TempDirectory dir;
  static LineOutput file("XELOUT");
  endedBySignal = &file;
  endedWhole = true;
  pagesWatchCalls = 0;
  file.nameField.Assign(dir.Path("OUT.PRT"));
  ASSERT_TRUE(file.OpenOutput().Ok());
  std::string sent;
  for (int i = 0; sent.size() < LineOutput::kBufferSize - 300; ++i) sent += "line " + std::to_string(i) + "\r\n";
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
  struct sigaction action {
  }, previous{}, previousXfsz{};
  action.sa_handler = EndAfterPagesSent;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousXfsz), 0);  // a write past the limit fails instead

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
