// The print engine: turns one text file and the settings into the printer
// stream, writes it to the one output of the run and keeps the list of
// files handled. It knows no screen: where the user must see something,
// or the destination fields must be locked, it calls back into program
// control through PrintCallbacks. This header holds the engine's state and
// its view of the run; each concern has a header of its own, included
// here: page set-up and rows (page_setup.h), the printed-files list
// (printed_files.h), the output (print_output.h) and page composition
// (page_composer.h).
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "print/page_composer.h"
#include "print/page_setup.h"
#include "print/print_output.h"
#include "print/printed_files.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace dovrin {

class PrintCallbacks {
 public:
  virtual ~PrintCallbacks() = default;
  // Shows the main screen without input (the list with the file now printing).
  virtual void ShowMainScreen() = 0;
  // Fixes the destination on the main screen once the output has opened.
  virtual void LockConfigurationArea() = 0;
  // messageLine was shown once and has been blanked: blank the main screen's
  // message field too and have the whole screen redrawn at its next display.
  virtual void ClearMainScreenMessage() {}
  // A file of a control file or selection has been printed (or was not
  // found): what it left in messageLine is for the user to see.
  virtual void AfterFilePrinted() {}
  // A page of the file is being written (pageCounter says which): called
  // as it starts and while the output waits for the printer.
  virtual void PrintingPage() {}
  // A file could not be opened (name as typed): the end of the run names it.
  virtual void FileNotPrinted(std::string_view /*name*/) {}
  // Asked between the pages of a file and while the output waits for the
  // printer: whether the user wants the printing stopped (Esc).
  virtual bool StopRequested() { return false; }
  // The file's printing is over, done, stopped or failed.
  virtual void FileEnded() {}
};

// Everything the engine keeps for the run; one instance inside the Program.
struct PrintEngine {
  PageSetup setup;
  PrintedFilesList printedFiles;
  Text<79> headingLine;
  PageRow pageBuffer[130];
  // Per row: the characters of its text; what lies past them is not part
  // of it. A row not placed on the page being collected has 0 and counts as
  // blank, whatever an earlier page left in it. Lines are read straight
  // into their place in a row.
  uint16_t rowLength[130];
  int16_t currentRow = 0;
  int16_t currentColumn = 1;
  uint32_t pageCounter = 0;
  // The output of the run: its file and connection, failures and reports.
  PrintOutput output;
  // The user stopped the file being printed (or the last one printed): a
  // control file or a selection ends with it.
  bool fileStopped = false;
  // A file is being printed: from its opening to its end, the output's
  // report included.
  bool printingFile = false;

  PrintEngine();
};

// The engine's view of the run: the record and run state it reads and
// writes, the callbacks, and its own state.
struct PrintContext {
  ConfigurationRecord& config;
  RunState& run;
  PrintEngine& engine;
  PrintCallbacks& callbacks;
};

}  // namespace dovrin
