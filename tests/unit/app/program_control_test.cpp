// Program control over the real screen handler and print engine: start-up,
// the main loop's paths, F2's reload, the lock of the destination, the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../screens/handler_harness.h"
#include "app/end_of_run.h"
#include "app/program.h"
#include "app/program_control.h"

namespace dovrin {
namespace {

using testing::HandlerHarness;

// Each test runs with a fresh temporary directory as its current directory, since the program and
// the helpers name files such as DOVRIN.PRT and XELCFG.CFG without a path. The object h plays the
// keys and records the screen calls. A test first writes its files, then calls Start, queues keys
// on h and runs MainLoopPass, which returns true while the program goes on and false once F3 has
// ended it.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    char pattern[] = "/tmp/dovrin-program-XXXXXX";
    dir_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The value is copied because unsetenv may invalidate the pointer getenv returned. The
    // separate flag tells a variable set to an empty text from one that was not set. Clearing it
    // keeps the environment of whoever runs the tests from choosing the configuration.
    if (const char* v = std::getenv("XELCFG")) savedXelcfg_ = v, hadXelcfg_ = true;
    unsetenv("XELCFG");
  }
  // The old current directory is restored before the temporary one is removed, so the process is
  // not left standing in a deleted directory for the next test.
  ~ProgramTest() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
    if (hadXelcfg_) setenv("XELCFG", savedXelcfg_.c_str(), 1);
  }

  // Configuration files, XELCFG and files to be listed must be in place before this call, because
  // StartUp reads them. A second call in one test replaces the program but keeps h with its
  // recorded calls.
  void Start() {
    program = std::make_unique<Program>(h.binding);
    StartUp(*program);
  }
  static void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  // A file that cannot be opened gives an empty string, so a search for expected output in it
  // fails instead of throwing.
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // A configuration file: the built-in record in file notation, changed.
  static void WriteConfiguration(const std::string& name, void (*change)(ConfigurationRecord&)) {
    // The change arrives as a plain function pointer, so the lambdas passed in cannot capture
    // anything. It is applied before the record is written as one line ended by CR LF.
    ConfigurationRecord r = BuiltInConfigurationRecord();
    change(r);
    WriteFile(name, std::string(r.Bytes(), sizeof r) + "\r\n");
  }
  // Takes the field from the data passed with a recorded screen call, so it shows what was
  // displayed then and not what the map holds now. Field numbers start at 1 and dataOffset at 0:
  // field 1 is found through dataOffset[0].
  std::string MainField(const HandlerHarness::Call& call, int field) const {
    const ScreenMap& m = program->mainScreen.state.map;
    return call.data.substr(m.dataOffset[field - 1], static_cast<std::size_t>(m.Length(field)));
  }
  // Gives exactly width characters, cutting or filling with spaces, because fields and list
  // entries have fixed widths. "CTL file Format is:" has 19 characters, so at width 20 it gets one
  // space.
  static std::string Padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
  }
  // Ctrl-End goes first to clear what the field holds; otherwise the tail of a longer old name
  // would remain behind a shorter new one.
  void EraseAndType(const std::string& text) {
    h.keyboard.AddExtended(kScanCtrlEnd, kCtrlHeld);
    h.Type(text);
  }

  // Declared before program, so it is destroyed after it: the program is built on h.binding.
  HandlerHarness h;
  std::unique_ptr<Program> program;

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  std::string savedXelcfg_;
  bool hadXelcfg_ = false;
};

// Goes through RunProgram from start to end, where the other tests call StartUp, MainLoopPass and
// ExitPath themselves.
TEST_F(ProgramTest, F3AsTheFirstKeyWritesNothingAndEndsTheScreens) {
  h.F(3);
  EXPECT_EQ(RunProgram(h.binding), 0);
  ASSERT_FALSE(h.ranOut);
  EXPECT_FALSE(Exists("DOVRIN.PRT"));
  // The 3 and 4 come from the single showing of the main screen; the three 8s end the directory,
  // main and font screens.
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4, 8, 8, 8}));
}

