// Opening a file for the printer stream: the disk file, or a port's file
// path. A stream of an earlier run is written over; a file that may not be
// is refused, nothing in it changed:
//
// - the final name is a symbolic link in a directory that everybody may
//   write into and that has the sticky bit (/tmp, a shared spool folder),
//   and the link belongs neither to the user nor to the directory's owner:
//   another user planted it to have the output empty a file of the user's
//   ("9/013", as the kernel's own guard for such links refuses it);
// - the file is a configuration file read in the run or the run's control
//   file, under any name ("9/016"): DOVRIN never writes either;
// - the file is not empty and does not begin as a printer stream of this
//   program begins, with the configured printer reset (on a printer port
//   after its first line feed): a text file named in the wrong field
//   ("9/017", the file exists).
//
// Only ordinary files are checked for what they hold and emptied; a device
// or FIFO is opened as it is.
#pragma once
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/file_status.h"
#include "run/run_state.h"

namespace dovrin {

enum class StreamFileRefusal : uint8_t {
  kNone,
  kOtherUsersLink,  // 9/013
  kProtectedFile,   // 9/016: a configuration file or the control file
  kNotAStream,      // 9/017
};

struct StreamFileRules {
  std::string_view reset;  // the configured printer reset
  const ReadConfigurations* configurations = nullptr;
  std::string_view controlFile;  // the run's control file, found whatever its case
};

struct StreamFileOpening {
  FileStatus status;
  StreamFileRefusal refusal = StreamFileRefusal::kNone;
  int fd = -1;  // open for writing when status is Ok
};

// The name under which the program's own standard output is the stream.
inline constexpr const char* kStandardOutputPath = "/dev/stdout";

// Opens `path` for writing the stream (creating it with mode 0666 less the
// umask), with the extra open flags given (O_NONBLOCK, O_NOCTTY), and
// empties an ordinary file that may be written over.
StreamFileOpening OpenStreamFile(const char* path, const StreamFileRules& rules, int extraFlags);

// The message for a failed opening: the file error message, and for a
// refusal a few words on why, within the main screen's message field.
Text<80> StreamFileMessage(std::string_view internalName, const StreamFileOpening& opening);

}  // namespace dovrin
