// The font selection screen: its description, fill and accept steps, and
// the backslash notation around the dialogue.
#include "screens/font_screen.h"

#include <array>

namespace dovrin {

namespace {

// Lets the user edit the twenty font entries in place, with ESC shown as a backslash for the
// length of the dialogue. The run function saves the table, rewrites it in backslash notation and
// starts the dialogue, whose fill and accept steps copy entries to and from the map. The key that
// ended it then decides between converting the edited table back and restoring the saved copy.
constexpr int kEntries = 20;

constexpr std::array<FieldSpec, 3 + 2 * kEntries> MakeFontFields() {
  std::array<FieldSpec, 3 + 2 * kEntries> f{};
  f[0] = {23, 44, 36, kFlagsOutput, kColourRed, nullptr};      // message field
  f[1] = {23, 3, 19, kFlagsOutputDim, kColourGreen, nullptr};  // legends, from the key table
  f[2] = {23, 23, 19, kFlagsOutputDim, kColourGreen, nullptr};
  for (int i = 1; i <= kEntries; ++i) {
    // Field numbers count from 1 and the array from 0: entry 1 takes fields 4 and 5 (indexes 3 and
    // 4) on row 3, entry 20 fields 42 and 43 on row 22, just above the message row.
    f[font_field::Description(i) - 1] = {2 + i, 6, 36, kFlagsInput, kColourYellow, nullptr};
    f[font_field::Selection(i) - 1] = {2 + i, 44, 36, kFlagsInput, kColourYellow, nullptr};
  }
  return f;
}
constexpr auto kFontFields = MakeFontFields();

// Two-digit numbers start one column further left, so that the full stops line up in column 4.
constexpr TextSpec kFontTexts[] = {
    {2, 15, "Font Description"},
    {2, 56, "Font Code"},
    {3, 3, "1."},
    {4, 3, "2."},
    {5, 3, "3."},
    {6, 3, "4."},
    {7, 3, "5."},
    {8, 3, "6."},
    {9, 3, "7."},
    {10, 3, "8."},
    {11, 3, "9."},
    {12, 2, "10."},
    {13, 2, "11."},
    {14, 2, "12."},
    {15, 2, "13."},
    {16, 2, "14."},
    {17, 2, "15."},
    {18, 2, "16."},
    {19, 2, "17."},
    {20, 2, "18."},
    {21, 2, "19."},
    {22, 2, "20."},
};

constexpr FormLayout kFontForm = {kFontFields, kFontTexts, {42, {}}, kFontScreenFields};

// What the table holds when the screen ends.
enum class FontCommand : uint8_t {
  kTakeOver,  // the entries as edited
  kRestore,   // exactly the entries it held before
};

constexpr FormKey<FontCommand> kFontKeys[] = {
    {kKeyEnter, ActionCode::kAccept, font_field::kLegendEnter, "En Return", FontCommand::kTakeOver},
    {kKeyF3, ActionCode::kLeave, font_field::kLegendCancel, "F3 Cancel", FontCommand::kRestore},
};

constexpr char kEsc = '\x1b';

// Swaps single bytes over the whole table, descriptions included, so no text changes length or
// position.
void ReplaceInTable(FontTable& fonts, char from, char to) {
  char* bytes = reinterpret_cast<char*>(&fonts);
  for (std::size_t i = 0; i < sizeof fonts; ++i)
    if (bytes[i] == from) bytes[i] = to;
}

}  // namespace

void InitFontScreen(FontScreen& screen) {
  InitScreenState(screen.state, kFontForm, "ZF", kFontKeys, font_field::kMessage);
}

void FillFontScreen(FontScreen& screen, const FontTable& fonts) {
  ScreenMap& m = screen.state.map;
  for (int i = 1; i <= kEntries; ++i) {
    m.SetFieldText(font_field::Description(i), fonts.Entry(i).description.View());
    m.SetFieldText(font_field::Selection(i), fonts.Entry(i).selection.View());
  }
}

// Stores the text still in backslash notation; RunFontScreen turns it back into ESC afterwards.
void AcceptFontScreen(FontScreen& screen, FontTable& fonts) {
  const ScreenMap& m = screen.state.map;
  for (int i = 1; i <= kEntries; ++i) {
    fonts.Entry(i).description.Assign(m.FieldText(font_field::Description(i)));
    fonts.Entry(i).selection.Assign(m.FieldText(font_field::Selection(i)));
  }
}

void RunFontScreen(Dialogue& d, FontScreen& screen, FontTable& fonts) {
  // Must come before the replacement: converting back would also turn a backslash the table
  // already held into ESC, so only this copy restores it exactly.
  screen.savedTable = fonts;
  ReplaceInTable(fonts, kEsc, '\\');
  auto steps = StepsOf([&] { FillFontScreen(screen, fonts); }, [&] { AcceptFontScreen(screen, fonts); });
  RunScreen(d, screen.state, steps);
  if (CommandOf(kFontKeys, screen.state.KeyCode(), FontCommand::kTakeOver) == FontCommand::kRestore)
    fonts = screen.savedTable;
  else ReplaceInTable(fonts, '\\', kEsc);
}

}  // namespace dovrin
