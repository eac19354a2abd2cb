// Field entry (function 0x0004) and the keyboard peek (0x0020): the loop
// that reads keys until a terminating key, the key table and key codes,
// and the dispatch of every editing key to its action. The actions are in
// editing_keys.cpp and cursor_moves.cpp; drawing is display.cpp's.
#include <cstdlib>

#include "platform/scan_codes.h"
#include "screenio/key_codes.h"
#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

// The key table: a big-endian entry count and 4-byte entries of scan
// code, shift class and key code. The short table is the first six.
struct KeyTableEntry {
  uint8_t scan;
  uint8_t shiftClass;
  BigEndian16 keyCode;
};
static_assert(sizeof(KeyTableEntry) == 4);

struct KeyTable {
  BigEndian16 count;
  KeyTableEntry entries[8];
};

// Shift class of an extended key: Ctrl wins over Alt, Alt over Shift.
enum ShiftClass : uint8_t {
  kShiftClassNone = 0,
  kShiftClassShift = 1,
  kShiftClassAlt = 2,
  kShiftClassCtrl = 3,
};

uint8_t ShiftClassOf(uint8_t shift) {
  if (shift & kCtrlHeld) return kShiftClassCtrl;
  if (shift & kAltHeld) return kShiftClassAlt;
  if (shift & kShiftHeld) return kShiftClassShift;
  return kShiftClassNone;
}

constexpr KeyTableEntry Entry(uint8_t scan, uint8_t shiftClass, int16_t keyCode) {
  return {scan, shiftClass, BigEndian16::Of(static_cast<uint16_t>(keyCode))};
}

constexpr KeyTable kBuiltInKeyTable = {
    BigEndian16::Of(8),
    {
        Entry(kScanPgUp, kShiftClassNone, kKeyPgUp),
        Entry(kScanPgDn, kShiftClassNone, kKeyPgDn),
        Entry(kScanPgUp, kShiftClassShift, kKeyPgUp),
        Entry(kScanPgDn, kShiftClassShift, kKeyPgDn),
        Entry(kScanCtrlPgUp, kShiftClassCtrl, kKeyCtrlPgUp),
        Entry(kScanCtrlPgDn, kShiftClassCtrl, kKeyCtrlPgDn),
        Entry(kScanIns, kShiftClassShift, kKeyShiftIns),
        Entry(kScanDel, kShiftClassShift, kKeyShiftDel),
    },
};
constexpr int kShortKeyTableCount = 6;

// With Shift, Ctrl and Alt the function keys' scan codes follow each other
// as their key codes do.
static_assert(kScanCtrlF1 - kScanShiftF1 == kKeyCtrlF1 - kKeyShiftF1);
static_assert(kScanAltF10 - kScanShiftF1 == kKeyAltF10 - kKeyShiftF1);

constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kCtrlD = 0x04;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kEscCharacter = 0x1B;
constexpr uint8_t kCtrlBackslash = 0x1C;
constexpr uint8_t kCtrlRightBracket = 0x1D;

}  // namespace

void ScreenHandler::ResetEntryState() {
  stackDepth_ = 0;
  escPrefix_ = false;
}

bool ScreenHandler::TerminatingKeyCode(const KeyEvent& key, int16_t& keyCode) const {
  if (!IsExtended(key)) {
    if (key.character != kEnter) return false;
    keyCode = kKeyEnter;
    return true;
  }
  const int count = shortKeyTable_ ? kShortKeyTableCount : kBuiltInKeyTable.count.get();
  const uint8_t shiftClass = ShiftClassOf(key.shift);
  for (int i = 0; i < count; ++i) {
    const KeyTableEntry& entry = kBuiltInKeyTable.entries[i];
    if (entry.scan == key.scan && entry.shiftClass == shiftClass) {
      keyCode = entry.keyCode.signedValue();
      return true;
    }
  }
  if (key.scan == kScanF11) keyCode = KeyShiftF(1);
  else if (key.scan == kScanF12) keyCode = KeyShiftF(2);
  else if (key.scan >= kScanF1 && key.scan <= kScanF10) keyCode = KeyF(key.scan - kScanF1 + 1);
  else if (key.scan >= kScanShiftF1 && key.scan <= kScanAltF10) keyCode = KeyShiftF(key.scan - kScanShiftF1 + 1);
  else return false;
  return true;
}

KeyEvent ScreenHandler::ReadKey() {
  for (;;) {
    const KeyEvent key = keyboard_.Read();
    if (key.kind == KeyEvent::Resize) {
      // The terminal changed size or lost its contents: draw everything
      // again and go on waiting.
      console_.TakeRepaintRequest();
      FullRepaint();
      continue;
    }
    // Ctrl+C has no effect: signals from the keyboard are off. The DOS
    // build counts it.
    if (!IsExtended(key) && key.character == kCtrlC) {
      if (build_ == HandlerBuild::Dos) NoteCtrlC();
      continue;
    }
    ctrlCPending_ = false;
    ClearNote();
    return key;
  }
}

