// dovrin-config's text form of the configuration record, both ways: any
// text is either refused with messages that name their lines, the record
// left as it was, or built into a record check accepts, whose text builds
// the same record again; and any record the program's file reader gives
// (from the input as a configuration file) shows as text that builds it
// back byte for byte when check accepts it, or else is refused at exactly
// the lines of the values check names.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../../unit/support/line_reading_model.h"
#include "config_tool/record_text.h"
#include "run/configuration_record.h"

namespace {

using namespace dovrin;
using namespace dovrin::config_tool;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "config text: check failed: %s\n", what);
    std::abort();
  }
}

// The record's text builds the same record again, and shows the same; or,
// for a record with values check refuses, is refused for those alone.
void CheckRoundTrip(const ConfigurationRecord& record) {
  const std::string shown = ShowRecord(record);
  ConfigurationRecord again;
  std::memset(again.Bytes(), '?', sizeof again);
  std::vector<std::string> errors;
  const std::vector<std::string> findings = CheckRecord(record);
  if (!findings.empty()) {
    Check(!BuildRecord(shown, again, errors), "a text with values check refuses was built");
    Check(errors.size() == findings.size(), "build and check refuse different values");
    for (std::size_t i = 0; i < errors.size(); ++i) {
      const std::string field = findings[i].substr(0, findings[i].find(' '));
      Check(errors[i].rfind("line ", 0) == 0 && errors[i].find(": " + field + " is \"") != std::string::npos,
            "build refuses another field than check, or names no line");
    }
    return;
  }
  Check(BuildRecord(shown, again, errors), "the shown text is refused");
  Check(errors.empty(), "messages for a text that was built");
  Check(std::memcmp(record.Bytes(), again.Bytes(), sizeof record) == 0, "the shown text builds another record");
  Check(ShowRecord(again) == shown, "the rebuilt record shows otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (data[0] & 1) {
    // The input as a configuration file, read as the program reads it.
    static const int fd = ::memfd_create("fuzz-config-text", 0);
    static char path[40];
    if (fd < 0) std::abort();
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (::ftruncate(fd, 0) != 0 ||
        (!input.empty() && ::pwrite(fd, input.data(), input.size(), 0) != static_cast<ssize_t>(input.size())))
      std::abort();
    RecordFile file;
    std::string error;
    if (ReadRecordFile(path, file, error)) {
      Check(file.length <= sizeof file.record, "a record longer than the record");
      // No line at all, by the reading rules: nothing before Ctrl-Z but
      // carriage returns.
      Check(file.empty == testing::ModelRecords(input, sizeof file.record).empty(),
            "a file read as empty that has a line, or the other way round");
      CheckRoundTrip(file.record);
    } else {
      Check(!error.empty(), "a file refused without a message");
    }
    return 0;
  }

  // The input as text typed into the tool's file.
  ConfigurationRecord record;
  std::memset(record.Bytes(), '?', sizeof record);
  const ConfigurationRecord before = record;
  std::vector<std::string> errors;
  if (BuildRecord(input, record, errors)) {
    Check(errors.empty(), "messages for a text that was built");
    Check(CheckRecord(record).empty(), "built a record check refuses");
    CheckRoundTrip(record);
  } else {
    Check(!errors.empty(), "refused without a message");
    Check(std::memcmp(record.Bytes(), before.Bytes(), sizeof record) == 0, "a refused text changed the record");
    // Each message names its line, or the field no line gave.
    const std::string_view kMissing = " is missing";
    for (const std::string& e : errors)
      Check(e.rfind("line ", 0) == 0 ||
                (e.size() > kMissing.size() && e.compare(e.size() - kMissing.size(), kMissing.size(), kMissing) == 0),
            "a message that names neither a line nor a missing field");
  }
  return 0;
}
