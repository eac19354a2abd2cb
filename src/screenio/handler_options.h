// The screen handler's user options. They are applied once, at the first
// call, before the display configuration is read; the defaults are what a
// run without any options gets. The user sets them in the environment
// variable $WSOPT (dollar sign included); ParseHandlerOptions reads its
// value and depends on nothing else, so any string can be fed to it.
#pragma once
#include <cstdint>
#include <string_view>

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
  bool insertMode = false;  // start in insert mode
  uint8_t defaultAttribute = 0x0F;
  uint8_t highlightAttribute = 0x47;
  uint8_t defaultFill = 0xFE;
  bool spaceWord = false;     // every character but space is a word character
  bool wordStop = false;      // copy and case change stop at the word's end
  bool keypadTyping = false;  // keypad + and - type their characters
  bool noShell = false;       // Esc Esc only beeps
  bool noAutoSkip = false;
  bool tabScreenOrder = false;
  bool homeScreenOrder = false;
  bool shortKeyTable = false;  // Shift+Ins and Shift+Del are editing keys

  bool operator==(const HandlerOptions&) const = default;
};

// The two builds of the handler: the shared library the program loads, and
// the DOS build linked into the program itself, which beeps, copies,
// captures and ends on Ctrl+C its own way.
enum class HandlerBuild : uint8_t { Library, Dos };

// The options a $WSOPT value sets, from left to right, starting from the
// defaults. Tokens are cut at spaces and commas; a token is recognised by
// its length and first two characters, letters in either case; anything
// else, and a hexadecimal option with a bad digit, is ignored.
HandlerOptions ParseHandlerOptions(std::string_view value);

// The options of this process's environment: $WSOPT, or WSOPT when $WSOPT
// is not set (most shells cannot export a name with a dollar sign).
HandlerOptions HandlerOptionsFromEnvironment();

}  // namespace dovrin
