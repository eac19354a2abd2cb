// dovrin-config: shows a configuration file as named, commented lines,
// builds the file's record from such lines, changes single fields of a
// file, and checks a file for values the screens would not accept. What it
// writes into a file is written whole or not at all (replace_file.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_tool/record_text.h"
#include "config_tool/replace_file.h"
#include "platform/command_line.h"

namespace {

using namespace dovrin;
using namespace dovrin::config_tool;

constexpr const char* kProgram = "dovrin-config";
constexpr int kFound = 1;    // check found something to report; build or set refused a value
constexpr int kTrouble = 2;  // usage, or a file that cannot be read or written

const char kUsageLine[] =
    "Usage: dovrin-config show FILE\n"
    "       dovrin-config build [-o OUT] TEXT|-\n"
    "       dovrin-config set FILE NAME=VALUE...\n"
    "       dovrin-config check FILE\n";

const char kHelpText[] =
    "Works on the configuration record, the first line of a configuration file.\n"
    "\n"
    "  show FILE        print the record of FILE as named, commented lines\n"
    "  build TEXT       turn such lines (TEXT, or - for standard input) back into\n"
    "                   the record, on standard output or into OUT\n"
    "  set FILE N=V...  change the fields named N of FILE to the values V, in place\n"
    "  check FILE       report each value the screens would not accept, and what\n"
    "                   a record shorter than 1720 characters lacks\n"
    "\n"
    "  -o, --output=OUT build: the record into OUT, whole or not at all\n"
    "      --help       show this text and end\n"
    "      --version    show the version and end\n"
    "\n"
    "Exit status: 0 done; 1 check found a value out of range or no record, build\n"
    "or set refused a value; 2 a wrong command line, a file that cannot be read\n"
    "or written. See dovrin-config(1).\n";

enum class Option { kHelp, kVersion, kOutput };

constexpr OptionSpec kOptions[] = {
    {"help", 'h', false, static_cast<int>(Option::kHelp)},
    {"version", 0, false, static_cast<int>(Option::kVersion)},
    {"output", 'o', true, static_cast<int>(Option::kOutput)},
};

void Say(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str()); }

// The record of FILE; false (said) when it cannot be read, or holds none
// where one is needed.
bool Read(const std::string& path, RecordFile& file, int& status) {
  std::string error;
  if (!ReadRecordFile(path, file, error)) {
    Say(error);
    status = kTrouble;
    return false;
  }
  return true;
}

std::string NoRecord(const std::string& path) {
  return path +
         ": the file is empty: it holds no record (dovrin keeps its built-in settings and an "
         "empty font table)";
}

int Show(const std::string& path) {
  RecordFile file;
  int status = 0;
  if (!Read(path, file, status)) return status;
  if (file.empty) {
    Say(NoRecord(path));
    return kFound;
  }
  std::fputs(ShowRecord(file.record).c_str(), stdout);
  return 0;
}

// The whole of TEXT (standard input for "-"); false, with the reason said,
// when it cannot be opened or read (a directory opens but cannot be read).
bool ReadText(const std::string& path, std::string& text) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    Say(path + ": cannot be opened: " + StatusWords(errno));
    return false;
  }
  char block[64 * 1024];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
  const bool failed = std::ferror(in) != 0;
  const int error = errno;
  if (in != stdin) std::fclose(in);
  if (failed) Say((path == "-" ? std::string("standard input") : path) + ": cannot be read: " + StatusWords(error));
  return !failed;
}

// The record as build writes it: one line of 1720 characters.
std::string RecordLine(const ConfigurationRecord& record, const std::string& lineEnd = "\n") {
  return std::string(record.Bytes(), sizeof record) + lineEnd;
}

