// Line output: buffered writing in whole pages, the stall limit, disk space
// set aside ahead, and the signal handler's way out.
#include "platform/line_output.h"

#include <cerrno>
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

#include <algorithm>

namespace dovrin {

LineOutput::LineOutput(const char* internalName) : internalName_(internalName) { nameField.Blank(); }

LineOutput::~LineOutput() {
  if (IsOpen()) Close();
}

FileStatus LineOutput::OpenOutput() {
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
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
  }
}

FileStatus LineOutput::AttachOutput(int fd) {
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
  // An ordinary file given open may already hold what its owner wrote (a
  // redirection to append): the stream's offsets start where it ends, so a
  // cut back to a whole line never reaches into it.
  off_t start = 0;
  if (ordinaryFile_) start = ::lseek(fd, 0, (flags & O_APPEND) != 0 ? SEEK_END : SEEK_CUR);
  fileOffset_ = start > 0 ? static_cast<std::size_t>(start) : 0;
  mayReserve_ = ordinaryFile_ && (flags & O_APPEND) == 0 && GivesBackSpaceSetAside(fd);
  reservedTo_ = 0;
  wholeLinesSent_ = fileOffset_;
  fd_ = fd;
  stalled_ = false;
  ForgetWritten();
  status_ = FileStatus::Success();
  return status_;
}

