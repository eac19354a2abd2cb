// The editing actions of field entry: typing in insert and overwrite mode,
// the pushed-off stack that keeps what insertions push off a field's end
// (so Del gives it back), Backspace, delete word, erase to the end, the
// case changes and the insert toggle. Each one changes the form's field
// data, marks the field with setOnEdit, counts as an edit and redraws the
// field's characters; a refusal is a beep.
#include <cstring>

#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

bool NumericAccepts(uint8_t c) {
  return c == ' ' || c == '+' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

}  // namespace

ScreenHandler::Typed ScreenHandler::TypeCharacter(uint8_t c, bool pasting, bool stayInCell) {
  if (!insertMode_) EmptyStack();
  const int n = CurrentFieldOrBeep();
  if (n == 0) return Typed::Refused;
  const uint16_t flags = fields_[n - 1].flags;
  if ((flags & kNumeric) && !NumericAccepts(c)) {
    BeepOnce();
    return Typed::Refused;
  }
  if ((flags & kUpperCase) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');

  MarkField(n);
  if (insertMode_) InsertBlank(n);
  const int offset = cursor_ - FieldPosition(n);
  FieldText(n)[offset] = c;
  ++editCount_;
  if (!(flags & kHidden)) ShowCharacterAt(cursor_, c);

  if (stayInCell) return Typed::Stored;
  if (offset == FieldLength(n) - 1) {
    if (pasting) return Typed::FieldFilled;
    if (AutoSkip()) {
      Tab();
      return Typed::Stored;
    }
  }
  cursor_ = Wrapped(cursor_ + 1);  // keeps the stack
  return Typed::Stored;
}

void ScreenHandler::InsertBlank(int fieldNumber) {
  const int n = fieldNumber != 0 ? fieldNumber : CurrentFieldOrBeep();
  if (n == 0) return;
  MarkField(n);
  ++editCount_;
  unsigned char* text = FieldText(n);
  const int length = FieldLength(n);
  const int offset = cursor_ - FieldPosition(n);
  const unsigned char pushed = text[length - 1];
  // A full stack loses the character; it is still pushed off the field.
  if (stackDepth_ < kStackSize) stack_[stackDepth_++] = pushed;
  if (pushed != ' ') BeepOnce();
  std::memmove(text + offset + 1, text + offset, static_cast<std::size_t>(length - 1 - offset));
  text[offset] = ' ';
  DrawField(n);
}

bool ScreenHandler::DeleteCharacter(bool counted) {
  const int n = CurrentFieldOrBeep();
  if (n == 0) return false;
  MarkField(n);
  if (counted) ++editCount_;
  unsigned char* text = FieldText(n);
  const int length = FieldLength(n);
  const int offset = cursor_ - FieldPosition(n);
  std::memmove(text + offset, text + offset + 1, static_cast<std::size_t>(length - 1 - offset));
  text[length - 1] = stackDepth_ > 0 ? stack_[--stackDepth_] : ' ';
  DrawField(n);
  return true;
}

void ScreenHandler::Backspace() {
  if (CurrentFieldOrBeep() == 0) return;
  const int from = cursor_;
  cursor_ = Wrapped(cursor_ - 1);  // keeps the stack
  if (insertMode_) {
    if (!DeleteCharacter()) cursor_ = from;
  } else if (TypeCharacter(' ', false, true) == Typed::Refused) {
    cursor_ = from;
  }
}

void ScreenHandler::DeleteWord() {
  EmptyStack();
  const int n = CurrentFieldOrBeep();
  if (n == 0) return;
  ++editCount_;
  const int cells = FieldPosition(n) + FieldLength(n) - cursor_;
  bool separatorDeleted = false;
  for (int i = 0; i < cells; ++i) {
    if (!IsWordCharacter(ShownAt(cursor_))) {
      separatorDeleted = true;
    } else if (separatorDeleted) {
      break;
    }
    DeleteCharacter(false);
  }
}

void ScreenHandler::EraseToEnd() {
  EmptyStack();
  const int n = CurrentFieldOrBeep();
  if (n == 0) return;
  MarkField(n);
  ++editCount_;
  const int offset = cursor_ - FieldPosition(n);
  std::memset(FieldText(n) + offset, ' ', static_cast<std::size_t>(FieldLength(n) - offset));
  DrawField(n);
}

void ScreenHandler::ChangeCase(bool toUpper) {
  const int n = CurrentField();
  if (n == 0 || (!toUpper && (fields_[n - 1].flags & kUpperCase))) {
    BeepOnce();
    return;
  }
  MarkField(n);
  ++editCount_;
  unsigned char* text = FieldText(n);
  for (int i = cursor_ - FieldPosition(n); i < FieldLength(n); ++i) {
    const unsigned char c = text[i];
    if (wordStop_ && !IsWordCharacter(c)) break;
    if (toUpper && c >= 'a' && c <= 'z') text[i] = static_cast<unsigned char>(c - 'a' + 'A');
    if (!toUpper && c >= 'A' && c <= 'Z') text[i] = static_cast<unsigned char>(c - 'A' + 'a');
  }
  DrawField(n);
}

void ScreenHandler::ToggleInsertMode() {
  insertMode_ = !insertMode_;
  console_.SetCursorShape(insertMode_ ? CursorShape::Insert : CursorShape::Normal);
}

}  // namespace dovrin
