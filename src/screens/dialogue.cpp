// The common dialogue of the forms: display, read, key decoding, messages
// and the marking of fields in error.
#include "screens/dialogue.h"

#include <cstring>

namespace dovrin {

namespace {

// Two characters per function key code, in code order.
constexpr char kKeyNames[] = "F1F2F3F4F5F6F7F8F9F0S1S2S3S4S5S6S7S8S9S0C1C2C3C4C5C6C7C8C9C0A1A2A3A4A5A6A7A8A9A0";
static_assert(sizeof kKeyNames == 2 * (kKeyAltF10 - kKeyF1 + 1) + 1);

// The word, four spaces for the key name, then the rest.
constexpr char kInvalidKeyTemplate[] = "PFkey    is invalid.";
static_assert(sizeof kInvalidKeyTemplate == 21);

constexpr uint16_t kDisplayFunctions = kFunctionDisplay;                        // 2
constexpr uint16_t kFirstDisplayFunctions = kFunctionClear | kFunctionDisplay;  // 3

constexpr uint16_t kBitopOr = 14;

}  // namespace

void InitScreenState(ScreenState& screen, const FormLayout& layout, std::string_view name, int messageField) {
  BuildScreenMap(screen.map, layout);
  screen.screenName.Assign(name);
  KeyActionTable& table = screen.keyTable;
  table.count = 0;
  for (int i = 0; i < KeyActionTable::kMaxKeys; ++i) {
    table.actions[i] = ActionCode::kInvalid;
    table.legendFields[i] = 0;
  }
  screen.messageField = messageField;
  screen.messageCount = 0;
  screen.messageShown = 'N';
  screen.action = ActionCode::kListening;
  screen.pageKeysAsFunctionKeys = false;
}

void TakeKey(ScreenState& screen, int16_t code, ActionCode action, int legendField, std::string_view legend) {
  KeyActionTable& table = screen.keyTable;
  if (code < 0 || code >= KeyActionTable::kMaxKeys) return;
  table.actions[code] = action;
  table.legendFields[code] = legendField;
  if (code >= table.count) table.count = code + 1;
  if (legendField > 0) screen.map.SetFieldText(legendField, legend);
}

void DisableKey(ScreenState& screen, int16_t keyCode) {
  screen.keyTable.Set(keyCode, ActionCode::kDisabled);
  if (const int legend = screen.keyTable.LegendField(keyCode); legend > 0) screen.map.BlankField(legend);
}

void CallScreenHandler(Dialogue& d, ScreenState& screen, uint16_t functions) {
  ScreenMap& m = screen.map;
  m.control.functions = functions;
  d.binding.wsio(&m.control, m.fields, m.data, m.colours, &m.palette);
  m.control.functions = 0;
}

Text<3> BuildKeyName(int16_t keyCode) {
  Text<3> name;
  switch (keyCode) {
    case kKeyEnter: name.Assign("En"); return name;
    case kKeyPgUp: name.Assign("Up"); return name;
    case kKeyPgDn: name.Assign("Dn"); return name;
    case kKeyCtrlPgUp: name.Assign("Tp"); return name;
    case kKeyCtrlPgDn: name.Assign("Bt"); return name;
    default: break;
  }
  if (IsFunctionKey(keyCode)) {
    name.Assign(std::string_view(kKeyNames + 2 * (keyCode - kKeyF1), 2));
    return name;
  }
  // A sign position and five digits; the first three digits lose their
  // leading zeros, a minus stands just before the first digit shown.
  const int value = keyCode;
  unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  char field[6];
  for (int i = 5; i >= 1; --i) {
    field[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  field[0] = ' ';
  int firstShown = 1;
  while (firstShown <= 3 && field[firstShown] == '0') field[firstShown++] = ' ';
  if (value < 0) field[firstShown - 1] = '-';
  name.Assign(std::string_view(field + 3, 3));
  return name;
}

void PostMessage(Dialogue& d, ScreenState& screen) {
  if (screen.messageCount < 1) {
    ++screen.messageCount;
    screen.messageShown = 'Y';
    if (screen.messageField > 0) screen.map.SetFieldText(screen.messageField, d.run.messageLine.View());
  } else {
    screen.messageShown = 'N';
  }
}

void ClearMessage(Dialogue& d, ScreenState& screen) {
  screen.messageCount = 0;
  if (screen.messageField > 0) screen.map.BlankField(screen.messageField);
  d.run.messageLine.Blank();
}

void ForgetShownMessage(Dialogue& d, ScreenState& screen) {
  d.run.messageLine.Blank();
  if (screen.messageField > 0) screen.map.BlankField(screen.messageField);
  d.lastShownScreen.Blank();
}

void KeepMessageForNextDisplay(const RunState& run, ScreenState& screen) {
  if (!run.messageLine.IsBlank()) screen.messageCount = 0;
}

void ReportInvalidKey(Dialogue& d, ScreenState& screen) {
  d.keyName = BuildKeyName(d.lastKey);
  char text[20];
  std::memcpy(text, kInvalidKeyTemplate, 20);
  std::memcpy(text + 6, d.keyName.c, 3);
  d.run.messageLine.Assign(std::string_view(text, 20));
  PostMessage(d, screen);
}

void MarkFieldInError(Dialogue& d, ScreenState& screen, int field) {
  // OR the blink bit into the field's flag word, in place.
  BigEndian16 operation, length;
  operation = kBitopOr;
  length = 2;
  unsigned char blink[2] = {0x00, static_cast<unsigned char>(kBlink)};
  BigEndian16& flags = screen.map.fields[field - 1].flags;
  d.run.lastReturnCode = d.binding.bitop(&operation, &length, blink, &flags, &flags);
  if (screen.action != ActionCode::kError) {
    screen.map.control.cursor = static_cast<uint16_t>(screen.map.Start(field));
    screen.action = ActionCode::kError;
  }
  PostMessage(d, screen);
}

void DisplayScreen(Dialogue& d, ScreenState& screen) {
  const bool sameScreen = d.lastShownScreen == screen.screenName;
  CallScreenHandler(d, screen, sameScreen ? kDisplayFunctions : kFirstDisplayFunctions);
  d.lastShownScreen = screen.screenName;
  screen.action = ActionCode::kListening;
}

void ShowScreen(Dialogue& d, ScreenState& screen, FormSteps& steps) {
  steps.Fill(screen);
  PostMessage(d, screen);
  DisplayScreen(d, screen);
}

void InteractOnce(Dialogue& d, ScreenState& screen, FormSteps& steps) {
  screen.action = ActionCode::kInvalid;
  CallScreenHandler(d, screen, kFunctionEntry);
  d.lastShownScreen = screen.screenName;
  if (screen.pageKeysAsFunctionKeys) {
    // PgUp and PgDn page like F7 and F8; Ctrl+PgUp and Ctrl+PgDn become the
    // untaken Shift+F7 and Shift+F8.
    switch (screen.KeyCode()) {
      case kKeyPgUp: screen.map.control.keyCode = kKeyF7; break;
      case kKeyPgDn: screen.map.control.keyCode = kKeyF8; break;
      case kKeyCtrlPgUp: screen.map.control.keyCode = KeyShiftF(7); break;
      case kKeyCtrlPgDn: screen.map.control.keyCode = KeyShiftF(8); break;
      default: break;
    }
  }
  ClearMessage(d, screen);
  d.lastKey = screen.KeyCode();
  screen.action = screen.keyTable.For(d.lastKey);
  if (screen.action == ActionCode::kAccept) steps.Accept(screen);
  if (screen.action == ActionCode::kInvalid || screen.action == ActionCode::kDisabled) ReportInvalidKey(d, screen);
  if (screen.action != ActionCode::kAccept && screen.action != ActionCode::kLeave) DisplayScreen(d, screen);
}

void RunScreen(Dialogue& d, ScreenState& screen, FormSteps& steps) {
  ShowScreen(d, screen, steps);
  while (screen.action != ActionCode::kAccept && screen.action != ActionCode::kLeave) InteractOnce(d, screen, steps);
}

void EndScreen(Dialogue& d, ScreenState& screen) {
  CallScreenHandler(d, screen, kFunctionEnd);
  d.lastShownScreen.Blank();
}

}  // namespace dovrin
