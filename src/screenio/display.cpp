// The display path of the screen handler: from the field data through the
// map buffer to the screen image, and from there to the console by the
// changed range. A cell reaches the screen image only when it differs from
// what the image holds (unless writing is forced), the lowest and highest
// changed offsets are tracked, and one show request covers the span.
#include <algorithm>
#include <cstring>

#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
// Larger than any image offset (the last cell starts at 3998), so the first std::min in
// WriteImageCell replaces it.
constexpr int kNoChange = 0x7FFF;
constexpr int kPaletteEntries = 32;

// Moves the field's text within the field: to the left end for numeric
// fields, to the right end otherwise. A field of spaces only stays.
void Justify(unsigned char* text, int length, bool numeric) {
  int first = 0;
  while (first < length && text[first] == ' ') ++first;
  if (first == length) return;
  // With length 6, "  12  " becomes "12    " in a numeric field and "    12" in another. The
  // ranges can overlap, hence memmove.
  if (numeric) {
    std::memmove(text, text + first, static_cast<std::size_t>(length - first));
    std::memset(text + length - first, ' ', static_cast<std::size_t>(first));
  } else {
    // The backward scan needs no lower bound: the return above has left at least one character
    // that is not a space.
    int last = length - 1;
    while (text[last] == ' ') --last;
    const int shift = length - 1 - last;
    std::memmove(text + shift, text, static_cast<std::size_t>(last + 1));
    std::memset(text, ' ', static_cast<std::size_t>(shift));
  }
}

}  // namespace

void ScreenHandler::FirstCallInitialisation() {
  initialised_ = true;
  console_.Start();
  // The normal cursor shape is an underline and the insert shape a block;
  // the console gives the terminal its own shape back at the end.
  console_.SetCursorShape(CursorShape::Normal);
  for (int i = 0; i < kScreenCells; ++i) {
    image_[i * 2] = kBlank;
    image_[i * 2 + 1] = kBlankAttribute;
  }
  // Unavailable, the shared copy and paste do nothing for the whole run.
  if (build_ == HandlerBuild::Library) pickupNoteDue_ = !pickup_.Open(pickupName_);
  // Must follow the call that sets the normal cursor shape, since the insert-mode option sets the
  // insert shape here.
  ApplyOptions();

  int rows = console_.Rows();
  switch (options_.display) {
    case HandlerOptions::Display::FromConsole: kind_ = console_.Kind(); break;
    case HandlerOptions::Display::Monochrome25:
      kind_ = DisplayKind::Monochrome;
      rows = 25;
      break;
    case HandlerOptions::Display::Colour25:
      kind_ = DisplayKind::Colour;
      rows = 25;
      break;
    case HandlerOptions::Display::ColourModeRows: kind_ = DisplayKind::Colour; break;
  }
  console_.UseKind(kind_);
  screenRows_ = std::clamp(rows, 25, 255);
  // Map positions count from 1, so 25 rows give 24 * 80 + 1 = 1921, the first position after the
  // 1920 map cells. EndFunction turns it back into row 24, counted from 0.
  lastLinePosition_ = (screenRows_ - 1) * 80 + 1;

  for (int i = 0; i < kMapCells; ++i) {
    map_[i * 2] = kBlank;
    map_[i * 2 + 1] = kBlankAttribute;
  }
  for (int i = 0; i < kScreenCells; ++i) {
    image_[i * 2] = kBlank;
    image_[i * 2 + 1] = kBlankAttribute;
  }
}

void ScreenHandler::ApplyOptions() {
  defaultAttribute_ = options_.defaultAttribute;
  highlightAttribute_ = options_.highlightAttribute;
  defaultFill_ = options_.defaultFill;
  spaceWord_ = options_.spaceWord;
  wordStop_ = options_.wordStop;
  keypadTyping_ = options_.keypadTyping;
  noShell_ = options_.noShell;
  optionNoAutoSkip_ = options_.noAutoSkip;
  optionTabScreenOrder_ = options_.tabScreenOrder;
  optionHomeScreenOrder_ = options_.homeScreenOrder;
  shortKeyTable_ = options_.shortKeyTable;
  // The option can turn insert mode on; when it is not set, the current mode and cursor shape stay
  // as they are.
  if (options_.insertMode) {
    insertMode_ = true;
    console_.SetCursorShape(CursorShape::Insert);
  }
}

