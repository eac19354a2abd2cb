/*
 * Checks how start-up finds the configuration file, reads its record and turns backslashes into
 * ESC. Each test sets or unsets XELCFG, runs a Startup and looks at the run state, the record or
 * the captured console. Startup keeps the order the steps need: the file name first, then the
 * load, then the escape conversion. Where whole records are compared, the expected one is the
 * file's text passed through Loaded, or BuiltInWithoutFonts when no record was read.
 */
#include "settings/configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::EnvironmentGuard;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

std::string Pad(const std::string& s, std::size_t n) {
  std::string r = s;
  r.resize(n, ' ');
  return r;
}

// Copies the record's whole storage, so comparing two results also covers fields that no test
// names.
std::string Bytes(const ConfigurationRecord& r) { return std::string(r.Bytes(), sizeof r); }

// What the run holds when no file was read: the built-in record with a
// blank font table, backslashes turned into ESC.
std::string BuiltInWithoutFonts() {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  for (FontEntry& e : r.fonts.entries) {
    e.description.Blank();
    e.selection.Blank();
  }
  BackslashesToEscape(r.Bytes(), sizeof r);
  return Bytes(r);
}

// A record unlike the built-in one in every area, in file notation.
std::string DistinctRecord() {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  r.profile.printerName.Assign("Office Printer 3");
  // In the file this is \E\%-1. After loading, both backslashes are ESC, giving ESC E ESC %-1.
  r.profile.controlStrings[0].Assign("\\E\\%-1");
  r.profile.pageLengthTable[4].Assign("099");
  r.settings.columns.Assign("1");
  r.settings.orientation.Assign("L");
  r.settings.printerPort.Assign("LPT1");
  r.settings.diskFileName.Assign("OUT.PRN");
  r.fonts.Entry(1).description.Assign("Font one");
  r.fonts.Entry(20).selection.Assign("\\(0N");
  return Bytes(r);
}

// Start-up's three steps over a fresh run state, with the console captured.
struct Startup {
  RunState run;
  ConfigurationRecord config = BuiltInConfigurationRecord();
  VivoraruBinding services;
  std::string console;

  // The services are bound here and not in Run, so a test can replace one of them between the two,
  // as the open failure test does.
  Startup() { BindLinkedServices(services); }

  void Run() {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    DetermineConfigFileName(run, services);
    LoadConfiguration(run, config, services, ::fileno(capture));
    ConvertEscapes(config);
    console.clear();
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    // pread takes its own offset, so the output is read from byte 0 wherever the writes left the
    // file position. The loop ends on 0 at the end of the file, or on -1 for an error.
    while ((n = ::pread(::fileno(capture), buf, sizeof buf, at)) > 0) {
      console.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    std::fclose(capture);
  }
};

std::string Loaded(const std::string& fileRecord) {
  ConfigurationRecord r;
  // Copies exactly one record: fileRecord must have at least that many bytes, which is why the
  // short-line test pads its text to 1720 first.
  std::memcpy(r.Bytes(), fileRecord.data(), sizeof r);
  BackslashesToEscape(r.Bytes(), sizeof r);
  return Bytes(r);
}

class ConfigurationLoading : public ::testing::Test {
 protected:
  TempDirectory dir;
  std::unique_ptr<Startup> start = std::make_unique<Startup>();
};

TEST_F(ConfigurationLoading, NoFileMeansBuiltInRecordWithBlankFonts) {
  EnvironmentGuard env("XELCFG", std::nullopt);
  WorkingDirectoryGuard here(dir.Path());
  start->Run();
  EXPECT_EQ(start->run.configFileName.View(), Pad("XELCFG.CFG", 52));
  EXPECT_EQ(Bytes(start->config), BuiltInWithoutFonts());
  // The literal is in two parts because a hex escape takes in every hex digit that follows it:
  // written together, the E would become part of the number. Before a character such as ( or % no
  // split is needed.
  EXPECT_EQ(start->config.profile.ControlString(1).UsedPart(),
            "\x1b"
            "E");
  EXPECT_TRUE(start->run.messageLine.IsBlank());
  EXPECT_EQ(start->console, "");
  EXPECT_FALSE(start->run.configFile.IsOpen());
}

TEST_F(ConfigurationLoading, UnsetOrEmptyXelcfgReadsTheFileInTheCurrentDirectory) {
  WorkingDirectoryGuard here(dir.Path());
  dir.Write("XELCFG.CFG", DistinctRecord() + "\r\n");
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EnvironmentGuard env("XELCFG", value);
    Startup s;
    s.Run();
    EXPECT_EQ(s.run.configFileName.View(), Pad("XELCFG.CFG", 52));
    EXPECT_EQ(Bytes(s.config), Loaded(DistinctRecord()));
    EXPECT_FALSE(s.run.configFile.IsOpen()) << "closed after a good read";
  }
}

