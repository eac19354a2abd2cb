// The limit that reading a text and writing a printer stream set, with no
// work on lines: reads IN in pieces of the print engine's buffer and
// writes OUT_BYTES bytes to OUT (the input's, then spaces for what the
// stream has more) in writes of whole buffers, as the engine writes an
// ordinary file. With "reserve", disk space is set aside ahead of the
// writes as the engine does for a long ordinary-file output (8 MiB at a
// time, the file not grown, on the file systems where it does so) and
// what is left is given back at the end.
//
//   io_floor IN OUT OUT_BYTES [reserve]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/line_output.h"

namespace {

constexpr std::size_t kBuffer = dovrin::LineOutput::kBufferSize;
unsigned char input[kBuffer];
unsigned char output[kBuffer];

bool reserve = false;
std::size_t written = 0;
std::size_t reservedTo = 0;

bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
  constexpr std::size_t kStep = std::size_t{8} << 20;
  if (reserve && written + n > reservedTo) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reservedTo), static_cast<off_t>(kStep)) != 0)
      reserve = false;
    reservedTo += kStep;
  }
  written += n;
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "reserve") == 0)) {
    std::fprintf(stderr, "usage: io_floor IN OUT OUT_BYTES [reserve]\n");
    return 2;
  }

  const int in = ::open(argv[1], O_RDONLY);
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    std::perror("io_floor");
    return 1;
  }
  // Only where the engine sets space aside too.
  reserve = argc == 5 && dovrin::GivesBackSpaceSetAside(out);
  std::size_t left = std::strtoull(argv[3], nullptr, 10);
  std::size_t filled = 0;
  for (;;) {
    const ssize_t n = ::read(in, input, kBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (std::size_t from = 0; from < static_cast<std::size_t>(n) && left > 0;) {
      const std::size_t take = std::min({static_cast<std::size_t>(n) - from, kBuffer - filled, left});
      std::memcpy(output + filled, input + from, take);
      filled += take;
      left -= take;
      from += take;
      if (filled == kBuffer) {
        if (!WriteAll(out, output, filled)) return 1;
        filled = 0;
      }
    }
  }
  // The stream is longer than the text (its padding, set-up lines, line ends).
  while (left > 0) {
    const std::size_t take = std::min(kBuffer - filled, left);
    std::memset(output + filled, ' ', take);
    filled += take;
    left -= take;
    if (filled == kBuffer) {
      if (!WriteAll(out, output, filled)) return 1;
      filled = 0;
    }
  }
  if (filled > 0 && !WriteAll(out, output, filled)) return 1;
  if (reservedTo > 0 && ::ftruncate(out, static_cast<off_t>(written)) != 0) return 1;
  return ::close(out) == 0 ? 0 : 1;
}
