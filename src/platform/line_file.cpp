// Line-sequential reading and buffered writing with two-character statuses.
#include "platform/line_file.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/case_blind_name.h"

namespace dovrin {

FileStatus FileStatus::FromErrno(int error) {
  FileStatus s;
  s.code[0] = '9';
  s.code[1] = static_cast<char>(static_cast<unsigned char>(error > 255 || error <= 0 ? 255 : error));
  return s;
}

bool FileStatus::NameNotFound() const {
  const int error = static_cast<unsigned char>(code[1]);
  return SystemError() && (error == ENOENT || error == ENOTDIR);
}

StatusText::StatusText(FileStatus status) {
  if (status.code[0] == '9')
    std::snprintf(c, sizeof c, "9/%03u", static_cast<unsigned char>(status.code[1]));
  else
    std::snprintf(c, sizeof c, "%c%c", status.code[0], status.code[1]);
}

// Built in a fixed buffer: it is also composed while a file is printing.
Text<80> FileErrorMessage(std::string_view internalName, FileStatus status) {
  char text[128];
  const int nameLength = static_cast<int>(std::min<std::size_t>(internalName.size(), 32));
  const int n = std::snprintf(text, sizeof text, "Error on file %.*s, file status %s", nameLength,
                              internalName.data(), StatusText(status).c);
  Text<80> message;
  const std::size_t length = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1);
  message.Assign(std::string_view(text, length));
  return message;
}

LineSequentialFile::LineSequentialFile(const char* internalName, std::size_t recordLength)
    : internalName_(internalName), recordLength_(recordLength) {
  nameField.Blank();
  std::memset(buffer_ + kBufferSize, 0, kSpare);
  // Before the first read the quick reading looks at the first words only
  // (and finds no room for a line); each read marks all it will look at.
  std::memset(lineFeeds_, 0, 4 * sizeof lineFeeds_[0]);
}

LineSequentialFile::~LineSequentialFile() {
  if (IsOpen()) Close();
}

void LineSequentialFile::Fail(int error) { status_ = FileStatus::FromErrno(error); }

// The name field up to its last non-space, as a C string (no allocation).
struct OpenName {
  char c[LineSequentialFile::kNameBytes + 1];
  explicit OpenName(const Text<LineSequentialFile::kNameBytes>& field) {
    const std::string_view name = field.Trimmed();
    std::memcpy(c, name.data(), name.size());
    c[name.size()] = '\0';
  }
};

// Clears O_NONBLOCK once the opening is done; the errno of a failure, or 0.
static int WaitingFromNowOn(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return errno;
  return 0;
}

// Text comes from files and FIFOs. A device (/dev/zero would print for
// ever) or a socket counts as no file; it is looked at before it is opened,
// as opening some devices does something. Where only an ordinary file will
// do, a FIFO is refused as well, before it is opened: opening it would
// release a writer waiting for a reader.
static int RefusalOf(const struct stat& st, bool fifoAllowed) {
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) return ENOENT;
  if (S_ISFIFO(st.st_mode) && !fifoAllowed) return ESPIPE;
  return 0;
}

FileStatus LineSequentialFile::OpenForReading(const char* path, bool fifoAllowed) {
  if (IsOpen()) Close();
  realNameOpened_[0] = '\0';
  decoder_.Stop();
  struct stat before;
  if (::stat(path, &before) == 0) {
    if (const int refused = RefusalOf(before, fifoAllowed); refused != 0) {
      Fail(refused);
      return status_;
    }
  }
  // Opened without waiting, so a FIFO nobody writes to reads as an empty
  // file instead of stopping the program; reads then block as usual.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Fail(errno);
    return status_;
  }
  // The name may have been given to something else since it was looked at.
  struct stat st;
  int refused = ::fstat(fd, &st) == 0 ? RefusalOf(st, fifoAllowed) : 0;
  if (refused == 0 && S_ISDIR(st.st_mode)) refused = EISDIR;
  streamInput_ = S_ISFIFO(st.st_mode);
  if (refused == 0) refused = WaitingFromNowOn(fd);
  if (refused != 0) {
    ::close(fd);
    Fail(refused);
    return status_;
  }
  fd_ = fd;
  writing_ = false;
  endOfData_ = false;
  readPos_ = readLen_ = 0;
  status_ = FileStatus::Success();
  return status_;
}

