// The key decoder against the bytes real terminals send: each case is the
// reads as they arrive (a sequence may be split over several), whether the
// ESC delay then passes, and the PC key events that must come out.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dovrin {
namespace {

// The shift byte takes the held-key bits of the expected event, and a row without modifiers leaves
// it 0.
KeyEvent K(uint8_t character, uint8_t scan, uint8_t shift = 0) {
  KeyEvent e;
  e.character = character;
  e.scan = scan;
  e.shift = shift;
  return e;
}
// A key that types no character has character 0 and is told apart by its scan code.
KeyEvent Ext(uint8_t scan, uint8_t shift = 0) { return K(0, scan, shift); }
// These are bits, so a row can join them: C | S expects Ctrl and Shift held together.
constexpr uint8_t S = kShiftHeld, C = kCtrlHeld, A = kAltHeld;
constexpr TerminalKind X = TerminalKind::Xterm, L = TerminalKind::LinuxConsole, P = TerminalKind::Putty;
const KeyEvent kBeep = K(0, 0);  // no PC identity: the handler beeps

// A read that stands for the ESC delay passing with no more bytes.
const std::string kDelay = "<delay>";

// The rows fill this by position and leave off trailing members to get the defaults. A row that
// changes a later member must spell out those before it, as the erase 08 row does with X, 0x08.
struct Case {
  const char* name;
  std::vector<std::string> reads;  // kDelay: the ESC delay passes here
  std::vector<KeyEvent> expected;
  TerminalKind terminal = TerminalKind::Xterm;
  uint8_t erase = 0x7F;
  bool utf8 = true;
};

// Events are compared as text so that a failure prints both lists in hex. The order is character,
// scan, shift: Shift+F1 gives "{00 54 1} " if its bit is 1. No events give an empty string.
std::string Describe(const std::vector<KeyEvent>& events) {
  std::string s;
  char buf[40];
  for (const KeyEvent& e : events) {
    std::snprintf(buf, sizeof buf, "{%02X %02X %X} ", e.character, e.scan, e.shift);
    s += buf;
  }
  return s;
}

// Each case gets its own decoder, so state carries over from read to read but not from case to
// case. Events are drained after each read and gathered in one list. Bytes still waiting for the
// rest of a sequence at the end yield nothing, which is how the rows that wait are checked.
std::vector<KeyEvent> Decode(const Case& c) {
  KeyDecoder decoder(DecoderSettings{c.erase, c.terminal, c.utf8, ""});
  std::vector<KeyEvent> out;
  KeyEvent e;
  for (const std::string& r : c.reads) {
    // The marker is recognised by its content, not by identity, so those characters cannot serve
    // as real input in a case.
    if (r == kDelay) decoder.Expire();
    else decoder.Feed(r);
    while (decoder.Next(e)) out.push_back(e);
  }
  return out;
}

// The check does not stop at a failure, so one run reports every failing row of the table, each by
// its name.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::vector<KeyEvent> got = Decode(c);
    EXPECT_EQ(Describe(got), Describe(c.expected)) << c.name;
  }
}

