// Line-sequential files: the program's three files (the text being printed,
// the printer stream, the configuration file) are read and written one line,
// one fixed-length record, at a time. Every operation leaves a two-character
// status: "0x" success, "10" end of file, "9" and an error byte for a system
// error. The error byte is the Linux errno value (capped at 255), so
// "9/013" in a message is EACCES, "9/002" ENOENT, "9/021" EISDIR, "9/028"
// ENOSPC, "9/029" ESPIPE (a FIFO where an ordinary file is wanted).
// Nothing is allocated after construction: the read and write buffers are
// part of the object.
#pragma once
#include <cstddef>
#include <csignal>
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/utf8_text.h"

namespace dovrin {

struct FileStatus {
  char code[2] = {'0', '0'};

  bool Ok() const { return code[0] == '0'; }
  bool AtEnd() const { return code[0] == '1'; }
  bool SystemError() const { return code[0] == '9'; }
  // A system error saying that no file has the name (ENOENT, ENOTDIR).
  bool NameNotFound() const;
  static FileStatus Success() { return FileStatus{{'0', '0'}}; }
  static FileStatus EndOfFile() { return FileStatus{{'1', '0'}}; }
  static FileStatus FromErrno(int error);
};

// The status as messages show it: "9/013" for a system error, else its two
// characters; NUL-terminated.
struct StatusText {
  char c[8];
  explicit StatusText(FileStatus status);
};

// "Error on file XELCNF, file status 9/013", padded with spaces to 80.
Text<80> FileErrorMessage(std::string_view internalName, FileStatus status);

// Whether the file system that holds fd frees, when a file is cut to its
// own size, all the disk space set aside past its end: only there does a
// long output have space set aside ahead of its writes.
bool GivesBackSpaceSetAside(int fd);

class LineSequentialFile {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  LineSequentialFile(const char* internalName, std::size_t recordLength);
  ~LineSequentialFile();
  LineSequentialFile(const LineSequentialFile&) = delete;
  LineSequentialFile& operator=(const LineSequentialFile&) = delete;