int Build(const std::string& path, const std::string& output) {
  std::string text;
  if (!ReadText(path, text)) return kTrouble;
  ConfigurationRecord record;
  std::vector<std::string> errors;
  if (!BuildRecord(text, record, errors)) {
    const std::string name = path == "-" ? "standard input" : path;
    for (const std::string& e : errors) Say(name + ": " + e);
    return kFound;
  }
  if (output.empty() || output == "-") {
    // A record may hold a NUL ({00}): written by length, not as a string.
    const std::string line = RecordLine(record);
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  std::string error;
  if (!ReplaceFile(output, RecordLine(record), error)) {
    Say(error);
    return kTrouble;
  }
  return 0;
}

int Set(const std::string& path, const std::vector<std::string>& assignments) {
  RecordFile file;
  int status = 0;
  if (!Read(path, file, status)) return status;
  if (file.empty) {
    Say(NoRecord(path) + "; make one with dovrin-config build");
    return kFound;
  }
  std::vector<std::string> errors;
  if (!SetFields(assignments, file.record, errors)) {
    for (const std::string& e : errors) Say(path + ": " + e + "; nothing changed");
    return kFound;
  }
  // The first line is the record as the program reads it; the lines after
  // it, which the program never reads, stay as they are, and so does the
  // line end.
  std::string bytes;
  if (!ReadText(path, bytes)) return kTrouble;
  const std::size_t end = bytes.find('\n');
  const bool crlf = end != std::string::npos && end > 0 && bytes[end - 1] == '\r';
  const std::string rest = end == std::string::npos ? "" : bytes.substr(end + 1);
  std::string error;
  if (!ReplaceFile(path, RecordLine(file.record, crlf ? "\r\n" : "\n") + rest, error)) {
    Say(error);
    return kTrouble;
  }
  return 0;
}

int Check(const std::string& path) {
  RecordFile file;
  int status = 0;
  if (!Read(path, file, status)) return status;
  if (file.empty) {
    std::printf("%s\n", NoRecord(path).c_str());
    return kFound;
  }
  // A short record is what the program takes (padded with spaces); check
  // says what it lacks, and the values below say what that means.
  for (const std::string& line : DescribeShortRecord(file.length)) std::printf("%s: %s\n", path.c_str(), line.c_str());
  const std::vector<std::string> findings = CheckRecord(file.record);
  for (const std::string& f : findings) std::printf("%s: %s\n", path.c_str(), f.c_str());
  if (findings.empty()) std::printf("%s: every value is one the screens accept\n", path.c_str());
  return findings.empty() ? 0 : kFound;
}

int Run(const std::vector<std::string>& words) {
  std::vector<CommandWord> scanned;
  std::string error;
  if (!ScanCommandLine(words, kOptions, scanned, error)) return UsageError(kProgram, kUsageLine, error);
  std::vector<std::string> operands;
  std::string output;
  bool haveOutput = false;
  for (const CommandWord& w : scanned) {
    if (w.option == nullptr) {
      operands.push_back(w.value);
      continue;
    }
    switch (static_cast<Option>(w.option->id)) {
      case Option::kHelp: return Answer(kProgram, std::string(kUsageLine) + kHelpText, kTrouble);
      case Option::kVersion: return Answer(kProgram, VersionText(kProgram), kTrouble);
      case Option::kOutput:
        output = w.value;
        haveOutput = true;
        break;
    }
  }
  if (operands.empty()) return UsageError(kProgram, kUsageLine, "no command given (show, build, set or check)");
  const std::string& command = operands[0];
  if (command != "show" && command != "build" && command != "set" && command != "check")
    return UsageError(kProgram, kUsageLine, "unknown command \"" + command + "\"");
  if (haveOutput && command != "build")
    return UsageError(kProgram, kUsageLine, "-o belongs to build, not to " + command);
  if (haveOutput && output.empty()) return UsageError(kProgram, kUsageLine, "the output name is empty");
  if (operands.size() < 2) return UsageError(kProgram, kUsageLine, command + " needs a FILE");
  if (command == "set") {
    if (operands.size() < 3) return UsageError(kProgram, kUsageLine, "set needs NAME=VALUE after the FILE");
    return Set(operands[1], std::vector<std::string>(operands.begin() + 2, operands.end()));
  }
  if (operands.size() > 2) return UsageError(kProgram, kUsageLine, "one FILE only, not also \"" + operands[2] + "\"");
  if (command == "show") return Show(operands[1]);
  if (command == "build") return Build(operands[1], output);
  return Check(operands[1]);
}

}  // namespace

// What a command printed must have reached its file: a full disk or a
// closed pipe is a failure, not a success with a cut-off text or record.
int main(int argc, char** argv) { return FinishStandardOutput(kProgram, Run(CommandWords(argc, argv)), kTrouble); }
