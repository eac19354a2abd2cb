// The keyboard of a Linux terminal as a PC keyboard: reads the terminal's
// bytes from the session's input descriptor (terminal_session.h), turns
// them into PC key events through the KeyDecoder and wakes with a Resize
// event when the session asks for a repaint (window resized, continued).
// On construction it hands the session the keyboard modes to switch on when
// the session takes over the terminal (and off on every way out):
// application keypad, Alt as an ESC prefix, modifyOtherKeys and, when the
// terminal answers the query for it, the kitty keyboard protocol.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace dovrin {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard();
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  KeyEvent Read() override;
  bool Peek(KeyEvent& event) override;

  // Milliseconds a lone ESC waits for a following byte ($ESCDELAY, 25).
  int EscDelay() const { return escDelay_; }

 private:
  // Runs once, at the first read: asks for the kitty protocol, sets it on.
  void ProbeOnce();
  // The next complete event (a Resize when the session's wake-up
  // descriptor is readable), waiting at most timeoutMs (-1: no limit) for
  // bytes; a partial sequence waits the ESC delay. False on timeout or when
  // no input can come any more.
  bool NextEvent(KeyEvent& event, int timeoutMs);

  KeyDecoder decoder_;
  std::vector<KeyEvent> waiting_;  // decoded but not yet taken
  int escDelay_ = 25;
  bool probed_ = false;
  bool endOfInput_ = false;
};

}  // namespace dovrin
