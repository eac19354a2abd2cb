// The output of the run: naming, framing, failures and every kind of
// printer port against a real peer on this machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "print/printer_port.h"
#include "print_fixture.h"

namespace dovrin::testing {
namespace {

using Lines = std::vector<std::string>;

class OutputTest : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    WriteFile("TWO.TXT", "First line\nSecond line\n");
  }
};

TEST_F(OutputTest, TwoLineFileOnPrinterFraming) {
  SetEnv("XELPORT_PRN", Path("port.out"));
  UsePort("PRN");
  ASSERT_TRUE(PrintTwoLineRun().Ok());
  EXPECT_EQ(engine.output.file.nameField.Trimmed(), "PRN:");
  const std::string stream = ReadFile("port.out");
  EXPECT_EQ(stream, Printer(TwoLineRunLines()));
  EXPECT_EQ(stream.front(), '\n');
  EXPECT_EQ(stream.back(), '\r');
}

TEST_F(OutputTest, SpacesOnlyLineAndInnerSpaces) {
  OutputLine blank;
  blank.Blank();
  OutputLine spaced;
  spaced.Assign("a        b");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  WriteOutputLine(ctx, blank);
  WriteOutputLine(ctx, spaced);
  CloseOutput(ctx);
  EXPECT_EQ(ReadFile("DOVRIN.PRT"), "\r\na        b\r\n");

  SetEnv("XELPORT_LPT1", Path("port.out"));
  UsePort("LPT1");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  WriteOutputLine(ctx, blank);
  WriteOutputLine(ctx, spaced);
  CloseOutput(ctx);
  EXPECT_EQ(ReadFile("port.out"), "\n\r\na        b\r");
}

// A stream of an earlier run (it begins with the printer reset) is
// replaced; any other file that holds something is refused, and kept.
TEST_F(OutputTest, ExistingDiskFileIsReplaced) {
  WriteFile("DOVRIN.PRT", Esc("E") + std::string(5000, 'z'));
  ASSERT_TRUE(PrintTwoLineRun().Ok());
  EXPECT_EQ(ReadFile("DOVRIN.PRT"), Disk(TwoLineRunLines()));
}

