// Events of the reader turned into page model operations (see
// pcl_interpreter.h).
#include "preview/pcl_interpreter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Every command this preview renders. Symbol set selection, modes,
// macros, fills and raster rows, which depend on the interpreter's own
// state or report back, are handled before the table.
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
    {'&', 's', 'C', [](PageModel& m, const PclValue& v) { m.SetEndOfLineWrap(Whole(v)); }},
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
    {'(', 's', 'P', [](PageModel& m, const PclValue& v) { m.SetFontSpacing(Whole(v)); }},
    {'(', 's', 'T', [](PageModel& m, const PclValue& v) { m.SetTypeface(Whole(v)); }},
    // Rectangles: size in units of measure or decipoints, and the fill's id.
    {'*', 'c', 'A', [](PageModel& m, const PclValue& v) { m.SetRectangleWidth(v.number, false); }},
    {'*', 'c', 'B', [](PageModel& m, const PclValue& v) { m.SetRectangleHeight(v.number, false); }},
    {'*', 'c', 'H', [](PageModel& m, const PclValue& v) { m.SetRectangleWidth(v.number, true); }},
    {'*', 'c', 'V', [](PageModel& m, const PclValue& v) { m.SetRectangleHeight(v.number, true); }},
    {'*', 'c', 'G', [](PageModel& m, const PclValue& v) { m.SetAreaFillId(Whole(v)); }},
    // Raster graphics.
    {'*', 't', 'R', [](PageModel& m, const PclValue& v) { m.SetRasterResolution(Whole(v)); }},
    {'*', 'r', 'A', [](PageModel& m, const PclValue& v) { m.StartRaster(Whole(v)); }},
    {'*', 'r', 'S', [](PageModel& m, const PclValue& v) { m.SetRasterWidth(v.number); }},
    {'*', 'r', 'T', [](PageModel& m, const PclValue& v) { m.SetRasterHeight(v.number); }},
    {'*', 'r', 'B', [](PageModel& m, const PclValue&) { m.EndRaster(false); }},
    {'*', 'r', 'C', [](PageModel& m, const PclValue&) { m.EndRaster(true); }},
    {'*', 'b', 'Y', [](PageModel& m, const PclValue& v) { m.RasterYOffset(v.number); }},
    // Push (0) and pop (1) of the cursor position.
    {'&', 'f', 'S',
     [](PageModel& m, const PclValue& v) {
       if (Whole(v) == 0) m.PushCursor();
       if (Whole(v) == 1) m.PopCursor();
     }},
    // Transparent print data: its bytes arrive through Data.
    {'&', 'p', 'X', [](PageModel&, const PclValue&) {}},
};

// Commands that belong to raster graphics and leave them going; any other
// event ends them, as on the printer.
bool KeepsRasterGoing(const PclCommand& c) {
  return (c.parameterized == '*' && (c.group == 'b' || c.group == 'r' || c.group == 't'));
}

std::string Notation(const PclCommand& c) {
  std::string name = "ESC";
  name += c.parameterized;
  if (c.group) name += c.group;
  name += '#';
  name += c.parameter;
  return name;
}

constexpr const char* kPjlPrefix = "@PJL";
constexpr std::size_t kPjlPrefixLength = 4;
constexpr std::size_t kPjlLineKept = 80;

// The language a PJL "ENTER LANGUAGE = name" line switches to, upper case;
// empty for any other line.
std::string EnteredLanguage(const std::string& line) {
  std::string upper;
  for (char ch : line)
    if (ch != ' ' && ch != '\t' && ch != '\r') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  constexpr const char* kEnter = "@PJLENTERLANGUAGE=";
  if (upper.compare(0, std::strlen(kEnter), kEnter) != 0) return "";
  return upper.substr(std::strlen(kEnter));
}

// Kinds of stored macro events.
constexpr std::uint8_t kTextEvent = 'T';
constexpr std::uint8_t kEscapeEvent = 'E';
constexpr std::uint8_t kCommandEvent = 'C';
constexpr std::uint8_t kDataEvent = 'D';

}  // namespace

