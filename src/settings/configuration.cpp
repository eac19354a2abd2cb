// The configuration file: looked up, read once, never written.
//
// The lookup asks DOSFF for ordinary files only (attribute word 0), so a
// directory that bears the configuration file's name counts as no file at
// all: the built-in record is used and nothing is reported. The line file
// refuses to open a directory in any case, for callers that skip the lookup.
// A FIFO, which the lookup passes over too, is refused with its own status
// (9/029): a writer that sends nothing would stop the run at its first
// read, and a writer-less one would pass for an empty file.
#include "settings/configuration.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/case_blind_name.h"
#include "platform/line_input.h"

namespace dovrin {

namespace {

constexpr std::size_t kEnvArea = 128;  // the result area, of which 121 count
constexpr std::size_t kLookupPathLimit = 79;

// The failure goes to messageLine and, the screens not being up yet, to
// the console as one line in one write.
void ReportFailure(RunState& run, FileStatus status, int consoleFd) {
  run.messageLine = FileErrorMessage(run.configFile.InternalName(), status);
  char line[sizeof run.messageLine.c + 1];
  std::memcpy(line, run.messageLine.c, sizeof run.messageLine.c);
  line[sizeof run.messageLine.c] = '\n';
  std::size_t done = 0;
  while (consoleFd >= 0 && done < sizeof line) {
    const ssize_t n = ::write(consoleFd, line + done, sizeof line - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void DetermineConfigFileName(RunState& run, const VivoraruBinding& services) {
  char area[kEnvArea];
  std::memset(area, 0, sizeof area);
  char name[] = "XELCFG";
  run.lastReturnCode = services.dosGetEnvString(name, area);
  if (area[0] == '\0') return;
  AssignFromArea(run.configFileName, area, kEnvValueLimit);
}

namespace {

bool LocateAsWritten(std::string& path, RunState& run, const VivoraruBinding& services) {
  DirectoryRecord record;
  std::memset(&record, 0, sizeof record);
  record.attributes.set(0);
  run.lastReturnCode = services.dosff(path.data(), &record);
  if (run.lastReturnCode == kServiceOk) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

bool LocateConfigurationFile(const Text<52>& name, RunState& run, const VivoraruBinding& services,
                             Text<LineInput::kNameBytes>* found) {
  // A directory part (always blank here) and the name, each up to its
  // first space, then NUL.
  std::string path(name.UsedPart());
  if (path.size() > kLookupPathLimit) path.resize(kLookupPathLimit);
  if (found != nullptr) found->Assign(path);
  if (LocateAsWritten(path, run, services)) return true;
  // Found whatever its case, as the other names the user types.
  std::string matched = path;
  if (!MatchNameIgnoringCase(matched.data(), matched.size()) || matched == path) return false;
  if (!LocateAsWritten(matched, run, services)) return false;
  if (found != nullptr) found->Assign(matched);
  return true;
}

void LoadConfiguration(RunState& run, ConfigurationRecord& config, const VivoraruBinding& services, int consoleFd) {
  for (FontEntry& entry : config.fonts.entries) {
    entry.description.Blank();
    entry.selection.Blank();
  }
  // The file is opened under the same name the lookup found: the used
  // part, or the name equal to it ignoring case.
  run.configFile.nameField.Assign(run.configFileName.UsedPart());
  if (!LocateConfigurationFile(run.configFileName, run, services, &run.configFile.nameField)) return;

  // A FIFO is refused: with a writer that sends nothing its reading would
  // stop the program before the first screen.
  FileStatus status = run.configFile.OpenOrdinaryInput();
  // The open's own status is the one to report: a read of the file that
  // did not open would only add a failure of its own.
  if (!status.Ok()) {
    ReportFailure(run, status, consoleFd);
    return;
  }
  struct stat opened;
  if (::fstat(run.configFile.Descriptor(), &opened) == 0)
    run.readConfigurations.Add(static_cast<uint64_t>(opened.st_dev), static_cast<uint64_t>(opened.st_ino));

  char record[sizeof(ConfigurationRecord)];
  status = run.configFile.ReadRecord(record);
  if (!status.Ok() && !status.AtEnd()) ReportFailure(run, status, consoleFd);
  // After a failed read the file stays open; the run's end closes it.
  if (!status.Ok()) return;

  BackslashesToEscape(record, sizeof record);
  std::memcpy(config.Bytes(), record, sizeof record);
  run.configFile.Close();
}

void ConvertEscapes(ConfigurationRecord& config) { BackslashesToEscape(config.Bytes(), sizeof config); }

}  // namespace dovrin