// No configuration file read in the run is ever written: a disk output or
// a port path naming one, by any path, is refused and the file keeps its
// content; other names open as usual, and only then is the destination
// locked.
TEST_F(OutputTest, OutputNamingAConfigurationFileIsRefused) {
  WriteFile("XELCFG.CFG", "the start-up configuration");
  WriteFile("OTHER.CFG", "a configuration loaded later");
  std::filesystem::create_directory("SUB");
  std::filesystem::create_hard_link("OTHER.CFG", "SUB/HARD.LNK");
  std::filesystem::create_symlink("../XELCFG.CFG", "SUB/SOFT.LNK");
  for (const char* read : {"XELCFG.CFG", "OTHER.CFG"}) {
    struct stat st;
    ASSERT_EQ(::stat(read, &st), 0);
    run.readConfigurations.Add(st.st_dev, st.st_ino);
  }
  // The configuration in use now is neither of them.
  run.configFile.nameField.Assign("THIRD.CFG");
  struct Case {
    const char* output;
    const char* name;  // disk file, or the path XELPORT_PRN names
  };
  const Case cases[] = {{"D", "XELCFG.CFG"},   {"D", "./OTHER.CFG"}, {"D", "SUB/HARD.LNK"},
                        {"D", "SUB/SOFT.LNK"}, {"P", "XELCFG.CFG"},  {"P", "SUB/HARD.LNK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.name);
    callbacks.calls.clear();
    config.settings.output.Assign(c.output);
    config.settings.printerPort.Assign("PRN");
    config.settings.diskFileName.Assign(c.name);
    SetEnv("XELPORT_PRN", c.name);
    EXPECT_EQ(std::string(PrepareOutput(ctx).code, 2), std::string("9") + char(EBUSY));
    EXPECT_FALSE(engine.output.file.IsOpen());
    EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/016");
    EXPECT_EQ(callbacks.Names(), Lines{});
  }
  EXPECT_EQ(ReadFile("XELCFG.CFG"), "the start-up configuration");
  EXPECT_EQ(ReadFile("OTHER.CFG"), "a configuration loaded later");
  callbacks.calls.clear();
  config.settings.output.Assign("D");
  config.settings.diskFileName.Assign("THIRD.CFG");
  EXPECT_TRUE(PrepareOutput(ctx).Ok());
  EXPECT_EQ(callbacks.Names(), Lines{"LockConfigurationArea"});
}

// A disk file or a port's file path that is the control file (by any
// name), or a file holding something that is no printer stream, is refused
// and kept; a stream of an earlier run, on either framing, is written over.
TEST_F(OutputTest, OutputNamingTheControlFileOrATextIsRefused) {
  WriteFile("dovrin.ctl", "TWO.TXT\n");
  std::filesystem::create_hard_link("dovrin.ctl", "CTL.LNK");
  WriteFile("LETTER.TXT", "Dear Sir,\n");
  struct Case {
    const char* output;
    const char* name;  // disk file, or the path XELPORT_PRN names
    const char* content;
    const char* message;  // "" when it opens
  };
  const std::string diskStream = Disk(TwoLineRunLines());
  const std::string portStream = Printer(TwoLineRunLines());
  const Case cases[] = {
      {"D", "DOVRIN.CTL", nullptr, "Error on file XELOUT, file status 9/016"},
      {"D", "CTL.LNK", nullptr, "Error on file XELOUT, file status 9/016"},
      {"P", "./dovrin.ctl", nullptr, "Error on file XELOUT, file status 9/016"},
      {"D", "LETTER.TXT", nullptr, "Error on file XELOUT, file status 9/017, not a stream"},
      {"P", "LETTER.TXT", nullptr, "Error on file XELOUT, file status 9/017, not a stream"},
      {"D", "OLD.PRT", diskStream.c_str(), ""},
      {"P", "OLD.PRT", portStream.c_str(), ""},
      {"D", "OLD.PRT", portStream.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.name);
    if (c.content != nullptr) WriteFile(c.name, c.content);
    const std::string before = ReadFile(c.name);
    callbacks.calls.clear();
    run.messageLine.Blank();
    config.settings.output.Assign(c.output);
    config.settings.printerPort.Assign("PRN");
    config.settings.diskFileName.Assign(c.name);
    SetEnv("XELPORT_PRN", c.name);
    const FileStatus status = PrintTwoLineRun();
    EXPECT_EQ(Message(), c.message);
    if (*c.message != '\0') {
      EXPECT_FALSE(status.Ok());
      EXPECT_EQ(ReadFile(c.name), before);
      EXPECT_EQ(callbacks.Names(), Lines{}) << "the destination was locked";
    } else {
      EXPECT_TRUE(status.Ok());
      EXPECT_EQ(ReadFile(c.name), std::string(c.output) == "D" ? diskStream : portStream);
    }
  }
  EXPECT_EQ(ReadFile("dovrin.ctl"), "TWO.TXT\n");
}

// A port's file path in a sticky directory everybody may write into is not
// followed through another user's link, as the disk file is not.
TEST_F(OutputTest, APortPathThroughAnotherUsersLinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  std::filesystem::create_directory("spool");
  ASSERT_EQ(::chmod("spool", 01777), 0);
  WriteFile("mine.prt", Esc("E") + " the user's own\r\n");
  ASSERT_EQ(::symlink(Path("mine.prt").c_str(), "spool/job.prn"), 0);
  ASSERT_EQ(::lchown("spool/job.prn", 65534, 65534), 0);
  UsePort("LPT1");
  SetEnv("XELPORT_LPT1", Path("spool/job.prn"));
  EXPECT_FALSE(PrintTwoLineRun().Ok());
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/013, not your link");
  EXPECT_EQ(ReadFile("mine.prt"), Esc("E") + " the user's own\r\n");
}

// A disk that fills while a file prints, then has room again: the rest of
// that file is dropped, its message says why, and the next file and the
// printer reset follow on whole lines, nothing glued to a cut line.
TEST_F(OutputTest, AFullDiskFreedAgainTakesTheNextFileOnAWholeLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  std::filesystem::create_directory("disk");
  if (::system(("mount -t tmpfs -o size=512k dovrin-test " + Path("disk") + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "tmpfs cannot be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() {
      if (::system(("umount " + at).c_str()) != 0) std::fprintf(stderr, "%s stays mounted\n", at.c_str());
    }
  } unmount{Path("disk")};
  WriteFile("disk/FILLER", std::string(384 * 1024, 'f'));
  std::string big;
  for (int i = 0; big.size() < 3 * LineOutput::kBufferSize; ++i)
    big += "line " + std::to_string(i) + " of a file much longer than the disk " + std::string(i % 90, 'x') + "\n";
  WriteFile("BIG.TXT", big);
  UsePlainProfile();
  SetRows("060", "040");
  config.settings.output.Assign("D");
  // The big file's whole stream, on a disk with room, to compare with.
  const Lines first = DiskLines(RunToDisk({"BIG.TXT"}));
  config.settings.diskFileName.Assign("disk/OUT.PRT");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("BIG.TXT");
  ReportOutputAfterFile(ctx);
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/028");
  std::filesystem::remove("disk/FILLER");
  run.messageLine.Blank();
  PrintFile("TWO.TXT");
  ReportOutputAfterFile(ctx);
  EXPECT_EQ(Message(), "");
  WriteClosingLine(ctx);
  CloseOutput(ctx);

  const Lines lines = DiskLines(ReadFile("disk/OUT.PRT"));
  const Lines next = {"<R>", "First line", "Second line", "<R>"};
  ASSERT_GE(lines.size(), next.size() + 1);
  EXPECT_EQ(Lines(lines.end() - static_cast<long>(next.size()), lines.end()), next);
  // Before them: the big file's first lines, each whole.
  for (std::size_t i = 0; i + next.size() < lines.size(); ++i) {
    ASSERT_LT(i, first.size());
    EXPECT_EQ(lines[i], first[i]) << "line " << i << " of the big file";
  }
}

// The way out on a signal ends the stream with the printer reset, framed
// for the destination, exactly once however the run's end and the signal
// meet; an output never opened gets nothing.
TEST_F(OutputTest, SignalEndWritesTheClosingLineOnce) {
  struct Case {
    const char* what;
    bool printer;
    bool exitPathFirst;  // the exit path wrote the closing line before the signal
    const char* tail;
  };
  const Case cases[] = {{"disk", false, false,
                         "Second line\r\n\x1b"
                         "E\r\n"},
                        {"printer", true, false,
                         "\nSecond line\r\n\x1b"
                         "E\r"},
                        {"disk after the exit path", false, true,
                         "Second line\r\n\x1b"
                         "E\r\n"}};
  config.settings.duplex.Assign("N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.output.closingLineWritten = 0;
    SetEnv("XELPORT_PRN", Path("port.out"));
    if (c.printer) UsePort("PRN");
    else config.settings.output.Assign("D");
    ASSERT_TRUE(PrepareOutput(ctx).Ok());
    PrintFile("TWO.TXT");
    if (c.exitPathFirst) WriteClosingLine(ctx);
    EndStreamOnSignal(ctx);
    EndStreamOnSignal(ctx);
    WriteClosingLine(ctx);
    CloseOutput(ctx);
    const std::string written = ReadFile(c.printer ? "port.out" : "DOVRIN.PRT");
    const std::string tail = c.tail;
    ASSERT_GE(written.size(), tail.size());
    EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
    // The reset alone on a line: the set-up lines carry it followed by more.
    const std::string closing = c.printer ? "\n" + Esc("E\r") : "\n" + Esc("E\r\n");
    EXPECT_EQ(written.find(closing), written.rfind(closing)) << "the closing line twice";
  }
  PrintEngine unopened;
  PrintContext none{config, run, unopened, callbacks};
  EndStreamOnSignal(none);
  EXPECT_FALSE(engine.output.file.IsOpen());
}

// A signal while the closing line waits for room (the printer has stopped
// taking data and the buffer is full) still ends the stream with it: the
// handler here first empties the stalled pipe, as a printer that wakes up
// would, then takes the way out and keeps what it sent.
struct StalledEnd {
  static inline PrintContext* ctx = nullptr;
  static inline int readFd = -1;
  static inline char got[2 << 20];
  static inline std::size_t gotLength = 0;
  static void Drain() {
    for (ssize_t r; (r = ::read(readFd, got + gotLength, sizeof got - gotLength)) > 0;)
      gotLength += static_cast<std::size_t>(r);
  }
  static void OnAlarm(int) {
    Drain();
    EndStreamOnSignal(*ctx);
    Drain();
  }
};

TEST_F(OutputTest, SignalWhileTheClosingLineWaitsForRoomSendsIt) {
  config.settings.duplex.Assign("N");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_GE(::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20), 0);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  ASSERT_TRUE(engine.output.file.AttachOutput(fds[1]).Ok());
  engine.output.file.SetStallLimit(5000);  // a fault ends the test, not the wait
  std::size_t junk = 0;
  const std::string fill(4096, 'j');
  for (ssize_t w; (w = ::write(fds[1], fill.data(), fill.size())) > 0;) junk += static_cast<std::size_t>(w);
  // Lines of 12 framed bytes until the buffer has fewer free than the
  // closing line needs.
  const std::size_t lines = LineOutput::kBufferSize / 12;
  for (std::size_t i = 0; i < lines; ++i) WriteOutputText(ctx, "0123456789", 10);
  StalledEnd::ctx = &ctx;
  StalledEnd::readFd = fds[0];
  StalledEnd::gotLength = 0;
  struct sigaction on {
  }, before{};
  on.sa_handler = StalledEnd::OnAlarm;
  sigemptyset(&on.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &on, &before), 0);
  itimerval once{};
  once.it_value.tv_usec = 100000;
  ::setitimer(ITIMER_REAL, &once, nullptr);
  WriteClosingLine(ctx);
  ::sigaction(SIGALRM, &before, nullptr);
  CloseOutput(ctx);
  ::close(fds[0]);
  const std::string sent(StalledEnd::got, StalledEnd::gotLength);
  ASSERT_EQ(sent.size(), junk + lines * 12 + 4);
  EXPECT_EQ(sent.substr(junk, 12), "0123456789\r\n");
  EXPECT_EQ(sent.substr(sent.size() - 16),
            "0123456789\r\n\x1b"
            "E\r\n");
}

