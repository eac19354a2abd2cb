// The screen handler's interface: the five blocks of a screen map, byte for
// byte, and the WSIO entry point that draws them and edits their fields.
// Every 16-bit number in the blocks is big-endian (BigEndian16).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/big_endian.h"
#include "screenio/handler_options.h"
#include "screenio/key_codes.h"

namespace dovrin {

// Function bits of MapControl::functions, performed in this order within a call.
enum WsioFunction : uint16_t {
  kFunctionClear = 0x0001,
  kFunctionDisplay = 0x0002,
  kFunctionEntry = 0x0004,
  kFunctionEnd = 0x0008,
  kFunctionBeep = 0x0010,
  kFunctionPeek = 0x0020,
  // A waiting Esc is taken (key code kKeyEscape); any other key stays
  // waiting, nothing typed ahead is lost. For a program that works while
  // the screen is shown (printing) and lets Esc stop it.
  kFunctionPeekEscape = 0x0040,
};

// Field flag bits (FieldEntry::flags, MapControl::backgroundFlags).
enum FieldFlag : uint16_t {
  kLowIntensity = 0x0001,
  kHighlight = 0x0002,
  kBlink = 0x0004,
  kReverse = 0x0008,
  kHidden = 0x0010,
  kUpperCase = 0x0100,
  kNumeric = 0x0200,
  kJustify = 0x0400,
  kShowFill = 0x0800,
  kModified = 0x1000,
  kProtected = 0x2000,
};

// MapControl::options bits.
enum MapOption : uint16_t {
  kOptionColourA = 0x0002,
  kOptionColourB = 0x0004,  // both A and B: per-field colours
  kOptionScreenOrder = 0x0200,
  kOptionNoAutoSkip = 0x0400,
};

// Block 1: the control block.
struct MapControl {
  BigEndian16 functions;         // 0
  BigEndian16 mapRows;           // 2
  BigEndian16 mapColumns;        // 4
  BigEndian16 origin;            // 6
  BigEndian16 firstField;        // 8
  BigEndian16 lastField;         // 10
  BigEndian16 keyCode;           // 12 (signed)
  BigEndian16 cursor;            // 14 (signed: -1 outside the map area)
  BigEndian16 editCount;         // 16
  BigEndian16 clearOnDisplay;    // 18
  BigEndian16 setOnEdit;         // 20
  BigEndian16 clearAfterEntry;   // 22
  BigEndian16 fillCharacter;     // 24 (the low byte, offset 25, is the fill)
  BigEndian16 tabStops[10];      // 26
  char level;                    // 46
  char unused47;                 // 47
  BigEndian16 backgroundFlags;   // 48
  BigEndian16 backgroundColour;  // 50
  BigEndian16 options;           // 52
  unsigned char unused54[4];     // 54
  BigEndian16 windowId;          // 58
  unsigned char unused60[6];     // 60
};
static_assert(sizeof(MapControl) == 66);
static_assert(offsetof(MapControl, keyCode) == 12);
static_assert(offsetof(MapControl, tabStops) == 26);
static_assert(offsetof(MapControl, level) == 46);
static_assert(offsetof(MapControl, backgroundFlags) == 48);
static_assert(offsetof(MapControl, options) == 52);
static_assert(offsetof(MapControl, windowId) == 58);

// Block 2: one entry per field.
struct FieldEntry {
  BigEndian16 start;  // map position of the first character, before origin
  BigEndian16 length;
  BigEndian16 flags;
};
static_assert(sizeof(FieldEntry) == 6);

// Block 5: 32 palette words; the low byte is foreground * 16 + background.
struct Palette {
  BigEndian16 entries[32];
};
static_assert(sizeof(Palette) == 64);

// The displayed attribute of a palette word: colours in the display's own
// order (background high), always with the intensity bit.
inline uint8_t PaletteAttribute(uint16_t word) {
  const uint8_t v = static_cast<uint8_t>(word & 0xFF);
  return static_cast<uint8_t>(((v % 16) * 16 + (v / 16) + 8) & 0xFF);
}

constexpr int kMapRows = 24;
constexpr int kScreenColumns = 80;
constexpr int kMapCells = kMapRows * kScreenColumns;  // 1920
constexpr int kScreenCells = 25 * kScreenColumns;     // 2000

// Which build the process-wide handler behind WSIO behaves as; the program
// that links the handler in as its DOS build says so before its first call.
void SelectHandlerBuild(HandlerBuild build);

}  // namespace dovrin

// Blocks: control, field table, field data, colour-index list (one
// BigEndian16 per field), palette. Returns 0, or a nonzero windowId that
// names no window.
extern "C" int16_t WSIO(void* control, void* fields, void* data, void* colours, void* palette);
