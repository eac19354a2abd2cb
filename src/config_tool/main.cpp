// dovrin-config: shows a configuration file as named, commented lines,
// builds the file's record from such lines, and checks a file for values
// the screens would not accept.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "config_tool/record_text.h"

namespace {

using namespace dovrin;
using namespace dovrin::config_tool;

constexpr int kFound = 1;     // check found values out of range; build refused its text
constexpr int kTrouble = 2;   // usage, or a file that cannot be read

const char kUsage[] =
    "Usage: dovrin-config show FILE     print the record of FILE as named, commented lines\n"
    "       dovrin-config build TEXT    turn such lines (TEXT, or - for standard input)\n"
    "                                   back into the record, on standard output\n"
    "       dovrin-config check FILE    report each value the screens would not accept;\n"
    "                                   exit status 1 if there is any\n";

int Show(const std::string& path) {
  ConfigurationRecord record;
  std::string error;
  if (!ReadRecordFile(path, record, error)) {
    std::fprintf(stderr, "dovrin-config: %s\n", error.c_str());
    return kTrouble;
  }
  std::fputs(ShowRecord(record).c_str(), stdout);
  return 0;
}

// The whole of TEXT (standard input for "-"); false, with the reason said,
// when it cannot be opened or read (a directory opens but cannot be read).
bool ReadText(const std::string& path, std::string& text) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in != nullptr) {
    char block[64 * 1024];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    if (in != stdin) std::fclose(in);
    if (!failed) return true;
    errno = error;
  }
  std::fprintf(stderr, "dovrin-config: %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

int Build(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) return kTrouble;
  ConfigurationRecord record;
  std::vector<std::string> errors;
  if (!BuildRecord(text, record, errors)) {
    const std::string name = path == "-" ? "standard input" : path;
    for (const std::string& e : errors) std::fprintf(stderr, "dovrin-config: %s: %s\n", name.c_str(), e.c_str());
    return kFound;
  }
  std::fwrite(record.Bytes(), 1, sizeof record, stdout);
  std::fputc('\n', stdout);
  return 0;
}

int Check(const std::string& path) {
  ConfigurationRecord record;
  std::string error;
  if (!ReadRecordFile(path, record, error)) {
    std::fprintf(stderr, "dovrin-config: %s\n", error.c_str());
    return kTrouble;
  }
  const std::vector<std::string> findings = CheckRecord(record);
  for (const std::string& f : findings) std::printf("%s: %s\n", path.c_str(), f.c_str());
  if (findings.empty()) std::printf("%s: every value is one the screens accept\n", path.c_str());
  return findings.empty() ? 0 : kFound;
}

// What a command printed must have reached its file: a full disk or a
// closed pipe is a failure, not a success with a cut-off text or record.
int Written(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "dovrin-config: cannot write standard output: %s\n", std::strerror(errno));
  return kTrouble;
}

int Run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("dovrin-config %s\n", DOVRIN_VERSION_TEXT);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return kTrouble;
  }
  const std::string command = argv[1], file = argv[2];
  if (command == "show") return Show(file);
  if (command == "build") return Build(file);
  if (command == "check") return Check(file);
  std::fprintf(stderr, "dovrin-config: unknown command \"%s\"\n", command.c_str());
  std::fputs(kUsage, stderr);
  return kTrouble;
}

}  // namespace

int main(int argc, char** argv) { return Written(Run(argc, argv)); }