// The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 6 means Ctrl+Shift. For F1 to F10
// the held key moves the scan code by a fixed step: 0x19 for Shift, 0x23 for Ctrl, 0x2D for Alt.
// F10 is 0x44, so Alt+F10 is 0x44 + 0x2D = 0x71. With Ctrl and Shift together the Ctrl scan is
// used, but both bits stay in the shift byte.
TEST(KeyDecoder, XtermAndTmuxFunctionKeys) {
  RunCases({
      {"F1 SS3", {"\033OP"}, {Ext(0x3B)}},
      {"F4 SS3", {"\033OS"}, {Ext(0x3E)}},
      {"F5", {"\033[15~"}, {Ext(0x3F)}},
      {"F10", {"\033[21~"}, {Ext(0x44)}},
      {"F11", {"\033[23~"}, {Ext(0x85)}},
      {"F12", {"\033[24~"}, {Ext(0x86)}},
      {"Shift+F1", {"\033[1;2P"}, {Ext(0x54, S)}},
      {"Shift+F10", {"\033[21;2~"}, {Ext(0x5D, S)}},
      {"Ctrl+F1", {"\033[1;5P"}, {Ext(0x5E, C)}},
      {"Ctrl+F3 (not a cursor report)", {"\033[1;5R"}, {Ext(0x60, C)}},
      {"Ctrl+F5", {"\033[15;5~"}, {Ext(0x62, C)}},
      {"Alt+F1", {"\033[1;3P"}, {Ext(0x68, A)}},
      {"Alt+F10", {"\033[21;3~"}, {Ext(0x71, A)}},
      {"Ctrl+Shift+F2: Ctrl wins", {"\033[1;6Q"}, {Ext(0x5F, C | S)}},
      {"kitty 0.26 F1 CSI P", {"\033[P"}, {Ext(0x3B)}},
      {"kitty 0.27 F3 CSI 13~", {"\033[13~"}, {Ext(0x3D)}},
      {"kitty Ctrl+F3 CSI 13;5~", {"\033[13;5~"}, {Ext(0x60, C)}},
  });
}

// Shift leaves the scan code as it is and shows in the shift byte alone, while Ctrl and Alt choose
// another code: PgUp is 0x49, also with Shift, but 0x84 with Ctrl and 0x99 with Alt. The same key
// may arrive in several forms, such as Home as CSI H or CSI 1~, and must give one event.
TEST(KeyDecoder, CursorAndEditingKeys) {
  RunCases({
      {"Up", {"\033[A"}, {Ext(0x48)}},
      {"Down app mode", {"\033OB"}, {Ext(0x50)}},
      {"Left", {"\033[D"}, {Ext(0x4B)}},
      {"Right", {"\033[C"}, {Ext(0x4D)}},
      {"Ctrl+Left", {"\033[1;5D"}, {Ext(0x73, C)}},
      {"Ctrl+Right", {"\033[1;5C"}, {Ext(0x74, C)}},
      {"Shift+Up keeps the scan", {"\033[1;2A"}, {Ext(0x48, S)}},
      {"Home xterm", {"\033[H"}, {Ext(0x47)}},
      {"Home tmux", {"\033[1~"}, {Ext(0x47)}},
      {"End app mode", {"\033OF"}, {Ext(0x4F)}},
      {"End tmux", {"\033[4~"}, {Ext(0x4F)}},
      {"Ctrl+End", {"\033[1;5F"}, {Ext(0x75, C)}},
      {"Ctrl+Home", {"\033[1;5H"}, {Ext(0x77, C)}},
      {"Ins", {"\033[2~"}, {Ext(0x52)}},
      {"Del", {"\033[3~"}, {Ext(0x53)}},
      {"Shift+Ins", {"\033[2;2~"}, {Ext(0x52, S)}},
      {"Shift+Del", {"\033[3;2~"}, {Ext(0x53, S)}},
      {"PgUp", {"\033[5~"}, {Ext(0x49)}},
      {"PgDn", {"\033[6~"}, {Ext(0x51)}},
      {"Shift+PgUp", {"\033[5;2~"}, {Ext(0x49, S)}},
      {"Ctrl+PgUp", {"\033[5;5~"}, {Ext(0x84, C)}},
      {"Ctrl+PgDn", {"\033[6;5~"}, {Ext(0x76, C)}},
      {"Alt+PgUp", {"\033[5;3~"}, {Ext(0x99, A)}},
      {"Shift+Tab", {"\033[Z"}, {Ext(0x0F, S)}},
  });
}