// The output name: the port's used part, at most 4 characters, and ":".
TEST_F(OutputTest, PortNames) {
  struct Case {
    const char* port;
    const char* name;
  };
  const Case cases[] = {{"PRN", "PRN:"}, {"LPT1", "LPT1:"}, {"LP T", "LP:"}, {"    ", ":"}, {"XYZ", "XYZ:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    SetEnv(std::string("XELPORT_") + std::string(std::string_view(c.name).substr(0, std::strlen(c.name) - 1)),
           Path("named.out"));
    UsePort(c.port);
    const FileStatus status = PrepareOutput(ctx);
    EXPECT_EQ(engine.output.file.nameField.Trimmed(), c.name);
    // A blank port names nothing that can be opened, not even XELPORT_.
    EXPECT_EQ(status.Ok(), std::strcmp(c.name, ":") != 0);
    CloseOutput(ctx);
  }
}

// Failures to open: the XELOUT message with a "9" status, nothing written,
// printing still goes through its steps, and the destination is not locked:
// the user can still correct it on the main screen.
TEST_F(OutputTest, OpeningFailures) {
  ::mkfifo(Path("fifo").c_str(), 0600);
  struct Case {
    const char* what;
    const char* output;
    const char* disk;
    const char* port;
    std::string env;
    std::string message;
  };
  const Case cases[] = {
      {"disk file in a missing directory", "D", "nodir/X.PRT", "PRN", "", "Error on file XELOUT, file status 9/002"},
      {"port name standing for nothing", "P", "", "XYZ", "", "Error on file XELOUT, file status 9/019"},
      {"blank port", "P", "", "", "", "Error on file XELOUT, file status 9/019"},
      {"path in a missing directory", "P", "", "LPT1", Path("nodir/x"), "Error on file XELOUT, file status 9/002"},
      {"FIFO nobody reads: refused, not waited for", "P", "", "LPT1", Path("fifo"),
       "Error on file XELOUT, file status 9/006"},
      {"malformed network address", "P", "", "LPT1", "tcp:localhost", "Error on file XELOUT, file status 9/022"},
      {"network port number out of range", "P", "", "LPT1", "tcp:127.0.0.1:99999",
       "Error on file XELOUT, file status 9/022"},
      {"network port number 0", "P", "", "LPT1", "tcp:[::1]:0", "Error on file XELOUT, file status 9/022"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config.settings.output.Assign(c.output);
    config.settings.diskFileName.Assign(c.disk);
    config.settings.printerPort.Assign(c.port);
    if (!c.env.empty()) SetEnv("XELPORT_LPT1", c.env);
    callbacks.calls.clear();
    const FileStatus status = PrepareOutput(ctx);
    EXPECT_EQ(status.code[0], '9');
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(callbacks.Names(), Lines{});
    EXPECT_FALSE(engine.output.file.IsOpen());
    PrintFile("TWO.TXT");  // writes nothing, reports nothing more
    EXPECT_EQ(engine.printedFiles.entries[0].Str(), "TWO.TXT             ");
    EXPECT_EQ(Message(), "");
    WriteOutputLine(ctx, ClosingLine(config));
    CloseOutput(ctx);
  }
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

// A full device: printing goes on, and the file's end reports the failure.
TEST_F(OutputTest, FailedWritesReportedWhenFileEnds) {
  config.settings.diskFileName.Assign("/dev/full");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("TWO.TXT");
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/028");
  // Reported once: the next file with its own failure reports it again.
  run.messageLine.Blank();
  PrintFile("TWO.TXT");
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/028");

  // The closing line fails too; the terminal is back by then.
  WriteOutputLine(ctx, ClosingLine(config));
  ::testing::internal::CaptureStderr();
  CloseOutput(ctx);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error on file XELOUT, file status 9/028"),
            std::string::npos);
}

// A close that fails (the file system gives the error only then) is
// reported with the other reports of the close; the descriptor closed
// behind the output's back gives one.
TEST_F(OutputTest, FailedCloseIsReported) {
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("TWO.TXT");
  ASSERT_EQ(Message(), "");
  FlushOutput(ctx);
  // Captured first: the capture file would take the freed descriptor.
  ::testing::internal::CaptureStderr();
  ::close(engine.output.file.Descriptor());
  CloseOutput(ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DOVRIN: Error on file XELOUT, file status 9/009\n");
  EXPECT_FALSE(engine.output.file.IsOpen());
}

TEST_F(OutputTest, PortMapping) {
  struct Case {
    const char* name;
    PortTarget::Kind kind;
    const char* text;
  };
  const Case cases[] = {
      // The spooler's text is the queue: "" for its default destination.
      {"PRN", PortTarget::Kind::kSpooler, ""},
      {"prn", PortTarget::Kind::kSpooler, ""},
      {"LPT1", PortTarget::Kind::kSpooler, ""},
      {"LPT2", PortTarget::Kind::kDevice, "/dev/lp1"},
      {"lpt3", PortTarget::Kind::kDevice, "/dev/lp2"},
      {"COM1", PortTarget::Kind::kDevice, "/dev/ttyS0"},
      {"COM4", PortTarget::Kind::kDevice, "/dev/ttyS3"},
      {"COM5", PortTarget::Kind::kNone, ""},
      {"LPT", PortTarget::Kind::kNone, ""},
      {"", PortTarget::Kind::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortTarget t = ResolvePrinterPort(c.name);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_STREQ(t.text, c.text);
  }

  // The environment comes first, whatever the name.
  struct EnvCase {
    const char* value;
    PortTarget::Kind kind;
    const char* text;
  };
  const EnvCase envCases[] = {
      {"/dev/usb/lp0", PortTarget::Kind::kPath, "/dev/usb/lp0"},
      {"|lpr -P laser", PortTarget::Kind::kCommand, "lpr -P laser"},
      {"tcp:printer.example:9100", PortTarget::Kind::kSocket, "printer.example:9100"},
      {"lp:", PortTarget::Kind::kSpooler, ""},
      {"lp:laser-2", PortTarget::Kind::kSpooler, "laser-2"},
      {"lp:-x;rm", PortTarget::Kind::kSpooler, "-x;rm"},  // an argument of its own, whatever it holds
      {"", PortTarget::Kind::kSpooler, ""},               // empty: as if not set
  };
  for (const EnvCase& c : envCases) {
    SCOPED_TRACE(c.value);
    SetEnv("XELPORT_PRN", c.value);
    const PortTarget t = ResolvePrinterPort("prn");
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_STREQ(t.text, c.text);
  }
  SetEnv("XELPORT_AUX", "/tmp/aux");
  EXPECT_EQ(ResolvePrinterPort("aux").kind, PortTarget::Kind::kPath);
}

TEST_F(OutputTest, CommandPort) {
  SetEnv("XELPORT_LPT1", "|cat > '" + Path("cmd.out") + "'");
  UsePort("LPT1");
  ASSERT_TRUE(PrintTwoLineRun().Ok());
  EXPECT_EQ(ReadFile("cmd.out"), Printer(TwoLineRunLines()));
  struct sigaction now;
  ::sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // put back once the output is closed
}

// A failing command is reported at the close, with what it wrote to its own
// error output, where program control points the reports (stderr unless it
// says otherwise); its standard output is kept off the screen.
TEST_F(OutputTest, CommandFailureReportedAtClose) {
  SetEnv("XELPORT_LPT1", "|echo to-stdout; echo complaint >&2; cat >/dev/null; exit 3");
  UsePort("LPT1");
  std::FILE* reports = std::tmpfile();
  ASSERT_NE(reports, nullptr);
  engine.output.reportFd = ::fileno(reports);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const bool opened = PrintTwoLineRun().Ok();
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  std::string report(4096, '\0');
  const ssize_t got = ::pread(::fileno(reports), report.data(), report.size(), 0);
  report.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::fclose(reports);
  EXPECT_NE(report.find("complaint"), std::string::npos) << report;
  EXPECT_NE(report.find("the printer command for LPT1: ended with exit status 3"), std::string::npos) << report;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out.find("to-stdout"), std::string::npos);
  EXPECT_EQ(Message(), "");
}

// A reader that goes away: the writes fail with EPIPE instead of SIGPIPE
// ending the program, and the file's end reports it.
TEST_F(OutputTest, CommandThatStopsReading) {
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "a line of text to fill the pipe beyond its capacity\n";
  WriteFile("BIG.TXT", big);
  SetEnv("XELPORT_LPT1", "|exit 0");
  UsePort("LPT1");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("BIG.TXT");
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/032");
  ::testing::internal::CaptureStderr();
  CloseOutput(ctx);
  ::testing::internal::GetCapturedStderr();
}

// A raw network printer: a listener of the test's own on an ephemeral port.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }
  void Accept() {
    ::listen(fd_, 1);
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 60000) != 1) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char chunk[4096];
      for (;;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 60000) != 1) break;
        const ssize_t n = ::read(c, chunk, sizeof chunk);
        if (n <= 0) break;
        received_.append(chunk, static_cast<std::size_t>(n));
      }
      ::close(c);
    });
  }
  std::string Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  void Close() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
};

