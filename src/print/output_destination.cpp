// The output of the run: one disk file or printer port, opened once, every
// printed file written to it, closed at the end. Lines are framed here: a
// printer gets line feed, text, carriage return; a disk file text, carriage
// return, line feed; trailing spaces are dropped. The stream is buffered by
// the output file (one write per buffer). A failed write does not stop the
// printing; the first one is kept and reported when the file ends, and the
// rest of that file is dropped: the stream goes on with the next file, on a
// whole line (never glued to a line the failure cut). A disk file or a
// port's file path is opened by the rules of stream_file.h.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "print/print_engine.h"
#include "print/printer_port.h"
#include "print/stream_file.h"

namespace dovrin {

namespace {

// The line's text: up to its last character that is not a space. Runs of
// trailing spaces are skipped eight at a time; most rows are mostly blank.
std::size_t TextLength(const OutputLine& line) {
  constexpr uint64_t kEightSpaces = 0x2020202020202020ull;
  std::size_t n = OutputLine::size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, line.c + n - 8, 8);
    if (word != kEightSpaces) break;
    n -= 8;
  }
  while (n > 0 && line.c[n - 1] == ' ') --n;
  return n;
}

// Writing into a pipe or socket whose reader has gone must fail the write,
// not end the program.
void IgnoreSigpipe(PrintOutput& output) {
  struct sigaction current;
  if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGPIPE, &ignore, nullptr) == 0) output.ignoringSigpipe = true;
}

void RestoreSigpipe(PrintOutput& output) {
  if (!output.ignoringSigpipe) return;
  struct sigaction restore {};
  restore.sa_handler = SIG_DFL;
  sigemptyset(&restore.sa_mask);
  ::sigaction(SIGPIPE, &restore, nullptr);
  output.ignoringSigpipe = false;
}

