// Field entry on the fake console with a scripted keyboard: the key codes
// of the terminating keys, typing, the pushed-off stack, the cursor moves,
// word and case keys, what entry returns and what it leaves in the map.
// The script ends with an implicit Enter (ScriptedKeyboard).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entry_rig.h"

namespace dovrin {
namespace {

using testing::Ch;
using testing::Ext;
using testing::FakeConsole;
using testing::Pos;
using testing::ScriptedKeyboard;
using testing::TestMap;
using testing::Text;

constexpr uint8_t S = kShiftHeld, C = kCtrlHeld, A = kAltHeld;
// The cast is needed because 0xFE does not fit a signed char; without it the brace-free constant
// would still convert, but comparisons with cells read back as char are plainest when both sides
// have that type.
constexpr char kFill = static_cast<char>(0xFE);

const KeyEvent kEnter = Ch(0x0D, 0x1C);
const KeyEvent kUp = Ext(0x48), kDown = Ext(0x50), kLeft = Ext(0x4B), kRight = Ext(0x4D);
const KeyEvent kHome = Ext(0x47), kEnd = Ext(0x4F), kIns = Ext(0x52), kDel = Ext(0x53);
// Tab carries a character while Back-tab has the same scan code 0x0F with no character and Shift
// held, so the two cannot be told apart by scan code alone.
const KeyEvent kTab = Ch(0x09, 0x0F), kBackTab = Ext(0x0F, S), kBackspace = Ch(0x08, 0x0E);
// Ctrl+Backspace is the insert mode toggle in these tests, not an erasing key.
const KeyEvent kCtrlEnter = Ch(0x0A, 0x1C, C), kCtrlBackspace = Ch(0x7F, 0x0E, C);
const KeyEvent kCtrlEnd = Ext(0x75, C), kCtrlHome = Ext(0x77, C);
const KeyEvent kCtrlLeft = Ext(0x73, C), kCtrlRight = Ext(0x74, C);
const KeyEvent kAltD = Ext(0x20, A), kAltW = Ext(0x11, A), kAltF = Ext(0x21, A), kAltN = Ext(0x31, A);
const KeyEvent kCtrlC = Ch(0x03, 0x2E, C), kCtrlD = Ch(0x04, 0x20, C);
// Esc and Ctrl+[ share the character 0x1B. Only the scan code and the Ctrl modifier separate the
// prefix key from the lower-case key.
const KeyEvent kEsc = Ch(0x1B, 0x01), kCtrlOpen = Ch(0x1B, 0x1A, C), kCtrlClose = Ch(0x1D, 0x1B, C);
// The keypad keys carry ordinary '+' and '-' characters. The scan codes 0x4E and 0x4A are what let
// the handler treat them as commands until Alt+N makes them type.
const KeyEvent kKeypadPlus = Ch('+', 0x4E), kKeypadMinus = Ch('-', 0x4A);
const KeyEvent kF1 = Ext(0x3B), kF3 = Ext(0x3D);
KeyEvent Resize() {
  KeyEvent e;
  e.kind = KeyEvent::Resize;
  return e;
}

// A handler on a fake console with its own map; the map is displayed
// (functions 3) when the first entry runs.
struct Rig : testing::EntryRig {
  explicit Rig(const HandlerOptions& options = {}) : EntryRig(options) {}
};

// ---- terminating keys ----

struct CodeCase {
  const char* name;
  KeyEvent key;
  int16_t keyCode;  // with the implicit Enter after an editing key: 0
  int beeps;
  // Sets HandlerOptions::shortKeyTable, under which Shift+Ins and Shift+Del edit the field instead
  // of ending entry with 104 and 105.
  bool shortTable = false;
  // The default is the starting text, so a case that leaves this out also checks that its key
  // changed nothing in the field.
  std::string fieldAfter = "ABCD";
};

// The function key codes run in blocks of ten: plain F1 to F10 give 1 to 10, then Shift starts at
// 11, Ctrl at 21 and Alt at 31. F11 therefore shares code 11 with Shift+F1.
TEST(FieldEntryKeys, TerminatingKeyCodes) {
  const CodeCase cases[] = {
      {"Enter", kEnter, 0, 0},
      {"keypad Enter", Ch(0x0D, 0xE0), 0, 0},
      {"F1", Ext(0x3B), 1, 0},
      {"F10", Ext(0x44), 10, 0},
      {"Shift+F1", Ext(0x54, S), 11, 0},
      {"F11 is Shift+F1's code", Ext(0x85), 11, 0},
      {"F12", Ext(0x86), 12, 0},
      {"Shift+F10", Ext(0x5D, S), 20, 0},
      {"Ctrl+F1", Ext(0x5E, C), 21, 0},
      {"Alt+F1", Ext(0x68, A), 31, 0},
      {"Alt+F10", Ext(0x71, A), 40, 0},
      {"F3 with the enhanced-keyboard E0", Ch(0xE0, 0x3D), 3, 0},
      {"PgUp", Ext(0x49), 100, 0},
      {"Shift+PgUp like PgUp", Ext(0x49, S), 100, 0},
      {"PgDn", Ext(0x51), 101, 0},
      {"Shift+PgDn", Ext(0x51, S), 101, 0},
      {"Ctrl+PgUp", Ext(0x84, C), 102, 0},
      {"Ctrl+PgDn", Ext(0x76, C), 103, 0},
      {"Shift+Ins", Ext(0x52, S), 104, 0},
      {"Shift+Del", Ext(0x53, S), 105, 0},
      {"Alt+PgUp only beeps", Ext(0x99, A), 0, 1},
      {"Alt+PgUp with the plain scan only beeps", Ext(0x49, A), 0, 1},
      {"Shift+F11 is no function key", Ext(0x87, S), 0, 1},
      {"Ctrl+PgDn with the short table", Ext(0x76, C), 103, 0, true},
      {"Shift+Ins with the short table inserts a blank", Ext(0x52, S), 0, 1, true, " ABC"},
      {"Shift+Del with the short table deletes", Ext(0x53, S), 0, 0, true, "BCD "},
  };
  for (const CodeCase& c : cases) {
    HandlerOptions options;
    options.shortKeyTable = c.shortTable;
    // Each case gets a new handler and map, so text edited by one case, or its key table option,
    // cannot reach the next.
    Rig rig(options);
    // The field is full on purpose: with the short table, Shift+Ins pushes the "D" off the end,
    // which is why that case expects one beep, while Shift+Del just closes up to "BCD ".
    rig.map.Add(2, 10, 4, kShowFill, "ABCD");
    EXPECT_EQ(rig.Entry(Pos(2, 10), {c.key}), c.keyCode) << c.name;
    EXPECT_EQ(rig.Beeps(), c.beeps) << c.name;
    EXPECT_EQ(rig.map.Text(1), c.fieldAfter) << c.name;
    // Tells a key that returned 0 itself from one that did not end entry. Alt+PgUp beeps and entry
    // goes on until the script runs out, so exhausted is true; Enter also gives 0 but ends entry
    // before that, so it is false.
    EXPECT_EQ(rig.keyboard.exhausted, c.keyCode == 0 && c.key.character != 0x0D) << c.name;
  }
}

TEST(FieldEntryKeys, EnterEndsEntryOutsideEveryFieldAndTheCursorIsReturned) {
  Rig rig;
  rig.map.Add(2, 10, 4, 0);
  EXPECT_EQ(rig.Entry(Pos(20, 70), {kEnter}), 0);
  EXPECT_EQ(rig.Cursor(), Pos(20, 70));
  EXPECT_EQ(rig.Beeps(), 0);
  // The screen cursor goes to the top-left corner when entry ends.
  EXPECT_EQ(rig.console.cursorRow, 0);
  EXPECT_EQ(rig.console.cursorColumn, 0);
}

// Field entry without a field table or field data has nothing to enter:
// it beeps and returns at once, taking no key, as display draws nothing.
TEST(FieldEntryKeys, MissingFieldTableOrDataBeeps) {
  for (const bool noTable : {true, false}) {
    SCOPED_TRACE(noTable ? "no field table" : "no field data");
    Rig rig;
    rig.map.Add(2, 10, 4, 0);
    rig.map.Add(3, 10, 4, 0);
    // The map is drawn first by a separate call, because this test calls the handler directly
    // below instead of going through Entry.
    rig.map.Call(rig.handler, kFunctionClear | kFunctionDisplay);
    rig.keyboard.Add(Ch('x'));
    rig.map.control.cursor.setSigned(static_cast<int16_t>(Pos(2, 10)));
    rig.map.control.functions = kFunctionEntry;
    // The console's own counter keeps running across calls, so the test takes a starting value and
    // checks the difference.
    const int beeps = rig.console.beeps;
    // Exactly one pointer is null in each round: the field table in the first, the field data in
    // the second.
    rig.handler.Call(&rig.map.control, noTable ? nullptr : rig.map.fields.data(),
                     noTable ? rig.map.data.data() : nullptr, rig.map.colours.data(), &rig.map.palette);
    EXPECT_EQ(rig.console.beeps - beeps, 1);
    EXPECT_EQ(rig.map.control.keyCode.signedValue(), kKeyNone);
    EXPECT_EQ(rig.map.control.editCount, 0);
    KeyEvent waiting;
    // The "x" queued before the call must still be there, which proves that the handler gave up
    // before reading the keyboard.
    EXPECT_TRUE(rig.keyboard.Peek(waiting)) << "a key was taken";
  }
}

TEST(FieldEntryKeys, CtrlCHasNoEffect) {
  Rig rig;
  rig.map.Add(2, 10, 4, 0, "AB");
  // The result 3 is the code of F3. Both Ctrl+C keys before it are passed over without a beep, an
  // edit or a cursor move.
  EXPECT_EQ(rig.Entry(Pos(2, 11), {kCtrlC, kCtrlC, kF3}), 3);
  EXPECT_EQ(rig.Beeps(), 0);
  EXPECT_EQ(rig.EditCount(), 0);
  EXPECT_EQ(rig.Cursor(), Pos(2, 11));
  EXPECT_EQ(rig.map.Text(1), "AB  ");
}

// ---- typing ----

TEST(FieldEntryTyping, UpperCaseOneCharacterFieldSkipsToTheNextField) {
  Rig rig;
  const int choice = rig.map.Add(3, 5, 1, kUpperCase);
  rig.map.Add(3, 1, 3, kProtected, "Sel");
  const int next = rig.map.Add(5, 5, 6, kShowFill);
  // The typed "x" is stored as "X" and fills the only cell, so the cursor moves on to the next
  // enterable field. The protected label lies between the two in the table and is passed over.
  rig.Entry(Pos(3, 5), Text("x"));
  EXPECT_EQ(rig.map.Text(choice), "X");
  EXPECT_EQ(rig.Cursor(), Pos(5, 5));
  EXPECT_EQ(rig.Shown(3, 5, 1), "X");
  EXPECT_TRUE(rig.map.Flags(choice) & kModified);
  // Arriving in a field does not mark it; only the field that was typed into becomes modified.
  EXPECT_FALSE(rig.map.Flags(next) & kModified);
  EXPECT_EQ(rig.EditCount(), 1);
}

TEST(FieldEntryTyping, NoAutoSkipMovesOnOneCell) {
  Rig rig;
  // The option is added to the base option word with OR, so the other option bits stay set.
  rig.map.control.options = 0x0127 | kOptionNoAutoSkip;
  rig.map.Add(3, 5, 2, 0);
  rig.map.Add(5, 5, 6, 0);
  rig.Entry(Pos(3, 5), Text("ab"));
  EXPECT_EQ(rig.map.Text(1), "ab");
  // The field covers columns 5 and 6. After "ab" the cursor stands in column 7, one cell past the
  // field's end, and not at the next field.
  EXPECT_EQ(rig.Cursor(), Pos(3, 7));
}

TEST(FieldEntryTyping, NumericFieldTakesOnlyItsCharacters) {
  struct Case {
    std::string typed;
    std::string field;
    int beeps;
  } cases[] = {
      {"1a2", "12   ", 1},
      {"-1.5,", "-1.5,", 0},
      {" +", " +   ", 0},
  };
  // A refused character beeps and leaves the cursor where it is. For "1a2" the "a" is dropped and
  // the "2" lands in the second cell, giving "12   " with one beep.
  for (const Case& c : cases) {
    Rig rig;
    rig.map.control.options = 0x0127 | kOptionNoAutoSkip;
    rig.map.Add(4, 1, 5, kNumeric, "     ");
    rig.Entry(Pos(4, 1), Text(c.typed));
    EXPECT_EQ(rig.map.Text(1), c.field) << c.typed;
    EXPECT_EQ(rig.Beeps(), c.beeps) << c.typed;
  }
}

TEST(FieldEntryTyping, TypingOutsideAFieldOrIntoAProtectedOneBeeps) {
  Rig rig;
  rig.map.Add(4, 1, 5, kProtected, "LABEL");
  rig.Entry(Pos(4, 2), Text("x"));
  EXPECT_EQ(rig.map.Text(1), "LABEL");
  EXPECT_EQ(rig.Beeps(), 1);
  EXPECT_EQ(rig.EditCount(), 0);
  // A refused character does not move the cursor either.
  EXPECT_EQ(rig.Cursor(), Pos(4, 2));
}

TEST(FieldEntryTyping, HiddenFieldStoresWithoutEcho) {
  Rig rig;
  rig.map.Add(6, 1, 4, kHidden);
  rig.Entry(Pos(6, 1), Text("pw"));
  // The map holds the typed text padded with spaces, while the screen cells stay blank, so the two
  // must be checked separately.
  EXPECT_EQ(rig.map.Text(1), "pw  ");
  EXPECT_EQ(rig.Shown(6, 1, 4), "    ");
}

TEST(FieldEntryTyping, InsertModeShiftsTheRestAndWarnsWhenTextFallsOff) {
  Rig rig;
  rig.map.Add(6, 1, 5, 0, "ABC");
  rig.Entry(Pos(6, 2), {kCtrlBackspace});  // insert on
  EXPECT_TRUE(rig.handler.InsertMode());
  EXPECT_EQ(rig.console.shape, CursorShape::Insert);
  rig.Entry(Pos(6, 2), Text("xy"));
  // The field started as "ABC" and two spaces. Typing "xy" at the second cell pushes only those
  // spaces off the end, so there is no warning.
  EXPECT_EQ(rig.map.Text(1), "AxyBC");
  EXPECT_EQ(rig.Beeps(), 0);
  EXPECT_EQ(rig.Shown(6, 1, 5), "AxyBC");
  // Insert mode lasts across calls; pushing "C" off the end warns.
  rig.Entry(Pos(6, 1), Text("z"));
  EXPECT_EQ(rig.map.Text(1), "zAxyB");
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Entry(Pos(6, 1), {kCtrlBackspace});
  EXPECT_FALSE(rig.handler.InsertMode());
  EXPECT_EQ(rig.console.shape, CursorShape::Normal);
}

TEST(FieldEntryTyping, TypedSpaceShowsAsSpaceUntilTheFieldIsDrawnAgain) {
  Rig rig;
  rig.map.Add(7, 1, 4, kShowFill, "AB");
  rig.Entry(Pos(7, 1), Text(" "));
  // The typed space replaces the "A" and shows as a real space, while the two untouched cells at
  // the end still show the fill character.
  EXPECT_EQ(rig.Shown(7, 1, 4), std::string(" B") + kFill + kFill);
  // Ins redraws the field: the typed space is a fill cell again.
  rig.Entry(Pos(7, 4), {kIns});
  EXPECT_EQ(rig.Shown(7, 1, 4), std::string(1, kFill) + "B" + kFill + kFill);
  // Ctrl+End shows the fill character in every erased cell at once.
  rig.Entry(Pos(7, 2), {kCtrlEnd});
  // The erase starts at column 2, but the first cell already held the typed space, so the whole
  // field is blank.
  EXPECT_EQ(rig.map.Text(1), "    ");
  EXPECT_EQ(rig.Shown(7, 1, 4), std::string(4, kFill));
}

// ---- Ins, Del, Backspace and the pushed-off stack ----

struct EditCase {
  const char* name;
  std::string before;
  int column;  // cursor column in the field (1-based)
  std::vector<KeyEvent> keys;
  std::string after;
  int beeps;
  // Counted like column, so 0 means the one-cell field to the left of the edited one.
  int cursorColumn;
  // The mode the handler starts in, passed through HandlerOptions and not switched on by a key.
  bool insertMode = false;
};

// Runs each case on a new handler and checks text, beeps, cursor and screen together. The edited
// field starts at column 21, so field column 1 is screen column 21.
void RunEditCases(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    HandlerOptions options;
    options.insertMode = c.insertMode;
    Rig rig(options);
    rig.map.Add(8, 20, 1, 0);  // a one-cell field just left of the one edited
    // This is field 2 of the map, as long as the case's starting text. Trailing spaces in that
    // text are therefore what gives a case free room.
    rig.map.Add(8, 21, static_cast<int>(c.before.size()), 0, c.before);
    rig.Entry(Pos(8, 20 + c.column), c.keys);
    EXPECT_EQ(rig.map.Text(2), c.after) << c.name;
    EXPECT_EQ(rig.Beeps(), c.beeps) << c.name;
    EXPECT_EQ(rig.Cursor(), Pos(8, 20 + c.cursorColumn)) << c.name;
    // The screen is compared with the stored text itself. That works because the field has no
    // kShowFill, so blanks show as spaces.
    EXPECT_EQ(rig.Shown(8, 21, static_cast<int>(c.after.size())), c.after) << c.name;
  }
}

// Ins puts the character it pushes off the end on a stack, and Del takes the last one back into
// the freed cell. "ABCD" with Ins at column 2 becomes "A BC" with "D" stacked, and Del restores
// "ABCD". With two Ins, "D" then "C" are stacked and come back in reverse order. Once an arrow or
// overwrite typing has emptied the stack, Del fills with a blank.
TEST(FieldEntryEditing, InsDelAndTheStack) {
  RunEditCases({
      {"Ins then Del restores a full field", "ABCD", 2, {kIns, kDel}, "ABCD", 1, 2},
      {"two Ins, two Del", "ABCD", 1, {kIns, kIns, kDel, kDel}, "ABCD", 2, 1},
      {"Ins pushing a space does not beep", "AB  ", 1, {kIns}, " AB ", 0, 1},
      {"an arrow empties the stack", "ABCD", 2, {kIns, kRight, kLeft, kDel}, "ABC ", 1, 2},
      {"Del at the last position", "ABCD", 4, {kDel}, "ABC ", 0, 4},
      {"overwrite typing empties the stack", "ABCD", 1, {kIns, Ch('x'), kLeft, kDel}, "ABC ", 1, 1},
  });
}

// Overwrite mode blanks the cell to the left; insert mode closes the gap. In the last case Ins
// turns "ABCD" into "A BC" with "D" stacked and one beep, then Backspace removes the "A" and pulls
// "D" back in, giving " BCD".
TEST(FieldEntryEditing, Backspace) {
  RunEditCases({
      {"overwrite: blank to the left, cursor there", "ABCD", 3, {kBackspace}, "A CD", 0, 2},
      {"insert: delete to the left", "ABCD", 3, {kBackspace}, "ACD ", 0, 2, true},
      {"first position, field on the left: into that field", "ABCD", 1, {kBackspace}, "ABCD", 0, 0},
      {"insert mode: the deletion takes from the stack", "ABCD", 2, {kIns, kBackspace}, " BCD", 1, 1, true},
  });
}

// The counterpart of the case with a field on the left: here nothing borders the first position,
// so Backspace beeps and stays put in both modes.
TEST(FieldEntryEditing, BackspaceWithNoFieldToTheLeft) {
  for (bool insert : {false, true}) {
    HandlerOptions options;
    options.insertMode = insert;
    Rig rig(options);
    rig.map.Add(8, 21, 4, 0, "ABCD");
    rig.Entry(Pos(8, 21), {kBackspace});
    EXPECT_EQ(rig.map.Text(1), "ABCD") << insert;
    EXPECT_EQ(rig.Beeps(), 1) << insert;
    EXPECT_EQ(rig.Cursor(), Pos(8, 21)) << insert;
  }
}

// Alt+W and Alt+F are toggles that change how far a later key reaches, so those cases press them
// again at the end. With Alt+W on, "a.b" counts as one word and Alt+D takes it with the space
// after, leaving "c".
TEST(FieldEntryEditing, DeleteWordEraseAndCase) {
  RunEditCases({
      {"Alt+D inside a word takes the rest and the spaces after", "one two  six", 2, {kAltD}, "otwo  six   ", 0, 2},
      {"Alt+D on spaces takes them up to the next word", "one   two", 4, {kAltD}, "onetwo   ", 0, 4},
      {"Alt+D on the last word", "one two", 5, {kAltD}, "one    ", 0, 5},
      {"Alt+W makes punctuation part of words", "a.b c", 1, {kAltW, kAltD, kAltW}, "c    ", 0, 1},
      {"Ctrl+End", "ABCDEF", 3, {kCtrlEnd}, "AB    ", 0, 3},
      {"Ctrl+] upper case to the end", "ab cd", 2, {kCtrlClose}, "aB CD", 0, 2},
      {"Ctrl+[ lower case", "AB CD", 1, {kCtrlOpen}, "ab cd", 0, 1},
      {"Alt+F stops the case change at the word's end", "ab cd", 1, {kAltF, kCtrlClose, kAltF}, "AB cd", 0, 1},
  });
}

TEST(FieldEntryEditing, EditCountAndMarks) {
  Rig rig;
  rig.map.Add(2, 1, 5, kBlink, "abc");
  rig.map.Add(3, 1, 5, kProtected | kBlink, "label");
  rig.map.Add(4, 1, 5, kBlink);
  rig.Entry(Pos(2, 1), {kIns, kDel, kAltD, kCtrlClose, kF1});
  // Four editing keys count as four edits; F1 is not one. Alt+D has already emptied the field when
  // Ctrl+] runs, so an edit counts even when the text stays the same.
  EXPECT_EQ(rig.EditCount(), 4);
  EXPECT_TRUE(rig.map.Flags(1) & kModified);
  EXPECT_FALSE(rig.map.Flags(3) & kModified);
  // The error mark is gone from every unprotected field, whatever key
  // ended the entry; the protected field keeps it.
  EXPECT_FALSE(rig.map.Flags(1) & kBlink);
  EXPECT_TRUE(rig.map.Flags(2) & kBlink);
  EXPECT_FALSE(rig.map.Flags(3) & kBlink);

  rig.Entry(Pos(2, 1), {kRight, kTab, kF1});
  // The count covers one entry only: moving with Right and Tab gives 0 although the entry before
  // counted 4.
  EXPECT_EQ(rig.EditCount(), 0);
  // The modified mark stays until the next display.
  EXPECT_TRUE(rig.map.Flags(1) & kModified);
  rig.map.Call(rig.handler, kFunctionDisplay);
  EXPECT_FALSE(rig.map.Flags(1) & kModified);
}

TEST(FieldEntryEditing, EditingKeysOutsideAFieldBeep) {
  // End is in the list too: it needs a field to find the end of, unlike the arrows, which move
  // anywhere on the map.
  for (const KeyEvent& key : {kIns, kDel, kBackspace, kAltD, kCtrlEnd, kEnd, kCtrlOpen, kCtrlClose}) {
    Rig rig;
    rig.map.Add(2, 1, 5, 0, "abc");
    rig.Entry(Pos(10, 10), {key});
    EXPECT_EQ(rig.Beeps(), 1) << int(key.scan);
    EXPECT_EQ(rig.map.Text(1), "abc  ");
    EXPECT_EQ(rig.Cursor(), Pos(10, 10));
  }
  // Inside a field, lower-casing is still refused when the field is upper case only, with a beep
  // and the text unchanged.
  Rig rig;
  rig.map.Add(2, 1, 5, kUpperCase, "ABC");
  rig.Entry(Pos(2, 1), {kCtrlOpen});
  EXPECT_EQ(rig.Beeps(), 1);
  EXPECT_EQ(rig.map.Text(1), "ABC  ");
}

// ---- cursor moves ----

struct MoveCase {
  const char* name;
  int from;
  std::vector<KeyEvent> keys;
  int to;
};

// All cases share the caller's rig, since each one sets its own start and the moves do not change
// the text. Any beep fails a case, so keys that are refused do not belong here.
void RunMoveCases(Rig& rig, const std::vector<MoveCase>& cases) {
  for (const MoveCase& c : cases) {
    rig.Entry(c.from, c.keys);
    EXPECT_EQ(rig.Cursor(), c.to) << c.name;
    EXPECT_EQ(rig.Beeps(), 0) << c.name;
  }
}

// Left and Right walk the map as one line of 1920 cells joined at its ends, while Up and Down wrap
// within their column.
TEST(FieldEntryMoves, ArrowsWrapOverTheMap) {
  Rig rig;
  rig.map.Add(2, 1, 4, 0);
  RunMoveCases(rig, {
                        {"Left from the first cell", Pos(1, 1), {kLeft}, Pos(24, 80)},
                        {"Right from the last cell", Pos(24, 80), {kRight}, Pos(1, 1)},
                        {"Left from column 1", Pos(5, 1), {kLeft}, Pos(4, 80)},
                        {"Right from column 80", Pos(5, 80), {kRight}, Pos(6, 1)},
                        {"Up from line 1", Pos(1, 7), {kUp}, Pos(24, 7)},
                        {"Down from line 24", Pos(24, 7), {kDown}, Pos(1, 7)},
                        {"outside fields too", Pos(10, 10), {kDown, kRight}, Pos(11, 11)},
                    });
}

// End goes to the cell after the last non-blank character. "AB" from column 10 gives column 12, a
// full field gives its last cell, 13, and a blank field gives its first cell, 10.
TEST(FieldEntryMoves, EndHomeAndTheStart) {
  Rig rig;
  rig.map.Add(1, 1, 10, kProtected, "Label");
  rig.map.Add(3, 10, 4, 0, "AB");
  rig.map.Add(4, 10, 4, 0, "ABCD");
  rig.map.Add(5, 10, 4, 0, "    ");
  rig.map.Add(6, 10, 4, 0, " A  ");
  RunMoveCases(rig, {
                        {"End on AB and two spaces", Pos(3, 10), {kEnd}, Pos(3, 12)},
                        {"End on ABCD", Pos(4, 10), {kEnd}, Pos(4, 13)},
                        {"End on four spaces", Pos(5, 12), {kEnd}, Pos(5, 10)},
                        {"End after a leading space", Pos(6, 10), {kEnd}, Pos(6, 12)},
                        {"Home goes to the first enterable field", Pos(6, 12), {kHome}, Pos(3, 10)},
                        {"entry starting at 0 starts where Home goes", 0, {}, Pos(3, 10)},
                        {"entry starting beyond the map", 1921, {}, Pos(3, 10)},
                    });
}

TEST(FieldEntryMoves, HomeWithNoEnterableFieldGoesToPosition1) {
  Rig rig;
  rig.map.Add(3, 10, 4, kProtected, "LBL");
  // A field of length 0 is unprotected but has no cell to stand in, so it does not count as
  // enterable.
  rig.map.Add(4, 10, 0, 0);
  RunMoveCases(rig, {{"Home", Pos(10, 10), {kHome}, 1}, {"start at 0", 0, {}, 1}});
  // Tab and Back-tab have nowhere to go.
  RunMoveCases(rig, {{"Tab", Pos(10, 10), {kTab}, Pos(10, 10)}, {"Back-tab", Pos(10, 10), {kBackTab}, Pos(10, 10)}});
}

TEST(FieldEntryMoves, TabAndBackTabInTableOrder) {
  Rig rig;
  // Table order differs from screen order on purpose.
  rig.map.Add(10, 5, 5, 0);                     // 1
  rig.map.Add(2, 5, 5, kProtected, "label");    // 2: no stop
  rig.map.Add(6, 5, 5, kProtected | kNumeric);  // 3: a stop
  rig.map.Add(4, 5, 0, 0);                      // 4: empty, no stop
  rig.map.Add(8, 5, 5, 0);                      // 5
  RunMoveCases(rig, {
                        {"Tab to the next enterable field", Pos(10, 7), {kTab}, Pos(6, 5)},
                        {"Tab from a protected numeric field", Pos(6, 6), {kTab}, Pos(8, 5)},
                        {"Tab from the last enterable field wraps", Pos(8, 5), {kTab}, Pos(10, 5)},
                        {"Tab outside every field: screen order", Pos(7, 1), {kTab}, Pos(8, 5)},
                        {"Tab outside, nothing after: smallest start", Pos(20, 1), {kTab}, Pos(6, 5)},
                        {"Back-tab inside a field: its start", Pos(8, 8), {kBackTab}, Pos(8, 5)},
                        {"Back-tab at a start: the field before", Pos(8, 5), {kBackTab}, Pos(6, 5)},
                        {"Back-tab from the first wraps", Pos(10, 5), {kBackTab}, Pos(8, 5)},
                        {"Back-tab outside: screen order backwards", Pos(9, 1), {kBackTab}, Pos(8, 5)},
                        {"Back-tab outside, nothing before: largest start", Pos(1, 1), {kBackTab}, Pos(10, 5)},
                    });
}

TEST(FieldEntryMoves, TabInScreenOrder) {
  Rig rig;
  rig.map.control.options = 0x0127 | kOptionScreenOrder;
  rig.map.Add(10, 5, 5, 0);
  rig.map.Add(6, 5, 5, 0);
  rig.map.Add(8, 5, 5, 0);
  // This field is one cell long and the next starts directly after it, so a search that began one
  // cell too far would miss the neighbour.
  rig.map.Add(8, 4, 1, 0);  // right before the field above
  RunMoveCases(rig, {
                        {"Tab", Pos(6, 5), {kTab}, Pos(8, 4)},
                        {"Tab to the adjacent field", Pos(8, 4), {kTab}, Pos(8, 5)},
                        {"Tab from the last on screen", Pos(10, 5), {kTab}, Pos(6, 5)},
                        {"Back-tab to the adjacent field", Pos(8, 5), {kBackTab}, Pos(8, 4)},
                        {"Back-tab", Pos(8, 4), {kBackTab}, Pos(6, 5)},
                        {"Back-tab from the first on screen", Pos(6, 5), {kBackTab}, Pos(10, 5)},
                        {"Home: smallest start", Pos(10, 7), {kHome}, Pos(6, 5)},
                    });
}

TEST(FieldEntryMoves, TabStopsInsideALongField) {
  Rig rig;
  // Tab goes to the first stop beyond the cursor, so standing on 20 leads to 40 and not to 20
  // again. The field starts in column 1, so stop 20 is screen column 20.
  rig.map.control.tabStops[0] = 20;
  rig.map.control.tabStops[1] = 40;
  rig.map.Add(5, 1, 70, 0);
  rig.map.Add(7, 1, 10, 0);
  RunMoveCases(rig, {
                        {"to the first stop", Pos(5, 3), {kTab}, Pos(5, 20)},
                        {"to the next stop", Pos(5, 20), {kTab}, Pos(5, 40)},
                        {"past the last stop: the next field", Pos(5, 45), {kTab}, Pos(7, 1)},
                        {"short field: no stops", Pos(7, 2), {kTab}, Pos(5, 1)},
                    });
}

TEST(FieldEntryMoves, WordMoves) {
  Rig rig;
  rig.map.Add(3, 1, 20, 0, "one two  three");
  rig.map.Add(4, 1, 10, kProtected, "skip this");
  rig.map.Add(5, 1, 10, 0, "last");
  RunMoveCases(rig, {
                        {"Ctrl+Right from a word", Pos(3, 2), {kCtrlRight}, Pos(3, 5)},
                        {"Ctrl+Right over two spaces", Pos(3, 5), {kCtrlRight}, Pos(3, 10)},
                        {"Ctrl+Right from a separator: the next word", Pos(3, 4), {kCtrlRight}, Pos(3, 5)},
                        {"Ctrl+Right skips a protected field", Pos(3, 10), {kCtrlRight}, Pos(5, 1)},
                        {"Ctrl+Left inside a word", Pos(3, 12), {kCtrlLeft}, Pos(3, 10)},
                        {"Ctrl+Left from a word's start", Pos(3, 10), {kCtrlLeft}, Pos(3, 5)},
                        {"Ctrl+Left skips a protected field", Pos(5, 1), {kCtrlLeft}, Pos(3, 10)},
                        {"from outside, protected fields count", Pos(4, 15), {kCtrlLeft}, Pos(4, 6)},
                        {"Ctrl+Right wraps over the map corner", Pos(5, 3), {kCtrlRight}, Pos(3, 1)},
                    });
}

// The limit of 2000 steps is one lap of 1920 cells plus 80, so the cursor ends exactly one line
// away: from position 161 to 241 going right, or to 81 going left.
TEST(FieldEntryMoves, WordMovesOnAnEmptyMapStop) {
  Rig rig;
  rig.map.Add(3, 1, 5, kProtected);
  // 2000 single moves, then the search gives up where it is.
  RunMoveCases(rig, {{"no word anywhere", Pos(3, 1), {kCtrlRight}, Pos(3, 1) + 2000 - 1920},
                     {"no word leftwards", Pos(3, 1), {kCtrlLeft}, Pos(3, 1) - 2000 + 1920}});
}

TEST(FieldEntryMoves, NewLine) {
  Rig rig;
  rig.map.Add(10, 5, 5, 0);
  rig.map.Add(3, 50, 5, 0);
  rig.map.Add(4, 5, 5, 0);
  RunMoveCases(rig, {
                        {"from line 3: Tab from the end of the line", Pos(3, 1), {kCtrlEnter}, Pos(4, 5)},
                        {"from line 24: the smallest start", Pos(24, 3), {kCtrlEnter}, Pos(3, 50)},
                    });
}

// ---- the other keys ----

TEST(FieldEntryOtherKeys, Toggles) {
  Rig rig;
  rig.map.Add(2, 1, 5, 0);
  // The Esc prefix does not outlast a call.
  rig.Entry(Pos(2, 1), {kEsc});
  // Two Esc keys within one call would ask for the command shell. Split over two calls, each one
  // only sets the prefix, so nothing happens and nothing beeps.
  rig.Entry(Pos(2, 1), {kEsc});
  EXPECT_EQ(rig.Beeps(), 0);
  HandlerOptions noShell;
  // With the shell switched off, even the first Esc is refused with a beep.
  noShell.noShell = true;
  Rig locked(noShell);
  locked.map.Add(2, 1, 5, 0);
  locked.Entry(Pos(2, 1), {kEsc});
  EXPECT_EQ(locked.Beeps(), 1);
  // Alt+N: the keypad keys type their characters instead.
  rig.Entry(Pos(2, 1), {kAltN, kKeypadPlus, kKeypadMinus, kAltN, kKeypadPlus});
  // The second Alt+N switches the keypad back, so the last keypad plus is a copy command again and
  // adds no character.
  EXPECT_EQ(rig.map.Text(1), "+-   ");
  EXPECT_EQ(rig.Beeps(), 0);
  // Alt+1 does nothing; an unassigned key beeps.
  rig.Entry(Pos(2, 1), {Ext(0x78, A)});
  EXPECT_EQ(rig.Beeps(), 0);
  rig.Entry(Pos(2, 1), {Ch(0x01, 0x1E, C)});
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Entry(Pos(2, 1), {Ext(0x72, C)});
  // Beeps counts for the latest Entry alone, so this is a new beep for Ctrl+PrtSc, which is no
  // capture key here.
  EXPECT_EQ(rig.Beeps(), 1);
}

TEST(FieldEntryOtherKeys, CtrlHomeAndResizeRepaintAndEntryGoesOn) {
  Rig rig;
  rig.map.Add(2, 1, 5, 0, "abc");
  // An empty entry gets the first display of the map out of the way, so that its clearing is not
  // counted in the number taken next.
  rig.Entry(Pos(2, 1), {});
  const int clears = rig.console.clears;
  rig.Entry(Pos(2, 2), {Ch('x'), Resize(), kCtrlHome, Ch('y')});
  // One clear for the resize event and one for Ctrl+Home. The "y" then lands right after the "x",
  // which shows that neither repaint lost the text or the cursor.
  EXPECT_EQ(rig.console.clears, clears + 2);
  EXPECT_EQ(rig.map.Text(1), "axy  ");
  EXPECT_EQ(rig.Shown(2, 1, 3), "axy");
  EXPECT_EQ(rig.Cursor(), Pos(2, 4));
}

TEST(FieldEntryOtherKeys, Peek) {
  Rig rig;
  rig.map.Add(2, 1, 5, 0, "abc");
  // With no key waiting, peek returns at once with kKeyNone and does not wait for one.
  rig.map.Call(rig.handler, kFunctionPeek);
  EXPECT_EQ(rig.map.control.keyCode.signedValue(), kKeyNone);

  rig.keyboard.Add(kCtrlC);
  rig.keyboard.Add(kF3);
  rig.map.Call(rig.handler, kFunctionPeek);
  EXPECT_EQ(rig.map.control.keyCode.signedValue(), 3);
  // Peek took both keys: Ctrl+C was dropped, and F3, which ends entry, was reported as 3.
  EXPECT_EQ(rig.keyboard.Remaining(), 0u);

  // An editing key waits for the next entry.
  rig.keyboard.Add(Ch('z'));
  rig.map.Call(rig.handler, kFunctionPeek);
  EXPECT_EQ(rig.map.control.keyCode.signedValue(), kKeyNone);
  EXPECT_EQ(rig.keyboard.Remaining(), 1u);
  // The script is empty, so the "z" left behind by peek is the first key read. It overwrites the
  // "a", and the implicit Enter then ends entry.
  rig.Entry(Pos(2, 1), {});
  EXPECT_EQ(rig.map.Text(1), "zbc  ");
}

}  // namespace
}  // namespace dovrin