// Here the modifier is in the last byte, ^ for Ctrl and $ for Shift, or in an extra ESC in front
// for Alt. Shifted function keys come with the numbers of keys ten higher: 25~ is F13 and so
// Shift+F3. The rows run with the default terminal kind, so these forms must be understood beside
// xterm's own.
TEST(KeyDecoder, UrxvtForms) {
  RunCases({
      {"F1", {"\033[11~"}, {Ext(0x3B)}},
      {"Shift+F3", {"\033[25~"}, {Ext(0x56, S)}},
      {"Shift+F10", {"\033[34~"}, {Ext(0x5D, S)}},
      {"Ctrl+F1", {"\033[11^"}, {Ext(0x5E, C)}},
      {"Ctrl+PgUp", {"\033[5^"}, {Ext(0x84, C)}},
      {"Shift+Del", {"\033[3$"}, {Ext(0x53, S)}},
      {"Home", {"\033[7~"}, {Ext(0x47)}},
      {"Ctrl+End", {"\033[8^"}, {Ext(0x75, C)}},
      {"Ctrl+Left", {"\033Od"}, {Ext(0x73, C)}},
      {"Alt+F1 as ESC prefix", {"\033\033[11~"}, {Ext(0x68, A)}},
      {"Alt+PgUp as ESC prefix", {"\033\033[5~"}, {Ext(0x99, A)}},
  });
}

// The terminal kind decides what shared bytes mean: CSI 25~ is Shift+F1 (0x54) on the console but
// Shift+F3 (0x56) elsewhere. The last three rows name no kind and so run as xterm, to show that
// the console's meanings stay confined to it.
TEST(KeyDecoder, LinuxConsole) {
  RunCases({
      {"F1", {"\033[[A"}, {Ext(0x3B)}, L},
      {"F5", {"\033[[E"}, {Ext(0x3F)}, L},
      {"F6", {"\033[17~"}, {Ext(0x40)}, L},
      {"Shift+F1 (kbd keymap)", {"\033[25~"}, {Ext(0x54, S)}, L},
      {"Shift+F8 (kbd keymap)", {"\033[34~"}, {Ext(0x5B, S)}, L},
      {"Home", {"\033[1~"}, {Ext(0x47)}, L},
      {"keypad +", {"\033Ol"}, {K('+', 0x4E)}, L},
      {"keypad -", {"\033OS"}, {K('-', 0x4A)}, L},
      {"keypad *", {"\033OR"}, {K('*', 0x37)}, L},
      {"keypad 7 in application mode", {"\033Ow"}, {K('7', 0x47)}, L},
      {"keypad Enter", {"\033OM"}, {K(0x0D, 0xE0)}, L},
      {"Shift+Tab (Meta_Tab)", {"\033\t"}, {Ext(0x0F, S)}, L},
      {"Ctrl+PrtSc arrives as Ctrl+\\", {"\x1c"}, {K(0x1C, 0x2B, C)}, L},
      // The same bytes elsewhere mean what xterm means by them.
      {"SS3 S elsewhere is F4", {"\033OS"}, {Ext(0x3E)}},
      {"CSI 25~ elsewhere is Shift+F3", {"\033[25~"}, {Ext(0x56, S)}},
      {"ESC Tab elsewhere is Esc then Tab", {"\033\t"}, {K(0x1B, 0x01), K(0x09, 0x0F)}},
  });
}