TEST_F(ProgramTest, StartUpLoadsTheConfigurationNamedByXelcfgAndConvertsEscapes) {
  WriteConfiguration("mine.cfg", [](ConfigurationRecord& r) {
    r.profile.printerName.Assign("Office\\Printer");
    r.settings.columns.Assign("1");
  });
  setenv("XELCFG", "mine.cfg", 1);
  Start();
  EXPECT_EQ(program->run.configFileName.Trimmed(), "mine.cfg");
  // The file holds a backslash between the words; loading turns it into the ESC character. The
  // font selection below was not changed by the lambda and gets its ESC characters the same way.
  EXPECT_EQ(program->config.profile.printerName.Trimmed(), "Office\x1bPrinter");
  EXPECT_EQ(program->config.settings.columns.Str(), "1");
  EXPECT_EQ(program->config.fonts.Entry(1).selection.UsedPart(), "\x1b(8U\x1b(s0p10.00h12.0v1s0b3T");
  // With nothing printed yet, the list's first place holds this heading. A printed file's name
  // goes in front of it and moves it down.
  EXPECT_EQ(program->engine.printedFiles.entries[0].Str(), Padded("CTL file Format is:", 20));
  EXPECT_TRUE(program->run.messageLine.IsBlank());
}

TEST_F(ProgramTest, EnterOpensTheOutputOnceAndLocksTheConfigurationArea) {
  Start();
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_FALSE(program->run.outputPending);
  ASSERT_TRUE(Exists("DOVRIN.PRT"));
  // A line written now must survive the following passes: no second opening.
  OutputLine marker;
  marker.Assign("marker");
  WriteOutputLine(program->print, marker);

  const ScreenMap& m = program->mainScreen.state.map;
  // The opening of the output puts the printer name into the configuration line, blanks the F2
  // legend and disables F2, so no other configuration can be loaded once output has begun.
  EXPECT_EQ(m.FieldText(main_field::kConfigurationLine), Padded("HP LaserJet IID Default", 52));
  EXPECT_EQ(m.FieldText(main_field::kLegendF2), std::string(10, ' '));
  for (int field : {22, 24, 25, 26, 27, 28, 29, 30, 31}) EXPECT_EQ(m.Flags(field), 0x2010) << field;
  EXPECT_EQ(program->mainScreen.state.keyTable.For(2), ActionCode::kDisabled);

  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  // F2 is refused now; the screen shows the printer name where the prompt was.
  h.F(2);
  h.F(3);
  // One pass takes both keys. The refused F2 only makes the screen show its message and read
  // again, and F3 then ends the pass with false.
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  const auto entries = h.Entries();
  EXPECT_EQ(MainField(*entries.back(), main_field::kMessage), Padded("PFkey F2 is invalid.", 55));
  EXPECT_EQ(h.Row(16).substr(2, 23), "HP LaserJet IID Default");
  EXPECT_EQ(h.Row(17).substr(2, 52), std::string(52, ' '));
  ExitPath(*program);
  // The marker stands directly before the closing ESC E, which shows that the second Enter neither
  // reopened the file nor wrote to it. The literal is split because E is a hex digit: "\x1bE"
  // would be read as one escape.
  EXPECT_EQ(ReadFile("DOVRIN.PRT"),
            "marker\r\n\x1b"
            "E\r\n");
}

