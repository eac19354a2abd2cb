// The shared pickup buffer: one 82-byte block (a length word in the
// machine's own byte order, then 80 characters) that every program using
// the screen handler on this machine opens by the same name, so text copied
// in one can be pasted in another.
//
// On Linux it is a POSIX shared memory object. Its name comes from the
// block's system name "\SHAREMEM\CAP\GPICKUP.BUF" and the user id, and it is
// made with mode 0600, so one user's programs share it and no other user can
// read or change it; a block of that name that belongs to someone else or
// that others may open is not used. Every copy writes and every paste reads
// the whole block under an advisory lock on the object, so two programs
// copying at the same moment never leave half of each. The block is read
// and written through its descriptor, not mapped: another program that cut
// the object short then gives an empty paste, not a bus error.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dovrin {

constexpr int kPickupCharacters = 80;

struct PickupBlock {
  uint16_t length;                   // 0 to 80, native byte order
  unsigned char text[kPickupCharacters];
};
static_assert(sizeof(PickupBlock) == 82);
static_assert(offsetof(PickupBlock, text) == 2);

class PickupBuffer {
 public:
  PickupBuffer() = default;
  ~PickupBuffer();
  PickupBuffer(const PickupBuffer&) = delete;
  PickupBuffer& operator=(const PickupBuffer&) = delete;

  // The object name of this user's block: "/SHAREMEM_CAP_GPICKUP.BUF.<uid>".
  static void UserBlockName(char* name, std::size_t room);

  // Opens the block of that object name (nullptr: this user's), creating it
  // with length 0 when there is none. False when it can be neither opened
  // nor created safely; copy and paste then do nothing.
  bool Open(const char* objectName = nullptr);
  bool Available() const { return fd_ >= 0; }

  // The whole block, under the lock. False when unavailable.
  bool Write(const PickupBlock& block);
  bool Read(PickupBlock& block);

 private:
  int fd_ = -1;
};

}  // namespace dovrin
