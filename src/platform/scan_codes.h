// PC keyboard scan codes: which key an event comes from, beside its
// character code. A key held with Shift, Ctrl or Alt may have a scan code
// of its own (Ctrl+Left is not Left); the names say which.
#pragma once
#include <cstdint>

namespace dovrin {

enum PcScanCode : uint8_t {
  kScanEsc = 0x01,
  kScanDigit1 = 0x02,  // the digit row: 1 to 9, 0, "-", "=" are 0x02 to 0x0D
  kScanDigit2 = 0x03,
  kScanDigit6 = 0x07,
  kScanMinus = 0x0C,
  kScanEquals = 0x0D,
  kScanBackspace = 0x0E,
  kScanTab = 0x0F,  // also Shift+Tab (Back-tab) as an extended key
  kScanQ = 0x10,    // the first letter of the rows Q to P, A to L, Z to M
  kScanAltW = 0x11,
  kScanLeftBracket = 0x1A,   // "[", and Ctrl+[
  kScanRightBracket = 0x1B,  // "]", and Ctrl+]
  kScanEnter = 0x1C,
  kScanA = 0x1E,
  kScanAltD = 0x20,
  kScanAltF = 0x21,
  kScanBackslash = 0x2B,
  kScanAltN = 0x31,
  kScanKeypadStar = 0x37,
  kScanSpace = 0x39,
  kScanF1 = 0x3B,  // F1 to F10: 0x3B to 0x44
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanKeypadMinus = 0x4A,
  kScanLeft = 0x4B,
  kScanKeypad5 = 0x4C,
  kScanRight = 0x4D,
  kScanKeypadPlus = 0x4E,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanIns = 0x52,
  kScanDel = 0x53,
  kScanShiftF1 = 0x54,  // Shift+F1 to Shift+F10: 0x54 to 0x5D
  kScanCtrlF1 = 0x5E,   // Ctrl+F1 to Ctrl+F10: 0x5E to 0x67
  kScanAltF1 = 0x68,    // Alt+F1 to Alt+F10: 0x68 to 0x71
  kScanAltF10 = 0x71,
  kScanCtrlPrtSc = 0x72,
  kScanCtrlLeft = 0x73,
  kScanCtrlRight = 0x74,
  kScanCtrlEnd = 0x75,
  kScanCtrlPgDn = 0x76,
  kScanCtrlHome = 0x77,
  kScanAlt1 = 0x78,  // Alt with the digit row: 0x78 to 0x83
  kScanCtrlPgUp = 0x84,
  kScanF11 = 0x85,
  kScanF12 = 0x86,
  kScanCtrlKeypadMinus = 0x8E,
  kScanCtrlKeypadPlus = 0x90,
  kScanCtrlTab = 0x94,
  kScanCtrlKeypadStar = 0x96,
  kScanAltTab = 0xA5,
};

// The scan code of Fn (n = 1 to 10) alone and with Shift, Ctrl, Alt.
constexpr uint8_t ScanF(int n) { return static_cast<uint8_t>(kScanF1 + n - 1); }
constexpr uint8_t ScanShiftF(int n) { return static_cast<uint8_t>(kScanShiftF1 + n - 1); }
constexpr uint8_t ScanCtrlF(int n) { return static_cast<uint8_t>(kScanCtrlF1 + n - 1); }
constexpr uint8_t ScanAltF(int n) { return static_cast<uint8_t>(kScanAltF1 + n - 1); }

}  // namespace dovrin
