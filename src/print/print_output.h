// The output of the run and its one owner: PrintOutput holds the printer
// stream's file, what it is connected to (a disk file, a printer command,
// the spooler, a network printer) with the port process and its error
// output, the first failure since the last report, where reports go and
// whether the printer reset that ends the run has been written. Program
// control, the exit path and the signal handlers reach the output through
// it; output_destination.cpp opens, frames, reports and closes it.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_status.h"
#include "platform/line_output.h"
#include "print/page_setup.h"

namespace dovrin {

struct PrintContext;

// What the output of the run is connected to; decides how it is closed.
enum class OutputKind : uint8_t {
  kNone,     // not open
  kFile,     // a disk file, a device or a file path
  kCommand,  // a "|command" run by the shell, the stream on its input
  kSpooler,  // the print spooler's raw-job command, the stream on its input
  kSocket,   // a raw TCP connection to a network printer
};

struct PrintOutput {
  // The printer stream, buffered; its name field holds the disk file's name
  // or the port's ("LPT1:").
  LineOutput file{"XELOUT"};
  OutputKind kind = OutputKind::kNone;
  // The process the stream is piped to (or -1), and an unlinked file that
  // collects that process's error output (or -1).
  int child = -1;
  int childErrors = -1;
  bool childEnded = false;       // child has ended (and been waited for)
  int childStatus = 0;           // its wait status then
  bool ignoringSigpipe = false;  // SIGPIPE was ignored for this output
  // The spooler's queue ("" its default destination) while kind is
  // kSpooler: each printed file is a job of its own, started when the file
  // has opened and sent when it is done.
  const char* spoolerQueue = "";
  FileStatus firstFailedWrite;  // first failed write since the last report
  bool writeFailed = false;
  // The printer reset that ends the run has been written (also read and
  // set by the signal handler's way out).
  volatile sig_atomic_t closingLineWritten = 0;
  // Where the reports made when the output is closed go (a printer
  // command's errors, a failed last write). Program control points it away
  // from the terminal while the screen is up and shows it afterwards.
  int reportFd = 2;

  PrintOutput() { file.nameField.Assign("XELOUT.PRT"); }
  // Keeps the first failure until it is reported.
  void RecordFailedWrite(FileStatus status) {
    if (writeFailed) return;
    writeFailed = true;
    firstFailedWrite = status;
  }
};

// Opens the output the settings name. A disk output goes to diskPath when
// one is given (up to 52 characters), else to the settings' diskFileName.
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
// The signal handler's way out on a terminating signal, async-signal-safe:
// the stream ends after its last whole line, then the closing line if it
// was not written yet, as far as the output takes them within kSignalEndMs
// (less when it takes nothing for kSignalStallMs).
constexpr int kSignalEndMs = 2000;
constexpr int kSignalStallMs = 400;
void EndStreamOnSignal(PrintContext& ctx);

}  // namespace dovrin
