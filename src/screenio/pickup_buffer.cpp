// The shared pickup buffer as a POSIX shared memory object; see
// pickup_buffer.h for why it is per user and locked.
#include "screenio/pickup_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>  // shm_open
#include <sys/stat.h>
#include <unistd.h>

namespace dovrin {
namespace {

constexpr const char* kSystemName = "\\SHAREMEM\\CAP\\GPICKUP.BUF";

// flock() waits for the other program; a signal that interrupts the wait
// (a resize) does not give up the copy.
bool Lock(int fd, int how) {
  while (flock(fd, how) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void Unlock(int fd) { flock(fd, LOCK_UN); }

}  // namespace

PickupBuffer::~PickupBuffer() {
  if (fd_ >= 0) close(fd_);
}

void PickupBuffer::UserBlockName(char* name, std::size_t room) {
  // An object name is one path component after its slash: the leading
  // backslash becomes the slash, the others underscores.
  char base[32];
  std::size_t n = 0;
  for (const char* c = kSystemName; *c != '\0' && n + 1 < sizeof base; ++c) {
    base[n] = *c != '\\' ? *c : (n == 0 ? '/' : '_');
    ++n;
  }
  base[n] = '\0';
  std::snprintf(name, room, "%s.%u", base, static_cast<unsigned>(getuid()));
}

bool PickupBuffer::Open(const char* objectName) {
  if (fd_ >= 0) return true;
  char userName[64];
  if (objectName == nullptr) {
    UserBlockName(userName, sizeof userName);
    objectName = userName;
  }
  // Made here: nobody else can have it yet, and it is ours with mode 0600
  // whatever the umask says.
  bool created = true;
  int fd = shm_open(objectName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = shm_open(objectName, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  }
  if (fd < 0) return false;
  struct stat st;
  const bool safe = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                    (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  if (!safe) {
    close(fd);
    return false;
  }
  if (created) fchmod(fd, 0600);
  // The creator sizes it; a program that opens it in between sizes it too.
  // Growing fills with zero bytes: the length word starts at 0.
  if (st.st_size < static_cast<off_t>(sizeof(PickupBlock)) && ftruncate(fd, sizeof(PickupBlock)) < 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool PickupBuffer::Write(const PickupBlock& block) {
  if (fd_ < 0 || !Lock(fd_, LOCK_EX)) return false;
  ssize_t n;
  do {
    n = pwrite(fd_, &block, sizeof block, 0);
  } while (n < 0 && errno == EINTR);
  Unlock(fd_);
  return n == static_cast<ssize_t>(sizeof block);
}

bool PickupBuffer::Read(PickupBlock& block) {
  if (fd_ < 0 || !Lock(fd_, LOCK_SH)) return false;
  ssize_t n;
  do {
    n = pread(fd_, &block, sizeof block, 0);
  } while (n < 0 && errno == EINTR);
  Unlock(fd_);
  // A block cut short by another program holds nothing to paste.
  if (n != static_cast<ssize_t>(sizeof block)) block.length = 0;
  return n >= 0;
}

}  // namespace dovrin