TEST_F(ProgramTest, AFileTypedAndEnteredIsPrintedAndListed) {
  // This name is found with XELCFG unset. One column and no heading make the text lines follow
  // each other in the output, so they can be compared as one string.
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) {
    r.settings.columns.Assign("1");
    r.settings.printHeading.Assign("N");
    r.settings.duplex.Assign("N");
  });
  WriteFile("a.txt", "first line\nsecond line\n");
  Start();
  h.Type("a.txt");
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(program->engine.printedFiles.entries[0].Str(), Padded("a.txt", 20));
  EXPECT_EQ(program->engine.printedFiles.entries[1].Str(), Padded("CTL file Format is:", 20));
  // The screen was shown with the name in the list before the file was printed.
  EXPECT_EQ(h.calls.back().functions & kFunctionDisplay, kFunctionDisplay);
  EXPECT_EQ(h.Row(2).substr(59, 20), Padded("a.txt", 20));
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ExitPath(*program);
  const std::string out = ReadFile("DOVRIN.PRT");
  EXPECT_EQ(out.substr(0, 2),
            "\x1b"
            "E");
  // The match starts with the line end before the first text line, to show that nothing precedes
  // the text on its line, and runs to the closing reset. The line feeds of the source file have
  // become CR LF.
  EXPECT_NE(out.find("\r\nfirst line\r\nsecond line\r\n\x1b"
                     "E\r\n"),
            std::string::npos)
      << out;
}

TEST_F(ProgramTest, AMissingFileIsReportedOnceAndMarkedInTheList) {
  for (const char* blank : {"Y", "N"}) {
    SCOPED_TRACE(blank);
    const bool blanking = blank[0] == 'Y';
    // The choice is made between two lambdas without captures, because a lambda that captured
    // blanking would not convert to the function pointer WriteConfiguration takes.
    WriteConfiguration(
        "XELCFG.CFG", blanking ? [](ConfigurationRecord& r) { r.settings.blankFileName.Assign("Y"); }
                               : [](ConfigurationRecord& r) { r.settings.blankFileName.Assign("N"); });
    // Drops the calls of the round before, so that the entry count and positions below belong to
    // this round only.
    h.calls.clear();
    Start();
    h.Type("missing.txt");
    h.Enter();
    EXPECT_TRUE(MainLoopPass(*program));
    EXPECT_EQ(program->run.messageLine.Trimmed(), "File not found - Please re-enter");
    // The 11 characters of the name and the 9 of the mark fill the 20 of a list entry exactly.
    EXPECT_EQ(program->engine.printedFiles.entries[0].Str(), "missing.txt*NOT FND*");
    // The next display shows the message; after one more key it is gone.
    h.F(6);
    h.F(3);
    EXPECT_FALSE(MainLoopPass(*program));
    ASSERT_FALSE(h.ranOut);
    const auto entries = h.Entries();
    ASSERT_GE(entries.size(), 3u);
    // The F6 display is the last entry, so the one before it is the first showing after the failed
    // print, where the message must stand.
    const auto& shown = *entries[entries.size() - 2];
    EXPECT_EQ(MainField(shown, main_field::kMessage), Padded("File not found - Please re-enter", 55));
    // With blankFileName Y the name field comes back empty; with N the wrong name stays there to
    // be corrected.
    EXPECT_EQ(MainField(shown, main_field::kFileName), blanking ? std::string(31, ' ') : Padded("missing.txt", 31));
    EXPECT_EQ(MainField(*entries.back(), main_field::kMessage), Padded("PFkey F6 is invalid.", 55));
    EXPECT_EQ(h.Row(2).substr(59, 20), "missing.txt*NOT FND*");
    ExitPath(*program);
  }
}

