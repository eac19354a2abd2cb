// One WSIO call: the functions of the control block in their fixed order.
// The display operations are in display.cpp, field entry and the keyboard
// peek in field_entry.cpp.
#include "screenio/screen_handler.h"

namespace dovrin {

ScreenHandler::ScreenHandler(Console& console, Keyboard& keyboard, const HandlerOptions& options, HandlerBuild build,
                             const char* pickupName)
    : console_(console), keyboard_(keyboard), options_(options), build_(build), pickupName_(pickupName) {
  for (int i = 0; i < kMapCells; ++i) {
    map_[i * 2] = ' ';
    map_[i * 2 + 1] = 0x07;
  }
  for (int i = 0; i < kScreenCells; ++i) {
    image_[i * 2] = ' ';
    image_[i * 2 + 1] = 0x07;
  }
  for (unsigned char& c : localCopy_) c = ' ';
}

int16_t ScreenHandler::Call(MapControl* control, FieldEntry* fields, unsigned char* data, BigEndian16* colours,
                            Palette* palette) {
  if (control == nullptr) return 0;
  control_ = control;
  fields_ = fields;
  data_ = data;
  colours_ = colours;
  palette_ = palette;

  if (!initialised_) FirstCallInitialisation();
  // The terminal lost what it showed (resized, back from a stop) while no
  // call was running: draw it all again before anything else.
  if (console_.TakeRepaintRequest()) FullRepaint();

  levelC_ = control_->level == 'C';
  forced_ = levelC_;
  if (!LoadControlBlock()) {
    forced_ = false;
    return control_->windowId.signedValue();
  }

  const uint16_t functions = functions_;
  if (functions & kFunctionClear) ClearMapArea();
  if (functions & kFunctionDisplay) DisplayAllFields();
  if (functions & (kFunctionClear | kFunctionDisplay)) RefreshMapArea();
  if (functions & kFunctionBeep) BeepOnce();
  if (functions & kFunctionEntry) RunFieldEntry();
  if (functions & kFunctionEnd) EndFunction();
  if (functions & kFunctionPeek) KeyboardPeek();
  if (functions & kFunctionPeekEscape) KeyboardPeekEscape();
  // The DOS build leaves the cursor where the handler has it after a call
  // that only drew.
  if (build_ == HandlerBuild::Dos && !(functions & kFunctionEntry) && drawn_) PlaceScreenCursor(cursor_);

  forced_ = false;
  return 0;
}

}  // namespace dovrin
