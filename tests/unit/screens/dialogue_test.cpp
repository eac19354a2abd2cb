// The common dialogue over the real screen handler: key names, the
// invalid-key message, message posting, display functions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "forms_fixture.h"

namespace dovrin {
namespace {

using testing::FormsTest;
using testing::HandlerHarness;

TEST(BuildKeyName, NamesTheKeysAndNumbersTheRest) {
  const struct {
    int16_t code;
    const char* name;
  } cases[] = {
      {0, "En "},   {1, "F1 "},    {5, "F5 "},      {10, "F0 "},  {11, "S1 "},  {17, "S7 "},   {20, "S0 "},
      {21, "C1 "},  {30, "C0 "},   {31, "A1 "},     {40, "A0 "},  {100, "Up "}, {101, "Dn "},  {102, "Tp "},
      {103, "Bt "}, {41, " 41"},   {99, " 99"},     {104, "104"}, {105, "105"}, {1234, "234"}, {-4, "-04"},
      {-1, "-01"},  {-123, "123"}, {-32768, "768"}, {50, " 50"},  {-10, "-10"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildKeyName(c.code).Str(), c.name) << "code " << c.code;
}

class DialogueTest : public FormsTest {};

TEST_F(DialogueTest, AnInvalidKeyIsNamedOnTheMessageLineAndTheTypingStays) {
  struct Case {
    const char* key;
    std::function<void(HandlerHarness&)> press;
    const char* message;
  };
  const Case cases[] = {
      {"F6", [](HandlerHarness& k) { k.F(6); }, "PFkey F6 is invalid."},
      {"Shift+F1", [](HandlerHarness& k) { k.ShiftF(1); }, "PFkey S1 is invalid."},
      {"Alt+F10", [](HandlerHarness& k) { k.AltF(10); }, "PFkey A0 is invalid."},
      {"PgUp", [](HandlerHarness& k) { k.PgUp(); }, "PFkey Up is invalid."},
      {"Shift+Ins", [](HandlerHarness& k) { k.ShiftIns(); }, "PFkey 104is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    h.calls.clear();
    h.Type("abc");
    c.press(h);
    h.F(3);
    EXPECT_EQ(RunMain(), 3);
    ASSERT_FALSE(h.ranOut);
    const auto entries = h.Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The second entry starts on the redisplayed form with the message.
    EXPECT_EQ(FieldAt(*entries[1], MainMap(), main_field::kMessage), Padded(c.message, 55));
    EXPECT_EQ(FieldAt(*entries[1], MainMap(), main_field::kFileName).substr(0, 3), "abc");
    EXPECT_EQ(h.Row(22).substr(2, 20), c.message);
    // F3 leaves without storing the typed name.
    EXPECT_TRUE(run->fileName.IsBlank());
    PlaceCursorOnFileName(*mainScreen);
  }
}

TEST_F(DialogueTest, AKeyCodeWithoutANameIsShownAsANumber) {
  d.lastKey = 41;
  ClearMessage(d, mainScreen->state);
  ReportInvalidKey(d, mainScreen->state);
  EXPECT_EQ(run->messageLine.Str(), Padded("PFkey  41is invalid.", 80));
  EXPECT_EQ(MainMap().FieldText(main_field::kMessage), Padded("PFkey  41is invalid.", 55));
}

TEST_F(DialogueTest, OnlyTheFirstPostingBetweenTwoReadsReachesTheMessageField) {
  ScreenState& s = mainScreen->state;
  ClearMessage(d, s);
  run->messageLine.Assign("first");
  PostMessage(d, s);
  EXPECT_EQ(s.messageShown, 'Y');
  run->messageLine.Assign("second");
  PostMessage(d, s);
  EXPECT_EQ(s.messageShown, 'N');
  EXPECT_EQ(MainMap().FieldText(main_field::kMessage), Padded("first", 55));
  ClearMessage(d, s);
  EXPECT_TRUE(run->messageLine.IsBlank());
  EXPECT_TRUE(MainMap().FieldText(main_field::kMessage) == std::string(55, ' '));
}

TEST_F(DialogueTest, APendingMessageIsShownOnceOnTheFirstDisplay) {
  run->messageLine.Assign("Error on file XELCNF, file status 9/013");
  h.F(6);
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  const auto entries = h.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(FieldAt(*entries[0], MainMap(), main_field::kMessage),
            Padded("Error on file XELCNF, file status 9/013", 55));
  // After the read the invalid-key message has replaced it.
  EXPECT_EQ(FieldAt(*entries[1], MainMap(), main_field::kMessage), Padded("PFkey F6 is invalid.", 55));
}

TEST_F(DialogueTest, AnotherFormInBetweenRedrawsTheWholeMap) {
  h.F(6);
  h.F(3);
  RunMain();
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4, 2, 4}));

  h.calls.clear();
  h.F(3);
  RunFontScreen(d, *fontScreen, config.fonts);
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4}));

  h.calls.clear();
  h.F(3);
  RunMain();
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4}));

  h.calls.clear();
  h.F(3);
  RunMain();
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{2, 4}));

  // Ending a screen asks for a full redraw next time.
  h.calls.clear();
  EndScreen(d, mainScreen->state);
  h.F(3);
  RunMain();
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{8, 3, 4}));
  ASSERT_FALSE(h.ranOut);
  // The function word is back to 0 after every call.
  EXPECT_EQ(MainMap().control.functions.get(), 0);
}

