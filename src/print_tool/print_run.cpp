// dovrin-print's run. The steps are dovrin's own, with the main screen
// taken out: the configuration is loaded as at start-up, the settings are
// checked as the main screen checks them when Enter is pressed, the output
// is opened as the main loop opens it, each file is printed with
// PrintOneFile (a control file with RunControlFile), and the printer reset
// ends the stream as F3 does. What is refused is refused before the output
// is opened, so nothing is written and no disk file is emptied.
//
// The engine's reports at the close (a printer command or spooler that
// failed, a last write that failed) are collected in a memory file and
// passed on as this program's own lines; a line of the engine's own is a
// failure of the output.
#include "print_tool/print_run.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ending_signals.h"
#include "print/stream_file.h"
#include "settings/configuration.h"
#include "settings/settings_checks.h"
#include "settings/text_encoding.h"

namespace dovrin::print_tool {

namespace {

constexpr std::string_view kProgram = "dovrin-print";
// The engine's message for a file it could not open.
constexpr std::string_view kFileNotFound = "File not found - Please re-enter";
// What the engine's reports at the close begin with.
constexpr std::string_view kEngineReport = "DOVRIN: ";
constexpr std::string_view kStandardInput = "/dev/stdin";
constexpr std::string_view kOutputFile = "XELOUT";  // the output's internal name
constexpr std::string_view kStandardOutput = kStandardOutputPath;
constexpr std::string_view kDefaultControlFile = "DOVRIN.CTL";
constexpr long kProgressEveryMs = 250;  // at most four updates a second

long NowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The run's working area, and the engine's callbacks: there is no screen,
// so showing the main screen starts a file's progress and a file printed
// is reported. Aligned to a cache line: the line buffers inside are
// scanned in 32-byte blocks, and on a 16-byte boundary the scan of a
// 250 MB file took about 10% longer than dovrin's.
class alignas(64) ToolRun : public PrintCallbacks {
 public:
  RunState run;
  ConfigurationRecord config = BuiltInConfigurationRecord();
  PrintEngine engine;
  ControlFile controlFile;
  PrintContext print{config, run, engine, *this};
  int worst = kAllPrinted;

  explicit ToolRun(const Reporting& reporting) : reporting_(reporting) {}