// Takes over the settings of one call from the control block. False means that a window other than
// the built-in one was asked for; the field range and background attribute then keep their former
// values.
bool ScreenHandler::LoadControlBlock() {
  ResetEntryState();
  inEntry_ = false;
  screenOrder_ = false;
  noAutoSkip_ = false;

  // Field numbers start at 1. The correction is written into the control block itself.
  if (control_->firstField == 0) control_->firstField = 1;
  // A column count of 0 would make every position meaningless; such a map
  // is taken as the usual 80 columns.
  mapColumns_ = control_->mapColumns != 0 ? control_->mapColumns.get() : kScreenColumns;
  origin_ = control_->origin;
  const uint16_t options = control_->options;
  // Both option bits and both tables are required, so later code may index colours_ without a null
  // check of its own.
  perFieldColours_ = (options & (kOptionColourA | kOptionColourB)) == (kOptionColourA | kOptionColourB) &&
                     colours_ != nullptr && palette_ != nullptr;
  screenOrder_ = (options & kOptionScreenOrder) != 0;
  noAutoSkip_ = (options & kOptionNoAutoSkip) != 0;
  fill_ = control_->fillCharacter.b[1] != 0 ? control_->fillCharacter.b[1] : defaultFill_;
  clearOnDisplay_ = control_->clearOnDisplay;
  setOnEdit_ = control_->setOnEdit;
  functions_ = control_->functions;
  tabStopsInUse_ = false;
  for (int i = 0; i < 9; ++i) tabStopsInUse_ = tabStopsInUse_ || control_->tabStops[i] != 0;

  // The end function draws nothing, so it succeeds whatever the window number.
  if (functions_ == kFunctionEnd) return true;
  // The built-in map window is the only window.
  if (control_->windowId != 0) return false;
  firstField_ = control_->firstField;
  lastField_ = std::min<int>(control_->lastField, 1000);
  // Has to come after perFieldColours_ is set, because AttributeFor reads it to decide whether the
  // palette applies.
  backgroundAttribute_ = AttributeFor(control_->backgroundFlags, control_->backgroundColour);
  return true;
}

void ScreenHandler::ClearMapArea() {
  for (int cell = 0; cell < kMapCells; ++cell) {
    map_[cell * 2] = kBlank;
    map_[cell * 2 + 1] = backgroundAttribute_;
    image_[cell * 2] = kBlank;
    image_[cell * 2 + 1] = backgroundAttribute_;
  }
  // The image now holds blanks that were never sent to the console. Unforced, a blank written next
  // would compare equal and the old character would stay on the terminal.
  forced_ = true;
}

// Draws the field range into the map. Field data lie back to back in table order, so the lengths
// before firstField_ are skipped first and a running offset saves summing them again for each
// field.
void ScreenHandler::DisplayAllFields() {
  drawn_ = true;
  if (fields_ == nullptr || data_ == nullptr) return;
  std::size_t offset = 0;
  for (int n = 1; n < firstField_ && n <= lastField_; ++n) offset += fields_[n - 1].length;
  for (int n = firstField_; n <= lastField_; ++n) {
    DrawFieldAt(n, offset);
    offset += fields_[n - 1].length;
  }
}

std::size_t ScreenHandler::FieldDataOffset(int fieldNumber) const {
  std::size_t offset = 0;
  for (int n = 1; n < fieldNumber; ++n) offset += fields_[n - 1].length;
  return offset;
}

// Converts a position in a map mapColumns_ wide to a cell of the 80-column screen, or -1 if it is
// not visible. With 132 columns, position 133 is row 1, column 0, cell 80; position 100 is column
// 99, so -1.
int ScreenHandler::MapCellIndex(int mapPosition) const {
  if (mapPosition < 1) return -1;
  const int row = (mapPosition - 1) / mapColumns_;
  const int column = (mapPosition - 1) % mapColumns_;
  if (row >= kMapRows || column >= kScreenColumns) return -1;
  return row * kScreenColumns + column;
}

void ScreenHandler::DrawField(int fieldNumber) { DrawFieldAt(fieldNumber, FieldDataOffset(fieldNumber)); }