TEST_F(DialogueTest, AKeyTableGivesEachKeyItsActionAndLegendAndEveryOtherKeyIsInvalid) {
  // A form of a few keys with gaps between their codes.
  enum class Command { kNone, kFirst, kLast };
  constexpr FormKey<Command> keys[] = {
      {kKeyF2, ActionCode::kAccept, main_field::kLegendF1, "(F2) Two", Command::kFirst},
      {kKeyEnter, ActionCode::kAccept, main_field::kLegendEnter, "(En) Go", Command::kFirst},
      {kKeyF4, ActionCode::kLeave, main_field::kLegendF4, "(F4) Out", Command::kLast},
  };
  // Nine one-line fields: 4 the message, 5 to 9 the legends' places.
  FieldSpec fields[9];
  for (int i = 0; i < 9; ++i) fields[i] = {i + 1, 1, 10, kFlagsOutput, kColourWhite, nullptr};
  const FormLayout layout{fields, {}, {0, {}, false}, 9};
  auto state = std::make_unique<ScreenState>();
  ScreenState& s = *state;
  InitScreenState(s, layout, "ZT", keys, 4);
  const struct {
    int code;
    ActionCode action;
    int legendField;
  } cases[] = {
      {kKeyEnter, ActionCode::kAccept, main_field::kLegendEnter},
      {kKeyF1, ActionCode::kInvalid, 0},
      {kKeyF2, ActionCode::kAccept, main_field::kLegendF1},
      {kKeyF3, ActionCode::kInvalid, 0},
      {kKeyF4, ActionCode::kLeave, main_field::kLegendF4},
      {kKeyF5, ActionCode::kInvalid, 0},
      {kKeyPgUp, ActionCode::kInvalid, 0},
      {kKeyNone, ActionCode::kInvalid, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s.keyTable.For(c.code), c.action) << "code " << c.code;
    EXPECT_EQ(s.keyTable.LegendField(c.code), c.legendField) << "code " << c.code;
  }
  EXPECT_EQ(s.map.FieldText(main_field::kLegendEnter), "(En) Go   ");
  EXPECT_EQ(s.map.FieldText(main_field::kLegendF1), "(F2) Two  ");
  EXPECT_EQ(s.map.FieldText(main_field::kLegendF2), std::string(10, ' '));
  EXPECT_EQ(CommandOf(keys, kKeyF4, Command::kNone), Command::kLast);
  EXPECT_EQ(CommandOf(keys, kKeyF3, Command::kNone), Command::kNone);
}

TEST_F(DialogueTest, ADisabledKeyLosesItsLegendAndIsAnsweredAsInvalid) {
  DisableKey(mainScreen->state, kKeyF4);
  EXPECT_EQ(MainMap().FieldText(main_field::kLegendF4), std::string(10, ' '));
  EXPECT_EQ(MainMap().FieldText(main_field::kLegendF3), "(F3) Exit ");
  h.F(4);
  h.F(3);
  EXPECT_EQ(RunMain(), 3);
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(h.Row(22).substr(2, 20), "PFkey F4 is invalid.");
  EXPECT_EQ(h.Row(23).substr(2, 54), "(En) Print (F1) Fonts (F2) CFG   (F3) Exit            ");
}

TEST_F(DialogueTest, AMessageAnotherDisplayShowedIsForgottenAndTheWholeMapDrawnAgain) {
  run->messageLine.Assign("Printing went wrong");
  ShowMainScreen(d, *mainScreen, data);
  EXPECT_EQ(MainMap().FieldText(main_field::kMessage), Padded("Printing went wrong", 55));
  ForgetShownMessage(d, mainScreen->state);
  EXPECT_TRUE(run->messageLine.IsBlank());
  EXPECT_EQ(MainMap().FieldText(main_field::kMessage), std::string(55, ' '));
  h.calls.clear();
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(FieldAt(*h.Entries()[0], MainMap(), main_field::kMessage), std::string(55, ' '));
}

TEST_F(DialogueTest, AMessageLeftAfterThisDisplayPostedReachesTheNextOne) {
  // The display for the file being printed used this cycle's posting.
  ShowMainScreen(d, *mainScreen, data);
  run->messageLine.Assign("Error on file A.TXT");
  PostMessage(d, mainScreen->state);
  EXPECT_EQ(mainScreen->state.messageShown, 'N');
  KeepMessageForNextDisplay(*run, mainScreen->state);
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(FieldAt(*h.Entries()[0], MainMap(), main_field::kMessage), Padded("Error on file A.TXT", 55));

  // Nothing left: the posting stays used up.
  ShowMainScreen(d, *mainScreen, data);
  KeepMessageForNextDisplay(*run, mainScreen->state);
  run->messageLine.Assign("too late");
  PostMessage(d, mainScreen->state);
  EXPECT_EQ(mainScreen->state.messageShown, 'N');
}

TEST_F(DialogueTest, MarkingSetsTheBlinkBitThroughBitopAndKeepsTheFirstCursor) {
  ScreenState& s = mainScreen->state;
  s.action = ActionCode::kAccept;
  ClearMessage(d, s);
  const uint16_t before = MainMap().Flags(main_field::kLpi);
  run->messageLine.Assign("first");
  MarkFieldInError(d, s, main_field::kLpi);
  run->messageLine.Assign("second");
  MarkFieldInError(d, s, main_field::kDuplex);
  EXPECT_EQ(MainMap().Flags(main_field::kLpi), before | kBlink);
  EXPECT_EQ(MainMap().Flags(main_field::kDuplex), kFlagsInputUpper | kBlink);
  EXPECT_EQ(MainMap().control.cursor.get(), MainMap().Start(main_field::kLpi));
  EXPECT_EQ(s.action, ActionCode::kError);
  EXPECT_EQ(MainMap().FieldText(main_field::kMessage), Padded("first", 55));
  // Marking twice changes nothing more.
  MarkFieldInError(d, s, main_field::kLpi);
  EXPECT_EQ(MainMap().Flags(main_field::kLpi), before | kBlink);
}

}  // namespace
}  // namespace dovrin
