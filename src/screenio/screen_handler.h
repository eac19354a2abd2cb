// The screen and keyboard handler behind WSIO: it keeps its own state for
// the whole run (display kind, map buffer, screen image, changed range,
// insert mode, options) and performs the functions of one call in their
// fixed order. It draws on an injected Console and reads an injected
// Keyboard, so tests drive the same class the library exports.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screenio/handler_options.h"
#include "screenio/pickup_buffer.h"
#include "screenio/wsio.h"

namespace dovrin {

class ScreenHandler {
 public:
  // The options are applied at the first call. The shared pickup buffer
  // is the user's own block unless `pickupName` names another object (a
  // test's); the DOS build has none.
  ScreenHandler(Console& console, Keyboard& keyboard, const HandlerOptions& options = {},
                HandlerBuild build = HandlerBuild::Library, const char* pickupName = nullptr);

  // One WSIO call.
  int16_t Call(MapControl* control, FieldEntry* fields, unsigned char* data, BigEndian16* colours, Palette* palette);

  // Read access for tests and the extras.
  const uint8_t* ScreenImage() const { return image_; }
  const uint8_t* MapBuffer() const { return map_; }
  bool InsertMode() const { return insertMode_; }
  bool SharedPickupAvailable() const { return pickup_.Available(); }

 private:
  // The blocks of the current call.
  MapControl* control_ = nullptr;
  FieldEntry* fields_ = nullptr;
  unsigned char* data_ = nullptr;
  BigEndian16* colours_ = nullptr;
  Palette* palette_ = nullptr;

  Console& console_;
  Keyboard& keyboard_;

  // ---- display (display.cpp) ----
  void FirstCallInitialisation();
  void ApplyOptions();
  bool LoadControlBlock();  // false: windowId names no window
  void ClearMapArea();
  void DisplayAllFields();
  std::size_t FieldDataOffset(int fieldNumber) const;  // 1-based field
  // Draws one field into the map buffer; during entry (inEntry_) only the
  // character bytes change and each cell goes to the screen image at once.
  void DrawField(int fieldNumber);
  void DrawFieldAt(int fieldNumber, std::size_t dataOffset);
  // Index (0 to 1919) of the map cell at a map position, -1 outside the
  // map area.
  int MapCellIndex(int mapPosition) const;
  // Writes one cell of the screen image, widening the changed range when
  // it changes (or always, with forced writing).
  void WriteImageCell(int cell, uint8_t character, uint8_t attribute);
  uint8_t AttributeFor(uint16_t flags, uint16_t colourIndex) const;
  void RefreshMapArea();
  void ShowChangedRange();
  // Writes one character of the map area to the map buffer and the screen
  // image and shows it (field entry's echo).
  void ShowCharacterAt(int mapPosition, uint8_t character);
  void PlaceScreenCursor(int mapPosition);  // 0 = top-left corner
  void EndFunction();
  void FullRepaint();
  void BeepOnce();

  HandlerOptions options_;
  bool initialised_ = false;
  DisplayKind kind_ = DisplayKind::Colour;
  int screenRows_ = 25;
  int lastLinePosition_ = 24 * 80 + 1;
  uint8_t map_[kMapCells * 2];       // map buffer: character, attribute
  uint8_t image_[kScreenCells * 2];  // screen image: what was last sent
  int changedLow_ = 0x7FFF;
  int changedHigh_ = -1;
  bool forced_ = false;
  bool drawn_ = false;
  bool inEntry_ = false;  // redraws write characters only
  uint8_t defaultAttribute_ = 0x0F;
  uint8_t highlightAttribute_ = 0x47;
  uint8_t defaultFill_ = 0xFE;
  // Values taken from the control block at the start of the call.
  int mapColumns_ = 80;
  int origin_ = 0;
  int firstField_ = 1;
  int lastField_ = 0;
  bool perFieldColours_ = false;
  bool screenOrder_ = false;
  bool noAutoSkip_ = false;
  uint8_t fill_ = 0xFE;
  uint16_t clearOnDisplay_ = 0;
  uint16_t setOnEdit_ = 0;
  bool tabStopsInUse_ = false;
  uint8_t backgroundAttribute_ = 0x07;
  uint16_t functions_ = 0;
  bool levelC_ = false;      // level "C": forced writing, monochrome reverse 0x7F
  int screenCursorRow_ = 0;  // where the screen cursor was last put
  int screenCursorColumn_ = 0;

  // ---- field entry (field_entry.cpp) ----
  void ResetEntryState();     // start of every call: stack, Esc prefix
  void RunFieldEntry();       // function 0x0004
  void KeyboardPeek();        // function 0x0020
  void KeyboardPeekEscape();  // function 0x0040
  // The first waiting key event past resizes and Ctrl+C, which are taken
  // on the way; false when none is waiting.
  bool PeekPastResizesAndCtrlC(KeyEvent& key);

  // Reading keys (field_entry.cpp). An extended key is character 0, or
  // 0xE0 with a scan code.
  static bool IsExtended(const KeyEvent& key) { return key.character == 0 || (key.character == 0xE0 && key.scan != 0); }
  // The key code of a terminating key (Enter, function keys, key table).
  bool TerminatingKeyCode(const KeyEvent& key, int16_t& keyCode) const;
  // Waits for the next key that is not Ctrl+C, repainting on a resize.
  KeyEvent ReadKey();
  void CarryOutEditingKey(const KeyEvent& key);
  // The keys that act outside the screen: copy, paste, capture, Esc.
  bool CarryOutExtrasKey(const KeyEvent& key);
  // DOS build: a second Ctrl+C in a row ends the program with exit code 3.
  void NoteCtrlC();