TEST_F(ProgramTest, F2LoadsTheEnteredConfigurationWithoutOpeningTheOutput) {
  WriteConfiguration("other.cfg", [](ConfigurationRecord& r) {
    r.profile.printerName.Assign("Other Printer");
    r.settings.columns.Assign("1");
    r.settings.lpiCode.Assign("1");
    r.fonts.Entry(3).description.Assign("Loaded\\Font");
  });
  Start();
  h.Tab(12);  // the configuration path
  EraseAndType("other.cfg");
  h.F(2);
  EXPECT_TRUE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  // The reload leaves the output pending, so the destination can still change. The next Enter
  // opens it under the loaded configuration.
  EXPECT_TRUE(program->run.outputPending);
  EXPECT_FALSE(Exists("DOVRIN.PRT"));
  EXPECT_EQ(program->run.configFileName.Trimmed(), "other.cfg");
  EXPECT_EQ(program->config.settings.columns.Str(), "1");
  EXPECT_EQ(program->config.profile.printerName.Trimmed(), "Other Printer");
  // The backslash is converted on a reload just as it is at start-up.
  EXPECT_EQ(program->config.fonts.Entry(3).description.Trimmed(),
            "Loaded\x1b"
            "Font");
  EXPECT_TRUE(program->run.messageLine.IsBlank());

  // The loaded settings are what the screen shows next; the printer name
  // appears when the output opens.
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(MainField(*h.Entries().back(), main_field::kColumns), "1");
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(h.Row(16).substr(2, 13), "Other Printer");
}

TEST_F(ProgramTest, F2WithAMissingFileKeepsTheConfigurationInUse) {
  Start();
  // A copy of the whole record, compared byte by byte afterwards, so that even a partly loaded
  // configuration would be noticed.
  const ConfigurationRecord before = program->config;
  h.Tab(12);
  EraseAndType("nothere.cfg");
  h.F(2);
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Configuration file not found - Please re-enter");
  EXPECT_EQ(std::memcmp(&before, &program->config, sizeof before), 0);
  EXPECT_TRUE(program->run.outputPending);
  // Shown on the next display, with the name still there to correct.
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(MainField(*h.Entries().back(), main_field::kMessage),
            Padded("Configuration file not found - Please re-enter", 55));
  EXPECT_EQ(MainField(*h.Entries().back(), main_field::kConfigFileName), Padded("nothere.cfg", 52));
}

TEST_F(ProgramTest, F2WithAnEmptyFileKeepsTheConfigurationInUse) {
  WriteFile("empty.cfg", "");
  Start();
  const ConfigurationRecord before = program->config;
  h.Tab(12);
  EraseAndType("empty.cfg");
  h.F(2);
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Configuration file is empty - Please re-enter");
  EXPECT_EQ(std::memcmp(&before, &program->config, sizeof before), 0);
  // The refused file must not stay open, since the user is asked for another name and the same
  // file object is used again.
  EXPECT_FALSE(program->run.configFile.IsOpen());
}

TEST_F(ProgramTest, F1RunsTheFontScreenAndComesBack) {
  Start();
  h.F(1);
  // This F3 ends only the font screen. The pass returns true, and a second F3 is needed to end the
  // main loop.
  h.F(3);  // leaves the font screen
  EXPECT_TRUE(MainLoopPass(*program));
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  // Main screen, font screen, main screen: each first display a full one.
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4, 3, 4, 3, 4}));
  EXPECT_TRUE(program->run.outputPending);
}

TEST_F(ProgramTest, AnInvalidEntryNeverReachesTheMainLoop) {
  // The accepted values for lpiCode are 1 to 4, so Enter is refused inside the screen and the same
  // pass reads on to F3. Had Enter got through, the pass would have returned true and mainKey
  // would not be 3.
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) { r.settings.lpiCode.Assign("7"); });
  Start();
  h.Type("a.txt");
  h.Enter();
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_TRUE(program->run.outputPending);
  EXPECT_FALSE(Exists("DOVRIN.PRT"));
  EXPECT_EQ(program->run.mainKey, 3);
}

