// The text console the screen handler draws on: a mirror of the 25 x 80
// cells (character byte, attribute byte) of which byte ranges are shown,
// the cursor, two cursor shapes, a full clear, the display kind, a tone.
// The real one drives a Linux terminal; tests use a fake that records.
#pragma once
#include <cstdint>

namespace dovrin {

enum class DisplayKind { Colour, Monochrome };
enum class CursorShape { Normal, Insert };

class Console {
 public:
  virtual ~Console() = default;
  // Called once, at the handler's first call: take over the terminal.
  virtual void Start() = 0;
  virtual DisplayKind Kind() const = 0;
  // Lines of the physical screen, at least 25.
  virtual int Rows() const = 0;
  // Shows bytes [offset, offset + length) of the handler's 4000-byte screen
  // image (character byte, attribute byte per cell, row by row); only cells
  // the terminal does not already show are sent.
  virtual void Show(const uint8_t* image, int offset, int length) = 0;
  virtual void SetCursorPosition(int row, int column) = 0;  // 0-based
  virtual void SetCursorShape(CursorShape shape) = 0;
  // Clears the whole screen to one cell value.
  virtual void Clear(uint8_t character, uint8_t attribute) = 0;
  virtual void Beep() = 0;
  // True once when the screen's contents were lost or its size changed
  // (resize, return from a stop) and everything must be drawn again. The
  // size is read again at every call, so a resize nobody signalled counts.
  virtual bool TakeRepaintRequest() = 0;
  // The display kind the handler settled on (an option may name another
  // than Kind()); the attributes it sends are drawn for that kind.
  virtual void UseKind(DisplayKind) {}
  // Gives the terminal back as it was before the program started, and
  // takes it again (around a command shell). After TakeBack nothing
  // drawn before is known to be shown.
  virtual void GiveBack() {}
  virtual void TakeBack() {}
};

}  // namespace dovrin
