// The quick reading of plain lines, and the one place that knows the
// processor: every platform choice of line reading is made in this file.
//
// Which lines take which path (line_input.cpp holds the general reader):
// - The general reader takes every line the quick reading leaves, in
//   portable code, eight bytes (one 64-bit word) at a time. A line whole in
//   the buffer that fits the record, with carriage returns only at its end,
//   it takes in one pass from one byte below a space to the next (a form
//   feed or an escape is text, a tab is expanded). Any other line goes in
//   pieces to the next line end, carriage return, tab or 0x1A, and a byte
//   at a time through those, a record that fills up and the end of the
//   buffer. The generic kernel, and a build without these instructions,
//   read every line this way.
// - The quick reading takes a plain line: whole in the buffer, no control
//   byte but tabs and its line end (LF or CR LF), no longer than the record,
//   at most 15 leading tabs and inner tabs only in its first 128 bytes
//   (nearly all lines of program text and listings). It looks at 128 bytes
//   at once for the bytes below a space, and copies the line in fixed
//   blocks of 32 and 16 bytes into its place, writing past the column up to
//   kPlainLineSpill bytes (the page rows have that room), so that neither
//   the line's length nor its tabs make the processor guess. Reading
//   several at a time (page composition reads the lines of a page in one
//   call), it takes the next line's start from the buffer's line feeds,
//   marked one bit a byte at each read: one line's reading then need not
//   wait for the line before it; a line with no line feed in its first 128
//   bytes is read alone. A line with a form feed, an escape sequence or any
//   other control byte goes to the general reader.
// - The kernels: SSE2 compares 16 bytes at once, AVX2 32 bytes and copies
//   32 bytes in one move. AVX2 is looked for when the program starts (the
//   functions that use it are compiled for it alone); SSE2 is in every
//   x86-64 processor. DOVRIN_SCAN_KERNEL forces one, so the tests read
//   every file under each kernel the machine has; DOVRIN_PORTABLE_SCAN at
//   build time leaves this code out.
//
// What they were measured to buy: bench/print_speed_e2e.py printing 252 MB
// in two columns to a disk file, of program text or (--text controls) of a
// report with a printer command in one line in four, a form feed in one in
// twenty and more tabs; "x cat" is the median of seven rounds paired with
// cat on a busy machine, "instr" callgrind's count for the whole run on
// 50 MB of the same text.
//                  program text          controls text
//   kernel       x cat    instr        x cat    instr
//   avx2         0.46     295 M        0.25     539 M
//   sse2         0.42     336 M        0.20     581 M
//   generic      0.19     745 M        0.19     780 M
// Before the line reading was split, the best kernel gave 0.44 and 293 M on
// program text, 0.22 and 521 M on the controls text. Its part of the general
// reader that takes a whole line in one pass (line_input.cpp) stays: without
// it the controls text took 14% more instructions (594 M). Its scan of 16
// bytes at a time with SSE2, the one platform choice outside this file,
// went: 3% fewer instructions on the controls text, 1% more on program text,
// no difference on the clock.
#include "platform/plain_line_scan.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>

#if !defined(DOVRIN_PORTABLE_SCAN) && defined(__SSE2__)
#define DOVRIN_SCAN_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DOVRIN_SCAN_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace dovrin {
namespace {

#if defined(DOVRIN_SCAN_SSE2)
// The bytes below 0x20 in p[0, 64), one bit each.
static inline uint64_t BelowSpace64(const unsigned char* p) {
  const __m128i spaceLess1 = _mm_set1_epi8(0x1F);
  const __m128i zero = _mm_setzero_si128();
  auto block = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // b - 0x1F, stopping at 0, is 0 exactly when b is below 0x20 (unsigned).
    return static_cast<uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, spaceLess1), zero))));
  };
  return block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
}

#if defined(DOVRIN_SCAN_AVX2)
// BelowSpace64 32 bytes at a time, for processors that have them.
[[gnu::target("avx2")]] static inline uint64_t BelowSpace64Avx2(const unsigned char* p) {
  // No lambda here: it would not be compiled for these instructions.
  const __m256i spaceLess1 = _mm256_set1_epi8(0x1F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const uint32_t lowBits =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(low, spaceLess1), zero)));
  const uint32_t highBits =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(high, spaceLess1), zero)));
  return static_cast<uint64_t>(lowBits) | static_cast<uint64_t>(highBits) << 32;
}

[[gnu::target("avx2")]] static inline void Copy32Avx2(char* to, const void* from) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
}
#endif

