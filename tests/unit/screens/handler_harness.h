// The screen handler on a fake console and a scripted keyboard, put into a
// library binding's WSIO slot through a trampoline, with the platform
// services linked in. Each call through the slot is recorded (function
// bits, where entry started, the blink bits and the message shown), so a
// test can tell what the user saw at every step. A script that runs out
// at an entry ends it with F3 instead of hanging, and says so.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../screenio/fake_console.h"
#include "../screenio/scripted_keyboard.h"
#include "platform/scan_codes.h"
#include "run/vivoraru_services.h"
#include "screenio/key_codes.h"
#include "screenio/screen_handler.h"

namespace dovrin::testing {

class HandlerHarness {
 public:
  struct Call {
    uint16_t functions;
    int16_t cursor;               // the control block's cursor when the call began
    std::vector<uint16_t> flags;  // every field's flag word when the call began
    std::string data;             // the field data when the call began
  };

  HandlerHarness() {
    current_ = this;
    BindLinkedServices(binding);
    binding.wsio = &Trampoline;
  }
  ~HandlerHarness() { current_ = nullptr; }
  HandlerHarness(const HandlerHarness&) = delete;
  HandlerHarness& operator=(const HandlerHarness&) = delete;

  // Key scripting.
  void Enter() { keyboard.AddCharacter('\r', kScanEnter); }
  void Tab(int times = 1) {
    for (int i = 0; i < times; ++i) keyboard.AddCharacter('\t', kScanTab);
  }
  void Type(std::string_view text) {
    for (char c : text) keyboard.AddCharacter(static_cast<uint8_t>(c));
  }
  void F(int n) { keyboard.AddExtended(ScanF(n)); }  // F1 to F10
  void ShiftF(int n) { keyboard.AddExtended(ScanShiftF(n), kShiftHeld); }
  void AltF(int n) { keyboard.AddExtended(ScanAltF(n), kAltHeld); }
  void PgUp() { keyboard.AddExtended(kScanPgUp); }
  void ShiftIns() { keyboard.AddExtended(kScanIns, kShiftHeld); }

  // The entry calls recorded, in order.
  std::vector<const Call*> Entries() const {
    std::vector<const Call*> entries;
    for (const Call& c : calls)
      if (c.functions & kFunctionEntry) entries.push_back(&c);
    return entries;
  }
  std::vector<uint16_t> Functions() const {
    std::vector<uint16_t> f;
    for (const Call& c : calls) f.push_back(c.functions);
    return f;
  }
  // A row of the physical screen (1-based), as the user sees it.
  std::string Row(int row) const { return console.Line(row - 1); }

  FakeConsole console;
  ScriptedKeyboard keyboard;
  ScreenHandler handler{console, keyboard};
  VivoraruBinding binding;
  std::vector<Call> calls;
  bool ranOut = false;

 private:
  static int16_t Trampoline(void* control, void* fields, void* data, void* colours, void* palette) {
    HandlerHarness& h = *current_;
    auto* c = static_cast<MapControl*>(control);
    auto* f = static_cast<FieldEntry*>(fields);
    const int last = c->lastField.get();
    Call call{c->functions.get(), c->cursor.signedValue(), {}, {}};
    std::size_t dataLength = 0;
    for (int i = 0; i < last; ++i) {
      call.flags.push_back(f[i].flags.get());
      dataLength += f[i].length.get();
    }
    call.data.assign(static_cast<const char*>(data), dataLength);
    h.calls.push_back(call);
    if ((call.functions & kFunctionEntry) && h.keyboard.Remaining() == 0) {
      h.ranOut = true;
      c->keyCode = kKeyF3;
      return 0;
    }
    return h.handler.Call(c, f, static_cast<unsigned char*>(data), static_cast<BigEndian16*>(colours),
                          static_cast<Palette*>(palette));
  }

  static inline HandlerHarness* current_ = nullptr;
};

}  // namespace dovrin::testing
