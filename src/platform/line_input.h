// Line input: a line-sequential file read one fixed-length record at a
// time (the text being printed, the configuration file, the control file).
// The opening rules say which files may be read at all; the buffer is
// filled 256 KiB at a time; a record is read by the general reader, or, for
// the plain lines that are most of any text, by the quick reading of
// plain_line_scan.h, one or many at a time. Every operation leaves a
// FileStatus. Nothing is allocated after construction: the buffer is part
// of the object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_status.h"
#include "platform/fixed_text.h"
#include "platform/plain_line_scan.h"
#include "platform/utf8_text.h"

namespace dovrin {

class LineInput {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  // Bytes past keep that ReadRecordLoose and ReadPlainRecords may write to.
  static constexpr std::size_t kLooseSpill = kPlainLineSpill;

  LineInput(const char* internalName, std::size_t recordLength);
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  std::string_view InternalName() const { return internalName_; }
  std::size_t RecordLength() const { return recordLength_; }
  static constexpr std::size_t kNameBytes = kNameFieldBytes;
  NameField nameField;  // the name the file is opened under (trailing spaces dropped)
  FileStatus Status() const { return status_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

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
  FileStatus Close();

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
  std::size_t ReadPlainRecords(char* first, std::size_t stride, std::size_t count, std::size_t keep, uint16_t* lengths);
  // Characters of the last record read before its padding (tabs expanded);
  // every position from here to RecordLength() is a space.
  std::size_t LastRecordLength() const { return lastLength_; }
  // True when the last record holds no byte below 0x20 for certain (false
  // may still mean none): its reader need not look for control characters.
  bool LastRecordPlain() const { return lastPlain_; }
  // The last record read filled the record length and its line goes on:
  // the rest is the next record.
  bool LastRecordContinues() const { return continues_; }

  // The quick reading's kernel: ChosenScanKernel() unless a test sets
  // another (one the processor lacks gives the best it has). Takes effect
  // at the next open.
  void UseScanKernel(ScanKernel kernel) { wantedKernel_ = AvailableScanKernel(kernel); }
  ScanKernel Kernel() const { return wantedKernel_; }

 private:
  FileStatus OpenForReading(const char* path, bool fifoAllowed);
  FileStatus OpenIgnoringCase(bool fifoAllowed);
  bool FillReadBuffer();  // false at end of data or on error (status set)
  int PeekByte();         // -1 when no more data
  // The quick reading took records up to pos, the last lastLength long.
  void TookPlainRecords(std::size_t pos, std::size_t lastLength);
  bool TakeWholeLine(char* record, std::size_t keep);
  bool TakeOrdinaryBytes(char* record, std::size_t keep, std::size_t& col);
  void Fail(int error) { status_ = FileStatus::FromErrno(error); }

  const char* internalName_;
  std::size_t recordLength_;
  char realNameOpened_[4096] = {};
  int fd_ = -1;
  bool endOfData_ = false;  // 0x1A seen or the file ran out
  TextDecoder decoder_;
  bool streamInput_ = false;  // the input is a FIFO, not an ordinary file
  FileStatus status_;
  ScanKernel wantedKernel_ = ChosenScanKernel();
  PlainLineKernel kernel_ = PlainLineKernelOf(ScanKernel::kGeneric);  // the open file's
  std::size_t readPos_ = 0;
  std::size_t readLen_ = 0;
  std::size_t lastLength_ = 0;
  bool lastPlain_ = false;
  bool continues_ = false;
  // The spare bytes behind the data are zeros after each read: the quick
  // reading looks at up to kPlainLineLookahead bytes past the last one.
  static constexpr std::size_t kSpare = 256;
  static_assert(kSpare >= kPlainLineLookahead);
  unsigned char buffer_[kBufferSize + kSpare];
  // One bit for each line feed read into buffer_ (and zeros for three
  // words after the last), marked after each read for reading several
  // plain lines at a time: where the next line starts is then known
  // before the line itself has been looked at.
  uint64_t lineFeeds_[kBufferSize / 64 + 4];
};

}  // namespace dovrin