TEST_F(ConfigurationLoading, XelcfgNamesAFileInAnotherDirectory) {
  WorkingDirectoryGuard here(dir.Path());
  dir.Write("XELCFG.CFG", Bytes(BuiltInConfigurationRecord()));  // the one not to use
  TempDirectory other;
  // A Linux-style name, longer than the 12 characters a listing can show.
  const std::string path = other.Write("office-printer.cfg", DistinctRecord() + "\n");
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  EXPECT_EQ(start->run.configFileName.Trimmed(), path);
  EXPECT_EQ(start->config.profile.printerName.Trimmed(), "Office Printer 3");
  EXPECT_EQ(start->config.profile.ControlString(1).UsedPart(),
            "\x1b"
            "E\x1b%-1");
  EXPECT_EQ(start->config.profile.pageLengthTable[4].View(), "099");
  EXPECT_TRUE(start->config.settings.OneColumn());
  EXPECT_FALSE(start->config.settings.Portrait());
  EXPECT_EQ(start->config.settings.printerPort.View(), "LPT1");
  EXPECT_EQ(start->config.fonts.Entry(1).description.Trimmed(), "Font one");
  EXPECT_EQ(start->config.fonts.Entry(20).selection.UsedPart(), "\x1b(0N");
  EXPECT_EQ(start->console, "");

  // Never written, and a second run reads the same record.
  EXPECT_EQ(testing::ReadWholeFile(path), DistinctRecord() + "\n");
  Startup again;
  again.Run();
  EXPECT_EQ(Bytes(again.config), Bytes(start->config));
}

// As the names typed on the main screen: the one file equal ignoring case
// is read when none has the name as written.
TEST_F(ConfigurationLoading, TheNameIsFoundWhateverItsCase) {
  WorkingDirectoryGuard here(dir.Path());
  dir.MakeDirectory("Setup");
  dir.Write("Setup/Office.Cfg", DistinctRecord() + "\n");
  struct Case {
    const char* xelcfg;
    const char* opened;  // nullptr: not found, the built-in record
  };
  const Case cases[] = {
      {"setup/office.cfg", "Setup/Office.Cfg"},
      {"SETUP/OFFICE.CFG", "Setup/Office.Cfg"},
      {"Setup/Office.Cfg", "Setup/Office.Cfg"},
      {"setup/offices.cfg", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xelcfg);
    EnvironmentGuard env("XELCFG", c.xelcfg);
    Startup s;
    s.Run();
    // configFileName keeps the name as XELCFG gave it; the name found on disk appears in the
    // file's nameField.
    EXPECT_EQ(s.run.configFileName.Trimmed(), c.xelcfg);
    if (c.opened) {
      EXPECT_EQ(s.config.profile.printerName.Trimmed(), "Office Printer 3");
      EXPECT_EQ(s.run.configFile.nameField.Trimmed(), c.opened);
    } else {
      EXPECT_EQ(Bytes(s.config), BuiltInWithoutFonts());
    }
    EXPECT_EQ(s.console, "");
  }
  // Two files equal ignoring case: neither is taken.
  dir.Write("Setup/OFFICE.CFG", DistinctRecord() + "\n");
  // The name asked for is spelled like neither file, so no exact match settles the choice and the
  // built-in record stays.
  EnvironmentGuard env("XELCFG", "setup/office.cfg");
  Startup s;
  s.Run();
  EXPECT_EQ(Bytes(s.config), BuiltInWithoutFonts());
}

TEST_F(ConfigurationLoading, LongXelcfgIsCutTo52) {
  // A path of exactly 52 characters, then more that must not count.
  const std::size_t padding = 52 - dir.Path().size() - 2 - std::string("XELCFG.CFG").size();
  // The 2 in the padding counts the slashes on either side of this directory. With a temporary
  // path of 20 characters the padding is 52 - 20 - 2 - 10 = 20. The sum is unsigned, so that path
  // has to stay below 40 characters.
  const std::string sub = std::string(padding, 'd');
  dir.MakeDirectory(sub);
  const std::string path = dir.Write(sub + "/XELCFG.CFG", DistinctRecord());
  ASSERT_EQ(path.size(), 52u);
  for (const std::string& tail : {std::string(".OLD"), std::string(200, 'x')}) {
    EnvironmentGuard env("XELCFG", path + tail);
    Startup s;
    s.Run();
    EXPECT_EQ(s.run.configFileName.View(), path);
    EXPECT_EQ(s.config.profile.printerName.Trimmed(), "Office Printer 3") << "tail " << tail.size();
    EXPECT_EQ(s.console, "");
  }
}

