// Terminal input bytes -> PC key events.
//
// Two tables carry the knowledge. kSequences lists every escape sequence
// the terminals send for keys, as text with placeholders: '_' stands for
// the xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4, kitty adds
// more bits and an optional ":event" part), '#' for a key number (the
// character of modifyOtherKeys and kitty's CSI u forms). kPcKeys gives each
// terminal key its PC identity: the character and scan code plain, with
// Shift, with Ctrl and with Alt, as the PC's BIOS reports them. Characters
// (typed, with Ctrl or Alt, or named by a CSI u form) go through CharKey,
// which knows the PC's main-row scan codes.
//
// Matching runs over the held bytes against every template: a complete
// match is a key, a match cut off by the end of the bytes waits for more
// (or for Expire), and a sequence no template knows is dropped whole once
// its final byte has arrived.
#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/code_page_437.h"
#include "platform/scan_codes.h"

namespace dovrin {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Of a device-attributes answer, this many parameter bytes are kept.
constexpr std::size_t kAttributesKept = 64;

// Modifier bits as terminals count them (the parameter minus 1).
enum TermMods : uint8_t { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

uint8_t PcShiftBits(uint8_t mods) {
  uint8_t bits = 0;
  if (mods & kModShift) bits |= kShiftHeld;
  if (mods & kModAlt) bits |= kAltHeld;
  if (mods & kModCtrl) bits |= kCtrlHeld;
  return bits;
}

// clang-format off
// Keys that are not characters, plus Char (the key number is a character
// or a kitty key code) and Drop (a key the PC never reports).
enum class TermKey : uint8_t {
  Up, Down, Left, Right, Home, End, Ins, Del, PgUp, PgDn, Begin,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  BackTab, KpStar, KpMinus, KpPlus, KpSlash, KpEnter, KpDot, KpComma,
  KpEqual, Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  PrintScreen, Unmapped, Char, Drop,
};

// The PC identity of a terminal key. character 0 = extended key; the
// keypad's operator and digit keys are characters unless Ctrl or Alt is
// held, when they become extended keys with the Ctrl or Alt scan code.
struct PcKey {
  TermKey key;
  uint8_t character;
  uint8_t scan;
  uint8_t shiftScan;
  uint8_t ctrlScan;
  uint8_t altScan;
};

constexpr PcKey kPcKeys[] = {
    {TermKey::Up, 0, 0x48, 0x48, 0x8D, 0x98},
    {TermKey::Down, 0, 0x50, 0x50, 0x91, 0xA0},
    {TermKey::Left, 0, 0x4B, 0x4B, 0x73, 0x9B},
    {TermKey::Right, 0, 0x4D, 0x4D, 0x74, 0x9D},
    {TermKey::Home, 0, 0x47, 0x47, 0x77, 0x97},
    {TermKey::End, 0, 0x4F, 0x4F, 0x75, 0x9F},
    {TermKey::Ins, 0, 0x52, 0x52, 0x92, 0xA2},
    {TermKey::Del, 0, 0x53, 0x53, 0x93, 0xA3},
    {TermKey::PgUp, 0, 0x49, 0x49, 0x84, 0x99},
    {TermKey::PgDn, 0, 0x51, 0x51, 0x76, 0xA1},
    {TermKey::Begin, 0, 0x4C, 0x4C, 0x8F, 0x4C},
    {TermKey::F1, 0, 0x3B, 0x54, 0x5E, 0x68},
    {TermKey::F2, 0, 0x3C, 0x55, 0x5F, 0x69},
    {TermKey::F3, 0, 0x3D, 0x56, 0x60, 0x6A},
    {TermKey::F4, 0, 0x3E, 0x57, 0x61, 0x6B},
    {TermKey::F5, 0, 0x3F, 0x58, 0x62, 0x6C},
    {TermKey::F6, 0, 0x40, 0x59, 0x63, 0x6D},
    {TermKey::F7, 0, 0x41, 0x5A, 0x64, 0x6E},
    {TermKey::F8, 0, 0x42, 0x5B, 0x65, 0x6F},
    {TermKey::F9, 0, 0x43, 0x5C, 0x66, 0x70},
    {TermKey::F10, 0, 0x44, 0x5D, 0x67, 0x71},
    {TermKey::F11, 0, 0x85, 0x87, 0x89, 0x8B},
    {TermKey::F12, 0, 0x86, 0x88, 0x8A, 0x8C},
    {TermKey::BackTab, 0, 0x0F, 0x0F, 0x94, 0xA5},
    {TermKey::KpStar, '*', 0x37, 0x37, 0x96, 0x37},
    {TermKey::KpMinus, '-', 0x4A, 0x4A, 0x8E, 0x4A},
    {TermKey::KpPlus, '+', 0x4E, 0x4E, 0x90, 0x4E},
    {TermKey::KpSlash, '/', 0xE0, 0xE0, 0x95, 0xA4},
    {TermKey::KpEnter, 0x0D, 0xE0, 0xE0, 0xE0, 0xA6},
    {TermKey::KpDot, '.', 0x53, 0x53, 0x93, 0x53},
    {TermKey::KpComma, ',', 0x53, 0x53, 0x93, 0x53},
    {TermKey::KpEqual, '=', 0x0D, 0x0D, 0x0D, 0x83},
    {TermKey::Kp0, '0', 0x52, 0x52, 0x92, 0x52},
    {TermKey::Kp1, '1', 0x4F, 0x4F, 0x75, 0x4F},
    {TermKey::Kp2, '2', 0x50, 0x50, 0x91, 0x50},
    {TermKey::Kp3, '3', 0x51, 0x51, 0x76, 0x51},
    {TermKey::Kp4, '4', 0x4B, 0x4B, 0x73, 0x4B},
    {TermKey::Kp5, '5', 0x4C, 0x4C, 0x8F, 0x4C},
    {TermKey::Kp6, '6', 0x4D, 0x4D, 0x74, 0x4D},
    {TermKey::Kp7, '7', 0x47, 0x47, 0x77, 0x47},
    {TermKey::Kp8, '8', 0x48, 0x48, 0x8D, 0x48},
    {TermKey::Kp9, '9', 0x49, 0x49, 0x84, 0x49},
};

// Which terminals a sequence belongs to, where they disagree: a set of
// TerminalKind bits.
enum Profile : uint8_t {
  kXterm = 1 << static_cast<int>(TerminalKind::Xterm),
  kLinux = 1 << static_cast<int>(TerminalKind::LinuxConsole),
  kPutty = 1 << static_cast<int>(TerminalKind::Putty),
  kAny = kXterm | kLinux | kPutty,
};

struct Sequence {
  const char* bytes;   // '_' modifier parameter, '#' key number
  TermKey key;
  uint8_t mods;        // modifiers the sequence itself stands for
  uint8_t profile = kAny;
};

// Every key sequence of xterm (normal and application modes), tmux, urxvt,
// the Linux console, PuTTY, modifyOtherKeys and the kitty protocol. The tilde
// keys (CSI n ~) come from kTildeKeys below, in all their modifier forms.
constexpr Sequence kSequences[] = {
    // Cursor keys, Home, End, keypad 5: CSI and SS3, with modifiers.
    {"\033[A", TermKey::Up, 0}, {"\033[1;_A", TermKey::Up, 0},
    {"\033[B", TermKey::Down, 0}, {"\033[1;_B", TermKey::Down, 0},
    {"\033[C", TermKey::Right, 0}, {"\033[1;_C", TermKey::Right, 0},
    {"\033[D", TermKey::Left, 0}, {"\033[1;_D", TermKey::Left, 0},
    {"\033[H", TermKey::Home, 0}, {"\033[1;_H", TermKey::Home, 0},
    {"\033[F", TermKey::End, 0}, {"\033[1;_F", TermKey::End, 0},
    {"\033[E", TermKey::Begin, 0}, {"\033[1;_E", TermKey::Begin, 0},
    {"\033OA", TermKey::Up, 0}, {"\033OB", TermKey::Down, 0},
    {"\033OC", TermKey::Right, 0, kXterm | kLinux}, {"\033OD", TermKey::Left, 0, kXterm | kLinux},
    // PuTTY (cursor keys in normal mode, as the program leaves them):
    // Ctrl+arrows are SS3.
    {"\033OC", TermKey::Right, kModCtrl, kPutty}, {"\033OD", TermKey::Left, kModCtrl, kPutty},
    {"\033OH", TermKey::Home, 0}, {"\033OF", TermKey::End, 0},
    {"\033OE", TermKey::Begin, 0},
    // urxvt: Shift+arrows CSI a-d, Ctrl+arrows SS3 a-d.
    {"\033[a", TermKey::Up, kModShift}, {"\033[b", TermKey::Down, kModShift},
    {"\033[c", TermKey::Right, kModShift}, {"\033[d", TermKey::Left, kModShift},
    {"\033Oa", TermKey::Up, kModCtrl}, {"\033Ob", TermKey::Down, kModCtrl},
    {"\033Oc", TermKey::Right, kModCtrl}, {"\033Od", TermKey::Left, kModCtrl},
    // F1 to F4: SS3 (xterm, tmux), CSI (kitty up to 0.26), with modifiers.
    // SS3 P stays F1 everywhere: it is NumLock on PuTTY's and the Linux
    // console's keypad, which the PC never reports, and F1 in PuTTY's
    // "Xterm R6" mode.
    {"\033OP", TermKey::F1, 0}, {"\033[P", TermKey::F1, 0}, {"\033[1;_P", TermKey::F1, 0},
    {"\033O_P", TermKey::F1, 0},
    {"\033OQ", TermKey::F2, 0, kXterm}, {"\033[Q", TermKey::F2, 0},
    {"\033[1;_Q", TermKey::F2, 0}, {"\033O_Q", TermKey::F2, 0},
    // CSI 1;5R is also a cursor-position report; the program never asks
    // for one, so it is Ctrl+F3.
    {"\033OR", TermKey::F3, 0, kXterm}, {"\033[R", TermKey::F3, 0},
    {"\033[1;_R", TermKey::F3, 0}, {"\033O_R", TermKey::F3, 0},
    {"\033OS", TermKey::F4, 0, kXterm}, {"\033[S", TermKey::F4, 0},
    {"\033[1;_S", TermKey::F4, 0}, {"\033O_S", TermKey::F4, 0},
    // Linux console F1 to F5.
    {"\033[[A", TermKey::F1, 0}, {"\033[[B", TermKey::F2, 0}, {"\033[[C", TermKey::F3, 0},
    {"\033[[D", TermKey::F4, 0}, {"\033[[E", TermKey::F5, 0},
    // Shift+Tab: legacy, modifyOtherKeys and kitty forms (the last two
    // arrive through the '#' forms as character 9 with Shift).
    {"\033[Z", TermKey::BackTab, kModShift}, {"\033[1;_Z", TermKey::BackTab, kModShift},
    // Application keypad: xterm, tmux, urxvt (with modifiers: SS3 5 k).
    {"\033Oj", TermKey::KpStar, 0}, {"\033O_j", TermKey::KpStar, 0},
    {"\033Ok", TermKey::KpPlus, 0}, {"\033O_k", TermKey::KpPlus, 0},
    {"\033Ol", TermKey::KpComma, 0, kXterm}, {"\033O_l", TermKey::KpComma, 0, kXterm},
    {"\033Om", TermKey::KpMinus, 0}, {"\033O_m", TermKey::KpMinus, 0},
    {"\033On", TermKey::KpDot, 0}, {"\033O_n", TermKey::KpDot, 0},
    {"\033Oo", TermKey::KpSlash, 0}, {"\033O_o", TermKey::KpSlash, 0},
    {"\033OM", TermKey::KpEnter, 0}, {"\033O_M", TermKey::KpEnter, 0},
    {"\033OX", TermKey::KpEqual, 0},
    {"\033Op", TermKey::Kp0, 0}, {"\033Oq", TermKey::Kp1, 0}, {"\033Or", TermKey::Kp2, 0},
    {"\033Os", TermKey::Kp3, 0}, {"\033Ot", TermKey::Kp4, 0}, {"\033Ou", TermKey::Kp5, 0},
    {"\033Ov", TermKey::Kp6, 0}, {"\033Ow", TermKey::Kp7, 0}, {"\033Ox", TermKey::Kp8, 0},
    {"\033Oy", TermKey::Kp9, 0},
    // Application keypad of the Linux console and of PuTTY's default
    // "ESC [n~" mode: + - * / are SS3 l, S, R, Q.
    {"\033Ol", TermKey::KpPlus, 0, kLinux | kPutty}, {"\033OS", TermKey::KpMinus, 0, kLinux | kPutty},
    {"\033OR", TermKey::KpStar, 0, kLinux | kPutty}, {"\033OQ", TermKey::KpSlash, 0, kLinux | kPutty},
    // modifyOtherKeys (CSI 27;m;c~, and its CSI c;m u form) and kitty.
    {"\033[27;_;#~", TermKey::Char, 0},
    {"\033[#u", TermKey::Char, 0},
    {"\033[#;_u", TermKey::Char, 0},
};

// CSI n ~ keys and their forms: "~", ";m~" and urxvt's "^" (Ctrl),
// "$" (Shift), "@" (Ctrl+Shift).
struct TildeKey {
  const char* number;
  TermKey key;
  uint8_t mods;
  uint8_t profile = kAny;
};

constexpr TildeKey kTildeKeys[] = {
    {"1", TermKey::Home, 0}, {"2", TermKey::Ins, 0}, {"3", TermKey::Del, 0},
    {"4", TermKey::End, 0}, {"5", TermKey::PgUp, 0}, {"6", TermKey::PgDn, 0},
    {"7", TermKey::Home, 0}, {"8", TermKey::End, 0},
    {"11", TermKey::F1, 0}, {"12", TermKey::F2, 0}, {"13", TermKey::F3, 0},
    {"14", TermKey::F4, 0}, {"15", TermKey::F5, 0}, {"17", TermKey::F6, 0},
    {"18", TermKey::F7, 0}, {"19", TermKey::F8, 0}, {"20", TermKey::F9, 0},
    {"21", TermKey::F10, 0}, {"23", TermKey::F11, 0}, {"24", TermKey::F12, 0},
    // urxvt, PuTTY and the kernel's own keymap: Shift+F3 to Shift+F10
    // (Shift+F1 and Shift+F2 are 23~ and 24~, the same as F11 and F12,
    // which give the same key codes).
    {"25", TermKey::F3, kModShift, kXterm | kPutty}, {"26", TermKey::F4, kModShift, kXterm | kPutty},
    {"28", TermKey::F5, kModShift, kXterm | kPutty}, {"29", TermKey::F6, kModShift, kXterm | kPutty},
    {"31", TermKey::F7, kModShift, kXterm | kPutty}, {"32", TermKey::F8, kModShift, kXterm | kPutty},
    {"33", TermKey::F9, kModShift, kXterm | kPutty}, {"34", TermKey::F10, kModShift, kXterm | kPutty},
    // The Linux console with kbd's keymaps: Shift+F1 to Shift+F8.
    {"25", TermKey::F1, kModShift, kLinux}, {"26", TermKey::F2, kModShift, kLinux},
    {"28", TermKey::F3, kModShift, kLinux}, {"29", TermKey::F4, kModShift, kLinux},
    {"31", TermKey::F5, kModShift, kLinux}, {"32", TermKey::F6, kModShift, kLinux},
    {"33", TermKey::F7, kModShift, kLinux}, {"34", TermKey::F8, kModShift, kLinux},
};

struct TildeForm {
  const char* suffix;
  uint8_t mods;
};
constexpr TildeForm kTildeForms[] = {
    {"~", 0}, {";_~", 0}, {"^", kModCtrl}, {"$", kModShift}, {"@", kModCtrl | kModShift},
};

// kitty's functional keys in the private-use area.
struct KittyKey {
  uint32_t code;
  TermKey key;
};
constexpr KittyKey kKittyKeys[] = {
    {57361, TermKey::PrintScreen},
    {57399, TermKey::Kp0}, {57400, TermKey::Kp1}, {57401, TermKey::Kp2},
    {57402, TermKey::Kp3}, {57403, TermKey::Kp4}, {57404, TermKey::Kp5},
    {57405, TermKey::Kp6}, {57406, TermKey::Kp7}, {57407, TermKey::Kp8},
    {57408, TermKey::Kp9}, {57409, TermKey::KpDot}, {57410, TermKey::KpSlash},
    {57411, TermKey::KpStar}, {57412, TermKey::KpMinus}, {57413, TermKey::KpPlus},
    {57414, TermKey::KpEnter}, {57415, TermKey::KpEqual}, {57416, TermKey::KpComma},
    {57417, TermKey::Left}, {57418, TermKey::Right}, {57419, TermKey::Up},
    {57420, TermKey::Down}, {57421, TermKey::PgUp}, {57422, TermKey::PgDn},
    {57423, TermKey::Home}, {57424, TermKey::End}, {57425, TermKey::Ins},
    {57426, TermKey::Del}, {57427, TermKey::Begin},
};
constexpr uint32_t kKittyF13 = 57376, kKittyF35 = 57398;
constexpr uint32_t kPrivateUseFirst = 57344, kPrivateUseLast = 63743;
// clang-format on

// The PC's main-row scan code of each ASCII character (US layout); 0 for
// control characters.
constexpr std::array<uint8_t, 128> MakeAsciiScans() {
  std::array<uint8_t, 128> scans{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  const uint8_t first[] = {kScanDigit1, kScanQ, kScanA, kScanBackslash};
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i] != 0; ++i) {
      scans[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
      scans[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
    }
  }
  scans[' '] = kScanSpace;
  return scans;
}
constexpr std::array<uint8_t, 128> kAsciiScans = MakeAsciiScans();

constexpr KeyEvent Key(uint8_t character, uint8_t scan, uint8_t shift = 0) {
  KeyEvent e;
  e.character = character;
  e.scan = scan;
  e.shift = shift;
  return e;
}
constexpr KeyEvent kUnmapped = Key(0, 0);

bool IsLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character key pressed with the given modifiers, as the PC reports it.
// Returns false for a key the PC does not report at all.
bool CharKey(uint32_t c, uint8_t mods, KeyEvent& out) {
  const uint8_t shift = PcShiftBits(mods);
  const bool ctrl = mods & kModCtrl, alt = mods & kModAlt;
  switch (c) {
    case 0x0D:  // Enter
      out = alt ? Key(0, kScanEnter, shift) : Key(ctrl ? 0x0A : 0x0D, kScanEnter, shift);
      return true;
    case 0x09:  // Tab
      if (ctrl) out = Key(0, kScanCtrlTab, shift);
      else if (alt) out = Key(0, kScanAltTab, shift);
      else if (mods & kModShift) out = Key(0, kScanTab, shift);
      else out = Key(0x09, kScanTab, shift);
      return true;
    case 0x1B:  // Esc
      out = alt ? Key(0, kScanEsc, shift) : Key(kEsc, kScanEsc, shift);
      return true;
    case 0x7F:  // Backspace named as a key
    case 0x08: out = alt ? Key(0, kScanBackspace, shift) : Key(ctrl ? 0x7F : 0x08, kScanBackspace, shift); return true;
    default: break;
  }
  if (c >= 0x80) {
    const int byte = UnicodeToCp437(static_cast<char32_t>(c));
    out = (byte < 0 || ctrl || alt) ? kUnmapped : Key(static_cast<uint8_t>(byte), 0, shift);
    return true;
  }
  if (c < 0x20) {  // a control character named as a key number
    out = Key(static_cast<uint8_t>(c), c >= 1 && c <= 26 ? kAsciiScans['a' + c - 1] : 0, shift | kCtrlHeld);
    return true;
  }
  const uint8_t scan = kAsciiScans[c];
  if (alt) {
    // The digit row has scan codes of its own with Alt.
    if (scan >= kScanDigit1 && scan <= kScanEquals)
      out = Key(0, static_cast<uint8_t>(kScanAlt1 + (scan - kScanDigit1)), shift);
    else out = Key(0, scan, shift);
    return true;
  }
  if (ctrl) {
    if (IsLetter(c)) {
      out = Key(static_cast<uint8_t>(c & 0x1F), scan, shift);
      return true;
    }
    switch (c) {
      case '[':
      case '{': out = Key(0x1B, kScanLeftBracket, shift); return true;
      case ']':
      case '}': out = Key(0x1D, kScanRightBracket, shift); return true;
      case '\\':
      case '|': out = Key(0x1C, kScanBackslash, shift); return true;
      case '6':
      case '^': out = Key(0x1E, kScanDigit6, shift); return true;
      case '-':
      case '_': out = Key(0x1F, kScanMinus, shift); return true;
      case '2':
      case '@': out = Key(0x00, kScanDigit2, shift); return true;
      case ' ': out = Key(0x20, kScanSpace, shift); return true;
      default: out = kUnmapped; return true;
    }
  }
  uint8_t character = static_cast<uint8_t>(c);
  if ((mods & kModShift) && c >= 'a' && c <= 'z') character = static_cast<uint8_t>(c - 0x20);
  out = Key(character, scan, shift);
  return true;
}

// A terminal key with modifiers as the PC reports it; false: no event.
bool TermKeyEvent(TermKey key, uint8_t mods, KeyEvent& out) {
  if (key == TermKey::Drop) return false;
  if (key == TermKey::Unmapped) {
    out = kUnmapped;
    return true;
  }
  const uint8_t shift = PcShiftBits(mods);
  if (key == TermKey::PrintScreen) {
    // Only Ctrl+PrtSc is a key on the PC; PrtSc itself prints the screen.
    if (!(mods & kModCtrl)) return false;
    out = Key(0, kScanCtrlPrtSc, shift);
    return true;
  }
  for (const PcKey& k : kPcKeys) {
    if (k.key != key) continue;
    if (mods & kModCtrl) {
      out = (key == TermKey::KpEnter) ? Key(0x0A, k.ctrlScan, shift) : Key(0, k.ctrlScan, shift);
    } else if (mods & kModAlt) {
      out = Key(0, k.altScan, shift);
    } else if (mods & kModShift) {
      out = Key(k.character, k.shiftScan, shift);
    } else {
      out = Key(k.character, k.scan, shift);
    }
    return true;
  }
  return false;
}

// A key number of a CSI u or modifyOtherKeys form.
bool NumberedKeyEvent(uint32_t code, uint8_t mods, KeyEvent& out) {
  if (code >= kPrivateUseFirst && code <= kPrivateUseLast) {
    for (const KittyKey& k : kKittyKeys) {
      if (k.code == code) return TermKeyEvent(k.key, mods, out);
    }
    if (code >= kKittyF13 && code <= kKittyF35) {
      out = kUnmapped;
      return true;
    }
    return false;  // lock, media and modifier keys: nothing on the PC
  }
  if (code > 0x10FFFF) return false;
  return CharKey(code, mods, out);
}

// A plain byte below 0x80 that is not ESC.
KeyEvent ByteKey(uint8_t b, uint8_t erase) {
  const uint8_t backspace = (erase == 0x08 || erase == 0x7F) ? erase : 0x7F;
  const uint8_t otherBackspace = backspace == 0x7F ? 0x08 : 0x7F;
  if (b == erase || b == backspace) return Key(0x08, kScanBackspace);
  if (b == otherBackspace) return Key(0x7F, kScanBackspace, kCtrlHeld);
  switch (b) {
    case 0x0D: return Key(0x0D, kScanEnter);
    case 0x0A: return Key(0x0A, kScanEnter, kCtrlHeld);
    case 0x09: return Key(0x09, kScanTab);
    case 0x00: return Key(0x00, kScanDigit2, kCtrlHeld);
    case 0x1C: return Key(0x1C, kScanBackslash, kCtrlHeld);
    case 0x1D: return Key(0x1D, kScanRightBracket, kCtrlHeld);
    case 0x1E: return Key(0x1E, kScanDigit6, kCtrlHeld);
    case 0x1F: return Key(0x1F, kScanMinus, kCtrlHeld);
    default: break;
  }
  if (b < 0x20) return Key(b, kAsciiScans['a' + b - 1], kCtrlHeld);
  KeyEvent e;
  CharKey(b, 0, e);
  return e;
}

// ---- template matching ----

enum class Match { None, Partial, Full };

struct MatchResult {
  Match match = Match::None;
  std::size_t length = 0;
  uint32_t modifier = 1;  // the '_' parameter
  uint32_t event = 1;     // kitty's ":event" (3 = release)
  uint32_t number = 0;    // the '#' parameter
};

// Reads decimal digits at text[i...]; false if none. `cut` is set when the
// text ended while reading (more digits may come).
bool ReadNumber(const std::string& text, std::size_t& i, uint32_t& value, bool& cut) {
  const std::size_t start = i;
  value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000000) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  cut = (i == text.size());
  return i > start;
}

MatchResult MatchTemplate(const std::string& pattern, const std::string& text, std::size_t at) {
  MatchResult r;
  std::size_t i = at;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (i == text.size()) {
      r.match = Match::Partial;
      return r;
    }
    const char want = pattern[p];
    if (want == '_' || want == '#') {
      uint32_t value = 0;
      bool cut = false;
      if (!ReadNumber(text, i, value, cut)) return r;
      if (cut) {
        r.match = Match::Partial;
        return r;
      }
      if (want == '#') {
        r.number = value;
      } else {
        r.modifier = value;
        if (text[i] == ':') {  // kitty event type
          ++i;
          if (!ReadNumber(text, i, r.event, cut)) {
            if (i == text.size()) r.match = Match::Partial;
            return r;
          }
          if (cut) {
            r.match = Match::Partial;
            return r;
          }
        }
      }
      continue;
    }
    if (text[i] != want) return r;
    ++i;
  }
  r.match = Match::Full;
  r.length = i - at;
  return r;
}

