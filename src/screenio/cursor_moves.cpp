// Cursor movements of field entry: Tab and Back-tab (in field-table order
// or in screen order, with tab stops inside long fields), Home, End, the
// arrow keys that wrap over the 24 x 80 map, the word moves and new line.
// All of them empty the pushed-off stack.
#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

// Tab stops apply only inside fields at least this long.
constexpr int kTabStopFieldLength = 66;
// The word moves give up after this many single moves.
constexpr int kWordMoveLimit = 2000;

}  // namespace

int ScreenHandler::Wrapped(int mapPosition) {
  if (mapPosition < 1) return mapPosition + kMapCells;
  if (mapPosition > kMapCells) return mapPosition - kMapCells;
  return mapPosition;
}

void ScreenHandler::MoveCursor(int delta) {
  EmptyStack();
  cursor_ = Wrapped(cursor_ + delta);
}

int ScreenHandler::ScreenOrderField(int mapPosition, bool forward) const {
  int nearest = 0;  // nearest start after (at or before) the position
  int extreme = 0;  // smallest (largest) start
  for (int n = firstField_; n <= lastField_; ++n) {
    if (!Enterable(n)) continue;
    const int start = FieldPosition(n);
    if (forward) {
      if (start > mapPosition && (nearest == 0 || start < FieldPosition(nearest))) nearest = n;
      if (extreme == 0 || start < FieldPosition(extreme)) extreme = n;
    } else {
      if (start <= mapPosition && (nearest == 0 || start > FieldPosition(nearest))) nearest = n;
      if (extreme == 0 || start > FieldPosition(extreme)) extreme = n;
    }
  }
  return nearest != 0 ? nearest : extreme;
}

int ScreenHandler::TableOrderField(int current, int direction) const {
  const int count = lastField_ - firstField_ + 1;
  for (int i = 1; i <= count; ++i) {
    int n = current + i * direction;
    if (n > lastField_) n -= count;
    if (n < firstField_) n += count;
    if (Enterable(n)) return n;
  }
  return 0;
}

void ScreenHandler::Tab() {
  EmptyStack();
  const int current = FieldAt(cursor_, Counting::ProtectedNumeric);
  int target = 0;
  if (current != 0 && tabStopsInUse_ && FieldLength(current) >= kTabStopFieldLength) {
    const int column = (cursor_ - 1) % kScreenColumns + 1;
    for (const BigEndian16& stop : control_->tabStops) {
      const int stopColumn = stop.get();
      if (stopColumn > column && stopColumn <= kScreenColumns) {
        cursor_ = cursor_ - column + stopColumn;
        return;
      }
    }
  }
  if (current == 0 || TabInScreenOrder()) {
    target = ScreenOrderField(cursor_, true);
  } else {
    target = TableOrderField(current, 1);
  }
  if (target != 0) cursor_ = FieldPosition(target);
}

void ScreenHandler::BackTab() {
  EmptyStack();
  const int current = FieldAt(cursor_, Counting::ProtectedNumeric);
  int target = 0;
  if (current == 0) {
    target = ScreenOrderField(cursor_, false);
  } else if (cursor_ != FieldPosition(current)) {
    cursor_ = FieldPosition(current);
    return;
  } else if (TabInScreenOrder()) {
    target = ScreenOrderField(Wrapped(cursor_ - 1), false);
  } else {
    target = TableOrderField(current, -1);
  }
  if (target != 0) cursor_ = FieldPosition(target);
}

void ScreenHandler::Home() {
  EmptyStack();
  int target = 0;
  if (fields_ != nullptr) {
    if (HomeInScreenOrder()) {
      target = ScreenOrderField(0, true);
    } else {
      for (int n = firstField_; n <= lastField_ && target == 0; ++n) {
        if (Enterable(n)) target = n;
      }
    }
  }
  cursor_ = target != 0 ? FieldPosition(target) : 1;
}

void ScreenHandler::End() {
  EmptyStack();
  const int n = CurrentFieldOrBeep();
  if (n == 0) return;
  const unsigned char* text = FieldText(n);
  int last = FieldLength(n) - 1;
  while (last >= 0 && text[last] == ' ') --last;
  if (last < 0) {
    cursor_ = FieldPosition(n);  // only spaces
  } else if (last == FieldLength(n) - 1) {
    cursor_ = FieldPosition(n) + last;  // full to the end
  } else {
    cursor_ = FieldPosition(n) + last + 1;  // after the text
  }
}

void ScreenHandler::WordRight() {
  EmptyStack();
  const Counting counting = CurrentField() != 0 ? Counting::Unprotected : Counting::All;
  int moves = 0;
  auto step = [&] {
    cursor_ = Wrapped(cursor_ + 1);
    return ++moves < kWordMoveLimit;
  };
  // The rest of the word under the cursor, then the separators after it:
  // from a separator that is the way to the very next word. Either loop
  // moves at least one cell.
  do {
    while (IsWordCharacter(ShownAt(cursor_))) {
      if (!step()) return;
    }
    while (!IsWordCharacter(ShownAt(cursor_))) {
      if (!step()) return;
    }
  } while (FieldAt(cursor_, counting) == 0);
}

void ScreenHandler::WordLeft() {
  EmptyStack();
  const Counting counting = CurrentField() != 0 ? Counting::Unprotected : Counting::All;
  int moves = 0;
  auto step = [&] {
    cursor_ = Wrapped(cursor_ - 1);
    return ++moves < kWordMoveLimit;
  };
  do {
    if (!step()) return;
    while (!IsWordCharacter(ShownAt(cursor_))) {
      if (!step()) return;
    }
    while (IsWordCharacter(ShownAt(Wrapped(cursor_ - 1)))) {
      if (!step()) return;
    }
  } while (FieldAt(cursor_, counting) == 0);
}

void ScreenHandler::NewLine() {
  const int below = Wrapped(cursor_ + kScreenColumns);
  // The last column of the line above the new line: from line 24 that is
  // position 0, before the map, so Tab finds the first field on screen.
  cursor_ = (below - 1) / kScreenColumns * kScreenColumns;
  Tab();
  // With no enterable field the cursor stays there; position 0 is no cell,
  // the line above line 1 is line 24 when the map wraps.
  if (cursor_ == 0) cursor_ = kMapCells;
}

}  // namespace dovrin