TEST_F(ConfigurationLoading, NameIsUsedUpToItsFirstSpace) {
  const std::string path = dir.Write("A.CFG", DistinctRecord());
  // This file has the full name given in XELCFG, space included. It holds the built-in record, so
  // the printer name shows which of the two files was read.
  dir.Write("A.CFG B", Bytes(BuiltInConfigurationRecord()));
  EnvironmentGuard env("XELCFG", path + " B");
  start->Run();
  EXPECT_EQ(start->config.profile.printerName.Trimmed(), "Office Printer 3");
  EXPECT_EQ(start->run.configFile.nameField.Trimmed(), path);
}

TEST_F(ConfigurationLoading, ShortFirstLineIsPaddedFontsBlank) {
  // The first 280 characters hold the printer name and the printer port but no fonts. The second
  // line is a complete record, so fonts taken from it would show.
  const std::string first280 = DistinctRecord().substr(0, 280);
  const std::string path = dir.Write("SHORT.CFG", first280 + "\n" + DistinctRecord() + "\n");
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  EXPECT_EQ(Bytes(start->config), Loaded(Pad(first280, 1720)));
  EXPECT_EQ(start->config.profile.printerName.Trimmed(), "Office Printer 3");
  EXPECT_EQ(start->config.settings.printerPort.View(), "LPT1");
  for (const FontEntry& e : start->config.fonts.entries) {
    EXPECT_TRUE(e.description.IsBlank());
    EXPECT_TRUE(e.selection.IsBlank());
  }
}

TEST_F(ConfigurationLoading, EveryBackslashBecomesEscapeAndEscapePassesUnchanged) {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  r.profile.printerName.Assign("Back\\slash \x1b real");
  r.settings.diskFileName.Assign("A\\B.PRT");
  r.reserved.Assign("\\reserved\\");
  r.fonts.Entry(7).description.Assign("desc \\ here");
  const std::string path = dir.Write("ESC.CFG", Bytes(r));
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  const ConfigurationRecord& c = start->config;
  EXPECT_EQ(c.profile.printerName.Trimmed(), "Back\x1bslash \x1b real");
  EXPECT_EQ(c.settings.diskFileName.Trimmed(),
            "A\x1b"
            "B.PRT");
  EXPECT_EQ(c.reserved.Trimmed(), "\x1breserved\x1b");
  EXPECT_EQ(c.fonts.Entry(7).description.Trimmed(), "desc \x1b here");
  EXPECT_EQ(Bytes(c).find('\\'), std::string::npos);
}

TEST_F(ConfigurationLoading, TabsCarriageReturnsAndLaterLinesInTheFile) {
  // The tab after XELCFG moves from column 6 to column 8, which adds two spaces, and the carriage
  // return inside the name is dropped. The first line thus gives 6 + 2 + 7 = 15 characters:
  // profileId takes the first 6, and printerName begins with the two spaces.
  const std::string path = dir.Write("TABS.CFG", "XELCFG\tPri\rnter\r\r\n" + DistinctRecord() + "\n");
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  EXPECT_EQ(start->config.profile.profileId.View(), "XELCFG");
  EXPECT_EQ(start->config.profile.printerName.View(), Pad("  Printer", 33));
  EXPECT_EQ(std::string(start->config.Bytes() + 15, 1720 - 15), std::string(1720 - 15, ' '))
      << "the rest of the record is the padding of the first line";
}

TEST_F(ConfigurationLoading, CharactersBeyond1720AreIgnored) {
  // Two things must not get in: the rest of the first line past column 1720, and the second line,
  // whose Z characters would show in any field.
  const std::string path = dir.Write("LONG.CFG", DistinctRecord() + "TAIL\\TAIL\n" + std::string(1720, 'Z'));
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  EXPECT_EQ(Bytes(start->config), Loaded(DistinctRecord()));
  EXPECT_FALSE(start->run.configFile.IsOpen());
}

