// The screen handler's user options. They are applied once, at the first
// call, before the display configuration is read; the defaults are what a
// run without any options gets.
#pragma once
#include <cstdint>

namespace dovrin {

struct HandlerOptions {
  // Display kind and rows: from the console unless an option names one.
  enum class Display : uint8_t {
    FromConsole,
    Monochrome25,    // monochrome, 25 rows
    Colour25,        // colour, 25 rows
    ColourModeRows,  // colour, the console's rows
  };
  Display display = Display::FromConsole;
  bool insertMode = false;            // start in insert mode
  uint8_t defaultAttribute = 0x0F;
  uint8_t highlightAttribute = 0x47;
  uint8_t defaultFill = 0xFE;
  bool spaceWord = false;             // every character but space is a word character
  bool wordStop = false;              // copy and case change stop at the word's end
  bool keypadTyping = false;          // keypad + and - type their characters
  bool noShell = false;               // Esc Esc only beeps
  bool noAutoSkip = false;
  bool tabScreenOrder = false;
  bool homeScreenOrder = false;
  bool shortKeyTable = false;         // Shift+Ins and Shift+Del are editing keys
};

}  // namespace dovrin
