// The key codes field entry leaves in MapControl::keyCode when a key ends
// the entry (and the keyboard peek when it finds one). They are what the
// forms act on: Enter, the forty function keys with their shifts, the keys
// of the key table.
#pragma once
#include <cstdint>

namespace dovrin {

constexpr int16_t kKeyEnter = 0;  // Enter, keypad Enter, Ctrl+M

// F1 to F10 give 1 to 10; with Shift 11 to 20 (F11 and F12 give 11 and
// 12 too), with Ctrl 21 to 30, with Alt 31 to 40.
constexpr int16_t kKeyF1 = 1;
constexpr int16_t kKeyF2 = 2;
constexpr int16_t kKeyF3 = 3;
constexpr int16_t kKeyF4 = 4;
constexpr int16_t kKeyF5 = 5;
constexpr int16_t kKeyF6 = 6;
constexpr int16_t kKeyF7 = 7;
constexpr int16_t kKeyF8 = 8;
constexpr int16_t kKeyF9 = 9;
constexpr int16_t kKeyF10 = 10;
constexpr int kFunctionKeys = 10;  // F1 to F10 in each shift group
constexpr int16_t kKeyShiftF1 = 11;
constexpr int16_t kKeyCtrlF1 = 21;
constexpr int16_t kKeyAltF1 = 31;
constexpr int16_t kKeyAltF10 = 40;  // the last function key code

// Fn (n = 1 to 10) in each shift group.
constexpr int16_t KeyF(int n) { return static_cast<int16_t>(kKeyF1 + n - 1); }
constexpr int16_t KeyShiftF(int n) { return static_cast<int16_t>(kKeyShiftF1 + n - 1); }
constexpr int16_t KeyCtrlF(int n) { return static_cast<int16_t>(kKeyCtrlF1 + n - 1); }
constexpr int16_t KeyAltF(int n) { return static_cast<int16_t>(kKeyAltF1 + n - 1); }
constexpr bool IsFunctionKey(int keyCode) { return keyCode >= kKeyF1 && keyCode <= kKeyAltF10; }

// The keys of the built-in key table.
constexpr int16_t kKeyPgUp = 100;  // PgUp, Shift+PgUp
constexpr int16_t kKeyPgDn = 101;  // PgDn, Shift+PgDn
constexpr int16_t kKeyCtrlPgUp = 102;
constexpr int16_t kKeyCtrlPgDn = 103;
constexpr int16_t kKeyShiftIns = 104;  // not in the short key table
constexpr int16_t kKeyShiftDel = 105;  // not in the short key table

constexpr int16_t kKeyNone = -4;    // keyCode after a peek that found no key
constexpr int16_t kKeyEscape = -5;  // keyCode after kFunctionPeekEscape took an Esc

}  // namespace dovrin
