// Bytes sent to the terminal for a redisplay (function 2) after one field
// changed, against the bytes the changed cells strictly need: their glyphs,
// one cursor address for each run of changed cells on a line, and the SGR
// parts that differ when a run's attribute is not the terminal's current
// one. The cursor's return to where the handler keeps it is counted as
// overhead. Prints one line per case; exits 1 when a case needs more than
// 1.5 times the strict count.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/terminal_console.h"
#include "screenio/screen_handler.h"
#include "screenio/wsio.h"
#include "../tests/unit/screenio/test_map.h"
#include "counting_console.h"

namespace dovrin {
namespace {

class NoKeys : public Keyboard {
 public:
  KeyEvent Read() override { return KeyEvent{KeyEvent::Key, 0x0D, 0x1C, 0}; }
  bool Peek(KeyEvent&) override { return false; }
};

// A form like the main options screen: a frame, labels, input fields.
testing::TestMap MainLikeForm() {
  testing::TestMap form;
  form.palette.entries[2 - 1] = 0x0074;
  form.palette.entries[3 - 1] = 0x0070;
  std::string top(80, static_cast<char>(0xCD));
  top.front() = static_cast<char>(0xC9);
  top.back() = static_cast<char>(0xBB);
  form.Add(1, 1, 80, kProtected, top);
  for (int row = 2; row <= 23; ++row) {
    std::string side(80, ' ');
    side.front() = side.back() = static_cast<char>(0xBA);
    form.Add(row, 1, 80, kProtected, side);
  }
  for (int row = 3; row <= 21; row += 2) {
    const std::string label = "Option " + std::to_string(row) + ":";
    form.Add(row, 3, static_cast<int>(label.size()), kProtected, label, 2);
    form.Add(row, 20, 30, kShowFill | kHighlight, "", 3);
  }
  return form;
}

std::size_t Digits(int n) { return n >= 10 ? 2 : 1; }

// The strict count for going from `before` to `after` with the terminal's
// SGR at `attribute` first.
std::size_t StrictBytes(const TerminalConsole& console, const uint8_t* before, const uint8_t* after, int attribute) {
  std::size_t bytes = 0;
  for (int row = 0; row < 25; ++row) {
    bool inRun = false;
    int runEnd = -1;  // column after the last cell written on this line
    for (int column = 0; column < 80; ++column) {
      const int i = (row * 80 + column) * 2;
      const bool changed = before[i] != after[i] || before[i + 1] != after[i + 1];
      if (!changed) {
        inRun = false;
        continue;
      }
      if (!inRun) {
        // The cheapest way there: an address (ESC [ r ; c H), or from the
        // end of the last run on the line a move right (ESC [ n C) or the
        // cells between written again when they are in the current SGR.
        std::size_t move = 4 + Digits(row + 1) + Digits(column + 1);
        if (runEnd >= 0) {
          const int gap = column - runEnd;
          move = std::min(move, static_cast<std::size_t>(gap > 1 ? 3 + Digits(gap) : 3));
          std::size_t rewrite = 0;
          bool same = true;
          for (int c = runEnd; c < column; ++c) {
            same = same && after[(row * 80 + c) * 2 + 1] == attribute;
            rewrite += console.Glyph(after[(row * 80 + c) * 2]).size();
          }
          if (same) move = std::min(move, rewrite);
        }
        bytes += move;
      }
      inRun = true;
      runEnd = column + 1;
      const int wanted = after[i + 1];
      if (wanted != attribute) {
        // ESC [ ... m with the differing parts of foreground, background, blink.
        std::size_t parts = 0, length = 3;
        if ((wanted & 0x0F) != (attribute & 0x0F)) length += 2, ++parts;
        if ((wanted & 0x70) != (attribute & 0x70)) length += 2, ++parts;
        if ((wanted & 0x80) != (attribute & 0x80)) length += (wanted & 0x80) ? 1 : 2, ++parts;
        bytes += length + (parts > 1 ? parts - 1 : 0);
        attribute = wanted;
      }
      bytes += console.Glyph(after[i]).size();
    }
  }
  return bytes;
}

}  // namespace
}  // namespace dovrin

int main() {
  using namespace dovrin;
  struct Case {
    const char* name;
    int field;  // an input field: 2 * n + 25
    std::string first, second;
  } cases[] = {
      {"one character changed", 27, "DOVRIN.PRT", "DOVRIN.PRN"},
      {"empty field filled", 27, "", "REPORT.TXT"},
      {"whole field replaced", 27, "A", "C:\\TEXT\\A-MUCH-LONGER-NAME.TXT"},
      {"field emptied", 33, "SOME TEXT HERE", ""},
  };
  bool within = true;
  std::printf("%-24s %6s %6s %6s %6s\n", "case", "cells", "sent", "strict", "ratio");
  for (const Case& c : cases) {
    CountingConsole console;
    NoKeys keys;
    ScreenHandler handler(console, keys);
    testing::TestMap form = MainLikeForm();
    form.SetText(c.field, c.first);
    form.Call(handler, kFunctionClear | kFunctionDisplay);
    const std::vector<uint8_t> before(handler.ScreenImage(), handler.ScreenImage() + 4000);
    // The terminal's SGR after the first display: the last cell drawn.
    int attribute = -1;
    for (int i = 3838; i >= 0 && attribute < 0; i -= 2) attribute = before[i + 1];
    form.SetText(c.field, c.second);
    console.sent = 0;
    form.Call(handler, kFunctionDisplay);
    const std::size_t strict = StrictBytes(console, before.data(), handler.ScreenImage(), attribute);
    int cells = 0;
    for (int i = 0; i < 4000; i += 2) {
      cells += before[i] != handler.ScreenImage()[i] || before[i + 1] != handler.ScreenImage()[i + 1];
    }
    const double ratio = strict > 0 ? static_cast<double>(console.sent) / static_cast<double>(strict) : 0.0;
    std::printf("%-24s %6d %6zu %6zu %6.2f\n", c.name, cells, console.sent, strict, ratio);
    within = within && ratio <= 1.5;
  }
  std::printf("within 1.5 times the strict count: %s\n", within ? "yes" : "no");
  return within ? 0 : 1;
}