FileStatus LineSequentialFile::OpenInput() { return OpenForReading(OpenName(nameField).c, true); }

FileStatus LineSequentialFile::OpenOrdinaryInput() { return OpenForReading(OpenName(nameField).c, false); }

FileStatus LineSequentialFile::OpenInputIgnoringCase() { return OpenIgnoringCase(true); }

FileStatus LineSequentialFile::OpenOrdinaryInputIgnoringCase() { return OpenIgnoringCase(false); }

FileStatus LineSequentialFile::OpenIgnoringCase(bool fifoAllowed) {
  if (!OpenForReading(OpenName(nameField).c, fifoAllowed).NameNotFound()) return status_;
  Text<kNameBytes> name = nameField;
  if (MatchNameIgnoringCase(name.c, name.Trimmed().size())) {
    // Unchanged, the name exists as typed and is refused for another cause.
    if (name == nameField) return status_;
    nameField = name;
    return OpenForReading(OpenName(nameField).c, fifoAllowed);
  }
  // Found by its shown name, the file may have a name longer than the field.
  char real[sizeof realNameOpened_];
  const FileStatus typed = status_;
  if (!FindNameShownAs(nameField.Trimmed(), real, sizeof real)) return status_;
  if (!OpenForReading(real, fifoAllowed).Ok()) {
    status_ = typed;
    return status_;
  }
  std::memcpy(realNameOpened_, real, std::strlen(real) + 1);
  return status_;
}

FileStatus LineSequentialFile::OpenOutput() {
  if (IsOpen()) Close();
  const OpenName name(nameField);
  // Opened without waiting, so a FIFO nobody reads is refused (ENXIO)
  // instead of stopping the program.
  int fd = ::open(name.c, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    Fail(errno);
    return status_;
  }
  return AttachOutput(fd);
}

