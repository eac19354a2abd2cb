// A keyboard for tests: hands out a script of key events in order. When the
// script runs out it answers Enter, so a test that forgot a key ends its
// entry instead of hanging, and `exhausted` tells the test it happened.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"

namespace dovrin::testing {

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  ScriptedKeyboard(std::initializer_list<KeyEvent> script) : script_(script) {}

  void Add(KeyEvent event) { script_.push_back(event); }
  // A character key with its scan code.
  void AddCharacter(uint8_t character, uint8_t scan = 0, uint8_t shift = 0) {
    script_.push_back(KeyEvent{KeyEvent::Key, character, scan, shift});
  }
  // An extended key: character 0, identified by its scan code.
  void AddExtended(uint8_t scan, uint8_t shift = 0) { script_.push_back(KeyEvent{KeyEvent::Key, 0, scan, shift}); }
  std::size_t Remaining() const { return script_.size(); }

  KeyEvent Read() override {
    ++reads;
    if (script_.empty()) {
      exhausted = true;
      return KeyEvent{KeyEvent::Key, '\r', kScanEnter, 0};
    }
    KeyEvent event = script_.front();
    script_.pop_front();
    return event;
  }

  bool Peek(KeyEvent& event) override {
    ++peeks;
    if (script_.empty()) return false;
    event = script_.front();
    return true;
  }

  int reads = 0;
  int peeks = 0;
  bool exhausted = false;

 private:
  std::deque<KeyEvent> script_;
};

}  // namespace dovrin::testing