struct CompiledSequence {
  std::string bytes;
  TermKey key;
  uint8_t mods;
  uint8_t profile;
};

const std::vector<CompiledSequence>& AllSequences() {
  static const std::vector<CompiledSequence> all = [] {
    std::vector<CompiledSequence> v;
    for (const Sequence& s : kSequences) v.push_back({s.bytes, s.key, s.mods, s.profile});
    for (const TildeKey& t : kTildeKeys) {
      for (const TildeForm& f : kTildeForms) {
        v.push_back(
            {std::string("\033[") + t.number + f.suffix, t.key, static_cast<uint8_t>(t.mods | f.mods), t.profile});
      }
    }
    return v;
  }();
  return all;
}

bool InProfile(uint8_t profile, TerminalKind terminal) { return (profile & (1 << static_cast<int>(terminal))) != 0; }

struct SequenceMatch {
  Match match = Match::None;
  std::size_t length = 0;
  bool hasEvent = false;
  KeyEvent event;
};

// Matches a key sequence starting at text[at] (an ESC followed by '[' or
// 'O'); `extraMods` are modifiers known from outside it (an ESC prefix).
SequenceMatch MatchSequence(const std::string& text, std::size_t at, TerminalKind terminal, uint8_t extraMods) {
  SequenceMatch best;
  for (const CompiledSequence& s : AllSequences()) {
    if (!InProfile(s.profile, terminal)) continue;
    const MatchResult r = MatchTemplate(s.bytes, text, at);
    if (r.match == Match::Partial) best.match = Match::Partial;
    if (r.match != Match::Full) continue;
    best.match = Match::Full;
    best.length = r.length;
    if (r.modifier == 0 || r.event == 3) return best;  // malformed, or a key release
    const auto mods = static_cast<uint8_t>(s.mods | ((r.modifier - 1) & 7) | extraMods);
    best.hasEvent =
        (s.key == TermKey::Char) ? NumberedKeyEvent(r.number, mods, best.event) : TermKeyEvent(s.key, mods, best.event);
    return best;
  }
  return best;
}

