// Shared set-up for the print engine's tests: a run with the built-in
// configuration (escapes converted), a fixed heading date, a scratch
// directory as the current directory (the disk file name holds only 12
// characters), a recording stand-in for program control, and helpers that
// frame expected lines the way a disk file or a printer receives them.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace dovrin::testing {

inline std::string Esc(std::string_view s) { return "\x1b" + std::string(s); }

// Lines as they end up in a disk file, or on a printer port.
inline std::string Disk(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}
inline std::string Printer(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n" + l + "\r";
  return out;
}

// Splits a disk stream into its lines (without CR LF).
inline std::vector<std::string> DiskLines(const std::string& stream) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::size_t end = stream.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(stream.substr(pos) + "<no line end>");
      break;
    }
    lines.push_back(stream.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// What program control would do on the engine's call-backs, recorded.
class RecordingCallbacks : public PrintCallbacks {
 public:
  struct Call {
    std::string what;
    std::string newestListEntry;  // entry 1 of the printed-files list then
    std::string messageLine;      // messageLine then
    bool outputExists = false;    // the disk file DOVRIN.PRT existed then
  };
  explicit RecordingCallbacks(const PrintEngine& engine, const RunState& run) : engine_(engine), run_(run) {}
  void ShowMainScreen() override { Record("ShowMainScreen"); }
  void LockConfigurationArea() override { Record("LockConfigurationArea"); }
  void ClearMainScreenMessage() override { Record("ClearMainScreenMessage"); }
  // Esc is pressed at the stopAtAsk-th question (0: never).
  bool StopRequested() override { return stopAtAsk > 0 && ++asks >= stopAtAsk; }
  void FileEnded() override { ++filesEnded; }
  int stopAtAsk = 0;
  int asks = 0;
  int filesEnded = 0;
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& c : calls) names.push_back(c.what);
    return names;
  }
  std::vector<Call> calls;

 private:
  void Record(const char* what) {
    calls.push_back({what, engine_.printedFiles.entries[0].Str(), std::string(run_.messageLine.Trimmed()),
                     std::filesystem::exists("DOVRIN.PRT")});
  }
  const PrintEngine& engine_;
  const RunState& run_;
};

class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dovrin-print-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    config = BuiltInConfigurationRecord();
    BackslashesToEscape(config.Bytes(), sizeof config);
    CaptureHeadingDate(engine, 2025, 3, 7);
    ResetPagePosition(engine);
    ResetPrintedFilesList(engine);
  }
  void TearDown() override {
    CloseOutput(ctx);
    run.textFile.Close();
    for (auto it = environment_.rbegin(); it != environment_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(dir);
  }

  // Sets an environment variable for this test; TearDown restores it.
  void SetEnv(const std::string& name, const std::string& value) {
    const char* old = ::getenv(name.c_str());
    environment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  // A profile whose only string is the reset "<R>", with a blank font table:
  // each page's set-up line (heading off) is "<R>" on page 1, a form feed
  // after, and the text rows stand out plainly.
  void UsePlainProfile() {
    for (Text<10>& s : config.profile.controlStrings) s.Blank();
    config.profile.controlStrings[0].Assign("<R>");
    for (FontEntry& f : config.fonts.entries) {
      f.description.Blank();
      f.selection.Blank();
    }
    config.settings.printHeading.Assign("N");
    config.settings.duplex.Assign("N");
  }
  // Rows per page at 12 lines per inch (lpiCode 3), portrait and landscape.
  void SetRows(const char* portrait, const char* landscape) {
    config.profile.pageLengthTable[4].Assign(portrait);
    config.profile.pageLengthTable[5].Assign(landscape);
  }

  void WriteFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void PrintFile(const std::string& name) {
    run.fileName.Assign(name);
    PrintOneFile(ctx);
  }
  // A whole run to the disk file: open, print each file, the closing line,
  // close; returns the bytes of the disk file.
  std::string RunToDisk(std::initializer_list<std::string> names) {
    EXPECT_TRUE(PrepareOutput(ctx).Ok());
    for (const std::string& n : names) PrintFile(n);
    WriteOutputLine(ctx, ClosingLine(config));
    CloseOutput(ctx);
    return ReadFile("DOVRIN.PRT");
  }

  void UsePort(const char* port) {
    config.settings.output.Assign("P");
    config.settings.printerPort.Assign(port);
  }
  // A run printing TWO.TXT (which must exist): the status of the opening.
  FileStatus PrintTwoLineRun() {
    const FileStatus status = PrepareOutput(ctx);
    if (!status.Ok()) return status;
    PrintFile("TWO.TXT");
    WriteOutputLine(ctx, ClosingLine(config));
    CloseOutput(ctx);
    return status;
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

  std::string Message() const { return std::string(run.messageLine.Trimmed()); }

  std::filesystem::path dir;
  ConfigurationRecord config;
  RunState run;
  PrintEngine engine;
  RecordingCallbacks callbacks{engine, run};
  PrintContext ctx{config, run, engine, callbacks};

 private:
  std::filesystem::path previousDir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment_;
};

// The page heading as sent (trailing spaces dropped), with the fixture's
// date: "DATE Mar 07 25", 35 spaces, "PAGE", 5 spaces, the page number in 5
// positions, then the first 16 characters of the file name.
inline std::string Heading(int page, const std::string& name) {
  std::string number = std::to_string(page);
  std::string line = "DATE Mar 07 25" + std::string(35, ' ') + "PAGE" + std::string(5, ' ') +
                     std::string(5 - number.size(), ' ') + number + name.substr(0, 16);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The six lines of a run that prints TWO.TXT ("First line", "Second line")
// with the built-in settings, then ends.
inline std::vector<std::string> TwoLineRunLines() {
  return {Esc("E") + Esc("&l1S") + Esc("&l0O") + Esc("&l6D") + Esc("&k12H") + Esc("&a4L") + Esc("(8U") +
              Esc("(s0p10.00h12.0v1s0b3T") + Heading(1, "TWO.TXT"),
          Esc("&l12D") + Esc("&k7H") + Esc("(8U") + Esc("(s0p16.67h8.5v0s0b0T"),
          "First line",
          "Second line",
          "\f",
          Esc("E")};
}

}  // namespace dovrin::testing