bool GivesBackSpaceSetAside(int fd) {
  // Elsewhere it may stay taken for as long as the file is kept: btrfs
  // frees an extent only once no part of it is used, and a network file
  // system's client may skip a cut that changes no size.
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (fs.f_type) {
    case EXT4_SUPER_MAGIC:   // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

FileStatus LineSequentialFile::AttachOutput(int fd) {
  if (IsOpen()) Close();
  // Writes never block: a flush waits for the output in poll(), where a
  // signal that ends the run is taken at once.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    Fail(errno);
    ::close(fd);
    return status_;
  }
  struct stat st;
  ordinaryFile_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  fileOffset_ = 0;
  mayReserve_ = ordinaryFile_ && (flags & O_APPEND) == 0 && GivesBackSpaceSetAside(fd);
  reservedTo_ = 0;
  fd_ = fd;
  writing_ = true;
  stalled_ = false;
  ForgetWritten();
  status_ = FileStatus::Success();
  return status_;
}

static void MarkLineFeeds(const unsigned char* data, std::size_t n, uint64_t* bits);

bool LineSequentialFile::FillReadBuffer() {
  if (endOfData_) return false;
  if (decoder_.Active()) {
    // Text read as UTF-8 (or still to be told): set bytes in the buffer,
    // one a character, so the line reading below counts characters.
    bool ended = false;
    const long n = decoder_.Fill(fd_, buffer_, kBufferSize, ended);
    if (n < 0) Fail(errno);
    if (ended || n < 0) endOfData_ = true;
    if (n <= 0) return false;
    readPos_ = 0;
    readLen_ = static_cast<std::size_t>(n);
    std::memset(buffer_ + readLen_, 0, std::min<std::size_t>(kSpare, kBufferSize + kSpare - readLen_));
    MarkLineFeeds(buffer_, readLen_, lineFeeds_);
    return true;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, kBufferSize);
    if (n > 0) {
      readPos_ = 0;
      readLen_ = static_cast<std::size_t>(n);
      // Reading looks at up to 128 bytes past the data (and masks them
      // off): they are zeros, not what an earlier read left or nothing.
      std::memset(buffer_ + readLen_, 0, std::min<std::size_t>(kSpare, kBufferSize + kSpare - readLen_));
      MarkLineFeeds(buffer_, readLen_, lineFeeds_);
      return true;
    }
    if (n == 0) {
      endOfData_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    Fail(errno);
    endOfData_ = true;
    return false;
  }
}

int LineSequentialFile::PeekByte() {
  if (readPos_ >= readLen_ && !FillReadBuffer()) return -1;
  int b = buffer_[readPos_];
  if (b == 0x1A) {  // Ctrl-Z ends the file: nothing after it is ever read
    endOfData_ = true;
    readPos_ = readLen_ = 0;
    return -1;
  }
  return b;
}

// The bytes that reading treats specially: line feed, carriage return, tab
// and the end-of-file mark 0x1A.
static inline bool IsLineControl(unsigned char b) {
  constexpr uint32_t kMask = (1u << '\n') | (1u << '\r') | (1u << '\t') | (1u << 0x1A);
  return b < 32 && ((kMask >> b) & 1u) != 0;
}

// Eight bytes at a time: the high bit set in each byte of w that is zero.
static inline uint64_t ZeroBytes(uint64_t w) {
  constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
  return ~(((w & k7F) + k7F) | w | k7F);
}

// The high bit set in each byte of w that IsLineControl, or 0.
static inline uint64_t LineControlBytes(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  // Quick test first: text rarely holds a byte below 0x20 at all.
  if (((w - kOnes * 0x20) & ~w & (kOnes * 0x80)) == 0) return 0;
  return ZeroBytes(w ^ (kOnes * '\n')) | ZeroBytes(w ^ (kOnes * '\r')) |
         ZeroBytes(w ^ (kOnes * '\t')) | ZeroBytes(w ^ (kOnes * 0x1A));
}

// Index of the first byte (in memory order) whose high bit is set in mask.
static inline std::size_t FirstMarkedByte(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
}

// The part of record[at, at + n) that lies below keep, copied from src or
// blanked: a clipped read stores nothing at or past keep.
static inline void PutClipped(char* record, std::size_t keep, std::size_t at, const unsigned char* src,
                              std::size_t n) {
  if (at < keep) std::memcpy(record + at, src, std::min(n, keep - at));
}
static inline void BlankClipped(char* record, std::size_t keep, std::size_t at, std::size_t n) {
  if (at < keep) std::memset(record + at, ' ', std::min(n, keep - at));
}

// Fast path of reading, with the same rules as its byte-at-a-time loop:
// takes the buffered bytes of the line, eight at a time, with carriage
// returns dropped and tabs expanded, while the record has room; true when
// it took the line feed that ends the line. Leaves 0x1A, a full record and
// the end of the buffer to the loop.
bool LineSequentialFile::TakeOrdinaryBytes(char* record, std::size_t keep, std::size_t& col) {
  // Locals, not members: stores through record may alias any member.
  const unsigned char* const data = buffer_;
  const std::size_t len = readLen_;
  const std::size_t width = recordLength_;
  std::size_t pos = readPos_;
  std::size_t c = col;
  bool lineEnded = false;
  while (pos < len && c < width) {
    const unsigned char* run = data + pos;
    const std::size_t limit = std::min(len - pos, width - c);
    std::size_t k = 0;
    while (limit - k >= 8) {
      uint64_t w;
      std::memcpy(&w, run + k, 8);
      const uint64_t marked = LineControlBytes(w);
      if (marked != 0) {
        k += FirstMarkedByte(marked);
        break;
      }
      k += 8;
    }
    while (k < limit && !IsLineControl(run[k])) ++k;
    PutClipped(record, keep, c, run, k);
    pos += k;
    c += k;
    if (k == limit) break;
    const unsigned char b = data[pos];
    if (b == '\r') {
      ++pos;
    } else if (b == '\t') {
      ++pos;
      std::size_t stop = (c / 8 + 1) * 8;
      if (stop > width) stop = width;
      BlankClipped(record, keep, c, stop - c);
      c = stop;
    } else if (b == '\n') {
      ++pos;
      lineEnded = true;
      break;
    } else {
      break;
    }
  }
  readPos_ = pos;
  col = c;
  return lineEnded;
}

// The high bit set in each byte of w below 0x20, exactly (no carry
// crosses a byte: (b & 0x7F) + 0x60 stays below 0x100).
static inline uint64_t BytesBelowSpace(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  return ~(((w & (kOnes * 0x7F)) + kOnes * 0x60) | w) & (kOnes * 0x80);
}

// Where the first byte below 0x20 at or after k lies in data[0, end), or
// end: sixteen bytes at a time where the processor compares them at once,
// then eight, then one.
static inline std::size_t NextBelowSpace(const unsigned char* data, std::size_t k, std::size_t end) {
#if defined(__SSE2__)
  const __m128i spaceLess1 = _mm_set1_epi8(0x1F);
  while (k + 16 <= end) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
    // min(b, 0x1F) == b exactly when b is below 0x20 (unsigned).
    const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, spaceLess1), v)));
    if (low != 0) return k + static_cast<std::size_t>(std::countr_zero(low));
    k += 16;
  }