void ScreenHandler::RunFieldEntry() {
  // Nothing to enter into: a beep, as for any key that cannot be used.
  if (fields_ == nullptr || data_ == nullptr) {
    BeepOnce();
    control_->editCount.set(0);
    return;
  }
  inEntry_ = true;
  drawn_ = true;
  editCount_ = 0;
  const int start = control_->cursor.signedValue();
  if (start > 0 && InMapArea(start)) {
    cursor_ = start;
  } else {
    Home();
  }

  int16_t keyCode = 0;
  for (;;) {
    PlaceScreenCursor(cursor_);
    const KeyEvent key = ReadKey();
    if (TerminatingKeyCode(key, keyCode)) break;
    CarryOutEditingKey(key);
  }

  const uint16_t clearAfterEntry = control_->clearAfterEntry;
  for (int n = firstField_; n <= lastField_; ++n) {
    FieldEntry& field = fields_[n - 1];
    if (!(field.flags & kProtected)) field.flags = static_cast<uint16_t>(field.flags & ~clearAfterEntry);
  }
  control_->cursor.setSigned(static_cast<int16_t>(InMapArea(cursor_) ? cursor_ : -1));
  control_->keyCode.setSigned(keyCode);
  control_->editCount.set(static_cast<uint16_t>(editCount_));
  PlaceScreenCursor(0);
  inEntry_ = false;
}

bool ScreenHandler::PeekPastResizesAndCtrlC(KeyEvent& key) {
  while (keyboard_.Peek(key)) {
    if (key.kind == KeyEvent::Resize) {
      keyboard_.Read();
      console_.TakeRepaintRequest();
      FullRepaint();
      continue;
    }
    if (!IsExtended(key) && key.character == kCtrlC) {
      keyboard_.Read();
      if (build_ == HandlerBuild::Dos) NoteCtrlC();
      continue;
    }
    return true;
  }
  return false;
}

void ScreenHandler::KeyboardPeek() {
  // A waiting terminating key is taken and gives its key code. An editing
  // key stays waiting for the next entry (nothing typed is lost) and the
  // answer is "no key"; Ctrl+C and resizes are taken on the way.
  int16_t keyCode = kKeyNone;
  KeyEvent key;
  if (PeekPastResizesAndCtrlC(key) && TerminatingKeyCode(key, keyCode)) keyboard_.Read();
  control_->keyCode.setSigned(keyCode);
}

void ScreenHandler::KeyboardPeekEscape() {
  // Only a lone Esc first in line is taken; a key before it stays for the
  // next entry, and so does the Esc behind it. Ctrl+C and resizes are taken
  // on the way, as by the other peek.
  int16_t keyCode = kKeyNone;
  KeyEvent key;
  if (PeekPastResizesAndCtrlC(key) && !IsExtended(key) && key.character == kEscCharacter && key.scan == kScanEsc) {
    keyboard_.Read();
    keyCode = kKeyEscape;
  }
  control_->keyCode.setSigned(keyCode);
}

void ScreenHandler::CarryOutEditingKey(const KeyEvent& key) {
  const bool extended = IsExtended(key);
  const uint8_t c = key.character;
  const bool esc = !extended && c == kEscCharacter && key.scan == kScanEsc;
  if (!esc && !(!extended && c == kCtrlD)) escPrefix_ = false;
  // The PC gives no key with Ctrl and Alt both held an editing action: a
  // terminal's Ctrl+Alt+D is no Alt+D, Ctrl+Alt+Left no word move.
  if (extended && (key.shift & kCtrlHeld) && (key.shift & kAltHeld)) {
    BeepOnce();
    return;
  }
  if (CarryOutExtrasKey(key)) return;

  if (extended) {
    switch (key.scan) {
      case kScanTab: BackTab(); return;  // Shift+Tab
      case kScanUp: MoveCursor(-kScreenColumns); return;
      case kScanDown: MoveCursor(kScreenColumns); return;
      case kScanLeft: MoveCursor(-1); return;
      case kScanRight: MoveCursor(1); return;
      case kScanHome: Home(); return;
      case kScanEnd: End(); return;
      case kScanIns: InsertBlank(); return;
      case kScanDel: DeleteCharacter(); return;
      case kScanCtrlEnd: EraseToEnd(); return;
      case kScanCtrlLeft: WordLeft(); return;
      case kScanCtrlRight: WordRight(); return;
      case kScanCtrlHome:
        EmptyStack();
        console_.TakeRepaintRequest();  // the size is read again too
        FullRepaint();
        return;
      case kScanAltD: DeleteWord(); return;
      case kScanAltW: spaceWord_ = !spaceWord_; return;
      case kScanAltF: wordStop_ = !wordStop_; return;
      case kScanAltN: keypadTyping_ = !keypadTyping_; return;
      case kScanAlt1: return;  // no action
      default: BeepOnce(); return;
    }
  }

  if (c >= 0x20 && c != 0x7F) {
    TypeCharacter(c);
    return;
  }
  switch (c) {
    case 0x08: Backspace(); return;
    case 0x09: Tab(); return;
    case 0x0A: NewLine(); return;
    case 0x7F: ToggleInsertMode(); return;
    default: break;
  }
  if (c == kEscCharacter && key.scan == kScanLeftBracket) {
    ChangeCase(false);
    return;
  }  // Ctrl+[
  if (c == kCtrlRightBracket && key.scan == kScanRightBracket) {
    ChangeCase(true);
    return;
  }  // Ctrl+]
  BeepOnce();
}

