// The program's one working area: the run state, the configuration record
// (printer profile, settings, font table), the print engine's state and the
// forms' screen maps and dialogue state. It is created once before the run
// starts and handed on by reference; nothing is allocated after that.
#pragma once

#include "app/library_binding.h"
#include "batch/control_file.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"
#include "screens/dialogue.h"
#include "screens/directory_screen.h"
#include "screens/font_screen.h"
#include "screens/main_screen.h"

namespace dovrin {

struct Program;

// What the print engine asks of program control while it prints.
class ProgramCallbacks : public PrintCallbacks {
 public:
  explicit ProgramCallbacks(Program& program) : program_(program) {}
  void ShowMainScreen() override;
  void LockConfigurationArea() override;
  void ClearMainScreenMessage() override;
  void AfterFilePrinted() override;
  void FileNotPrinted(std::string_view name) override;
  void PrintingPage() override;
  bool StopRequested() override;
  void FileEnded() override;

 private:
  Program& program_;
};

// The message line's "Printing NAME, page N" while a file prints, and how
// often the keyboard is asked for Esc; times on the monotonic clock in ms.
struct PrintProgress {
  long startMs = 0;      // the file's printing began
  long lastShownMs = 0;  // the line was last drawn
  long lastAskedMs = 0;  // the keyboard was last asked for Esc
  bool shown = false;    // the line stands on the screen
};

struct Program {
  VivoraruBinding binding;
  RunState run;
  ConfigurationRecord config = BuiltInConfigurationRecord();
  PrintEngine engine;
  Dialogue dialogue{binding, run};
  DirectoryScreen directoryScreen;  // the browser with its list of the directory
  MainScreen mainScreen;
  FontScreen fontScreen;
  ControlFile controlFile;
  PrintProgress progress;
  ProgramCallbacks callbacks{*this};
  PrintContext print{config, run, engine, callbacks};

  explicit Program(const VivoraruBinding& services) : binding(services) {
    InitDirectoryScreen(directoryScreen);
    InitMainScreen(mainScreen);
    InitFontScreen(fontScreen);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  MainScreenData MainData() { return MainScreenData{run, config, engine.printedFiles}; }
  BrowserContext Browser() { return BrowserContext{dialogue, directoryScreen, mainScreen, MainData(), print}; }
};

}  // namespace dovrin
