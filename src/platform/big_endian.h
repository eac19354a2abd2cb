// 16-bit numbers inside screen maps and the program's stored counters are
// big-endian whatever the machine is. This one type holds the byte order so
// no other code shifts bytes.
#pragma once
#include <cstdint>

namespace dovrin {

struct BigEndian16 {
  unsigned char b[2];

  uint16_t get() const { return static_cast<uint16_t>((b[0] << 8) | b[1]); }
  int16_t signedValue() const { return static_cast<int16_t>(get()); }
  void set(uint16_t v) {
    b[0] = static_cast<unsigned char>(v >> 8);
    b[1] = static_cast<unsigned char>(v & 0xFF);
  }
  void setSigned(int16_t v) { set(static_cast<uint16_t>(v)); }
  operator uint16_t() const { return get(); }
  BigEndian16& operator=(uint16_t v) {
    set(v);
    return *this;
  }
  // A value for a constant table.
  static constexpr BigEndian16 Of(uint16_t v) {
    return {{static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)}};
  }
};
static_assert(sizeof(BigEndian16) == 2);
static_assert(alignof(BigEndian16) == 1);

}  // namespace dovrin
