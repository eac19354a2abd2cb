// The print engine: turns one text file and the settings into the printer
// stream, writes it to the one output of the run and keeps the list of
// files handled. It knows no screen: where the user must see something,
// or the destination fields must be locked, it calls back into program
// control through PrintCallbacks.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/fixed_text.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace dovrin {

using OutputLine = Text<200>;

// One row of a page being collected: the 200 characters a line can show,
// then room for the 16-byte blocks that reading a line into it and
// printing it may write or read past them.
struct PageRow {
  char c[200 + LineInput::kLooseSpill];
  void Blank() { std::memset(c, ' ', sizeof c); }
};
static_assert(sizeof(PageRow) == 264);

// The control strings and rows per page chosen for the file being printed.
struct PageSetup {
  Text<10> resetOrFeed;
  Text<10> simplexString;
  Text<10> duplexString;
  Text<10> orientationString;
  Text<10> marginString;
  Text<10> headingSpacing;
  Text<10> headingPitch;
  Text<10> detailSpacing;
  Text<10> detailPitch;
  Text<36> headingFontString;
  Text<36> detailFontString;
  uint16_t rowsPerPage = 0;
  bool chosen = false;   // a file's spacing, pitch and rows have been set once

  PageSetup() { Clear(); }
  // Every string blank, no rows: the state before the first file of a run.
  void Clear();
};

// 22 lines of 20 characters shown on the main screen, newest first.
struct PrintedFilesList {
  Text<20> entries[22];

  PrintedFilesList() {
    for (Text<20>& e : entries) e.Blank();
  }
};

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
  // A page of the file has been written (pageCounter says which).
  virtual void PagePrinted() {}
  // A file could not be opened (name as typed): the end of the run names it.
  virtual void FileNotPrinted(std::string_view /*name*/) {}
};

// What the output of the run is connected to; decides how it is closed.
enum class OutputKind : uint8_t {
  kNone,      // not open
  kFile,      // a disk file, a device or a file path
  kCommand,   // a "|command" run by the shell, the stream on its input
  kSpooler,   // the print spooler's raw-job command, the stream on its input
  kSocket,    // a raw TCP connection to a network printer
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
  FileStatus firstFailedWrite;   // first failed write since the last report
  bool writeFailed = false;
  // The printer reset that ends the run has been written (also read and
  // set by the way out on a signal).
  volatile sig_atomic_t closingLineWritten = 0;

  // The output's connection: the process the stream is piped to (or -1), and
  // an unlinked file that collects that process's error output (or -1).
  OutputKind outputKind = OutputKind::kNone;
  int outputChild = -1;
  int childErrors = -1;
  bool childEnded = false;   // outputChild has ended (and been waited for)
  int childStatus = 0;       // its wait status then
  bool ignoringSigpipe = false;   // SIGPIPE was ignored for this output
  // The spooler's queue ("" its default destination) while outputKind is
  // kSpooler: each printed file is a job of its own, started when the file
  // has opened and sent when it is done.
  const char* spoolerQueue = "";
  // Where the reports made when the output is closed go (a printer
  // command's errors, a failed last write). Program control points it away
  // from the terminal while the screen is up and shows it afterwards.
  int reportFd = 2;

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

// Set-up strings.
void BuildPageSetup(PrintContext& ctx);
// One or two set-up lines for the next page; returns how many were filled.
int ComposeSetupLines(PrintContext& ctx, const Text<79>& headingLine, OutputLine lines[2]);
OutputLine ClosingLine(const ConfigurationRecord& config);

// Page composition.
void CaptureHeadingDate(PrintEngine& engine);                 // today's date
void CaptureHeadingDate(PrintEngine& engine, int year, int month, int day);
void ResetPagePosition(PrintEngine& engine);
void PrintOneFile(PrintContext& ctx);

// Output destination.
// A disk output goes to diskPath when one is given (up to 52 characters),
// else to the settings' diskFileName.
FileStatus PrepareOutput(PrintContext& ctx, std::string_view diskPath = {});
void WriteOutputLine(PrintContext& ctx, const OutputLine& line);
// The same for a text whose length without trailing spaces is known.
void WriteOutputText(PrintContext& ctx, const char* text, std::size_t n);
// The same for count page rows, the first lengths[r] characters of each.
void WriteOutputRows(PrintContext& ctx, const PageRow* rows, const uint16_t* lengths, int count);
void CloseOutput(PrintContext& ctx);
// The printer reset after the last file, once per run.
void WriteClosingLine(PrintContext& ctx);
// A file to print has opened: a spooler output starts the file's job,
// titled with its name.
void BeginFileOutput(PrintContext& ctx);
// Pushes buffered output to the destination.
void FlushOutput(PrintContext& ctx);
// At the end of a file: flushes, and puts what broke the output into
// messageLine (a failed write, or a printer command or spooler that ended
// before its input did, with the first line of its error output). A
// spooler's job is ended with the printer reset and sent, and the spooler
// waited for.
void ReportOutputAfterFile(PrintContext& ctx);
// The way out on a terminating signal, async-signal-safe: the stream ends
// after its last whole line, then the closing line if it was not written
// yet, as far as the output takes them within kSignalEndMs (less when it
// takes nothing for kSignalStallMs).
constexpr int kSignalEndMs = 2000;
constexpr int kSignalStallMs = 400;
void EndStreamOnSignal(PrintContext& ctx);

// Printed-files list.
void ResetPrintedFilesList(PrintEngine& engine);
void AddPrintedFile(PrintEngine& engine, const Text<30>& name);
void AddNotFoundFile(PrintEngine& engine, const Text<30>& name);

}  // namespace dovrin