  // One line on standard error, "dovrin-print: " first; a progress line
  // being shown gives way to it.
  void Line(std::string_view text) {
    // The output's failure told for the file it broke is not told again
    // at the close.
    for (const std::string& told : told_)
      if (told == text) return;
    if (told_.size() < kRememberedLines) told_.emplace_back(text);
    ClearProgress();
    char line[600];
    const int n = std::snprintf(line, sizeof line, "%.*s: %.*s\n", static_cast<int>(kProgram.size()), kProgram.data(),
                                static_cast<int>(std::min<std::size_t>(text.size(), 500)), text.data());
    if (n > 0) WriteAll(reporting_.errorFd, line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
  }

  void Worsen(int status) { worst = std::max(worst, status); }

  // Whether a line told already holds this text.
  bool Told(std::string_view text) const {
    for (const std::string& told : told_)
      if (told.find(text) != std::string::npos) return true;
    return false;
  }

  // ---- PrintCallbacks ----
  void ShowMainScreen() override {
    // The file has opened: its progress starts.
    lastShownMs_ = -kProgressEveryMs;
    fileSize_ = 0;
    struct stat st;
    if (::fstat(run.textFile.Descriptor(), &st) == 0 && S_ISREG(st.st_mode)) fileSize_ = st.st_size;
    ShowProgress(false);
  }
  void LockConfigurationArea() override {}
  void PrintingPage() override {
    if (NowMs() - lastShownMs_ >= kProgressEveryMs) ShowProgress(false);
  }
  void AfterFilePrinted() override {
    if (progressShown_) ShowProgress(true);
    const std::string_view message = run.messageLine.Trimmed();
    const std::string name(run.fileName.Trimmed());
    if (message == kFileNotFound) {
      Line(name + ": file not found");
      Worsen(kFileNotPrinted);
    } else if (!message.empty()) {
      Line(name + ": " + std::string(message));
      // A text that could not be read to its end is that file's failure;
      // any other is the output's.
      Worsen(message.find(run.textFile.InternalName()) != std::string_view::npos ? kFileNotPrinted : kOutputFailed);
    }
    run.messageLine.Blank();
  }

 private:
  static constexpr std::size_t kRememberedLines = 64;
  const Reporting& reporting_;
  std::vector<std::string> told_;
  long lastShownMs_ = 0;
  long long fileSize_ = 0;
  bool progressShown_ = false;

  // "NAME: page N, R of T bytes" over the last one; at the file's end
  // ("done") the count of pages, kept on its own line.
  void ShowProgress(bool done) {
    if (!reporting_.progress) return;
    lastShownMs_ = NowMs();
    const off_t read = ::lseek(run.textFile.Descriptor(), 0, SEEK_CUR);
    const long long bytes = done ? fileSize_ : (read > 0 ? static_cast<long long>(read) : 0);
    const std::string_view name = run.fileName.Trimmed();
    char line[200];
    int n;
    if (done) {
      n = std::snprintf(line, sizeof line, "\r\033[K%s: %.*s: %u page%s", kProgram.data(),
                        static_cast<int>(name.size()), name.data(), engine.pageCounter,
                        engine.pageCounter == 1 ? "" : "s");
    } else {
      n = std::snprintf(line, sizeof line, "\r\033[K%s: %.*s: page %u", kProgram.data(), static_cast<int>(name.size()),
                        name.data(), engine.pageCounter > 0 ? engine.pageCounter : 1u);
    }
    if (n > 0 && static_cast<std::size_t>(n) < sizeof line) {
      const int more = fileSize_ > 0 && !done ? std::snprintf(line + n, sizeof line - n, ", %lld of %lld bytes",
                                                              std::min(bytes, fileSize_), fileSize_)
                                              : std::snprintf(line + n, sizeof line - n, ", %lld bytes", bytes);
      if (more > 0) n = std::min<int>(n + more, static_cast<int>(sizeof line) - 2);
    }
    if (n <= 0) return;
    if (done) line[n++] = '\n';
    WriteAll(reporting_.errorFd, line, static_cast<std::size_t>(n));
    progressShown_ = !done;
  }

  void ClearProgress() {
    if (!progressShown_) return;
    WriteAll(reporting_.errorFd, "\r\033[K", 4);
    progressShown_ = false;
  }
};

// ---- The way out on a signal ------------------------------------------------

// The run a signal handler acts for; the program's only global.
PrintContext* volatile signalledRun = nullptr;

// The stream ends after its last whole line and the printer reset, as far
// as the output takes them in a moment, as dovrin's does.
void EndOnSignal(int signal) {
  if (PrintContext* ctx = signalledRun) EndStreamOnSignal(*ctx);
  EndAsTheSignalDoes(signal);
}

void EndStreamOnEndingSignals(ToolRun& r) {
  r.engine.output.file.HoldDuringWrites(EndingSignals());
  signalledRun = &r.print;
  CatchEndingSignals(EndOnSignal);
}

// ---- Steps --------------------------------------------------------------------

bool HasSpaceOrControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

// The configuration, as dovrin finds it or as -c names it. False when it
// is refused (reported).
bool LoadTheConfiguration(ToolRun& r, const PrintOptions& options, const VivoraruBinding& services) {
  const std::string& named = options.configFile;
  if (!named.empty()) {
    if (named.size() > Text<52>::size() || HasSpaceOrControl(named)) {
      r.Line("-c " + named + ": a configuration file name has at most 52 characters and no blanks");
      return false;
    }
    r.run.configFileName.Assign(named);
    if (!LocateConfigurationFile(r.run.configFileName, r.run, services)) {
      r.Line(named + ": configuration file not found");
      return false;
    }
  } else {
    DetermineConfigFileName(r.run, services);
  }
  LoadConfiguration(r.run, r.config, services, -1);
  if (r.run.configFile.IsOpen()) r.run.configFile.Close();
  if (!r.run.messageLine.IsBlank()) {
    // dovrin goes on with the built-in settings and shows the message; a
    // script is told and nothing is printed with settings it did not ask for.
    r.Line(std::string(r.run.configFileName.Trimmed()) + ": " + std::string(r.run.messageLine.Trimmed()));
    return false;
  }
  ConvertEscapes(r.config);
  return true;
}

// -o or -P over the configuration's destination; the disk path for -o.
bool TakeDestination(ToolRun& r, const PrintOptions& options, std::string& diskPath) {
  PrintSettings& s = r.config.settings;
  if (!options.outputFile.empty()) {
    diskPath = options.outputFile == "-" ? std::string(kStandardOutput) : options.outputFile;
    if (diskPath.size() > Text<52>::size()) {
      r.Line("-o " + options.outputFile + ": an output file name has at most 52 characters");
      return false;
    }
    s.output.Assign("D");
  }
  if (!options.portName.empty()) {
    if (options.portName.size() > Text<4>::size() || HasSpaceOrControl(options.portName)) {
      r.Line("-P " + options.portName + ": a printer port name has at most 4 characters and no blanks");
      return false;
    }
    // As typed into the main screen's port field, which takes capitals.
    std::string port = options.portName;
    for (char& c : port)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    s.output.Assign("P");
    s.printerPort.Assign(port);
  }
  return true;
}

// The main screen's checks of every setting, whoever gave it.
bool CheckTheSettings(ToolRun& r, const PrintOptions& options) {
  std::string error;
  if (!ApplySettingOptions(options.settings, r.config.settings, error)) {
    r.Line(error);
    return false;
  }
  SettingRefusal refused[kCheckedSettings];
  if (CheckSettings(r.config.settings, refused) > 0) {
    r.Line(std::string(r.run.configFileName.Trimmed()) + ": " + std::string(refused[0].message));
    return false;
  }
  return true;
}

// A message about the control file under the name it was given.
std::string ControlMessage(std::string_view message, std::string_view name) {
  if (name != kDefaultControlFile && message.substr(0, kDefaultControlFile.size()) == kDefaultControlFile)
    return std::string(name) + std::string(message.substr(kDefaultControlFile.size()));
  return std::string(message);
}

// The files named on the command line, as the engine takes them.
bool CheckTheFiles(ToolRun& r, const PrintOptions& options) {
  for (const std::string& file : options.files) {
    const std::string_view name = file == "-" ? kStandardInput : std::string_view(file);
    if (name.size() > Text<30>::size() || HasSpaceOrControl(name)) {
      r.Line(file + ": a file name has at most 30 characters and no blanks");
      return false;
    }
  }
  return true;
}

// Passes the reports collected at the close on as this program's lines.
void PassOnReports(ToolRun& r, int reportFd, int errorFd) {
  std::string all;
  char chunk[4096];
  ssize_t n;
  off_t at = 0;
  while ((n = ::pread(reportFd, chunk, sizeof chunk, at)) > 0 && all.size() < 256 * 1024) {
    all.append(chunk, static_cast<std::size_t>(n));
    at += n;
  }
  // The last write failing after a file already broke the output (the
  // printer reset to a command that has gone) is the same failure.
  const bool outputBroken = r.worst >= kOutputFailed;
  const std::string lastWrite = std::string(kEngineReport) + "Error on file " + std::string(kOutputFile);
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string_view line(all.data() + start, end - start);
    if (outputBroken && line.substr(0, lastWrite.size()) == lastWrite) {
      // told already
    } else if (line.substr(0, kEngineReport.size()) == kEngineReport) {
      r.Line(line.substr(kEngineReport.size()));
      r.Worsen(kOutputFailed);
    } else if (!line.empty() && !r.Told(line)) {
      // The printer command's own error output, as it wrote it, but for
      // the line already told for the file it broke.
      WriteAll(errorFd, line.data(), line.size());
      WriteAll(errorFd, "\n", 1);
    }
    start = end + 1;
  }
}

}  // namespace

int RunPrintTool(const PrintOptions& options, const VivoraruBinding& services, const Reporting& reporting) {
  auto owned = std::make_unique<ToolRun>(reporting);
  ToolRun& r = *owned;
  r.run.GiveInitialFileNames();
  if (std::string complaint; !TakeTextEncoding(r.run, complaint)) r.Line(complaint);
  CaptureHeadingDate(r.engine);
  ResetPagePosition(r.engine);
  ResetPrintedFilesList(r.engine);

  std::string diskPath;
  if (!LoadTheConfiguration(r, options, services) || !TakeDestination(r, options, diskPath) ||
      !CheckTheSettings(r, options) || !CheckTheFiles(r, options))
    return kRefused;

  const std::string controlName = options.controlFile.empty() ? std::string(kDefaultControlFile) : options.controlFile;
  if (options.control) {
    if (controlName.size() > Text<52>::size() || HasSpaceOrControl(controlName)) {
      r.Line("--control " + controlName + ": a control file name has at most 52 characters and no blanks");
      return kRefused;
    }
    r.controlFile.name.Assign(controlName);
    r.run.controlFileName.Assign(controlName);
    if (!CheckControlFile(r.controlFile, r.print)) {
      r.Line(ControlMessage(r.run.messageLine.Trimmed(), controlName));
      return kRefused;
    }
  }

  const int reportFd = ::memfd_create("dovrin-print-reports", MFD_CLOEXEC);
  if (reportFd >= 0) r.engine.output.reportFd = reportFd;
  else r.engine.output.reportFd = reporting.errorFd;
  EndStreamOnEndingSignals(r);

  if (!PrepareOutput(r.print, diskPath).Ok()) {
    r.Line("cannot open the output \"" + std::string(r.engine.output.file.nameField.Trimmed()) +
           "\": " + std::string(r.run.messageLine.Trimmed()));
    r.run.messageLine.Blank();
    r.Worsen(kOutputFailed);
  } else if (options.control) {
    RunControlFile(r.controlFile, r.print);
    if (!r.run.messageLine.IsBlank()) {
      // The control file could not be read again for the printing.
      r.Line(ControlMessage(r.run.messageLine.Trimmed(), controlName));
      r.Worsen(kFileNotPrinted);
    }
  } else {
    for (const std::string& file : options.files) {
      r.run.fileName.Assign(file == "-" ? kStandardInput : std::string_view(file));
      PrintOneFile(r.print);
      r.AfterFilePrinted();
    }
  }

  WriteClosingLine(r.print);
  if (r.run.textFile.IsOpen()) r.run.textFile.Close();
  CloseOutput(r.print);
  signalledRun = nullptr;
  if (reportFd >= 0) {
    PassOnReports(r, reportFd, reporting.errorFd);
    ::close(reportFd);
  }
  return r.worst;
}

}  // namespace dovrin::print_tool
