// Terminal bytes through the real decoder into field entry: what a key a
// terminal sends does to a field, for the terminals whose bytes mean
// different keys (PuTTY beside a real xterm), and for keys that arrive
// together in one read (Esc and Ctrl+D), where a wrong reading once cost a
// word of the field.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/temp_directory.h"
#include "entry_rig.h"
#include "platform/key_decoder.h"

namespace dovrin {
namespace {

using testing::EnvironmentGuard;
using testing::Pos;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

// The keys the decoder makes of the bytes, with the ESC delay passed.
std::vector<KeyEvent> Decoded(const std::string& bytes, TerminalKind terminal) {
  KeyDecoder decoder(DecoderSettings{0x7F, terminal, true, ""});
  decoder.Feed(bytes);
  decoder.Expire();
  std::vector<KeyEvent> keys;
  KeyEvent e;
  while (decoder.Next(e)) keys.push_back(e);
  return keys;
}

// Two fields: "alpha beta" at row 2 and an empty one at row 3. Entry
// starts at `column` of row 2; the script's implicit Enter ends it unless a
// function key does.
struct Outcome {
  int keyCode;
  std::string first;
  std::string second;
  int cursorColumn;  // on row 2; 0: not looked at
};

Outcome EnterBytes(const std::string& bytes, TerminalKind terminal, int column) {
  testing::EntryRig rig;
  rig.map.Add(2, 1, 10, 0, "alpha beta");
  rig.map.Add(3, 1, 10, 0, "");
  const int16_t code = rig.Entry(Pos(2, column), Decoded(bytes, terminal));
  return {code, rig.map.Text(1), rig.map.Text(2), rig.Cursor() - Pos(2, 0)};
}

struct Terminal {
  const char* term;
  const char* answer;  // device-attributes parameters
};

TEST(TerminalBytesInEntry, PuttyKeysAsPuttyMeansThem) {
  const Terminal putty[] = {{"putty", ""}, {"putty-256color", ""}, {"xterm", "6"}, {"xterm-256color", "6"}};
  const Terminal xterm[] = {{"xterm", "64;1;2;6;9;15;16;17;18;21;22;28"}, {"xterm-256color", ""}};
  struct Case {
    const char* name;
    std::string bytes;
    int column;
    Outcome onPutty;
    Outcome onXterm;
  } cases[] = {
      // The browser's mark character is keypad *: typed, not F3.
      {"keypad *", "\033OR", 1, {0, "*lpha beta", "          ", 2}, {3, "alpha beta", "          ", 1}},
      {"keypad /", "\033OQ", 1, {0, "/lpha beta", "          ", 2}, {2, "alpha beta", "          ", 1}},
      // Keypad + copies to the shared block, keypad - pastes it.
      {"keypad + then Tab and keypad -",
       "\033Ol\t\033OS",
       1,
       {0, "alpha beta", "alpha beta", 0},
       {4, ",lpha beta", "          ", 0}},
      {"Ctrl+Right", "\033OC", 1, {0, "alpha beta", "          ", 7}, {0, "alpha beta", "          ", 2}},
      {"Ctrl+Left", "\033OD", 9, {0, "alpha beta", "          ", 7}, {0, "alpha beta", "          ", 8}},
      {"SS3 P is F1 on both", "\033OP", 1, {1, "alpha beta", "          ", 1}, {1, "alpha beta", "          ", 1}},
      {"PuTTY's F3 in its default mode",
       "\033[13~",
       1,
       {3, "alpha beta", "          ", 1},
       {3, "alpha beta", "          ", 1}},
  };
  auto expect = [](const Outcome& got, const Outcome& want, const std::string& what) {
    EXPECT_EQ(got.keyCode, want.keyCode) << what;
    EXPECT_EQ(got.first, want.first) << what;
    EXPECT_EQ(got.second, want.second) << what;
    if (want.cursorColumn > 0) { EXPECT_EQ(got.cursorColumn, want.cursorColumn) << what; }
  };
  for (const Case& c : cases) {
    for (const Terminal& t : putty) {
      const Outcome got = EnterBytes(c.bytes, RecogniseTerminal(t.term, t.answer), c.column);
      expect(got, c.onPutty, std::string(c.name) + " on PuTTY, TERM=" + t.term + " answer " + t.answer);
    }
    for (const Terminal& t : xterm) {
      const Outcome got = EnterBytes(c.bytes, RecogniseTerminal(t.term, t.answer), c.column);
      expect(got, c.onXterm, std::string(c.name) + " on xterm, TERM=" + t.term + " answer " + t.answer);
    }
  }
}

// Esc then Ctrl+D writes a state dump and leaves the field alone, whether
// the two keys come in one read or apart; no Ctrl+Alt key edits a field
// (the PC gives them no editing action), whatever form it arrives in.
TEST(TerminalBytesInEntry, EscCtrlDInOneReadAndCtrlAltKeys) {
  TempDirectory directory;
  WorkingDirectoryGuard cwd(directory.Path());
  EnvironmentGuard noShell("COMSPEC", std::nullopt);
  struct Case {
    const char* name;
    std::string bytes;
    int dumps;
    int beeps;
    int cursorColumn;
  } cases[] = {
      {"Esc Ctrl+D in one read", "\033\004", 1, 0, 3},
      {"Esc Ctrl+D Ctrl+D in one read", "\033\004\004", 2, 0, 3},
      {"Ctrl+Alt+D from modifyOtherKeys", "\033[27;7;100~", 0, 1, 3},
      {"Ctrl+Alt+D from the kitty protocol", "\033[100;7u", 0, 1, 3},
      {"Ctrl+Alt+W does not switch the word option", "\033[27;7;119~", 0, 1, 3},
      {"Ctrl+Alt+Left does not move by words", "\033[1;7D", 0, 1, 3},
      {"Ctrl+Alt+keypad * writes no capture", "\033[57411;7u", 0, 1, 3},
  };
  for (const Case& c : cases) {
    for (const char* name : {"WSIODUMP.000", "WSIODUMP.001", "CAPSCRN.000"}) ::unlink(directory.Path(name).c_str());
    testing::EntryRig rig;
    rig.map.Add(2, 1, 10, 0, "alpha beta");
    rig.Entry(Pos(2, 3), Decoded(c.bytes, TerminalKind::Xterm));
    struct stat st;
    EXPECT_EQ(rig.map.Text(1), "alpha beta") << c.name;
    EXPECT_EQ(::stat(directory.Path("WSIODUMP.000").c_str(), &st) == 0, c.dumps >= 1) << c.name;
    EXPECT_EQ(::stat(directory.Path("WSIODUMP.001").c_str(), &st) == 0, c.dumps >= 2) << c.name;
    EXPECT_NE(::stat(directory.Path("CAPSCRN.000").c_str(), &st), 0) << c.name;
    EXPECT_EQ(rig.Beeps(), c.beeps) << c.name;
    EXPECT_EQ(rig.Cursor() - Pos(2, 0), c.cursorColumn) << c.name;
  }
}

}  // namespace
}  // namespace dovrin
