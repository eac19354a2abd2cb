// A form's screen map: the five blocks handed to WSIO (control block, field
// table, field data, colour-index list, palette), held in fixed storage so
// nothing is allocated during the run.
//
// A form is described as data: a table of its variable fields (row, column,
// width, flags, colour, initial text), a table of its literal texts and a
// frame description (box, inner dividers, separator rows). BuildScreenMap
// turns the description into the blocks: the variable fields come first, in
// table order, so the form can name them by number; the frame and the texts
// are composed into one literal layer that is cut into protected fields
// around the variable ones; zero-length fields pad the table up to the
// form's field count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "screenio/wsio.h"

namespace dovrin {

// Code page 437 double-line box characters.
namespace box {
constexpr unsigned char kHorizontal = 0xCD;
constexpr unsigned char kVertical = 0xBA;
constexpr unsigned char kTopLeft = 0xC9;
constexpr unsigned char kTopRight = 0xBB;
constexpr unsigned char kBottomLeft = 0xC8;
constexpr unsigned char kBottomRight = 0xBC;
constexpr unsigned char kTeeDown = 0xCB;
constexpr unsigned char kTeeUp = 0xCA;
constexpr unsigned char kTeeRight = 0xCC;
constexpr unsigned char kTeeLeft = 0xB9;
}  // namespace box

// Flag words of the forms' fields.
constexpr uint16_t kFlagsLabel = kProtected;                                   // 0x2000
constexpr uint16_t kFlagsOutput = kProtected | kUpperCase;                     // 0x2100
constexpr uint16_t kFlagsOutputDim = kProtected | kUpperCase | kLowIntensity;  // 0x2101
constexpr uint16_t kFlagsInput = kShowFill | kHighlight;                       // 0x0802
constexpr uint16_t kFlagsInputUpper = kShowFill | kUpperCase | kHighlight;     // 0x0902
constexpr uint16_t kFlagsInputNumeric = kShowFill | kNumeric | kHighlight;     // 0x0a02
constexpr uint16_t kFlagsLocked = kProtected | kHidden;                        // 0x2010

// Colour indexes into the forms' palette.
constexpr uint16_t kColourWhite = 8;
constexpr uint16_t kColourYellow = 9;
constexpr uint16_t kColourMagenta = 10;
constexpr uint16_t kColourRed = 11;
constexpr uint16_t kColourGreen = 13;
constexpr uint16_t kColourYellowOnGreen = 16;

// One variable field of a form, in field-table order.
struct FieldSpec {
  int row;
  int column;
  int width;
  uint16_t flags;
  uint16_t colour;
  const char* text;  // initial contents, padded with spaces (nullptr: blank)
};

// One literal text of a form (protected, colour 8).
struct TextSpec {
  int row;
  int column;
  const char* text;
};

// A double-line box around the whole map: an optional inner vertical
// divider (T-pieces on the top and bottom rows) and separator rows that
// cross the left pane from column 1 to the divider. A form without a box
// (its fields reach the map's edges) has only its texts.
struct FrameSpec {
  int dividerColumn;  // 0: none
  std::span<const int> separatorRows;
  bool box = true;
};

struct FormLayout {
  std::span<const FieldSpec> fields;
  std::span<const TextSpec> texts;
  FrameSpec frame;
  int fieldCount;  // lastField of the control block
};

// The 32 palette words shared by the forms (low bytes; high bytes 0).
extern const uint8_t kFormPalette[32];

struct ScreenMap {
  static constexpr int kMaxFields = 201;
  static constexpr std::size_t kMaxData = 4096;

  MapControl control;
  FieldEntry fields[kMaxFields];
  unsigned char data[kMaxData];
  BigEndian16 colours[kMaxFields];
  Palette palette;

  int fieldCount = 0;
  int variableFieldCount = 0;
  uint16_t dataOffset[kMaxFields + 1];  // field k's data starts at dataOffset[k - 1]

  // Field k is 1-based.
  int Length(int k) const { return fields[k - 1].length.get(); }
  int Start(int k) const { return fields[k - 1].start.get(); }
  uint16_t Flags(int k) const { return fields[k - 1].flags.get(); }
  void SetFlags(int k, uint16_t flags) { fields[k - 1].flags.set(flags); }
  std::string_view FieldText(int k) const {
    return std::string_view(reinterpret_cast<const char*>(data) + dataOffset[k - 1],
                            static_cast<std::size_t>(Length(k)));
  }
  char* FieldData(int k) { return reinterpret_cast<char*>(data) + dataOffset[k - 1]; }
  // Copies text into field k, cut at its width and padded with spaces.
  void SetFieldText(int k, std::string_view text);
  void BlankField(int k) { SetFieldText(k, {}); }
};

constexpr int MapPosition(int row, int column) { return (row - 1) * kScreenColumns + column; }

// Builds every block of the map from the form's description, with the
// common control block of the forms (cursor 0, key code -4, functions 0).
void BuildScreenMap(ScreenMap& map, const FormLayout& layout);

// The composed literal layer (frame and texts), row by row: 1920 bytes.
// Exposed so tests can compare the drawn screen with the description.
void ComposeLiteralLayer(const FormLayout& layout, unsigned char layer[kMapCells]);

}  // namespace dovrin
