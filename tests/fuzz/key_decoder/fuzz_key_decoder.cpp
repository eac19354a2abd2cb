// The terminal key decoder on any bytes, fed in pieces of any size with the
// ESC delay passing between some of them, under every setting: it never
// loops, holds nothing once the delay has passed, and turns no more bytes
// into keys than it was given.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  dovrin::DecoderSettings settings;
  const uint8_t choice = provider.ConsumeIntegral<uint8_t>();
  settings.erase = (choice & 1) != 0 ? 0x08 : 0x7F;
  constexpr dovrin::TerminalKind kTerminals[] = {dovrin::TerminalKind::Xterm, dovrin::TerminalKind::LinuxConsole,
                                                 dovrin::TerminalKind::Putty, dovrin::TerminalKind::Xterm};
  settings.terminal = kTerminals[(choice >> 1) & 3];
  settings.utf8 = (choice & 8) == 0;
  if ((choice & 16) != 0) settings.term = "xterm";  // a device-attributes answer may change the terminal
  dovrin::KeyDecoder decoder(settings);

  std::size_t fed = 0;
  std::size_t keys = 0;
  dovrin::KeyEvent event;
  while (provider.remaining_bytes() > 0) {
    const std::size_t piece = provider.ConsumeIntegralInRange<std::size_t>(1, 24);
    const std::vector<uint8_t> bytes = provider.ConsumeBytes<uint8_t>(piece);
    decoder.Feed(bytes.data(), bytes.size());
    fed += bytes.size();
    if (provider.ConsumeBool()) {
      decoder.Expire();
      Check(!decoder.Waiting(), "bytes held after the delay passed");
    }
    while (decoder.Next(event)) ++keys;
  }
  decoder.Expire();
  Check(!decoder.Waiting(), "bytes held at the end");
  while (decoder.Next(event)) ++keys;
  Check(keys <= fed, "more keys than bytes");
  return 0;
}