// Outside field entry this fills the map alone, and RefreshMapArea brings it to the screen later.
// During entry it also updates the image and shows the change at once.
void ScreenHandler::DrawFieldAt(int fieldNumber, std::size_t dataOffset) {
  if (fields_ == nullptr || data_ == nullptr || fieldNumber < 1) return;
  FieldEntry& field = fields_[fieldNumber - 1];
  const uint16_t colourIndex = perFieldColours_ ? colours_[fieldNumber - 1].get() : 0;
  uint16_t flags = field.flags;
  if (!inEntry_) {
    // The cleared bits are written back to the field table, so they stay off after this drawing.
    flags = static_cast<uint16_t>(flags & ~clearOnDisplay_);
    field.flags = flags;
  }
  const uint8_t attribute = AttributeFor(flags, colourIndex);
  const int length = field.length;
  const int position = static_cast<int>(field.start.get()) - origin_;
  if (length == 0 || position < 1) return;

  unsigned char* text = data_ + dataOffset;
  // Moves the text in the program's own data, not in a copy for display.
  if (flags & kJustify) Justify(text, length, (flags & kNumeric) != 0);
  const bool showFill = (flags & kShowFill) && !(flags & kProtected);
  const bool hidden = (flags & kHidden) != 0;
  for (int i = 0; i < length; ++i) {
    // Rows only grow with the position: past the map's last row nothing
    // more of the field can be drawn.
    if ((position + i - 1) / mapColumns_ >= kMapRows) break;
    const int cell = MapCellIndex(position + i);
    // Goes on rather than stops: in a map wider than 80 columns, a field can leave the right edge
    // and be visible again on the next row.
    if (cell < 0) continue;
    uint8_t c = text[i];
    // The fill character goes to the screen; the data keep their spaces and zeros. The hidden test
    // comes after it, so a hidden field does not show its fill either.
    if (showFill && (c == ' ' || c == 0x00)) c = fill_;
    if (hidden) c = ' ';
    map_[cell * 2] = c;
    if (inEntry_) {
      // During entry the cell keeps the attribute it already has in the map; the one computed
      // above is not used.
      WriteImageCell(cell, c, map_[cell * 2 + 1]);
    } else {
      map_[cell * 2 + 1] = attribute;
    }
  }
  if (inEntry_) ShowChangedRange();
}

uint8_t ScreenHandler::AttributeFor(uint16_t flags, uint16_t colourIndex) const {
  if (kind_ == DisplayKind::Monochrome) {
    // Starts as bright text and is changed step by step, so the order counts: low intensity with
    // highlight goes 0x0F, 0x07, 0x01, which a monochrome adapter shows as underlined.
    uint8_t a = 0x0F;
    if (flags & kReverse) a = (levelC_ && !(flags & kLowIntensity)) ? 0x7F : 0x78;
    if (flags & kBlink) a |= 0x80;
    if (flags & kLowIntensity) a &= static_cast<uint8_t>(~0x08);
    if ((flags & kHighlight) && !(flags & kReverse)) a &= 0xF9;
    return a;
  }
  // An index beyond the palette is taken as no colour of its own.
  auto inPalette = [this](uint16_t k) { return k != 0 && k <= kPaletteEntries && palette_ != nullptr; };
  uint8_t a = defaultAttribute_;
  bool coloured = false;
  if (perFieldColours_ && inPalette(colourIndex)) {
    a = PaletteAttribute(palette_->entries[colourIndex - 1]);
    coloured = true;
  } else if (perFieldColours_ && !(flags & kHighlight)) {
    // A field without a usable colour of its own takes the map's background colour, unless it is
    // highlighted; then the highlight attribute is applied below.
    const uint16_t background = control_ != nullptr ? control_->backgroundColour.get() : 0;
    if (inPalette(background)) {
      a = PaletteAttribute(palette_->entries[background - 1]);
      coloured = true;
    }
  }
  if (flags & kLowIntensity) a &= static_cast<uint8_t>(~0x08);
  if (flags & kBlink) a |= 0x80;
  // Keeps the blink and intensity bits (0x88) set so far. A field with a palette colour of its own
  // is not changed by the highlight flag.
  if ((flags & kHighlight) && !coloured) a = static_cast<uint8_t>((a & 0x88) | highlightAttribute_);
  // Swaps foreground and background colours but leaves blink and intensity in place: 0x1F becomes
  // 0x79.
  if (flags & kReverse) a = static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
  return a;
}

// Records a change without showing it; callers finish with ShowChangedRange, so that many cells go
// out in one request.
void ScreenHandler::WriteImageCell(int cell, uint8_t character, uint8_t attribute) {
  if (cell < 0 || cell >= kScreenCells) return;
  const int offset = cell * 2;
  if (!forced_ && image_[offset] == character && image_[offset + 1] == attribute) return;
  image_[offset] = character;
  image_[offset + 1] = attribute;
  changedLow_ = std::min(changedLow_, offset);
  changedHigh_ = std::max(changedHigh_, offset);
}

