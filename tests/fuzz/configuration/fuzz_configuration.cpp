// The configuration loader on a file of any content, then the print engine
// on the record it produced: the set-up strings built from it and a short
// text printed with its settings. The output is always a disk file here
// (never a printer port the record might name).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "settings/configuration.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace {

using namespace dovrin;

class QuietCallbacks : public PrintCallbacks {
 public:
  void ShowMainScreen() override {}
  void LockConfigurationArea() override {}
};

// A scratch directory as the current directory for the whole run, with a
// short text to print; removed when the run ends.
char scratch[] = "/tmp/dovrin-fuzz-XXXXXX";

void EnterScratchDirectory() {
  static const bool entered = [] {
    if (::mkdtemp(scratch) == nullptr || ::chdir(scratch) != 0) std::abort();
    std::FILE* text = std::fopen("TEXT.TXT", "wb");
    if (text == nullptr) std::abort();
    std::fputs("first line\n\tsecond line\f\nthird line of the text\n", text);
    std::fclose(text);
    std::atexit([] {
      for (const char* name : {"XELCFG.CFG", "TEXT.TXT", "FUZZ.PRT"}) ::unlink(name);
      ::rmdir(scratch);
    });
    return true;
  }();
  (void)entered;
}

void WriteFile(const char* name, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  EnterScratchDirectory();
  WriteFile("XELCFG.CFG", data, size);

  static VivoraruBinding services = [] {
    VivoraruBinding b;
    BindLinkedServices(b);
    return b;
  }();
  static RunState run;
  static PrintEngine engine;
  static QuietCallbacks callbacks;
  run.configFileName.Assign("XELCFG.CFG");
  ConfigurationRecord config = BuiltInConfigurationRecord();
  LoadConfiguration(run, config, services, -1);
  ConvertEscapes(config);
  if (run.configFile.IsOpen()) run.configFile.Close();

  config.settings.output.Assign("D");
  config.settings.diskFileName.Assign("FUZZ.PRT");
  PrintContext ctx{config, run, engine, callbacks};
  CaptureHeadingDate(engine, 2026, 12, 24);
  ResetPagePosition(engine);
  ResetPrintedFilesList(engine);
  run.messageLine.Blank();
  if (PrepareOutput(ctx).Ok()) {
    run.fileName.Assign("TEXT.TXT");
    PrintOneFile(ctx);
    WriteOutputLine(ctx, ClosingLine(config));
  }
  CloseOutput(ctx);
  return 0;
}
