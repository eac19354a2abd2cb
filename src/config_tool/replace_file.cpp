// A file replaced through a temporary name and a rename (see replace_file.h).
#include "config_tool/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "config_tool/record_text.h"

namespace dovrin::config_tool {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view contents, std::string& error) {
  const std::string refused = path + ": cannot be written: ";
  std::string target = path;
  struct stat st;
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // The link stays; the file it names is the one replaced.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      error = refused + "the link names no file: " + StatusWords(errno);
      return false;
    }
    target = resolved;
    std::free(resolved);
    exists = ::stat(target.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    error = refused + StatusWords(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = refused + "it is no ordinary file (a device, a FIFO or a socket)";
    return false;
  }
  if (!exists && errno != ENOENT) {
    error = refused + StatusWords(errno);
    return false;
  }
  // The rename needs only the folder's permission: a file its user may not
  // write stays unwritten, as it would for a write in place.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = refused + StatusWords(errno);
    return false;
  }

  const std::size_t slash = target.rfind('/');
  const std::string folder = Folder(target);
  std::string temporary = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + "." +
                          target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = refused + StatusWords(errno);
    return false;
  }
  auto giveUp = [&](int reason) {
    ::unlink(temporary.c_str());
    error = refused + StatusWords(reason);
    return false;
  };
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
    // Root editing another user's file leaves it theirs; anyone else owns
    // what they write already.
    if (::geteuid() == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      const int reason = errno;
      ::close(fd);
      return giveUp(reason);
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0 || !WriteAll(fd, contents) || ::fsync(fd) != 0) {
    const int reason = errno;
    ::close(fd);
    return giveUp(reason);
  }
  if (::close(fd) != 0) return giveUp(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return giveUp(errno);
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace dovrin::config_tool