void ScreenHandler::RefreshMapArea() {
  drawn_ = true;
  for (int cell = 0; cell < kMapCells; ++cell) WriteImageCell(cell, map_[cell * 2], map_[cell * 2 + 1]);
  ShowChangedRange();
}

void ScreenHandler::ShowChangedRange() {
  if (changedLow_ == kNoChange) return;
  // changedHigh_ is the offset of the last cell's character, and the 2 takes in that cell whole.
  // Changes in cells 10 and 12 give offsets 20 and 24 and a length of 6, with the unchanged cell
  // 11 sent along.
  console_.Show(image_, changedLow_, changedHigh_ - changedLow_ + 2);
  changedLow_ = kNoChange;
  changedHigh_ = -1;
}

void ScreenHandler::ShowCharacterAt(int mapPosition, uint8_t character) {
  const int cell = MapCellIndex(mapPosition);
  if (cell < 0) return;
  map_[cell * 2] = character;
  WriteImageCell(cell, character, map_[cell * 2 + 1]);
  ShowChangedRange();
}

void ScreenHandler::PlaceScreenCursor(int mapPosition) {
  int row = 0;
  int column = 0;
  // Position 0 or below puts the cursor at the top left; a position that is not visible leaves it
  // where it was.
  if (mapPosition > 0) {
    const int cell = MapCellIndex(mapPosition);
    if (cell < 0) return;
    row = cell / kScreenColumns;
    column = cell % kScreenColumns;
  }
  screenCursorRow_ = row;
  screenCursorColumn_ = column;
  console_.SetCursorPosition(row, column);
}

void ScreenHandler::EndFunction() {
  console_.SetCursorShape(CursorShape::Normal);
  // The cursor moves to the last line only if something was drawn since the previous end; the
  // shape is reset in either case.
  if (!drawn_) return;
  screenCursorRow_ = (lastLinePosition_ - 1) / kScreenColumns;
  screenCursorColumn_ = 0;
  console_.SetCursorPosition(screenCursorRow_, screenCursorColumn_);
  drawn_ = false;
}

void ScreenHandler::FullRepaint() {
  // A resized terminal has another last line; a 25-line display option
  // keeps its 25.
  const bool rowsFromConsole = options_.display == HandlerOptions::Display::FromConsole ||
                               options_.display == HandlerOptions::Display::ColourModeRows;
  if (rowsFromConsole) {
    const int oldLastRow = screenRows_ - 1;
    screenRows_ = std::clamp(console_.Rows(), 25, 255);
    lastLinePosition_ = (screenRows_ - 1) * 80 + 1;
    // A cursor left on the old last line, as by EndFunction, follows to the new one.
    if (screenCursorRow_ == oldLastRow) screenCursorRow_ = screenRows_ - 1;
  }
  console_.Clear(kBlank, backgroundAttribute_);
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const bool inMap = cell < kMapCells;
    // The image is rebuilt from the map, which has no 25th line. A note there is lost, so
    // noteShown_ is cleared below.
    image_[cell * 2] = inMap ? map_[cell * 2] : kBlank;
    image_[cell * 2 + 1] = inMap ? map_[cell * 2 + 1] : kBlankAttribute;
  }
  noteShown_ = false;
  // The whole image is sent below, so changes still pending need no request of their own.
  changedLow_ = kNoChange;
  changedHigh_ = -1;
  console_.SetCursorPosition(screenCursorRow_, screenCursorColumn_);
  console_.Show(image_, 0, kScreenCells * 2);
}

// Writes to the 25th line in the image alone, outside the map, so RefreshMapArea leaves it
// standing. Blanks pad the line to 80 and so wipe a longer earlier note; text beyond 80 is cut.
void ScreenHandler::ShowNote(const char* text) {
  const std::size_t length = std::strlen(text);
  for (int column = 0; column < kScreenColumns; ++column) {
    const uint8_t c = static_cast<std::size_t>(column) < length ? static_cast<uint8_t>(text[column]) : kBlank;
    WriteImageCell(kMapCells + column, c, defaultAttribute_);
  }
  ShowChangedRange();
  noteShown_ = true;
}

void ScreenHandler::ClearNote() {
  if (!noteShown_) return;
  for (int column = 0; column < kScreenColumns; ++column) WriteImageCell(kMapCells + column, kBlank, kBlankAttribute);
  ShowChangedRange();
  noteShown_ = false;
}

void ScreenHandler::BeepOnce() {
  // The DOS build's beep is three short tones.
  const int tones = build_ == HandlerBuild::Dos ? 3 : 1;
  for (int i = 0; i < tones; ++i) console_.Beep();
}

}  // namespace dovrin
