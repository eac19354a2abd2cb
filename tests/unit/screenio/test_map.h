// A screen map for tests, set up as the forms set theirs: 80 columns,
// clearOnDisplay and setOnEdit the modified bit, clearAfterEntry the blink
// bit, level "A", background flags 0x2000 with colour index 8 (bright white
// on blue), per-field colours on. Fields are added by row and column.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screenio/screen_handler.h"
#include "screenio/wsio.h"

namespace dovrin::testing {

struct TestMap {
  MapControl control{};
  std::vector<FieldEntry> fields;
  std::vector<unsigned char> data;
  std::vector<BigEndian16> colours;
  Palette palette{};

  TestMap() {
    control.mapRows = 24;
    control.mapColumns = 80;
    control.firstField = 1;
    control.keyCode.setSigned(kKeyNone);
    control.clearOnDisplay = kModified;
    control.setOnEdit = kModified;
    control.clearAfterEntry = kBlink;
    control.level = 'A';
    control.backgroundFlags = kProtected;
    control.backgroundColour = 8;
    control.options = 0x0127;
    palette.entries[8 - 1] = 0x0071;
  }

  // Adds a field at a 1-based row and column; the text is padded with
  // spaces or cut to the length. Returns the field's number.
  int Add(int row, int column, int length, uint16_t flags, std::string_view text = "", uint16_t colour = 0) {
    return AddAt((row - 1) * 80 + column, length, flags, text, colour);
  }
  int AddAt(int start, int length, uint16_t flags, std::string_view text = "", uint16_t colour = 0) {
    FieldEntry field;
    field.start = static_cast<uint16_t>(start);
    field.length = static_cast<uint16_t>(length);
    field.flags = flags;
    fields.push_back(field);
    for (int i = 0; i < length; ++i) {
      data.push_back(i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ');
    }
    BigEndian16 index;
    index = colour;
    colours.push_back(index);
    control.lastField = static_cast<uint16_t>(fields.size());
    return static_cast<int>(fields.size());
  }

  // One WSIO call with these function bits; the word is set back to 0
  // afterwards, as the forms do.
  int16_t Call(ScreenHandler& handler, uint16_t functions) {
    control.functions = functions;
    const int16_t result = handler.Call(&control, fields.data(), data.data(), colours.data(), &palette);
    control.functions = 0;
    return result;
  }

  std::size_t Offset(int field) const {
    std::size_t offset = 0;
    for (int n = 1; n < field; ++n) offset += fields[n - 1].length;
    return offset;
  }
  std::string Text(int field) const {
    const std::size_t offset = Offset(field);
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(offset),
                       data.begin() + static_cast<std::ptrdiff_t>(offset + fields[field - 1].length));
  }
  void SetText(int field, std::string_view text) {
    const std::size_t offset = Offset(field);
    for (int i = 0; i < fields[field - 1].length; ++i) {
      data[offset + i] = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : ' ';
    }
  }
  uint16_t Flags(int field) const { return fields[field - 1].flags; }
  void SetFlags(int field, uint16_t flags) { fields[field - 1].flags = flags; }
};

}  // namespace dovrin::testing