// A second ending signal (the terminal's hang-up after a TERM) while the
// first one's way out waits on a stalled printer must not cut that way out
// short: the stream still ends with the last line and the printer reset.
TEST_F(ProgramTest, ASecondEndingSignalDuringTheWayOutKeepsTheClosingLine) {
  Start();
  h.Enter();
  ASSERT_TRUE(MainLoopPass(*program));
  // The out pipe stands in for the printer; ready tells the parent that the child is set up.
  int out[2], ready[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    ::close(ready[0]);
    // The printer has stopped taking data: its pipe is full.
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    // Writes until the pipe takes no more. The descriptor is non-blocking, so the full pipe makes
    // write fail and ends the loop instead of stopping the child here.
    const std::string junk(4096, 'j');
    while (::write(out[1], junk.data(), junk.size()) > 0) {}
    if (!program->engine.output.file.AttachOutput(out[1]).Ok()) ::_exit(3);
    OutputLine marker;
    marker.Assign("marker");
    WriteOutputLine(program->print, marker);
    // The guard must exist before the ready byte is sent. Otherwise SIGTERM could arrive while it
    // still has its default action, and the child would die without writing the closing line.
    const EndOfRunGuard guard(*program);
    if (::write(ready[1], "r", 1) != 1) ::_exit(3);
    for (;;) ::pause();
  }
  ::close(out[1]);
  ::close(ready[1]);
  char r;
  // Waits for the child's setup. The parent has closed its own write end, so a child that exits
  // early makes this read return 0 and the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGTERM);
  ::usleep(50000);
  ::kill(child, SIGHUP);
  ::usleep(50000);
  std::string stream;
  char chunk[65536];
  pollfd p{out[0], POLLIN, 0};
  // Reading starts only after both signals were sent, so the pipe was still full when they came.
  // The loop ends when the child's end of the pipe closes, or after five seconds without data.
  while (::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    stream.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The SIGKILL above only makes sure waitpid returns. A child that finished its way out was
  // already dead from another signal, so a SIGKILL in the status means it had got stuck.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) << status;
  const std::string tail =
      "marker\r\n\x1b"
      "E\r\n";
  ASSERT_GE(stream.size(), tail.size());
  // Only the end is compared, because the junk that filled the pipe comes first.
  EXPECT_EQ(stream.substr(stream.size() - tail.size()), tail);
}

TEST_F(ProgramTest, AnOutputThatCannotBeOpenedPrintsNothingAndIsTriedAgain) {
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) { r.settings.diskFileName.Assign("nodir/x.prt"); });
  WriteFile("a.txt", "text\n");
  Start();
  h.Type("a.txt");
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Error on file XELOUT, file status 9/002");
  EXPECT_TRUE(program->run.outputPending);
  // The heading is still in first place: a file that was not printed is not listed either.
  EXPECT_EQ(program->engine.printedFiles.entries[0].Str(), Padded("CTL file Format is:", 20));
  // Once the directory exists, the same configured name can be opened. The pending flag is what
  // makes the next Enter try again.
  std::filesystem::create_directory("nodir");
  h.Type("a.txt");
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_FALSE(program->run.outputPending);
  ExitPath(*program);
  EXPECT_NE(ReadFile("nodir/x.prt").find("text\r\n"), std::string::npos);
}

}  // namespace
}  // namespace dovrin

namespace dovrin {
namespace {

// The screen shown before a file is printed has taken the one posting of
// that interaction; a failure found while printing must still reach the
// next display of the main screen.
TEST_F(ProgramTest, AWriteFailureWhilePrintingIsShownOnTheNextDisplay) {
  // This Linux device can be opened, but every write to it fails as if the disk were full. The
  // failure therefore comes after the output counts as opened.
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) { r.settings.diskFileName.Assign("/dev/full"); });
  WriteFile("a.txt", "text\n");
  Start();
  h.Type("a.txt");
  h.Enter();
  EXPECT_TRUE(MainLoopPass(*program));
  ASSERT_FALSE(program->run.outputPending);
  const std::string message(program->run.messageLine.Trimmed());
  // The 37 characters compared end after "9/0"; the two digits that follow depend on the system's
  // error number and are left open.
  ASSERT_EQ(message.substr(0, 37), "Error on file XELOUT, file status 9/0");
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(MainField(*h.Entries().back(), main_field::kMessage), Padded(message, 55));
  EXPECT_EQ(h.Row(22).substr(2, message.size()), message);
}

}  // namespace
}  // namespace dovrin