// PuTTY in its default "ESC [n~" function-key mode and in "Xterm R6", as
// TERM=putty names it or its device-attributes answer shows it; the same
// bytes from a real xterm keep their xterm meanings.
TEST(KeyDecoder, Putty) {
  const KeyEvent kKeypadStar = K('*', 0x37), kKeypadMinus = K('-', 0x4A), kKeypadPlus = K('+', 0x4E);
  // Several rows put more than one sequence in a read, so each has to end exactly at its own final
  // byte. For arrows the introducer carries the modifier here: ESC [ D is Left, while ESC O D is
  // Ctrl+Left, which under the other kinds is plain Left.
  RunCases({
      {"F1 to F4 in the default mode",
       {"\033[11~\033[12~\033[13~\033[14~"},
       {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E)},
       P},
      {"F5, F10, F12", {"\033[15~\033[21~\033[24~"}, {Ext(0x3F), Ext(0x44), Ext(0x86)}, P},
      {"Shift+F3 and Shift+F10 as F13 and F20", {"\033[25~\033[34~"}, {Ext(0x56, S), Ext(0x5D, S)}, P},
      {"Alt+F1 as ESC prefix", {"\033\033[11~"}, {Ext(0x68, A)}, P},
      {"keypad /", {"\033OQ"}, {K('/', 0xE0)}, P},
      {"keypad *", {"\033OR"}, {kKeypadStar}, P},
      {"keypad -", {"\033OS"}, {kKeypadMinus}, P},
      {"keypad +", {"\033Ol"}, {kKeypadPlus}, P},
      {"keypad Enter and 7", {"\033OM\033Ow"}, {K(0x0D, 0xE0), K('7', 0x47)}, P},
      {"NumLock stays F1", {"\033OP"}, {Ext(0x3B)}, P},
      {"Ctrl+Left", {"\033OD"}, {Ext(0x73, C)}, P},
      {"Ctrl+Right", {"\033OC"}, {Ext(0x74, C)}, P},
      {"Left and Right", {"\033[D\033[C"}, {Ext(0x4B), Ext(0x4D)}, P},
      // Xterm R6 sends F1 to F4 as the default mode's NumLock / * -: the
      // default mode's meaning wins.
      {"Xterm R6 F2 to F4 read as the keypad", {"\033OQ\033OR\033OS"}, {K('/', 0xE0), kKeypadStar, kKeypadMinus}, P},
      {"xterm: SS3 Q R S are F2 to F4", {"\033OQ\033OR\033OS"}, {Ext(0x3C), Ext(0x3D), Ext(0x3E)}, X},
      {"xterm: SS3 l is keypad comma", {"\033Ol"}, {K(',', 0x53)}, X},
      {"xterm: SS3 D C are Left and Right", {"\033OD\033OC"}, {Ext(0x4B), Ext(0x4D)}, X},
      {"Linux console: SS3 D C are Left and Right", {"\033OD\033OC"}, {Ext(0x4B), Ext(0x4D)}, L},
  });
}

// The name counts first: putty and linux settle the kind whatever the answer. Under an xterm name
// the answer must be exactly 6 to mean PuTTY; a 6 among other parameters, as in 62;6, does not
// count. A name matches whole or with a suffix after a hyphen, so xtermish is not taken for xterm.
// A null name gives Xterm.
TEST(KeyDecoder, TerminalFromNameAndDeviceAttributes) {
  struct NameCase {
    const char* term;
    std::string answer;
    TerminalKind expected;
  } cases[] = {
      {"putty", "", P},
      {"putty-256color", "", P},
      {"xterm", "6", P},  // PuTTY under its default TERM
      {"xterm-256color", "6", P},
      {"xterm", "", X},                                 // no answer (yet)
      {"xterm", "64;1;2;6;9;15;16;17;18;21;22;28", X},  // xterm 379
      {"xterm", "1;2", X},
      {"xterm", "62;6", X},
      {"xtermish", "6", X},
      {"screen", "6", X},
      {"linux", "6", L},  // the console answers 6 as well
      {"linux-16color", "", L},
      {nullptr, "6", X},
      {"", "", X},
  };
  for (const NameCase& c : cases) {
    // The name may be null, and a null char pointer must not be streamed, so the message shows a
    // substitute.
    EXPECT_EQ(RecogniseTerminal(c.term, c.answer), c.expected) << (c.term ? c.term : "(unset)") << " " << c.answer;
  }
}

// A digit between the O and the final byte is the modifier, so O5j is Ctrl with keypad *. The
// plain key carries its character, but the Ctrl form has character 0 and a scan code of its own:
// 0x37 becomes 0x96. Both + keys type the same character, and the scan code, 0x4E or 0x0D, tells
// them apart.
TEST(KeyDecoder, ApplicationKeypad) {
  RunCases({
      {"xterm keypad +", {"\033Ok"}, {K('+', 0x4E)}},
      {"xterm keypad -", {"\033Om"}, {K('-', 0x4A)}},
      {"xterm keypad *", {"\033Oj"}, {K('*', 0x37)}},
      {"xterm Ctrl+keypad *", {"\033O5j"}, {Ext(0x96, C)}},
      {"xterm Ctrl+keypad -", {"\033O5m"}, {Ext(0x8E, C)}},
      {"xterm Ctrl+keypad +", {"\033O5k"}, {Ext(0x90, C)}},
      {"keypad Enter", {"\033OM"}, {K(0x0D, 0xE0)}},
      {"main-row + is not the keypad's", {"+"}, {K('+', 0x0D)}},
      {"main-row - is not the keypad's", {"-"}, {K('-', 0x0C)}},
  });
}

