// The two files the handler writes on the user's keys, in the current
// directory: the screen capture "CAPSCRN.nnn" (the 25 screen lines as
// text, 80 characters and CR LF each) and the state dump "WSIODUMP.nnn" (a
// byte image of the handler's state behind a short header). Each kind has
// its own counter, 999 at the start, so the first file of a run is .000.
// Nothing is reported when a file cannot be written; the number is used up.
//
// The directory may be shared, and a screen may show what the user typed:
// the DOS build makes each file anew, private to the user; the library's
// writes over only a regular file of the user's own (the capture from its
// start, not shortened), and leaves any other file at the name alone, the
// capture or dump lost. Either way a file is written whole or not at all
// (platform/whole_file.h).
#include <cstdio>
#include <cstring>

#include "platform/whole_file.h"
#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

constexpr int kCaptureLineBytes = kScreenColumns + 2;
constexpr int kCaptureBytes = 25 * kCaptureLineBytes;  // 2050
static_assert(kCaptureBytes == 2050);

// "CAPSCRN.000" with the last three characters replaced by the number.
void NumberedName(char* name, std::size_t room, const char* stem, int number) {
  std::snprintf(name, room, "%s.%03d", stem, number % 1000);
}

// The state dump: header, then the state. Numbers are big-endian.
struct DumpHeader {
  char magic[8];        // "WSIODUMP"
  BigEndian16 version;  // 1
  BigEndian16 length;   // bytes of the state after the header
};
static_assert(sizeof(DumpHeader) == 12);

constexpr char kDumpMagic[8] = {'W', 'S', 'I', 'O', 'D', 'U', 'M', 'P'};
constexpr uint16_t kDumpVersion = 1;

// Option switch bits of DumpState::options.
enum DumpOption : uint16_t {
  kDumpSpaceWord = 0x0001,
  kDumpWordStop = 0x0002,
  kDumpKeypadTyping = 0x0004,
  kDumpNoShell = 0x0008,
  kDumpNoAutoSkip = 0x0010,
  kDumpTabScreenOrder = 0x0020,
  kDumpHomeScreenOrder = 0x0040,
  kDumpShortKeyTable = 0x0080,
};

struct DumpState {
  char build;        // "L" library, "D" DOS build
  char displayKind;  // "C" colour, "M" monochrome
  BigEndian16 screenRows;
  char insertMode;  // "Y" or "N"
  char drawn;       // "Y" or "N"
  char escPrefix;   // "Y" or "N"
  unsigned char defaultAttribute;
  unsigned char highlightAttribute;
  unsigned char defaultFill;
  BigEndian16 options;  // DumpOption bits
  BigEndian16 cursor;   // map position
  BigEndian16 captureCounter;
  BigEndian16 dumpCounter;  // the number of this dump
  char sharedPickup;        // "Y": the shared block is open
  unsigned char unused;
  BigEndian16 stackDepth;
  unsigned char stack[80];  // pushed-off stack, bottom first
  BigEndian16 localCopyLength;
  unsigned char localCopy[80];
  unsigned char mapBuffer[kMapCells * 2];  // character, attribute per cell
  unsigned char screenImage[kScreenCells * 2];
};
static_assert(sizeof(DumpState) == 8024);
static_assert(offsetof(DumpState, stackDepth) == 20);
static_assert(offsetof(DumpState, stack) == 22);
static_assert(offsetof(DumpState, localCopyLength) == 102);
static_assert(offsetof(DumpState, mapBuffer) == 184);
static_assert(offsetof(DumpState, screenImage) == 4024);

struct DumpFile {
  DumpHeader header;
  DumpState state;
};
static_assert(sizeof(DumpFile) == 12 + 8024);

char YesNo(bool value) { return value ? 'Y' : 'N'; }

}  // namespace

void ScreenHandler::WriteScreenCapture() {
  captureCounter_ = (captureCounter_ + 1) % 1000;
  char name[16];
  NumberedName(name, sizeof name, "CAPSCRN", captureCounter_);
  char text[kCaptureBytes];
  for (int row = 0; row < 25; ++row) {
    char* line = text + row * kCaptureLineBytes;
    for (int column = 0; column < kScreenColumns; ++column) {
      const int cell = row * kScreenColumns + column;
      line[column] = row < kMapRows ? static_cast<char>(map_[cell * 2]) : ' ';
    }
    line[kScreenColumns] = '\r';
    line[kScreenColumns + 1] = '\n';
  }
  // The DOS build makes the file anew; the library's overwrites it in place.
  WriteWholeFile(name, text, sizeof text,
                 build_ == HandlerBuild::Dos ? FileWriting::MakeAnew : FileWriting::OverwriteOwn);
}

void ScreenHandler::WriteStateDump() {
  dumpCounter_ = (dumpCounter_ + 1) % 1000;
  char name[16];
  NumberedName(name, sizeof name, "WSIODUMP", dumpCounter_);

  DumpFile dump;
  std::memset(&dump, 0, sizeof dump);
  std::memcpy(dump.header.magic, kDumpMagic, sizeof kDumpMagic);
  dump.header.version = kDumpVersion;
  dump.header.length = static_cast<uint16_t>(sizeof(DumpState));

  DumpState& s = dump.state;
  s.build = build_ == HandlerBuild::Dos ? 'D' : 'L';
  s.displayKind = kind_ == DisplayKind::Monochrome ? 'M' : 'C';
  s.screenRows = static_cast<uint16_t>(screenRows_);
  s.insertMode = YesNo(insertMode_);
  s.drawn = YesNo(drawn_);
  s.escPrefix = YesNo(escPrefix_);
  s.defaultAttribute = defaultAttribute_;
  s.highlightAttribute = highlightAttribute_;
  s.defaultFill = defaultFill_;
  uint16_t options = 0;
  if (spaceWord_) options |= kDumpSpaceWord;
  if (wordStop_) options |= kDumpWordStop;
  if (keypadTyping_) options |= kDumpKeypadTyping;
  if (noShell_) options |= kDumpNoShell;
  if (optionNoAutoSkip_) options |= kDumpNoAutoSkip;
  if (optionTabScreenOrder_) options |= kDumpTabScreenOrder;
  if (optionHomeScreenOrder_) options |= kDumpHomeScreenOrder;
  if (shortKeyTable_) options |= kDumpShortKeyTable;
  s.options = options;
  s.cursor = static_cast<uint16_t>(cursor_);
  s.captureCounter = static_cast<uint16_t>(captureCounter_);
  s.dumpCounter = static_cast<uint16_t>(dumpCounter_);
  s.sharedPickup = YesNo(pickup_.Available());
  s.stackDepth = static_cast<uint16_t>(stackDepth_);
  std::memcpy(s.stack, stack_, static_cast<std::size_t>(stackDepth_));
  s.localCopyLength = static_cast<uint16_t>(localCopyLength_);
  std::memcpy(s.localCopy, localCopy_, sizeof s.localCopy);
  std::memcpy(s.mapBuffer, map_, sizeof s.mapBuffer);
  std::memcpy(s.screenImage, image_, sizeof s.screenImage);
  WriteWholeFile(name, &dump, sizeof dump,
                 build_ == HandlerBuild::Dos ? FileWriting::MakeAnew : FileWriting::OverwriteOwnToLength);
}

}  // namespace dovrin