TEST_F(OutputTest, NetworkPort) {
  Listener printer;
  printer.Accept();
  SetEnv("XELPORT_LPT2", "tcp:127.0.0.1:" + std::to_string(printer.Port()));
  UsePort("LPT2");
  ASSERT_TRUE(PrintTwoLineRun().Ok());
  EXPECT_EQ(printer.Received(), Printer(TwoLineRunLines()));
}

TEST_F(OutputTest, NetworkPortRefused) {
  Listener closed;  // bound, never listening: the connection is refused
  const int port = closed.Port();
  closed.Close();
  SetEnv("XELPORT_LPT2", "tcp:127.0.0.1:" + std::to_string(port));
  UsePort("LPT2");
  EXPECT_EQ(std::string(PrepareOutput(ctx).code, 2), std::string("9") + char(111));
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/111");
}

// A spooler or printer command that fails at once, before it reads its
// input: the file it broke shows the command's own first error line and
// the status; so does the next file, and its whole complaint is reported
// when the output closes.
TEST_F(OutputTest, SpoolerThatFailsAtOnce) {
  struct Case {
    const char* port;
    const char* env;  // XELPORT_ value, or none for the spooler
    const char* message;
  };
  std::filesystem::create_directory("bin");
  WriteFile("bin/lp",
            "#!/bin/sh\necho 'lp: Error - no default destination available.' >&2\necho second line >&2\nexit 1\n");
  std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
  const Case cases[] = {
      {"PRN", nullptr, "lp: Error - no default destination available. 9/032"},
      {"LPT1", "|exec 0<&-; echo cannot reach the printer >&2; exit 2", "cannot reach the printer 9/032"},
      {"LPT1", "|exec 0<&-; exit 5", "Error on file XELOUT, file status 9/032"},
      {"LPT1", "|echo a reason far longer than the main screen can show beside the status >&2; exit 1",
       "a reason far longer than the main screen can show 9/032"},
  };
  SetEnv("PATH", Path("bin") + ":" + std::getenv("PATH"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    UsePort(c.port);
    if (c.env != nullptr) SetEnv("XELPORT_LPT1", c.env);
    // A spooler's job is sent, and its end reported, with each file.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(PrepareOutput(ctx).Ok());
    PrintFile("TWO.TXT");
    EXPECT_EQ(Message(), c.message);
    run.messageLine.Blank();
    PrintFile("TWO.TXT");
    EXPECT_EQ(Message(), c.message);
    CloseOutput(ctx);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("ended with exit status"), std::string::npos) << report;
  }
}

