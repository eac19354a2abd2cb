// Copies and pastes through a shared pickup block as fast as it can, for a
// number of seconds: each copy writes a whole block of one letter whose
// length is given by the letter (A 1 character ... Z 26), each paste reads
// the block and checks that it is one such whole block. Several of these
// running at once on the same block show whether a copy can ever be seen
// half written. Prints "ok COPIES PASTES" or the first torn block seen,
// and exits 0 or 1.
//
//   pickup_stress OBJECT-NAME SECONDS LETTER
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screenio/pickup_buffer.h"

namespace {

// A block as a copy leaves it: length n, n times the n-th letter, then
// spaces; or the new block (length 0, zero bytes) no copy has written yet.
bool WholeBlock(const dovrin::PickupBlock& block) {
  if (block.length == 0) return true;
  if (block.length > 26) return false;
  const unsigned char letter = static_cast<unsigned char>('A' + block.length - 1);
  for (int i = 0; i < dovrin::kPickupCharacters; ++i) {
    if (block.text[i] != (i < block.length ? letter : ' ')) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || argv[3][0] < 'A' || argv[3][0] > 'Z') {
    std::fprintf(stderr, "usage: pickup_stress OBJECT-NAME SECONDS LETTER\n");
    return 2;
  }
  dovrin::PickupBuffer buffer;
  if (!buffer.Open(argv[1])) {
    std::fprintf(stderr, "pickup_stress: cannot open %s\n", argv[1]);
    return 2;
  }
  // Two lengths that differ in every byte they share, so any mix of the
  // two shows.
  const int mine[2] = {argv[3][0] - 'A' + 1, 27 - (argv[3][0] - 'A' + 1)};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  long copies = 0;
  long pastes = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 0; k < 1000; ++k) {
      dovrin::PickupBlock block;
      const int length = mine[k % 2];
      block.length = static_cast<uint16_t>(length);
      std::memset(block.text, ' ', sizeof block.text);
      std::memset(block.text, 'A' + length - 1, static_cast<std::size_t>(length));
      buffer.Write(block);
      ++copies;
      dovrin::PickupBlock seen;
      buffer.Read(seen);
      ++pastes;
      if (!WholeBlock(seen)) {
        std::printf("torn length=%u text=%.80s\n", seen.length, reinterpret_cast<const char*>(seen.text));
        return 1;
      }
    }
  }
  std::printf("ok %ld %ld\n", copies, pastes);
  return 0;
}