const char* PclInterpreter::SkipReason(const std::string& name) const {
  auto it = reasons_.find(name);
  return it == reasons_.end() ? "not rendered" : it->second;
}

void PclInterpreter::Skip(const std::string& name, const char* reason) {
  ++skipped_[name];
  if (reason) reasons_.emplace(name, reason);
}

// --- text ----------------------------------------------------------------

void PclInterpreter::SelectSymbolSet(SymbolSet set) {
  symbolSet_ = set;
  for (int b = 0; b < 256; ++b) characters_[b] = CharacterOf(set, static_cast<std::uint8_t>(b));
}

void PclInterpreter::Text(std::uint8_t byte) {
  // Printable text in PCL is the bulk of a stream.
  if (byte > 0x20 && mode_ == Mode::kPcl && !defining_ && !model_.RasterActive()) {
    model_.PrintCharacter(characters_[byte]);
    return;
  }
  if (defining_) {
    Record(kTextEvent, &byte, 1);
    return;
  }
  switch (mode_) {
    case Mode::kPcl: PclText(byte); return;
    case Mode::kPjl: PjlText(byte); return;
    case Mode::kHpgl:
    case Mode::kOtherLanguage: return;
  }
}

void PclInterpreter::PclText(std::uint8_t byte) {
  if (model_.RasterActive()) model_.EndRaster(false);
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
  model_.PrintCharacter(characters_[byte]);
}

// After the universal exit a line starting "@PJL" is job control, up to
// the one that enters a language; anything else at the start of a line is
// the printer's own language again.
void PclInterpreter::PjlText(std::uint8_t byte) {
  if (pjlLine_.empty() && (byte == '\r' || byte == '\n')) return;
  if (pjlLine_.size() < kPjlPrefixLength) {
    if (std::toupper(byte) != kPjlPrefix[pjlLine_.size()]) {
      LeavePjl();
      PclText(byte);
      return;
    }
    pjlLine_ += static_cast<char>(byte);
    return;
  }
  if (byte != '\n') {
    if (pjlLine_.size() < kPjlLineKept) pjlLine_ += static_cast<char>(byte);
    return;
  }
  const std::string language = EnteredLanguage(pjlLine_);
  pjlLine_.clear();
  Skip("PJL job control (@PJL lines)", "read past, not printed");
  if (language.empty()) return;
  if (language == "PCL") {
    mode_ = Mode::kPcl;
  } else {
    mode_ = Mode::kOtherLanguage;
    Skip("a job in " + language.substr(0, 20), "not rendered, up to the next universal exit");
  }
}

// The bytes taken for the start of a "@PJL" that did not come are PCL text.
void PclInterpreter::LeavePjl() {
  mode_ = Mode::kPcl;
  const std::string pending = pjlLine_;
  pjlLine_.clear();
  for (char ch : pending) PclText(static_cast<std::uint8_t>(ch));
}

// --- commands ------------------------------------------------------------

void PclInterpreter::UniversalExit() {
  model_.Reset();
  SelectSymbolSet(SymbolSet::kRoman8);
  mode_ = Mode::kPjl;
  pjlLine_.clear();
}

void PclInterpreter::Escape(std::uint8_t command) {
  if (defining_) {
    Record(kEscapeEvent, &command, 1);
    return;
  }
  if (mode_ == Mode::kPjl) LeavePjl();
  if (mode_ == Mode::kOtherLanguage) return;
  if (mode_ == Mode::kHpgl) {
    if (command != 'E') return;
    mode_ = Mode::kPcl;  // a reset ends HP-GL/2 as well
  }
  if (model_.RasterActive()) model_.EndRaster(false);
  switch (command) {
    case 'E':
      model_.Reset();
      SelectSymbolSet(SymbolSet::kRoman8);
      for (auto it = macros_.begin(); it != macros_.end();)
        it = it->second.permanent ? std::next(it) : macros_.erase(it);
      return;
    case '9': model_.ClearHorizontalMargins(); return;
    case '=': model_.HalfLineFeed(); return;
    default: break;
  }
  Skip(std::string("ESC") + static_cast<char>(command));
}

