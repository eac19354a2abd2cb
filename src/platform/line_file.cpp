// Line-sequential reading and buffered writing with two-character statuses.
#include "platform/line_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace dovrin {

FileStatus FileStatus::FromErrno(int error) {
  FileStatus s;
  s.code[0] = '9';
  s.code[1] = static_cast<char>(static_cast<unsigned char>(error > 255 || error <= 0 ? 255 : error));
  return s;
}

Text<80> FileErrorMessage(std::string_view internalName, FileStatus status) {
  std::string text = "Error on file ";
  text += internalName;
  text += ", file status ";
  if (status.code[0] == '9') {
    char digits[8];
    std::snprintf(digits, sizeof digits, "9/%03u", static_cast<unsigned char>(status.code[1]));
    text += digits;
  } else {
    text += status.code[0];
    text += status.code[1];
  }
  Text<80> message;
  message.Assign(text);
  return message;
}

LineSequentialFile::LineSequentialFile(const char* internalName, std::size_t recordLength)
    : internalName_(internalName), recordLength_(recordLength) {
  nameField.Blank();
}

LineSequentialFile::~LineSequentialFile() {
  if (IsOpen()) Close();
}

void LineSequentialFile::Fail(int error) { status_ = FileStatus::FromErrno(error); }

static std::string OpenName(const Text<52>& field) { return std::string(field.Trimmed()); }

FileStatus LineSequentialFile::OpenInput() {
  if (IsOpen()) Close();
  const std::string name = OpenName(nameField);
  // Opened without waiting, so a FIFO nobody writes to reads as an empty
  // file instead of stopping the program; reads then block as usual.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    Fail(errno);
    return status_;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(EISDIR);
    return status_;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    Fail(error);
    return status_;
  }
  fd_ = fd;
  writing_ = false;
  endOfData_ = false;
  readPos_ = readLen_ = 0;
  status_ = FileStatus::Success();
  return status_;
}

FileStatus LineSequentialFile::OpenOutput() {
  if (IsOpen()) Close();
  const std::string name = OpenName(nameField);
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(errno);
    return status_;
  }
  return AttachOutput(fd);
}

FileStatus LineSequentialFile::AttachOutput(int fd) {
  if (IsOpen()) Close();
  fd_ = fd;
  writing_ = true;
  writeLen_ = 0;
  status_ = FileStatus::Success();
  return status_;
}

bool LineSequentialFile::FillReadBuffer() {
  if (endOfData_) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_, kBufferSize);
    if (n > 0) {
      readPos_ = 0;
      readLen_ = static_cast<std::size_t>(n);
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

FileStatus LineSequentialFile::ReadRecord(char* record) {
  if (!IsOpen() || writing_) {
    Fail(EBADF);
    return status_;
  }
  status_ = FileStatus::Success();
  std::size_t col = 0;
  bool any = false;  // a byte of this physical line (or its end) was taken
  for (;;) {
    int b = PeekByte();
    if (b < 0) break;
    any = true;
    if (b == '\n') {
      ++readPos_;
      std::memset(record + col, ' ', recordLength_ - col);
      return status_;
    }
    if (col == recordLength_) break;  // full: the rest continues as the next record
    ++readPos_;
    if (b == '\r') continue;
    if (b == '\t') {
      std::size_t stop = (col / 8 + 1) * 8;
      if (stop > recordLength_) stop = recordLength_;
      while (col < stop) record[col++] = ' ';
      continue;
    }
    record[col++] = static_cast<char>(b);
  }
  if (status_.SystemError()) return status_;
  if (col == recordLength_) {
    // A line of exactly the record length followed by its line end is one
    // record, not a record and an empty one: take the CRs and the LF with it.
    for (;;) {
      int b = PeekByte();
      if (b == '\r') { ++readPos_; continue; }
      if (b == '\n') ++readPos_;
      break;
    }
    return status_;
  }
  if (!any && col == 0) {
    status_ = FileStatus::EndOfFile();
    return status_;
  }
  std::memset(record + col, ' ', recordLength_ - col);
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

FileStatus LineSequentialFile::Flush() {
  if (!IsOpen() || !writing_) return status_;
  status_ = FileStatus::Success();
  std::size_t done = 0;
  while (done < writeLen_) {
    ssize_t w = ::write(fd_, buffer_ + done, writeLen_ - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  // What could not be written is dropped: keeping it would stall every
  // later write behind the same failure.
  writeLen_ = 0;
  return status_;
}

FileStatus LineSequentialFile::Close() {
  if (!IsOpen()) return status_;
  FileStatus result = FileStatus::Success();
  if (writing_) result = Flush();
  if (::close(fd_) != 0 && result.Ok()) result = FileStatus::FromErrno(errno);
  fd_ = -1;
  writing_ = false;
  status_ = result;
  return status_;
}

}  // namespace dovrin
