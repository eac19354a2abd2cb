// Binds libvivoraru.so the way the program does, then makes one call
// through the binding. Exit 0 with "bound" on stdout; otherwise the
// binding's message on stderr and exit 1.
#include <cstdio>
#include <string>

#include "app/library_binding.h"
#include "platform/big_endian.h"

int main() {
  dovrin::VivoraruBinding binding;
  std::string error;
  if (!dovrin::BindLibrary(binding, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  dovrin::BigEndian16 op, length;
  op.set(14);
  length.set(2);
  unsigned char a[2] = {0x00, 0x04}, flags[2] = {0x08, 0x02};
  const int16_t rc = binding.bitop(&op, &length, a, flags, flags);
  if (rc != 0 || flags[0] != 0x08 || flags[1] != 0x06) {
    std::fprintf(stderr, "BITOP through the binding gave %d: %02x %02x\n", rc, flags[0], flags[1]);
    return 1;
  }
  std::printf("bound %s\n", dovrin::kVivoraruFileName);
  return 0;
}
