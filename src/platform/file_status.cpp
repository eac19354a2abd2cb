// File statuses and the messages that show them.
#include "platform/file_status.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dovrin {

FileStatus FileStatus::FromErrno(int error) {
  FileStatus s;
  s.code[0] = '9';
  // Zero, negative and over-255 errors all become 255, so a failure never carries a zero byte: 13
  // stays 13, 300 gives 255.
  s.code[1] = static_cast<char>(static_cast<unsigned char>(error > 255 || error <= 0 ? 255 : error));
  return s;
}

bool FileStatus::NameNotFound() const {
  // Plain char may be signed; without this cast a stored 200 would read back as -56.
  const int error = static_cast<unsigned char>(code[1]);
  return SystemError() && (error == ENOENT || error == ENOTDIR);
}

StatusText::StatusText(FileStatus status) {
  if (status.code[0] == '9') std::snprintf(c, sizeof c, "9/%03u", static_cast<unsigned char>(status.code[1]));
  else std::snprintf(c, sizeof c, "%c%c", status.code[0], status.code[1]);
}

// Built in a fixed buffer: it is also composed while a file is printing.
Text<80> FileErrorMessage(std::string_view internalName, FileStatus status) {
  char text[128];
  // Capping the name at 32 keeps the longest message at 14 + 32 + 14 + 5 = 65 characters, within
  // the 80. The precision also bounds the read, as a string_view need not end in NUL.
  const int nameLength = static_cast<int>(std::min<std::size_t>(internalName.size(), 32));
  const int n = std::snprintf(text, sizeof text, "Error on file %.*s, file status %s", nameLength, internalName.data(),
                              StatusText(status).c);
  Text<80> message;
  const std::size_t length = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1);
  message.Assign(std::string_view(text, length));
  return message;
}

OpenName::OpenName(const NameField& field) {
  const std::string_view name = field.Trimmed();
  std::memcpy(c, name.data(), name.size());
  // A full 160-byte name puts the NUL at c[160], the extra byte.
  c[name.size()] = '\0';
}

}  // namespace dovrin
