// The screen handler on a random screen map and a random key script, on the
// test console: a few calls with any function bits, control block, field
// table, colours and palette, within what a caller guarantees: the field
// table has lastField entries, the colour list one word per field, and the
// field data is as long as the field lengths add up to. Copies go to a
// pickup block of the run's own, never the user's; captures and dumps land
// in the current directory, the scratch directory the runner gives.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../unit/screenio/fake_console.h"
#include "../../unit/screenio/scripted_keyboard.h"
#include "screenio/screen_handler.h"
#include "screenio/wsio.h"

namespace {

using namespace dovrin;

constexpr std::size_t kMostFields = 64;
constexpr std::size_t kMostData = 1 << 16;

// The test console without its records of every call (they would take
// most of the time): it keeps the screen, taking the part of a show
// request that lies on the screen as the terminal console does.
class ScreenOnlyConsole : public testing::FakeConsole {
 public:
  using FakeConsole::FakeConsole;
  void Show(const uint8_t* image, int offset, int length) override {
    if (offset < 0) {
      length += offset;
      offset = 0;
    }
    if (length > kImageBytes - offset) length = kImageBytes - offset;
    if (length <= 0) return;
    std::memcpy(screen.data() + offset, image + offset, static_cast<std::size_t>(length));
  }
  void Clear(uint8_t character, uint8_t attribute) override {
    for (int i = 0; i < kImageBytes; i += 2) {
      screen[i] = character;
      screen[i + 1] = attribute;
    }
  }
};

// The run's own pickup block, removed when the run ends.
const char* PickupName() {
  static char name[64];
  if (name[0] == '\0') {
    std::snprintf(name, sizeof name, "/dovrin-fuzz-pickup-%d", static_cast<int>(getpid()));
    std::atexit([] { shm_unlink(name); });
  }
  return name;
}

uint16_t FieldLength(FuzzedDataProvider& provider) {
  // Mostly lengths a screen can hold, now and then any 16-bit value.
  if (provider.ConsumeIntegralInRange<int>(0, 7) == 0) return provider.ConsumeIntegral<uint16_t>();
  return provider.ConsumeIntegralInRange<uint16_t>(0, 2100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool monochrome = provider.ConsumeBool();
  ScreenOnlyConsole console(monochrome ? DisplayKind::Monochrome : DisplayKind::Colour,
                            provider.ConsumeIntegralInRange<int>(1, 60));
  HandlerOptions options;
  const uint16_t bits = provider.ConsumeIntegral<uint16_t>();
  options.display = static_cast<HandlerOptions::Display>(bits & 3);
  options.insertMode = (bits & 0x0004) != 0;
  options.spaceWord = (bits & 0x0008) != 0;
  options.wordStop = (bits & 0x0010) != 0;
  options.keypadTyping = (bits & 0x0020) != 0;
  options.noAutoSkip = (bits & 0x0040) != 0;
  options.tabScreenOrder = (bits & 0x0080) != 0;
  options.homeScreenOrder = (bits & 0x0100) != 0;
  options.shortKeyTable = (bits & 0x0200) != 0;
  options.defaultFill = static_cast<uint8_t>(bits >> 8);
  options.noShell = true;  // never a shell on the fuzzing machine
  testing::ScriptedKeyboard keyboard;
  ScreenHandler handler(console, keyboard, options, HandlerBuild::Library, PickupName());

  MapControl control;
  std::vector<uint8_t> bytes = provider.ConsumeBytes<uint8_t>(sizeof control);
  bytes.resize(sizeof control, 0);
  std::memcpy(&control, bytes.data(), sizeof control);

  const std::size_t fieldCount = provider.ConsumeIntegralInRange<std::size_t>(0, kMostFields);
  std::vector<FieldEntry> fields(fieldCount == 0 ? 1 : fieldCount);
  std::size_t dataSize = 0;
  for (std::size_t n = 0; n < fieldCount; ++n) {
    fields[n].start = provider.ConsumeIntegral<uint16_t>();
    uint16_t length = FieldLength(provider);
    if (dataSize + length > kMostData) length = 0;
    fields[n].length = length;
    fields[n].flags = provider.ConsumeIntegral<uint16_t>();
    dataSize += length;
  }
  std::vector<unsigned char> fieldData(dataSize == 0 ? 1 : dataSize, ' ');
  const std::vector<uint8_t> text = provider.ConsumeBytes<uint8_t>(dataSize);
  if (!text.empty()) std::memcpy(fieldData.data(), text.data(), text.size());
  std::vector<BigEndian16> colours(fields.size());
  for (BigEndian16& c : colours) c = provider.ConsumeIntegral<uint16_t>();
  Palette palette;
  for (BigEndian16& e : palette.entries) e = provider.ConsumeIntegral<uint16_t>();

  const int calls = provider.ConsumeIntegralInRange<int>(1, 4);
  uint16_t functions[4];
  for (int k = 0; k < calls; ++k) functions[k] = provider.ConsumeIntegral<uint16_t>();
  const bool resizeOnce = provider.ConsumeBool();

  // The rest is the key script: four bytes a key (resize or key,
  // character, scan code, shift state).
  while (provider.remaining_bytes() >= 4) {
    KeyEvent event;
    event.kind = (provider.ConsumeIntegral<uint8_t>() & 0x1F) == 0 ? KeyEvent::Resize : KeyEvent::Key;
    event.character = provider.ConsumeIntegral<uint8_t>();
    event.scan = provider.ConsumeIntegral<uint8_t>();
    event.shift = provider.ConsumeIntegral<uint8_t>();
    keyboard.Add(event);
  }

  for (int k = 0; k < calls; ++k) {
    control.functions = functions[k];
    control.lastField = static_cast<uint16_t>(fieldCount);
    if (resizeOnce && k == 1) {
      console.SetRows(25);
      console.repaintPending = true;
    }
    handler.Call(&control, fields.data(), fieldData.data(), colours.data(), &palette);
  }
  return 0;
}