// Whether path names a configuration file read in this run, by any name.
bool IsAConfigurationFile(const RunState& run, const char* path) {
  struct stat st;
  if (path == nullptr || *path == '\0' || ::stat(path, &st) != 0) return false;
  return run.readConfigurations.Holds(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

// The disk output's name as a C string.
struct DiskName {
  char c[LineOutput::kNameBytes + 1];
  explicit DiskName(const LineOutput& out) {
    const std::string_view name = out.nameField.Trimmed();
    std::memcpy(c, name.data(), name.size());
    c[name.size()] = '\0';
  }
};

// How long a printer command that has not taken its input is watched at
// the end of a file for an early end; the part of its first error line
// that fits the main screen's message beside the status.
constexpr int kEarlyEndWaitMs = 500;
constexpr std::size_t kFirstErrorLineRoom = 50;

// What a file opened for the stream may not be, and how an earlier stream
// begins: with the printer reset (the closing line's text, held by the
// caller).
StreamFileRules RulesFor(const PrintContext& ctx, const OutputLine& reset) {
  StreamFileRules rules;
  rules.reset = std::string_view(reset.c, TextLength(reset));
  rules.configurations = &ctx.run.readConfigurations;
  rules.controlFile = ctx.run.controlFileName.Trimmed();
  return rules;
}

OutputKind KindOf(PortTarget::Kind kind) {
  switch (kind) {
    case PortTarget::Kind::kCommand: return OutputKind::kCommand;
    case PortTarget::Kind::kSpooler: return OutputKind::kSpooler;
    case PortTarget::Kind::kSocket: return OutputKind::kSocket;
    default: return OutputKind::kFile;
  }
}

FileStatus OpenPrinter(PrintContext& ctx, std::string_view portName, const StreamFileRules& rules,
                       StreamFileRefusal& refusal) {
  PrintOutput& output = ctx.engine.output;
  const PortTarget target = ResolvePrinterPort(portName);
  if (target.kind == PortTarget::Kind::kPath) {
    // A file path is opened as a disk file is, by the same rules.
    const StreamFileOpening opening = OpenStreamFile(target.text, rules, O_NOCTTY | O_NONBLOCK);
    refusal = opening.refusal;
    if (!opening.status.Ok()) return opening.status;
    SetUpPortDevice(opening.fd);
    output.kind = OutputKind::kFile;
    output.file.SetStallLimit(-1);
    return output.file.AttachOutput(opening.fd);
  }
  // The configuration file is never written: opening it as a device would
  // empty it.
  if (target.kind == PortTarget::Kind::kDevice && IsAConfigurationFile(ctx.run, target.text))
    return FileStatus::FromErrno(EBUSY);
  IgnoreSigpipe(output);
  PortConnection connection;
  const FileStatus status = OpenPort(target, connection);
  if (!status.Ok()) {
    RestoreSigpipe(output);
    return status;
  }
  output.kind = KindOf(target.kind);
  if (target.kind == PortTarget::Kind::kSpooler) {
    // Nothing to attach yet: each file starts a job of its own.
    output.spoolerQueue = target.text;
    output.file.SetStallLimit(-1);
    return status;
  }
  output.child = connection.child;
  output.childErrors = connection.childErrors;
  LineOutput& out = output.file;
  // A network printer that stops taking data fails the write instead of
  // holding the program for ever.
  out.SetStallLimit(target.kind == PortTarget::Kind::kSocket ? kNetworkStallMs : -1);
  return out.AttachOutput(connection.fd);
}

// Asked while a flush waits for the printer: only while a file prints,
// the progress goes on being shown and Esc ends the wait.
bool PrintingGivesUp(void* context) {
  PrintContext& ctx = *static_cast<PrintContext*>(context);
  PrintEngine& engine = ctx.engine;
  if (!engine.printingFile) return false;
  ctx.callbacks.PrintingPage();
  if (!engine.fileStopped && ctx.callbacks.StopRequested()) engine.fileStopped = true;
  return engine.fileStopped;
}

}  // namespace

FileStatus PrepareOutput(PrintContext& ctx, std::string_view diskPath) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  const PrintSettings& settings = ctx.config.settings;
  if (out.IsOpen() || output.kind != OutputKind::kNone) CloseOutput(ctx);

  out.nameField.Blank();
  std::string_view portName;
  if (settings.ToPrinter()) {
    portName = settings.printerPort.UsedPart().substr(0, 4);
    std::memcpy(out.nameField.c, portName.data(), portName.size());
    out.nameField[portName.size()] = ':';
  } else if (!diskPath.empty()) {
    out.nameField.Assign(diskPath);
  } else {
    out.nameField.Assign(settings.diskFileName.View());
  }

  FileStatus status;
  StreamFileRefusal refusal = StreamFileRefusal::kNone;
  const OutputLine reset = ClosingLine(ctx.config);
  const StreamFileRules rules = RulesFor(ctx, reset);
  if (settings.ToPrinter()) {
    status = OpenPrinter(ctx, portName, rules, refusal);
  } else {
    // Opened without waiting, so a FIFO nobody reads is refused (ENXIO)
    // instead of stopping the program.
    const StreamFileOpening opening = OpenStreamFile(DiskName(out).c, rules, O_NONBLOCK);
    refusal = opening.refusal;
    status = opening.status;
    if (status.Ok()) {
      out.SetStallLimit(-1);
      status = out.AttachOutput(opening.fd);
      if (status.Ok()) output.kind = OutputKind::kFile;
    }
  }
  // A failed write is never followed by the rest of the line it cut.
  out.SetLineEnd(settings.ToPrinter() ? "\r" : "\r\n");
  if (!status.Ok()) {
    output.kind = OutputKind::kNone;
    StreamFileOpening failed;
    failed.status = status;
    failed.refusal = refusal;
    ctx.run.messageLine = StreamFileMessage(out.InternalName(), failed);
  } else {
    // Each failed or stopped flush leaves the stream on a whole line.
    out.SetLineEnd(settings.ToPrinter() ? "\r" : "\r\n");
    out.SetWaitCheck(PrintingGivesUp, &ctx);
    // Locked only once open: after a failure the destination stays on the
    // screen to be corrected, and F2 stays offered.
    ctx.callbacks.LockConfigurationArea();
  }
  output.writeFailed = false;
  return status;
}

void WriteOutputLine(PrintContext& ctx, const OutputLine& line) { WriteOutputText(ctx, line.c, TextLength(line)); }

namespace {

// The line ends around a line of n characters at p (n + 2 bytes): a
// printer gets LF before it and CR after, a disk file CR LF after.
void PutLineEnds(char* p, std::size_t n, bool printer) {
  if (printer) {
    p[0] = '\n';
    p[n + 1] = '\r';
  } else {
    p[n] = '\r';
    p[n + 1] = '\n';
  }
}

}  // namespace

void WriteOutputText(PrintContext& ctx, const char* text, std::size_t n) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  // After a failed write the rest of the file is dropped.
  if (!out.IsOpen() || output.writeFailed) return;
  if (n > OutputLine::size()) n = OutputLine::size();
  // Framed straight into the output's buffer: the whole line fits before
  // any of it is placed, so a flush never cuts it, and a signal sees it
  // only once it is complete (the line-end mark moves after it).
  char* p = out.Reserve(n + 3);
  if (!out.Status().Ok()) {
    output.RecordFailedWrite(out.Status());
    return;
  }
  if (p == nullptr) return;
  const bool printer = ctx.config.settings.ToPrinter();
  std::memcpy(printer ? p + 1 : p, text, n);
  PutLineEnds(p, n, printer);
  out.Commit(n + 2);
  out.MarkLineEnd();
}