// 32 bytes in two blocks of 16.
static inline void Copy32(char* to, const void* from) {
  const char* f = static_cast<const char*>(from);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(f)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 16)));
}

// Index of the lowest bit set in a mask known not to be 0. Without the
// processor's own instruction for a count that may be 0, std::countr_zero
// takes a branch that is guessed wrong as often as right.
static inline unsigned LowestBit(uint64_t nonZero) { return static_cast<unsigned>(__builtin_ctzll(nonZero)); }

// The tabs in p[0, 16), one bit each.
static inline unsigned Tabs16(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
}
// Line feeds in p[0, 64), one bit each, for any way of finding them.
static inline uint64_t LineFeeds64(const unsigned char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  auto block = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
  };
  return block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
}
#if defined(DOVRIN_SCAN_AVX2)
[[gnu::target("avx2")]] static void MarkLineFeedsAvx2(const unsigned char* data, std::size_t n, uint64_t* bits) {
  const std::size_t words = (n + 63) / 64;
  const __m256i lf = _mm256_set1_epi8('\n');
  for (std::size_t w = 0; w < words; ++w) {
    const unsigned char* p = data + 64 * w;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    bits[w] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf))) |
              static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
  }
  bits[words] = bits[words + 1] = bits[words + 2] = 0;
}
#endif

// Line feeds marked 64 bytes at a time; the bytes past the data are zeros
// up to the next 64: no bit there.
static void MarkLineFeedsSse2(const unsigned char* data, std::size_t n, uint64_t* bits) {
  const std::size_t words = (n + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) bits[w] = LineFeeds64(data + 64 * w);
  bits[words] = bits[words + 1] = bits[words + 2] = 0;
}

