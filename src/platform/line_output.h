// Line output: the printer stream written to a disk file, a device, a pipe
// or a socket through one buffer. Lines are composed straight into the
// buffer (Reserve, then Commit); a full buffer goes out in whole pages to an
// ordinary file and whole to anything else; writes never block, a flush
// waits in poll() up to the stall limit; a long disk file has its disk space
// set aside ahead with fallocate; and the signal handler that ends the run
// has a bounded way out (EndWithin) that ends the stream on its last whole
// line. Every operation leaves a FileStatus. Nothing is allocated after
// construction: the buffer is part of the object.
#pragma once
#include <csignal>
#include <cstddef>
#include <string_view>

#include "platform/file_status.h"
#include "platform/fixed_text.h"

namespace dovrin {

// Whether the file system that holds fd frees, when a file is cut to its
// own size, all the disk space set aside past its end: only there does a
// long output have space set aside ahead of its writes.
bool GivesBackSpaceSetAside(int fd);

class LineOutput {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // Bytes after a reserved room that may be written to as well.
  static constexpr std::size_t kReserveSpill = 160;

  explicit LineOutput(const char* internalName);
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  std::string_view InternalName() const { return internalName_; }
  static constexpr std::size_t kNameBytes = kNameFieldBytes;
  NameField nameField;  // the name the file is opened under (trailing spaces dropped)
  FileStatus Status() const { return status_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Creates or empties nameField for writing.
  FileStatus OpenOutput();
  // Takes over an already open descriptor for writing (a device, a pipe, a
  // socket); it is closed by Close().
  FileStatus AttachOutput(int fd);
  // Flushes, gives back the disk space set aside past the end, closes.
  FileStatus Close();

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
  // file is not open. kReserveSpill bytes after the n may be written to as
  // well; nothing of them counts unless committed.
  char* Reserve(std::size_t n) {
    if (IsOpen() && kBufferSize - writeLen_ >= n) {
      status_ = FileStatus::Success();
      return reinterpret_cast<char*>(buffer_ + writeLen_);
    }
    return ReserveAfterFlush(n);
  }
  void Commit(std::size_t n) { writeLen_ += n; }
  // Everything written so far ends a whole line: the way out on a signal
  // sends the buffer up to here and no further.
  void MarkLineEnd() { lineEnd_ = static_cast<sig_atomic_t>(writeLen_); }
  FileStatus Flush();

  // The bytes that end each line of this output's framing ("\r\n" on a
  // disk file, "\r" on a printer port; at most 2). Given, the output knows
  // where the last whole line that went out ends, and a failed write never
  // leaves the stream to go on in the middle of a line: see
  // ResumeOnWholeLine. Without them it resumes wherever it stopped.
  void SetLineEnd(std::string_view bytes);
  // After a failed write, before the stream goes on: an ordinary file is
  // cut back to the end of its last whole line (the part of a line that
  // went out is taken back, and whole lines sent with it since the last
  // line end known); anything else, which cannot take bytes back, first
  // gets the line end that closes the line cut. Does nothing when what went
  // out ends on a whole line. Whatever is still buffered is dropped.
  FileStatus ResumeOnWholeLine();
  // Bytes that went out, and how many of them end on the last whole line
  // known to have gone out.
  std::size_t BytesSent() const { return fileOffset_ + static_cast<std::size_t>(sent_); }
  std::size_t WholeLinesSent() const { return wholeLinesSent_; }

  // A flush that makes no progress for this long fails with ETIMEDOUT
  // (9/110), and later flushes then take only what the output takes at
  // once until one sends its whole buffer; -1, the default, waits for ever.
  void SetStallLimit(int milliseconds) { stallLimitMs_ = milliseconds; }
  // While a flush waits for the output, giveUp(context) is asked every
  // kWaitCheckMs: true ends the wait (the user stopped the printing). The
  // rest of a line that began to go out stays buffered, to go out when the
  // output takes it, so the stream stays on whole lines; the lines after it
  // are dropped and the flush counts as done. Without it a flush waits up
  // to the stall limit.
  static constexpr int kWaitCheckMs = 100;
  void SetWaitCheck(bool (*giveUp)(void* context), void* context) {
    giveUp_ = giveUp;
    giveUpContext_ = context;
  }
  // Signals whose handler calls EndWithin: they are held only across each
  // write() call and its bookkeeping, never while the flush waits, so the
  // signal handler always knows what has been written.
  void HoldDuringWrites(const sigset_t& signals) {
    holdDuringWrites_ = signals;
    holding_ = true;
  }
  // The way out for the signal handler; async-signal-safe and bounded:
  // sends what is left of the whole lines buffered, then lastLine (n bytes,
  // at most the buffer), and stops once the output has taken nothing for
  // stallMs or totalMs have passed. False when not all of it could be sent.
  bool EndWithin(const char* lastLine, std::size_t n, int totalMs, int stallMs);

 private:
  char* ReserveAfterFlush(std::size_t n);
  void Fail(int error) { status_ = FileStatus::FromErrno(error); }
  // Empties the buffer in the order the signal handler relies on.
  void ForgetWritten();
  // Makes room in a full buffer: an ordinary file is given whole pages of
  // it (a write that ends inside a page costs the kernel dearly), the rest
  // staying for the next one; any other output is flushed.
  void FlushForRoom();
  // Sends buffer_[sent_, min(limit, writeLen_)); false when the output
  // failed or the stall limit ran out.
  bool SendUpTo(std::size_t limit);
  // A long ordinary-file output has its disk space set aside with
  // fallocate some way past the file offset end, without growing the file:
  // writing into space already set aside costs the kernel much less than
  // having each page's block found as it is written. Never past the
  // file-size limit.
  void ReserveSpaceTo(std::size_t end);
  // Gives back what was set aside past the file's end. Async-signal-safe.
  void ReleaseReservedSpace();
  // Notes how far whole lines went out once buffer_[0, sent) has: up to
  // the buffer's last line end when it is sent, else up to the last line
  // end byte among the bytes sent (found backwards from their end).
  void NoteWholeLinesSent(std::size_t sent);
  // An ordinary file cut back to its last whole line; async-signal-safe.
  bool CutBackToWholeLine();

  const char* internalName_;
  int fd_ = -1;
  FileStatus status_;
  std::size_t writeLen_ = 0;
  // Written out of buffer_[0, writeLen_) so far, and the end of its last
  // whole line; both are read by the signal handler.
  volatile sig_atomic_t sent_ = 0;
  volatile sig_atomic_t lineEnd_ = 0;
  int stallLimitMs_ = -1;
  bool stalled_ = false;  // the stall limit ran out in the last flush
  bool (*giveUp_)(void*) = nullptr;
  void* giveUpContext_ = nullptr;
  bool gaveUp_ = false;  // the last wait was given up by giveUp_
  // Waits up to ms (-1: for ever) for the output to take data, asking
  // giveUp_ on the way: poll()'s result, or -1 with gaveUp_ set.
  int WaitForOutput(int ms);
  // After a wait given up: only the rest of the line in progress stays.
  void KeepOnlyLineInProgress();
  bool ordinaryFile_ = false;   // the output is an ordinary file
  std::size_t fileOffset_ = 0;  // bytes of it written before buffer_[0]
  bool mayReserve_ = false;     // ordinary, not appended to, on a file system that gives it back, no refusal yet
  std::size_t reservedTo_ = 0;  // disk space set aside up to this offset
  char lineEndBytes_[2] = {0, 0};
  std::size_t lineEndLength_ = 0;   // 0: the framing's line end not known
  std::size_t wholeLinesSent_ = 0;  // bytes out up to the last whole line known
  sigset_t holdDuringWrites_;
  bool holding_ = false;
  // The spill behind the buffer is never data.
  unsigned char buffer_[kBufferSize + kReserveSpill];
};

}  // namespace dovrin
