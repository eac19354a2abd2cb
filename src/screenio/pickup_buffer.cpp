// The shared pickup buffer as a file in the user's runtime directory or a
// POSIX shared memory object; see pickup_buffer.h for where it lives, why
// it is per user and why the lock is waited for a bounded time.
#include "screenio/pickup_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>  // shm_open
#include <sys/stat.h>
#include <unistd.h>

namespace dovrin {
namespace {

constexpr const char* kSystemName = "\\SHAREMEM\\CAP\\GPICKUP.BUF";
constexpr const char* kRuntimeFileName = "SHAREMEM_CAP_GPICKUP.BUF";

long long MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The lock is tried without waiting and tried again every few milliseconds
// until the wait limit: flock() itself has no time limit, and a timer
// signal is not the library's to take. A signal that interrupts a try (a
// resize) does not give up the copy.
bool Lock(int fd, int how) {
  const long long giveUpAt = MonotonicMilliseconds() + PickupBuffer::kLockWaitMilliseconds;
  long pauseMicroseconds = 500;
  for (;;) {
    if (flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (MonotonicMilliseconds() >= giveUpAt) return false;
    usleep(static_cast<useconds_t>(pauseMicroseconds));
    if (pauseMicroseconds < 16000) pauseMicroseconds *= 2;
  }
}

void Unlock(int fd) { flock(fd, LOCK_UN); }

// A place of one name after its slash is a shared memory object.
bool IsObjectName(const char* place) { return place[0] == '/' && std::strchr(place + 1, '/') == nullptr; }

// $XDG_RUNTIME_DIR when it is an absolute path to a directory of this user
// that nobody else may write into.
const char* PrivateRuntimeDirectory() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || dir[0] != '/') return nullptr;
  struct stat st;
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return nullptr;
  return dir;
}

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

void PickupBuffer::UserBlockPlace(char* place, std::size_t room) {
  const char* dir = PrivateRuntimeDirectory();
  if (dir != nullptr) {
    const int n = std::snprintf(place, room, "%s/%s", dir, kRuntimeFileName);
    if (n > 0 && static_cast<std::size_t>(n) < room) return;
  }
  UserBlockName(place, room);
}

bool PickupBuffer::Open(const char* place) {
  if (fd_ >= 0) return true;
  char userPlace[sizeof shownPath_];
  if (place == nullptr) {
    UserBlockPlace(userPlace, sizeof userPlace);
    place = userPlace;
  }
  const bool object = IsObjectName(place);
  // Only shown: a path too long for it is shown cut.
  if (std::snprintf(shownPath_, sizeof shownPath_, "%s%s", object ? "/dev/shm" : "", place) < 0) shownPath_[0] = '\0';
  auto openBlock = [&](int flags, mode_t mode) {
    flags |= O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    return object ? shm_open(place, flags, mode) : open(place, flags, mode);
  };
  // Made here: nobody else can have it yet, and it is ours with mode 0600
  // whatever the umask says.
  bool created = true;
  int fd = openBlock(O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = openBlock(0, 0);
  }
  if (fd < 0) {
    // A symbolic link at the name (O_NOFOLLOW) is someone else's doing.
    refusal_ = errno == ELOOP ? PickupRefusal::NotTheUsers : PickupRefusal::CannotMake;
    return false;
  }
  struct stat st;
  const bool safe =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  if (!safe) {
    close(fd);
    refusal_ = PickupRefusal::NotTheUsers;
    return false;
  }
  if (created) fchmod(fd, 0600);
  // The creator sizes it; a program that opens it in between sizes it too.
  // Growing fills with zero bytes: the length word starts at 0.
  if (st.st_size < static_cast<off_t>(sizeof(PickupBlock)) && ftruncate(fd, sizeof(PickupBlock)) < 0) {
    close(fd);
    refusal_ = PickupRefusal::CannotMake;
    return false;
  }
  refusal_ = PickupRefusal::None;
  fd_ = fd;
  return true;
}

bool PickupBuffer::Write(const PickupBlock& block) {
  if (fd_ < 0 || !Lock(fd_, LOCK_EX)) return false;
  ssize_t n;
  do { n = pwrite(fd_, &block, sizeof block, 0); } while (n < 0 && errno == EINTR);
  Unlock(fd_);
  return n == static_cast<ssize_t>(sizeof block);
}

bool PickupBuffer::Read(PickupBlock& block) {
  if (fd_ < 0 || !Lock(fd_, LOCK_SH)) return false;
  ssize_t n;
  do { n = pread(fd_, &block, sizeof block, 0); } while (n < 0 && errno == EINTR);
  Unlock(fd_);
  // A block cut short by another program holds nothing to paste.
  if (n != static_cast<ssize_t>(sizeof block)) block.length = 0;
  return n >= 0;
}

}  // namespace dovrin
