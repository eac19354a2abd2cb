// The control file as a whole, read and run as CTL runs it: DOVRIN.CTL of
// any content, in a scratch directory of the target's own beside a few text
// files, printed to a disk file. Checked: a faulty record stops the run
// before anything is printed, with the message naming its line; END ends
// it; a file is printed for each record to print before them, in one pass
// agreeing with the check pass (for files whose lines all fit a record,
// against the record parser on the records the reading rules give); the
// stream holds whole lines only; the file name is CTL again afterwards.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../unit/support/line_reading_model.h"
#include "batch/control_file.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace {

using namespace dovrin;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "control file: check failed: %s\n", what);
    std::abort();
  }
}

class CountingCallbacks : public PrintCallbacks {
 public:
  void ShowMainScreen() override {}
  void LockConfigurationArea() override {}
  void AfterFilePrinted() override { ++printed; }
  int printed = 0;
};

char scratch[] = "/tmp/dovrin-fuzz-ctl-XXXXXX";

void WriteFile(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EnterScratchDirectory() {
  static const bool entered = [] {
    if (::mkdtemp(scratch) == nullptr || ::chdir(scratch) != 0) std::abort();
    WriteFile("A.TXT", "first\n\tsecond\f\n");
    WriteFile("b.txt", "lower case name\n");
    WriteFile("EMPTY.TXT", "");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return true;
  }();
  (void)entered;
}

// What the record parser says of the records the reading rules give, when
// every line fits a record: the files to print before END or the first
// faulty record, and that record's line (0: none).
struct Expected {
  bool known = false;
  int printed = 0;
  std::size_t faultyLine = 0;
  bool ended = false;
};

Expected FromTheParser(const std::string& content) {
  Expected e;
  const std::vector<testing::ModelRecord> records = testing::ModelRecords(content, ControlFile::kRecordLength);
  for (const testing::ModelRecord& r : records)
    if (r.text.size() >= ControlFile::kRecordLength) return e;  // long lines: the loop's own rules
  e.known = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ControlRecord record = ParseControlRecord(records[i].text);
    if (record.kind == ControlRecordKind::kEnd) {
      e.ended = true;
      return e;
    }
    if (record.kind == ControlRecordKind::kInvalid) {
      e.faultyLine = i + 1;
      e.printed = 0;
      return e;
    }
    if (record.kind == ControlRecordKind::kPrint) ++e.printed;
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EnterScratchDirectory();
  if (size > 4096) return 0;
  const std::string content(reinterpret_cast<const char*>(data), size);
  WriteFile("DOVRIN.CTL", content);

  static ConfigurationRecord config;
  static RunState run;
  static PrintEngine engine;
  static ControlFile control;
  config = BuiltInConfigurationRecord();
  BackslashesToEscape(config.Bytes(), sizeof config);
  config.settings.output.Assign("D");
  config.settings.diskFileName.Assign("FUZZ.PRT");
  CountingCallbacks callbacks;
  PrintContext ctx{config, run, engine, callbacks};
  CaptureHeadingDate(engine, 2026, 12, 26);
  ResetPagePosition(engine);
  ResetPrintedFilesList(engine);
  run.messageLine.Blank();
  std::remove("FUZZ.PRT");
  Check(PrepareOutput(ctx).Ok(), "the output does not open");
  run.fileName.Assign("CTL");

  const ControlFileOutcome outcome = RunControlFile(control, ctx);
  CloseOutput(ctx);
  run.textFile.Close();

  Check(run.fileName.Trimmed() == "CTL", "the file name is not CTL again");
  const std::string message(run.messageLine.Trimmed());
  // "DOVRIN.CTL line N: ...", the start of it left out where the word
  // named needs the room.
  auto namesLine = [&](const std::string& line) {
    const std::string_view full = control_message::kInvalidPrefix;  // "DOVRIN.CTL line "
    const std::size_t at = message.find("line " + line);
    if (at == std::string::npos || at > full.size() - 5) return false;
    return full.substr(full.size() - 5 - at, at) == std::string_view(message).substr(0, at);
  };
  const bool stopped = namesLine("");
  const std::string stream = ReadFile("FUZZ.PRT");
  if (stopped) {
    Check(callbacks.printed == 0, "files printed before a faulty record stopped the run");
    Check(stream.empty(), "a stream written before a faulty record stopped the run");
    Check(outcome == ControlFileOutcome::kBackToMainScreen, "a faulty record ended the program");
  }
  Check(stream.empty() || (stream.size() >= 2 && stream.compare(stream.size() - 2, 2, "\r\n") == 0),
        "the stream does not end on a whole line");

  const Expected expected = FromTheParser(content);
  if (expected.known) {
    Check(callbacks.printed == expected.printed, "not one file printed for each record to print");
    Check((outcome == ControlFileOutcome::kEndOfProgram) == expected.ended, "END and the end of the program");
    if (expected.faultyLine != 0) {
      Check(namesLine(std::to_string(expected.faultyLine) + ":"), "the message does not name the faulty record's line");
    } else {
      Check(!stopped, "stopped without a faulty record");
    }
  }
  return 0;
}
