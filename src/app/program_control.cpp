// Program control: the run from start-up to the printer reset at the end.
#include "app/program_control.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/end_of_run.h"
#include "batch/control_file.h"
#include "settings/configuration.h"
#include "settings/text_encoding.h"

namespace dovrin {

namespace {

// The configuration and output area of the main screen, hidden and locked
// once the output is open.
constexpr int kLockedFields[] = {main_field::kHint,         main_field::kConfigFileName,   main_field::kOutputLabel,
                                 main_field::kOutput,       main_field::kOutputHelp,       main_field::kDiskFileLabel,
                                 main_field::kDiskFileName, main_field::kPrinterPortLabel, main_field::kPrinterPort};

}  // namespace

namespace {

// While a file prints: the progress line once it has taken longer than
// kProgressAfterMs, at most every kProgressEveryMs (the terminal traffic
// stays small), and the keyboard asked for Esc at most every kAskEveryMs
// (a peek is a system call; pages come by the thousand a second).
constexpr long kProgressAfterMs = 500;
constexpr long kProgressEveryMs = 250;
constexpr long kAskEveryMs = 50;

long NowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Draws the main screen's message field as it is now, nothing else asked.
void DrawMessageField(Program& p, std::string_view text) {
  p.mainScreen.state.map.SetFieldText(main_field::kMessage, text);
  CallScreenHandler(p.dialogue, p.mainScreen.state, kFunctionDisplay);
}

}  // namespace

void ProgramCallbacks::ShowMainScreen() {
  dovrin::ShowMainScreen(program_.dialogue, program_.mainScreen, program_.MainData());
  // The screen shown is the one for the file now printing.
  PrintProgress& progress = program_.progress;
  progress = PrintProgress{};
  progress.startMs = NowMs();
  progress.lastAskedMs = progress.startMs - kAskEveryMs;  // the first page break asks
}

void ProgramCallbacks::PrintingPage() {
  PrintProgress& progress = program_.progress;
  const long now = NowMs();
  if (now - progress.startMs < kProgressAfterMs || (progress.shown && now - progress.lastShownMs < kProgressEveryMs))
    return;
  const std::string_view name = program_.run.fileName.Trimmed();
  char line[Text<80>::size()];
  const int n = std::snprintf(line, sizeof line, "Printing %.*s, page %u", static_cast<int>(name.size()), name.data(),
                              program_.engine.pageCounter);
  DrawMessageField(program_, std::string_view(line, n > 0 ? std::min<std::size_t>(n, sizeof line - 1) : 0));
  progress.shown = true;
  progress.lastShownMs = now;
}

bool ProgramCallbacks::StopRequested() {
  PrintProgress& progress = program_.progress;
  const long now = NowMs();
  if (now - progress.lastAskedMs < kAskEveryMs) return false;
  progress.lastAskedMs = now;
  ScreenState& main = program_.mainScreen.state;
  CallScreenHandler(program_.dialogue, main, kFunctionPeekEscape);
  return main.KeyCode() == kKeyEscape;
}

void ProgramCallbacks::FileEnded() {
  if (!program_.progress.shown) return;
  program_.progress.shown = false;
  DrawMessageField(program_, {});
}

void ProgramCallbacks::FileNotPrinted(std::string_view name) {
  ReportFileNotPrinted(program_.engine.output.reportFd, name);
}

void ProgramCallbacks::LockConfigurationArea() { dovrin::LockConfigurationArea(program_); }

void ProgramCallbacks::ClearMainScreenMessage() { ForgetShownMessage(program_.dialogue, program_.mainScreen.state); }

void ProgramCallbacks::AfterFilePrinted() { KeepMessageForNextDisplay(program_.run, program_.mainScreen.state); }

void LockConfigurationArea(Program& p) {
  MainScreen& m = p.mainScreen;
  m.configurationLine.Assign(p.config.profile.printerName.View());
  m.state.map.SetFieldText(main_field::kConfigurationLine, m.configurationLine.View());
  DisableKey(m.state, kKeyF2);
  for (int field : kLockedFields) m.state.map.SetFlags(field, kFlagsLocked);
}

void StartUp(Program& p) {
  p.run.GiveInitialFileNames();
  if (std::string complaint; !TakeTextEncoding(p.run, complaint)) {
    // One line on standard error, before the screen is taken.
    complaint = "dovrin: " + complaint + "\n";
    if (::write(STDERR_FILENO, complaint.data(), complaint.size()) < 0) {
      // Nothing more can be told: the run goes on in the auto mode.
    }
  }
  PrepareDirectoryBrowser(p.directoryScreen);
  ClearMessage(p.dialogue, p.directoryScreen.state);
  ClearMessage(p.dialogue, p.mainScreen.state);
  ClearMessage(p.dialogue, p.fontScreen.state);
  DetermineConfigFileName(p.run, p.binding);
  LoadConfiguration(p.run, p.config, p.binding);
  ConvertEscapes(p.config);
  ListCurrentDirectory(p.directoryScreen.list, p.run, p.engine.output.file.Descriptor(),
                       p.directoryScreen.readDirectory);
  CaptureHeadingDate(p.engine);
  ResetPagePosition(p.engine);
  ResetPrintedFilesList(p.engine);
}

void ReloadConfiguration(Program& p) {
  if (!LocateConfigurationFile(p.run.configFileName, p.run, p.binding)) {
    p.run.messageLine.Assign(program_message::kConfigurationNotFound);
    return;
  }
  // A file that is found but cannot be read leaves the configuration in use
  // as it was, instead of half of it blanked.
  const ConfigurationRecord previous = p.config;
  if (p.run.configFile.IsOpen()) p.run.configFile.Close();
  p.run.messageLine.Blank();
  // The screen is the user's now: the error goes to the message line only.
  LoadConfiguration(p.run, p.config, p.binding, -1);
  const FileStatus status = p.run.configFile.Status();
  if (!status.Ok() || p.run.configFile.IsOpen()) {
    p.config = previous;
    if (p.run.configFile.IsOpen()) p.run.configFile.Close();
    if (p.run.messageLine.IsBlank()) p.run.messageLine.Assign(program_message::kConfigurationEmpty);
    return;
  }
  ConvertEscapes(p.config);
}

bool MainLoopPass(Program& p) {
  PlaceCursorOnFileName(p.mainScreen);
  if (p.config.settings.blankFileName.Is("Y")) p.run.fileName.Blank();
  p.run.mainKey = RunMainScreen(p.dialogue, p.mainScreen, p.MainData());
  if (!p.run.messageLine.IsBlank()) ForgetShownMessage(p.dialogue, p.mainScreen.state);

  const MainCommand command = MainCommandOf(p.run.mainKey);
  switch (command) {
    case MainCommand::kExit: return false;
    case MainCommand::kFonts: RunFontScreen(p.dialogue, p.fontScreen, p.config.fonts); return true;
    case MainCommand::kConfiguration:
      // F2 is disabled once the output is open; should it come back
      // enabled, it prints like Enter, as the destination is fixed.
      if (p.run.outputPending) {
        ReloadConfiguration(p);
        return true;
      }
      break;
    default: break;
  }

  if (p.run.outputPending && PrepareOutput(p.print).Ok()) p.run.outputPending = false;

  if (command == MainCommand::kDirectory) {
    // As for a typed name: without an open output nothing of a selection
    // would reach the printer, so the output's message stays for the user
    // and the next F4 opens it again.
    if (p.run.outputPending) return true;
    BrowserContext browser = p.Browser();
    RunDirectoryBrowser(browser);
    return true;
  }
  if (p.run.fileName.IsBlank()) return true;
  // Without an open output nothing would reach the printer: the output's
  // error message stays for the user and the next pass opens it again.
  if (p.run.outputPending) return true;
  if (NamesTheControlFile(p.run.fileName.Trimmed())) {
    // END in the control file leaves through the exit path, as F3 does.
    if (RunControlFile(p.controlFile, p.print) == ControlFileOutcome::kEndOfProgram) return false;
  } else {
    // PrintOneFile flushes the output at the file's end, so what a file
    // produced is on its way before the next key is awaited.
    PrintOneFile(p.print);
  }
  KeepMessageForNextDisplay(p.run, p.mainScreen.state);
  return true;
}

void MainLoop(Program& p) {
  while (MainLoopPass(p)) {}
}

void ExitPath(Program& p) {
  WriteClosingLine(p.print);
  Shutdown(p);
}

void CloseRunFiles(Program& p) {
  if (p.run.textFile.IsOpen()) p.run.textFile.Close();
  CloseOutput(p.print);
  if (p.run.configFile.IsOpen()) p.run.configFile.Close();
}

void Shutdown(Program& p) {
  EndScreen(p.dialogue, p.directoryScreen.state);
  CloseRunFiles(p);
  EndScreen(p.dialogue, p.mainScreen.state);
  EndScreen(p.dialogue, p.fontScreen.state);
}

int RunProgram(const VivoraruBinding& binding) {
  // The one working area, made before the run starts.
  auto program = std::make_unique<Program>(binding);
  const EndOfRunGuard endOfRun(*program);
  StartUp(*program);
  MainLoop(*program);
  ExitPath(*program);
  return 0;
}

}  // namespace dovrin