// The universal exit and the HP-GL/2 switches, in any mode; true when the
// command was one of them or the mode leaves it unread.
bool PclInterpreter::ModeCommand(const PclCommand& c) {
  if (c.parameterized == '%' && c.group == 0) {
    if (c.parameter == 'X' && c.value.number == -12345) {
      UniversalExit();
      return true;
    }
    if (mode_ == Mode::kOtherLanguage) return true;
    if (c.parameter == 'B') {
      if (mode_ != Mode::kHpgl) Skip("HP-GL/2 graphics (ESC%#B to ESC%#A)");
      if (model_.RasterActive()) model_.EndRaster(false);
      mode_ = Mode::kHpgl;
      return true;
    }
    if (c.parameter == 'A') {
      mode_ = Mode::kPcl;
      return true;
    }
  }
  return mode_ == Mode::kOtherLanguage || mode_ == Mode::kHpgl;
}

void PclInterpreter::Command(const PclCommand& c) {
  if (defining_) {
    if (c.Is('&', 'f', 'X') && Whole(c.value) == 1) {
      MacroControl(1);
      return;
    }
    Record(kCommandEvent, &c, sizeof c);
    return;
  }
  if (mode_ == Mode::kPjl) LeavePjl();
  if (ModeCommand(c)) return;
  if (model_.RasterActive() && !KeepsRasterGoing(c)) model_.EndRaster(false);
  // "(" value letter, without a group: the primary symbol set ("(8U"),
  // except "(#X", which selects a font by its number.
  if (c.parameterized == '(' && c.group == 0 && c.parameter != 'X') {
    SymbolSet set;
    if (SymbolSetById(c.value.number, c.parameter, set)) {
      SelectSymbolSet(set);
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "ESC(%g%c", c.value.number, c.parameter);
      Skip(name);
    }
    return;
  }
  if (c.Is('&', 'f', 'Y')) {
    macroId_ = Whole(c.value);
    return;
  }
  if (c.Is('&', 'f', 'X')) {
    MacroControl(Whole(c.value));
    return;
  }
  if (c.Is('*', 'c', 'P')) {
    if (!model_.FillRectangle(Whole(c.value))) Skip("ESC*c" + std::to_string(Whole(c.value)) + "P");
    return;
  }
  if (c.Is('*', 'b', 'M')) {
    if (!model_.SetCompression(Whole(c.value)))
      Skip("ESC*b" + std::to_string(Whole(c.value)) + "M", "rows in that compression not drawn");
    return;
  }
  if (c.Is('*', 'b', 'W')) {
    rowData_.clear();
    rowLeft_ = static_cast<std::size_t>(std::max(0, Whole(c.value)));
    if (rowLeft_ == 0) model_.TransferRasterRow(rowData_.data(), 0);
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
  if (defining_) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    Record(kDataEvent, &command, sizeof command);
    Record(0, &length, sizeof length);
    Record(0, bytes.data(), bytes.size());
    return;
  }
  if (mode_ != Mode::kPcl) return;
  if (command.Is('*', 'b', 'W')) {
    const std::size_t n = std::min(bytes.size(), rowLeft_);
    rowData_.insert(rowData_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    rowLeft_ -= n;
    if (rowLeft_ == 0) model_.TransferRasterRow(rowData_.data(), rowData_.size());
    return;
  }
  if (!command.Is('&', 'p', 'X')) return;  // fonts, patterns ...: not drawn
  // Transparent data: every byte is a character, control codes included.
  for (std::uint8_t b : bytes) model_.PrintCharacter(characters_[b]);
}

void PclInterpreter::Malformed(std::uint8_t) { ++malformed_; }

// --- macros --------------------------------------------------------------

