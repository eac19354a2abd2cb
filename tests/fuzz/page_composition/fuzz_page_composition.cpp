// Page composition of any text, the whole way from the text file to the
// stream: a file of the input's bytes printed in one or two columns,
// portrait or landscape, with any rows per page and divider, to a disk file
// or a printer port's file; the stream is byte for byte what the plain
// model of the reading rules and the layout gives. The profile is the plain
// one of the composition tests (the reset "<R>" alone, no heading, no
// fonts), so every byte of the stream comes from the text or the layout;
// the text is read byte for byte (DOVRIN_TEXT=bytes).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../unit/support/page_composition_model.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace {

using namespace dovrin;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "page composition: check failed: %s\n", what);
    std::abort();
  }
}

class QuietCallbacks : public PrintCallbacks {
 public:
  void ShowMainScreen() override {}
  void LockConfigurationArea() override {}
};

char scratch[] = "/tmp/dovrin-fuzz-pages-XXXXXX";

void EnterScratchDirectory() {
  static const bool entered = [] {
    if (::mkdtemp(scratch) == nullptr || ::chdir(scratch) != 0) std::abort();
    ::setenv("XELPORT_PRN", (std::string(scratch) + "/PORT.OUT").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return true;
  }();
  (void)entered;
}

ConfigurationRecord PlainConfiguration() {
  ConfigurationRecord config = BuiltInConfigurationRecord();
  for (Text<10>& s : config.profile.controlStrings) s.Blank();
  config.profile.controlStrings[0].Assign("<R>");
  for (FontEntry& f : config.fonts.entries) {
    f.description.Blank();
    f.selection.Blank();
  }
  config.settings.printHeading.Assign("N");
  config.settings.duplex.Assign("N");
  config.settings.lpiCode.Assign("3");
  config.settings.diskFileName.Assign("FUZZ.PRT");
  return config;
}

std::string Framed(const std::vector<std::string>& lines, bool printer) {
  std::string out;
  for (const std::string& l : lines) out += printer ? "\n" + l + "\r" : l + "\r\n";
  return out;
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EnterScratchDirectory();
  if (size < 3) return 0;
  // Three bytes of layout, then the text.
  const bool twoColumns = (data[0] & 1) != 0;
  const bool landscape = (data[0] & 2) != 0;
  const bool printer = (data[0] & 4) != 0;
  const std::size_t rows = 2 + data[1] % 129;  // 2 to 130
  const char divider = static_cast<char>(data[2]);
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  {
    std::ofstream out("IN.TXT", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  static ConfigurationRecord config = PlainConfiguration();
  static RunState run;
  static PrintEngine engine;
  static QuietCallbacks callbacks;
  char rowsText[4];
  std::snprintf(rowsText, sizeof rowsText, "%03zu", rows);
  config.profile.pageLengthTable[4].Assign(rowsText);
  config.profile.pageLengthTable[5].Assign(rowsText);
  config.settings.columns.Assign(twoColumns ? "2" : "1");
  config.settings.orientation.Assign(landscape ? "L" : "P");
  config.settings.columnDivider.Assign(std::string(1, divider));
  config.settings.output.Assign(printer ? "P" : "D");
  config.settings.printerPort.Assign("PRN");
  // Read byte for byte, as the model reads (text that looks like UTF-8
  // would otherwise be turned into the symbol set's characters).
  run.textMode = TextMode::kBytes;
  PrintContext ctx{config, run, engine, callbacks};
  CaptureHeadingDate(engine, 2026, 12, 26);
  ResetPagePosition(engine);
  ResetPrintedFilesList(engine);
  run.messageLine.Blank();

  Check(PrepareOutput(ctx).Ok(), "the output does not open");
  run.fileName.Assign("IN.TXT");
  PrintOneFile(ctx);
  WriteOutputLine(ctx, ClosingLine(config));
  CloseOutput(ctx);
  run.textFile.Close();

  const std::string stream = ReadFile(printer ? "PORT.OUT" : "FUZZ.PRT");
  const std::vector<std::string> expected =
      testing::ModelStreamLines(testing::ModelPages(text, twoColumns, landscape, rows, divider));
  Check(stream == Framed(expected, printer), "the stream is not what the model gives");
  return 0;
}