// Two layouts carry the same facts in different order: 27;modifier;code~ and code;modifier u. Ctrl
// with a letter gives the control character, so code 100 (d) becomes 0x04, but the scan code
// remains that of the letter's key. That keeps Ctrl+H (0x08, scan 0x23) apart from Backspace,
// which has the same character with scan 0x0E. Alt clears the character.
TEST(KeyDecoder, ModifyOtherKeysAndTmuxExtendedKeys) {
  RunCases({
      {"Ctrl+Enter mOK", {"\033[27;5;13~"}, {K(0x0A, 0x1C, C)}},
      {"Ctrl+Enter tmux ext", {"\033[13;5u"}, {K(0x0A, 0x1C, C)}},
      {"Ctrl+Backspace tmux ext", {"\033[127;5u"}, {K(0x7F, 0x0E, C)}},
      {"Ctrl+[ mOK", {"\033[27;5;91~"}, {K(0x1B, 0x1A, C)}},
      {"Ctrl+] mOK", {"\033[27;5;93~"}, {K(0x1D, 0x1B, C)}},
      {"Ctrl+D mOK", {"\033[27;5;100~"}, {K(0x04, 0x20, C)}},
      {"Ctrl+C mOK", {"\033[27;5;99~"}, {K(0x03, 0x2E, C)}},
      {"Ctrl+H mOK is the PC's Ctrl+H", {"\033[27;5;104~"}, {K(0x08, 0x23, C)}},
      {"Shift+A mOK level 2", {"\033[27;2;65~"}, {K('A', 0x1E, S)}},
      {"Shift+Tab mOK", {"\033[27;2;9~"}, {Ext(0x0F, S)}},
      {"Shift+Tab tmux ext", {"\033[9;2u"}, {Ext(0x0F, S)}},
      {"Alt+D mOK", {"\033[27;3;100~"}, {Ext(0x20, A)}},
      {"Alt+1 mOK", {"\033[27;3;49~"}, {Ext(0x78, A)}},
  });
}

// Lock keys add to the modifier and must be ignored: 133 is 1 + 4 + 128, Ctrl with NumLock on. A
// number after a colon is the event type, where 2 is a repeat and 3 a release. Rows that expect an
// empty list require silence, which differs from kBeep: a key that was let go or a modifier
// pressed alone must not make the handler beep.
TEST(KeyDecoder, KittyProtocol) {
  RunCases({
      {"Esc", {"\033[27u"}, {K(0x1B, 0x01)}},
      {"Ctrl+[", {"\033[91;5u"}, {K(0x1B, 0x1A, C)}},
      {"Ctrl+Enter", {"\033[13;5u"}, {K(0x0A, 0x1C, C)}},
      {"Ctrl+Backspace", {"\033[127;5u"}, {K(0x7F, 0x0E, C)}},
      {"Alt+W", {"\033[119;3u"}, {Ext(0x11, A)}},
      {"Alt+F", {"\033[102;3u"}, {Ext(0x21, A)}},
      {"Alt+N", {"\033[110;3u"}, {Ext(0x31, A)}},
      {"Ctrl+Shift+A", {"\033[97;6u"}, {K(0x01, 0x1E, C | S)}},
      {"Ctrl+keypad *", {"\033[57411;5u"}, {Ext(0x96, C)}},
      {"Ctrl+keypad -", {"\033[57412;5u"}, {Ext(0x8E, C)}},
      {"Ctrl+keypad +", {"\033[57413;5u"}, {Ext(0x90, C)}},
      {"keypad + (report all keys)", {"\033[57413u"}, {K('+', 0x4E)}},
      {"keypad Enter", {"\033[57414u"}, {K(0x0D, 0xE0)}},
      {"Ctrl+keypad * with NumLock on", {"\033[57411;133u"}, {Ext(0x96, C)}},
      {"Ctrl+PrtSc", {"\033[57361;5u"}, {Ext(0x72, C)}},
      {"PrtSc alone is no key", {"\033[57361u"}, {}},
      {"a key release is no key", {"\033[97;5:3u"}, {}},
      {"a key repeat is a key", {"\033[97;5:2u"}, {K(0x01, 0x1E, C)}},
      {"Shift key alone is no key", {"\033[57441;2u"}, {}},
  });
}

