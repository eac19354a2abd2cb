// Building a form's screen map from its description: variable fields from
// the field table, then the frame and texts as protected literal fields.
#include "screens/screen_map.h"

#include <cstring>

namespace dovrin {

// Lays out a form's fields one after another in fixed arrays and cuts everything drawn around them
// into protected fields. BuildScreenMap appends the variable fields through a MapWriter and marks
// the cells they cover; ComposeLiteralLayer then draws frame and texts into a separate cell
// buffer, whose uncovered stretches go through the same writer. The writer's running count and
// data offset keep numbering and storage in step. SetFieldText relies on the lengths and offsets
// stored this way, so the map must be built before any field text is set.
const uint8_t kFormPalette[32] = {0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x07, 0x71, 0x61, 0x51, 0x41,
                                  0x31, 0x21, 0x01, 0x72, 0x62, 0x52, 0x42, 0x32, 0x12, 0x02, 0x73,
                                  0x63, 0x53, 0x43, 0x23, 0x13, 0x03, 0x74, 0x64, 0x54, 0x34};

void ScreenMap::SetFieldText(int k, std::string_view text) {
  const std::size_t width = static_cast<std::size_t>(Length(k));
  const std::size_t n = text.size() < width ? text.size() : width;
  char* target = FieldData(k);
  // BlankField passes an empty view whose pointer is null, and memcpy must not be given a null
  // pointer even for zero bytes.
  if (n > 0) std::memcpy(target, text.data(), n);
  std::memset(target + n, ' ', width - n);
}

// Cells outside the map are dropped, so a text running past the last column is cut there instead
// of continuing on the next row.
static void PutCell(unsigned char layer[kMapCells], int row, int column, unsigned char c) {
  if (row < 1 || row > kMapRows || column < 1 || column > kScreenColumns) return;
  layer[MapPosition(row, column) - 1] = c;
}

// The order of drawing matters: later cells replace earlier ones, so the T-pieces go in after the
// plain lines they join, and the separators after the vertical bars.
static void DrawFrame(const FrameSpec& frame, unsigned char layer[kMapCells]) {
  const int last = kScreenColumns;
  for (int c = 2; c < last; ++c) {
    PutCell(layer, 1, c, box::kHorizontal);
    PutCell(layer, kMapRows, c, box::kHorizontal);
  }
  PutCell(layer, 1, 1, box::kTopLeft);
  PutCell(layer, 1, last, box::kTopRight);
  PutCell(layer, kMapRows, 1, box::kBottomLeft);
  PutCell(layer, kMapRows, last, box::kBottomRight);
  for (int r = 2; r < kMapRows; ++r) {
    PutCell(layer, r, 1, box::kVertical);
    PutCell(layer, r, last, box::kVertical);
    if (frame.dividerColumn > 0) PutCell(layer, r, frame.dividerColumn, box::kVertical);
  }
  if (frame.dividerColumn > 0) {
    PutCell(layer, 1, frame.dividerColumn, box::kTeeDown);
    PutCell(layer, kMapRows, frame.dividerColumn, box::kTeeUp);
  }
  // A separator crosses the left pane: up to the divider, or the whole width.
  const int right = frame.dividerColumn > 0 ? frame.dividerColumn : last;
  for (int r : frame.separatorRows) {
    PutCell(layer, r, 1, box::kTeeRight);
    for (int c = 2; c < right; ++c) PutCell(layer, r, c, box::kHorizontal);
    PutCell(layer, r, right, box::kTeeLeft);
  }
}

// Texts are laid over the frame and replace its cells where they meet, spaces included.
void ComposeLiteralLayer(const FormLayout& layout, unsigned char layer[kMapCells]) {
  std::memset(layer, ' ', kMapCells);
  if (layout.frame.box) DrawFrame(layout.frame, layer);
  for (const TextSpec& t : layout.texts) {
    const std::size_t n = std::strlen(t.text);
    for (std::size_t i = 0; i < n; ++i)
      PutCell(layer, t.row, t.column + static_cast<int>(i), static_cast<unsigned char>(t.text[i]));
  }
}

static void SetCommonControlBlock(MapControl& control, int fieldCount) {
  std::memset(&control, 0, sizeof control);
  control.functions = 0;
  control.mapRows = kMapRows;
  control.mapColumns = kScreenColumns;
  control.origin = 0;
  control.firstField = 1;
  control.lastField = static_cast<uint16_t>(fieldCount);
  control.keyCode.setSigned(kKeyNone);
  control.cursor = 0;
  control.editCount = 0;
  control.clearOnDisplay = kModified;
  control.setOnEdit = kModified;
  control.clearAfterEntry = kBlink;
  control.fillCharacter = 0;
  control.level = 'A';
  control.backgroundFlags = kProtected;
  control.backgroundColour = kColourWhite;
  control.options = 0x0127;
  control.windowId = 0;
}

namespace {

// Appends fields to a map under construction, keeping the data contiguous.
class MapWriter {
 public:
  explicit MapWriter(ScreenMap& map) : map_(map) {}

