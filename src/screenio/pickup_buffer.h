// The shared pickup buffer: one 82-byte block (a length word in the
// machine's own byte order, then 80 characters) that every program using
// the screen handler on this machine opens by the same name, so text copied
// in one can be pasted in another.
//
// Where it lives: where only the user can make files, when the system gives
// such a place. That is $XDG_RUNTIME_DIR, a directory of the user's own that
// nobody else may write into; the block is the file SHAREMEM_CAP_GPICKUP.BUF
// there. Without it (or when it is not a directory of the user's own, closed
// to the others) the block is the POSIX shared memory object named from the
// block's system name "\SHAREMEM\CAP\GPICKUP.BUF" and the user id, which
// another user can make first.
//
// Either way it is made with mode 0600, so one user's programs share it and
// no other user can read or change it; a block of that name that belongs to
// someone else, that others may open or that is no plain file is refused,
// and the handler says so once. Every copy writes and every paste reads the
// whole block under an advisory lock, so two programs copying at the same
// moment never leave half of each; the lock is waited for a second at most,
// so another program that holds it cannot freeze the screens. The block is
// read and written through its descriptor, not mapped: another program that
// cut it short then gives an empty paste, not a bus error.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dovrin {

constexpr int kPickupCharacters = 80;

struct PickupBlock {
  uint16_t length;  // 0 to 80, native byte order
  unsigned char text[kPickupCharacters];
};
static_assert(sizeof(PickupBlock) == 82);
static_assert(offsetof(PickupBlock, text) == 2);

// Why the block could not be had.
enum class PickupRefusal : uint8_t {
  None,
  NotTheUsers,  // it belongs to another user, others may open it, or it is no plain file
  CannotMake,   // it could neither be opened nor made
};

class PickupBuffer {
 public:
  // The longest the lock is waited for before a copy or paste gives up.
  static constexpr int kLockWaitMilliseconds = 1000;

  PickupBuffer() = default;
  ~PickupBuffer();
  PickupBuffer(const PickupBuffer&) = delete;
  PickupBuffer& operator=(const PickupBuffer&) = delete;

  // The shared memory object name of this user's block:
  // "/SHAREMEM_CAP_GPICKUP.BUF.<uid>".
  static void UserBlockName(char* name, std::size_t room);
  // Where this user's block is: "<$XDG_RUNTIME_DIR>/SHAREMEM_CAP_GPICKUP.BUF"
  // when that directory is the user's alone, else the object name above.
  static void UserBlockPlace(char* place, std::size_t room);

  // Opens the block at `place` (nullptr: this user's), creating it with
  // length 0 when there is none. A place of one name after its slash is a
  // shared memory object, any other a file path. False when it can be
  // neither opened nor created safely (Refusal() says why); copy and paste
  // then do nothing.
  bool Open(const char* place = nullptr);
  bool Available() const { return fd_ >= 0; }
  PickupRefusal Refusal() const { return refusal_; }
  // The block's path as the file system shows it ("/dev/shm/..." for an
  // object), for the message on a refusal.
  const char* ShownPath() const { return shownPath_; }

  // The whole block, under the lock. False when unavailable, or when the
  // lock could not be had within kLockWaitMilliseconds.
  bool Write(const PickupBlock& block);
  bool Read(PickupBlock& block);

 private:
  int fd_ = -1;
  PickupRefusal refusal_ = PickupRefusal::None;
  char shownPath_[160] = "";
};

}  // namespace dovrin