#endif
  while (k + 8 <= end) {
    uint64_t w;
    std::memcpy(&w, data + k, 8);
    const uint64_t low = BytesBelowSpace(w);
    if (low != 0) return k + FirstMarkedByte(low);
    k += 8;
  }
  while (k < end && data[k] >= 0x20) ++k;
  return k;
}

// The common case of reading in one piece: the whole line is in the
// buffer and fits the record, carriage returns (if any) only at its end, no
// 0x1A in it. Takes the line (true), or takes nothing (false; the record
// below keep may have been written to).
bool LineSequentialFile::TakeWholeLine(char* record, std::size_t keep) {
  const unsigned char* const data = buffer_ + readPos_;
  const std::size_t width = recordLength_;
  // The line end lies within the record's width, two bytes more for a CR LF.
  const std::size_t window = std::min(readLen_ - readPos_, width + 2);
  // Leading tabs, eight bytes at once first: each is eight spaces.
  std::size_t start = 0;
  if (window >= 8) {
    uint64_t w;
    std::memcpy(&w, data, 8);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t notTab = ~ZeroBytes(w ^ (kOnes * '\t')) & (kOnes * 0x80);
    start = notTab == 0 ? 8 : FirstMarkedByte(notTab);
    start = std::min(start, width / 8);
  }
  std::size_t col = start * 8;
  while (start < window && data[start] == '\t' && col + 8 <= width) {
    ++start;
    col += 8;
  }
  if (col != 0) BlankClipped(record, keep, 0, col);
  // From one byte below 0x20 to the next, eight bytes at a time; a form
  // feed or another control that is no line control is text. `text` is
  // where the bytes not yet copied begin.
  bool plain = true;
  std::size_t text = start;
  std::size_t k = start;
  for (;;) {
    k = NextBelowSpace(data, k, window);
    if (k == window) return false;
    const unsigned char b = data[k];
    if (!IsLineControl(b)) {
      plain = false;
      ++k;
      continue;
    }
    if (b != '\t') break;
    // A tab with room left in the record: to the next multiple of 8.
    const std::size_t n = k - text;
    if (col + n >= width) return false;
    PutClipped(record, keep, col, data + text, n);
    col += n;
    const std::size_t stop = std::min((col / 8 + 1) * 8, width);
    BlankClipped(record, keep, col, stop - col);
    col = stop;
    text = ++k;
  }
  const std::size_t end = k;
  while (k < window && data[k] == '\r') ++k;
  if (k == window || data[k] != '\n') return false;
  const std::size_t n = end - text;
  if (col + n > width) return false;

  PutClipped(record, keep, col, data + text, n);
  lastLength_ = col + n;
  lastPlain_ = plain;
  readPos_ += k + 1;
  return true;
}

#if defined(__SSE2__)
// The bytes below 0x20 in p[0, 64), one bit each.
static inline uint64_t BelowSpace64(const unsigned char* p) {
  const __m128i spaceLess1 = _mm_set1_epi8(0x1F);
  const __m128i zero = _mm_setzero_si128();
  auto block = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // b - 0x1F, stopping at 0, is 0 exactly when b is below 0x20 (unsigned).
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, spaceLess1), zero))));
  };
  return block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DOVRIN_AVX2_READING 1
// BelowSpace64 32 bytes at a time, for processors that have them.
[[gnu::target("avx2")]] static inline uint64_t BelowSpace64Avx2(const unsigned char* p) {
  // No lambda here: it would not be compiled for these instructions.
  const __m256i spaceLess1 = _mm256_set1_epi8(0x1F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const uint32_t lowBits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(low, spaceLess1), zero)));
  const uint32_t highBits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(high, spaceLess1), zero)));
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
#if defined(DOVRIN_AVX2_READING)
[[gnu::target("avx2")]] static void MarkLineFeedsAvx2(const unsigned char* data, std::size_t words, uint64_t* bits) {
  const __m256i lf = _mm256_set1_epi8('\n');
  for (std::size_t w = 0; w < words; ++w) {
    const unsigned char* p = data + 64 * w;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    bits[w] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf))) |
              static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
  }
}
#endif