// Without a place to keep the command's error output it is discarded,
// never written where the program's own error output goes (the terminal
// under the form).
TEST_F(OutputTest, CommandErrorsDiscardedWithoutTheirCapture) {
  SetEnv("TMPDIR", Path("no-such-directory"));
  SetEnv("XELPORT_LPT1", "|echo on-the-form >&2; cat >/dev/null");
  UsePort("LPT1");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("TWO.TXT");
  CloseOutput(ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("on-the-form"), std::string::npos);
}

// A port process that cannot be waited for is reported as that, not as
// one still running.
TEST_F(OutputTest, FailedWaitIsReportedAsSuch) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  ::testing::internal::CaptureStderr();
  EndPortProcess(child, -1, "LPT1:", false, 2);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("could not be waited for"), std::string::npos) << report;
  EXPECT_EQ(report.find("still running"), std::string::npos) << report;
}

TEST_F(OutputTest, SpoolerThatCannotBeStarted) {
  std::filesystem::create_directory("empty-bin");
  SetEnv("PATH", Path("empty-bin"));
  UsePort("PRN");
  EXPECT_EQ(PrepareOutput(ctx).code[0], '9');
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/002");
  EXPECT_FALSE(engine.output.file.IsOpen());
}

}  // namespace
}  // namespace dovrin::testing
