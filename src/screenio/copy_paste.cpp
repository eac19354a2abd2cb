// Copy and paste during field entry: the local copy buffer, private to the
// program, and the shared pickup buffer that all programs using the handler
// on the machine see. A copy takes what the screen shows from the cursor to
// the end of its field; a paste types the characters as the user would.
#include <cstdio>
#include <cstring>

#include "screenio/screen_handler.h"

namespace dovrin {

bool ScreenHandler::CopyFromScreen(unsigned char* text, int& length) {
  EmptyStack();
  const int n = FieldAt(cursor_, Counting::All);
  if (n == 0) {
    BeepOnce();
    return false;
  }
  const uint16_t flags = fields_[n - 1].flags;
  const bool showsFill = (flags & kShowFill) && !(flags & kProtected);
  const int fieldEnd = FieldPosition(n) + FieldLength(n);
  int taken = 0;
  for (int position = cursor_; position < fieldEnd && taken < kPickupCharacters && InMapArea(position); ++position) {
    uint8_t c = ShownAt(position);
    if (wordStop_ && !IsWordCharacter(c)) break;
    if (showsFill && c == fill_) c = ' ';
    text[taken++] = c;
  }
  while (taken > 0 && text[taken - 1] == ' ') --taken;
  std::memset(text + taken, ' ', static_cast<std::size_t>(kPickupCharacters - taken));
  length = taken;
  return true;
}

void ScreenHandler::LocalCopy() {
  unsigned char text[kPickupCharacters];
  int length = 0;
  if (!CopyFromScreen(text, length)) return;
  std::memcpy(localCopy_, text, sizeof text);
  localCopyLength_ = length;
}

void ScreenHandler::NotePickupRefused() {
  if (!pickupNoteDue_) return;
  pickupNoteDue_ = false;
  char note[kScreenColumns + 1];
  const char* why = pickup_.Refusal() == PickupRefusal::NotTheUsers ? "is not yours" : "cannot be made";
  // One line of the screen: a long path is cut at its end.
  if (std::snprintf(note, sizeof note, "Shared copy and paste are off: %s %s", pickup_.ShownPath(), why) < 0) return;
  ShowNote(note);
}

// An unavailable block does nothing (the first time it says why); a block
// whose lock another program holds past the wait limit gives up the copy
// or paste with a beep.
void ScreenHandler::SharedCopy() {
  PickupBlock block;
  int length = 0;
  if (!CopyFromScreen(block.text, length)) return;
  if (!pickup_.Available()) {
    NotePickupRefused();
    return;
  }
  block.length = static_cast<uint16_t>(length);
  if (!pickup_.Write(block)) BeepOnce();
}

void ScreenHandler::LocalPaste() {
  EmptyStack();
  Paste(localCopy_, localCopyLength_);
}

void ScreenHandler::SharedPaste() {
  EmptyStack();
  if (!pickup_.Available()) {
    NotePickupRefused();
    return;
  }
  PickupBlock block;
  if (!pickup_.Read(block)) {
    BeepOnce();
    return;
  }
  // Another program wrote the block: a length beyond its 80 characters
  // pastes the 80.
  Paste(block.text, block.length > kPickupCharacters ? kPickupCharacters : block.length);
}

void ScreenHandler::Paste(const unsigned char* text, int length) {
  const int start = cursor_;
  for (int i = 0; i < length; ++i) {
    if (TypeCharacter(text[i], true) != Typed::Stored) break;
  }
  cursor_ = start;
}

}  // namespace dovrin
