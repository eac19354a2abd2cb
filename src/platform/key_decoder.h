// Terminal input bytes -> PC key events. The sequences that xterm, tmux,
// urxvt, the Linux console, PuTTY and kitty send are data (key_decoder.cpp);
// this class only holds the bytes that have arrived and matches them. It
// does no I/O and keeps no clock: its owner feeds it what read() returned,
// calls Expire() when the ESC delay passed without more bytes and tells it
// which terminal it reads from (DecoderSettings).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace dovrin {

// Terminals that give the same bytes different meanings. Xterm stands for
// every terminal that sends what xterm sends (tmux, urxvt, kitty ...).
// LinuxConsole and Putty take SS3 l, S, R, Q as the keypad's + - * / (so
// SS3 Q, R, S are no F2 to F4 there); PuTTY also sends Ctrl+Left and
// Ctrl+Right as SS3 D and SS3 C.
enum class TerminalKind : uint8_t { Xterm, LinuxConsole, Putty };

// The terminal from its TERM value and its answer to the device-attributes
// request (the parameters between "CSI ?" and "c", empty when none came):
// TERM=linux* is the Linux console, TERM=putty* PuTTY, and so is an
// xterm* TERM whose terminal answers "6" (a VT102), as PuTTY does while it
// calls itself xterm; a real xterm answers otherwise.
TerminalKind RecogniseTerminal(const char* term, const std::string& deviceAttributes);

struct DecoderSettings {
  // The terminal's erase character (termios VERASE): it is Backspace, the
  // other of 0x08 and 0x7F is Ctrl+Backspace.
  uint8_t erase = 0x7F;
  // The Linux console also sends ESC Tab for Shift+Tab and CSI 25~ to 34~
  // for Shift+F1 to Shift+F8 (kbd keymaps).
  TerminalKind terminal = TerminalKind::Xterm;
  // The terminal speaks UTF-8; otherwise a byte 0x80 to 0xFF is the CP437
  // character itself, as the screen draws it.
  bool utf8 = true;
  // TERM, when the terminal is to be recognised again by its
  // device-attributes answer: the bytes after the answer are read as the
  // terminal RecogniseTerminal names (PuTTY under TERM=xterm).
  std::string term;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(DecoderSettings settings = {});

  void Feed(const uint8_t* bytes, std::size_t count);
  void Feed(const std::string& bytes) { Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
  // The next complete key event, in arrival order.
  bool Next(KeyEvent& event);
  // True when bytes are held that are the start of something longer (a
  // lone ESC, a cut-off sequence or UTF-8 character): more bytes or Expire().
  bool Waiting() const { return !pending_.empty(); }
  // No more bytes came in time: a lone ESC is the Esc key, a cut-off
  // sequence is dropped, a cut-off UTF-8 character is refused.
  void Expire();

  // Answers of the terminal to the keyboard-protocol probe. They are never
  // keys; the decoder notes them.
  bool KittyAnswered() const { return kittyAnswered_; }
  bool DeviceAttributesAnswered() const { return attributesAnswered_; }
  // The parameters of the device-attributes answer ("6", "64;1;2").
  const std::string& DeviceAttributes() const { return attributes_; }

  const DecoderSettings& Settings() const { return settings_; }

 private:
  enum class Outcome { Done, NeedMore };
  // Decodes from the start of pending_; on Done, `used` bytes are consumed
  // (possibly with no event: a dropped sequence or a reply).
  Outcome DecodeOne(bool expired, std::size_t& used);
  Outcome DecodeEscape(bool expired, std::size_t& used);
  Outcome DecodeUtf8(bool expired, std::size_t& used);
  void Emit(const KeyEvent& event) { events_.push_back(event); }
  void Run(bool expired);

  DecoderSettings settings_;
  std::string pending_;          // bytes not yet decoded
  std::deque<KeyEvent> events_;  // decoded, not yet taken
  bool kittyAnswered_ = false;
  bool attributesAnswered_ = false;
  std::string attributes_;
};

}  // namespace dovrin