void WriteOutputRows(PrintContext& ctx, const PageRow* rows, const uint16_t* lengths, int count) {
  PrintOutput& output = ctx.engine.output;
  static_assert(sizeof(PageRow::c) >= OutputLine::size() + 63 && LineOutput::kReserveSpill >= 159,
                "the blocks copied must fit behind a row and behind the room reserved");
  LineOutput& out = output.file;
  if (!out.IsOpen() || count <= 0 || output.writeFailed) return;
  std::size_t total = 0;
  for (int r = 0; r < count; ++r) total += std::min<std::size_t>(lengths[r], OutputLine::size()) + 2;
  // The rows are placed as WriteOutputText places one line, all in one
  // room: the line-end mark moves once they are all complete.
  char* p = out.Reserve(total);
  if (!out.Status().Ok()) {
    output.RecordFailedWrite(out.Status());
    return;
  }
  if (p == nullptr) return;
  const bool printer = ctx.config.settings.ToPrinter();
  for (int r = 0; r < count; ++r) {
    const std::size_t n = std::min<std::size_t>(lengths[r], OutputLine::size());
    // 160 bytes, then blocks of 64, read from the row and written past
    // its text (up to 159 bytes past the room of a short last row): the
    // next row and the line ends go in over them. Every row of two
    // columns in portrait is done without a loop.
    char* to = printer ? p + 1 : p;
    const char* from = rows[r].c;
    std::memcpy(to, from, 160);
    for (std::size_t i = 160; i < n; i += 64) std::memcpy(to + i, from + i, 64);
    PutLineEnds(p, n, printer);
    p += n + 2;
  }
  out.Commit(total);
  out.MarkLineEnd();
}