// A macro's events are stored as they come: a kind byte, then the byte,
// the command, or the command, a length and the data. A definition too
// large for the limit is dropped whole.
void PclInterpreter::Record(std::uint8_t kind, const void* what, std::size_t size) {
  if (definitionTooLarge_) return;
  if (definition_.events.size() + size + 1 > kMaxMacroBytes) {
    definitionTooLarge_ = true;
    definition_.events.clear();
    definition_.events.shrink_to_fit();
    return;
  }
  if (kind) definition_.events.push_back(kind);
  const auto* bytes = static_cast<const std::uint8_t*>(what);
  definition_.events.insert(definition_.events.end(), bytes, bytes + size);
}

void PclInterpreter::MacroControl(int code) {
  switch (code) {
    case 0:  // start a definition
      defining_ = true;
      definitionTooLarge_ = false;
      definition_ = Macro{};
      return;
    case 1:  // end it
      if (!defining_) return;
      defining_ = false;
      if (definitionTooLarge_) {
        Skip("a macro larger than 1 MB", "not kept");
      } else if (macros_.size() >= kMaxMacros && !macros_.count(macroId_)) {
        Skip("a macro past the 64 kept", "not kept");
      } else {
        Skip("macro definitions (ESC&f0X to ESC&f1X)", "kept; printed only where the stream runs them");
        macros_[macroId_] = std::move(definition_);
      }
      definition_ = Macro{};
      return;
    case 2: RunMacro(macroId_, false); return;
    case 3: RunMacro(macroId_, true); return;
    case 4: Skip("ESC&f4X", "automatic overlay not rendered"); return;
    case 5: return;
    case 6: macros_.clear(); return;
    case 7:
      for (auto it = macros_.begin(); it != macros_.end();)
        it = it->second.permanent ? std::next(it) : macros_.erase(it);
      return;
    case 8: macros_.erase(macroId_); return;
    case 9:
    case 10:
      if (auto it = macros_.find(macroId_); it != macros_.end()) it->second.permanent = code == 10;
      return;
    default: Skip("ESC&f#X"); return;
  }
}

// Execute leaves what the macro changed in force; call puts the settings
// back afterwards. Macros run inside macros two levels deep, as on the
// printer.
void PclInterpreter::RunMacro(int id, bool call) {
  auto found = macros_.find(id);
  if (found == macros_.end()) {
    Skip("ESC&f#X of a macro never defined", "nothing to run");
    return;
  }
  if (macroDepth_ > kMaxMacroNesting) {
    Skip("ESC&f#X nested too deep", "not run");
    return;
  }
  if (macroBytesRun_ + found->second.events.size() > kMacroRunBudget) {
    Skip("ESC&f#X past 32 MB of macros run", "not run");
    return;
  }
  macroBytesRun_ += found->second.events.size();
  // A copy: the macro may delete or redefine itself while it runs.
  const std::vector<std::uint8_t> events = found->second.events;
  const PrintEnvironment saved = model_.Environment();
  const SymbolSet savedSet = symbolSet_;
  ++macroDepth_;
  std::size_t i = 0;
  while (i < events.size()) {
    const std::uint8_t kind = events[i++];
    if ((kind == kTextEvent || kind == kEscapeEvent) && i < events.size()) {
      const std::uint8_t byte = events[i++];
      kind == kTextEvent ? Text(byte) : Escape(byte);
    } else if ((kind == kCommandEvent || kind == kDataEvent) && i + sizeof(PclCommand) <= events.size()) {
      PclCommand c;
      std::memcpy(&c, events.data() + i, sizeof c);
      i += sizeof c;
      if (kind == kCommandEvent) {
        Command(c);
        continue;
      }
      std::uint32_t length = 0;
      if (i + sizeof length > events.size()) break;
      std::memcpy(&length, events.data() + i, sizeof length);
      i += sizeof length;
      if (length > events.size() - i) break;
      Data(c, std::span<const std::uint8_t>(events.data() + i, length));
      i += length;
    } else {
      break;
    }
  }
  --macroDepth_;
  if (call) {
    model_.RestoreEnvironment(saved);
    SelectSymbolSet(savedSet);
  }
}

}  // namespace dovrin::preview