TEST_F(ConfigurationLoading, EmptyFileIsSilentAndStaysOpen) {
  // In each case the data ends before a record has a single character: 0x1A ends it at once,
  // whatever follows, and carriage returns are dropped without making a record.
  for (const char* content : {"",
                              "\x1A"
                              "rest",
                              "\r\r"}) {
    const std::string path = dir.Write("EMPTY.CFG", content);
    EnvironmentGuard env("XELCFG", path);
    Startup s;
    s.Run();
    EXPECT_EQ(Bytes(s.config), BuiltInWithoutFonts());
    EXPECT_TRUE(s.run.messageLine.IsBlank());
    EXPECT_EQ(s.console, "");
    EXPECT_TRUE(s.run.configFile.IsOpen()) << "left for the end of the run to close";
    EXPECT_TRUE(s.run.configFile.Status().AtEnd());
  }
}

// The real lookup does not report a directory as found, so no open is tried and nothing is
// printed. The open failure test replaces the lookup, and there a directory does lead to an error
// line.
TEST_F(ConfigurationLoading, DirectoryOfThatNameIsNotAFile) {
  const std::string path = dir.MakeDirectory("XELCFG.CFG");
  EnvironmentGuard env("XELCFG", path);
  start->Run();
  EXPECT_EQ(Bytes(start->config), BuiltInWithoutFonts());
  EXPECT_TRUE(start->run.messageLine.IsBlank());
  EXPECT_EQ(start->console, "");
  EXPECT_FALSE(start->run.configFile.IsOpen());
}

TEST_F(ConfigurationLoading, FifoIsRefusedWithoutWaitingForItsWriter) {
  // Without a writer a FIFO would read as an empty file; with one that
  // sends nothing the first read would wait for ever. Both are refused.
  const std::string path = dir.Path("XELCFG.CFG");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ::alarm(20);  // a regression would otherwise wait here for ever
  for (const bool withWriter : {false, true}) {
    int writer = -1;
    if (withWriter) {
      const int holder = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer open
      // A write-only open of a FIFO with O_NONBLOCK fails while no reader has it open, so holder
      // may be closed only after this line.
      writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      ::close(holder);
      ASSERT_GE(writer, 0);
    }
    EnvironmentGuard env("XELCFG", path);
    Startup s;
    s.Run();
    const std::string line = Pad("Error on file XELCNF, file status 9/029", 80);
    EXPECT_EQ(s.console, line + "\n") << "with writer " << withWriter;
    EXPECT_EQ(s.run.messageLine.View(), line);
    EXPECT_EQ(Bytes(s.config), BuiltInWithoutFonts());
    EXPECT_FALSE(s.run.configFile.IsOpen());
    // The writer has to stay open until the run is over; closed earlier, this round would repeat
    // the one without a writer.
    if (writer >= 0) ::close(writer);
  }
  ::alarm(0);
}

// Takes the place of the file lookup. It ignores both arguments and returns 0, which the loader
// takes as found, so the open is tried even for a name that does not exist.
int16_t ReportsEveryNameFound(void*, void*) { return 0; }

TEST_F(ConfigurationLoading, OpenFailureIsReportedOnceWithItsOwnStatus) {
  // A lookup that finds what cannot be opened: the open's failure is
  // reported once, on the message line and as one console line, and the
  // built-in record stays.
  struct Case {
    std::string path;
    const char* openStatus;
  };
  const std::string unreadable = dir.Write("LOCKED.CFG", DistinctRecord());
  ::chmod(unreadable.c_str(), 0);
  // Root reads any file: then that case shows nothing.
  const bool canReadAnything = ::access(unreadable.c_str(), R_OK) == 0;
  // The last digits of each status are the Linux errno of the failed open: 21 for a directory, 2
  // for a missing file and, in the case added below, 13 for denied permission.
  std::vector<Case> cases = {{dir.MakeDirectory("CFGDIR"), "9/021"}, {dir.Path("GONE.CFG"), "9/002"}};
  if (!canReadAnything) cases.push_back({unreadable, "9/013"});
  for (const Case& c : cases) {
    EnvironmentGuard env("XELCFG", c.path);
    Startup s;
    s.services.dosff = &ReportsEveryNameFound;
    s.Run();
    const std::string line = Pad(std::string("Error on file XELCNF, file status ") + c.openStatus, 80);
    EXPECT_EQ(s.console, line + "\n") << c.path;
    EXPECT_EQ(s.run.messageLine.View(), line);
    EXPECT_EQ(Bytes(s.config), BuiltInWithoutFonts());
    EXPECT_FALSE(s.run.configFile.IsOpen());
  }
}

}  // namespace
}  // namespace dovrin
