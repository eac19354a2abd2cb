// Key events as a PC keyboard reports them: character code, scan code and
// shift state. The real keyboard decodes a Linux terminal's bytes into
// these; tests script them.
#pragma once
#include <cstdint>

namespace dovrin {

enum ShiftState : uint8_t {
  kShiftHeld = 0x01,
  kCtrlHeld = 0x04,
  kAltHeld = 0x08,
};

// Character 0 with scan code 0 is a key the PC keyboard has no identity
// for (a typed character outside code page 437, say): the handler beeps.
struct KeyEvent {
  enum Kind : uint8_t { Key, Resize } kind = Key;
  uint8_t character = 0;  // 0 or 0xE0 for extended keys
  uint8_t scan = 0;
  uint8_t shift = 0;  // ShiftState bits

  bool operator==(const KeyEvent&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next event. A terminal resize wakes it with kind Resize.
  virtual KeyEvent Read() = 0;
  // True and the event when one is waiting, without taking it.
  virtual bool Peek(KeyEvent& event) = 0;
};

}  // namespace dovrin
