// Writing a file whole or not at all. See whole_file.h.
//
// A new file is written under a temporary name made by mkstemp (mode 0600,
// created exclusively, in the same directory so the last step is a rename
// or link on one file system) and appears at its name only complete. An
// existing file that is written over in place first has the space for the
// bytes set aside (posix_fallocate): a disk too full for them leaves it
// untouched instead of half written.
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrin {
namespace {

constexpr std::size_t kNameRoom = 4096;

bool WriteAllAt(int fd, const char* at, std::size_t length) {
  off_t offset = 0;
  while (length > 0) {
    const ssize_t n = pwrite(fd, at, length, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    offset += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CloseChecked(int fd) {
  // After close() fails with EINTR the descriptor is gone on Linux: it is
  // not closed again. What was written may still be lost, as on NFS.
  return close(fd) == 0 || errno == EINTR;
}

// ".NAME.XXXXXX" beside NAME; false when the name does not fit.
bool TemporaryTemplate(const char* name, char* temp) {
  const char* slash = std::strrchr(name, '/');
  const int directoryLength = slash != nullptr ? static_cast<int>(slash - name + 1) : 0;
  const int n = std::snprintf(temp, kNameRoom, "%.*s.%s.XXXXXX", directoryLength, name, name + directoryLength);
  return n > 0 && static_cast<std::size_t>(n) < kNameRoom;
}

// Writes the bytes into a new private file at a temporary name beside
// `name`; false (and no file) when that fails.
bool WriteTemporary(const char* name, const void* bytes, std::size_t length, char* temp) {
  if (!TemporaryTemplate(name, temp)) return false;
  const int fd = mkstemp(temp);
  if (fd < 0) return false;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  const bool written = WriteAllAt(fd, static_cast<const char*>(bytes), length);
  if (CloseChecked(fd) && written) return true;
  unlink(temp);
  return false;
}

bool MakeAnew(const char* name, const void* bytes, std::size_t length) {
  char temp[kNameRoom];
  if (!WriteTemporary(name, bytes, length, temp)) return false;
  if (rename(temp, name) == 0) return true;
  unlink(temp);
  return false;
}

// A new file at a name that had none: linked into place, so a file that
// appeared at the name meanwhile stays as it is.
bool MakeWhereNoneIs(const char* name, const void* bytes, std::size_t length) {
  char temp[kNameRoom];
  if (!WriteTemporary(name, bytes, length, temp)) return false;
  const bool linked = link(temp, name) == 0;
  const int linkError = errno;
  unlink(temp);
  if (linked) return true;
  if (linkError == EEXIST) return false;
  // A file system without hard links: created exclusively at the name.
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = WriteAllAt(fd, static_cast<const char*>(bytes), length);
  if (CloseChecked(fd) && written) return true;
  unlink(name);
  return false;
}

bool OverwriteOwn(const char* name, const void* bytes, std::size_t length, bool cut) {
  // O_NONBLOCK: a FIFO at the name cannot make the program wait.
  int fd;
  do { fd = open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT && MakeWhereNoneIs(name, bytes, length);
  struct stat st;
  const bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
  if (!usable || posix_fallocate(fd, 0, static_cast<off_t>(length)) != 0) {
    close(fd);
    return false;
  }
  bool written = WriteAllAt(fd, static_cast<const char*>(bytes), length);
  if (written && cut) written = ftruncate(fd, static_cast<off_t>(length)) == 0;
  return CloseChecked(fd) && written;
}

}  // namespace

bool WriteWholeFile(const char* name, const void* bytes, std::size_t length, FileWriting how) {
  if (name == nullptr || *name == '\0') return false;
  if (how == FileWriting::MakeAnew) return MakeAnew(name, bytes, length);
  return OverwriteOwn(name, bytes, length, how == FileWriting::OverwriteOwnToLength);
}

}  // namespace dovrin
