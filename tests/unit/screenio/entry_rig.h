// Field entry in tests: key events by their PC identity, map positions by
// row and column, and a handler on a fake console with a scripted keyboard,
// a map of its own (displayed with functions 3 when the first entry runs)
// and a pickup block of its own. The script ends with an implicit Enter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fake_console.h"
#include "screenio/screen_handler.h"
#include "scripted_keyboard.h"
#include "test_map.h"
#include "test_pickup.h"

namespace dovrin::testing {

inline KeyEvent Ch(uint8_t character, uint8_t scan = 0, uint8_t shift = 0) {
  return KeyEvent{KeyEvent::Key, character, scan, shift};
}
inline KeyEvent Ext(uint8_t scan, uint8_t shift = 0) { return KeyEvent{KeyEvent::Key, 0, scan, shift}; }

inline int Pos(int row, int column) { return (row - 1) * 80 + column; }

inline std::vector<KeyEvent> Text(const std::string& text) {
  std::vector<KeyEvent> keys;
  for (char c : text) keys.push_back(Ch(static_cast<uint8_t>(c)));
  return keys;
}

struct EntryRig {
  explicit EntryRig(const HandlerOptions& options = {}, HandlerBuild build = HandlerBuild::Library,
                    const char* pickupName = nullptr)
      : handler(console, keyboard, options, build, pickupName != nullptr ? pickupName : pickup.c_str()) {}

  // One entry call from `cursor` with these keys; returns the key code.
  int16_t Entry(int cursor, const std::vector<KeyEvent>& keys) {
    if (!displayed) {
      map.Call(handler, kFunctionClear | kFunctionDisplay);
      displayed = true;
    }
    for (const KeyEvent& k : keys) keyboard.Add(k);
    map.control.cursor.setSigned(static_cast<int16_t>(cursor));
    beepsBefore = console.beeps;
    map.Call(handler, kFunctionEntry);
    return map.control.keyCode.signedValue();
  }
  int Cursor() const { return map.control.cursor.signedValue(); }
  int EditCount() const { return map.control.editCount; }
  int Beeps() const { return console.beeps - beepsBefore; }
  std::string Shown(int row, int column, int length) const {
    return console.Line(row - 1).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  }

  TestPickupName pickup;
  FakeConsole console;
  ScriptedKeyboard keyboard;
  ScreenHandler handler;
  TestMap map;
  bool displayed = false;
  int beepsBefore = 0;
};

}  // namespace dovrin::testing