  // Fields as entry sees them (field_entry.cpp).
  enum class Counting { Unprotected, ProtectedNumeric, All };
  int FieldAt(int mapPosition, Counting counting) const;  // 0: in no field
  int CurrentField() const { return FieldAt(cursor_, Counting::Unprotected); }
  int CurrentFieldOrBeep();                  // 0, after a beep, in no field
  int FieldPosition(int fieldNumber) const;  // start - origin
  int FieldLength(int fieldNumber) const { return fields_[fieldNumber - 1].length; }
  bool Enterable(int fieldNumber) const;  // a Tab, Back-tab and Home stop
  unsigned char* FieldText(int fieldNumber) { return data_ + FieldDataOffset(fieldNumber); }
  void MarkField(int fieldNumber);
  uint8_t ShownAt(int mapPosition) const;  // the character in the map buffer
  bool IsWordCharacter(uint8_t c) const;
  static bool InMapArea(int mapPosition) { return mapPosition >= 1 && mapPosition <= kMapCells; }

  // Editing actions (editing_keys.cpp).
  enum class Typed { Refused, Stored, FieldFilled };
  // Types c at the cursor. `pasting`: no automatic skip, the last position
  // of a field ends the paste (FieldFilled). `stayInCell`: the cursor stays
  // on the cell typed into (Backspace in overwrite mode).
  Typed TypeCharacter(uint8_t c, bool pasting = false, bool stayInCell = false);
  void InsertBlank(int fieldNumber = 0);  // 0: the current field
  // Deletes at the cursor; false (after a beep) when it is in no field.
  bool DeleteCharacter(bool counted = true);
  void Backspace();
  void DeleteWord();
  void EraseToEnd();
  void ChangeCase(bool toUpper);
  void ToggleInsertMode();
  void EmptyStack() { stackDepth_ = 0; }

  // Cursor movements (cursor_moves.cpp).
  void Tab();
  void BackTab();
  void Home();
  void End();
  void MoveCursor(int delta);  // -80, +80, -1, +1, wrapping over the map
  static int Wrapped(int mapPosition);
  void WordRight();
  void WordLeft();
  void NewLine();
  // Screen-order search: the enterable field whose start is the nearest
  // after (forward) or at or before (backward) the position, else the
  // smallest or largest start; 0 when no field is enterable.
  int ScreenOrderField(int mapPosition, bool forward) const;
  // The next (direction 1) or previous (-1) enterable field in table order
  // after `current`, wrapping, ending at `current` itself; 0 when none.
  int TableOrderField(int current, int direction) const;
  bool TabInScreenOrder() const { return screenOrder_ || optionTabScreenOrder_; }
  bool HomeInScreenOrder() const { return screenOrder_ || optionHomeScreenOrder_; }
  bool AutoSkip() const { return !noAutoSkip_ && !optionNoAutoSkip_; }

  bool insertMode_ = false;
  int cursor_ = 1;  // map position of the cursor
  int editCount_ = 0;
  static constexpr int kStackSize = 80;
  unsigned char stack_[kStackSize];  // pushed-off stack, last in first out
  int stackDepth_ = 0;
  bool escPrefix_ = false;
  bool shortKeyTable_ = false;  // Shift+Ins/Del are editing keys

  // ---- extras (copy_paste.cpp, capture_files.cpp, shell_key.cpp) ----
  // The characters shown from the cursor to the end of its field (protected
  // fields count), at most 80, cut at the last non-space; false after a
  // beep when the cursor is in no field.
  bool CopyFromScreen(unsigned char* text, int& length);
  void LocalCopy();
  void SharedCopy();
  void LocalPaste();
  void SharedPaste();
  // Types the characters as the user would, from the cursor, until all are
  // typed, one is refused or a field's last position is filled; the cursor
  // goes back to where the paste started.
  void Paste(const unsigned char* text, int length);
  // The shared pickup block was refused at the first call: the first
  // shared copy or paste says why on the screen's last line, once.
  void NotePickupRefused();
  // A note of the handler's own on the 25th line, below the map area; the
  // next key takes it away.
  void ShowNote(const char* text);
  void ClearNote();
  void WriteScreenCapture();
  void WriteStateDump();
  void EscKey();
  void StartCommandShell();

  const HandlerBuild build_;
  const char* const pickupName_;
  PickupBuffer pickup_;
  bool pickupNoteDue_ = false;  // refused, and not yet said
  bool noteShown_ = false;
  unsigned char localCopy_[kPickupCharacters];
  int localCopyLength_ = 0;
  int captureCounter_ = 999;  // the number of the last file written
  int dumpCounter_ = 999;
  bool ctrlCPending_ = false;  // DOS build: the last key was Ctrl+C

  // ---- options (extras) ----
  bool spaceWord_ = false;
  bool wordStop_ = false;
  bool keypadTyping_ = false;
  bool noShell_ = false;
  bool optionNoAutoSkip_ = false;
  bool optionTabScreenOrder_ = false;
  bool optionHomeScreenOrder_ = false;

  friend class ScreenHandlerTestAccess;
};

}  // namespace dovrin
