// Line input: the opening rules, the buffer and the general reader, which
// reads every line the quick reading of plain_line_scan.cpp leaves to it.
#include "platform/line_input.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/case_blind_name.h"

namespace dovrin {

LineInput::LineInput(const char* internalName, std::size_t recordLength)
    : internalName_(internalName), recordLength_(recordLength) {
  nameField.Blank();
  std::memset(buffer_ + kBufferSize, 0, kSpare);
  // Before the first read the quick reading looks at the first words only
  // (and finds no room for a line); each read marks all it will look at.
  std::memset(lineFeeds_, 0, 4 * sizeof lineFeeds_[0]);
}

LineInput::~LineInput() {
  if (IsOpen()) Close();
}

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

FileStatus LineInput::OpenForReading(const char* path, bool fifoAllowed) {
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
  kernel_ = PlainLineKernelOf(wantedKernel_);
  endOfData_ = false;
  readPos_ = readLen_ = 0;
  status_ = FileStatus::Success();
  return status_;
}

FileStatus LineInput::OpenInput() { return OpenForReading(OpenName(nameField).c, true); }

FileStatus LineInput::OpenOrdinaryInput() { return OpenForReading(OpenName(nameField).c, false); }

FileStatus LineInput::OpenInputIgnoringCase() { return OpenIgnoringCase(true); }

FileStatus LineInput::OpenOrdinaryInputIgnoringCase() { return OpenIgnoringCase(false); }

FileStatus LineInput::OpenIgnoringCase(bool fifoAllowed) {
  if (!OpenForReading(OpenName(nameField).c, fifoAllowed).NameNotFound()) return status_;
  NameField name = nameField;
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

FileStatus LineInput::Close() {
  if (!IsOpen()) return status_;
  FileStatus result = FileStatus::Success();
  if (::close(fd_) != 0) result = FileStatus::FromErrno(errno);
  fd_ = -1;
  status_ = result;
  return status_;
}

bool LineInput::FillReadBuffer() {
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
    kernel_.markLineFeeds(buffer_, readLen_, lineFeeds_);
    return true;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, kBufferSize);
    if (n > 0) {
      readPos_ = 0;
      readLen_ = static_cast<std::size_t>(n);
      // The quick reading looks at bytes past the data (and masks them
      // off): they are zeros, not what an earlier read left or nothing.
      std::memset(buffer_ + readLen_, 0, std::min<std::size_t>(kSpare, kBufferSize + kSpare - readLen_));
      kernel_.markLineFeeds(buffer_, readLen_, lineFeeds_);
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

int LineInput::PeekByte() {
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
  return ZeroBytes(w ^ (kOnes * '\n')) | ZeroBytes(w ^ (kOnes * '\r')) | ZeroBytes(w ^ (kOnes * '\t')) |
         ZeroBytes(w ^ (kOnes * 0x1A));
}

// Index of the first byte (in memory order) whose high bit is set in mask.
static inline std::size_t FirstMarkedByte(uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
}

// The part of record[at, at + n) that lies below keep, copied from src or
// blanked: a clipped read stores nothing at or past keep.
static inline void PutClipped(char* record, std::size_t keep, std::size_t at, const unsigned char* src, std::size_t n) {
  if (at < keep) std::memcpy(record + at, src, std::min(n, keep - at));
}
static inline void BlankClipped(char* record, std::size_t keep, std::size_t at, std::size_t n) {
  if (at < keep) std::memset(record + at, ' ', std::min(n, keep - at));
}

// The general reader's fast part, with the same rules as its
// byte-at-a-time loop:
// takes the buffered bytes of the line, eight at a time, with carriage
// returns dropped and tabs expanded, while the record has room; true when
// it took the line feed that ends the line. Leaves 0x1A, a full record and
// the end of the buffer to the loop.
bool LineInput::TakeOrdinaryBytes(char* record, std::size_t keep, std::size_t& col) {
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
// end: eight bytes at a time, then one. (Sixteen at a time with SSE2 made
// reading text rich in control bytes 3% fewer instructions and program
// text 1% more: not worth a second way.)
static inline std::size_t NextBelowSpace(const unsigned char* data, std::size_t k, std::size_t end) {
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
bool LineInput::TakeWholeLine(char* record, std::size_t keep) {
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

void LineInput::TookPlainRecords(std::size_t pos, std::size_t lastLength) {
  readPos_ = pos;
  lastLength_ = lastLength;
  lastPlain_ = true;
  status_ = FileStatus::Success();
  continues_ = false;
}

std::size_t LineInput::ReadPlainRecords(char* first, std::size_t stride, std::size_t count, std::size_t keep,
                                        uint16_t* lengths) {
  if (!IsOpen()) return 0;
  std::size_t pos = readPos_;
  std::size_t length = 0;
  const std::size_t n = kernel_.takePlainLines(buffer_, pos, readLen_, recordLength_, first, stride, count,
                                               std::min(keep, recordLength_), lengths, length, lineFeeds_);
  if (n != 0) TookPlainRecords(pos, length);
  return n;
}

FileStatus LineInput::ReadRecordLoose(char* record, std::size_t keep) {
  std::size_t pos = readPos_;
  std::size_t length = 0;
  uint16_t ignored;
  if (IsOpen() && kernel_.takePlainLines(buffer_, pos, readLen_, recordLength_, record, 0, 1,
                                         std::min(keep, recordLength_), &ignored, length, nullptr) != 0) {
    TookPlainRecords(pos, length);
    return status_;
  }
  return ReadRecordClipped(record, keep);
}

FileStatus LineInput::ReadRecord(char* record) {
  const FileStatus status = ReadRecordClipped(record, recordLength_);
  if (status.Ok()) std::memset(record + lastLength_, ' ', recordLength_ - lastLength_);
  return status;
}

FileStatus LineInput::ReadRecordClipped(char* record, std::size_t keep) {
  if (!IsOpen()) {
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
      if (b == '\r') {
        ++readPos_;
        continue;
      }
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

}  // namespace dovrin
