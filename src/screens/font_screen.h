// The font selection screen ("ZF"): the twenty entries of the font table,
// description and printer selection string, both editable. Enter takes the
// edited table over, F3 restores it exactly. ESC is shown and typed as a
// backslash, the notation of the configuration file.
#pragma once

#include "run/configuration_record.h"
#include "screens/dialogue.h"

namespace dovrin {

namespace font_field {
constexpr int kMessage = 1;
constexpr int kLegendEnter = 2;
constexpr int kLegendCancel = 3;
// Entry i (1 to 20): description in field 2 + 2i, selection in 3 + 2i.
constexpr int Description(int entry) { return 2 + 2 * entry; }
constexpr int Selection(int entry) { return 3 + 2 * entry; }
}  // namespace font_field

constexpr int kFontScreenFields = 90;

struct FontScreen {
  ScreenState state;
  FontTable savedTable;  // the table as it was when the screen was started
};

void InitFontScreen(FontScreen& screen);

void FillFontScreen(FontScreen& screen, const FontTable& fonts);
void AcceptFontScreen(FontScreen& screen, FontTable& fonts);

// Runs the screen over the table; afterwards the table holds the edited
// entries (Enter) or exactly the entries it held before (F3).
void RunFontScreen(Dialogue& d, FontScreen& screen, FontTable& fonts);

}  // namespace dovrin