// The erase setting says which of 7F and 08 is Backspace, and the other one becomes
// Ctrl+Backspace; the events for the two keys stay the same. UTF-8 is turned into one CP437 byte
// with scan 0: C3 A9 is U+00E9 and gives 0x82. A character without such a byte gives a single
// kBeep, however many bytes it took.
TEST(KeyDecoder, CharactersAndControls) {
  RunCases({
      {"letters keep their scan codes", {"aZ"}, {K('a', 0x1E), K('Z', 0x2C)}},
      {"space", {" "}, {K(' ', 0x39)}},
      {"Enter", {"\r"}, {K(0x0D, 0x1C)}},
      {"Ctrl+J is Ctrl+Enter", {"\n"}, {K(0x0A, 0x1C, C)}},
      {"Tab", {"\t"}, {K(0x09, 0x0F)}},
      {"erase 7F is Backspace, 08 Ctrl+Backspace", {"\x7f\x08"}, {K(0x08, 0x0E), K(0x7F, 0x0E, C)}},
      {"erase 08 swaps them", {"\x7f\x08"}, {K(0x7F, 0x0E, C), K(0x08, 0x0E)}, X, 0x08},
      {"Ctrl+C", {"\x03"}, {K(0x03, 0x2E, C)}},
      {"Ctrl+D", {"\x04"}, {K(0x04, 0x20, C)}},
      {"Ctrl+]", {"\x1d"}, {K(0x1D, 0x1B, C)}},
      {"UTF-8 e acute is CP437 0x82", {"\xc3\xa9"}, {K(0x82, 0)}},
      {"UTF-8 alpha is 0xE0, a character", {"\xce\xb1"}, {K(0xE0, 0)}},
      {"UTF-8 box drawing", {"\xe2\x94\x80"}, {K(0xC4, 0)}},
      {"euro sign has no CP437 byte", {"\xe2\x82\xac"}, {kBeep}},
      {"emoji has no CP437 byte", {"\xf0\x9f\x98\x80"}, {kBeep}},
      // Outside a UTF-8 locale the terminal's bytes are the CP437 bytes the
      // screen shows: each one is typed as it is.
      {"not UTF-8: bytes as they are", {"\x82\xc3\xa9"}, {K(0x82, 0), K(0xC3, 0), K(0xA9, 0)}, X, 0x7F, false},
  });
}

