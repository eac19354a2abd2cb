// The numbers of the directory record that the search services fill are
// little-endian, the byte order of the machine the record was made for.
// These accessor types hold that order, as BigEndian16 holds the other.
#pragma once
#include <cstdint>

namespace dovrin {

struct LittleEndian16 {
  unsigned char b[2];

  uint16_t get() const { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
  void set(uint16_t v) {
    b[0] = static_cast<unsigned char>(v & 0xFF);
    b[1] = static_cast<unsigned char>(v >> 8);
  }
};
static_assert(sizeof(LittleEndian16) == 2);
static_assert(alignof(LittleEndian16) == 1);

struct LittleEndian32 {
  unsigned char b[4];

  uint32_t get() const {
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
  }
  void set(uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  }
};
static_assert(sizeof(LittleEndian32) == 4);
static_assert(alignof(LittleEndian32) == 1);

}  // namespace dovrin