// The extent of a sequence no template knows: CSI parameters,
// intermediates and a final byte, or SS3 with digits and a final byte.
// Returns Partial when the bytes end first; length 0 with None when a
// byte breaks the syntax (the sequence is dropped up to that byte).
Match DelimitUnknown(const std::string& text, std::size_t& length) {
  std::size_t i = 2;
  if (text[1] == '[') {
    while (i < text.size() && text[i] >= 0x30 && text[i] <= 0x3F) ++i;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x2F) ++i;
  } else {
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ';')) ++i;
  }
  if (i == text.size()) return Match::Partial;
  const auto final = static_cast<uint8_t>(text[i]);
  if (final >= 0x40 && final <= 0x7E) {
    length = i + 1;
    return Match::Full;
  }
  length = i;
  return Match::None;
}

// Length of a UTF-8 sequence from its first byte; 0 for a byte that cannot
// start one.
std::size_t Utf8Length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

TerminalKind RecogniseTerminal(const char* term, const std::string& deviceAttributes) {
  const std::string name = term != nullptr ? term : "";
  if (name.rfind("linux", 0) == 0) return TerminalKind::LinuxConsole;
  if (name.rfind("putty", 0) == 0) return TerminalKind::Putty;
  const bool callsItselfXterm = name == "xterm" || name.rfind("xterm-", 0) == 0;
  if (callsItselfXterm && deviceAttributes == "6") return TerminalKind::Putty;
  return TerminalKind::Xterm;
}