namespace dovrin {
namespace {

// F4: the browser over the directory listed at start-up; what is marked
// there is printed to the output opened before it, and the main screen's
// keys are afterwards as the opening left them.
TEST_F(ProgramTest, F4BrowsesTheDirectoryListedAtStartUpAndPrintsTheSelection) {
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) {
    r.settings.columns.Assign("1");
    r.settings.printHeading.Assign("N");
    r.settings.stopBeforePrint.Assign("N");
  });
  WriteFile("only.txt", "the only text\n");
  Start();
  const DirectoryList& list = program->directoryScreen.list;
  std::vector<std::string> listed;
  // The list has empty places, which are skipped. The names are sorted afterwards because a
  // directory is read in no fixed order.
  for (const DirectoryEntry& e : list.entries)
    if (!e.IsEmpty()) listed.emplace_back(e.name.Trimmed());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"XELCFG.CFG", "only.txt"}));
  // Sorted by extension the text file comes last: mark it there.
  h.F(4);
  h.F(2);
  h.F(2);
  h.Tab();
  h.Enter();
  h.F(3);
  EXPECT_TRUE(MainLoopPass(*program));
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(program->engine.printedFiles.entries[0].Str(), Padded("only.txt", 20));
  const MainScreen& m = program->mainScreen;
  EXPECT_EQ(m.state.keyTable.For(2), ActionCode::kDisabled);
  EXPECT_EQ(m.state.map.FieldText(main_field::kLegendF2), std::string(10, ' '));
  // The opening locks F2 only; F4 stays usable with its legend, so the directory can be browsed
  // again.
  EXPECT_EQ(m.state.keyTable.For(4), ActionCode::kAccept);
  EXPECT_EQ(m.state.map.FieldText(main_field::kLegendF4), "(F4) Dir  ");
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  ExitPath(*program);
  EXPECT_NE(ReadFile("DOVRIN.PRT").find("the only text\r\n"), std::string::npos);
  // The directory screen is ended first, then the main and font screens.
  const auto f = h.Functions();
  ASSERT_GE(f.size(), 3u);
  EXPECT_EQ(std::vector<uint16_t>(f.end() - 3, f.end()), (std::vector<uint16_t>{8, 8, 8}));
}

TEST_F(ProgramTest, F4WithAnOutputThatCannotBeOpenedStaysOnTheMainScreen) {
  WriteConfiguration("XELCFG.CFG", [](ConfigurationRecord& r) { r.settings.diskFileName.Assign("nodir/x.prt"); });
  Start();
  h.F(4);
  EXPECT_TRUE(MainLoopPass(*program));
  EXPECT_EQ(program->run.messageLine.Trimmed(), "Error on file XELOUT, file status 9/002");
  EXPECT_TRUE(program->run.outputPending);
  // Only the main screen was shown and read.
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4}));
}

TEST_F(ProgramTest, AFailedListingIsShownOnTheFirstMainScreen) {
  // A current directory that cannot be read.
  program = std::make_unique<Program>(h.binding);
  // The replacement must be in place before StartUp, which takes the listing; that is why Start is
  // not used here. It also fails for a root user, whom directory permissions would not stop.
  program->directoryScreen.readDirectory = [](const char*, std::vector<ListedFile>&) -> int16_t {
    return kAccessDenied;
  };
  StartUp(*program);
  EXPECT_EQ(program->run.messageLine.Trimmed(), "INVALID PATH");
  h.F(3);
  EXPECT_FALSE(MainLoopPass(*program));
  EXPECT_EQ(MainField(*h.Entries().back(), main_field::kMessage), Padded("INVALID PATH", 55));
}

}  // namespace
}  // namespace dovrin
