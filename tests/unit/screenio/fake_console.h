// A console for tests. It keeps its own picture of the screen (starting as
// '?' cells with attribute 0, so untouched cells stand out), records every
// show request (offset, length), every byte it was given to show, the cells
// that really changed, and the cursor, shape, clear and beep calls, the
// display kind the handler chose and the terminal given back and taken.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace dovrin::testing {

class FakeConsole : public Console {
 public:
  static constexpr int kImageBytes = 4000;
  static constexpr uint8_t kUntouched = '?';

  struct ShowRequest {
    int offset;
    int length;
    bool operator==(const ShowRequest&) const = default;
  };

  explicit FakeConsole(DisplayKind kind = DisplayKind::Colour, int rows = 25) : kind_(kind), rows_(rows) {
    for (int i = 0; i < kImageBytes; i += 2) {
      screen[i] = kUntouched;
      screen[i + 1] = 0;
    }
  }

  void Start() override {
    ++starts;
    events.push_back("start");
  }
  DisplayKind Kind() const override { return kind_; }
  int Rows() const override { return rows_; }
  void SetRows(int rows) { rows_ = rows; }  // a resize; set repaintPending too

  void Show(const uint8_t* image, int offset, int length) override {
    shows.push_back({offset, length});
    events.push_back("show");
    for (int i = offset; i < offset + length && i < kImageBytes; ++i) {
      if (i < 0) continue;
      written.push_back(image[i]);
      if (screen[i] != image[i]) {
        // Count cells, not bytes: a cell whose character and attribute both
        // change is one changed cell.
        if ((i % 2 == 0) || screen[i - 1] == image[i - 1]) ++changedCells;
        screen[i] = image[i];
      }
    }
  }

  void SetCursorPosition(int row, int column) override {
    cursorRow = row;
    cursorColumn = column;
    ++cursorMoves;
    events.push_back("cursor");
  }
  void SetCursorShape(CursorShape s) override {
    shape = s;
    shapes.push_back(s);
    events.push_back("shape");
  }
  void Clear(uint8_t character, uint8_t attribute) override {
    ++clears;
    events.push_back("clear");
    for (int i = 0; i < kImageBytes; i += 2) {
      screen[i] = character;
      screen[i + 1] = attribute;
    }
  }
  void Beep() override {
    ++beeps;
    events.push_back("beep");
  }
  bool TakeRepaintRequest() override {
    const bool pending = repaintPending;
    repaintPending = false;
    return pending;
  }
  void UseKind(DisplayKind kind) override { usedKind = kind; }
  void GiveBack() override {
    ++givenBack;
    events.push_back("give back");
  }
  void TakeBack() override {
    ++takenBack;
    events.push_back("take back");
  }

  // What the screen shows at a 0-based row and column.
  uint8_t CharacterAt(int row, int column) const { return screen[(row * 80 + column) * 2]; }
  uint8_t AttributeAt(int row, int column) const { return screen[(row * 80 + column) * 2 + 1]; }
  std::string Line(int row) const {
    std::string text;
    for (int c = 0; c < 80; ++c) text.push_back(static_cast<char>(CharacterAt(row, c)));
    return text;
  }

  void ForgetCalls() {
    shows.clear();
    written.clear();
    shapes.clear();
    events.clear();
    changedCells = 0;
    cursorMoves = 0;
  }

  std::array<uint8_t, kImageBytes> screen{};
  std::vector<ShowRequest> shows;
  std::vector<uint8_t> written;
  std::vector<CursorShape> shapes;
  std::vector<std::string> events;  // the calls in order: start, show, cursor, shape, clear, beep, give back, take back
  int changedCells = 0;
  int cursorRow = -1;
  int cursorColumn = -1;
  int cursorMoves = 0;
  CursorShape shape = CursorShape::Normal;
  int starts = 0;
  int clears = 0;
  int beeps = 0;
  bool repaintPending = false;
  DisplayKind usedKind = DisplayKind::Colour;
  int givenBack = 0;
  int takenBack = 0;

 private:
  DisplayKind kind_;
  int rows_;
};

}  // namespace dovrin::testing