// An ESC is held until the next byte or the delay decides. A printable ASCII byte makes it Alt,
// while a control byte makes two keys, except for the Backspace byte, which takes Alt as well. In
// ESC ESC d the first ESC becomes a key and the second stays a prefix. Alt with a capital reports
// Alt alone, without the Shift bit.
TEST(KeyDecoder, EscapeAndAlt) {
  RunCases({
      {"lone ESC waits", {"\033"}, {}},
      {"lone ESC after the delay is Esc", {"\033", kDelay}, {K(0x1B, 0x01)}},
      {"ESC d is Alt+D", {"\033d"}, {Ext(0x20, A)}},
      {"ESC w is Alt+W", {"\033w"}, {Ext(0x11, A)}},
      {"ESC 1 is Alt+1", {"\0331"}, {Ext(0x78, A)}},
      {"ESC D is Alt+Shift+D", {"\033D"}, {Ext(0x20, A)}},
      {"ESC then d in a later read is still Alt+D", {"\033", "d"}, {Ext(0x20, A)}},
      {"Esc, delay, d", {"\033", kDelay, "d"}, {K(0x1B, 0x01), K('d', 0x20)}},
      {"ESC ESC after the delay is Esc Esc", {"\033\033", kDelay}, {K(0x1B, 0x01), K(0x1B, 0x01)}},
      {"ESC ESC d is Esc then Alt+D", {"\033\033d"}, {K(0x1B, 0x01), Ext(0x20, A)}},
      {"Alt+Backspace", {"\033\x7f"}, {Ext(0x0E, A)}},
      // Esc and a control key typed within tmux's escape-time arrive in one
      // read: two keys, as ESC ESC is.
      {"ESC Ctrl+D in one read is Esc then Ctrl+D", {"\033\x04"}, {K(0x1B, 0x01), K(0x04, 0x20, C)}},
      {"ESC Ctrl+D Ctrl+D", {"\033\x04\x04"}, {K(0x1B, 0x01), K(0x04, 0x20, C), K(0x04, 0x20, C)}},
      {"ESC Enter is Esc then Enter", {"\033\r"}, {K(0x1B, 0x01), K(0x0D, 0x1C)}},
      {"ESC Ctrl+H is Esc then Ctrl+Backspace", {"\033\x08"}, {K(0x1B, 0x01), K(0x7F, 0x0E, C)}},
      {"ESC Ctrl+] is Esc then Ctrl+]", {"\033\x1d"}, {K(0x1B, 0x01), K(0x1D, 0x1B, C)}},
      {"ESC Ctrl+D on the Linux console too", {"\033\x04"}, {K(0x1B, 0x01), K(0x04, 0x20, C)}, L},
      {"ESC, delay, Ctrl+D", {"\033", kDelay, "\x04"}, {K(0x1B, 0x01), K(0x04, 0x20, C)}},
      {"Alt with a non-ASCII character", {"\033\xc3\xa9"}, {kBeep}},
  });
}

// Decode asks for events after each read, so a half-received sequence must neither yield a key
// early nor be lost. The cut may fall inside a number: "2" and then "1;3~" have to join to 21;3~,
// which is Alt+F10. The last two rows are the reverse, several keys in one read, which must come
// out in order.
TEST(KeyDecoder, SplitReads) {
  RunCases({
      {"CSI split after ESC", {"\033", "[5~"}, {Ext(0x49)}},
      {"CSI split in the parameter", {"\033[2", "1;3~"}, {Ext(0x71, A)}},
      {"byte by byte", {"\033", "[", "1", ";", "5", "F"}, {Ext(0x75, C)}},
      {"kitty split", {"\033[5741", "1;5u"}, {Ext(0x96, C)}},
      {"Linux F1 split", {"\033[", "[A"}, {Ext(0x3B)}, L},
      {"UTF-8 split", {"\xc3", "\xa9"}, {K(0x82, 0)}},
      {"two keys in one read", {"\033[A\033[B"}, {Ext(0x48), Ext(0x50)}},
      {"key then text", {"\033OPab"}, {Ext(0x3B), K('a', 0x1E), K('b', 0x30)}},
  });
}

