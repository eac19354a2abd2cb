// The two-character status every operation on a line-sequential file
// leaves: "0x" success, "10" end of file, "9" and an error byte for a
// system error. The error byte is the Linux errno value (capped at 255), so
// "9/013" in a message is EACCES, "9/002" ENOENT, "9/021" EISDIR, "9/028"
// ENOSPC, "9/029" ESPIPE (a FIFO where an ordinary file is wanted).
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/fixed_text.h"

namespace dovrin {

struct FileStatus {
  char code[2] = {'0', '0'};

  bool Ok() const { return code[0] == '0'; }
  bool AtEnd() const { return code[0] == '1'; }
  bool SystemError() const { return code[0] == '9'; }
  // A system error saying that no file has the name (ENOENT, ENOTDIR).
  bool NameNotFound() const;
  static FileStatus Success() { return FileStatus{{'0', '0'}}; }
  static FileStatus EndOfFile() { return FileStatus{{'1', '0'}}; }
  static FileStatus FromErrno(int error);
};

// The status as messages show it: "9/013" for a system error, else its two
// characters; NUL-terminated.
struct StatusText {
  char c[8];
  explicit StatusText(FileStatus status);
};

// "Error on file XELCNF, file status 9/013", padded with spaces to 80.
Text<80> FileErrorMessage(std::string_view internalName, FileStatus status);

// The name field of a line-sequential file, the name it is opened under
// (trailing spaces dropped): 52 characters, of up to three bytes each when
// spelt in UTF-8.
constexpr std::size_t kNameFieldBytes = 160;
using NameField = Text<kNameFieldBytes>;

// The name field up to its last non-space, as a C string (no allocation).
struct OpenName {
  char c[kNameFieldBytes + 1];
  explicit OpenName(const NameField& field);
};

}  // namespace dovrin