// The commonest lines: whole in the buffer, no control
// byte but tabs and the line end (LF or CR LF), within the record, tabs
// inside it only in its first 128 bytes. Found 64 bytes at a time and
// copied in blocks of 32 and 16, writing anything up to keep + 63. Takes the
// line (true), or leaves it to the general reading (false), having
// written nothing that reading does not write again or may not leave.
// Works on locals, not members: stores through record may alias any
// member, which would then be read again for every line. The line at
// buffer[pos] goes to record; pos moves past it and length says how long
// it is.
// With the buffer's line feeds marked (feeds), the next line's start is
// taken from them, not from what this line holds: reading one line then
// need not wait for the one before it.
template <uint64_t (*Below64)(const unsigned char*), void (*Copy32)(char*, const void*), bool kMarked>
[[gnu::always_inline]] static inline bool TakePlainLine(const unsigned char* buffer, std::size_t& pos, std::size_t len,
                                                        std::size_t width, char* record, std::size_t keep,
                                                        std::size_t& length, const uint64_t* feeds) {
  // The first line feed in the 128 bytes from pos.
  std::size_t feed = 0;
  if constexpr (kMarked) {
    const uint64_t* const at = feeds + pos / 64;
    const unsigned s = static_cast<unsigned>(pos % 64);
    // Two words from bit s on (the shift in two steps stays below 64).
    const uint64_t low = at[0] >> s | at[1] << 1 << (63 - s);
    const uint64_t high = at[1] >> s | at[2] << 1 << (63 - s);
    if ((low | high) == 0) return false;  // a long line: read on its own
    const unsigned inLow = LowestBit(low | uint64_t{1} << 63);
    const unsigned inHigh = 64 + LowestBit(high | uint64_t{1} << 63);
    const unsigned none = 0u - static_cast<unsigned>(low == 0);
    feed = inLow ^ ((inLow ^ inHigh) & none);
  }
  const unsigned char* const data = buffer + pos;
  // The line end lies within the record's width, two bytes more for a CR LF.
  const std::size_t window = std::min(len - pos, width + 2);
  // The first 128 bytes at once: nearly every line ends within them, and
  // whether it ends in the first or the second 64 is then no guess.
  const uint64_t below = Below64(data);
  const uint64_t belowNext = Below64(data + 64);
  // Leading tabs, up to 15 (more are left to the general reading).
  const std::size_t lead = LowestBit(~Tabs16(data) | 0x8000u);
  if (lead >= window || lead * 8 > width) return false;
  // The first control byte after the leading tabs, within the window.
  uint64_t first = below & (~uint64_t{0} << lead);
  uint64_t second = belowNext;
  if (window < 128) {
    if (window < 64) first &= (uint64_t{1} << window) - 1;
    second &= window > 64 ? (uint64_t{1} << (window - 64)) - 1 : 0;
  }
  std::size_t end;
  if ((first | second) != 0) {
    // In the first 64 or after them, chosen without a branch (the top
    // bits only keep the counts defined; the choice passes them over).
    const unsigned inFirst = LowestBit(first | uint64_t{1} << 63);
    const unsigned inSecond = 64 + LowestBit(second | uint64_t{1} << 63);
    const unsigned none = 0u - static_cast<unsigned>(first == 0);
    end = inFirst ^ ((inFirst ^ inSecond) & none);
  } else {
    std::size_t k = 128;
    uint64_t mask = 0;
    while (mask == 0) {
      if (k >= window) return false;
      mask = Below64(data + k);
      const std::size_t left = window - k;
      if (left < 64) mask &= (uint64_t{1} << left) - 1;
      if (mask == 0) k += 64;
    }
    end = k + LowestBit(mask);
  }
  const __m128i spaces = _mm_set1_epi8(' ');
  // A fixed number of blocks first, a loop only for what is left: how many
  // blocks a line needs is what a processor guesses worst.
  auto copyText = [&](std::size_t at, const unsigned char* from, std::size_t count) __attribute__((always_inline)) {
    if (at >= keep) return;
    const std::size_t shown = std::min(count, keep - at);
    char* to = record + at;
    Copy32(to, from);
    Copy32(to + 32, from + 32);
    std::size_t i = 64;
    // A third where it stays within the spill: all a column of 72 or 80
    // shows after a few tabs.
    if (at + 96 <= keep + kPlainLineSpill) {
      Copy32(to + 64, from + 64);
      i = 96;
    }
    for (; i < shown; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  };
  std::size_t col = lead * 8;
  static constexpr char kSpaces[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  Copy32(record, kSpaces);
  Copy32(record + 32, kSpaces);
  for (std::size_t i = 64; i < std::min(col, keep); i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(record + i), spaces);

  // A tab inside the line (one before a comment, say), while there is
  // room: the text before it, then spaces to the next multiple of 8.
  std::size_t text = lead;
  while (data[end] == '\t') {
    const std::size_t n = end - text;
    if (end >= 128 || col + n >= width) return false;
    copyText(col, data + text, n);
    col += n;
    if (col < keep) _mm_storeu_si128(reinterpret_cast<__m128i*>(record + col), spaces);
    col = std::min((col / 8 + 1) * 8, width);
    text = end + 1;
    if (end < 64) first &= first - 1;  // its bit was the lowest
    else second &= second - 1;
    if (first != 0) end = LowestBit(first);
    else if (second != 0) end = 64 + LowestBit(second);
    else return false;
  }

  // LF or CR LF, from both bytes as one value and with one test: one line
  // in five may end either way, and tested apart the CR became a branch.
  // The byte after a CR at the end of the data is a zero; one past the
  // window ends a line too long for the record, refused here too.
  const unsigned pair = static_cast<unsigned>(data[end]) | static_cast<unsigned>(data[end + 1]) << 8;
  const bool lf = (pair & 0xFF) == '\n';
  const bool crLf = pair == ('\r' | '\n' << 8);
  const std::size_t n = end - text;
  const unsigned refused = static_cast<unsigned>(!(lf | crLf)) | static_cast<unsigned>(col + n > width);
  if (refused != 0) return false;
  const std::size_t next = end + 1 + static_cast<std::size_t>(crLf);
  copyText(col, data + text, n);
  length = col + n;
  // With the feeds marked, next is feed + 1: the line ends at its first
  // line feed, every control byte before that having been a tab or the CR.
  if constexpr (kMarked) pos += feed + 1;
  else pos += next;
  return true;
}

// The loop over the lines, for each way of finding control bytes, with
// and without the marked line feeds.
template <uint64_t (*Below64)(const unsigned char*), void (*Copy32)(char*, const void*), bool kMarked>
[[gnu::always_inline]] static inline std::size_t TakePlainLines(const unsigned char* buffer, std::size_t& pos,
                                                                std::size_t len, std::size_t width, char* first,
                                                                std::size_t stride, std::size_t count, std::size_t keep,
                                                                uint16_t* lengths, std::size_t& length,
                                                                const uint64_t* feeds) {
  // Locals, not the callers' places: stores into the records may alias
  // those, which would then go through memory for every line.
  std::size_t at = pos;
  std::size_t last = 0;
  std::size_t n = 0;
  while (n < count &&
         TakePlainLine<Below64, Copy32, kMarked>(buffer, at, len, width, first + n * stride, keep, last, feeds))
    lengths[n++] = static_cast<uint16_t>(last);
  pos = at;
  if (n != 0) length = last;
  return n;
}

static std::size_t TakePlainLinesSse2(const unsigned char* buffer, std::size_t& pos, std::size_t len, std::size_t width,
                                      char* first, std::size_t stride, std::size_t count, std::size_t keep,
                                      uint16_t* lengths, std::size_t& length, const uint64_t* feeds) {
  if (feeds != nullptr)
    return TakePlainLines<BelowSpace64, Copy32, true>(buffer, pos, len, width, first, stride, count, keep, lengths,
                                                      length, feeds);
  return TakePlainLines<BelowSpace64, Copy32, false>(buffer, pos, len, width, first, stride, count, keep, lengths,
                                                     length, feeds);
}
#if defined(DOVRIN_SCAN_AVX2)
[[gnu::target("avx2")]] static std::size_t TakePlainLinesAvx2(const unsigned char* buffer, std::size_t& pos,
                                                              std::size_t len, std::size_t width, char* first,
                                                              std::size_t stride, std::size_t count, std::size_t keep,
                                                              uint16_t* lengths, std::size_t& length,
                                                              const uint64_t* feeds) {
  if (feeds != nullptr)
    return TakePlainLines<BelowSpace64Avx2, Copy32Avx2, true>(buffer, pos, len, width, first, stride, count, keep,
                                                              lengths, length, feeds);
  return TakePlainLines<BelowSpace64Avx2, Copy32Avx2, false>(buffer, pos, len, width, first, stride, count, keep,
                                                             lengths, length, feeds);
}
#endif

#endif  // DOVRIN_SCAN_SSE2

// The generic kernel: no bits, no line taken.
void MarkNoLineFeeds(const unsigned char*, std::size_t, uint64_t*) {}
std::size_t TakeNoPlainLines(const unsigned char*, std::size_t&, std::size_t, std::size_t, char*, std::size_t,
                             std::size_t, std::size_t, uint16_t*, std::size_t&, const uint64_t*) {
  return 0;
}

// What the processor runs, looked at once.
ScanKernel ProcessorKernel() {
#if defined(DOVRIN_SCAN_AVX2)
  if (__builtin_cpu_supports("avx2")) return ScanKernel::kAvx2;
#endif
#if defined(DOVRIN_SCAN_SSE2)
  return ScanKernel::kSse2;
#else
  return ScanKernel::kGeneric;
#endif
}

}  // namespace

const char* ScanKernelName(ScanKernel kernel) {
  switch (kernel) {
    case ScanKernel::kSse2: return "sse2";
    case ScanKernel::kAvx2: return "avx2";
    case ScanKernel::kGeneric: break;
  }
  return "generic";
}

ScanKernel BestScanKernel() {
  static const ScanKernel best = ProcessorKernel();
  return best;
}

ScanKernel AvailableScanKernel(ScanKernel wanted) { return wanted <= BestScanKernel() ? wanted : BestScanKernel(); }

ScanKernel ScanKernelNamed(const char* name) {
  if (name != nullptr) {
    for (const ScanKernel k : {ScanKernel::kGeneric, ScanKernel::kSse2, ScanKernel::kAvx2})
      if (std::strcmp(name, ScanKernelName(k)) == 0) return AvailableScanKernel(k);
  }
  return BestScanKernel();
}

ScanKernel ChosenScanKernel() {
  static const ScanKernel chosen = ScanKernelNamed(std::getenv("DOVRIN_SCAN_KERNEL"));
  return chosen;
}

const PlainLineKernel& PlainLineKernelOf(ScanKernel kernel) {
  static constexpr PlainLineKernel kGeneric{MarkNoLineFeeds, TakeNoPlainLines};
#if defined(DOVRIN_SCAN_SSE2)
  static constexpr PlainLineKernel kSse2{MarkLineFeedsSse2, TakePlainLinesSse2};
#endif
#if defined(DOVRIN_SCAN_AVX2)
  static constexpr PlainLineKernel kAvx2{MarkLineFeedsAvx2, TakePlainLinesAvx2};
#endif
  switch (AvailableScanKernel(kernel)) {
#if defined(DOVRIN_SCAN_AVX2)
    case ScanKernel::kAvx2: return kAvx2;
#endif
#if defined(DOVRIN_SCAN_SSE2)
    case ScanKernel::kSse2: return kSse2;
#endif
    default: return kGeneric;
  }
}

}  // namespace dovrin
