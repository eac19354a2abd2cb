// The quick reading of plain lines: the lines that hold no control byte but
// tabs and their line end, read straight into their places many at a time
// by a kernel chosen for the processor. What each kernel takes, why it is
// there and what it was measured to buy is told at the top of
// plain_line_scan.cpp, the one file that knows the processor.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dovrin {

// Ordered from the least to the most the processor must have.
enum class ScanKernel : uint8_t {
  kGeneric,  // no quick reading: every line goes through the general reader
  kSse2,     // 16 bytes compared at once
  kAvx2,     // 32 bytes compared and copied at once
};

// "generic", "sse2", "avx2".
const char* ScanKernelName(ScanKernel kernel);
// The best kernel this processor runs (and this build holds).
ScanKernel BestScanKernel();
// wanted, or the best the processor has when it lacks wanted.
ScanKernel AvailableScanKernel(ScanKernel wanted);
// The kernel of that name if the processor has it, else the best it has
// (also for no name or an unknown one).
ScanKernel ScanKernelNamed(const char* name);
// The kernel of the run: DOVRIN_SCAN_KERNEL=generic|sse2|avx2 when it is
// set (a kernel the processor lacks gives the best it has), else the best;
// the environment is read once, at the first call.
ScanKernel ChosenScanKernel();

// Bytes past keep that a quick read may write to in a line's place.
constexpr std::size_t kPlainLineSpill = 64;
// Bytes past the data that a quick read looks at (and masks off): the
// buffer must hold at least this many readable bytes behind its data.
constexpr std::size_t kPlainLineLookahead = 128;

// What a kernel does, chosen once for a file (PlainLineKernelOf): the
// reader then calls the kernel's functions directly, line after line.
struct PlainLineKernel {
  // Marks one bit for each line feed in data[0, n) into
  // bits[0, (n + 63) / 64) and zeros the three words after them; bits must
  // have room for all of them. The bytes of data up to the next multiple of
  // 64 past n must be zeros. The generic kernel marks nothing: it never
  // looks at the bits.
  void (*markLineFeeds)(const unsigned char* data, std::size_t n, uint64_t* bits);
  // Reads up to count plain lines of buffer[pos, len) for a record of
  // width characters, the i-th into first + i * stride (its first keep
  // characters; anything may be written up to keep + kPlainLineSpill) with
  // its length in lengths[i]; returns how many, moves pos past them and
  // leaves the last one's length in lastLength. Stops at the first line
  // that is not plain, not whole in the buffer or too long for the record,
  // taking nothing of it. feeds, when not null, are the buffer's marked
  // line feeds: the next line's start is then taken from them, and a line
  // whose line feed is not within 128 bytes is left to the general reader
  // too. The generic kernel takes no line.
  std::size_t (*takePlainLines)(const unsigned char* buffer, std::size_t& pos, std::size_t len, std::size_t width,
                                char* first, std::size_t stride, std::size_t count, std::size_t keep, uint16_t* lengths,
                                std::size_t& lastLength, const uint64_t* feeds);
};

// The functions of kernel, or of the best the processor has when it lacks it.
const PlainLineKernel& PlainLineKernelOf(ScanKernel kernel);

}  // namespace dovrin