FileStatus LineOutput::Write(const char* data, std::size_t n) {
  if (!IsOpen()) {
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

FileStatus LineOutput::MakeRoom(std::size_t n) {
  if (!IsOpen()) {
    Fail(EBADF);
    return status_;
  }
  status_ = FileStatus::Success();
  if (kBufferSize - writeLen_ < n) FlushForRoom();
  return status_;
}

char* LineOutput::ReserveAfterFlush(std::size_t n) {
  if (!IsOpen()) {
    Fail(EBADF);
    return nullptr;
  }
  // A failed flush still leaves the buffer empty: the room is there.
  MakeRoom(n);
  return reinterpret_cast<char*>(buffer_ + writeLen_);
}

// The line end first: a handler that comes in between sees nothing left
// to send (lineEnd_ not beyond sent_).
void LineOutput::ForgetWritten() {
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

int LineOutput::WaitForOutput(int ms) {
  if (giveUp_ == nullptr || ms == 0) return WaitWritable(fd_, ms);
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (ms > 0 && waited >= ms) return 0;
    const int slice = ms < 0 ? kWaitCheckMs : static_cast<int>(std::min<long>(kWaitCheckMs, ms - waited));
    const int ready = WaitWritable(fd_, slice);
    if (ready != 0) return ready;
    if (giveUp_(giveUpContext_)) {
      gaveUp_ = true;
      return -1;
    }
  }
}

void LineOutput::KeepOnlyLineInProgress() {
  // The line that began to go out ends at the next line-end byte: no text
  // line holds one (the reader ends or drops them).
  const std::size_t from = static_cast<std::size_t>(sent_);
  std::size_t end = from;
  if (lineEndLength_ != 0 && fileOffset_ + from != wholeLinesSent_ && from < writeLen_) {
    const void* found = std::memchr(buffer_ + from, lineEndBytes_[lineEndLength_ - 1], writeLen_ - from);
    if (found != nullptr) end = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_) + 1;
  }
  // Moved as FlushForRoom moves what is left: the signal handler finds the
  // buffer, what was sent of it and its last whole line agreeing.
  sigset_t previous;
  if (holding_) ::pthread_sigmask(SIG_BLOCK, &holdDuringWrites_, &previous);
  std::memmove(buffer_, buffer_ + from, end - from);
  lineEnd_ = static_cast<sig_atomic_t>(end - from);
  sent_ = 0;
  writeLen_ = end - from;
  fileOffset_ += from;
  if (holding_) ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  status_ = FileStatus::Success();
}

bool LineOutput::SendUpTo(std::size_t limit) {
  // writeLen_ is looked at again each time: a signal's way out may have
  // sent the buffer and put the closing line in it meanwhile.
  while (static_cast<std::size_t>(sent_) < std::min(limit, writeLen_)) {
    // Once stalled past the limit, the output is not waited for again
    // until it takes a whole buffer: every buffer of the run would wait
    // the full limit.
    const int ready = WaitForOutput(stalled_ ? 0 : stallLimitMs_);
    if (ready == 0) {
      stalled_ = true;
      Fail(ETIMEDOUT);
      return false;
    }
    if (gaveUp_) {
      Fail(ECANCELED);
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
    if (w > 0 && lineEndLength_ != 0) NoteWholeLinesSent(static_cast<std::size_t>(sent_));
    if (w < 0 && error != EINTR && error != EAGAIN) {
      Fail(error);
      return false;
    }
  }
  return true;
}

FileStatus LineOutput::Flush() {
  if (!IsOpen()) return status_;
  status_ = FileStatus::Success();
  if (SendUpTo(kBufferSize)) stalled_ = false;
  if (gaveUp_) {
    gaveUp_ = false;
    KeepOnlyLineInProgress();
    return status_;
  }
  fileOffset_ += static_cast<std::size_t>(sent_);
  // What could not be written is dropped: keeping it would stall every
  // later write behind the same failure.
  ForgetWritten();
  return status_;
}

void LineOutput::FlushForRoom() {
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
    if (gaveUp_) {
      gaveUp_ = false;
      KeepOnlyLineInProgress();
      return;
    }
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
  if (handled) {  // a signal's way out has been through it
    Flush();
    return;
  }
  stalled_ = false;
}

void LineOutput::SetLineEnd(std::string_view bytes) {
  lineEndLength_ = std::min<std::size_t>(bytes.size(), sizeof lineEndBytes_);
  std::memcpy(lineEndBytes_, bytes.data(), lineEndLength_);
}

void LineOutput::NoteWholeLinesSent(std::size_t sent) {
  if (sent >= static_cast<std::size_t>(lineEnd_) && lineEnd_ > 0) {
    wholeLinesSent_ = fileOffset_ + static_cast<std::size_t>(lineEnd_);
    return;
  }
  // Sent in part (whole pages, or a write cut short): the last line end
  // byte among them. Text lines hold none (the reader ends or drops them),
  // so one found ends a line; the search stops at what is known already.
  const char last = lineEndBytes_[lineEndLength_ - 1];
  const std::size_t known = wholeLinesSent_ > fileOffset_ ? wholeLinesSent_ - fileOffset_ : 0;
  if (sent <= known) return;
  const void* found = ::memrchr(buffer_ + known, last, sent - known);
  if (found != nullptr)
    wholeLinesSent_ = fileOffset_ + static_cast<std::size_t>(static_cast<const unsigned char*>(found) - buffer_) + 1;
}

bool LineOutput::CutBackToWholeLine() {
  if (::ftruncate(fd_, static_cast<off_t>(wholeLinesSent_)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(wholeLinesSent_), SEEK_SET) < 0)
    return false;
  fileOffset_ = wholeLinesSent_;
  return true;
}

FileStatus LineOutput::ResumeOnWholeLine() {
  if (!IsOpen()) return status_;
  status_ = FileStatus::Success();
  // Dropped: the stream goes on with what comes next.
  fileOffset_ += static_cast<std::size_t>(sent_);
  ForgetWritten();
  if (lineEndLength_ == 0 || fileOffset_ == wholeLinesSent_) return status_;
  if (ordinaryFile_) {
    if (!CutBackToWholeLine()) Fail(errno);
    return status_;
  }
  std::memcpy(buffer_, lineEndBytes_, lineEndLength_);
  writeLen_ = lineEndLength_;
  MarkLineEnd();
  return status_;
}

void LineOutput::ReserveSpaceTo(std::size_t end) {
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

void LineOutput::ReleaseReservedSpace() {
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

bool LineOutput::EndWithin(const char* lastLine, std::size_t n, int totalMs, int stallMs) {
  if (!IsOpen()) return false;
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
  // its last whole line. After a failed write that cut a line, the last
  // line starts a line of its own.
  bool sent = true;
  if (lineEndLength_ != 0 && writeLen_ == 0 && fileOffset_ + static_cast<std::size_t>(sent_) != wholeLinesSent_) {
    if (ordinaryFile_) {
      sent = CutBackToWholeLine();
    } else {
      std::memcpy(buffer_, lineEndBytes_, lineEndLength_);
      writeLen_ = lineEndLength_;
      MarkLineEnd();
    }
  }
  sent = sent && sendUpTo(lineEnd_);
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

FileStatus LineOutput::Close() {
  if (!IsOpen()) return status_;
  FileStatus result = Flush();
  ReleaseReservedSpace();
  if (::close(fd_) != 0 && result.Ok()) result = FileStatus::FromErrno(errno);
  fd_ = -1;
  status_ = result;
  return status_;
}

}  // namespace dovrin
