// Events of the reader turned into page model operations (see
// pcl_interpreter.h).
#include "preview/pcl_interpreter.h"

#include <cmath>
#include <cstdio>

namespace dovrin::preview {

namespace {

int Whole(const PclValue& v) { return static_cast<int>(std::lround(v.number)); }

using Operation = void (*)(PageModel&, const PclValue&);

struct CommandEntry {
  char parameterized;
  char group;
  char parameter;
  Operation operation;
};

// Every command this preview renders. Symbol set selection, which depends
// on the interpreter's own state, is handled before the table.
constexpr CommandEntry kCommands[] = {
    {'&', 'l', 'A', [](PageModel& m, const PclValue& v) { m.SetPageSize(Whole(v)); }},
    {'&', 'l', 'O', [](PageModel& m, const PclValue& v) { m.SetOrientation(Whole(v)); }},
    {'&', 'l', 'S', [](PageModel& m, const PclValue& v) { m.SetDuplex(Whole(v)); }},
    {'&', 'l', 'E', [](PageModel& m, const PclValue& v) { m.SetTopMargin(v.number); }},
    {'&', 'l', 'F', [](PageModel& m, const PclValue& v) { m.SetTextLength(v.number); }},
    {'&', 'l', 'L', [](PageModel& m, const PclValue& v) { m.SetPerforationSkip(Whole(v)); }},
    {'&', 'l', 'C', [](PageModel& m, const PclValue& v) { m.SetVmi(v.number); }},
    {'&', 'l', 'D', [](PageModel& m, const PclValue& v) { m.SetLineSpacing(v.number); }},
    {'&', 'l', 'X', [](PageModel& m, const PclValue& v) { m.SetCopies(v.number); }},
    {'&', 'k', 'H', [](PageModel& m, const PclValue& v) { m.SetHmi(v.number); }},
    {'&', 'k', 'S', [](PageModel& m, const PclValue& v) { m.SetPitchMode(Whole(v)); }},
    {'&', 'k', 'G', [](PageModel& m, const PclValue& v) { m.SetLineTermination(Whole(v)); }},
    {'&', 'a', 'L', [](PageModel& m, const PclValue& v) { m.SetLeftMargin(v.number); }},
    {'&', 'a', 'M', [](PageModel& m, const PclValue& v) { m.SetRightMargin(v.number); }},
    {'&', 'a', 'R', [](PageModel& m, const PclValue& v) { m.MoveToRow(v.number, v.relative); }},
    {'&', 'a', 'C', [](PageModel& m, const PclValue& v) { m.MoveToColumn(v.number, v.relative); }},
    {'&', 'a', 'H', [](PageModel& m, const PclValue& v) { m.MoveHorizontalDecipoints(v.number, v.relative); }},
    {'&', 'a', 'V', [](PageModel& m, const PclValue& v) { m.MoveVerticalDecipoints(v.number, v.relative); }},
    {'*', 'p', 'X', [](PageModel& m, const PclValue& v) { m.MoveHorizontalUnits(v.number, v.relative); }},
    {'*', 'p', 'Y', [](PageModel& m, const PclValue& v) { m.MoveVerticalUnits(v.number, v.relative); }},
    {'&', 'u', 'D', [](PageModel& m, const PclValue& v) { m.SetUnitOfMeasure(v.number); }},
    {'&', 'd', 'D', [](PageModel& m, const PclValue&) { m.SetUnderline(true); }},
    {'&', 'd', '@', [](PageModel& m, const PclValue&) { m.SetUnderline(false); }},
    {'(', 's', 'H', [](PageModel& m, const PclValue& v) { m.SetFontPitch(v.number); }},
    {'(', 's', 'V', [](PageModel& m, const PclValue& v) { m.SetFontHeight(v.number); }},
    {'(', 's', 'S', [](PageModel& m, const PclValue& v) { m.SetFontStyle(Whole(v)); }},
    {'(', 's', 'B', [](PageModel& m, const PclValue& v) { m.SetFontWeight(Whole(v)); }},
    // Spacing and typeface: every character is drawn in the one fixed-pitch
    // face, so both are taken and have no further effect.
    {'(', 's', 'P', [](PageModel&, const PclValue&) {}},
    {'(', 's', 'T', [](PageModel&, const PclValue&) {}},
    // Transparent print data: its bytes arrive through Data.
    {'&', 'p', 'X', [](PageModel&, const PclValue&) {}},
};

std::string Notation(const PclCommand& c) {
  std::string name = "ESC";
  name += c.parameterized;
  if (c.group) name += c.group;
  name += '#';
  name += c.parameter;
  return name;
}

}  // namespace

void PclInterpreter::Text(std::uint8_t byte) {
  switch (byte) {
    case 0x0D: model_.CarriageReturn(); return;
    case 0x0A: model_.LineFeed(); return;
    case 0x0C: model_.FormFeed(); return;
    case 0x08: model_.Backspace(); return;
    case 0x09: model_.HorizontalTab(); return;
    case 0x20: model_.Space(); return;
    default: break;
  }
  // Other control codes (SO, SI, NUL ...) print nothing.
  model_.PrintCharacter(CharacterOf(symbolSet_, byte));
}

void PclInterpreter::Escape(std::uint8_t command) {
  switch (command) {
    case 'E':
      model_.Reset();
      symbolSet_ = SymbolSet::kRoman8;
      return;
    case '9': model_.ClearHorizontalMargins(); return;
    case '=': model_.HalfLineFeed(); return;
    default: break;
  }
  Skip(std::string("ESC") + static_cast<char>(command));
}

void PclInterpreter::Command(const PclCommand& c) {
  // "(" value letter, without a group: the primary symbol set ("(8U"),
  // except "(#X", which selects a font by its number.
  if (c.parameterized == '(' && c.group == 0 && c.parameter != 'X') {
    SymbolSet set;
    if (SymbolSetById(c.value.number, c.parameter, set)) {
      symbolSet_ = set;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "ESC(%g%c", c.value.number, c.parameter);
      Skip(name);
    }
    return;
  }
  for (const CommandEntry& e : kCommands) {
    if (c.Is(e.parameterized, e.group, e.parameter)) {
      e.operation(model_, c.value);
      return;
    }
  }
  Skip(Notation(c));
}

void PclInterpreter::Data(const PclCommand& command, std::span<const std::uint8_t> bytes) {
  if (!command.Is('&', 'p', 'X')) return;  // raster, fonts, macros: not drawn
  // Transparent data: every byte is a character, control codes included.
  for (std::uint8_t b : bytes) model_.PrintCharacter(CharacterOf(symbolSet_, b));
}

void PclInterpreter::Malformed(std::uint8_t) { ++malformed_; }

void PclInterpreter::Skip(const std::string& name) { ++skipped_[name]; }

}  // namespace dovrin::preview
