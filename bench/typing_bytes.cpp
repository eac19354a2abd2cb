// Bytes sent to the terminal per typed character during field entry, with
// the real terminal console (its output counted instead of written) and
// the real handler. A typed character should cost at most its cell, an
// attribute change if the terminal's current one differs, and one cursor
// move. Each scenario prints the bytes per key (smallest, mean, largest)
// and the bound for plain typing.
//
//   bench_typing_bytes
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal_console.h"
#include "screenio/screen_handler.h"
#include "screenio/wsio.h"

#include "../tests/unit/screenio/test_map.h"
#include "counting_console.h"

namespace {

using namespace dovrin;

// Hands out a script of keys and notes the bytes the console sent between
// two reads: what the previous key cost, cursor placement included.
class MeasuringKeyboard : public Keyboard {
 public:
  explicit MeasuringKeyboard(CountingConsole& console) : console_(console) {}
  void Script(const std::vector<KeyEvent>& keys) {
    script_.assign(keys.begin(), keys.end());
    costs.clear();
    first_ = true;
  }
  KeyEvent Read() override {
    if (!first_) costs.push_back(console_.sent - mark_);
    first_ = false;
    mark_ = console_.sent;
    if (script_.empty()) return KeyEvent{KeyEvent::Key, 0x0D, 0x1C, 0};
    const KeyEvent key = script_.front();
    script_.pop_front();
    return key;
  }
  bool Peek(KeyEvent&) override { return false; }
  std::vector<std::size_t> costs;

 private:
  CountingConsole& console_;
  std::deque<KeyEvent> script_;
  std::size_t mark_ = 0;
  bool first_ = true;
};

// A long input field and two short ones, fill shown, bright white on black.
struct Map : testing::TestMap {
  Map() {
    palette.entries[3 - 1] = 0x0070;
    AddAt(3 * 80 + 5, 70, kShowFill | kHighlight, "", 3);
    AddAt(5 * 80 + 5, 10, kShowFill | kHighlight, "", 3);
    AddAt(7 * 80 + 5, 10, kShowFill | kHighlight, "", 3);
  }
  void Blank() { std::fill(data.begin(), data.end(), ' '); }
  void Call(ScreenHandler& handler, uint16_t functions, int cursor = 0) {
    control.cursor.setSigned(static_cast<int16_t>(cursor));
    testing::TestMap::Call(handler, functions);
  }
};

std::vector<KeyEvent> Typed(const std::string& text) {
  std::vector<KeyEvent> keys;
  for (unsigned char c : text) keys.push_back(KeyEvent{KeyEvent::Key, c, 0, 0});
  return keys;
}

struct Figures {
  std::size_t smallest = 0, largest = 0;
  double mean = 0;
};

Figures Summarise(const std::vector<std::size_t>& costs) {
  Figures f;
  if (costs.empty()) return f;
  f.smallest = f.largest = costs[0];
  std::size_t total = 0;
  for (std::size_t c : costs) {
    f.smallest = std::min(f.smallest, c);
    f.largest = std::max(f.largest, c);
    total += c;
  }
  f.mean = static_cast<double>(total) / static_cast<double>(costs.size());
  return f;
}

}  // namespace

int main() {
  CountingConsole console;
  MeasuringKeyboard keyboard(console);
  ScreenHandler handler(console, keyboard);
  Map map;
  map.Call(handler, kFunctionClear | kFunctionDisplay);

  // The bound for one typed character: its glyph, the longest attribute
  // sequence of the fields' colours, and the longest cursor move.
  const std::size_t attribute = console.AttributeSequence(PaletteAttribute(0x0070)).size();
  const std::size_t cursorMove = std::strlen("\033[24;80H");
  const std::size_t asciiBound = console.Glyph('a').size() + attribute + cursorMove;
  const std::size_t accentBound = console.Glyph(0x82).size() + attribute + cursorMove;

  struct Scenario {
    const char* name;
    int cursor;
    std::vector<KeyEvent> keys;
    std::size_t bound;  // 0: no bound (the field is redrawn)
  };
  const std::string sixty(60, 'x');
  const std::vector<Scenario> scenarios = {
      {"overwrite, 60 letters into an empty fill field", 3 * 80 + 5, Typed(sixty), asciiBound},
      {"overwrite, letters and spaces", 3 * 80 + 5, Typed("the quick brown fox jumps over"), asciiBound},
      {"overwrite, e-acute (2 UTF-8 bytes)", 3 * 80 + 5, Typed(std::string(20, '\x82')), accentBound},
      {"typing across the automatic skip", 5 * 80 + 5, Typed("0123456789abcdefghij"), asciiBound},
  };
  std::printf("bytes sent per typed character (colour, UTF-8, 80 x 25)\n");
  std::printf("%-50s %6s %6s %6s %6s\n", "scenario", "min", "mean", "max", "bound");
  bool within = true;
  for (const Scenario& s : scenarios) {
    map.Blank();
    map.Call(handler, kFunctionDisplay);
    keyboard.Script(s.keys);
    map.Call(handler, kFunctionEntry, s.cursor);
    const Figures f = Summarise(keyboard.costs);
    std::printf("%-50s %6zu %6.2f %6zu %6zu\n", s.name, f.smallest, f.mean, f.largest, s.bound);
    if (f.largest > s.bound) within = false;
  }

  // Insert mode redraws the rest of the field after each character: its
  // cost grows with the text that moves, and is shown for comparison.
  map.Blank();
  map.Call(handler, kFunctionDisplay);
  keyboard.Script({KeyEvent{KeyEvent::Key, 0x7F, 0x0E, kCtrlHeld}});
  map.Call(handler, kFunctionEntry, 3 * 80 + 5);
  keyboard.Script(Typed("insert mode text"));
  map.Call(handler, kFunctionEntry, 3 * 80 + 5);
  const Figures f = Summarise(keyboard.costs);
  std::printf("%-50s %6zu %6.2f %6zu %6s\n", "insert mode, 16 letters at a field's start", f.smallest, f.mean,
              f.largest, "-");
  std::printf("%s\n", within ? "every typed character within its bound" : "SOME CHARACTERS EXCEEDED THE BOUND");
  return within ? 0 : 1;
}