static bool HaveAvx2() {
#if defined(DOVRIN_AVX2_READING)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

// The bytes past the data are zeros up to the next 64: no bit there.
static void MarkLineFeeds(const unsigned char* data, std::size_t n, uint64_t* bits) {
  const std::size_t words = (n + 63) / 64;
#if defined(DOVRIN_AVX2_READING)
  if (HaveAvx2())
    MarkLineFeedsAvx2(data, words, bits);
  else
#endif
    for (std::size_t w = 0; w < words; ++w) bits[w] = LineFeeds64(data + 64 * w);
  bits[words] = bits[words + 1] = bits[words + 2] = 0;
}
#else
static inline uint64_t BelowSpace64(const unsigned char*) { return 0; }   // the quick reading is not built
static inline void Copy32(char*, const void*) {}
static void MarkLineFeeds(const unsigned char*, std::size_t, uint64_t*) {}
#endif

// The commonest lines, for a loose read: whole in the buffer, no control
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
template <uint64_t (*Below64)(const unsigned char*), void (*Copy32)(char*, const void*)>
[[gnu::always_inline]] static inline bool TakePlainLine(const unsigned char* buffer, std::size_t& pos,
                                                        std::size_t len, std::size_t width, char* record,
                                                        std::size_t keep, std::size_t& length,
                                                        const uint64_t* feeds = nullptr) {
#if defined(__SSE2__)
  // The first line feed in the 128 bytes from pos.
  std::size_t feed = 0;
  if (feeds != nullptr) {
    const uint64_t* const at = feeds + pos / 64;
    const unsigned s = static_cast<unsigned>(pos % 64);
    // Two words from bit s on (the shift in two steps stays below 64).
    const uint64_t low = at[0] >> s | at[1] << 1 << (63 - s);
    const uint64_t high = at[1] >> s | at[2] << 1 << (63 - s);
    if ((low | high) == 0) return false;   // a long line: read on its own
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
    if (at + 96 <= keep + LineSequentialFile::kLooseSpill) {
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
    if (end < 64)
      first &= first - 1;   // its bit was the lowest
    else
      second &= second - 1;
    if (first != 0)
      end = LowestBit(first);
    else if (second != 0)
      end = 64 + LowestBit(second);
    else
      return false;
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
  pos += feeds != nullptr ? feed + 1 : next;
  return true;
#else
  (void)buffer, (void)pos, (void)len, (void)width, (void)record, (void)keep, (void)length;
  return false;
#endif
}

// The loop of ReadPlainRecords, for each way of finding control bytes.
template <uint64_t (*Below64)(const unsigned char*), void (*Copy32)(char*, const void*)>
[[gnu::always_inline]] static inline std::size_t TakePlainLines(const unsigned char* buffer, std::size_t& pos,
                                                               std::size_t len, std::size_t width, char* first,
                                                               std::size_t stride, std::size_t count,
                                                               std::size_t keep, uint16_t* lengths,
                                                               std::size_t& length, const uint64_t* feeds) {
  // Locals, not the callers' places: stores into the records may alias
  // those, which would then go through memory for every line.
  std::size_t at = pos;
  std::size_t last = 0;
  std::size_t n = 0;
  while (n < count && TakePlainLine<Below64, Copy32>(buffer, at, len, width, first + n * stride, keep, last, feeds))
    lengths[n++] = static_cast<uint16_t>(last);
  pos = at;
  if (n != 0) length = last;
  return n;
}

#if defined(__SSE2__)
static std::size_t TakePlainLinesSse2(const unsigned char* buffer, std::size_t& pos, std::size_t len,
                                      std::size_t width, char* first, std::size_t stride, std::size_t count,
                                      std::size_t keep, uint16_t* lengths, std::size_t& length,
                                      const uint64_t* feeds) {
  return TakePlainLines<BelowSpace64, Copy32>(buffer, pos, len, width, first, stride, count, keep, lengths, length,
                                              feeds);
}
#endif
#if defined(DOVRIN_AVX2_READING)
[[gnu::target("avx2")]] static std::size_t TakePlainLinesAvx2(const unsigned char* buffer, std::size_t& pos,
                                                              std::size_t len, std::size_t width, char* first,
                                                              std::size_t stride, std::size_t count,
                                                              std::size_t keep, uint16_t* lengths,
                                                              std::size_t& length, const uint64_t* feeds) {
  return TakePlainLines<BelowSpace64Avx2, Copy32Avx2>(buffer, pos, len, width, first, stride, count, keep, lengths,
                                                      length, feeds);
}
#endif

void LineSequentialFile::TookPlainRecords(std::size_t pos, std::size_t lastLength) {
  readPos_ = pos;
  lastLength_ = lastLength;
  lastPlain_ = true;
  status_ = FileStatus::Success();
  continues_ = false;
}

std::size_t LineSequentialFile::ReadPlainRecords(char* first, std::size_t stride, std::size_t count,
                                                 std::size_t keep, uint16_t* lengths) {
#if defined(__SSE2__)
  if (!IsOpen() || writing_) return 0;
  keep = std::min(keep, recordLength_);
  std::size_t pos = readPos_;
  std::size_t length = 0;
#if defined(DOVRIN_AVX2_READING)
  const std::size_t n = HaveAvx2() ? TakePlainLinesAvx2(buffer_, pos, readLen_, recordLength_, first, stride, count,
                                                        keep, lengths, length, lineFeeds_)
                                   : TakePlainLinesSse2(buffer_, pos, readLen_, recordLength_, first, stride, count,
                                                        keep, lengths, length, lineFeeds_);
#else
  const std::size_t n = TakePlainLinesSse2(buffer_, pos, readLen_, recordLength_, first, stride, count, keep, lengths,
                                           length, lineFeeds_);
#endif
  if (n != 0) TookPlainRecords(pos, length);
  return n;
#else
  (void)first, (void)stride, (void)count, (void)keep, (void)lengths;
  return 0;
#endif
}

FileStatus LineSequentialFile::ReadRecordLoose(char* record, std::size_t keep) {
  std::size_t pos = readPos_;
  std::size_t length = 0;
  if (IsOpen() && !writing_ &&
      TakePlainLine<BelowSpace64, Copy32>(buffer_, pos, readLen_, recordLength_, record, std::min(keep, recordLength_), length)) {
    TookPlainRecords(pos, length);
    return status_;
  }
  return ReadRecordClipped(record, keep);
}

FileStatus LineSequentialFile::ReadRecord(char* record) {
  const FileStatus status = ReadRecordClipped(record, recordLength_);
  if (status.Ok()) std::memset(record + lastLength_, ' ', recordLength_ - lastLength_);
  return status;
}

FileStatus LineSequentialFile::ReadRecordClipped(char* record, std::size_t keep) {
  if (!IsOpen() || writing_) {
    Fail(EBADF);
    return status_;
  }
  status_ = FileStatus::Success();
  lastLength_ = 0;
  continues_ = false;
  if (keep > recordLength_) keep = recordLength_;
  if (TakeWholeLine(record, keep)) return status_;
  lastPlain_ = false;
  std::size_t col = 0;
  for (;;) {
    if (TakeOrdinaryBytes(record, keep, col)) {
      lastLength_ = col;
      return status_;
    }
    int b = PeekByte();
    if (b < 0) break;
    if (b == '\n') {
      ++readPos_;
      lastLength_ = col;
      return status_;
    }
    if (col == recordLength_) break;  // full: the rest continues as the next record
    ++readPos_;
    if (b == '\r') continue;
    if (b == '\t') {
      std::size_t stop = (col / 8 + 1) * 8;
      if (stop > recordLength_) stop = recordLength_;
      BlankClipped(record, keep, col, stop - col);
      col = stop;
      continue;
    }
    if (col < keep) record[col] = static_cast<char>(b);
    ++col;
  }
  if (status_.SystemError()) return status_;
  if (col == recordLength_) {
    // A line of exactly the record length followed by its line end is one
    // record, not a record and an empty one: take the CRs and the LF with it.
    for (;;) {
      int b = PeekByte();
      if (b == '\r') { ++readPos_; continue; }
      if (b == '\n') ++readPos_;
      continues_ = b >= 0 && b != '\n';
      break;
    }
    lastLength_ = col;
    return status_;
  }
  // Carriage returns are dropped: with nothing else before the end they
  // make no line.
  if (col == 0) {
    status_ = FileStatus::EndOfFile();
    return status_;
  }
  lastLength_ = col;
  return status_;
}

FileStatus LineSequentialFile::Write(const char* data, std::size_t n) {
  if (!IsOpen() || !writing_) {
    Fail(EBADF);
    return status_;
  }
  status_ = FileStatus::Success();
  while (n > 0) {
    if (writeLen_ == kBufferSize && !Flush().Ok()) return status_;
    std::size_t take = std::min(n, kBufferSize - writeLen_);
    std::memcpy(buffer_ + writeLen_, data, take);
    writeLen_ += take;
    data += take;
    n -= take;
  }
  return status_;
}

FileStatus LineSequentialFile::MakeRoom(std::size_t n) {
  if (!IsOpen() || !writing_) {
    Fail(EBADF);
    return status_;
  }
  status_ = FileStatus::Success();
  if (kBufferSize - writeLen_ < n) FlushForRoom();
  return status_;
}

char* LineSequentialFile::ReserveAfterFlush(std::size_t n) {
  if (!IsOpen() || !writing_) {
    Fail(EBADF);
    return nullptr;
  }
  // A failed flush still leaves the buffer empty: the room is there.
  MakeRoom(n);
  return reinterpret_cast<char*>(buffer_ + writeLen_);
}

// The line end first: a handler that comes in between sees nothing left
// to send (lineEnd_ not beyond sent_).
void LineSequentialFile::ForgetWritten() {
  lineEnd_ = 0;
  sent_ = 0;
  writeLen_ = 0;
}

namespace {

long MillisecondsSince(const timespec& start) {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Waits until fd takes data; false when it took nothing within ms (-1:
// for ever) or reports an error (the write that follows says which).
int WaitWritable(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    const int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

}  // namespace

bool LineSequentialFile::SendUpTo(std::size_t limit) {
  // writeLen_ is looked at again each time: a signal's way out may have
  // sent the buffer and put the closing line in it meanwhile.
  while (static_cast<std::size_t>(sent_) < std::min(limit, writeLen_)) {
    // Once stalled past the limit, the output is not waited for again
    // until it takes a whole buffer: every buffer of the run would wait
    // the full limit.
    const int ready = WaitWritable(fd_, stalled_ ? 0 : stallLimitMs_);
    if (ready == 0) {
      stalled_ = true;
      Fail(ETIMEDOUT);
      return false;
    }
    // The handled signals wait only for the write call itself, which never
    // blocks, and for sent_ to say what it wrote.
    sigset_t previous;
    if (holding_) ::pthread_sigmask(SIG_BLOCK, &holdDuringWrites_, &previous);
    const std::size_t from = static_cast<std::size_t>(sent_);
    const ssize_t w = ::write(fd_, buffer_ + from, std::min(limit, writeLen_) - from);
    const int error = errno;
    if (w > 0) sent_ = static_cast<sig_atomic_t>(from + static_cast<std::size_t>(w));
    if (holding_) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (w < 0 && error != EINTR && error != EAGAIN) {
      Fail(error);
      return false;
    }
  }
  return true;
}

FileStatus LineSequentialFile::Flush() {
  if (!IsOpen() || !writing_) return status_;
  status_ = FileStatus::Success();
  if (SendUpTo(kBufferSize)) stalled_ = false;
  fileOffset_ += static_cast<std::size_t>(sent_);
  // What could not be written is dropped: keeping it would stall every
  // later write behind the same failure.
  ForgetWritten();
  return status_;
}

void LineSequentialFile::FlushForRoom() {
  constexpr std::size_t kPage = 4096;
  const std::size_t pagesEnd = (fileOffset_ + writeLen_) / kPage * kPage;
  // Whole pages only when they are most of the buffer and it ends on a
  // whole line (the part kept back is then all of one), else all of it.
  if (!ordinaryFile_ || static_cast<std::size_t>(lineEnd_) != writeLen_ || pagesEnd <= fileOffset_ ||
      pagesEnd - fileOffset_ < writeLen_ / 2) {
    Flush();
    return;
  }
  const std::size_t whole = pagesEnd - fileOffset_;
  const std::size_t length = writeLen_;
  ReserveSpaceTo(pagesEnd);
  if (!SendUpTo(whole)) {
    // Dropped, as Flush drops what could not be written.
    fileOffset_ += static_cast<std::size_t>(sent_);
    ForgetWritten();
    return;
  }
  // The unsent part moves to the front. A signal handler must find the
  // buffer, what was sent of it and its last whole line agreeing, so it
  // waits for the move; whether one has been through the buffer already
  // is looked at while it waits too. One that gave up may have sent past
  // the pages: that part is not moved, as it must not go out again.
  sigset_t previous;
  if (holding_) ::pthread_sigmask(SIG_BLOCK, &holdDuringWrites_, &previous);
  const bool handled = writeLen_ != length;
  if (!handled) {
    const std::size_t from = static_cast<std::size_t>(sent_);
    const std::size_t rest = writeLen_ - from;
    std::memmove(buffer_, buffer_ + from, rest);
    lineEnd_ = static_cast<sig_atomic_t>(rest);
    sent_ = 0;
    writeLen_ = rest;
    fileOffset_ += from;
  }
  if (holding_) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (handled) {   // a signal's way out has been through it
    Flush();
    return;
  }
  stalled_ = false;
}

void LineSequentialFile::ReserveSpaceTo(std::size_t end) {
#if defined(FALLOC_FL_KEEP_SIZE)
  // Only outputs that fill the buffer come here: a few megabytes at a time
  // is then little to hold while printing and few calls.
  constexpr std::size_t kReserveStep = std::size_t{8} << 20;
  if (!mayReserve_ || end <= reservedTo_) return;
  const std::size_t from = std::max(reservedTo_, fileOffset_);
  std::size_t to = from + kReserveStep;
  // Never past the file-size limit: the write that meets it may end the
  // program (SIGXFSZ) with no close to give the space back.
  rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < to)
    to = static_cast<std::size_t>(limit.rlim_cur);
  if (to <= from) {
    mayReserve_ = false;
    return;
  }
  // Marked first: a signal's way out that comes once the call is made
  // gives the space back.
  reservedTo_ = to;
  // On a refusal (not offered here, or the disk is full: the writes say so
  // if it is) part of the space may have been set aside all the same.
  int r;
  do {
    r = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(to - from));
  } while (r != 0 && errno == EINTR);
  if (r != 0) mayReserve_ = false;
#else
  (void)end;
#endif
}

void LineSequentialFile::ReleaseReservedSpace() {
  if (reservedTo_ == 0) return;
  // Cutting the file at its own size keeps every byte in it and frees the
  // blocks past the end. Forgotten only after: a signal's way out that
  // comes in between does it again, to no harm.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && ::ftruncate(fd_, st.st_size) != 0) {
    // A cut that fails leaves the space set aside; the close gives it back.
  }
  reservedTo_ = 0;
}

bool LineSequentialFile::EndWithin(const char* lastLine, std::size_t n, int totalMs, int stallMs) {
  if (!IsOpen() || !writing_) return false;
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  // Sends buffer_ up to end; false on an error or when time runs out.
  auto sendUpTo = [&](sig_atomic_t end) {
    while (sent_ < end) {
      const long left = totalMs - MillisecondsSince(start);
      if (left <= 0) return false;
      if (WaitWritable(fd_, static_cast<int>(left < stallMs ? left : stallMs)) <= 0) return false;
      const ssize_t w = ::write(fd_, buffer_ + sent_, static_cast<std::size_t>(end - sent_));
      if (w > 0) sent_ = static_cast<sig_atomic_t>(sent_ + w);
      else if (w < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
    return true;
  };
  // A line only partly in the buffer is never sent: the stream ends on
  // its last whole line.
  bool sent = sendUpTo(lineEnd_);
  if (sent && n != 0) {
    if (n > kBufferSize) n = kBufferSize;
    ForgetWritten();
    std::memcpy(buffer_, lastLine, n);
    writeLen_ = n;
    MarkLineEnd();
    sent = sendUpTo(lineEnd_);
  }
  // The program ends without a close after this.
  ReleaseReservedSpace();
  return sent;
}

FileStatus LineSequentialFile::Close() {
  if (!IsOpen()) return status_;
  FileStatus result = FileStatus::Success();
  if (writing_) {
    result = Flush();
    ReleaseReservedSpace();
  }
  if (::close(fd_) != 0 && result.Ok()) result = FileStatus::FromErrno(errno);
  fd_ = -1;
  writing_ = false;
  status_ = result;
  return status_;
}

}  // namespace dovrin