bool ScreenHandler::CarryOutExtrasKey(const KeyEvent& key) {
  const bool dos = build_ == HandlerBuild::Dos;
  if (IsExtended(key)) {
    switch (key.scan) {
      case kScanCtrlKeypadStar:  // screen capture; the DOS build's is Ctrl+PrtSc
        if (dos) return false;
        WriteScreenCapture();
        return true;
      case kScanCtrlPrtSc:
        if (!dos) return false;
        WriteScreenCapture();
        return true;
      case kScanCtrlKeypadMinus:  // no action in the DOS build
        if (!dos) LocalPaste();
        return true;
      case kScanCtrlKeypadPlus:  // no action in the DOS build
        if (!dos) LocalCopy();
        return true;
      default: return false;
    }
  }
  const uint8_t c = key.character;
  // Keypad + and - are the shared copy and paste (the local ones in the
  // DOS build) unless they type.
  const bool keypadPlus = c == '+' && key.scan == kScanKeypadPlus;
  const bool keypadMinus = c == '-' && key.scan == kScanKeypadMinus;
  if (keypadPlus || keypadMinus) {
    if (keypadTyping_) {
      TypeCharacter(c);
    } else if (keypadPlus) {
      if (dos) LocalCopy();
      else SharedCopy();
    } else {
      if (dos) LocalPaste();
      else SharedPaste();
    }
    return true;
  }
  // A terminal that can send Ctrl+PrtSc at all (the Linux console) sends
  // it as the byte of Ctrl+\.
  if (dos && c == kCtrlBackslash) {
    WriteScreenCapture();
    return true;
  }
  if (c == kCtrlD) {  // state dump, only after an Esc
    if (escPrefix_) WriteStateDump();
    return true;
  }
  if (c == kEscCharacter && key.scan == kScanEsc) {
    EscKey();
    return true;
  }
  return false;
}

void ScreenHandler::EscKey() {
  // A first Esc sets the prefix, a second starts the command shell.
  if (noShell_) {
    BeepOnce();
    return;
  }
  EmptyStack();
  if (!escPrefix_) {
    escPrefix_ = true;
    return;
  }
  StartCommandShell();
}

void ScreenHandler::NoteCtrlC() {
  if (!ctrlCPending_) {
    ctrlCPending_ = true;
    return;
  }
  // The normal way out: the terminal is given back here, the program's own
  // exit handlers finish its output.
  console_.GiveBack();
  std::exit(3);
}

// ---- fields ----

int ScreenHandler::FieldPosition(int fieldNumber) const {
  return static_cast<int>(fields_[fieldNumber - 1].start.get()) - origin_;
}

int ScreenHandler::FieldAt(int mapPosition, Counting counting) const {
  if (fields_ == nullptr) return 0;
  for (int n = firstField_; n <= lastField_; ++n) {
    const uint16_t flags = fields_[n - 1].flags;
    if (flags & kProtected) {
      if (counting == Counting::Unprotected) continue;
      if (counting == Counting::ProtectedNumeric && !(flags & kNumeric)) continue;
    }
    const int first = FieldPosition(n);
    if (mapPosition >= first && mapPosition < first + FieldLength(n)) return n;
  }
  return 0;
}

bool ScreenHandler::Enterable(int fieldNumber) const {
  const uint16_t flags = fields_[fieldNumber - 1].flags;
  if (FieldLength(fieldNumber) == 0) return false;
  if ((flags & kProtected) && !(flags & kNumeric)) return false;
  return InMapArea(FieldPosition(fieldNumber));
}

int ScreenHandler::CurrentFieldOrBeep() {
  const int n = CurrentField();
  if (n == 0) BeepOnce();
  return n;
}

void ScreenHandler::MarkField(int fieldNumber) {
  FieldEntry& field = fields_[fieldNumber - 1];
  field.flags = static_cast<uint16_t>(field.flags | setOnEdit_);
}

uint8_t ScreenHandler::ShownAt(int mapPosition) const {
  const int cell = MapCellIndex(mapPosition);
  return cell < 0 ? ' ' : map_[cell * 2];
}

bool ScreenHandler::IsWordCharacter(uint8_t c) const {
  if (spaceWord_) return c != ' ';
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace dovrin
