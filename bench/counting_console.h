// The terminal console with the bytes it would send counted instead of
// written: what the handler's benchmarks measure. No terminal is taken.
#pragma once
#include <cstddef>
#include <string>

#include "platform/terminal_console.h"

namespace dovrin {

class CountingConsole : public TerminalConsole {
 public:
  CountingConsole() : TerminalConsole(TerminalTraits{DisplayKind::Colour, true}) {}
  std::size_t sent = 0;

 protected:
  bool TakeTerminal() override { return true; }
  bool Send(const std::string& bytes) override {
    sent += bytes.size();
    return true;
  }
  void QuerySize(int& rows, int& columns) override {
    rows = 25;
    columns = 80;
  }
  unsigned SizeGeneration() override { return 0; }
  bool SessionRepaintRequest() override { return false; }
};

}  // namespace dovrin