  std::string_view InternalName() const { return internalName_; }
  std::size_t RecordLength() const { return recordLength_; }
  // The name the file is opened under (trailing spaces dropped): 52
  // characters, of up to three bytes each when spelt in UTF-8.
  static constexpr std::size_t kNameBytes = 160;
  Text<kNameBytes> nameField;
  FileStatus Status() const { return status_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Opens nameField for reading. A directory is refused (status "9/021"),
  // a device or socket is not found ("9/002"); a FIFO without a writer
  // reads as an empty file.
  FileStatus OpenInput();
  // The same for a file that must be an ordinary one: a FIFO is refused
  // too ("9/029"), as its reading could wait for ever.
  FileStatus OpenOrdinaryInput();
  // The same, but a name that does not exist as typed is opened under the
  // one existing name equal to it ignoring case, which nameField then
  // holds; failing that, under the file whose shown name it is (its PC
  // alias: see platform/case_blind_name.h), whose name RealNameOpened()
  // then gives. With none the status of the typed name stays.
  FileStatus OpenInputIgnoringCase();
  // The same for a file that must be an ordinary one, as
  // OpenOrdinaryInput.
  FileStatus OpenOrdinaryInputIgnoringCase();
  // The name of the file opened by its shown name; empty after any other
  // opening.
  std::string_view RealNameOpened() const { return realNameOpened_; }
  // How the open file's text is read, set before its first read: as
  // bytes (what every opening starts with), as UTF-8 turned into the bytes
  // of `set`, or as its first 64 KiB say (platform/utf8_text.h).
  void DecodeText(TextMode mode, const CharacterToByte& set) { decoder_.Start(mode, set, !streamInput_); }
  // Whether the file is read as UTF-8 (known after the first read).
  bool ReadsUtf8() const { return decoder_.ReadsUtf8(); }
  // Creates or empties nameField for writing.
  FileStatus OpenOutput();
  // Takes over an already open descriptor for writing (a device, a pipe, a
  // socket); it is closed by Close().
  FileStatus AttachOutput(int fd);

  // Reads the next record into record[0..RecordLength()): a line feed ends a
  // line, carriage returns are dropped, a tab moves to the next multiple of 8,
  // 0x1A ends the file, a longer line continues as the next record, a short
  // line is padded with spaces.
  FileStatus ReadRecord(char* record);
  // Reads the next record as ReadRecord does, but stores only its first
  // `keep` characters (keep at most RecordLength()) and pads nothing:
  // shown[0, min(LastRecordLength(), keep)) is the record's text, nothing at
  // or after shown + keep is touched, and what lies between is left as it was.
  FileStatus ReadRecordClipped(char* shown, std::size_t keep);
  // Bytes past keep that ReadRecordLoose may write to.
  static constexpr std::size_t kLooseSpill = 64;
  // Reads the next record as ReadRecordClipped does, but writes whole
  // blocks of 16 bytes where it can: anything may be left in
  // shown[min(LastRecordLength(), keep), keep + kLooseSpill). For a caller
  // whose place has that much room and reads no further than the text.
  FileStatus ReadRecordLoose(char* shown, std::size_t keep);
  // Reads up to count records as ReadRecordLoose does, the i-th at
  // first + i * stride with its LastRecordLength() in lengths[i], while
  // they are of the kind read quickest (whole in the buffer, no control
  // byte but tabs and the line end); returns how many. Fewer than count
  // leaves the next record to ReadRecordLoose, whatever it is.
  std::size_t ReadPlainRecords(char* first, std::size_t stride, std::size_t count, std::size_t keep,
                               uint16_t* lengths);
  // Characters of the last record read before its padding (tabs expanded);
  // every position from here to RecordLength() is a space.
  std::size_t LastRecordLength() const { return lastLength_; }
  // True when the last record holds no byte below 0x20 for certain (false
  // may still mean none): its reader need not look for control characters.
  bool LastRecordPlain() const { return lastPlain_; }
  // The last record read filled the record length and its line goes on:
  // the rest is the next record.
  bool LastRecordContinues() const { return continues_; }

  // Appends bytes to the output; they reach the file when the buffer fills,
  // at Flush() and at Close(). The output descriptor does not block: a
  // flush waits in poll(), where signals are taken at any time.
  FileStatus Write(const char* data, std::size_t n);
  // Flushes first when fewer than n bytes are free, so that a line written
  // after it goes out whole with a later flush.
  FileStatus MakeRoom(std::size_t n);
  // Room for the next n bytes (at most kBufferSize) straight in the output
  // buffer, flushed first as MakeRoom does (Status() says how that went);
  // the bytes count as written once Commit takes them. nullptr when the
  // file is not open for writing. kReserveSpill bytes after the n may be
  // written to as well; nothing of them counts unless committed.
  char* Reserve(std::size_t n) {
    if (IsOpen() && writing_ && kBufferSize - writeLen_ >= n) {
      status_ = FileStatus::Success();
      return reinterpret_cast<char*>(buffer_ + writeLen_);
    }
    return ReserveAfterFlush(n);
  }
  static constexpr std::size_t kReserveSpill = 160;
  void Commit(std::size_t n) { writeLen_ += n; }
  // Everything written so far ends a whole line: the way out on a signal
  // sends the buffer up to here and no further.
  void MarkLineEnd() { lineEnd_ = static_cast<sig_atomic_t>(writeLen_); }
  FileStatus Flush();
  FileStatus Close();
  int Descriptor() const { return fd_; }
  // A flush that makes no progress for this long fails with ETIMEDOUT
  // (9/110), and later flushes then take only what the output takes at
  // once until one sends its whole buffer; -1, the default, waits for ever.
  void SetStallLimit(int milliseconds) { stallLimitMs_ = milliseconds; }
  // Signals whose handler calls EndWithin: they are held only across each
  // write() call and its bookkeeping, never while the flush waits, so a
  // handler always knows what has been written.
  void HoldDuringWrites(const sigset_t& signals) {
    holdDuringWrites_ = signals;
    holding_ = true;
  }
  // The way out on a signal; async-signal-safe and bounded: sends what is
  // left of the whole lines buffered, then lastLine (n bytes, at most the
  // buffer), giving up once the output has taken nothing for stallMs or
  // totalMs have passed. False when not all of it could be sent.
  bool EndWithin(const char* lastLine, std::size_t n, int totalMs, int stallMs);

 private:
  FileStatus OpenForReading(const char* path, bool fifoAllowed);
  FileStatus OpenIgnoringCase(bool fifoAllowed);
  bool FillReadBuffer();  // false at end of data or on error (status set)
  int PeekByte();         // -1 when no more data
  char* ReserveAfterFlush(std::size_t n);
  // The quick reading took records up to pos, the last lastLength long.
  void TookPlainRecords(std::size_t pos, std::size_t lastLength);
  bool TakeWholeLine(char* record, std::size_t keep);
  bool TakeOrdinaryBytes(char* record, std::size_t keep, std::size_t& col);
  void Fail(int error);
  // Empties the buffer in the order a signal handler relies on.
  void ForgetWritten();
  // Makes room in a full buffer: an ordinary file is given whole pages of
  // it (a write that ends inside a page costs the kernel dearly), the rest
  // staying for the next one; any other output is flushed.
  void FlushForRoom();
  // Sends buffer_[sent_, min(limit, writeLen_)); false when the output
  // failed or stalled.
  bool SendUpTo(std::size_t limit);
  // A long ordinary-file output has its disk space reserved some way past
  // the file offset end, without growing the file: writing into space
  // already set aside costs the kernel much less than having each page's
  // block found as it is written. Never past the file-size limit.
  void ReserveSpaceTo(std::size_t end);
  // Gives back what was reserved past the file's end. Async-signal-safe.
  void ReleaseReservedSpace();

  const char* internalName_;
  std::size_t recordLength_;
  char realNameOpened_[4096] = {};
  int fd_ = -1;
  bool writing_ = false;
  bool endOfData_ = false;  // 0x1A seen or the file ran out
  TextDecoder decoder_;
  bool streamInput_ = false;   // the input is a FIFO, not an ordinary file
  FileStatus status_;
  std::size_t readPos_ = 0;
  std::size_t readLen_ = 0;
  std::size_t writeLen_ = 0;
  // Written out of buffer_[0, writeLen_) so far, and the end of its last
  // whole line; both are read by a signal handler.
  volatile sig_atomic_t sent_ = 0;
  volatile sig_atomic_t lineEnd_ = 0;
  int stallLimitMs_ = -1;
  bool stalled_ = false;  // the last flush gave up on the stall limit
  bool ordinaryFile_ = false;    // the output is an ordinary file
  std::size_t fileOffset_ = 0;   // bytes of it written before buffer_[0]
  bool mayReserve_ = false;      // ordinary, not appended to, on a file system that gives it back, no refusal yet
  std::size_t reservedTo_ = 0;   // disk space set aside up to this offset
  std::size_t lastLength_ = 0;
  bool lastPlain_ = false;
  bool continues_ = false;
  sigset_t holdDuringWrites_;
  bool holding_ = false;
  // The spare bytes behind the buffer are never data: reading looks at up
  // to 128 bytes past the last one, and writing may spill there.
  static constexpr std::size_t kSpare = 256;
  unsigned char buffer_[kBufferSize + kSpare];
  // One bit for each line feed read into buffer_ (and zeros for three
  // words after the last), marked after each read for reading several
  // plain lines at a time: where the next line starts is then known
  // before the line itself has been looked at.
  uint64_t lineFeeds_[kBufferSize / 64 + 4];
};

}  // namespace dovrin
