// The $WSOPT parser on any value: it reads only the bytes it is given,
// spaces and commas are one and the same cut, cuts at either end change
// nothing, and the display kind is always one the handler knows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "screenio/handler_options.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "handler options: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Exactly the value's bytes on the heap, so a read past them is caught.
  const std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  std::memcpy(copy.get(), data, size);
  const std::string_view value(copy.get(), size);
  const dovrin::HandlerOptions options = dovrin::ParseHandlerOptions(value);

  using Display = dovrin::HandlerOptions::Display;
  Check(options.display == Display::FromConsole || options.display == Display::Monochrome25 ||
            options.display == Display::Colour25 || options.display == Display::ColourModeRows,
        "a display kind the handler does not know");

  std::string commas(value);
  for (char& c : commas)
    if (c == ' ') c = ',';
  Check(dovrin::ParseHandlerOptions(commas) == options, "a comma cuts otherwise than a space");
  Check(dovrin::ParseHandlerOptions(" ," + std::string(value) + ", ") == options,
        "cuts at the ends changed the options");
  return 0;
}