// An unknown but complete sequence is swallowed up to its final byte, so none of it is typed and
// the x after it still is. A byte that breaks a sequence off is decoded in its own right: the \r
// gives Enter and a new ESC starts the next key. In UTF-8, E9 opens a longer character and waits
// for the delay, while E2 before ( beeps and the ( is typed. C0 AF beeps once per byte, but an
// encoded surrogate beeps once as a whole.
TEST(KeyDecoder, BrokenInputIsDroppedWhole) {
  RunCases({
      {"unknown CSI", {"\033[99~x"}, {K('x', 0x2D)}},
      {"unknown CSI with intermediates", {"\033[1 qx"}, {K('x', 0x2D)}},
      {"unknown SS3", {"\033Ozx"}, {K('x', 0x2D)}},
      {"bracketed paste marker", {"\033[200~"}, {}},
      {"cut-off CSI waits", {"\033[1;5"}, {}},
      {"cut-off CSI dropped after the delay", {"\033[1;5", kDelay}, {}},
      {"cut-off CSI then a key", {"\033[1;5", "\033[A"}, {Ext(0x48)}},
      {"broken by a control byte", {"\033[1;\r"}, {K(0x0D, 0x1C)}},
      {"lone continuation byte", {"\x80x"}, {kBeep, K('x', 0x2D)}},
      {"Latin-1 byte (not UTF-8)", {"\xe9"}, {}},
      {"Latin-1 byte after the delay", {"\xe9", kDelay}, {kBeep}},
      {"bad continuation", {"\xe2(x"}, {kBeep, K('(', 0x0A), K('x', 0x2D)}},
      {"overlong encoding", {"\xc0\xaf"}, {kBeep, kBeep}},
      {"encoded surrogate", {"\xed\xa0\x80"}, {kBeep}},
  });
}

// Replies travel in the same byte stream as keys. They have to be taken out without an event and
// remembered for the caller, and the q right behind them must still come through.
TEST(KeyDecoder, TerminalRepliesAreNoKeys) {
  KeyDecoder decoder;
  decoder.Feed(std::string("\033[?1u\033[?62;22cq"));
  KeyEvent e;
  ASSERT_TRUE(decoder.Next(e));
  EXPECT_EQ(e, K('q', 0x10));
  EXPECT_FALSE(decoder.Next(e));
  EXPECT_TRUE(decoder.KittyAnswered());
  EXPECT_TRUE(decoder.DeviceAttributesAnswered());

  // The parameters are kept without the leading ? and the final c.
  EXPECT_EQ(decoder.DeviceAttributes(), "62;22");

  // A terminal may answer the device-attributes query alone, so the two flags must be independent
  // of each other.
  KeyDecoder plain;
  plain.Feed(std::string("\033[?64;1;2c"));
  EXPECT_FALSE(plain.Next(e));
  EXPECT_FALSE(plain.KittyAnswered());
  EXPECT_TRUE(plain.DeviceAttributesAnswered());
  EXPECT_EQ(plain.DeviceAttributes(), "64;1;2");

  // With TERM given, the answer settles the terminal for the bytes after
  // it, in the same read too: PuTTY under TERM=xterm, a real xterm.
  struct AnswerCase {
    // The same SS3 R is sent before and after the answer, so a difference between the two events
    // can come from the answer alone. For xterm with answer 6 it is F3 first and then keypad *;
    // the longer answer changes nothing, and linux reads keypad * both times.
    const char* term;
    const char* bytes;
    KeyEvent before, after;
  } answers[] = {
      {"xterm", "\033OR\033[?6c\033OR", Ext(0x3D), K('*', 0x37)},
      {"xterm", "\033OR\033[?64;1;2;6;22c\033OR", Ext(0x3D), Ext(0x3D)},
      {"linux", "\033OR\033[?6c\033OR", K('*', 0x37), K('*', 0x37)},
  };
  for (const AnswerCase& c : answers) {
    DecoderSettings settings;
    // No answer has arrived yet, so the name alone gives the starting kind, and the name is also
    // handed over for use when the answer comes.
    settings.terminal = RecogniseTerminal(c.term, "");
    settings.term = c.term;
    KeyDecoder answered(settings);
    answered.Feed(std::string(c.bytes));
    KeyEvent first, second;
    // The && fixes the order: first is filled before second.
    ASSERT_TRUE(answered.Next(first) && answered.Next(second)) << c.bytes;
    EXPECT_EQ(first, c.before) << c.bytes;
    EXPECT_EQ(second, c.after) << c.bytes;
    // A third event would mean that the answer between the two keys had leaked out as a key.
    EXPECT_FALSE(answered.Next(e));
  }
}

}  // namespace
}  // namespace dovrin