void WriteClosingLine(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  if (output.closingLineWritten) return;
  LineOutput& out = output.file;
  // The room first, with signals free: its flush may wait on the printer,
  // and a signal then must still send the closing line itself. From here
  // the line's placing and the mark that it is written cannot be told
  // apart by a handler, so it never finds it missing or sends it twice.
  if (out.IsOpen() && !out.MakeRoom(OutputLine::size() + 3).Ok()) output.RecordFailedWrite(out.Status());
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &previous);
  if (!output.closingLineWritten) {
    WriteOutputLine(ctx, ClosingLine(ctx.config));
    output.closingLineWritten = 1;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void EndStreamOnSignal(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  if (!out.IsOpen()) return;
  char last[OutputLine::size() + 3];
  std::size_t n = 0;
  if (!output.closingLineWritten) {
    output.closingLineWritten = 1;
    const OutputLine closing = ClosingLine(ctx.config);
    const std::size_t text = TextLength(closing);
    const bool printer = ctx.config.settings.ToPrinter();
    if (printer) last[n++] = '\n';
    std::memcpy(last + n, closing.c, text);
    n += text;
    if (!printer) last[n++] = '\r';
    last[n++] = printer ? '\r' : '\n';
  }
  out.EndWithin(last, n, kSignalEndMs, kSignalStallMs);
}

void FlushOutput(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  if (!out.IsOpen()) return;
  const FileStatus status = out.Flush();
  if (!status.Ok()) output.RecordFailedWrite(status);
}

void BeginFileOutput(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  if (output.kind != OutputKind::kSpooler || out.IsOpen()) return;
  PortConnection connection;
  FileStatus status = StartSpoolerJob(output.spoolerQueue, ctx.run.fileName.Trimmed(), connection);
  if (status.Ok()) {
    output.child = connection.child;
    output.childErrors = connection.childErrors;
    output.childEnded = false;
    status = out.AttachOutput(connection.fd);
  }
  // The job that cannot start is this file's failure, told at its end.
  if (!status.Ok()) output.RecordFailedWrite(status);
  // The job is a whole stream: it ends with its own printer reset.
  output.closingLineWritten = 0;
}

namespace {

// What broke the output, for the message line: the port process's own
// first error line and the status, or the file error.
void ReportBrokenOutput(PrintContext& ctx, FileStatus status, const char* line, std::size_t n) {
  if (n == 0) {
    ctx.run.messageLine = FileErrorMessage(ctx.engine.output.file.InternalName(), status);
    return;
  }
  // The command's own reason, then the status, all within what the main
  // screen shows of the message line.
  char text[kFirstErrorLineRoom + 16];
  const int length = std::snprintf(text, sizeof text, "%.*s %s", static_cast<int>(n), line, StatusText(status).c);
  ctx.run.messageLine.Assign(std::string_view(text, length > 0 ? static_cast<std::size_t>(length) : 0));
}

// A file's spooler job is complete: the printer reset ends it, the input
// is closed and the spooler waited for.
void SendSpoolerJob(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  WriteClosingLine(ctx);
  FlushOutput(ctx);
  bool broken = output.writeFailed;
  FileStatus status = output.firstFailedWrite;
  output.writeFailed = false;
  char line[kFirstErrorLineRoom];
  const FileStatus closed = out.IsOpen() ? out.Close() : FileStatus::Success();
  if (!closed.Ok() && !broken) {
    broken = true;
    status = closed;
  }
  // The spooler's first error line is read once it has ended, from a
  // second descriptor: the wait closes the capture of its error output.
  const int errors = output.childErrors >= 0 ? ::fcntl(output.childErrors, F_DUPFD_CLOEXEC, 3) : -1;
  bool ended = true;
  if (output.child > 0)
    ended = EndPortProcess(output.child, output.childErrors, out.nameField.Trimmed(), true, output.reportFd,
                           output.childEnded ? &output.childStatus : nullptr);
  else if (output.childErrors >= 0) ::close(output.childErrors);
  const std::size_t n = FirstErrorLine(errors, line, sizeof line);
  if (errors >= 0) ::close(errors);
  output.child = -1;
  output.childErrors = -1;
  output.childEnded = false;
  if (!ended && !broken) {
    broken = true;
    status = FileStatus::FromErrno(EPIPE);
  }
  if (broken) ReportBrokenOutput(ctx, status, line, n);
}

}  // namespace

void ReportOutputAfterFile(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  if (output.kind == OutputKind::kSpooler) {
    if (out.IsOpen() || output.writeFailed) SendSpoolerJob(ctx);
    return;
  }
  FlushOutput(ctx);
  bool broken = output.writeFailed;
  FileStatus status = output.firstFailedWrite;
  output.writeFailed = false;
  // The next file, or the closing line, goes on at the start of a whole
  // line.
  if (broken && out.IsOpen()) out.ResumeOnWholeLine();
  if (output.child > 0 && !output.childEnded && out.IsOpen()) {
    int wait = 0;
    if (PortProcessEnded(output.child, out.Descriptor(), kEarlyEndWaitMs, wait)) {
      output.childEnded = true;
      output.childStatus = wait;
    }
    // Ended before its input did: what it left unread, and all that
    // follows, is lost as surely as on a broken pipe.
    if (output.childEnded && !broken &&
        (UnreadBytes(out.Descriptor()) > 0 || !WIFEXITED(wait) || WEXITSTATUS(wait) != 0)) {
      broken = true;
      status = FileStatus::FromErrno(EPIPE);
    }
  }
  if (!broken) return;
  char line[kFirstErrorLineRoom];
  const std::size_t n = output.child > 0 ? FirstErrorLine(output.childErrors, line, sizeof line) : 0;
  ReportBrokenOutput(ctx, status, line, n);
}

void CloseOutput(PrintContext& ctx) {
  PrintOutput& output = ctx.engine.output;
  LineOutput& out = output.file;
  if (!out.IsOpen() && output.kind == OutputKind::kNone) return;

  FlushOutput(ctx);
  if (output.kind == OutputKind::kSocket && out.IsOpen()) DrainSocket(out.Descriptor());
  // A disk that fails only at the close would lose the data unseen.
  if (out.IsOpen()) {
    const FileStatus closed = out.Close();
    if (!closed.Ok()) output.RecordFailedWrite(closed);
  }
  if (output.child > 0)
    EndPortProcess(output.child, output.childErrors, out.nameField.Trimmed(), output.kind == OutputKind::kSpooler,
                   output.reportFd, output.childEnded ? &output.childStatus : nullptr);
  else if (output.childErrors >= 0) ::close(output.childErrors);

  // The last lines (the printer reset) and the close came after the last
  // file's report.
  if (output.writeFailed) {
    const Text<80> message = FileErrorMessage(out.InternalName(), output.firstFailedWrite);
    ::dprintf(output.reportFd, "DOVRIN: %.*s\n", static_cast<int>(message.Trimmed().size()), message.c);
    output.writeFailed = false;
  }
  RestoreSigpipe(output);
  output.kind = OutputKind::kNone;
  output.child = -1;
  output.childErrors = -1;
  output.childEnded = false;
}

}  // namespace dovrin