KeyDecoder::KeyDecoder(DecoderSettings settings) : settings_(settings) {}

void KeyDecoder::Feed(const uint8_t* bytes, std::size_t count) {
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  Run(false);
}

bool KeyDecoder::Next(KeyEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void KeyDecoder::Expire() { Run(true); }

void KeyDecoder::Run(bool expired) {
  while (!pending_.empty()) {
    std::size_t used = 0;
    if (DecodeOne(expired, used) == Outcome::NeedMore) return;
    pending_.erase(0, used);
  }
}

KeyDecoder::Outcome KeyDecoder::DecodeOne(bool expired, std::size_t& used) {
  const auto b = static_cast<uint8_t>(pending_[0]);
  if (b == kEsc) return DecodeEscape(expired, used);
  if (b >= 0x80 && settings_.utf8) return DecodeUtf8(expired, used);
  if (b >= 0x80) {
    Emit(Key(b, 0));
    used = 1;
    return Outcome::Done;
  }
  Emit(ByteKey(b, settings_.erase));
  used = 1;
  return Outcome::Done;
}

KeyDecoder::Outcome KeyDecoder::DecodeEscape(bool expired, std::size_t& used) {
  const TerminalKind terminal = settings_.terminal;
  if (pending_.size() == 1) {
    if (!expired) return Outcome::NeedMore;
    Emit(Key(kEsc, kScanEsc));  // the Esc key
    used = 1;
    return Outcome::Done;
  }
  const auto next = static_cast<uint8_t>(pending_[1]);
  if (next == '[' || next == 'O') {
    const SequenceMatch m = MatchSequence(pending_, 0, terminal, 0);
    if (m.match == Match::Full) {
      if (m.hasEvent) Emit(m.event);
      used = m.length;
      return Outcome::Done;
    }
    if (m.match == Match::Partial) {  // a known sequence, not complete yet
      if (!expired) return Outcome::NeedMore;
      used = pending_.size();  // cut off: dropped whole
      return Outcome::Done;
    }
    std::size_t length = 0;
    const Match extent = DelimitUnknown(pending_, length);
    if (extent == Match::Partial) {
      if (!expired) return Outcome::NeedMore;
      used = pending_.size();
      return Outcome::Done;
    }
    if (extent == Match::Full && next == '[' && pending_[2] == '?') {
      const char final = pending_[length - 1];
      if (final == 'u') kittyAnswered_ = true;
      if (final == 'c' && !attributesAnswered_) {
        attributesAnswered_ = true;
        attributes_ = pending_.substr(3, std::min<std::size_t>(length - 4, kAttributesKept));
        // Keys typed right after the answer may be in the same read.
        if (!settings_.term.empty()) settings_.terminal = RecogniseTerminal(settings_.term.c_str(), attributes_);
      }
    }
    used = length;  // unknown: dropped whole, or up to the byte that broke it
    return Outcome::Done;
  }
  if (next == kEsc) {
    // ESC ESC: Alt with a sequence (urxvt's Alt+F1 is ESC CSI 11~), or
    // the Esc key followed by whatever the second ESC starts.
    if (pending_.size() == 2) {
      if (!expired) return Outcome::NeedMore;
    } else if (pending_[2] == '[' || pending_[2] == 'O') {
      const SequenceMatch m = MatchSequence(pending_, 1, terminal, kModAlt);
      if (m.match == Match::Partial && !expired) return Outcome::NeedMore;
      if (m.match == Match::Full) {
        if (m.hasEvent) Emit(m.event);
        used = 1 + m.length;
        return Outcome::Done;
      }
    }
    Emit(Key(kEsc, kScanEsc));
    used = 1;
    return Outcome::Done;
  }
  if (next == 0x09 && terminal == TerminalKind::LinuxConsole) {  // kbd keymaps send Shift+Tab as ESC Tab
    Emit(Key(0, kScanTab, kShiftHeld));
    used = 2;
    return Outcome::Done;
  }
  if (next < 0x20) {
    // ESC and a control character in one read is the Esc key and that
    // control key (Esc, Ctrl+D for the state dump), as ESC ESC is two
    // Escs: tmux's escape-time and slow links deliver them together. A
    // Ctrl+Alt+letter sent as ESC prefix reads the same way; the PC gives
    // those no action anyway.
    Emit(Key(kEsc, kScanEsc));
    used = 1;
    return Outcome::Done;
  }
  if (next >= 0x80) {  // Alt with a non-ASCII character: no PC key
    const std::size_t n = Utf8Length(next);
    if (n != 0 && pending_.size() < 1 + n && !expired) return Outcome::NeedMore;
    Emit(kUnmapped);
    used = std::min(pending_.size(), 1 + (n == 0 ? 1 : n));
    return Outcome::Done;
  }
  // Alt+key as an ESC prefix.
  KeyEvent e;
  CharKey(next, kModAlt, e);
  Emit(e);
  used = 2;
  return Outcome::Done;
}

KeyDecoder::Outcome KeyDecoder::DecodeUtf8(bool expired, std::size_t& used) {
  const auto first = static_cast<uint8_t>(pending_[0]);
  const std::size_t n = Utf8Length(first);
  if (n == 0) {  // a stray continuation byte or an invalid lead byte
    Emit(kUnmapped);
    used = 1;
    return Outcome::Done;
  }
  uint32_t c = first & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; ++i) {
    if (i == pending_.size()) {
      if (!expired) return Outcome::NeedMore;
      Emit(kUnmapped);  // cut off
      used = i;
      return Outcome::Done;
    }
    const auto b = static_cast<uint8_t>(pending_[i]);
    if ((b & 0xC0) != 0x80) {  // not a continuation: the character is invalid
      Emit(kUnmapped);
      used = i;
      return Outcome::Done;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are invalid.
  const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
  if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    Emit(kUnmapped);
  } else {
    KeyEvent e;
    CharKey(c, 0, e);
    Emit(e);
  }
  used = n;
  return Outcome::Done;
}

}  // namespace dovrin
