// A directory on a file system with no space left: a small tmpfs mounted
// over a scratch directory, filled up by Fill(). Mounting needs root;
// without it Ready() is false and Reason() says why, for the test to skip
// visibly.
#pragma once
#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "temp_directory.h"

namespace dovrin::testing {

class FullDisk {
 public:
  FullDisk() {
    if (::mount("tmpfs", directory_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
      reason_ = std::string("no tmpfs could be mounted (") + std::strerror(errno) + "); it needs root";
      return;
    }
    mounted_ = true;
  }
  // Takes up every byte left: files made before stay, nothing more fits.
  void Fill() const {
    const int fd = ::open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    char block[4096] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {}
    // The last bytes of the last page too.
    while (fd >= 0 && ::write(fd, block, 1) > 0) {}
    if (fd >= 0) ::close(fd);
  }
  ~FullDisk() {
    if (mounted_) ::umount2(directory_.Path().c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Ready() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return directory_.Path(); }
  std::string Path(const std::string& name) const { return directory_.Path(name); }
  std::string Write(const std::string& name, const std::string& bytes) const { return directory_.Write(name, bytes); }
  // Gives back the space, leaving `keep` bytes of the filler.
  void Free(off_t keep = 0) const { [[maybe_unused]] const int r = ::truncate(Path("filler").c_str(), keep); }

 private:
  TempDirectory directory_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace dovrin::testing