  // A full table or data area is refused before anything is written, so a failed call leaves the
  // map and the counters as they were. A zero length is accepted and takes no data, which the
  // padding fields depend on.
  bool Add(int start, int length, uint16_t flags, uint16_t colour, const unsigned char* text, std::size_t textLength) {
    if (count_ >= ScreenMap::kMaxFields || length < 0 || used_ + static_cast<std::size_t>(length) > ScreenMap::kMaxData)
      return false;
    FieldEntry& f = map_.fields[count_];
    f.start = static_cast<uint16_t>(start);
    f.length = static_cast<uint16_t>(length);
    f.flags = flags;
    map_.colours[count_] = colour;
    map_.dataOffset[count_] = static_cast<uint16_t>(used_);
    const std::size_t n = textLength < static_cast<std::size_t>(length) ? textLength : static_cast<std::size_t>(length);
    if (n > 0) std::memcpy(map_.data + used_, text, n);
    std::memset(map_.data + used_ + n, ' ', static_cast<std::size_t>(length) - n);
    used_ += static_cast<std::size_t>(length);
    ++count_;
    // The end of this field is also the start of the next: lengths 15 and 52 give offsets 0, 15
    // and 67. The array has one slot more than the field table, so this holds for the last field
    // too.
    map_.dataOffset[count_] = static_cast<uint16_t>(used_);
    return true;
  }
  int Count() const { return count_; }

 private:
  ScreenMap& map_;
  int count_ = 0;
  std::size_t used_ = 0;
};

}  // namespace

void BuildScreenMap(ScreenMap& map, const FormLayout& layout) {
  std::memset(map.fields, 0, sizeof map.fields);
  std::memset(map.data, ' ', sizeof map.data);
  std::memset(map.colours, 0, sizeof map.colours);
  std::memset(map.dataOffset, 0, sizeof map.dataOffset);
  for (int i = 0; i < 32; ++i) map.palette.entries[i] = kFormPalette[i];

  MapWriter writer(map);
  bool covered[kMapCells] = {};
  for (const FieldSpec& f : layout.fields) {
    const char* text = f.text ? f.text : "";
    const int start = MapPosition(f.row, f.column);
    writer.Add(start, f.width, f.flags, f.colour, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    // Positions count from 1 and the array from 0; a field reaching past the map's end is marked
    // only up to its last cell.
    for (int i = 0; i < f.width && start + i <= kMapCells; ++i) covered[start + i - 1] = true;
  }
  // Taken before any literal field is added, so it counts the variable fields alone.
  map.variableFieldCount = writer.Count();

  // The literal layer around the variable fields, one protected field per
  // stretch between two of them; blank ends are left to the cleared map.
  unsigned char layer[kMapCells];
  ComposeLiteralLayer(layout, layer);
  int p = 0;
  while (p < kMapCells) {
    if (covered[p]) {
      ++p;
      continue;
    }
    // A stretch ignores row ends and may span several rows. Without a box, fields at row 1,
    // columns 10 to 14 and from column 30 leave indexes 14 to 28; a text in columns 16 to 20 trims
    // this to 15 to 19, added as start 16, length 5. Spaces inside the text stay.
    int end = p;
    while (end < kMapCells && !covered[end]) ++end;
    int first = p, last = end - 1;
    while (first <= last && layer[first] == ' ') ++first;
    while (last >= first && layer[last] == ' ') --last;
    // In an entirely blank stretch first has moved past last, and no field is spent on it.
    if (first <= last)
      writer.Add(first + 1, last - first + 1, kFlagsLabel, kColourWhite, layer + first,
                 static_cast<std::size_t>(last - first + 1));
    p = end;
  }
  // Add's refusal also ends the loop, so a field count beyond the table's capacity cannot keep it
  // running.
  while (writer.Count() < layout.fieldCount && writer.Add(0, 0, kFlagsLabel, 0, nullptr, 0)) {}
  map.fieldCount = writer.Count();
  SetCommonControlBlock(map.control, layout.fieldCount);
}

}  // namespace dovrin
